// Two coordinate searches on the crash start's point.  The repair moves single columns
// until the rows whose evaluation failed (a function evaluated outside its domain) can
// be evaluated again; the infeasibility reduction moves columns of strongly violated
// rows and keeps a move only when the nonlinear rows do not get worse.  Both evaluate
// rows one at a time through the model's function-evaluation adapter and change only
// the point and their work areas (the reduction also the residuals).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/crash/crash.h"
#include "runtime/callback.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// Value of the objective (row -1) or of row i at x; false when the evaluation failed.
bool evaluate(KXmodel m, int row, double *x, int newPoint, double *value) {
  const KXfuncEvalFunc_t f = adapter(m);
  if (!f) return false;
  int e = 0;
  *value = 0.0;
  (void)f(m, m->pvFuncEvalData, 0, row, 1, x, newPoint, nullptr, 0, value, nullptr, &e);
  // The reported error count alone decides; after a failure *value keeps whatever the adapter left
  // there, which the repair uses as a weight.
  return e == 0;
}

// Orders pairs of doubles (row, violation) by their second member, largest first, so that the
// worst row comes to the front.
int compare_violation(const void *a, const void *b) {
  const double va = static_cast<const double *>(a)[1], vb = static_cast<const double *>(b)[1];
  return va > vb ? -1 : va < vb ? 1 : 0;
}

}  // namespace

// W holds one failure weight per function, the objective at index 0 and row i at i + 1; above zero
// means failing. It is read before it is written, so the caller must have filled it, also when W
// is null and the front of work takes its place. V receives the weights of a trial point and is
// copied to W only when the trial is kept, so W goes on describing the current x.
int nlp_crash_repair_errors(KXmodel m, int k, double *x, const double *lb, const double *ub,
                            int tries, int *nErr, double *W, double *V, double *work, int *iwork,
                            int freeI, int, const CrashStructure *cs) {
  int n = 0, nc = 0;
  if (KXgetDimensions(m, &n, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr) != 0)
    return 0;
  if (freeI < nc || !iwork) {
    std::printf("\n fatal fault in get NLP start point mem fault \n");
    return KXERR_INTERNAL_ERROR;
  }
  // Each half takes nc + 1 doubles, so work must then hold 2 * (nc + 1).
  if (!W) {
    W = work;
    V = work + nc + 1;
  }
  const int nOwn = n - k;
  bool improved = true;
  for (int sweep = 0; sweep < tries && improved; ++sweep) {
    improved = false;
    for (int j = 0; j < nOwn; ++j) {
      const unsigned char mark = cs->marks[j];
      int cnt = 0;
      if (KXgetNLPVariableDataj(m, j, &cnt, iwork, nullptr) != 0) cnt = 0;
      // Bit 2 stands for a column nonlinear in some row, bit 4 for one nonlinear in the objective,
      // the same bits that mark_nlp sets.
      if (!(mark & 6) || lb[j] == ub[j]) continue;
      bool failing = (mark & 4) && W[0] != 0.0;
      for (int t = 0; t < cnt && !failing; ++t) failing = W[iwork[t] + 1] > 0.0;
      if (!failing) continue;
      const double a = std::fabs(x[j]) + 1.0;
      // For x_j = 3 the first step is 4 * 0.0005 = 0.002; for x_j = 2e5 the smaller factor gives
      // about 0.2 instead of 100.
      const double s = x[j] > 1e5 ? a * 1e-6 : a * 0.0005;
      const double target = ub[j] > x[j] ? std::min(ub[j], x[j] + s) : std::max(lb[j], x[j] - s);
      double delta = target - x[j];
      // Trial -1 is a probe: after a rejection the search goes on with a wider step, turned round
      // if the probe made things worse. From trial 0 on a rejection ends the column.
      for (int trial = -1;;) {
        const double kept = x[j];
        x[j] = std::max(lb[j], std::min(ub[j], x[j] + delta));
        bool failed = false;
        double change = 0.0;
        // Only the first evaluation after x has changed announces a new point; the column's other
        // functions follow at the same x.
        int newPoint = 1;
        // A failed entry is weighted by the value it left, a little above 0 so that it
        // still counts as failing.
        if (mark & 4) {
          const bool ok = evaluate(m, -1, x, newPoint, &V[0]);
          newPoint = 0;
          V[0] = ok ? 0.0 : std::fabs(V[0]) + 1e-6;
          failed |= !ok;
          change += V[0] - W[0];
        }
        for (int t = 0; t < cnt; ++t) {
          const int i = iwork[t];
          const bool ok = evaluate(m, i, x, newPoint, &V[i + 1]);
          newPoint = 0;
          V[i + 1] = ok ? 0.0 : std::fabs(V[i + 1]) + 1e-6;
          failed |= !ok;
          change += V[i + 1] - W[i + 1];
        }
        // If all the column's functions evaluate, every new weight is 0 while at least one old
        // weight was positive, so the change is negative and the move is kept.
        if (change < 0.0) {
          improved = true;
          if (mark & 4) W[0] = V[0];
          for (int t = 0; t < cnt; ++t) W[iwork[t] + 1] = V[iwork[t] + 1];
        } else {
          x[j] = kept;
          // A change of exactly zero says nothing about the direction, so the sign stays and the
          // step is only widened.
          if (change != 0.0) delta = -delta;
          if (trial >= 0) break;
        }
        if (!failed || (change == 0.0 && trial >= 0)) break;
        // The added 1 lets small steps grow fast: 0.002 becomes 1.008, then 5.032.
        delta = delta >= 0.0 ? 4.0 * delta + 1.0 : 4.0 * delta - 1.0;
        if (trial >= 0 && (x[j] <= lb[j] || x[j] >= ub[j])) break;
        if (++trial >= tries) break;
      }
    }
  }
  int count = 0;
  for (int i = 0; i <= nc; ++i) count += W[i] > 0.0;
  if (nErr) *nErr = count;
  return 0;
}

