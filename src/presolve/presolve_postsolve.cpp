// LP postsolve: the reduced model's solution is carried through the undo stack, record
// by record from the top, into the full model's solution record; slacks and reduced
// costs are then recomputed from the full model's data and the result is measured.
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/nlp_eval.h"
#include "model/queries.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_start_point.h"
#include "presolve/presolve_unwind.h"
#include "env/options/lp_options.h"

namespace {

constexpr double kInf = BB_INF;

// Values, reduced costs and statuses of the full model's columns, extended by the
// slack columns that presolve appended (kept in the record).
struct ColView {
  PresolveRecord *rec;
  double *x, *d;
  int *cs;
  double &X(int j) { return j < rec->nCols ? x[j] : rec->slackValues[j - rec->nCols]; }
  double &D(int j) {
    return j < rec->nCols ? d[j] : rec->slackValues[rec->slackCount + j - rec->nCols];
  }
  int *CS(int j) {
    if (j < rec->nCols) return cs ? &cs[j] : nullptr;
    return rec->slackBasis ? &rec->slackBasis[j - rec->nCols] : nullptr;
  }
};

struct Arrays {
  double *x, *s, *y, *d;
  int *cs, *rs;
};

bool in_slack_range(const PresolveRecord *rec, int j) {
  return j >= 0 && j < rec->nCols + rec->slackCount;
}

// Type 3: column j fixed at v.
// grad, when given, holds the gradient of the model's quadratic terms at the solution:
// a fixed column of quadratic terms has c_j + grad_j as its cost at that point, which
// its source rows' duals must absorb.
void undo_fixed(PresolveRecord *rec, ColView &cv, const Arrays &a, const int *ip, int k, int R1,
                int R2, int kp, int R3, int j, const double *rp, bool status, double tolP,
                double tolD, const double *grad) {
  const double sigma = rec->objSense;
  const double L = rp[k], U = rp[k + 1], v = rp[k + 3];
  const double c = rp[k + 2] + (grad && j < rec->nCols ? grad[j] : 0.0);
  cv.X(j) = v;
  double aR1 = 0.0, aR2 = 0.0, aR3 = 0.0, dd = c;
  for (int t = 0; t < k; ++t) {
    const int i = ip[t];
    if (i == R1) aR1 = rp[t];
    if (i == R2) aR2 = rp[t];
    if (i == R3) aR3 = rp[t];
    if (i != R1 && i != R2) dd -= rp[t] * a.y[i];
  }
  double e;
  if (R1 < 0 && R2 < 0) {
    e = dd;
  } else if (R1 >= 0 && R1 == R2) {
    a.y[R2] = aR2 != 0.0 ? dd / aR2 : 0.0;
    e = 0.0;
  } else if (R2 >= 0 && R1 < 0) {
    e = dd - aR2 * a.y[R2];
    if (sigma * e >= 0.0 && aR2 != 0.0) {
      a.y[R2] = dd / aR2;
      e = 0.0;
    }
  } else if (R2 < 0 && R1 >= 0) {
    const double q = aR1 != 0.0 ? dd / aR1 : 0.0;
    if (sigma * dd < 0.0 && ((aR1 > 0.0 && sigma * a.y[R1] > sigma * q) ||
                             (aR1 <= 0.0 && sigma * q > sigma * a.y[R1])))
      a.y[R1] = q;
    e = dd - aR1 * a.y[R1];
    if (sigma * e < 0.0) {
      if (sigma * dd > 0.0) {
        a.y[R1] = 0.0;
        e = dd;
      } else {
        a.y[R1] = q;
        e = dd - q * aR1;
      }
    }
  } else {
    e = dd - aR1 * a.y[R1] - aR2 * a.y[R2];
    if (!(std::fabs(e) < (std::fabs(dd) + 1.0) * tolD)) {
      if (sigma * e >= 0.0 && aR2 != 0.0) a.y[R2] = (dd - aR1 * a.y[R1]) / aR2;
      else if (aR1 != 0.0) a.y[R1] = (dd - aR2 * a.y[R2]) / aR1;
      e = 0.0;
    }
  }
  cv.D(j) = R3 >= 0 ? e + aR3 * a.y[R3] : e;
  int *cs = cv.CS(j);
  if (!status || !cs) return;
  int t = v <= L + tolP ? -1 : -4;
  if (v >= U - tolP) {
    if (sigma * e <= 0.0 || t == -4) t = -2;
    if (kp < 0 && std::fabs(e) < tolD) {
      t = 0;
      if (a.rs) a.rs[R2] = -1;
    }
  } else if (kp < 0) {
    if (t == -4 || std::fabs(e) < tolD) {
      t = 0;
      if (a.rs) a.rs[R2] = -1;
    }
  } else if (t == -4 && std::fabs(v) <= tolP && L <= -kInf && U >= kInf) {
    t = -3;
  }
  *cs = t;
}

// Whether the stack holds a fixed-column record.
bool has_fixed_columns(const PresolveRecord *rec) {
  int pos = rec->intTop, rpos = rec->realTop;
  while (pos > 0) {
    int ni = 0, nr = 0;
    if (!pre_record_lengths(rec->intStack, pos, &ni, &nr) || rpos < nr || ni <= 0) return true;
    if (rec->intStack[pos - 1] == LPU_COL_FIXED) return true;
    pos -= ni;
    rpos -= nr;
  }
  return false;
}

// One walk down the stack followed by the slacks and reduced costs from the full
// model's data; grad as for undo_fixed (null: no quadratic share in the fixed columns'
// costs).
int unwind_once(PresolveRecord *rec, KXmodel model, double *x, double *s, double *y, double *d,
                int *cs, int *rs, const double *redX, const double *redS, const double *redY,
                const double *redD, const int *redCs, const int *redRs, const double *grad,
                std::vector<double> *gradOut) {
  const int n = rec->nCols, m = rec->nRows;
  const bool both = cs && rs;
  if (both) {
    for (int i = 0; i < m; ++i) rs[i] = -1;
    for (int j = 0; j < n; ++j) cs[j] = -1;
    if (rec->slackBasis)
      for (int t = 0; t < rec->slackCount; ++t) rec->slackBasis[t] = -1;
  }
  const bool status = rec->basisWanted && cs;
  const LpOptions *opt = model->pLpOptions;
  const double tolP = opt->dFeasTol, tolD = opt->dOptTol;
  ColView cv{rec, x, d, cs};
  Arrays a{x, s, y, d, cs, status ? rs : nullptr};
  UnwindState us{rec, n, m, x, s, y, d, status ? cs : nullptr, status ? rs : nullptr,
                 rec->objSense, tolP, tolD};
  const int *ints = rec->intStack;
  const double *reals = rec->realStack;
  int pos = rec->intTop, rpos = rec->realTop;
  bool ok = true;
  while (pos >= 1 && ok) {
    const int type = ints[pos - 1];
    switch (type) {
      case LPU_ROW_REMOVED: {
        if (pos < 2) { ok = false; break; }
        const int r = ints[pos - 2];
        if (r < 0 || r >= m) { ok = false; break; }
        y[r] = 0.0;
        if (s) s[r] = 0.0;
        if (status && rs) rs[r] = 0;
        pos -= 2;
        break;
      }
      case LPU_COL_FIXED: {
        if (pos < 6) { ok = false; break; }
        const int j = ints[pos - 2], R3 = ints[pos - 3], kp = ints[pos - 4];
        const int R2 = ints[pos - 5], R1 = ints[pos - 6];
        const int k = kp < 0 ? ~kp : kp;
        if (pos < k + 6 || rpos < k + 4 || !in_slack_range(rec, j) || R1 >= m || R2 >= m ||
            R3 >= m) {
          ok = false;
          break;
        }
        const int *ip = ints + pos - 6 - k;
        const double *rp = reals + rpos - 4 - k;
        for (int t = 0; t < k; ++t)
          if (ip[t] < 0 || ip[t] >= m) ok = false;
        if (!ok) break;
        undo_fixed(rec, cv, a, ip, k, R1, R2, kp, R3, j, rp, status, tolP, tolD, grad);
        pos -= k + 6;
        rpos -= k + 4;
        break;
      }
      case LPU_COL_MAP:
      case LPU_ROW_MAP: {
        if (pos < 2) { ok = false; break; }
        const int cnt = ints[pos - 2];
        if (cnt < 0 || pos < cnt + 2) { ok = false; break; }
        const int *map = ints + pos - 2 - cnt;
        if (type == LPU_COL_MAP) {
          for (int j = 0; j < n; ++j) x[j] = 0.0;
          for (int t = cnt - 1; t >= 0; --t) {
            const int j = map[t];
            if (j < 0) continue;
            if (!in_slack_range(rec, j)) { ok = false; break; }
            cv.X(j) = redX ? redX[t] : 0.0;
            cv.D(j) = redD ? redD[t] : 0.0;
            if (status && redCs && cv.CS(j)) *cv.CS(j) = redCs[t];
          }
        } else {
          for (int i = 0; i < m; ++i) y[i] = 0.0;
          for (int t = cnt - 1; t >= 0; --t) {
            const int i = map[t];
            if (i < 0 || i >= m) { ok = false; break; }
            y[i] = redY ? redY[t] : 0.0;
            if (s) s[i] = redS ? redS[t] : 0.0;
            if (status && redRs && rs) rs[i] = redRs[t];
          }
        }
        pos -= cnt + 2;
        break;
      }
      case LPU_SLACK_ADDED:
      case LPU_SLACK_REMOVED: {
        if (pos < 4 || (type == LPU_SLACK_REMOVED && rpos < 2)) { ok = false; break; }
        const int sense = ints[pos - 4], r = ints[pos - 3], sc = ints[pos - 2];
        if (r < 0 || r >= m || !in_slack_range(rec, sc)) { ok = false; break; }
        int *csc = cv.CS(sc);
        if (type == LPU_SLACK_ADDED) {
          if (s) s[r] = sense >= 0 ? cv.X(sc) : -cv.X(sc);
          if (status && rs && csc) {
            if (sc < n) {
              rs[r] = (*csc >= 0 || *csc == -4) ? *csc : -1;
            } else if (rs[r] < 0) {
              if (*csc >= 0 || *csc == -4) {
                rs[r] = *csc;
                *csc = -1;
              } else {
                rs[r] = -1;
              }
            }
          }
        } else {
          const double coef = reals[rpos - 2], w = reals[rpos - 1];
          const double sr = s ? s[r] : 0.0;
          cv.X(sc) = coef != 0.0 ? (w * coef + sr) / coef : w;
          if (status && rs && csc) {
            const int t = rs[r];
            const bool pass = (t >= 0 || t == -4) &&
                              (sc < n || std::fabs(y[r]) > tolD || std::fabs(sr) > tolP);
            if (pass) {
              *csc = t;
              rs[r] = -1;
            } else {
              *csc = ((sense < 0 && coef > 0.0) || (sense >= 1 && coef < 0.0)) ? -2 : -1;
            }
          }
          rpos -= 2;
        }
        pos -= 4;
        break;
      }
      case LPU_COL_FROM_ROW:
      case LPU_ROW_DROPPED:
      case LPU_NL_SUBST: {
        int il = 0, rl = 0;
        if (type == LPU_COL_FROM_ROW) ok = unwind_col_from_row(us, ints, pos, reals, rpos, &il, &rl);
        else if (type == LPU_ROW_DROPPED) ok = unwind_dropped_row(us, ints, pos, reals, rpos, &il, &rl);
        else ok = unwind_nl_subst(us, ints, pos, reals, rpos, &il, &rl);
        pos -= il;
        rpos -= rl;
        break;
      }
      case LPU_COLS_MERGED:
        ok = unwind_merged_cols(us, ints, pos, reals, rpos);
        pos -= 3;
        rpos -= 6;
        break;
      case LPU_ROWS_MERGED: {
        int il = 0;
        ok = unwind_merged_rows(us, ints, pos, reals, rpos, &il);
        pos -= il;
        rpos -= 1;
        break;
      }
      default:
        ok = false;
        break;
    }
  }

  // Nonbasic columns sit on the bound their status names.
  if (rec->basisWanted && cs) pre_place_nonbasic_columns(model, n, x, cs, tolP);
  // Slacks and reduced costs from the full model's data.
  if (s)
    for (int i = 0; i < m; ++i) s[i] = model->padB[i];
  for (int j = 0; j < n; ++j) {
    double dj = model->padC[j];
    const int b = model->paiAcols[j];
    const int e = b + (mdl_col_length(model, j));
    for (int q = b; q < e; ++q) {
      const int i = model->paiArows[q];
      dj -= model->padAcoef[q] * y[i];
      if (s) s[i] -= model->padAcoef[q] * x[j];
    }
    d[j] = dj;
  }
  // Quadratic terms: the objective's add their gradient to the reduced costs, a row's
  // add to its activity and, weighted by its dual, take from the reduced costs.  A term
  // (i, i) stands for q x_i^2 / 2, a term (i, j) for q x_i x_j.
  // On the LP road the model is solved as an LP: its terms take no part.
  int nq = 0;
  if (rec->linearPath ||
      KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0)
    nq = 0;
  std::vector<int> qk, q1, q2;
  std::vector<double> qv;
  try {
    qk.resize(nq > 0 ? nq : 1);
    q1.resize(qk.size());
    q2.resize(qk.size());
    qv.resize(qk.size());
  } catch (const std::bad_alloc &) {
    return 0;
  }
  if (nq > 0 && KXgetQCData(model, qk.data(), q1.data(), q2.data(), qv.data()) != 0) {
    nq = 0;
    ok = false;
  }
  if (gradOut) {
    try {
      gradOut->assign(nq > 0 ? n : 0, 0.0);
    } catch (const std::bad_alloc &) {
      gradOut->clear();
    }
  }
  double *g = gradOut && !gradOut->empty() ? gradOut->data() : nullptr;
  for (int t = 0; t < nq; ++t) {
    const int k = qk[t], i = q1[t], j = q2[t];
    const double q = qv[t];
    if (i < 0 || j < 0 || i >= n || j >= n || k >= m) continue;
    const double w = k < 0 ? 1.0 : -y[k];
    if (i == j) {
      d[i] += w * q * x[i];
      if (g) g[i] += w * q * x[i];
      if (s && k >= 0) s[k] -= 0.5 * q * x[i] * x[i];
    } else {
      d[i] += w * q * x[j];
      d[j] += w * q * x[i];
      if (g) {
        g[i] += w * q * x[j];
        g[j] += w * q * x[i];
      }
      if (s && k >= 0) s[k] -= q * x[i] * x[j];
    }
  }
  // Nonlinear terms: their partials and row values at the restored point come from the
  // evaluation adapter; the linear data hold only stale first-order coefficients there.
  if (!rec->linearPath && nq == 0 && (model->nNLPobj > 0 || model->nNLPnnz > 0) &&
      model->pfFuncEval)
    pre_nlp_restore_terms(model, x, s, d, y, gradOut);
  return ok ? 1 : 0;
}

}  // namespace

