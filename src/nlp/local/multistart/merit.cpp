// Rating of the multistart search's trial points before a local search is spent on
// them: the point is evaluated at the model's functions, rows that fix a free column
// are repaired, and three numbers result: the objective value F, a penalty P weighing
// every violation with one weight, and a merit M weighing each row's violation with
// the multiplier the pool learned from its local solutions.  The best trial point of
// the run is kept, and a falling merit threshold with the pool's radii decides which
// points become start points.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/multistart/msw.h"
#include "nlp/nlp_eval.h"

namespace {

double violation(char t, double r, double tol) {
  switch (t) {
    case 'G': return r > tol ? r : 0.0;
    case 'L': return r < -tol ? -r : 0.0;
    case 'E': return std::fabs(r) > tol ? std::fabs(r) : 0.0;
    default: return 0.0;
  }
}

double coefficient(KXmodel m, int c, int i) {
  for (int p = m->paiAcols[c]; p < m->paiAcols[c] + m->panAcols[c]; ++p)
    if (m->paiArows[p] == i) return m->padAcoef[p];
  return 0.0;
}

}  // namespace

double msw_distance(const double *a, const double *b, int n) {
  if (n < 1) return 0.0;
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += (a[j] - b[j]) * (a[j] - b[j]);
  return std::sqrt(s);
}

int msw_compare_penalty(const void *a, const void *b) {
  const double pa = static_cast<const MswSampleRecord *>(a)->penalty;
  const double pb = static_cast<const MswSampleRecord *>(b)->penalty;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

int msw_evaluate_point(MswContext *ctx, int slot, const double *mult) {
  KXmodel m = ctx->model;
  double tol = 1e-6;
  if (const int e = KXgetModelDouParameter(m, KX_DPARAM_NLP_FEASTOL, &tol)) return e;
  MswSampleStore &st = ctx->store;
  const int n = ctx->n, nc = ctx->m;
  double *x = st.points[slot].data();
  double *r = st.scratch.data() + 5 * static_cast<size_t>(n);
  const double s = ctx->sense;
  double SP = 0.0, SM = 0.0, maxv = 0.0;
  int kind = 0, errors = 0;
  if (nc > 0) (void)nlp_constraint_values(m, x, r, &errors, 0, 0);
  if (errors > 0) kind = 1;
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval);
  for (int k = 0; k < nc && kind == 0; ++k) {
    const int i = ctx->rowOrder[k], c = ctx->determined[k];
    if (i < 0) continue;
    double a = 0.0;
    if (c >= 0) {
      a = coefficient(m, c, i);
      if (f && m->panNLPRowLen && m->panNLPRowLen[i] > 0) {
        double v = 0.0;
        int e = 0;
        (void)f(m, m->pvFuncEvalData, 0, i, 1, x, 1, nullptr, 0, &v, nullptr, &e);
        if (e) {
          kind = 2;
          break;
        }
        r[i] = m->padB[i] - v;
      }
    }
    const double v = r[i];
    if (std::fabs(v) >= 1e30) {
      kind = 1;
      break;
    }
    double viol = violation(m->pachConTypes[i], v, tol);
    if (viol > 0.0 && c >= 0 && a != 0.0) {
      x[c] += v / a;
      r[i] = 0.0;
      viol = 0.0;
    }
    SP += ctx->W * viol;
    SM += (mult ? mult[i] : 0.0) * viol;
    maxv = std::max(maxv, viol);
  }
  double F = st.objective[slot];
  if (kind == 0) {
    int oe = 0;
    F = nlp_objective_value(m, x, &oe);
    st.objective[slot] = F;
    if (oe > 0 || F >= 1e30) kind = 3;
  }
  int result = 0;
  if (kind) {
    SP = 1e30;
    if (kind == 1) SM = 1e30;
    maxv = 1e30;
    result = KXERR_NUMERICAL_INSTABILITY;
  }
  const double P = s * F + SP, M = s * F + SM;
  st.records[slot] = MswSampleRecord{slot, P, M};
  st.maxViolation[slot] = maxv;
  msw_log(m, 6, "\npop #%2d: xidx=%5d, F(x)=%e, P(x)=%e, M(x)=%e.", ctx->populationCounter, slot,
          s * F, P, M);
  return result;
}

int msw_select_best_trial(MswContext *ctx) {
  double tol = 1e-6;
  if (const int e = KXgetModelDouParameter(ctx->model, KX_DPARAM_NLP_FEASTOL, &tol)) return e;
  MswSampleStore &st = ctx->store;
  const int count = std::min(st.count, st.capacity);
  if (count <= 0) return 0;
  std::qsort(st.records.data(), static_cast<size_t>(count), sizeof(MswSampleRecord),
             msw_compare_penalty);
  const MswSampleRecord &r0 = st.records[0];
  // The comparison is made in penalty terms: the kept value of a feasible point is its
  // objective in the model's sense, which for a maximisation is not comparable with a
  // penalty, so a worse point of a later cycle would replace a better best trial point.
  if (ctx->best.penalty > r0.penalty) {
    const int j = r0.index;
    ctx->best.penalty = r0.penalty;
    ctx->best.maxViolation = st.maxViolation[j];
    if (ctx->best.maxViolation < tol) {
      ctx->best.value = st.objective[j];
    } else {
      ctx->best.value = r0.penalty;
      ctx->W *= ctx->W;
    }
    ctx->best.point = st.points[j];
  }
  return 0;
}

int msw_report_best(MswContext *ctx) {
  KXmodel m = ctx->model;
  ctx->best.reported = true;
  msw_log(m, 1, "\nBest trial solution: %15g (pinfeas=%e)", ctx->best.value, ctx->best.maxViolation);
  const MswSolutionPool *pool = ctx->pool;
  if (pool && pool->best >= 0) {
    const MswPoolEntry &e = pool->entries[pool->best];
    msw_log(m, 1, "\nBest local optimum : %15g (pinfeas=%e)", e.obj, e.pinfeas);
  } else {
    msw_log(m, 1, "\nBest local optimum : %15s, (pinfeas=%s)", "N/A", "N/A");
  }
  return 0;
}

bool msw_candidate(MswContext *ctx, int slot, double *T, int *rejections) {
  const double *x = ctx->store.points[slot].data();
  bool far = true;
  const MswSolutionPool *pool = ctx->pool;
  for (int k = 0; pool && k < pool->count && far; ++k)
    if (pool->radiusFactor * pool->entries[k].radius >=
        msw_distance(x, pool->entries[k].x.data(), ctx->n))
      far = false;
  const double M = ctx->store.records[slot].merit;
  bool accepted = false;
  if (*T > M) {
    *T = M;
    *rejections = 0;
    accepted = true;
  } else if (++*rejections >= 25) {
    *T += (std::fabs(*T) + 1.0) * 0.2;
    *rejections = 0;
  }
  return far && accepted;
}
