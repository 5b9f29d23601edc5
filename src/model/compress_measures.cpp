// Storage compaction of the model matrix, the measures of a point's integrality and
// feasibility, and the extreme ray of an unbounded LP from its kept basis.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/model.h"
#include "model/qc_build.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "nlp/nlp_eval.h"
#include "runtime/mem.h"
#include "runtime/guard.h"
#include "env/options/lp_options.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"

namespace {

// Shrinks *p to count entries; a failed shrink keeps the larger block.
template <typename T>
void shrink(T **p, int count) {
  if (!*p) return;
  T *q = nullptr;
  if (mem_malloc_chars(reinterpret_cast<char **>(&q), sizeof(T) * static_cast<mem_count_t>(std::max(count, 1)),
                       MEM_HERE))
    return;
  if (count > 0) std::memcpy(q, *p, sizeof(T) * static_cast<size_t>(count));
  mem_free(p);
  *p = q;
}

int extreme_ray(KXmodel m, int *index, double *colPart, double *rowPart) {
  if (!index && !colPart && !rowPart) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *s = m->pSolution;
  if (!s || s->nModelStatus == KX_STATUS_INFORUNB || m->nLoadState == KX_STATUS_UNLOADED ||
      s->nBasisStatus == KX_STATUS_UNLOADED || (m->nVars > 0 && !s->padX) ||
      s->nPrimalStatus == KX_STATUS_UNLOADED)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  const int n = m->nVars, rows = m->nCons;
  if (!s->panCstatus || !s->panRstatus) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (colPart) std::fill(colPart, colPart + n, 0.0);
  if (rowPart) std::fill(rowPart, rowPart + rows, 0.0);
  const double tol = m->pLpOptions ? m->pLpOptions->dOptTol : 1e-7;
  int rc = KXgetBasis(m, s->panCstatus, s->panRstatus);
  if (rc) return rc;
  const bool maximise = m->nObjSense == KX_MAX;
  int enter = -1, dir = 0;
  for (int j = 0; j < n && enter < 0; ++j) {
    const double d = s->padDj[j];
    const int st = s->panCstatus[j];
    const double sd = maximise ? -d : d;
    if (sd < -tol && st == KX_BASTYPE_ATLO) enter = j, dir = 1;
    else if (sd > tol && st == KX_BASTYPE_ATUP) enter = j, dir = -1;
  }
  int enterRow = -1;
  if (enter < 0) {
    if (rows < 1) return KXERR_INTERNAL_ERROR;
    for (int i = 0; i < rows && enterRow < 0; ++i) {
      const double y = s->padY[i];
      if (s->panRstatus[i] == KX_BASTYPE_ATLO && (maximise ? y < -tol : y > tol)) enterRow = i;
    }
    if (enterRow < 0) return KXERR_INTERNAL_ERROR;
    dir = 1;
  }
  // The kept factor is of the scaled, flipped basis B' = R B D (R row scales, D per
  // basis position: the column scale times -1 for a flipped column, or 1 / R_i for
  // the logical of row i).  B w = a is solved as w = D B'^-1 (R a).
  SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != n || w->m != rows) return KXERR_INFORMATION_NOT_AVAILABLE;
  auto rscale = [&](int i) { return w->padRowScale ? w->padRowScale[i] : 1.0; };
  std::vector<double> in(static_cast<size_t>(rows) + 1, 0.0), out(static_cast<size_t>(rows) + 1, 0.0);
  std::vector<int> inIdx(static_cast<size_t>(rows) + 1, 0), outIdx(static_cast<size_t>(rows) + 1, 0);
  if (enter >= 0) {
    for (int k = m->paiAcols[enter]; k < m->paiAcols[enter] + m->panAcols[enter]; ++k)
      in[m->paiArows[k]] += m->padAcoef[k] * rscale(m->paiArows[k]);
  } else {
    in[enterRow] = (m->pachConTypes[enterRow] == 'G' ? -1.0 : 1.0) * rscale(enterRow);
  }
  LuVector vin{-1, inIdx.data(), in.data()}, vout{0, outIdx.data(), out.data()};
  if (spx_ftran_current(w, &vin, &vout) != 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  auto put = [&](int p, double u) {
    const int v = w->paiHead[p];
    if (v < n) {
      double d = u * (w->padColScale ? w->padColScale[v] : 1.0);
      if (w->paiFlipped && w->paiFlipped[v]) d = -d;
      if (colPart) colPart[v] = -dir * d;
    } else if (rowPart) {
      rowPart[v - n] = -dir * u / rscale(v - n);
    }
  };
  if (vout.count < 0) {
    for (int p = 0; p < rows; ++p)
      if (out[p] != 0.0) put(p, out[p]);
  } else {
    for (int k = 0; k < vout.count; ++k) put(vout.indices[k], vout.values[k]);
  }
  if (enter >= 0) {
    if (colPart) colPart[enter] = dir;
    if (index) *index = enter;
  } else {
    if (rowPart) rowPart[enterRow] = 1.0;
    if (index) *index = -1 - enterRow;
  }
  return 0;
}

}  // namespace

