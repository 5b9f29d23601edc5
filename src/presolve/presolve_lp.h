// LP presolve as the continuous solve roads use it: presolve a model into a reduced
// model with a postsolve record, map the reduced model's solution back, and the few
// record fields the roads read.
#pragma once

#include "kavor.h"

struct PresolveRecord;

// Presolve status written by pre_presolve_lp.
enum {
  PRE_STATUS_OBJ_FAILED = -3,  // the objective failed to evaluate at the fixed values
  PRE_STATUS_UNBOUNDED = -2,   // the dual is infeasible (infeasible or unbounded)
  PRE_STATUS_INFEASIBLE = -1,
  PRE_STATUS_NO_REDUCTION = 0,
  PRE_STATUS_REDUCED = 1,
  PRE_STATUS_SOLVED = 2
};

// Presolves model into a new reduced model (*pReduced) and fills the zeroed record.
// Returns 0 or an error code; on an error the caller deletes a reduced model that was
// made and releases the record, and the model itself is left as loaded.
// basisMode: 0 carry the model's basis, 2 no start basis but postsolve rebuilds basis
// statuses, 1 no basis.  iuSol: KX_IPARAM_SOLVER_IUSOL.  linear: 1 on the LP road.
int pre_presolve_lp(KXmodel model, KXmodel *pReduced, PresolveRecord *record, int level,
                    int elimFill, int printLevel, double timeLimit, int *pStatus,
                    int basisMode, int iuSol, int linear);

// Maps the reduced model's solution (reduced may be null when presolve solved the whole
// model) back into model's LP solution record.  Returns 0, the reduced solve's error
// when nothing usable can be mapped back, or 2015 when the record cannot be read.
int pre_postsolve_lp(KXmodel reduced, KXmodel model, PresolveRecord *record, int reducedResult);

// A zeroed record made through the allocation helpers (freed with pre_record_free and
// mem_free); 0 or 2001.
int pre_record_alloc(PresolveRecord **pRecord);
// The presolve level the record was made with.
int pre_record_level(const PresolveRecord *record);
// 0 for records of the LP road, 1 for those of the quadratic and nonlinear path.
int pre_record_path(const PresolveRecord *record);
void pre_record_set_path(PresolveRecord *record, int path);
// Nonzero when the postsolve restores a basis.
int pre_record_basis_flag(const PresolveRecord *record);
