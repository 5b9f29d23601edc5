// Enumeration of small integer sets: every unfixed integer column of range one is
// enumerated depth first, with the row activities of the branch-and-bound row record
// kept in step with every bound change, branches cut by the row tests and the
// objective bound, and the free columns completed at every leaf.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "decomp/phase_mark.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

constexpr int kIntUpInf = 2147483645;
constexpr int kIntLoInf = -2147483646;

struct ScoreEntry {
  int col;
  double score;
};

bool class_is(int cls, int a, int b) { return cls == a || cls == b; }

// The search state of one call.
struct Enum {
  BnbContext *ctx;
  BbLpData *lp;
  KXmodel w;
  double s = 1.0, tol = 0.0;
  const int *ctxLo = nullptr, *ctxUp = nullptr;
  const int *colToInt = nullptr;
  std::vector<int> lo, up;  // current integer bounds by slot
  double *x = nullptr;
  double running = 0.0, bound = 0.0;

  double cost(int j) const { return w->padC[j]; }
  int base(int j) const { return ctxLo[colToInt[j]]; }
  // The objective-better value of an enumerated column.
  int improving(int j) const { return s * cost(j) < 0.0 ? base(j) + 1 : base(j); }
  void fix(int j, int v) {
    const int k = colToInt[j];
    if (v < up[k]) {
      prop_int_ub_changed(lp, j, up[k], v);
      up[k] = v;
    }
    if (v > lo[k]) {
      prop_int_lb_changed(lp, j, lo[k], v);
      lo[k] = v;
    }
    running += cost(j) * v;
    const int imp = improving(j);
    if (imp != v) bound += cost(j) * (v - imp);
    x[j] = v;
  }
  void unfix(int j) {
    const int k = colToInt[j];
    const int v = static_cast<int>(x[j]);
    if (up[k] != ctxUp[k]) {
      prop_int_ub_changed(lp, j, up[k], ctxUp[k]);
      up[k] = ctxUp[k];
    }
    if (lo[k] != ctxLo[k]) {
      prop_int_lb_changed(lp, j, lo[k], ctxLo[k]);
      lo[k] = ctxLo[k];
    }
    running -= cost(j) * v;
    const int imp = improving(j);
    if (imp != v) bound -= cost(j) * (v - imp);
  }
  // Every current bound back to the context's, upper bounds first.
  void restore_all(int nInt) {
    const int *intCols = ctx->ipdata.intCols;
    for (int k = 0; k < nInt; ++k)
      if (up[k] != ctxUp[k]) {
        prop_int_ub_changed(lp, intCols[k], up[k], ctxUp[k]);
        up[k] = ctxUp[k];
      }
    for (int k = 0; k < nInt; ++k)
      if (lo[k] != ctxLo[k]) {
        prop_int_lb_changed(lp, intCols[k], lo[k], ctxLo[k]);
        lo[k] = ctxLo[k];
      }
  }
};

int poll(BnbContext *ctx) {
  const int r = env_callback_dispatch(ctx->work_model, ctx->start_stamp,
                                      ctx->has_time_limit ? ctx->time_limit : -1.0, KX_LOC_MIP, 1);
  return r > 0 ? KXERR_TIME_LIMIT_REACHED : r < 0 ? KXERR_USER_INTERRUPT : 0;
}

int decode(int index) { return index >= 0 ? index : -1 - index; }

}  // namespace

