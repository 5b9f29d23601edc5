// Edits of right-hand sides, row types, column types, bounds, objective coefficients
// and the objective constant.  Each edit patches a kept simplex context (scaled
// values, basis header, flipped columns) so that the next simplex solve re-optimises
// from the old basis; a context that cannot take patches is released instead.
//
// Every edit checks all of its entries before it changes anything, so that a refused
// call leaves the model as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/edit_steps.h"
#include "model/instruct_edits.h"
#include "model/load_common.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "simplex/basis_install.h"
#include "simplex/factor_fit.h"
#include "env/options/lp_options.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"
#include "runtime/guard.h"

namespace {

bool valid_row_type(char t) { return t == 'E' || t == 'L' || t == 'G' || t == 'N'; }
bool valid_col_type(char t) { return t == 'C' || t == 'I' || t == 'B'; }

double col_scale(const SimplexWork *w, int j) { return w->padColScale ? w->padColScale[j] : 1.0; }

void mark_changed(SimplexWork *w, bool rhs) {
  w->nBoundsChanged = 1;
  if (rhs) w->nRhsChanged = 1;
  w->nDataChanged = 1;
}

// Preferred nonbasic position of a structural column from its scaled bounds.
// A free column that is nonbasic is held free.
void set_preferred(SimplexWork *w, int j) {
  w->paiPrefPos[j] = spx_work_preferred_position(w, j);
  if (w->paiPrefPos[j] == SPX_FREE && w->panStatus[j] < 0) w->panStatus[j] = SPX_FREE;
}

// Nonbasic header of a column whose scaled bounds changed: it stays at the bound it
// was at while that bound is finite, else moves to the other finite bound or zero.
void fix_header(SimplexWork *w, int j) {
  int &st = w->panStatus[j];
  if (st >= 0) return;
  const double lo = w->padLower[j], up = w->padUpper[j], inf = w->dInf;
  const bool loFin = lo > -inf, upFin = up < inf;
  if (loFin && upFin && lo == up) {
    st = SPX_FIXED;
    return;
  }
  if (st == SPX_ATUP && upFin) return;
  if (st == SPX_ATLO && loFin) return;
  if (st == SPX_FIXED || st == SPX_ATLO || st == SPX_ATUP || st == SPX_FREE || st == SPX_FREE2) {
    st = loFin ? SPX_ATLO : upFin ? SPX_ATUP : SPX_FREE;
  }
}

// Holds column j negated in the context from now on.  A basic column negated in the
// basis matrix leaves the factor behind until the next factorisation.
void flip_column(SimplexWork *w, int j) {
  const int matched = spx_factor_sign_begin(w, j);
  const int beg = w->paiColStart[j], cnt = w->panColCount[j];
  for (int k = beg; k < beg + cnt; ++k) {
    w->padColValue[k] = -w->padColValue[k];
    // The cross-link is the entry's offset within its row's record.
    if (w->paiColCross && w->padRowValue && w->paiRowStart) {
      const int p = w->paiColCross[k];
      if (p >= 0) {
        double &v = w->padRowValue[w->paiRowStart[w->paiColIndex[k]] + p];
        v = -v;
      }
    }
  }
  w->padCost[j] = -w->padCost[j];
  w->paiFlipped[j] = 1;
  w->paiFlip[w->nFlip++] = j;
  spx_factor_sign_end(w, j, matched);
  if (w->panStatus[j] == SPX_ATLO)
    w->panStatus[j] = SPX_ATUP;
  else if (w->panStatus[j] == SPX_ATUP)
    w->panStatus[j] = SPX_ATLO;
}

// Patches the context for new bounds of the listed columns; returns false when the
// context has to be released instead.
bool patch_bounds(SimplexWork *w, int n, const int *cols, const double *vals, bool lower) {
  const double inf = w->dInf;
  bool release = false;
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    const double lo = w->padLower[j], up = w->padUpper[j];
    const bool flipped = w->paiFlipped[j] != 0;
    if (lower) {
      const double v = vals[k];
      const double nl = (v <= -MDL_INF || v <= -inf) ? -inf : v / col_scale(w, j);
      if (flipped) {
        w->padUpper[j] = nl <= -inf ? inf : -nl;
      } else if (nl <= -inf && up < inf) {
        w->padLower[j] = -up;
        w->padUpper[j] = inf;
        flip_column(w, j);
      } else {
        w->padLower[j] = nl;
      }
    } else {
      const double v = vals[k];
      const double nu = (v >= MDL_INF || v >= inf) ? inf : v / col_scale(w, j);
      if (flipped) {
        w->padLower[j] = nu >= inf ? -inf : -nu;
        if (w->padLower[j] <= -inf) release = true;
      } else {
        w->padUpper[j] = nu;
        // A column with only a finite upper bound must be held flipped; that is not
        // done here, so the context goes.
        if (lo <= -inf && nu < inf) release = true;
      }
    }
    if (w->padLower[j] == lo && w->padUpper[j] == up) continue;
    fix_header(w, j);
    set_preferred(w, j);
  }
  mark_changed(w, false);
  return !release;
}

