// A row that no finite point meets ('L' at minus the model's infinity, 'G' at it, 'E' at
// either) or a column that can take no value (lower bound at the model's infinity,
// upper bound at minus it) leaves a model infeasible whatever else it holds, and the
// solve gives that verdict without running a solver: there is no basis and no
// certificate for the filters to start from.  The member is an IIS by itself, so the
// analysis answers with it directly.
//
// Which searches report it follows the filters' rules: the row search (bit 1 of the
// level, or always for the fast scan) runs with every column bound in force, so with a
// column without value every row is dropped; the bound search runs on the rows the row
// search kept (every row when it did not run), so with a never-met row among them no
// bound is needed.
#include "iis/iis_unmet_member.h"

#include "driver/data_check.h"
#include "iis/iis_work.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "model/solution.h"
#include "runtime/errors.h"

namespace {

constexpr double kInf = 1e30;

int method_check(KXmodel model, bool pureLp, int *method) {
  const int rc = KXgetModelIntParameter(model, KX_IPARAM_IIS_METHOD, method);
  if (rc) return rc;
  switch (*method) {
    case IIS_METHOD_DEFAULT:
    case IIS_METHOD_DELETION:
    case IIS_METHOD_GEN_BINARY:
    case IIS_METHOD_DFS_BINARY:
    case IIS_METHOD_ELASTIC: return 0;
    case IIS_METHOD_FAST_SCAN: return pureLp ? 0 : KXERR_FEATURE_NOT_YET_SUPPORTED;
    default: return KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
}

// One solve of the model as it now stands; *found is set when it found a point.
int solve_once(KXmodel model, IisResult *r, bool integers, bool *found) {
  int status = 0, rc;
  *found = false;
  if (integers) {
    ++r->nMipCount;
    rc = KXsolveMIP(model, &status);
  } else {
    int method = 0;
    (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_TOPOPT, &method);
    ++r->nLpCount;
    rc = KXoptimize(model, method, &status);
    if (const LpNlpSolution *s = model->pSolution) {
      r->dSimIter += s->dSimIter;
      r->dBarIter += s->dBarIter;
    }
  }
  if (rc) return rc;
  *found = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
           status == KX_STATUS_UNBOUNDED || status == KX_STATUS_FEASIBLE ||
           status == KX_STATUS_LOCAL_OPTIMAL;
  return 0;
}

// Whether the model without the row is feasible; the row's type comes back.
int row_repairs(KXmodel model, IisResult *r, int row, bool integers, bool *repairs) {
  const char type = model->pachConTypes[row], none = 'N';
  if (KXmodifyConstraintType(model, 1, &row, &none)) return KXERR_INTERNAL_ERROR;
  const int rc = solve_once(model, r, integers, repairs);
  if (KXmodifyConstraintType(model, 1, &row, &type)) return KXERR_INTERNAL_ERROR;
  return rc;
}

// Whether the model without the column's bound is feasible; the bound comes back.
int bound_repairs(KXmodel model, IisResult *r, int col, int type, bool integers, bool *repairs) {
  const bool lower = type < 0;
  const double saved = lower ? model->padL[col] : model->padU[col];
  const double open = lower ? -kInf : kInf;
  auto set = [&](double v) {
    return lower ? KXmodifyLowerBounds(model, 1, &col, &v) : KXmodifyUpperBounds(model, 1, &col, &v);
  };
  if (set(open)) return KXERR_INTERNAL_ERROR;
  const int rc = solve_once(model, r, integers, repairs);
  if (set(saved)) return KXERR_INTERNAL_ERROR;
  return rc;
}

}  // namespace

IisUnmetMember iis_find_unmet_member(KXmodel model) {
  IisUnmetMember u;
  if (!model) return u;
  u.col = opt_column_without_value(model);
  for (int i = 0; i < model->nCons && u.row < 0; ++i)
    if (mdl_row_at_infinity(model, i) < 0) u.row = i;
  return u;
}

int iis_settle_unmet_member(KXmodel model, IisResult *r, const IisUnmetMember &u,
                            bool integers, bool pureLp) {
  int level = 0;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, &level);
  if (rc) return rc;
  if ((level & 15) == 0) return KXERR_ERROR_IN_INPUT;
  int method = 0;
  rc = method_check(model, pureLp, &method);
  if (rc) return rc;

  // The fast scan reads its rows off the dual solution whatever the level.
  const bool rowSearch = (level & 1) != 0 || method == IIS_METHOD_FAST_SCAN;
  const bool boundSearch = (level & 10) != 0;
  r->nSufRows = r->nIisRows = r->nSufBnds = r->nIisBnds = 0;
  if (rowSearch && u.row >= 0 && u.col < 0) r->paiRows[r->nIisRows++] = u.row;
  if (boundSearch && u.col >= 0 && (rowSearch || u.row < 0)) {
    r->paiCols[r->nIisBnds] = u.col;
    r->panBndTypes[r->nIisBnds++] = mdl_col_without_value(model, u.col) > 0 ? -1 : 1;
  }

  // A member is sufficient when the model without it alone is feasible.
  bool solved = false, repairs = false;
  if ((level & 4) && r->nIisRows > 0) {
    rc = row_repairs(model, r, r->paiRows[0], integers, &repairs);
    if (rc) return rc;
    solved = true;
    if (repairs) r->nSufRows = 1;
  }
  if ((level & 8) && r->nIisBnds > 0) {
    rc = bound_repairs(model, r, r->paiCols[0], r->panBndTypes[0], integers, &repairs);
    if (rc) return rc;
    solved = true;
    if (repairs) r->nSufBnds = 1;
  }
  // The model keeps the verdict of its own data, not that of the last test.
  if (solved) rc = solve_once(model, r, integers, &repairs);
  return rc;
}
