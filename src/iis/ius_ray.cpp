// The IUS candidates of a pure LP from the ray of its primal simplex solve: the column
// that entered last (the direction along which the model is unbounded) and the
// structural columns basic where its transformed column is not zero.  With bit 8 of
// the IUS level each candidate is fixed at zero in turn; one whose fixing makes the LP
// optimal is sufficient and moves to the front.
//
// The solves of this analysis run without presolve, so that the simplex work context
// they leave speaks of the model's own rows and columns; the presolve level is put
// back at the end.
#include <algorithm>
#include <utility>
#include <vector>

#include "iis/ius_find.h"
#include "model/queries.h"
#include "model/solution.h"
#include "simplex/ray_view.h"

namespace {

// The presolve level, off for the length of the analysis.
class PresolveOff {
 public:
  explicit PresolveOff(KXmodel model) : model_(model) {
    read_ = KXgetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, &level_) == 0;
    if (read_) (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0);
  }
  ~PresolveOff() {
    if (read_) (void)KXsetModelIntParameter(model_, KX_IPARAM_LP_PRELEVEL, level_);
  }
  PresolveOff(const PresolveOff &) = delete;
  PresolveOff &operator=(const PresolveOff &) = delete;

 private:
  KXmodel model_;
  int level_ = 0;
  bool read_ = false;
};

// A primal simplex solve counted in the IUS record; the solve's code, *status the
// model status.
int primal_solve(KXmodel model, int *status) {
  IusResult *r = model->pIusResult;
  if (LpNlpSolution *s = model->pSolution) s->dSimIterSum = s->dBarIterSum = s->dNlpIterSum = 0.0;
  *status = 0;
  const int rc = KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, status);
  if (r) {
    ++r->nLpCount;
    iis_add_iterations(r, model->pSolution);
  }
  return rc;
}

int set_bounds(KXmodel model, int j, double l, double u) {
  if (KXmodifyLowerBounds(model, 1, &j, &l) || KXmodifyUpperBounds(model, 1, &j, &u))
    return KXERR_INTERNAL_ERROR;
  return 0;
}

}  // namespace

int ius_from_simplex_ray(KXmodel model, int *n_suf_cols, int *n_ius_cols, int *cols, void *) {
  if (!model || !n_suf_cols || !n_ius_cols || !cols) return KXERR_ILLEGAL_NULL_POINTER;
  *n_suf_cols = *n_ius_cols = 0;
  PresolveOff presolve(model);
  SpxRayView ray;
  int rc = spx_ray_view(model, &ray);
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) {
    int status = 0;
    rc = primal_solve(model, &status);
    if (rc) return rc;
    rc = spx_ray_view(model, &ray);
  }
  if (rc) return rc;

  const int n = ray.nStruct;
  std::vector<char> listed(static_cast<size_t>(n) + 1, 0);
  auto add = [&](int j) {
    if (j < 0 || j >= n || listed[j]) return;
    listed[j] = 1;
    cols[*n_ius_cols] = j;
    ++*n_ius_cols;
  };
  add(ray.nEnter);
  for (int p : ray.positions)
    if (p >= 0 && p < static_cast<int>(ray.head.size())) add(ray.head[p]);

  int level = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IUS_ANALYZE_LEVEL, &level);
  if (!(level & 8)) return 0;
  for (int k = 0; k < *n_ius_cols; ++k) {
    const int j = cols[k];
    double l = 0.0, u = 0.0;
    if (mdl_get_lower_bound_j(model, j, &l) || mdl_get_upper_bound_j(model, j, &u))
      return KXERR_INTERNAL_ERROR;
    if (set_bounds(model, j, 0.0, 0.0)) {
      (void)set_bounds(model, j, l, u);
      return KXERR_INTERNAL_ERROR;
    }
    int status = 0;
    const int code = primal_solve(model, &status);
    const int outcome = code ? -1 : status;
    if (set_bounds(model, j, l, u)) return KXERR_INTERNAL_ERROR;
    // A solve that ran out of memory leaves the candidates untested: no partial
    // classification is passed off as the analysis.
    if (code == KXERR_NOT_ENOUGH_MEMORY) return code;
    if (outcome == KX_STATUS_BASIC_OPTIMAL) {
      std::swap(cols[k], cols[*n_suf_cols]);
      ++*n_suf_cols;
    } else if (outcome != KX_STATUS_INFEASIBLE && outcome != KX_STATUS_LOCAL_INFEASIBLE &&
               outcome != KX_STATUS_UNBOUNDED) {
      break;
    }
  }
  return 0;
}
