// One solve of a decomposition node model with temporary solver settings, and the
// classification of its result into the outcomes the decomposition acts on: solved,
// infeasible (confirmed by the phase-one form), unbounded or unresolved.  Nested
// Benders and the stage-block decomposition each have their own version.
#include <cstdarg>
#include <cstdio>

#include "model/model.h"
#include "stoch/event_tree_ops.h"
#include "stoch/nbd.h"
#include "stoch/node_solve.h"
#include "stoch/sbd_records.h"
#include "stoch/stoc_data.h"

namespace {

constexpr double kPhaseOneTol = 1e-7;
// Relative round-off of a right-hand side formed from terms of a given total size: a few
// units in the last place.
constexpr double kRhsRoundOff = 1e-15;

struct Saved {
  double piv = -1.0, opt = -1.0;
  int pre = -1, scale = -1;
};

void apply(KXmodel m, const NodeSettings &w, Saved *sv) {
  if (w.pivtol > 0 && KXgetModelDouParameter(m, KX_DPARAM_LP_PIV_ZEROTOL, &sv->piv) == 0)
    (void)KXsetModelDouParameter(m, KX_DPARAM_LP_PIV_ZEROTOL, w.pivtol);
  if (w.prelevel >= 0 && KXgetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, &sv->pre) == 0)
    (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, w.prelevel);
  if (w.scale >= 0 && KXgetModelIntParameter(m, KX_IPARAM_LP_SCALE, &sv->scale) == 0)
    (void)KXsetModelIntParameter(m, KX_IPARAM_LP_SCALE, w.scale);
  if (w.opttol > 0 && KXgetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, &sv->opt) == 0)
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, w.opttol);
}

void restore(KXmodel m, const Saved &sv) {
  if (sv.piv > 0) (void)KXsetModelDouParameter(m, KX_DPARAM_LP_PIV_ZEROTOL, sv.piv);
  if (sv.pre >= 0) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, sv.pre);
  if (sv.scale >= 0) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_SCALE, sv.scale);
  if (sv.opt > 0) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, sv.opt);
}

}  // namespace

int node_model_solve(StocData *s, KXmodel m, bool mip, bool lpClass, const NodeSettings &w,
                     const NodeSolveHook *hook) {
  Saved sv;
  apply(m, w, &sv);
  int n = 0, rows = 0;
  int rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  if (!rc) {
    int st = 0;
    StocResults &r = s->results;
    if (mip) {
      rc = KXsolveMIP(m, &st);
      ++r.sbd_count_c;
    } else if (lpClass) {
      int itl = 0;
      const bool haveItl = KXgetModelIntParameter(m, KX_IPARAM_LP_ITRLMT, &itl) == 0;
      rc = KXoptimize(m, w.method, &st);
      if (haveItl) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_ITRLMT, itl);
      ++r.sbd_count_a;
    } else {
      rc = KXoptimize(m, KX_METHOD_AUTO, &st);
      ++r.sbd_count_a;
    }
    bool count = true;
    if (!rc && mip && hook && hook->after_mip) {
      if (hook->after_mip(s, m, hook->data) != 0) count = false;
    }
    if (count) {
      int si = 0, bi = 0;
      (void)KXgetInfo(m, mip ? KX_IINFO_MIP_SIM_ITER : KX_IINFO_SIM_ITER, &si);
      (void)KXgetInfo(m, mip ? KX_IINFO_MIP_BAR_ITER : KX_IINFO_BAR_ITER, &bi);
      r.sim_iter += si;
      r.bar_iter += bi;
      if (hook && hook->solves) ++*hook->solves;
    }
  }
  restore(m, sv);
  return rc;
}

int node_model_status(KXmodel m, bool mip, int *status, double *obj) {
  int rc = KXgetInfo(m, mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, status);
  if (!rc && obj) rc = KXgetInfo(m, mip ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, obj);
  return rc;
}

void node_model_vlog(KXmodel m, const char *fmt, va_list ap) {
  if (!m || !m->pfLogRelay) return;
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

void nbd_model_log(KXmodel m, int minLevel, const char *fmt, ...) {
  if (!m || !m->pfLogRelay) return;
  int level = -1;
  if (KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &level) || level < minLevel) return;
  va_list ap;
  va_start(ap, fmt);
  node_model_vlog(m, fmt, ap);
  va_end(ap);
}