int pre_unwind_stack(PresolveRecord *rec, KXmodel model, double *x, double *s, double *y,
                     double *d, int *cs, int *rs, const double *redX, const double *redS,
                     const double *redY, const double *redD, const int *redCs, const int *redRs) {
  // The walk takes a fixed column's cost as its reduced cost to be absorbed by its
  // source rows.  With quadratic terms that cost is c_j plus the terms' gradient at the
  // solution, which needs every column's value: a first walk gives the values (they do
  // not depend on the duals), a second one the duals with the gradient in the costs.
  // The rows with quadratic terms stay in the reduced model, so the duals that weigh
  // their gradients come from the reduced solution in both walks.  Nonlinear terms are
  // treated alike: their partials at the point, less the linear data there, are added.
  std::vector<double> grad;
  const int r = unwind_once(rec, model, x, s, y, d, cs, rs, redX, redS, redY, redD, redCs, redRs,
                            nullptr, &grad);
  if (!r || grad.empty() || !has_fixed_columns(rec)) return r;
  return unwind_once(rec, model, x, s, y, d, cs, rs, redX, redS, redY, redD, redCs, redRs,
                     grad.data(), nullptr);
}

namespace {

// Quadratic parts at x: the objective's 1/2 x'Q0x into *obj and, weighted by the row
// duals, the rows' sum of y_k 1/2 x'Qkx into *rows.  A term (i, i) stands for q x_i^2 / 2,
// a term (i, j) for q x_i x_j.  On the LP road the model is solved as an LP and its
// terms take no part.
void quad_parts_at(KXmodel model, const PresolveRecord *rec, const double *x, const double *y,
                   double *obj, double *rows) {
  *obj = 0.0;
  *rows = 0.0;
  if (rec->linearPath || model->nQCnnz <= 0 || !model->paiQCBlockBeg) return;
  for (int b = 0; b < model->nQCRows; ++b) {
    const int k = model->paiQCBlockRow[b], beg = model->paiQCBlockBeg[b];
    if (k >= model->nCons) continue;
    double v = 0.0;
    for (int t = beg; t < beg + model->panQCBlockLen[b]; ++t) {
      const int i = model->paiQCcols1[t], j = model->paiQCcols2[t];
      if (i < 0 || j < 0 || i >= model->nVars || j >= model->nVars) continue;
      const double q = model->padQCcoef[t];
      v += i == j ? 0.5 * q * x[i] * x[i] : q * x[i] * x[j];
    }
    if (k < 0) *obj += v;
    else if (y) *rows += y[k] * v;
  }
}

// Objective of the full model at x: constant, linear and quadratic parts.
double objective_at(KXmodel model, const PresolveRecord *rec, const double *x) {
  // A nonlinear objective takes its value from the model's evaluation callbacks.
  if (model->pfFuncEval && model->nNLPobj > 0) {
    int errors = 0;
    const double value = nlp_objective_value(model, x, &errors);
    if (errors == 0) return value;
  }
  double v = model->dObjConst;
  for (int j = 0; j < model->nVars; ++j) v += model->padC[j] * x[j];
  double qo = 0.0, qr = 0.0;
  quad_parts_at(model, rec, x, nullptr, &qo, &qr);
  return v + qo;
}

// Dual objective of the full model from duals and reduced costs: constant + b'y + sum
// of d_j x_j, less the quadratic objective 1/2 x'Q0x and plus sum y_k 1/2 x'Qkx of the
// quadratic rows (the reduced costs hold their gradients), so that it equals the
// primal objective at a complementary point.
double dual_objective_at(KXmodel model, const PresolveRecord *rec, const double *x,
                         const double *y, const double *d) {
  double v = model->dObjConst;
  for (int i = 0; i < model->nCons; ++i) v += model->padB[i] * y[i];
  for (int j = 0; j < model->nVars; ++j) v += d[j] * x[j];
  double qo = 0.0, qr = 0.0;
  quad_parts_at(model, rec, x, y, &qo, &qr);
  return v - qo + qr;
}

// The walk makes a restored variable basic with position 0 and keeps the reduced
// solve's positions for the others, so positions collide and some are left empty.
// The statuses are renumbered into distinct positions of the full model's basis.
void number_restored_positions(KXmodel model) {
  LpNlpSolution *s = model->pSolution;
  (void)mdl_number_basis_positions(s->panCstatus, model->nVars, s->panRstatus, model->nCons);
}

bool usable_primal(int st, int iusol) {
  switch (st) {
    case 1: case 2: case 5: case 7: case 8: case 12: return true;
    case 3: case 4: case 6: case 9: return iusol != 0;
    default: return false;
  }
}

}  // namespace

