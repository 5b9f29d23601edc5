#include "driver/linearised_mip.h"

#include <cmath>

#include "env/options/nlp_options.h"
#include "mip/mip_fix_point.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// The model whose MIP solve runs on this thread: a continuous solve that this MIP solve
// makes of the model itself is not routed again.
thread_local KXmodel tl_routing = nullptr;

class RoutingMark {
 public:
  explicit RoutingMark(KXmodel m) : kept_(tl_routing) { tl_routing = m; }
  ~RoutingMark() { tl_routing = kept_; }
  RoutingMark(const RoutingMark &) = delete;
  RoutingMark &operator=(const RoutingMark &) = delete;

 private:
  KXmodel kept_;
};

}  // namespace

bool opt_linearised_integers_open(KXmodel m) {
  if (!m || m == tl_routing || !m->nInstructLoaded || m->nSolverLocation != 0 ||
      m->nDeriveDepth != 0)
    return false;
  if (m->nLnzIntsAdded <= 0 || m->nLnzIntsBefore != 0) return false;
  if (m->pNlpOptions && m->pNlpOptions->nConvexRelax != 0) return false;
  if (m->nSets > 0 || m->nSCVars > 0 || !m->pachVarTypes || !m->padL || !m->padU) return false;
  int ints = 0;
  bool open = false;
  for (int j = 0; j < m->nVars; ++j) {
    if (m->pachVarTypes[j] == 'C') continue;
    ++ints;
    if (m->padL[j] < m->padU[j]) open = true;
  }
  // A host that made a column integer afterwards has an integer model of its own, which
  // a continuous solve relaxes.
  return open && ints == m->nLnzIntsAdded;
}

int opt_fix_linearised_integers(KXmodel m, LinearisedFixing *fix, bool *done) {
  *done = false;
  fix->model = nullptr;
  fix->cols.clear();
  fix->lower.clear();
  fix->upper.clear();

  // The MIP solve leaves its record on the model; the host's record (of an earlier
  // KXsolveMIP) is put back afterwards, since the bounds are the same again then.
  MipSolution *keptMip = m->pMipSolution;
  m->pMipSolution = nullptr;
  double intTol = 1e-6;
  (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_INTTOL, &intTol);
  // The MIP solve runs by its own time limit and sets the continuous solver's aside; the
  // time limit of this continuous solve bounds it as well.
  double solveLimit = -1.0, mipLimit = -1.0;
  (void)KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &solveLimit);
  const bool haveMipLimit = KXgetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, &mipLimit) == 0;
  const bool limitMip =
      haveMipLimit && solveLimit >= 0.0 && (mipLimit < 0.0 || solveLimit < mipLimit);
  if (limitMip) (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, solveLimit);
  int status = KX_STATUS_UNKNOWN;
  int rc;
  {
    const RoutingMark mark(m);
    rc = KXsolveMIP(m, &status);
  }
  if (limitMip) (void)KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, mipLimit);
  std::vector<double> x;
  if (const MipSolution *mip = m->pMipSolution) {
    status = mip->nMipStatus;
    if (mdl_mip_status_has_point(status) && mip->padX && mip->nXLen >= m->nVars)
      x.assign(mip->padX, mip->padX + m->nVars);
  }
  mdl_free_mip_solution(&m->pMipSolution);
  m->pMipSolution = keptMip;

  LpNlpSolution *s = m->pSolution;
  // A host that asked the MIP solve to stop gets no continuous solve after it.
  if (rc == KXERR_USER_INTERRUPT) x.clear();
  if (x.empty() || !mdl_mip_status_has_point(status)) {
    *done = true;
    if (s) {
      // Infeasible or unbounded for the integer columns is so for the model itself.
      const bool verdict = status == KX_STATUS_INFEASIBLE || status == KX_STATUS_UNBOUNDED ||
                           status == KX_STATUS_INFORUNB;
      s->nModelStatus = verdict ? status : KX_STATUS_UNKNOWN;
      s->nPrimalStatus = verdict ? status : KX_STATUS_UNKNOWN;
      s->nDualStatus = KX_STATUS_UNKNOWN;
    }
    return rc;
  }

  IntFixing f;
  if (const int e = mip_read_bounds(m, &f)) return e;
  // Exact integer values: the rows of the linearisation describe the model only there.
  mip_compute_int_fixing(m, x.data(), m->nVars, true, intTol, intTol, &f);
  for (size_t t = 0; t < f.cols.size(); ++t) {
    const int j = f.cols[t];
    const double r = std::round(x[static_cast<size_t>(j)]);
    const double l = f.lb[static_cast<size_t>(j)], u = f.ub[static_cast<size_t>(j)];
    f.lower[t] = f.upper[t] = std::fmax(l, std::fmin(r, u));
  }
  fix->model = m;
  fix->cols = f.cols;
  for (int j : f.cols) {
    fix->lower.push_back(f.lb[static_cast<size_t>(j)]);
    fix->upper.push_back(f.ub[static_cast<size_t>(j)]);
  }
  fix->mipStatus = status;
  // The edits would mark the host's MIP record out of date; the bounds come back.
  m->pMipSolution = nullptr;
  rc = mip_apply_int_fixing(m, f, true);
  m->pMipSolution = keptMip;
  if (rc) opt_release_linearised_integers(fix);
  return rc;
}

void opt_release_linearised_integers(LinearisedFixing *fix) {
  KXmodel m = fix->model;
  if (!m) return;
  fix->model = nullptr;
  const int k = static_cast<int>(fix->cols.size());
  if (k == 0) return;
  LpNlpSolution *s = m->pSolution;
  int model = 0, primal = 0, dual = 0, method = 0;
  if (s) {
    model = s->nModelStatus;
    primal = s->nPrimalStatus;
    dual = s->nDualStatus;
    method = s->nMethodPlus1;
  }
  const int loadState = m->nLoadState;
  MipSolution *keptMip = m->pMipSolution;
  m->pMipSolution = nullptr;
  // Lower bounds first: the fixed value lies inside the column's own bounds, so no pair
  // crosses on the way.
  (void)KXmodifyLowerBounds(m, k, fix->cols.data(), fix->lower.data());
  (void)KXmodifyUpperBounds(m, k, fix->cols.data(), fix->upper.data());
  m->pMipSolution = keptMip;
  m->nLoadState = loadState;
  if (!s || m->pSolution != s) return;
  if (model == KX_STATUS_INFEASIBLE || model == KX_STATUS_INFORUNB) {
    // The model has the MIP's point; only its integer values missed the rows.
    model = primal = dual = KX_STATUS_UNKNOWN;
  }
  const bool optimal = model == KX_STATUS_OPTIMAL || model == KX_STATUS_BASIC_OPTIMAL;
  if (optimal && fix->mipStatus != KX_STATUS_OPTIMAL) {
    model = fix->mipStatus;
    if (primal == KX_STATUS_OPTIMAL || primal == KX_STATUS_BASIC_OPTIMAL) primal = fix->mipStatus;
  }
  s->nModelStatus = model;
  s->nPrimalStatus = primal;
  s->nDualStatus = dual;
  s->nMethodPlus1 = method;
}
