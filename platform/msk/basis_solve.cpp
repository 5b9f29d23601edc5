// Solves with the basis of a task's optimal basic solution, factored by KLU.
#include <klu.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/msk/klu_factor.h"
#include "platform/msk/msk.h"
#include "platform/msk/msk_internal.h"

struct MskBasisFactor : KluFactor {
  int m = 0;
  std::vector<double> work;
};

MSKrescodee msk_basis_factor(MskTask *task, std::vector<int> &head) {
  task->basis.reset();
  const MskSolution &b = task->sol[1];
  if (!b.defined || (b.solsta != 1 && b.solsta != 8)) return MSK_RES_ERR_NO_BASIS_SOL;
  const int m = task->numCon, n = task->numVar;
  head.clear();
  for (int i = 0; i < m; ++i)
    if (b.skc[i] == 1) head.push_back(i);
  for (int j = 0; j < n; ++j)
    if (b.skx[j] == 1) head.push_back(m + j);
  if (static_cast<int>(head.size()) != m) return MSK_RES_ERR_BASIS_SINGULAR;
  auto f = std::make_shared<MskBasisFactor>();
  f->m = m;
  f->work.assign(static_cast<size_t>(m), 0.0);
  if (m == 0) {
    task->basis = f;
    return MSK_RES_OK;
  }
  std::vector<int> Ap(static_cast<size_t>(m) + 1, 0), Ai;
  std::vector<double> Ax;
  for (int k = 0; k < m; ++k) {
    const int h = head[k];
    if (h < m) {
      Ai.push_back(h);
      Ax.push_back(1.0);
    } else {
      std::vector<std::pair<int, double>> col(task->cols[h - m]);
      std::sort(col.begin(), col.end());
      for (size_t e = 0; e < col.size(); ++e) {
        if (e > 0 && col[e].first == col[e - 1].first) {
          Ax.back() = col[e].second;  // a repeated entry: the last value stands
          continue;
        }
        Ai.push_back(col[e].first);
        Ax.push_back(col[e].second);
      }
    }
    Ap[k + 1] = static_cast<int>(Ai.size());
  }
  f->symbolic = klu_analyze(m, Ap.data(), Ai.data(), &f->common);
  if (!f->symbolic) return f->common.status == KLU_OUT_OF_MEMORY ? MSKrescodee(MSK_RES_ERR_SPACE) : MSKrescodee(MSK_RES_ERR_BASIS_SINGULAR);
  f->numeric = klu_factor(Ap.data(), Ai.data(), Ax.data(), f->symbolic, &f->common);
  if (!f->numeric || f->common.status != KLU_OK)
    return f->common.status == KLU_OUT_OF_MEMORY ? MSKrescodee(MSK_RES_ERR_SPACE) : MSKrescodee(MSK_RES_ERR_BASIS_SINGULAR);
  task->basis = f;
  return MSK_RES_OK;
}

MSKrescodee msk_basis_solve(MskTask *task, int transp, int *numnz, int *sub, double *val) {
  MskBasisFactor *f = task->basis.get();
  if (!f) return MSK_RES_ERR_NO_BASIS_SOL;
  if (!numnz || !sub || !val) return MSK_RES_ERR_INDEX;
  const int m = f->m;
  std::vector<double> &w = f->work;
  std::fill(w.begin(), w.end(), 0.0);
  for (int k = 0; k < *numnz; ++k) {
    if (sub[k] < 0 || sub[k] >= m) return MSK_RES_ERR_INDEX;
    w[sub[k]] = val[sub[k]];
  }
  if (m > 0) {
    const int ok = transp ? klu_tsolve(f->symbolic, f->numeric, m, 1, w.data(), &f->common)
                          : klu_solve(f->symbolic, f->numeric, m, 1, w.data(), &f->common);
    if (!ok) return MSK_RES_ERR_INTERNAL;
  }
  int cnt = 0;
  for (int i = 0; i < m; ++i) {
    val[i] = w[i];
    if (w[i] != 0.0) sub[cnt++] = i;
  }
  *numnz = cnt;
  return MSK_RES_OK;
}

MSKrescodee MSK_initbasissolve(MSKtask_t task, int *basis) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  std::vector<int> head;
  MSKrescodee r;
  try {
    r = msk_basis_factor(task, head);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  if (r) return r;
  if (basis) std::copy(head.begin(), head.end(), basis);
  return MSK_RES_OK;
}

MSKrescodee MSK_solvewithbasis(MSKtask_t task, int transp, int *numnz, int *sub, double *val) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  try {
    return msk_basis_solve(task, transp, numnz, sub, val);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
}
