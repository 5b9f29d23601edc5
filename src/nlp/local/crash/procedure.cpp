// The outer procedure of the crash start's linearisation road.  It judges points by a
// merit (penalised infeasibility plus objective), repairs a start point whose functions
// cannot be evaluated, lets the origin compete with the start point on the first pass,
// reduces infeasibility, perturbs the point on late passes and runs the linearised-LP
// step; fixed rules then decide whether the step's point replaces its own, whether its
// own point is pushed away from its bounds, or whether the point is already good
// enough for the nonlinear solver (status 100).  The pass number of the local solve
// changes several of the rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/crash/crash.h"

namespace {

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

struct Eval {
  double S = 0.0, M = 0.0;
  int E = 0;
};

Eval judge(KXmodel m, int k, double *r, double t, const double *x, double w, double big) {
  Eval e;
  (void)nlp_point_merit(m, k, r, t, &e.S, &e.E, x);
  e.M = e.E > 0 ? big : std::fabs(w) * e.S + crash_sense(m) * r[0];
  return e;
}

// Weights of the functions that fail at x (index 0 the objective, i+1 row i): 1 for a
// failure, 0 otherwise.
// Evaluates at x each nonlinear function (i = -1 the objective, i >= 0 row i) in turn
// and hands visit(i, value, err) the result; visit returns false to stop.
template <class Visit>
void each_nonlinear_value(KXmodel m, const double *x, Visit visit) {
  const KXfuncEvalFunc_t f = adapter(m);
  if (!f) return;
  int newPoint = 1;
  for (int i = -1; i < m->nCons; ++i) {
    const bool nonlinear = i < 0 ? m->nNLPobj > 0 : (m->panNLPRowLen && m->panNLPRowLen[i] > 0);
    if (!nonlinear) continue;
    double v = 0.0;
    int err = 0;
    (void)f(m, m->pvFuncEvalData, 0, i, 1, const_cast<double *>(x), newPoint, nullptr, 0, &v,
            nullptr, &err);
    newPoint = 0;
    if (!visit(i, v, err)) return;
  }
}

void failure_weights(KXmodel m, const double *x, double *W) {
  for (int i = 0; i <= m->nCons; ++i) W[i] = 0.0;
  each_nonlinear_value(m, x, [&](int i, double, int err) {
    if (err) W[i + 1] = 1.0;
    return true;
  });
}

}  // namespace