// Basis status of a nonbasic column after one of its bounds changed (old bounds lo, up).
int adjust_status(int st, bool lower, double lo, double up, double v) {
  if (st >= 0) return st;
  if (lower) {
    if (lo == up) return KX_BASTYPE_ATUP;
    if (st == KX_BASTYPE_FNUL && v > -MDL_INF) return KX_BASTYPE_ATLO;
    if (st == KX_BASTYPE_ATLO && v <= -MDL_INF) return up >= MDL_INF ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
    return st;
  }
  if (up == lo) return KX_BASTYPE_ATLO;
  if (st == KX_BASTYPE_FNUL && v < MDL_INF) return KX_BASTYPE_ATUP;
  if (st == KX_BASTYPE_ATUP && v >= MDL_INF) return lo <= -MDL_INF ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
  return st;
}

int modify_bounds(KXmodel m, int n, const int *cols, const double *vals, bool lower) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  double *bnd = lower ? m->padL : m->padU;
  if (!bnd) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return 0;
  if (!cols || !vals) return KXERR_ILLEGAL_NULL_POINTER;
  int changed = 0;
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
    // While the MIP solve holds semicontinuous columns as binaries and rows, their
    // bounds are ordinary bounds that the search moves.
    if (!m->nSCLoading && !m->nSCReformulated && m->nSCVars > 0 && m->paiSCpos && m->paiSCpos[j] > 0)
      return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
    if (vals[k] != bnd[j]) ++changed;
  }
  if (!changed) return 0;

  m->nLoadState = KX_STATUS_LOADED;
  if (LpNlpSolution *s = m->pSolution) {
    s->nModelStatus = KX_STATUS_LOADED;
    if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_LOADED;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    s->nMethodPlus1 = 0;
  }
  // Entries are stored in order, so a column listed twice ends with its last value;
  // each status adjustment starts from the bounds the entries before it left, which
  // keeps the status in line with the bounds the column ends with.
  LpNlpSolution *s = m->pSolution;
  int *cst = s && s->nBasisStatus != KX_STATUS_UNLOADED ? s->panCstatus : nullptr;
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (cst && j < s->nVarsCap && vals[k] != bnd[j])
      cst[j] = adjust_status(cst[j], lower, m->padL[j], m->padU[j], vals[k]);
    bnd[j] = lower ? std::max(vals[k], -MDL_INF) : std::min(vals[k], MDL_INF);
  }
  mdl_inst_bounds(m, n, cols, vals, lower);
  if (lower) mdl_mip_status_unknown(m);
  mdl_drop_presolve(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  const bool hasOp = ext && (lower ? ext->setLowerBounds : ext->setUpperBounds);
  int rc = mdl_ext_op(m, hasOp, [&](ExtSolverRecord *e) {
    return lower ? e->setLowerBounds(m, m->pExtSolverData, n, cols, vals)
                 : e->setUpperBounds(m, m->pExtSolverData, n, cols, vals);
  });
  // A refused edit has already released the solver memory (mdl_ext_op).
  if (SimplexWork *w = rc ? nullptr : mdl_patchable_work(m))
    if (!patch_bounds(w, n, cols, vals, lower)) mdl_release_solver(m);
  if (!lower) mdl_mip_status_unknown(m);
  return rc;
}

}  // namespace