int node_lower_print_levels(StocData *s, KXenv env, int saved[3], bool read[3]) {
  const int ids[3] = {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL};
  int mdl[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const int rc = KXgetModelIntParameter(s->model, ids[k], &mdl[k]);
    if (rc) return rc;
  }
  for (int k = 0; k < 3; ++k) {
    const int rc = KXgetEnvIntParameter(env, ids[k], &saved[k]);
    if (rc) return rc;
    read[k] = true;
  }
  const int cls = s->results.model_class;
  const bool integer = cls == 15 || cls == 16 || cls == 19;
  const int lp = integer ? 0 : (mdl[0] - 1002 > 0 ? mdl[0] - 1002 : 0);
  int rc = KXsetEnvIntParameter(env, ids[0], lp);
  if (!rc) rc = KXsetEnvIntParameter(env, ids[1], lp);
  if (!rc) rc = KXsetEnvIntParameter(env, ids[2], mdl[2] - 1002 > 0 ? mdl[2] - 1002 : 0);
  return rc;
}

// ---- nested Benders ----

namespace {

bool nbd_mip(const StocData *s, const NbdNode *node) { return s->results.model_class != 10 && node->et_node == 0; }

// A stop request of the host's callback during the solve ends the node's solve with
// it, whatever the model's status says: the run is to end, not to solve the node again.
int nbd_solve_plain(StocData *s, NbdNode *node, int *outcome, bool *powered) {
  *powered = false;
  int rc = nbd_solve_node(s, node, s->opt.reopt, -1, -1, -1.0, -1.0);
  // A stop request, a limit the host set and a solve that ran out of memory end the
  // pass: the status such a solve left is no verdict on the node (a root MIP stopped at
  // its time limit reports a feasible point, which no round can settle).
  if (rc == KXERR_USER_INTERRUPT || rc == KXERR_NOT_ENOUGH_MEMORY || root_limit_reached(rc)) return rc;
  if (rc == KXERR_NUMERICAL_INSTABILITY || rc == KXERR_ITERATION_LIMIT_REACHED) {
    *powered = true;
    return nbd_power_solve(s, node, outcome);
  }
  return 0;
}

// Solves the node's model in its phase-one form: a phase-one value above the tolerance
// proves the node infeasible and is captured (*done); otherwise the model goes back to
// its normal form and is power-solved.
int nbd_phase_one(StocData *s, NbdNode *node, bool mip, int *outcome, bool *done) {
  *done = false;
  bool powered = false;
  int status = 0;
  double obj = 0.0;
  int rc = nbd_solve_plain(s, node, outcome, &powered);
  if (!rc) rc = node_model_status(node->sm->model, mip, &status, nullptr);
  if (rc) return rc;
  // Only the block rows are elastic: the cut rows of the root can still contradict one
  // another, and then the root is infeasible whatever the elastic columns do.  There
  // is no phase-one solution to capture; the pass ends on the infeasible root.
  if (status == KX_STATUS_INFEASIBLE && node->et_node == 0) {
    *outcome = KX_STATUS_INFEASIBLE;
    *done = true;
    return 0;
  }
  // Below the root the same holds for the node's own column bounds (crossed, or an
  // integer column without an integer in its range) and the feasibility cuts of its
  // children, which read its own columns only: no right-hand side that its parent's
  // point gives can make it feasible, so the program is infeasible.  The point of the
  // failed solve is no phase-one solution, and a cut from it would not stop the pass.
  if (status == KX_STATUS_INFEASIBLE) {
    *outcome = KX_STATUS_INFEASIBLE;
    nbd_model_log(node->sm->model, 1, "\nNode %d is infeasible at every point of its parent (its phase-one form is)",
                  node->et_node);
    return KXERR_NODE_MODEL_INFEASIBLE;
  }
  rc = node_model_status(node->sm->model, mip, &status, &obj);
  if (rc) return rc;
  // A right-hand side b - T x formed from large terms (a parent's column at a truncated
  // bound of 1e9, say) keeps their round-off, which the phase-one value then shows: a
  // value within it is no proof of infeasibility, and a cut from it would be met by the
  // parent's point already.
  if (obj > kPhaseOneTol + kRhsRoundOff * node->rhs_size) {
    *outcome = KX_STATUS_INFEASIBLE;
    *done = true;
    return nbd_capture_solution(s, node);
  }
  rc = nbd_leave_elastic(node);
  if (!rc) rc = nbd_power_solve(s, node, outcome);
  return rc;
}

}  // namespace

int nbd_solve_node(StocData *s, NbdNode *node, int method, int prelevel, int scale, double opttol, double pivtol) {
  NbdContext *ctx = static_cast<NbdContext *>(s->nbd_rec);
  if (ctx && nbd_mip(s, node)) {
    // The root's MIP takes the calling model's time and branch limits.
    const int rc = root_apply_mip_limits(s, node->sm->model, true, false, &ctx->root_limits);
    if (rc) return rc;
  }
  NodeSettings w{method, prelevel, scale, opttol, pivtol};
  NodeSolveHook hook{nullptr, nullptr, &node->nsolves};
  return node_model_solve(s, node->sm->model, nbd_mip(s, node), s->results.model_class == 10, w, &hook);
}