int pre_postsolve_lp(KXmodel reduced, KXmodel model, PresolveRecord *record, int solveError) {
  if (!model || !record || !model->pSolution || !model->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *s = model->pSolution;
  const double tolP = model->pLpOptions->dFeasTol, tolD = model->pLpOptions->dOptTol;
  const LpNlpSolution *rs = reduced ? reduced->pSolution : nullptr;
  int r = 0;

  if (!reduced) {
    s->nRdCons = s->nRdVars = s->nRdNonz = 0;
    s->nMethodPlus1 = 0;
  } else if (!rs) {
    s->nModelStatus = KX_STATUS_LOADED;
    model->nLastError = reduced->nLastError;
    s->nRdCons = s->nRdVars = s->nRdNonz = 0;
    s->nMethodPlus1 = 0;
  } else {
    s->nModelStatus = rs->nModelStatus;
    model->nLastError = reduced->nLastError;
    s->nMethodPlus1 = rs->nMethodPlus1;
    // Which of the concurrent optimizers delivered the reduced solution is told by the
    // model's own record as well.
    s->nConcurrentWinner = rs->nConcurrentWinner;
    s->dSimIter += rs->dSimIter;
    s->dBarIter += rs->dBarIter;
    s->dNlpIter += rs->dNlpIter;
    for (int k = 0; k < 3; ++k) s->anSpxCount[k] += rs->anSpxCount[k];
    s->nRdCons = reduced->nCons;
    s->nRdVars = reduced->nVars;
    s->nRdNonz = reduced->nNonz;
  }

  if (solveError != 0) {
    const int ms = rs ? rs->nModelStatus : 0;
    if (!rs || (ms != 5 && ms != 8 && ms != 1 && ms != 2)) {
      s->nModelStatus = KX_STATUS_LOADED;
      return solveError;
    }
    r = (solveError == KXERR_NUMERICAL_INSTABILITY || solveError == 2021) ? 0 : solveError;
  } else if (reduced) {
    const int le = reduced->nLastError;
    if (le != 0 && le != KXERR_NUMERICAL_INSTABILITY && le != 2021) return le;
  } else {
    // Presolve removed everything: the solution comes from the stack alone.
    double pinf = 0.0, dinf = 0.0;
    if (!record->basisWanted) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      s->dDobj = dual_objective_at(model, record, s->padX, s->padY, s->padDj);
      pre_solution_infeas(model, 1, 1, &pinf, &dinf);
      s->dPinfeas = pinf;
      s->dDinfeas = dinf;
      s->nBasisStatus = KX_STATUS_UNLOADED;
    } else {
      s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, s->panCstatus,
                            s->panRstatus, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      pre_settle_free_statuses(model);
      number_restored_positions(model);
      if (pre_check_basic_solution(model) != 0) s->nBasisStatus = KX_STATUS_UNLOADED;
      pinf = s->dPinfeas;
      dinf = s->dDinfeas;
    }
    // A nonlinear objective is evaluated by the host at the restored point: columns
    // that presolve computed from rows get their values only here, and the host's value
    // already holds the linear terms.  The value presolve kept is the fallback when the
    // evaluation fails.
    if (!record->linearPath && model->nNLPobj > 0) {
      int errors = 0;
      const double value = model->pfFuncEval ? nlp_objective_value(model, s->padX, &errors) : 0.0;
      s->dPobj = model->pfFuncEval && errors == 0 && std::isfinite(value) ? value
                                                                          : record->presolvedObj;
      // The linear dual objective leaves the host's terms out; as after a nonlinear
      // solve, the dual objective is the primal one.
      s->dDobj = s->dPobj;
    } else {
      s->dPobj = objective_at(model, record, s->padX);
    }
    const int st = s->nBasisStatus == KX_STATUS_BASIC_OPTIMAL ? 2 : 1;
    s->nModelStatus = s->nPrimalStatus = s->nDualStatus = st;
    if (pinf > tolP) s->nPrimalStatus = KX_STATUS_UNKNOWN;
    if (dinf > tolD) s->nDualStatus = KX_STATUS_UNKNOWN;
    return r;
  }

  if (rs && usable_primal(rs->nPrimalStatus, model->pLpOptions->nIuSol)) {
    if (rs->nBasisStatus == KX_STATUS_UNLOADED || !record->basisWanted) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            rs->padX, rs->padS, rs->padY, rs->padDj, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      double pinf = 0.0, dinf = 0.0;
      pre_solution_infeas(model, 1, rs->nBasisStatus != KX_STATUS_UNLOADED, &pinf, &dinf);
      s->dPinfeas = pinf;
      s->dDinfeas = dinf;
      s->dDobj = dual_objective_at(model, record, s->padX, s->padY, s->padDj);
      if (rs->nBasisStatus == KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_UNLOADED;
    } else {
      s->nBasisStatus = rs->nPrimalStatus;
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, s->panCstatus,
                            s->panRstatus, rs->padX, rs->padS, rs->padY, rs->padDj,
                            rs->panCstatus, rs->panRstatus))
        return KXERR_INTERNAL_ERROR;
      pre_settle_free_statuses(model);
      number_restored_positions(model);
      if (pre_check_basic_solution(model) != 0) s->nBasisStatus = KX_STATUS_UNLOADED;
    }
    s->dPobj = objective_at(model, record, s->padX);
    // The linear dual objective leaves the host's terms out: for a nonlinear model the
    // dual objective is the primal one, as after a nonlinear solve without presolve.
    if (!record->linearPath && (model->nNLPobj > 0 || model->nNLPnnz > 0)) s->dDobj = s->dPobj;
    s->nPrimalStatus = rs->nPrimalStatus;
    s->nDualStatus = rs->nDualStatus;
  } else if (rs) {
    s->nPrimalStatus = rs->nPrimalStatus;
    if (rs->nPrimalStatus != KX_STATUS_UNLOADED && rs->nPrimalStatus != KX_STATUS_LOADED) {
      if (!pre_unwind_stack(record, model, s->padX, s->padS, s->padY, s->padDj, nullptr, nullptr,
                            rs->padX, rs->padS, rs->padY, rs->padDj, nullptr, nullptr))
        return KXERR_INTERNAL_ERROR;
      s->dPobj = objective_at(model, record, s->padX);
      double pinf = 0.0, dinf = 0.0;
      pre_solution_infeas(model, 0, 0, &pinf, &dinf);
      s->dPinfeas = pinf;
    }
    s->nBasisStatus = KX_STATUS_UNLOADED;
    s->nDualStatus = KX_STATUS_UNLOADED;
    s->dDobj = 0.0;
    s->dDinfeas = 0.0;
  }

  // The interior-point solution set, when the reduced solve left one.
  if (rs && rs->nIpmStatus != KX_STATUS_UNLOADED && rs->nIpmStatus != KX_STATUS_LOADED &&
      s->padIpmX && s->padIpmS && s->padIpmY && s->padIpmDj && rs->padIpmX) {
    s->nIpmStatus = rs->nIpmStatus;
    if (!pre_unwind_stack(record, model, s->padIpmX, s->padIpmS, s->padIpmY, s->padIpmDj, nullptr,
                          nullptr, rs->padIpmX, rs->padIpmS, rs->padIpmY, rs->padIpmDj, nullptr,
                          nullptr))
      return KXERR_INTERNAL_ERROR;
    double pinf = 0.0, dinf = 0.0;
    pre_measure_set(model, s->padIpmX, s->padIpmS, s->padIpmY, s->padIpmDj, 1, 0, &pinf, &dinf);
    s->dIpmPinfeas = pinf;
    s->dIpmDinfeas = dinf;
    s->dIpmPobj = objective_at(model, record, s->padIpmX);
    s->dIpmDobj = dual_objective_at(model, record, s->padIpmX, s->padIpmY, s->padIpmDj);
  }
  return r;
}