namespace {

int enumerate(BnbContext *ctx, const double *relaxPoint, const double *weights, int *exhausted, int *intWork,
              double *realWork, int intCapacity, int realCapacity, int stopAtFirst, int localMode, int *found,
              double *rowRhs, double *bestObjective, double *bestPoint) {
  *exhausted = 0;
  if (found) *found = 0;
  BbLpData *lp = &ctx->lpdata;
  const KXmodel w = ctx->work_model;
  const int n = lp->nCols, m = lp->nRows, nInt = ctx->ipdata.nIntCols;
  if (!w || !w->padL || !w->padU || !w->padC || !w->padB || nInt <= 0 || !ctx->ipdata.colToInt ||
      !ctx->ipdata.intLower || !ctx->ipdata.intUpper || !ctx->ipdata.intCols)
    return 0;
  if (static_cast<int>(lp->termCount.size()) < m || static_cast<int>(lp->minResidual.size()) < m ||
      static_cast<int>(lp->rowFlags.size()) < m)
    return 0;
  // Models with quadratic, cone or nonlinear parts are left to the search.
  if (lp->nonlinearMarked || lp->nNonlinearRows > 0 || lp->nQuadTerms > 0 || lp->nCones > 0 ||
      (lp->objFlags & BB_ROW_NONLINEAR))
    return 0;
  if (n + m > intCapacity || n + std::max(m, 2 * nInt) > realCapacity) return 0;
  if (static_cast<int>(lp->rowMatrix.size()) < m && !prop_lpdata_ensure_rowmat(lp)) return 0;
  if (static_cast<int>(lp->rowMatrix.size()) < m) return 0;
  int nFree = 0;
  int *freeList = intWork;
  if (!dec_enum_collect_free(ctx, &nFree, freeList, intWork + n)) return 0;
  const DecPhaseMark phase(w, 1);
  if (nFree + n + nInt > intCapacity) return 0;

  const double s = lp->objSign;
  const double tol = ctx->feas_tol;
  double threshold = localMode ? 1e30 : ctx->incumbent_val;
  Enum e;
  e.ctx = ctx;
  e.lp = lp;
  e.w = w;
  e.s = s;
  e.tol = tol;
  e.ctxLo = ctx->ipdata.intLower;
  e.ctxUp = ctx->ipdata.intUpper;
  e.colToInt = ctx->ipdata.colToInt;
  e.x = realWork;
  std::vector<ScoreEntry> scores;
  std::vector<int> order, pos, state;
  std::vector<double> coefMax;
  try {
    e.lo.assign(e.ctxLo, e.ctxLo + nInt);
    e.up.assign(e.ctxUp, e.ctxUp + nInt);
    pos.assign(static_cast<size_t>(n), -1);
    coefMax.assign(static_cast<size_t>(m), 0.0);
    scores.reserve(static_cast<size_t>(nInt));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  const auto colClass = [&](int j) {
    return j < static_cast<int>(lp->colClass.size()) ? static_cast<int>(lp->colClass[j]) : 0;
  };
  // Set-up scan: fixed columns into the point and the running objective, the range-one
  // integer columns into the enumerated set, the improving bounds into the bound.
  double *x = realWork;
  e.running = w->dObjConst;
  double bound = 0.0;
  for (int j = 0; j < n; ++j) {
    const int k = e.colToInt[j];
    const double c = w->padC[j];
    if (k < 0) {
      const double l = w->padL[j], u = w->padU[j];
      if (l == u) {
        x[j] = l;
        e.running += c * l;
      } else {
        const bool useUpper = s * c < 0.0;
        const double b = useUpper ? u : l;
        const bool finite = useUpper ? b < 2147483645.0 : b > -BB_ACT_INF;
        if (!finite) return 0;
        x[j] = b;
        bound += c * b;
      }
      continue;
    }
    const int l = e.ctxLo[k], u = e.ctxUp[k];
    if (l == u) {
      x[j] = l;
      e.running += c * l;
      continue;
    }
    const bool finiteL = l > kIntLoInf, finiteU = u < kIntUpInf;
    if (finiteL && finiteU && u == l + 1) {
      double score;
      if (!relaxPoint) {
        score = std::fabs(c) + prop_col_length(lp, j);
      } else {
        const double t = relaxPoint[j] - l;
        const double f = t - std::trunc(t);
        double g = std::min(f, 1.0 - f);
        if (!weights) {
          score = std::fabs(c) / n + g;
        } else {
          const int cls = colClass(j);
          if ((class_is(cls, 3, 21) && relaxPoint[j] == 1.0) || (class_is(cls, 4, 22) && relaxPoint[j] == 0.0))
            g = 1.0;
          score = std::fabs(c) * g / n + g + std::fabs(weights[j]) * std::max(g, 1e-8);
        }
      }
      scores.push_back({j, score});
    }
    const bool up4 = class_is(colClass(j), 4, 22);
    x[j] = up4 ? (finiteU ? u : 0.0) : (finiteL ? l : 0.0);
    const bool useUpper = s * c < 0.0;
    if (useUpper ? finiteU : finiteL) bound += c * (useUpper ? u : l);
    else if (!(finiteL && finiteU && u == l + 1)) return 0;  // a free column without an improving bound
  }
  const int nEnum = static_cast<int>(scores.size());
  if (nEnum == 0) return 0;
  e.bound = bound + e.running;
  const bool valid = true;
  std::sort(scores.begin(), scores.end(),
            [](const ScoreEntry &a, const ScoreEntry &b) { return a.score > b.score; });
  if (nFree + 2 * nEnum + 2 * nInt > intCapacity) return 0;
  try {
    order.resize(static_cast<size_t>(nEnum));
    state.assign(static_cast<size_t>(nEnum), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  for (int d = 0; d < nEnum; ++d) {
    order[d] = scores[d].col;
    pos[order[d]] = d;
  }
  const double *rhs = rowRhs ? rowRhs : w->padB;
  for (int d = 0; d < nEnum; ++d)
    prop_for_column(lp, order[d], [&](int r, double a) { coefMax[r] = std::max(coefMax[r], std::fabs(a)); });
  if (dec_enum_check_rows(ctx, lp, rhs, e.ctxLo, e.ctxUp, tol, 0, nullptr) < 0) return 0;

  int rc = 0;
  bool complete = false;
  long long iter = 0;
  int d = 0;
  for (;;) {
    if (iter > 0 && iter % 100 == 0) {
      rc = poll(ctx);
      if (rc) break;
    }
    ++iter;
    int j = order[d];
    int v = 0;
    if (state[d] == 6) {
      rc = poll(ctx);
      if (rc) break;
      e.unfix(j);
      prop_for_column(lp, j, [&](int r, double a) {
        if (coefMax[r] > 0.0) coefMax[r] = std::max(coefMax[r], std::fabs(a));
      });
      state[d] = 0;
      if (d == 0) {
        complete = true;
        break;
      }
      --d;
      continue;
    }
    if (state[d] == 2) {
      e.unfix(j);
      state[d] |= 4;
      v = e.base(j) + 1;
      e.fix(j, v);
    } else if (state[d] == 4) {
      e.unfix(j);
      state[d] |= 2;
      v = e.base(j);
      e.fix(j, v);
    } else {
      int tight = -1;
      double tightScore = 0.0;
      const int cr = dec_enum_check_column(ctx, j, rhs, e.lo.data(), e.up.data(), tol, &tight, &tightScore,
                                           coefMax.data());
      if (cr < 0) {
        // Nothing fixed at this depth: back up.
        if (d == 0) {
          complete = true;
          break;
        }
        --d;
        continue;
      }
      if (cr > 0) {
        state[d] = 6;
        v = e.improving(j);
        e.fix(j, v);
      } else {
        // The column to branch on: a column whose worse value alone reaches the
        // threshold, else a column of the tightest row.
        int pick = -1;
        if (valid)
          for (int p = d; p < nEnum && pick < 0; ++p)
            if (s * e.bound + std::fabs(e.cost(order[p])) >= threshold) pick = p;
        if (pick < 0 && !relaxPoint && tight >= 0) {
          int cand = -1;
          double ca = 0.0, cc = 0.0;
          bool big = false;
          for (const BbEntry &en : lp->rowMatrix[tight]) {
            const int k = decode(en.index);
            if (k < 0 || k >= n || pos[k] < d || en.value == 0.0) continue;
            const double a = std::fabs(en.value), c = std::fabs(e.cost(k));
            bool take;
            if (cand < 0) take = true;
            else if (!big) take = a > tightScore - tol || a > ca + tol || (std::fabs(a - ca) <= tol && c > cc);
            else take = c > cc;
            if (take) {
              cand = k;
              ca = a;
              cc = c;
              if (a > tightScore - tol) big = true;
            }
          }
          if (cand >= 0) pick = pos[cand];
        }
        if (pick > d) {
          const int other = order[d];
          order[d] = order[pick];
          order[pick] = other;
          pos[order[d]] = d;
          pos[other] = pick;
        }
        j = order[d];
        const int L = e.base(j);
        bool upper;
        if (relaxPoint) {
          upper = relaxPoint[j] >= 0.5;
        } else {
          const int cls = colClass(j);
          upper = class_is(cls, 4, 22) ? true : class_is(cls, 3, 21) ? false : !(s * e.cost(j) > 0.0);
        }
        v = upper ? L + 1 : L;
        state[d] = upper ? 4 : 2;
        e.fix(j, v);
      }
    }
    // Pruning after the fixing.
    if (valid && s * e.bound >= threshold) continue;
    {
      const int cls = colClass(j);
      const int L = e.base(j);
      if (!((v == L && cls == 3) || (v == L + 1 && cls == 4)) &&
          dec_enum_check_column(ctx, j, rhs, e.lo.data(), e.up.data(), tol, nullptr, nullptr, nullptr) < 0)
        continue;
    }
    if (d < nEnum - 1) {
      if (state[d] == 2 || state[d] == 4) {
        prop_for_column(lp, j, [&](int r, double a) {
          const double aa = std::fabs(a);
          if (!(coefMax[r] > 0.0 && coefMax[r] == aa && aa > 1.0)) return;
          const int rc6 = r < static_cast<int>(lp->rowClass.size()) ? lp->rowClass[r] : 0;
          if (rc6 == 6 || rc6 == 23) {
            coefMax[r] = 1.0;
            return;
          }
          double mx = 0.0;
          for (const BbEntry &en : lp->rowMatrix[r]) {
            const int k = decode(en.index);
            if (k < 0 || k >= n) continue;
            const int slot = e.colToInt[k];
            if (slot >= 0 && e.lo[slot] > kIntLoInf && e.up[slot] == e.lo[slot] + 1)
              mx = std::max(mx, std::fabs(en.value));
          }
          coefMax[r] = mx;
        });
      }
      ++d;
      continue;
    }
    // A leaf.
    double obj = e.running;
    if (nFree > 0) {
      int computed = 0;
      if (!dec_enum_complete_free(ctx, x, &obj, rhs, e.lo.data(), e.up.data(), freeList, nFree, nullptr,
                                  &computed))
        continue;
    }
    if (!localMode && !(s * obj < s * ctx->incumbent_obj)) continue;
    if (dec_enum_check_rows(ctx, lp, rhs, e.lo.data(), e.up.data(), tol, 0, nullptr) < 0) continue;
    // The point is checked against the model once more before it is used (in local
    // mode it holds one component only: its caller checks the component's rows).
    if (!localMode) {
      double primal = 0.0, integer = 0.0;
      int nerr = 0;
      if (bnb_solution_violations(ctx, x, &primal, &integer, &nerr) != 1 || nerr ||
          primal > std::max(10.0 * tol, 1e-6) || integer > std::max(ctx->int_tol, 1e-6))
        continue;
    }
    int status = 0;
    if (!localMode) {
      (void)bnb_new_solution(ctx, x, obj, -1, 1, 0, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, &status, 9);
      threshold = ctx->incumbent_val;
    } else {
      if (!*found || s * obj < s * *bestObjective) {
        std::copy(x, x + n, bestPoint);
        *bestObjective = obj;
        *found = 1;
      }
      threshold = s * obj;
    }
    *exhausted = 1;
    if (status || stopAtFirst) {
      rc = status;
      break;
    }
  }
  if (!complete) {
    e.restore_all(nInt);
    *exhausted = 0;
  }
  return rc;
}

// The row activities of the record for the bounds given: the integer columns by their
// int32 bounds, the others by lower and upper.  The residuals are taken against rhs
// when one is given (a component's right-hand sides, with the columns outside it moved
// over), else against the model's.
void rebuild_activities(BnbContext *ctx, const double *lower, const double *upper, const double *rhs) {
  BbLpData *lp = &ctx->lpdata;
  std::vector<double> work;
  try {
    work.assign(static_cast<size_t>(lp->nRows) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return;
  }
  (void)prop_activity_recompute(lp, ctx->work_model, work.data(), 0, lower, upper, ctx->ipdata.colToInt,
                                ctx->ipdata.intLower, ctx->ipdata.intUpper);
  if (!rhs) return;
  for (int r = 0; r < lp->nRows; ++r)
    prop_activity_row_recompute(ctx->work_model, lp, lower, upper, rhs, ctx->ipdata.colToInt,
                                ctx->ipdata.intLower, ctx->ipdata.intUpper, r);
}

}  // namespace

int dec_enumerate_ints(BnbContext *ctx, const double *relaxPoint, const double *weights,
                       int *exhausted, int *intWork, double *realWork, int intCapacity,
                       int realCapacity, int stopAtFirst, int localMode, int *found,
                       double *rowRhs, double *bestObjective, double *bestPoint) {
  // The enumeration reads the columns that are not integer by the working model's
  // bounds, while the search keeps the activities on its own bounds, which its
  // tightening may have moved inside the model's without publishing them: an activity
  // of one set of bounds with a column removed by the other gave wrong room in a row.
  // The activities follow the model's bounds for the call and the search's after it.
  const KXmodel w = ctx->work_model;
  const bool own = w && w->padL && w->padU && ctx->col_lb && ctx->col_ub && ctx->ipdata.colToInt &&
                   ctx->ipdata.intLower && ctx->ipdata.intUpper &&
                   static_cast<int>(ctx->lpdata.minResidual.size()) >= ctx->lpdata.nRows;
  if (own) rebuild_activities(ctx, w->padL, w->padU, rowRhs);
  const int rc = enumerate(ctx, relaxPoint, weights, exhausted, intWork, realWork, intCapacity, realCapacity,
                           stopAtFirst, localMode, found, rowRhs, bestObjective, bestPoint);
  if (own) rebuild_activities(ctx, ctx->col_lb, ctx->col_ub, nullptr);
  return rc;
}

// The callers of the tree search and the root: the whole problem, no relaxation point,
// work space of its own; *exhausted tells whether the search ran to its end with a
// point reported.
int dec_enumerate_ints(BnbContext *ctx, int *exhausted) {
  *exhausted = 0;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ctx->ipdata.nIntCols;
  try {
    const int intCap = 2 * n + m + 2 * nInt + 8;
    const int realCap = n + std::max(m, 2 * nInt) + 8;
    std::vector<int> ints(static_cast<size_t>(intCap));
    std::vector<double> reals(static_cast<size_t>(realCap));
    return dec_enumerate_ints(ctx, nullptr, nullptr, exhausted, ints.data(), reals.data(), intCap, realCap, 0, 0,
                              nullptr, nullptr, nullptr, nullptr);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
