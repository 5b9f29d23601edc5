// One step of the crash start's successive linearisation: a box around the point, the
// linearised model solved as an LP inside it, the point evaluated for its
// infeasibility and a penalty merit, and the decision to accept, to retry with a
// smaller box, or to repair the point.  The LP's solution stays in the solution
// record; the point moves only by the spreading, repair and infeasibility moves.  A
// model whose rows are all nonlinear gets no LP: its point is spread into the interior
// of the bounds instead.  Bounds and right-hand sides are the true ones again whenever
// the step returns after an LP.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "env/options/nlp_options.h"
#include "mip/prop/bb_fold.h"
#include "model/model.h"
#include "nlp/local/crash/crash.h"

namespace {

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// A failed query counts as linear, so such a row keeps its matrix activity as its residual and
// takes part in the right-hand side shift.
bool row_nonlinear(KXmodel m, int i) {
  int cnt = 0;
  return KXgetNLPConstraintDatai(m, i, &cnt, nullptr, nullptr) == 0 && cnt > 0;
}

// The step's state and arguments, shared by its phases.
struct Step {
  KXmodel m;
  int k, n, nc;
  double *x;
  const double *lb, *ub;
  int *status, *nErr;
  double *r, *sumInf, *merit;
  int meritMode, tries;
  // *pen can be negative, since the outer procedure flips its sign for a maximised model; its
  // magnitude prices infeasibility, and rescaling keeps the sign.
  double *pen, big;
  double *w, *boxLo, *boxUp, *propLo, *propUp, *rhsWork, *tail;
  int *objList, *iwork;
  int freeR, freeI;
  const CrashStructure *cs;
  int attempt, phase1;
  double errSum = 0.0;
};

// kFull stops at the first function that fails and leaves its position in *nErr (1 for the
// objective, 2 for the first row). kNonlinearRows goes on, counts the failures and leaves linear
// rows out of *sumInf.
enum Measure { kFull, kNonlinearRows };

// Evaluates x and sets r, w, *sumInf, *nErr and *merit under the measure.
void evaluate(Step &st, Measure measure) {
  KXmodel m = st.m;
  const double s = crash_sense(m);
  int newPoint = 1;
  double objConst = 0.0;
  int nObj = 0;
  bool ok = KXgetLPData(m, nullptr, &objConst, nullptr, st.nc > 0 ? st.r + 1 : nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
            KXgetNLPObjectiveData(m, &nObj, nullptr, nullptr) == 0;
  st.errSum = 0.0;
  if (ok) {
    double acc = objConst;
    std::vector<int> rows(static_cast<size_t>(st.nc) + 1);
    std::vector<double> vals(static_cast<size_t>(st.nc) + 1);
    // The last k columns are elastic; leaving them out keeps their values from hiding a row's
    // infeasibility.
    for (int j = 0; j < st.n - st.k; ++j) {
      double c = 0.0;
      int cnt = 0;
      if (KXgetLPVariableDataj(m, j, nullptr, &c, nullptr, nullptr, &cnt, rows.data(), vals.data()))
        continue;
      acc += c * st.x[j];
      // r holds right-hand side minus activity until the row loop negates it: with b = 10 and
      // activity 12 it goes from -2 to 2.
      for (int t = 0; t < cnt; ++t) st.r[rows[t] + 1] -= vals[t] * st.x[j];
    }
    st.r[0] = acc;
    *st.sumInf = 0.0;
    *st.nErr = 0;
    double linearSum = 0.0;
    const KXfuncEvalFunc_t f = adapter(m);
    for (int i = 0; i <= st.nc; ++i) {
      st.w[i] = 0.0;
      char type = 'N';
      bool nonlinear;
      double ref;
      if (i == 0) {
        nonlinear = nObj > 0;
        // Subtracting the negated constant adds it, so a nonlinear objective's value plus objConst
        // replaces the linear sum in r[0].
        ref = -objConst;
      } else {
        st.r[i] = -st.r[i];
        type = m->pachConTypes[i - 1];
        nonlinear = row_nonlinear(m, i - 1);
        ref = m->padB[i - 1];
      }
      if (nonlinear && f) {
        double value = 0.0;
        int e = 0;
        (void)f(m, m->pvFuncEvalData, 0, i - 1, 1, st.x, newPoint, nullptr, 0, &value, nullptr, &e);
        newPoint = 0;
        if (e == 0) {
          st.r[i] = value - ref;
        } else if (measure == kFull) {
          *st.nErr = i == 0 ? 1 : i + 1;
          break;
        } else {
          st.errSum += std::fabs(st.r[i]);
          ++*st.nErr;
          // The 1e-6 keeps a failing function's weight above zero even when its residual is zero,
          // as zero marks a function that did not fail.
          st.w[i] = std::fabs(st.r[i]) + 1e-6;
        }
      }
      const double v = crash_violation(type, st.r[i]);
      if (measure == kFull) {
        *st.sumInf += v;
        if (!nonlinear) linearSum += v;
      } else if (nonlinear) {
        *st.sumInf += v;
      }
    }
    // Linear violations count twice once their sum passes 1e-5: 0.5 on linear rows and 0.2 on
    // nonlinear ones give 0.7 + 0.5 = 1.2.
    if (measure == kFull && *st.nErr == 0 && linearSum > 1e-5) *st.sumInf += linearSum;
  }
  if (*st.nErr > 0) {
    *st.merit = measure == kFull ? st.big : (st.errSum + 1.0) * st.big;
  } else {
    *st.merit = std::fabs(*st.pen) * *st.sumInf;
    if (st.meritMode != 1) *st.merit += s * st.r[0];
  }
}

// The scratch begins at tail + n, the first entry behind the step's own slices and the one freeR
// counts from. Callers read the reduced infeasibility back from *sumInf.
int kill(Step &st, int *iw, int freeI) {
  return nlp_crash_kill_infeas(st.m, st.k, st.x, st.lb, st.ub, st.tries, st.r + 1, st.rhsWork,
                               st.tail + st.n, iw, freeI, st.freeR, st.sumInf, st.cs, st.attempt);
}

// Repair of the point's evaluation errors, then one reduction of its infeasibility.
int repair_path(Step &st) {
  int before = *st.nErr;
  int rc = nlp_crash_repair_errors(st.m, st.k, st.x, st.lb, st.ub, st.tries, st.nErr, st.w,
                                   st.tail + st.n, st.tail + st.n + st.nc + 1, st.iwork, st.freeI,
                                   st.freeR - st.nc - 1, st.cs);
  if (rc) return rc;
  // A second repair is tried only if the first lowered *nErr. Errors that remain are no failure
  // code; the caller has to look at *nErr.
  if (*st.nErr > 0) {
    if (*st.nErr >= before) return rc;
    before = *st.nErr;
    rc = nlp_crash_repair_errors(st.m, st.k, st.x, st.lb, st.ub, st.tries, st.nErr, st.w,
                                 st.tail + st.n, st.tail + st.n + st.nc + 1, st.iwork, st.freeI,
                                 st.freeR - st.nc - 1, st.cs);
    if (rc || *st.nErr > 0) return rc;
  }
  // The repair may have moved x, so r and *sumInf are rebuilt before the reduction reads them.
  evaluate(st, kNonlinearRows);
  const int e = kill(st, st.iwork, st.freeI);
  return e ? e : rc;
}

int spreading_phase(Step &st, double entrySum) {
  *st.status = 0;
  double base, inc;
  if (st.nc == 0) {
    base = 3.45678;
    inc = 1.2345;
  } else {
    base = 1.2345678;
    inc = 0.012345;
    double cmax = 0.0;
    for (int j = 0; j < st.n - st.k; ++j) {
      if (std::binary_search(st.objList, st.objList + st.m->nNLPobj, j) && st.m->nNLPobj > 0)
        continue;
      double c = 0.0;
      if (KXgetLPVariableDataj(st.m, j, nullptr, &c, nullptr, nullptr, nullptr, nullptr, nullptr) == 0)
        cmax = std::max(cmax, c);
    }
    // A dominating linear cost sets the penalty's size directly; otherwise it grows by a factor,
    // so 100 becomes 300 for an entry infeasibility of 5e4 and 200 for one of 50.
    if (cmax > 1e4) *st.pen = std::copysign(cmax, *st.pen);
    else *st.pen *= entrySum >= 1e4 ? 3.0 : 2.0;
    const int e = nlp_crash_set_elastic_costs(st.m, st.k, std::fabs(*st.pen));
    if (e) return e;
  }
  // x is not reset between rounds, so each one pushes on from the point the last one left.
  do {
    for (int j = 0; j < st.n - st.k; ++j) {
      const double l = st.lb[j], u = st.ub[j];
      double s = base + inc * j;
      // A column with two finite bounds moves at most a tenth of its range: with bounds 0 and 10,
      // x = 0 and base 1.2345678, column 0 moves to 1. The inc * j term gives the other columns
      // different offsets.
      if (u < 1e28 && l > -1e28) s = std::min((u - l) / 10.0, s);
      double &x = st.x[j];
      x += s;
      if (l >= x) x = l + s;
      if (x >= u) x = u - s;
      // Columns that may go negative are pulled back to a positive value: bounds -5 and 20 give
      // min(10, base).
      if ((x <= 0.0 || l < 0.0) && u > 0.0) x = std::min(u * 0.5, base);
    }
    evaluate(st, kFull);
    if (*st.sumInf > 1.0 && *st.nErr == 0) {
      const int e = kill(st, st.iwork + st.n, st.freeI - st.n);
      if (e) return e;
      evaluate(st, kNonlinearRows);
    }
    // The limit of 11 allows at most ten rounds from base 1.2345678 and eight from 3.45678.
    base += 1.0;
  } while (*st.merit > 1e7 && base <= 10.0 + 1.0);
  if (*st.nErr > 0) return repair_path(st);
  return 0;
}

// Bounds propagated over the linear rows from lb/ub into propLo/propUp.
int propagate(Step &st) {
  // Starting from the true bounds leaves a usable box when any later stage of the propagation
  // fails, which is why the result is 0 in every case.
  for (int j = 0; j < st.n; ++j) {
    st.propLo[j] = st.lb[j];
    st.propUp[j] = st.ub[j];
  }
  double feas = 1e-6;
  (void)KXgetModelDouParameter(st.m, KX_DPARAM_SOLVER_FEASTOL, &feas);
  BbLpData d;
  int rc = prop_lpdata_build(st.m, 1, 1, &d, 0, 0, 0, st.m->pNlpOptions->zero_cost_tol, 0, 0);
  if (rc == 0) rc = prop_lpdata_mark_nlp(st.m, &d);
  if (rc == 0 && st.nc > 0 &&
      KXgetLPData(st.m, nullptr, nullptr, nullptr, st.rhsWork, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr) == 0 &&
      static_cast<int>(d.lower.size()) >= st.n && static_cast<int>(d.upper.size()) >= st.n) {
    for (int j = 0; j < st.n; ++j) {
      d.lower[j] = st.lb[j];
      d.upper[j] = st.ub[j];
    }
    std::vector<int> colCount(static_cast<size_t>(d.nCols) + 1, 0);
    if (prop_activity_compute(&d, st.rhsWork, colCount) == 0) {
      const double tol = std::max(1e-8, feas);
      // The folding ends when a pass reports nothing more to do, and after 11 passes at the
      // latest.
      for (int pass = 0; pass < 11 && prop_activity_fold_columns(&d, tol); ++pass) {
      }
      for (int j = 0; j < st.n; ++j) {
        st.propLo[j] = d.lower[j];
        st.propUp[j] = d.upper[j];
      }
    }
  }
  prop_lpdata_free(&d);
  return 0;
}

bool in_objective(const Step &st, int j, int nObj) {
  return nObj > 0 && std::binary_search(st.objList, st.objList + nObj, j);
}

// Solves LPs over bounds drawn inwards by a margin on the nonlinear columns. A retry shrinks the
// margin, so the box widens towards the true bounds, and the last pass uses those bounds
// themselves.
int lp_passes(Step &st) {
  double sigma = 0.25, delta = 0.0;
  int lpCount = 0, result = 0;
  int nObj = 0;
  (void)KXgetNLPObjectiveData(st.m, &nObj, nullptr, nullptr);
  for (bool full = false;;) {
    for (int j = 0; j < st.n; ++j) {
      st.boxLo[j] = st.lb[j];
      st.boxUp[j] = st.ub[j];
    }
    bool shifted = false;
    if (!full) {
      // *nErr is zero on the first pass; it is positive here only when the previous pass's point
      // could not be evaluated.
      if (*st.nErr > 0) (void)propagate(st);
      for (int j = 0; j < st.n - st.k; ++j) {
        int nlCnt = 0;
        (void)KXgetNLPVariableDataj(st.m, j, &nlCnt, nullptr, nullptr);
        const bool objNl = in_objective(st, j, nObj);
        if (!objNl && nlCnt == 0) continue;
        double c = 0.0;
        int cnt = 0;
        (void)KXgetLPVariableDataj(st.m, j, nullptr, &c, nullptr, nullptr, &cnt, nullptr, nullptr);
        const double l = st.lb[j], u = st.ub[j];
        double s = sigma;
        // A column with no matrix entries gets a margin independent of sigma: a range of 10 gives
        // min(4.5, 11.23) for column 0, leaving the middle tenth.
        if (cnt == 0 && (objNl || std::fabs(c) < 1e-8)) s = std::min(0.45 * (u - l), j + 1 + 10.23);
        if (*st.nErr > 0) s = std::min(0.1 * (u - l), 0.1);
        // A free column has no bound to measure a margin from, so it gets a fixed positive
        // interval.
        if (st.boxLo[j] < -1e16 && st.boxUp[j] > 1e16 && *st.nErr == 0) {
          st.boxLo[j] = 1.567;
          st.boxUp[j] = 234.56;
        } else {
          if (*st.nErr > 0) {
            st.boxLo[j] = st.propLo[j];
            st.boxUp[j] = st.propUp[j];
          }
          st.boxLo[j] += s;
          if (st.boxLo[j] > u) st.boxLo[j] = 0.75 * l + 0.25 * u;
          st.boxUp[j] -= s;
          // With bounds 0 and 0.2 and s = 0.25, the lower end 0.25 passes u and becomes 0.05; the
          // upper end -0.05 then lies below it and becomes 0.15.
          if (st.boxLo[j] > st.boxUp[j]) st.boxUp[j] = 0.75 * u + 0.25 * l;
        }
        // The last nonlinear column's margin is the one that shifts the right-hand sides.
        delta = s;
      }
      nlp_crash_shift_rhs(st.m, delta);
      shifted = true;
    }
    // Must run on each way out once the box or the shift is in place, and before x is judged, so
    // that repair and reduction see the true model. It needs the same delta that was applied.
    auto undo = [&]() {
      (void)nlp_crash_set_bounds(st.m, st.lb, st.ub, 0);
      if (shifted) nlp_crash_shift_rhs(st.m, -delta);
    };
    (void)KXsetModelIntParameter(st.m, KX_IPARAM_SOLVER_RESTART, 1);
    int e = nlp_crash_set_bounds(st.m, st.boxLo, st.boxUp, 1);
    (void)KXsetModelIntParameter(st.m, KX_IPARAM_SOLVER_RESTART, 0);
    if (e) {
      undo();
      return e;
    }
    int lpStatus = KX_STATUS_LOADED;
    // Attempt 0 linearises again on each retry and so picks up a point moved by the reduction;
    // later attempts reuse the first linearisation.
    const int linearize = st.attempt == 0 || lpCount == 0 ? 1 : 0;
    e = nlp_crash_lp_solve(st.m, &lpStatus, linearize, st.k, st.x, st.iwork, st.tail + st.n,
                           st.freeI, st.freeR, st.phase1);
    ++lpCount;
    nlp_crash_map_status(lpStatus, e, st.status);
    // The sub-solve clears this code after its first solve but passes it on from its barrier
    // retry, with a status that is still worth reading.
    if (e && e != KXERR_NUMERICAL_INSTABILITY) {
      undo();
      return e;
    }
    // Kept because the merit test below retries only if the previous pass had no evaluation error.
    const int prevErr = *st.nErr;
    *st.nErr = 0;
    result = 0;
    undo();
    bool retry = false;
    if (lpStatus != KX_STATUS_OPTIMAL && lpStatus != KX_STATUS_BASIC_OPTIMAL && lpStatus != 7) {
      if (st.phase1) return 0;
      retry = true;
    } else {
      evaluate(st, kFull);
      if (*st.nErr > 0) {
        *st.merit = st.big;
        if (full) return repair_path(st);
        retry = true;
      } else {
        if (*st.sumInf > 1.0) {
          const double before = *st.sumInf;
          e = kill(st, st.iwork, st.freeI);
          if (e) return e;
          // A second reduction follows only a more than tenfold gain: 500 to 40 earns one, 500 to
          // 60 does not.
          if (*st.sumInf < before / 10.0) {
            e = kill(st, st.iwork, st.freeI);
            if (e) return e;
          }
          *st.merit = std::fabs(*st.pen) * *st.sumInf;
        }
        if (*st.merit > 1e10 && prevErr == 0 && !full) {
          retry = true;
        } else {
          // From here r holds residuals adjusted for the margin, with equality rows zeroed, so it
          // no longer matches *sumInf.
          for (int i = 0; i < st.nc; ++i) {
            const char t = st.m->pachConTypes[i];
            if (t == 'E') st.r[i + 1] = 0.0;
            else if (t == 'L') st.r[i + 1] += delta;
            else if (t == 'G') st.r[i + 1] -= delta;
          }
          // The added term brings the merit in line with the doubled penalty: *sumInf = 2000 and
          // *pen = 100 give 200000, then 400000 with *pen = 200.
          if (*st.sumInf >= 1000.0) {
            *st.merit += *st.sumInf * std::fabs(*st.pen);
            *st.pen *= 2.0;
            return nlp_crash_set_elastic_costs(st.m, st.k, std::fabs(*st.pen));
          }
          return 0;
        }
      }
    }
    if (!retry) return result;
    if (full) return result;
    // The margins run 0.25, 2.5e-3 and so on down to 2.5e-11, then comes the full pass: seven LPs
    // at most.
    if (sigma > 1e-10) sigma /= 100.0;
    else full = true;
  }
}

}  // namespace

double crash_sense(KXmodel m) {
  int sense = KX_MIN;
  if (KXgetModelIntParameter(m, KX_IPARAM_OBJSENSE, &sense) != 0) sense = m->nObjSense;
  return sense == KX_MAX ? -1.0 : 1.0;
}

// Writes only bounds that differ from the stored ones. An error leaves earlier columns changed, so
// the caller has to restore them.
int nlp_crash_set_bounds(KXmodel m, const double *lo, const double *up, int clamp) {
  for (int j = 0; j < m->nVars; ++j) {
    const double l = m->padL[j], u = m->padU[j];
    if (lo[j] != l || (clamp && l < -1e11)) {
      // With clamp, -1e20 becomes -1e30, while -5e12, still taken as finite, is cut to -1e11.
      const double v = !clamp ? lo[j] : lo[j] < -1e16 ? -1e30 : std::max(lo[j], -1e11);
      if (v != l) {
        const int e = KXmodifyLowerBounds(m, 1, &j, &v);
        if (e) return e;
      }
    }
    if (up[j] != u || (clamp && u > 1e11)) {
      const double v = !clamp ? up[j] : up[j] > 1e16 ? 1e30 : std::min(up[j], 1e11);
      if (v != u) {
        const int e = KXmodifyUpperBounds(m, 1, &j, &v);
        if (e) return e;
      }
    }
  }
  return 0;
}

void nlp_crash_shift_rhs(KXmodel m, double delta) {
  if (delta == 0.0) return;
  for (int i = 0; i < m->nCons; ++i) {
    const char t = m->pachConTypes[i];
    // Only linear inequality rows move; b = 10 with delta 0.25 becomes 9.75, and a call with -0.25
    // takes it back.
    if (t == 'E' || t == 'N' || row_nonlinear(m, i)) continue;
    const double b = m->padB[i] - delta;
    (void)KXmodifyRHS(m, 1, &i, &b);
  }
}

int nlp_crash_set_elastic_costs(KXmodel m, int k, double w) {
  if (k <= 0) return 0;
  try {
    std::vector<int> idx(static_cast<size_t>(k));
    // The sign follows the objective sense, so a positive elastic value worsens the objective
    // whether it is minimised or maximised.
    std::vector<double> val(static_cast<size_t>(k), std::fabs(w) * crash_sense(m));
    for (int t = 0; t < k; ++t) idx[t] = m->nVars - k + t;
    return KXmodifyObjective(m, k, idx.data(), val.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int nlp_crash_linlp_step(KXmodel m, int k, double *x, const double *lb, const double *ub,
                         int *status, int *nErr, double *r, double *sumInf, double *merit,
                         int meritMode, int tries, double *pen, double big, double *rbuf,
                         int *ibuf, int nnzrbuf, int nnzibuf, const CrashStructure *cs,
                         int attempt, int phase1) {
  int n = 0, nc = 0;
  int rc = KXgetDimensions(m, &n, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  // The doubles hold w (nc + 1), four bound arrays and a tail of n each, and rhsWork (nc). For n =
  // 3 and nc = 2 that is 20, and free space starts at entry 20.
  const long long needR = 2LL * nc + 1 + 5LL * n, needI = n + std::max(nc, n);
  if (!rbuf || !ibuf || nnzrbuf < needR || nnzibuf < needI) {
    // Below their sizes the areas are not touched.
    std::printf("\n nnzrbuf=%u nnzibuf=%u \n", static_cast<unsigned>(nnzrbuf - needR),
                static_cast<unsigned>(nnzibuf - n));
    return KXERR_INTERNAL_ERROR;
  }
  int nObj = 0;
  // Fills the front of ibuf, so the size check has to come first; the binary searches need this
  // list in ascending order.
  rc = KXgetNLPObjectiveData(m, &nObj, ibuf, nullptr);
  if (rc) return rc;
  Step st{m, k, n, nc, x, lb, ub, status, nErr, r, sumInf, merit, meritMode, tries, pen, big,
          rbuf, rbuf + nc + 1, rbuf + nc + 1 + n, rbuf + nc + 1 + 2 * n, rbuf + nc + 1 + 3 * n,
          rbuf + nc + 1 + 4 * n, rbuf + 2 * nc + 1 + 4 * n, ibuf, ibuf + n,
          static_cast<int>(nnzrbuf - needR), static_cast<int>(nnzibuf - n), cs, attempt, phase1};
  *nErr = 0;
  // Saved now because evaluate overwrites *sumInf, while the penalty rule needs the value on
  // entry.
  const double entrySum = *sumInf;
  int firstLinear = -1;
  // One linear row is enough for the LP road; a model without rows also goes to the spreading.
  for (int i = 0; i < nc && firstLinear < 0; ++i)
    if (!row_nonlinear(m, i)) firstLinear = i;
  try {
    if (firstLinear < 0) return spreading_phase(st, entrySum);
    return lp_passes(st);
  } catch (const std::bad_alloc &) {
    (void)nlp_crash_set_bounds(m, lb, ub, 0);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
