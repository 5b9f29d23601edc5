// The IIS of a model that one member alone makes infeasible: a row that no finite point
// meets, or a column that can take no value.
#pragma once

#include "kavor.h"

struct IisResult;

// The member, when the model has one: the first row that no finite point meets and the
// first column that can take no value (-1 for none of either).
struct IisUnmetMember {
  int row = -1;
  int col = -1;
  bool any() const { return row >= 0 || col >= 0; }
};

IisUnmetMember iis_find_unmet_member(KXmodel model);

// Fills r with the IIS that the member gives at analysis level `level`, on a model
// whose settings the IIS driver has prepared.  The member alone is infeasible, so no
// solve and no basis is needed for it; each sufficiency test takes one solve of the
// model without the member.  0, or 2025 (no search selected), 2029 (method not
// available), or the code of a refused edit or a failed solve.
int iis_settle_unmet_member(KXmodel model, IisResult *r, const IisUnmetMember &u,
                            bool integers, bool pureLp);