int nbd_check_status(StocData *s, NbdNode *node, int *outcome) {
  *outcome = 0;
  int period = 0;
  int rc = sp_node_stage(&s->stoc, &s->tree, node->et_node, &period);
  if (rc) return rc;
  NbdStageModel *sm = node->sm;
  if (!sm || !(sm->flags & NBD_M_BUILT) || sm->loaded_node != node->et_node || !sm->model) return KXERR_INTERNAL_ERROR;
  sm->flags &= ~NBD_M_UNRESOLVED;
  KXmodel m = sm->model;
  const bool mip = nbd_mip(s, node);
  bool powered = false;
  int status = 0;
  bool afterPower = false;
  bool done = false;
  if (sm->flags & NBD_M_ELASTIC) {
    rc = nbd_phase_one(s, node, mip, outcome, &done);
    if (rc || done) return rc;
    afterPower = true;
  } else {
    rc = nbd_solve_plain(s, node, outcome, &powered);
    if (rc) return rc;
    if (powered) {
      afterPower = true;
    } else {
      rc = node_model_status(m, mip, &status, nullptr);
      if (rc) return rc;
      switch (status) {
        case KX_STATUS_OPTIMAL: case KX_STATUS_BASIC_OPTIMAL:
          *outcome = 0;
          return nbd_capture_solution(s, node);
        case KX_STATUS_INFEASIBLE:
          *outcome = KX_STATUS_INFEASIBLE;
          rc = nbd_make_elastic(node);
          if (!rc) rc = nbd_phase_one(s, node, mip, outcome, &done);
          if (rc || done) return rc;
          afterPower = true;
          break;
        case KX_STATUS_UNBOUNDED:
          *outcome = KX_STATUS_INFORUNB;
          return nbd_capture_solution(s, node);
        case KX_STATUS_INFORUNB:
          nbd_model_log(m, 0, "\nWarning: Unexpected KX_STATUS_INFORUNB status (%d) at termination. Attempting power solve...\n",
                        status);
          rc = nbd_power_solve(s, node, outcome);
          if (rc) return rc;
          rc = KXgetInfo(m, mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, &status);
          if (rc) return rc;
          afterPower = true;
          break;
        default:
          nbd_model_log(m, 0, "\nWarning: Unhandled status (%d)\n", status);
          *outcome = KX_STATUS_UNKNOWN;
          sm->flags |= NBD_M_UNRESOLVED;
          return 0;
      }
    }
  }
  if (afterPower && *outcome == KX_STATUS_UNKNOWN) {
    sm->flags |= NBD_M_UNRESOLVED;
    return 0;
  }
  return nbd_capture_solution(s, node);
}

// ---- stage-block decomposition ----

