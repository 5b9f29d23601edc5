// Storage compaction of the model matrix, the measures of a point's integrality and
// feasibility, and the extreme ray of an unbounded LP from its kept basis.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/edit_steps.h"
#include "model/model.h"
#include "model/row_infinity.h"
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

// The measure of a point that cannot be evaluated.
constexpr double kUnusable = 1e30;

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

// How far the direction (colPart over the columns) is from a ray: 0 when every row
// and bound it moves towards stays satisfiable at any step length (rows 'L' may only
// fall, 'G' only rise, 'E' stay, and no column moves towards a finite bound), else the
// largest offending move, relative to the direction's size for a column and to the
// row's moved entries for a row.  An empty direction measures 1.
double ray_blocking(KXmodel m, const std::vector<double> &colPart) {
  const int n = m->nVars, rows = m->nCons;
  double size = 0;
  for (int j = 0; j < n; ++j) size = std::max(size, std::fabs(colPart[j]));
  if (size == 0) return 1.0;
  double worst = 0;
  for (int j = 0; j < n; ++j) {
    if (colPart[j] > 0 && m->padU[j] < MDL_INF) worst = std::max(worst, colPart[j] / size);
    if (colPart[j] < 0 && m->padL[j] > -MDL_INF) worst = std::max(worst, -colPart[j] / size);
  }
  std::vector<double> act(static_cast<size_t>(rows), 0.0), mag(static_cast<size_t>(rows), 0.0);
  for (int j = 0; j < n; ++j) {
    if (colPart[j] == 0.0) continue;
    for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k) {
      const double t = m->padAcoef[k] * colPart[j];
      act[m->paiArows[k]] += t;
      mag[m->paiArows[k]] += std::fabs(t);
    }
  }
  // A row that bounds nothing (its right-hand side at the infinity on its open side)
  // blocks no direction.
  for (int i = 0; i < rows; ++i) {
    const char t = m->pachConTypes[i];
    if (mdl_row_at_infinity(m, i) > 0) continue;
    const double v = t == 'L' ? act[i] : t == 'G' ? -act[i] : t == 'E' ? std::fabs(act[i]) : 0.0;
    if (v > 0) worst = std::max(worst, v / std::max(mag[i], size));
  }
  return worst;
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
  // Candidates: nonbasic columns whose reduced cost improves the objective when they
  // leave their bound (a free or superbasic column may move either way), then row
  // logicals at their bound with an improving dual value.  The basis of an unbounded
  // end is not optimal, so an improving column may be blocked by a basic variable:
  // the first candidate whose direction improves the objective and that no row or
  // bound stops is taken (what happens when none is free is said below).
  struct Candidate {
    int col, row, dir;
  };
  std::vector<Candidate> cands;
  for (int j = 0; j < n; ++j) {
    const double d = s->padDj[j];
    const int st = s->panCstatus[j];
    const double sd = maximise ? -d : d;
    if (sd < -tol && (st == KX_BASTYPE_ATLO || st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS))
      cands.push_back({j, -1, 1});
    else if (sd > tol && (st == KX_BASTYPE_ATUP || st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS))
      cands.push_back({j, -1, -1});
  }
  // The logical of an 'L' row enters as +e_i and that of a 'G' row as -e_i, so its
  // reduced cost in the minimising sense is -y_i for 'L' and +y_i for 'G'.  The
  // logical of an equality row is fixed at 0 and never gives a direction.
  for (int i = 0; i < rows; ++i) {
    const char t = m->pachConTypes[i];
    if (s->panRstatus[i] != KX_BASTYPE_ATLO || (t != 'L' && t != 'G')) continue;
    const double y = (maximise ? -1.0 : 1.0) * s->padY[i];
    if (t == 'L' ? y > tol : y < -tol) cands.push_back({-1, i, 1});
  }
  // The kept factor is of the scaled, flipped basis B' = R B D (R row scales, D per
  // basis position: the column scale times -1 for a flipped column, or 1 / R_i for
  // the logical of row i).  B w = a is solved as w = D B'^-1 (R a).
  SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != n || w->m != rows)
    return cands.empty() ? KXERR_INTERNAL_ERROR : KXERR_INFORMATION_NOT_AVAILABLE;
  auto rscale = [&](int i) { return w->padRowScale ? w->padRowScale[i] : 1.0; };
  std::vector<double> in(static_cast<size_t>(rows) + 1), out(static_cast<size_t>(rows) + 1);
  std::vector<int> inIdx(static_cast<size_t>(rows) + 1), outIdx(static_cast<size_t>(rows) + 1);
  std::vector<double> col(static_cast<size_t>(n)), row(static_cast<size_t>(rows));
  // The direction of one candidate into col and row.
  auto direction = [&](const Candidate &c) {
    std::fill(in.begin(), in.end(), 0.0);
    std::fill(out.begin(), out.end(), 0.0);
    std::fill(col.begin(), col.end(), 0.0);
    std::fill(row.begin(), row.end(), 0.0);
    if (c.col >= 0) {
      for (int k = m->paiAcols[c.col]; k < m->paiAcols[c.col] + m->panAcols[c.col]; ++k)
        in[m->paiArows[k]] += m->padAcoef[k] * rscale(m->paiArows[k]);
    } else {
      in[c.row] = (m->pachConTypes[c.row] == 'G' ? -1.0 : 1.0) * rscale(c.row);
    }
    LuVector vin{-1, inIdx.data(), in.data()}, vout{0, outIdx.data(), out.data()};
    if (spx_ftran_current(w, &vin, &vout) != 0) return false;
    auto put = [&](int p, double u) {
      const int v = w->paiHead[p];
      if (v < n) {
        double d = u * (w->padColScale ? w->padColScale[v] : 1.0);
        if (w->paiFlipped && w->paiFlipped[v]) d = -d;
        col[v] = -c.dir * d;
      } else {
        row[v - n] = -c.dir * u / rscale(v - n);
      }
    };
    if (vout.count < 0) {
      for (int p = 0; p < rows; ++p)
        if (out[p] != 0.0) put(p, out[p]);
    } else {
      for (int k = 0; k < vout.count; ++k) put(vout.indices[k], vout.values[k]);
    }
    if (c.col >= 0) col[c.col] = c.dir;
    else row[c.row] = c.dir;
    return true;
  };
  // True when the direction in col lowers a minimisation's (raises a maximisation's)
  // objective by more than rounding of the products c_j d_j.
  auto improves = [&]() {
    double gain = 0, mag = 0;
    for (int j = 0; j < n; ++j) {
      gain += m->padC[j] * col[j];
      mag += std::fabs(m->padC[j] * col[j]);
    }
    if (maximise) gain = -gain;
    return gain < -1e-12 * mag;
  };
  // Each improving direction tried is remembered with its blocking measure, so that
  // when none is a ray the least blocked one is returned.
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t pick = kNone, best = kNone;
  double bestBlock = 0;
  auto consider = [&](size_t k) {
    if (!improves()) return;
    // The entering column moves by exactly 1: towards a finite bound of its own it
    // is blocked however large the basic components are beside it.
    const Candidate &e = cands[k];
    const bool ownBound =
        e.col >= 0 && (e.dir > 0 ? m->padU[e.col] < MDL_INF : m->padL[e.col] > -MDL_INF);
    const double b = ownBound ? 1.0 : ray_blocking(m, col);
    if (b <= 1e-9) pick = k;
    if (best == kNone || b < bestBlock) {
      best = k;
      bestBlock = b;
    }
  };
  for (size_t k = 0; k < cands.size() && pick == kNone; ++k) {
    if (!direction(cands[k])) return KXERR_INFORMATION_NOT_AVAILABLE;
    consider(k);
  }
  // Then the column at which the primal simplex's ratio test found no limit, when the
  // kept work ended there, in the direction that improves the objective.
  if (pick == kNone && w->nStat == SPX_STAT_UNBOUNDED && w->nMethod == 0 &&
      w->nRayColumn >= 0 && w->nRayColumn < n + rows) {
    const int q = w->nRayColumn;
    for (int dir : {1, -1}) {
      cands.push_back(q < n ? Candidate{q, -1, dir} : Candidate{-1, q - n, dir});
      if (!direction(cands.back())) return KXERR_INFORMATION_NOT_AVAILABLE;
      consider(cands.size() - 1);
      if (pick != kNone) break;
    }
  }
  // No direction is a ray at this basis.  After an unbounded verdict (which then
  // rests on ratio-test entries within the pivot tolerance) the least blocked
  // improving direction is returned, the first candidate when none improves; after
  // any other verdict there is no ray to give.
  if (pick == kNone) {
    if (cands.empty() || s->nModelStatus != KX_STATUS_UNBOUNDED) return KXERR_INTERNAL_ERROR;
    pick = best != kNone ? best : 0;
    if (!direction(cands[pick])) return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  const Candidate &c = cands[pick];
  if (colPart) std::copy(col.begin(), col.end(), colPart);
  if (rowPart) std::copy(row.begin(), row.end(), rowPart);
  if (index) *index = c.col >= 0 ? c.col : -1 - c.row;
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
    // An entry that is not a number satisfies no bound and no row and is no integer:
    // the point is measured as one that cannot be evaluated.
    bool unusable = false;
    for (int j = 0; j < m->nVars; ++j) {
      const double l = m->padL[j], u = m->padU[j], v = x[j];
      const bool integer = m->pachVarTypes && (m->pachVarTypes[j] == 'B' || m->pachVarTypes[j] == 'I');
      if (std::isnan(v)) {
        unusable = true;
        if (integer) pi = kUnusable;
        continue;
      }
      if (l > v) pb = std::max(pb, l - v);
      else if (v > u) pb = std::max(pb, v - u);
      if (integer && std::fabs(v) < 1e8) {
        const double t = std::trunc(v), f = v - t;
        const double dist = f >= 0.5 ? std::fabs(v - (t + 1)) : f < -0.5 ? std::fabs(v - (t - 1)) : std::fabs(f);
        pi = std::max(pi, dist);
      }
    }
    int e2 = 0;
    if (m->nCons > 0 && nlp_constraint_values(m, x, slack.data(), &e2, 0, 0) != 0) e2 = 1;
    *pdInt = pi;
    if (e1 + e2 != 0 || unusable) {
      *pdFeas = kUnusable;
      return 0;
    }
    double pr = 0.0;
    for (int i = 0; i < m->nCons; ++i) {
      const double sl = slack[i];
      if (std::isnan(sl) && m->pachConTypes[i] != 'N') {
        *pdFeas = kUnusable;
        return 0;
      }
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