// Context patch of the bounds of row r's logical for row type t and right-hand side b;
// a nonbasic logical takes the position its new bounds give it.
void mdl_patch_logical_bounds(SimplexWork *w, int r, char t, double b) {
  const int s = w->n + r;
  double lo = 0.0, up = 0.0;
  spx_logical_bounds(t, b, w->dInf, &lo, &up);
  w->padLower[s] = lo;
  w->padUpper[s] = up;
  if (w->panStatus[s] < 0)
    w->panStatus[s] = up == lo ? SPX_FIXED : lo <= -w->dInf ? SPX_FREE : SPX_ATLO;
}

// Context patch of one row's type change from old to nw; b is the row's right-hand side.
void mdl_patch_row_type(SimplexWork *w, int r, char old, char nw, double b) {
  const int s = w->n + r;
  const double c = nw == 'G' ? -1.0 : 1.0;
  mdl_patch_logical_bounds(w, r, nw, b);
  // A basic logical whose sign changes changes the basis matrix under the factor
  // (and changing it back puts the matrix back).
  const int matched = spx_factor_sign_begin(w, s);
  w->padColValue[w->nNonzStruct + r] = c;
  spx_factor_sign_end(w, s, matched);
  if ((nw == 'G') != (old == 'G') && w->padRowValue && w->paiRowIndex && w->paiRowStart &&
      w->panRowCount) {
    const int beg = w->paiRowStart[r];
    for (int k = beg + w->panRowCount[r] - 1; k >= beg; --k)
      if (w->paiRowIndex[k] == s) {
        w->padRowValue[k] = c;
        break;
      }
  }
  if (w->pachRowType) w->pachRowType[r] = nw;
}

static int modify_lower_bounds(KXmodel pModel, int nVars, const int *paiVars, const double *padL) {
  return modify_bounds(pModel, nVars, paiVars, padL, true);
}

KXAPI int KXmodifyLowerBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padL) {
  return run_model_change(pModel, [&] {
    return modify_lower_bounds(pModel, nVars, paiVars, padL);
  });
}

static int modify_upper_bounds(KXmodel pModel, int nVars, const int *paiVars, const double *padU) {
  return modify_bounds(pModel, nVars, paiVars, padU, false);
}

KXAPI int KXmodifyUpperBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padU) {
  return run_model_change(pModel, [&] {
    return modify_upper_bounds(pModel, nVars, paiVars, padU);
  });
}

static int modify_rhs(KXmodel m, int n, const int *rows, const double *vals) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  if (!m->padB || n < 0 || !rows || !vals) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < n; ++k)
    if (rows[k] < 0 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  mdl_drop_presolve(m);
  SimplexWork *w = mdl_patchable_work(m);
  for (int k = 0; k < n; ++k) {
    const int r = rows[k];
    m->padB[r] = vals[k];
    if (!w) continue;
    w->padRhs[r] = (w->padRowScale ? w->padRowScale[r] : 1.0) * vals[k];
    // A right-hand side that moves to or from the infinity frees or bounds the logical.
    const char t = m->pachConTypes ? m->pachConTypes[r] : 'L';
    if (t != 'L' && t != 'G') continue;
    double lo = 0.0, up = 0.0;
    spx_logical_bounds(t, vals[k], w->dInf, &lo, &up);
    if (lo != w->padLower[w->n + r] || up != w->padUpper[w->n + r])
      mdl_patch_logical_bounds(w, r, t, vals[k]);
  }
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rc = mdl_ext_op(m, ext && ext->setRhs, [&](ExtSolverRecord *e) {
    return e->setRhs(m, m->pExtSolverData, n, rows, vals);
  });
  if (!rc && m->pSimplexWork) mark_changed(m->pSimplexWork, true);
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution(m);
  mdl_mip_status_unknown(m);
  return rc;
}

