// Jacobian installation: the gradients of the nonlinear objective and rows at a point
// become the model's costs and the coefficients of its nonlinear matrix entries, so that
// the linear data hold the first-order terms there.  The largest derivative and the
// count of derivatives above 1e-4 tell the callers how lively the point is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "nlp/local/nlp_local.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

constexpr double kLively = 1e-4;

struct Census {
  double *maxDeriv;
  int *bigCount;
  void note(double g) {
    const double a = std::fabs(g);
    if (maxDeriv && a > *maxDeriv) *maxDeriv = a;
    if (bigCount && a > kLively) ++*bigCount;
  }
};

// The statuses that KXmodifyObjective would reset, kept across the installation.
struct KeptStatuses {
  int model = 0, basis = 0, primal = 0, dual = 0;
  void take(const LpNlpSolution *s) {
    if (!s) return;
    model = s->nModelStatus;
    basis = s->nBasisStatus;
    primal = s->nPrimalStatus;
    dual = s->nDualStatus;
  }
  void put(LpNlpSolution *s) const {
    if (!s) return;
    s->nModelStatus = model;
    s->nBasisStatus = basis;
    s->nPrimalStatus = primal;
    s->nDualStatus = dual;
  }
};

}  // namespace

int nlp_install_jacobian(KXmodel m, double *x, int *errors, double *dwork, int *iwork,
                         double *maxDeriv, int *bigCount) {
  if (maxDeriv) *maxDeriv = 0.0;
  if (bigCount) *bigCount = 0;
  int n = 0, nc = 0, nnz = 0;
  const int rc = KXgetDimensions(m, &n, &nc, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
  if (rc) return rc;
  if (nnz != 0) return 0;
  KeptStatuses kept;
  kept.take(m->pSolution);
  if (errors) *errors = 0;
  int errs = 0, result = 0;
  Census census{maxDeriv, bigCount};
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval);
  if (f && x && dwork && iwork) {
    if (!m->pNlpMat1 && nc > 0) m->pNlpMat1 = util_lmat_nlp_rows(m, 0);
    if (m->pNlpMat1 || nc == 0) {
      std::fill(dwork, dwork + n, 0.0);
      std::fill(iwork, iwork + n, 0);
      int newPoint = 1;
      double value = 0.0;

      // Objective: its nonlinear columns get their derivatives as costs.
      int nObj = 0;
      if (KXgetNLPObjectiveData(m, &nObj, iwork, nullptr) == 0 && nObj > 0) {
        int e = 0;
        (void)f(m, m->pvFuncEvalData, 0, -1, 2, x, newPoint, iwork, nObj, &value, dwork, &e);
        newPoint = 0;
        errs += e;
        if (e == 0) {
          std::vector<double> costs(static_cast<size_t>(nObj));
          for (int k = 0; k < nObj; ++k) {
            costs[k] = dwork[iwork[k]];
            census.note(costs[k]);
          }
          // The record is kept out of the edit, which would reset its statuses.
          LpNlpSolution *s = m->pSolution;
          m->pSolution = nullptr;
          result = KXmodifyObjective(m, nObj, iwork, costs.data());
          m->pSolution = s;
        }
      }
      std::fill(iwork, iwork + n, 0);

      // Rows, in the order of the nonlinear-row pattern; iwork keeps one search cursor
      // per column among its nonlinear positions.
      const LMatrix *P = m->pNlpMat1;
      for (int i = 0; P && i < P->count && i < nc; ++i) {
        const int b = P->begin[i], end = P->begin[i + 1];
        if (b == end) continue;
        int *cols = P->index + b;
        const int len = end - b;
        for (int k = 0; k < len; ++k) dwork[cols[k]] = 0.0;
        int e = 0;
        (void)f(m, m->pvFuncEvalData, 0, i, 2, x, newPoint, cols, len, &value, dwork, &e);
        newPoint = 0;
        // A row whose gradient failed keeps its old coefficients; its failures count.
        errs += e;
        for (int k = 0; k < len; ++k) {
          const int c = cols[k];
          const int cnt = m->panNLPcols ? m->panNLPcols[c] : 0;
          int found = -1;
          for (int t = 0; t < cnt && found < 0; ++t) {
            const int q = (iwork[c] + t) % cnt;
            const int pos = m->paiAcols[c] + m->paiNLPpos[m->paiNLPcols[c] + q];
            if (m->paiArows[pos] == i) {
              found = pos;
              iwork[c] = q;
            }
          }
          if (found < 0) {
            std::printf("\n fault in cal of J \n");
            continue;
          }
          if (e == 0) {
            m->padAcoef[found] = dwork[c];
            census.note(dwork[c]);
          }
        }
      }
    }
  }
  if (errors) *errors = errs;
  kept.put(m->pSolution);
  // The factorised simplex state no longer matches the coefficients.
  opt_free_solver_work(m);
  return result;
}