int nlp_point_merit(KXmodel m, int k, double *r, double t, double *S, int *E, const double *x) {
  *S = 0.0;
  *E = 0;
  int n = 0, nc = 0;
  int rc = KXgetDimensions(m, &n, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  double objConst = 0.0;
  rc = KXgetLPData(m, nullptr, &objConst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  if (rc) return rc;
  r[0] = objConst;
  for (int i = 0; i < nc; ++i) r[i + 1] = -m->padB[i];
  for (int j = 0; j < n - k; ++j) {
    r[0] += m->padC[j] * x[j];
    for (int p = m->paiAcols[j]; p < m->paiAcols[j] + m->panAcols[j]; ++p)
      r[m->paiArows[p] + 1] += m->padAcoef[p] * x[j];
  }
  each_nonlinear_value(m, x, [&](int i, double v, int err) {
    if (err) {
      *E = i + 2;
      return false;
    }
    r[i + 1] = i < 0 ? v + objConst : v - m->padB[i];
    return true;
  });
  double linear = 0.0;
  for (int i = 0; i < nc; ++i) {
    const double v = crash_violation(m->pachConTypes[i], r[i + 1]);
    *S += v;
    if (!(m->panNLPRowLen && m->panNLPRowLen[i] > 0)) linear += v;
  }
  if (linear > t) *S += linear;
  return 0;
}

int nlp_crash_procedure(KXmodel m, int k, int *status, double w, double big, double *r,
                        double *x, double *l, double *u, double *rwork, int nRwork, int *iwork,
                        int nIwork, double *P, const CrashStructure *cs, int pass, int phase1) {
  int N = 0, nc = 0;
  int rc = KXgetDimensions(m, &N, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  rc = KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, l, u);
  if (rc) return rc;
  const int n = N - k;
  const double s = crash_sense(m);
  int code = 0;
  if (k > 0) code = nlp_crash_set_elastic_costs(m, k, w);
  if (s < 0.0) w = -w;

  // Slices of the scratch for the repair (W, V, work) and the reduction (E, records).
  double *W = rwork, *E = rwork, *rec = rwork + nc;
  const int freeRec = nRwork - nc;

  Eval cur = judge(m, k, r, 1e-5, x, w, big);
  if (cur.E > 0) {
    failure_weights(m, x, W);
    int left = 0;
    (void)nlp_crash_repair_errors(m, k, x, l, u, 4, &left, W, W + nc + 1, rwork, iwork, nIwork,
                                  nRwork, cs);
    cur = judge(m, k, r, 1e-5, x, w, big);
    if (cur.E > 0) {
      const int e = nlp_crash_kill_infeas(m, k, x, l, u, 4, r + 1, E, rec, iwork, nIwork, freeRec,
                                          &cur.S, cs, pass);
      if (e) return e;
    }
  }
  if (pass == 0) {
    const Eval o = judge(m, k, r, 1e-5, P, w, big);
    if ((cur.E > o.E && (cur.S > 0.01 || cur.S > o.S)) ||
        (cur.E == o.E && 0.5 * cur.S > o.S && cur.S > 0.01)) {
      std::memcpy(x, P, sizeof(double) * static_cast<size_t>(N));
      cur = o;
    } else {
      cur = judge(m, k, r, 1e-5, x, w, big);
    }
  }
  const double S0 = cur.S;
  bool step = cur.E > 0;
  if (cur.E == 0) {
    if (cur.S > 0.01) {
      const int e = nlp_crash_kill_infeas(m, k, x, l, u, 4, r + 1, E, rec, iwork, nIwork, freeRec,
                                          &cur.S, cs, pass);
      if (e) return e;
      if (cur.S > 0.2 && std::fabs(cur.S - S0) < 10.0 && pass >= 3) {
        for (int j = 0; j < N; ++j) {
          P[j] = x[j];
          if (std::fabs(x[j]) >= 1.0) continue;
          if (pass == 4) P[j] = l[j] > -1e6 ? l[j] + 1.0 : u[j] < 1e6 ? u[j] - 1.0 : 1.0;
          else P[j] = x[j] + 1.0;
          if (x[j] < l[j]) x[j] = u[j] - l[j] > 10.0 ? l[j] + 1.0 : l[j] == 0.0 ? u[j] : l[j];
          x[j] = std::min(x[j], u[j]);
        }
        double Sy = 0.0;
        int Ey = 0;
        (void)nlp_point_merit(m, k, r, 1e-4, &Sy, &Ey, P);
        if (Ey == 0 && (Sy < 1e6 || pass == 5)) {
          std::memcpy(x, P, sizeof(double) * static_cast<size_t>(N));
          cur.S = Sy;
        } else {
          cur = judge(m, k, r, 1e-5, x, w, big);
        }
      }
    }
    if (cur.S >= 1.0 && (pass == 0 || (cur.S >= 10.0 && S0 <= 10.0 * cur.S))) {
      step = true;
    } else {
      bool allZero = true;
      for (int j = 0; j < n && allZero; ++j) allZero = std::fabs(x[j]) <= m->pNlpOptions->zero_cost_tol;
      if (!allZero) {
        *status = CRASH_READY;
        return code;
      }
      step = true;
    }
  }
  if (!step) return code;

  std::memcpy(P, x, sizeof(double) * static_cast<size_t>(N));
  const double Sstep = cur.S;
  const int Estep = cur.E;
  double S1 = cur.S, M1 = cur.M, pen = w;
  int E1 = cur.E;
  code = nlp_crash_linlp_step(m, k, P, l, u, status, &E1, r, &S1, &M1, 0, 4, &pen, big, rwork,
                              iwork, nRwork, nIwork, cs, pass, phase1);
  if (code) return code;
  if (E1 <= 0 && (*status == 0 || *status == CRASH_READY)) {
    if ((pass != 1 && pass != 2) || Sstep > 10.0 * S1) {
      std::memcpy(x, P, sizeof(double) * static_cast<size_t>(N));
    } else {
      const double d = pass == 1 ? 1000.0 : 10000.0;
      for (int j = 0; j < N; ++j) {
        if (x[j] < l[j] + 1e-5) x[j] = u[j] > 1e16 ? x[j] + d : std::min(x[j] + (u[j] - l[j]) / 2, x[j] + d);
        else if (x[j] > u[j] - 1e-5)
          x[j] = l[j] < -1e16 ? x[j] - d : std::max(x[j] - (u[j] - l[j]) / 2, x[j] - d);
      }
    }
  } else {
    if (E1 < Estep && S1 < Sstep) std::memcpy(x, P, sizeof(double) * static_cast<size_t>(N));
    for (int j = 0; j < N; ++j)
      if (std::fabs(x[j]) < 1e-10) x[j] = 0.001;
  }
  return code;
}