KXAPI int KXmodifyRHS(KXmodel m, int n, const int *rows, const double *vals) {
  return run_model_change(m, [&] { return modify_rhs(m, n, rows, vals); });
}

static int modify_constraint_type(KXmodel m, int n, const int *rows, const char *types) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n == 0) return 0;
  if (!m->pachConTypes || n < 0 || !rows || !types) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < n; ++k) {
    if (rows[k] < 0 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
    if (!valid_row_type(types[k])) return KXERR_PARAMETER_OUT_OF_RANGE;
  }
  for (int k = 0; k < n; ++k) {
    const int r = rows[k];
    const char old = m->pachConTypes[r];
    m->pachConTypes[r] = types[k];
    if (old == types[k]) continue;
    if (SimplexWork *w = mdl_patchable_work(m)) mdl_patch_row_type(w, r, old, types[k], m->padB[r]);
  }
  mdl_inst_row_types(m, n, rows, types);
  mdl_drop_presolve(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rc = mdl_ext_op(m, ext && ext->setRowTypes, [&](ExtSolverRecord *e) {
    return e->setRowTypes(m, m->pExtSolverData, n, rows, types);
  });
  if (!rc && m->pSimplexWork) mark_changed(m->pSimplexWork, true);
  m->nLoadState = KX_STATUS_LOADED;
  if (LpNlpSolution *s = m->pSolution) {
    s->nModelStatus = KX_STATUS_LOADED;
    if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_LOADED;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_LOADED;
  }
  mdl_mip_status_unknown(m);
  return rc;
}

KXAPI int KXmodifyConstraintType(KXmodel m, int n, const int *rows, const char *types) {
  return run_model_change(m, [&] { return modify_constraint_type(m, n, rows, types); });
}

static int modify_objective(KXmodel m, int n, const int *cols, const double *vals) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->padC) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0 || (n > 0 && (!cols || !vals))) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < n; ++k)
    if (cols[k] < 0 || cols[k] >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  // A list-built objective evaluates its own code: changed costs go there as terms,
  // first, so that a failure leaves the costs as they were.  The cost of a column that
  // is nonlinear in the objective is not its coefficient (the local solvers keep
  // gradients there) and stays out of the code.
  if (n > 0 && mdl_inst_takes_terms(m)) {
    std::vector<double> delta(static_cast<size_t>(n), 0.0), cost(m->padC, m->padC + m->nVars);
    const std::vector<int> objective(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
      const int j = cols[k];
      if (!(m->paiNLPobjPos && m->paiNLPobjPos[j] > 0)) delta[k] = vals[k] - cost[j];
      cost[j] = vals[k];
    }
    if (int lrc = mdl_inst_linear_terms(m, true, n, objective.data(), cols, delta.data()))
      return lrc;
  }
  for (int k = 0; k < n; ++k) m->padC[cols[k]] = vals[k];
  m->nLoadState = KX_STATUS_LOADED;
  if (n != 0) mdl_drop_presolve(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rc = mdl_ext_op(m, ext && ext->setCosts, [&](ExtSolverRecord *e) {
    return e->setCosts(m, m->pExtSolverData, n, cols, vals);
  });
  if (SimplexWork *w = rc ? nullptr : mdl_patchable_work(m)) {
    for (int k = 0; k < n; ++k) {
      const int j = cols[k];
      double c = w->dCostScale * vals[k] * col_scale(w, j);
      if (w->nSense == -1) c = -c;
      if (w->paiFlipped[j]) c = -c;
      if (w->padCost[j] != c) w->nCostsEdited = 1;
      w->padCost[j] = c;
      w->dCostMax = std::max(w->dCostMax, std::fabs(c));
    }
    mark_changed(w, false);
  }
  mdl_reset_solution(m);
  if (m->pSolution) m->pSolution->nModelStatus = KX_STATUS_UNKNOWN;
  mdl_drop_mip_solution(m);
  return rc;
}

KXAPI int KXmodifyObjective(KXmodel m, int n, const int *cols, const double *vals) {
  return run_model_change(m, [&] { return modify_objective(m, n, cols, vals); });
}

// Statuses of an LP/NLP record whose objective value stands for a point it holds.
static bool lp_status_has_value(int st) {
  return st == 1 || st == 2 || st == 7 || st == 8 || st == 12;
}

static int modify_obj_constant(KXmodel m, double d1) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  const double d = d1 - m->dObjConst;
  // Every objective figure of the kept solutions moves with the constant, the dual
  // ones and the best bound included: an optimal record keeps equal primal and dual
  // objectives, and a MIP keeps its bound on the right side of the incumbent.
  if (LpNlpSolution *s = m->pSolution) {
    if (lp_status_has_value(s->nPrimalStatus)) s->dPobj += d;
    if (lp_status_has_value(s->nDualStatus)) s->dDobj += d;
    if (lp_status_has_value(s->nIpmStatus)) {
      s->dIpmPobj += d;
      s->dIpmDobj += d;
    }
  }
  if (!mdl_is_working_copy(m) && m->pMipSolution) {
    MipSolution *ms = m->pMipSolution;
    const int q = ms->nMipStatus;
    if (q == 1 || q == 2 || q == 5 || q == 8) {
      ms->dMipObj += d;
      if (std::fabs(ms->dBestBound) < 1e30) ms->dBestBound += d;
    }
  }
  m->dObjConst = d1;
  mdl_drop_presolve(m);
  if (!m->pExtSolverData) {
    mdl_release_solver(m);
    return 0;
  }
  ExtSolverRecord *ext = mdl_ext_record(m);
  const int rc = mdl_ext_op(m, ext && ext->setObjConst, [&](ExtSolverRecord *e) {
    return e->setObjConst(m, m->pExtSolverData, d1);
  });
  return rc;
}

