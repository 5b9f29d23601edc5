// An unbounded relaxation settles nothing about the integer points: 2 x = 1 with x
// integer and a free column of negative cost has an unbounded relaxation and no
// solution.  The search for one integer point, with the objective taken away, decides.
#include "mip/mip_unbounded_verdict.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_cap_branches.h"
#include "mip/mip_fix_point.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;
// The feasibility search answers a question the caller did not pose as a search of its
// own; its branches are capped so that a hard one ends with the open verdict.
constexpr int kMaxBranches = 20000;
// Largest row, bound or cone violation and largest distance from an integer that a
// point of the feasibility search may have to count as a point of the model.
constexpr double kPointFeasTol = 1e-5;
constexpr double kPointIntTol = 1e-5;

// The feasibility solve runs KXsolveMIP on the copy; its own verdict is never unbounded
// (the objective is zero), but a nested judge is kept out all the same.
thread_local int g_judging = 0;

struct JudgeScope {
  JudgeScope() { ++g_judging; }
  ~JudgeScope() { --g_judging; }
  JudgeScope(const JudgeScope &) = delete;
  JudgeScope &operator=(const JudgeScope &) = delete;
};

bool has_quadratic_objective(KXmodel model) {
  for (int k = 0; k < model->nQCnnz; ++k)
    if (model->paiQCrows && model->paiQCrows[k] < 0) return true;
  return false;
}

// The feasibility question is settled by a solve that gives global verdicts: linear
// rows, quadratic terms and cones.  Instruction lists and function callbacks are
// solved locally, so their models keep the open verdict.
bool judged_model(KXmodel model) { return model->nNLPnnz <= 0 && model->nNLPobj <= 0; }

// The point the copy reports stands for a feasible point only when its rows, bounds,
// quadratic rows and cones hold to the feasibility tolerance and its integer columns are
// integral: a barrier point of a cone that is only approached (a member driven towards
// 0 while another grows without end) can leave a rounded point far outside the cone.
bool point_checks_out(KXmodel copy, int st) {
  if (!mdl_mip_status_has_point(st)) return true;
  const MipSolution *s = copy->pMipSolution;
  if (!s) return false;
  double intTol = kPointIntTol;
  (void)KXgetModelDouParameter(copy, KX_DPARAM_MIP_INTTOL, &intTol);
  return s->dPfeas <= kPointFeasTol && s->dIntPfeas <= std::max(intTol, kPointIntTol);
}

// Solves the model without its objective.  Returns an error code; *status receives the
// copy's MIP status (12 when the copy could not be solved).
int solve_for_a_point(KXmodel model, double timeLeft, int *status) {
  *status = KX_STATUS_UNKNOWN;
  // The zero objective is made before the copy, which a failed allocation would leave
  // behind; the caller still has its records to put back, so no exception leaves here.
  const int n = model->nVars;
  std::vector<int> cols;
  std::vector<double> zero;
  try {
    cols.resize(static_cast<size_t>(n));
    zero.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  std::iota(cols.begin(), cols.end(), 0);
  int rc = 0;
  KXmodel copy = mip_cap_quiet_copy(model, &rc);
  if (!copy) return rc;
  // The copy holds the linear data only; the sets and semicontinuous columns shape the
  // feasible set as the rows do, so they go over as well.
  rc = mip_cap_load_structure(model, copy, MipCapDropped{});
  if (rc == 0 && n > 0) rc = KXmodifyObjective(copy, n, cols.data(), zero.data());
  if (rc == 0) rc = KXmodifyObjConstant(copy, 0.0);
  // A quadratic objective goes with the linear one; quadratic rows and cones stay, since
  // they shape the feasible set.
  const int objectiveRow = -1;
  if (rc == 0 && has_quadratic_objective(copy)) rc = KXdeleteQCterms(copy, 1, &objectiveRow);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_MIP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_MIP_PREPRINTLEVEL, 0);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (timeLeft > 0.0) (void)KXsetModelDouParameter(copy, KX_DPARAM_MIP_TIMLIM, timeLeft);
  int branchLimit = -1;
  (void)KXgetModelIntParameter(copy, KX_IPARAM_MIP_BRANCH_LIMIT, &branchLimit);
  if (branchLimit < 0 || branchLimit > kMaxBranches)
    (void)KXsetModelIntParameter(copy, KX_IPARAM_MIP_BRANCH_LIMIT, kMaxBranches);
  if (rc == 0) {
    JudgeScope scope;
    int st = KX_STATUS_UNKNOWN;
    rc = KXsolveMIP(copy, &st);
    if (rc == 0) *status = point_checks_out(copy, st) ? st : KX_STATUS_UNKNOWN;
    // A limit or a failure of the copy leaves the verdict open; memory is the caller's.
    if (rc != KXERR_NOT_ENOUGH_MEMORY) rc = 0;
  }
  KXdeleteModel(&copy);
  return rc;
}

}  // namespace

int mip_judge_unbounded_verdict(KXmodel model, TimeStamp start) {
  MipSolution *s = model ? model->pMipSolution : nullptr;
  if (!s || g_judging) return 0;
  if (s->nMipStatus != KX_STATUS_UNBOUNDED && s->nMipStatus != KX_STATUS_INFORUNB) return 0;
  // Without integer columns the question is the same: a feasible point and the
  // improving direction make the model unbounded, no feasible point makes it infeasible.
  if (!judged_model(model)) return 0;
  double timeLimit = model->pMipOptions ? model->pMipOptions->dTimeLimit : -1.0;
  double timeLeft = -1.0;
  if (timeLimit > 0.0) {
    timeLeft = timeLimit - tim_to_seconds(tim_diff(tim_now(), start));
    if (timeLeft <= 0.0) {
      s->nMipStatus = KX_STATUS_INFORUNB;
      return 0;
    }
  }
  int st = KX_STATUS_UNKNOWN;
  const int err = solve_for_a_point(model, timeLeft, &st);
  if (err) return err;
  s = model->pMipSolution;
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  // Any checked point of the copy will do, a local optimum of a nonconvex one as well.
  if (mdl_mip_status_has_point(st)) {
    s->nMipStatus = KX_STATUS_UNBOUNDED;
  } else if (st == KX_STATUS_INFEASIBLE) {
    s->nMipStatus = KX_STATUS_INFEASIBLE;
    s->dMipObj = sense * kInf;
    s->dBestBound = sense * kInf;
  } else {
    s->nMipStatus = KX_STATUS_INFORUNB;
  }
  return 0;
}