namespace {

int sbd_after_mip(StocData *s, KXmodel m, void *data) {
  SbdNode *node = static_cast<SbdNode *>(data);
  if ((node->flags & SBD_N_FIXED) || s->opt.sbd_numcandid <= 0) return 0;
  const int rc = KXgetKBestMIPSols(m, nullptr, sbd_kbest_callback, node, s->opt.sbd_numcandid);
  return rc ? 1 : 0;
}

// The host's stop request comes back as the solve's code, which every caller returns:
// the run is to end, not to read the status of a solve that was cut short.
int sbd_plain(StocData *s, SbdNode *node) {
  const int rc = sbd_solve_node(s, node, s->opt.reopt, -1, -1, -1.0, -1.0);
  if (rc == KXERR_USER_INTERRUPT) return rc;
  if (rc == KXERR_NUMERICAL_INSTABILITY || rc == KXERR_ITERATION_LIMIT_REACHED) return sbd_power_solve(s, node);
  return rc;
}

int status_of(StocData *s, SbdNode *node, int *st) { return sbd_get_status(s, node, st, nullptr, nullptr); }

// A plain solve and the status it left; a failed solve is read by its status, but the
// host's stop request ends it with 2023, and a solve that ran out of memory with 2001.
int plain_status(StocData *s, SbdNode *node, int *st) {
  const int rc = sbd_plain(s, node);
  if (rc == KXERR_USER_INTERRUPT || rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  return status_of(s, node, st);
}

// Power solve after the phase-one form was left: solved or unbounded is captured.
int after_restore(StocData *s, SbdNode *node) {
  int rc = sbd_power_solve(s, node);
  int st = 0;
  if (!rc) rc = status_of(s, node, &st);
  if (rc && rc != KXERR_NODE_MODEL_NUMERICAL_PROBLEMS) return rc;
  if (st == 1 || st == 2) node->status = 0;
  else if (st == 4) node->status = 4;
  else {
    node->status = 12;
    return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
  }
  return sbd_capture_solution(s, node);
}

// Solves the block model in its phase-one form: a phase-one value above the tolerance
// is captured as the node's solution (the node is infeasible at its right-hand side);
// otherwise the model goes back to its normal form and is power-solved.  A phase-one
// solve that ends neither optimal nor, for a form kept from an earlier solve,
// infeasible or unbounded is a numerical failure.
int sbd_phase_one(StocData *s, SbdNode *node, bool kept) {
  int st = 0;
  int rc = plain_status(s, node, &st);
  if (rc) return rc;
  // Every row of the phase-one form is elastic, so only the columns' own bounds (crossed
  // bounds, an integer column without an integer in its range) can make it infeasible:
  // the sub-problem is then infeasible whatever the master's point.
  if (!kept && st == 3) {
    sbd_log(s, 1, "\nSub-problem of stage %d is infeasible at every master point (its column bounds)", node->stage);
    return KXERR_NODE_MODEL_INFEASIBLE;
  }
  if (st != 1 && st != 2) return kept && (st == 3 || st == 4) ? KXERR_INTERNAL_ERROR : KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
  node->status = 0;
  double obj = 0.0;
  rc = KXgetInfo(node->bm->model, KX_DINFO_POBJ, &obj);
  if (rc) return rc;
  if (obj > kPhaseOneTol) return sbd_capture_solution(s, node);
  rc = sbd_restore_block_model(s, node);
  return rc ? rc : after_restore(s, node);
}

}  // namespace

bool sbd_mip_root(const StocData *s, const SbdNode *node) { return node->stage == 0 && s->results.model_class == 15; }

int sbd_solve_node(StocData *s, SbdNode *node, int method, int prelevel, int scale, double opttol, double pivtol) {
  NodeSettings w{method, prelevel, scale, opttol, pivtol};
  NodeSolveHook hook{sbd_after_mip, node, &node->nsolves};
  return node_model_solve(s, node->bm->model, sbd_mip_root(s, node), s->results.model_class == 10, w, &hook);
}

int sbd_get_status(StocData *s, SbdNode *node, int *status, double *pinf, double *dinf) {
  KXmodel m = node->bm->model;
  const bool mip = sbd_mip_root(s, node);
  int rc = KXgetInfo(m, mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, status);
  if (!rc && pinf) rc = KXgetInfo(m, mip ? KX_DINFO_MIP_PFEAS : KX_DINFO_PINFEAS, pinf);
  if (!rc && dinf) {
    if (mip) *dinf = 0.0;
    else rc = KXgetInfo(m, KX_DINFO_DINFEAS, dinf);
  }
  return rc;
}

int sbd_check_status(StocData *s, SbdNode *node) {
  node->status = 12;
  SbdBlockModel *bm = node->bm;
  if (!bm || !(bm->flags & SBD_M_LOADED) || bm->stage != node->stage || !bm->model) return KXERR_INTERNAL_ERROR;
  bm->flags &= ~SBD_M_UNRESOLVED;
  int st = 0, rc = 0;
  if (bm->flags & SBD_M_HOMOG) {
    rc = plain_status(s, node, &st);
    if (rc) return rc;
    if (st == 1 || st == 2 || st == 4) {
      node->status = st == 4 ? 4 : 0;
      return sbd_capture_solution(s, node);
    }
    if (st != 3) return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
    rc = sbd_make_elastic(s, node);
    if (rc) return rc;
    rc = plain_status(s, node, &st);
    if (rc) return rc;
    if (st != 1 && st != 2) return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
    node->status = 0;
    return sbd_capture_solution(s, node);
  }
  if (bm->flags & SBD_M_PHASE1) return sbd_phase_one(s, node, true);
  rc = sbd_plain(s, node);
  if (rc) return rc;
  rc = status_of(s, node, &st);
  if (rc) return rc;
  switch (st) {
    case 1: case 2:
      node->status = 0;
      return sbd_capture_solution(s, node);
    case 3:
      if (!node->parent) {
        node->status = 3;
        return 0;
      }
      rc = sbd_make_elastic(s, node);
      return rc ? rc : sbd_phase_one(s, node, false);
    case 4:
      node->status = 4;
      if (node->parent && (node->parent->status == 0 || node->parent->status == 4)) return KXERR_NODE_MODEL_UNBOUNDED;
      return sbd_capture_solution(s, node);
    case 6:
      sbd_log(s, 0, "\nWarning: Unexpected KX_STATUS_INFORUNB status (%d) at termination. Attempting power solve...\n", st);
      rc = sbd_power_solve(s, node);
      if (rc) return rc;
      node->status = 12;
      return sbd_capture_solution(s, node);
    default:
      sbd_log(s, 0, "\nWarning: Unhandled status (%d)\n", st);
      node->status = 12;
      return sbd_capture_solution(s, node);
  }
}