KXAPI int KXmodifyObjConstant(KXmodel m, double d1) {
  return run_model_change(m, [&] { return modify_obj_constant(m, d1); });
}

static int modify_variable_type(KXmodel m, int n, const int *cols, const char *types) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!types || !cols || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  const bool binaryChecks = m->padL && m->padU && !mdl_is_working_copy(m);
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
    if (!valid_col_type(types[k])) return KXERR_PARAMETER_OUT_OF_RANGE;
    if (types[k] == 'B' && binaryChecks && (m->padU[j] < 1.0 || m->padL[j] > 0.0))
      return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
  }
  if (!m->pachVarTypes) {
    const int cap = mdl_cap(m->nVarsAlloc, m->nVars);
    if (mem_calloc_chars(&m->pachVarTypes, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
    std::memset(m->pachVarTypes, 'C', static_cast<size_t>(cap));
  }
  int changed = 0;
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (types[k] == 'B' && binaryChecks) {
      const double one = 1.0, zero = 0.0;
      int rc = 0;
      if (m->padU[j] > 1.0) rc = KXmodifyUpperBounds(m, 1, &j, &one);
      if (!rc && m->padL[j] < 0.0) rc = KXmodifyLowerBounds(m, 1, &j, &zero);
      if (rc) return rc;
    }
    if (m->pachVarTypes[j] != types[k]) ++changed;
    m->pachVarTypes[j] = types[k];
  }
  if (changed > 0) {
    mdl_drop_presolve(m);
    mdl_drop_mip_solution(m);
  }
  return 0;
}

KXAPI int KXmodifyVariableType(KXmodel m, int n, const int *cols, const char *types) {
  return run_model_change(m, [&] { return modify_variable_type(m, n, cols, types); });
}
