// LP postsolve's undo walk: the reduced model's solution is carried through the undo
// stack, record by record from the top, into the full model's solution arrays.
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
        // A column without rows or cost that a merge made: any value of its range
        // serves, so it takes one that splits back with both parts on a bound (or
        // free at zero) instead of one that leaves a part between its bounds.
        double own[4];
        MergedPieces mp;
        if (k == 0 && R1 < 0 && R2 < 0 && R3 < 0 && rp[2] == 0.0 &&
            !(grad && j < n && grad[j] != 0.0) &&
            pre_find_merge_into(ints, pos - 6, reals, rpos - 4, j, &mp)) {
          for (int t = 0; t < 4; ++t) own[t] = rp[t];
          if (pre_clean_merged_value(mp, own[0], own[1], tolP, &own[3])) rp = own;
        }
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