// On entry r must hold the row residuals at x. A move enters x and r together, so the two still
// match after an interrupt; E holds the residuals of a trial. The area rec serves twice, first for
// (row, violation) pairs and later for the coefficients of one column. Once the search has run,
// *sumInf is replaced by the final sum.
int nlp_crash_kill_infeas(KXmodel m, int k, double *x, const double *lb, const double *ub,
                          int, double *r, double *E, double *rec, int *iwork, int freeI,
                          int freeR, double *sumInf, const CrashStructure *cs, int attempt) {
  double f = 1e-7;
  (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, &f);
  // With a tolerance of 1e-7 a row counts as strongly violated above 1e-4, and the bound margin is
  // 1e-6.
  const double tolBig = 1000.0 * f, tolStep = 10.0 * f;
  int crash = 1;
  if (KXgetModelIntParameter(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, &crash) == 0 && crash == 2) return 0;
  int n = 0, nc = 0;
  const int rc = KXgetDimensions(m, &n, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
  if (rc) return rc;
  // Below their sizes the areas are not touched.
  if (freeI < 3 * nc || !iwork) {
    std::printf("\n fatal fault in get NLP start point mem fault \n");
    return KXERR_INTERNAL_ERROR;
  }
  if (freeR < 2 * nc || !rec) {
    std::printf("\n rbuf to small in kill infeas \n");
    return KXERR_INTERNAL_ERROR;
  }
  const char *types = m->pachConTypes;
  int cand = 0;
  for (int i = 0; i < nc; ++i) {
    int cnt = 0;
    if (KXgetNLPConstraintDatai(m, i, &cnt, nullptr, nullptr) != 0) cnt = 0;
    // Rows without nonlinear entries become candidates only from attempt 1 on.
    if (cnt == 0 && attempt <= 0) continue;
    const double v = crash_violation(types[i], r[i]);
    if (v > tolBig) {
      rec[2 * cand] = i;
      rec[2 * cand + 1] = v;
      ++cand;
    }
  }
  if (cand == 0) return 0;
  std::qsort(rec, static_cast<size_t>(cand), 2 * sizeof(double), compare_violation);
  int *nlRows = iwork, *sorted = iwork + nc, *colRows = iwork + 2 * nc;
  // The row numbers must leave rec here, because coef overwrites it below.
  for (int q = 0; q < cand; ++q) sorted[q] = static_cast<int>(rec[2 * q]);
  LMatrix *R = util_lmat_rows_from_model(m, 0, 0, 0, 0.0, 0);
  if (!R) return KXERR_NOT_ENOUGH_MEMORY;
  LpNlpSolution *s = m->pSolution;
  const TimeStamp start = s ? s->tsSolveStart : tim_now();
  const double timeLimit = m->pdTimeLimit ? *m->pdTimeLimit : -1.0;
  const double inSum = *sumInf;
  const int nOwn = n - k;
  // L limits the trials per column. It is declared outside the loops, so an extension earned by
  // one column also holds for the later ones.
  int L = 4, result = 0;
  double *coef = rec;

  for (int q = 0; q < cand && result == 0; ++q) {
    const int row = sorted[q];
    // Moves made for an earlier row may already have brought this one within the tolerance.
    if (crash_violation(types[row], r[row]) <= tolBig) continue;
    for (int p = R->begin[row]; p < R->begin[row + 1] && result == 0; ++p) {
      const int j = R->index[p];
      if (j >= nOwn) continue;
      int nNl = 0, nA = 0;
      char type = 'C';
      double c = 0.0, l = 0.0, u = 0.0;
      if (KXgetNLPVariableDataj(m, j, &nNl, nlRows, nullptr) != 0) nNl = 0;
      // The first call gets only the count, so that a column too long for colRows is skipped
      // before the second call fills the arrays.
      if (KXgetLPVariableDataj(m, j, &type, &c, &l, &u, &nA, nullptr, nullptr) != 0 || nA > nc)
        continue;
      (void)KXgetLPVariableDataj(m, j, nullptr, nullptr, nullptr, nullptr, nullptr, colRows, coef);
      const unsigned char mark = cs->marks[j];
      if (!((mark & 6) || attempt > 0)) continue;
      if (lb[j] == ub[j] || lb[j] >= 1e8) continue;
      const double ax = std::fabs(x[j]);
      const double step = ax > 1e5 ? (1.0 + ax) * tolStep : (1.0 + ax) * 0.0005;
      // The first step goes up unless x_j sits practically at its upper bound, and it stays within
      // -1e8 and 1e8 even for an unbounded column.
      const double target = ub[j] - (std::fabs(ub[j]) + 1.0) * tolStep > x[j]
                                ? std::min(std::min(ub[j], 1e8), x[j] + step)
                                : std::max(std::max(lb[j], -1e8), x[j] - step);
      double delta = target - x[j], xs = x[j];
      bool moved = false;
      const double uc = std::min(ub[j], 1e8), lc = std::max(lb[j], -1e8);
      for (int t = -1;;) {
        double xn = xs + delta;
        // A trial that would reach a bound is replaced by a tenth of the remaining room, or by a
        // small step the other way. With uc = 10, xs = 8 and delta = 5, delta becomes 0.2 and the
        // trial point 8.2.
        if (xn >= uc - tolStep) {
          if (t >= 0 && uc - xs < tolStep) break;
          if (delta > 1.0 && uc - xs > 0.0005) delta = (uc - xs) / 10.0;
          else if (xs - lc > 0.0005) delta = -std::min((xs - lc) / 10.0, delta / 10.0);
          else break;
          xn = xs + delta;
        } else if (xn < lc + tolStep) {
          if (t >= 0 && xs - lc < tolStep) break;
          if (delta < -1.0 && xs - lc > 0.0005) delta = -(xs - lc) / 10.0;
          else if (uc - xs > 0.0005) delta = std::min((uc - xs) / 10.0, -delta / 10.0);
          else break;
          xn = xs + delta;
        }
        x[j] = xn;
        bool evalError = false;
        double dLin = 0.0, dNl = 0.0, value = 0.0;
        int newPoint = 1;
        // The objective is evaluated only to learn whether it can be at this point; its value does
        // not enter the decision.
        if (mark & 4) {
          evalError = !evaluate(m, -1, x, newPoint, &value);
          newPoint = 0;
        }
        for (int e = 0; e < nA && !evalError; ++e) {
          const int i = colRows[e];
          bool nonlinear = false;
          for (int t2 = 0; t2 < nNl && !nonlinear; ++t2) nonlinear = nlRows[t2] == i;
          if (nonlinear) {
            if (!evaluate(m, i, x, newPoint, &value)) {
              evalError = true;
              break;
            }
            newPoint = 0;
            E[i] = value - m->padB[i];
            dNl += crash_violation(types[i], E[i]) - crash_violation(types[i], r[i]);
          } else {
            // A linear row needs no evaluation: its residual shifts by the coefficient times the
            // distance from the last accepted value.
            E[i] = r[i] + coef[e] * (xn - xs);
            dLin += crash_violation(types[i], E[i]) - crash_violation(types[i], r[i]);
          }
        }
        if (s) {
          s->dPinfeas = std::fabs(std::max(dLin, dNl));
          s->dProgressInfeas = s->dPinfeas;
        }
        const int poll = env_callback_dispatch(m, start, timeLimit, KX_LOC_LOCAL_NLP, 0);
        if (poll != 0) {
          // x_j goes back to the accepted value that r belongs to; the nonzero result then ends
          // the outer loops, and R is still freed.
          x[j] = xs;
          result = poll > 0 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT;
          break;
        }
        // The sum must fall and the nonlinear part must not rise. If the linear rows pay for the
        // gain, they may lose at most a tenth of it: with dNl = -5, dLin = 0.4 passes and 0.6 does
        // not.
        const bool accept = !evalError && dNl <= 0.0 && dLin + dNl < 0.0 &&
                            !(dNl < 0.0 && dLin > 0.0 && dLin > -dNl / 10.0);
        bool adapt = false;
        if (accept) {
          for (int e = 0; e < nA; ++e) r[colRows[e]] = E[colRows[e]];
          if (-dNl > 100.0 && dLin < 0.0) {
            // Taking one off t cancels the increment at the end of the pass, so this trial costs
            // nothing. For dNl = -200 that needs a linear gain above 0.2; otherwise the limit
            // grows by one.
            if (std::fabs(dLin) > 0.001 * std::fabs(dNl)) --t;
            else L = std::min(L + 1, 100);
          }
          xs = xn;
          moved = true;
          adapt = true;
        } else {
          x[j] = xs;
          if (moved) {
            // The step overshot after a success, so a much shorter one is tried from the accepted
            // point; a second rejection in a row ends the column.
            delta = delta >= 100.0 ? delta / 1000.0 : delta / 100.0;
            moved = false;
          } else if (t < 0) {
            // The rejected probe is turned round, and shortened too if a function failed. If
            // nothing changed at all, the step is adapted instead.
            if (evalError || dLin + dNl != 0.0) {
              delta = -delta;
              if (evalError) delta /= 10.0;
            } else {
              adapt = true;
            }
          } else {
            break;
          }
        }
        if (adapt) {
          // While the starting infeasibility is large against the last nonlinear change the step
          // grows, otherwise it is halved: 100 against 2 turns 0.002 into 1.008.
          if (inSum > 10.0 * std::fabs(dNl)) delta = delta >= 0.0 ? 4.0 * delta + 1.0 : 4.0 * delta - 1.0;
          else delta /= 2.0;
          if (xs <= lc || xs >= uc) delta = -delta / 100.0;
        }
        if (++t >= L) break;
      }
    }
  }
  double total = 0.0;
  // The sum runs over all rows, including those that were never candidates.
  for (int i = 0; i < nc; ++i) total += crash_violation(types[i], r[i]);
  *sumInf = total;
  util_lmat_free(&R);
  return result;
}