void opt_free_qc_terms(KXmodel m) {
  if (m) qc_release(m);
}

static void compress_model(KXmodel m) {
  if (!m || m->nVars < 1 || !m->panAcols || !m->paiAcols) return;
  opt_free_matrix_copies(m);
  int w = 0;
  for (int j = 0; j < m->nVars; ++j) {
    const int beg = m->paiAcols[j], len = m->panAcols[j];
    if (beg != w) {
      std::memmove(m->paiArows + w, m->paiArows + beg, sizeof(int) * static_cast<size_t>(len));
      std::memmove(m->padAcoef + w, m->padAcoef + beg, sizeof(double) * static_cast<size_t>(len));
    }
    m->paiAcols[j] = w;
    w += len;
  }
  m->paiAcols[m->nVars] = w;
  shrink(&m->paiArows, w + 1);
  shrink(&m->padAcoef, w + 1);
  m->nNonzAlloc = w;
  if (m->nCons < m->nConsAlloc) {
    // Row arrays keep one spare entry, as the loaders make them.
    shrink(&m->pachConTypes, m->nCons + 1);
    shrink(&m->padB, m->nCons + 1);
    shrink(&m->padR, m->nCons + 1);
    shrink(&m->panNLPRowLen, m->nCons + 1);
    shrink(&m->paiConNameOfs, m->nCons + 1);
    shrink(&m->paiQCRowBlock, m->nCons + 1);
    m->nConsAlloc = m->nCons;
  }
}

KXAPI void KXcompressModel(KXmodel m) {
  (void)run_model_change(m, [&] {
    compress_model(m);
    return 0;
  });
}

KXAPI int KXcalinfeasMIPsolution(KXmodel m, double *pdInt, double *pdFeas, const double *point) {
  if (!pdInt || !pdFeas) return KXERR_ILLEGAL_NULL_POINTER;
  *pdInt = 0.0;
  *pdFeas = 0.0;
  if (!m || m->nLoadState == KX_STATUS_UNLOADED || m->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  const double *x = point;
  if (!x) {
    const MipSolution *ms = m->pMipSolution;
    if (!ms || !(ms->nMipStatus == 1 || ms->nMipStatus == 2 || ms->nMipStatus == 5) || !ms->padX ||
        ms->nXLen < m->nVars)
      return KXERR_INFORMATION_NOT_AVAILABLE;
    x = ms->padX;
  }
  try {
    std::vector<double> slack(static_cast<size_t>(m->nCons) + 1, 0.0);
    double obj = 0.0;
    const int e1 = KXcalcObjFunc(m, x, &obj) ? 1 : 0;
    double pb = 0.0, pi = 0.0;
    for (int j = 0; j < m->nVars; ++j) {
      const double l = m->padL[j], u = m->padU[j], v = x[j];
      if (l > v) pb = std::max(pb, l - v);
      else if (v > u) pb = std::max(pb, v - u);
      if (m->pachVarTypes && (m->pachVarTypes[j] == 'B' || m->pachVarTypes[j] == 'I') &&
          std::fabs(v) < 1e8) {
        const double t = std::trunc(v), f = v - t;
        const double dist = f >= 0.5 ? std::fabs(v - (t + 1)) : f < -0.5 ? std::fabs(v - (t - 1)) : std::fabs(f);
        pi = std::max(pi, dist);
      }
    }
    int e2 = 0;
    if (m->nCons > 0 && nlp_constraint_values(m, x, slack.data(), &e2, 0, 0) != 0) e2 = 1;
    *pdInt = pi;
    if (e1 + e2 != 0) {
      *pdFeas = 1e30;
      return 0;
    }
    double pr = 0.0;
    for (int i = 0; i < m->nCons; ++i) {
      const double sl = slack[i];
      switch (m->pachConTypes[i]) {
        case 'E': pr = std::max(pr, std::fabs(sl)); break;
        case 'L': pr = std::max(pr, -sl); break;
        case 'G': pr = std::max(pr, sl); break;
        default: break;
      }
    }
    *pdFeas = std::max(pb, pr);
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXgetExtremeRay(KXmodel pModel, int *pnIndex, double *padVarRay, double *padConRay) {
  return run_guarded([&] { return extreme_ray(pModel, pnIndex, padVarRay, padConRay); });
}
