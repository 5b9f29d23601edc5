// The ray of a primal solve that ended unbounded, read from the kept work context.
// The transformed column of the entering column is solved again with the current
// factor, so that the view does not depend on what the solver's work vectors hold
// after the run.
#include "simplex/ray_view.h"

#include <cmath>

#include "model/model.h"
#include "runtime/guard.h"
#include "simplex/simplex.h"

namespace {

int fill(KXmodel model, SpxRayView *view) {
  const SimplexWork *w = model->pSimplexWork;
  if (!w || w->nStat != SPX_STAT_UNBOUNDED || w->nMethod != 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (w->n != model->nVars || w->m != model->nCons || !w->paiHead) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int m = w->m, n = w->n;
  const int q = w->nRayColumn >= 0 ? w->nRayColumn : w->pivj;
  if (q < 0 || q >= n + m) return KXERR_INFORMATION_NOT_AVAILABLE;

  std::vector<double> in(static_cast<size_t>(m) + 1, 0.0), out(static_cast<size_t>(m) + 1, 0.0);
  std::vector<int> inIdx(static_cast<size_t>(m) + 1, 0), outIdx(static_cast<size_t>(m) + 1, 0);
  const int beg = w->paiColStart[q];
  for (int k = 0; k < w->panColCount[q]; ++k) in[w->paiColIndex[beg + k]] += w->padColValue[beg + k];
  LuVector vin{-1, inIdx.data(), in.data()}, vout{0, outIdx.data(), out.data()};
  if (spx_ftran_current(const_cast<SimplexWork *>(w), &vin, &vout) != 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;

  const double tiny = w->dPivTol > 0.0 ? w->dPivTol : 1e-12;
  view->nStruct = n;
  view->nEnter = q;
  view->positions.clear();
  std::vector<char> hit(static_cast<size_t>(m) + 1, 0);
  if (vout.count < 0) {
    for (int p = 0; p < m; ++p) hit[p] = std::fabs(out[p]) > tiny;
  } else {
    for (int k = 0; k < vout.count; ++k)
      if (vout.indices[k] >= 0 && vout.indices[k] < m && std::fabs(vout.values[k]) > tiny)
        hit[vout.indices[k]] = 1;
  }
  for (int p = 0; p < m; ++p)
    if (hit[p]) view->positions.push_back(p);
  view->head.assign(w->paiHead, w->paiHead + m);
  return 0;
}

}  // namespace

int spx_ray_view(KXmodel model, SpxRayView *view) {
  if (!model || !view) return KXERR_ILLEGAL_NULL_POINTER;
  return run_guarded([&] { return fill(model, view); });
}
