// The stage-block decomposition of a stochastic program's core: the master (stage 0)
// is solved, the sub-problems of the later stages at its point return optimality and
// feasibility cuts, and the passes repeat until the master's value Z(L) and the value
// of its point Z(U) meet within the tolerances.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "stoch/node_solve.h"
#include "stoch/root_mip_limits.h"
#include "stoch/sbd_records.h"
#include "stoch/sp_solve.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

struct EnvParams {
  KXenv env = nullptr;
  int ids[4] = {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                KX_IPARAM_SPLEX_USE_EXTERNAL};
  int saved[4] = {0, 0, 0, 0};
  bool read[4] = {false, false, false, false};
  // The integrality tolerances of the MIP node models: a master whose binaries switch
  // rows off by a big-M (a chance-constrained equivalent) needs the tightened values
  // of its model, not the environment's.
  int dids[3] = {KX_DPARAM_MIP_INTTOL, KX_DPARAM_MIP_RELINTTOL, KX_DPARAM_MIP_BIGM_FOR_INTTOL};
  double dsaved[3] = {0.0, 0.0, 0.0};
  bool dread[3] = {false, false, false};
  void restore() {
    for (int k = 0; k < 4; ++k)
      if (read[k]) (void)KXsetEnvIntParameter(env, ids[k], saved[k]);
    for (int k = 0; k < 3; ++k)
      if (dread[k]) (void)KXsetEnvDouParameter(env, dids[k], dsaved[k]);
    for (bool &r : read) r = false;
    for (bool &r : dread) r = false;
  }
};

// Node models are created in the environment and copy its parameters: the model's
// integrality tolerances go there for the run.
int pass_tolerances(StocData *s, EnvParams *ep) {
  for (int k = 0; k < 3; ++k) {
    double v = 0.0;
    int rc = KXgetEnvDouParameter(ep->env, ep->dids[k], &ep->dsaved[k]);
    if (rc) return rc;
    ep->dread[k] = true;
    rc = KXgetModelDouParameter(s->model, ep->dids[k], &v);
    if (!rc) rc = KXsetEnvDouParameter(ep->env, ep->dids[k], v);
    if (rc) return rc;
  }
  return 0;
}

int lower_levels(StocData *s, EnvParams *ep) {
  int rc = KXgetModelEnv(s->model, &ep->env);
  if (rc) return rc;
  // Node models copy the environment's external-simplex setting when created.
  int ext = 0;
  rc = KXgetEnvIntParameter(ep->env, ep->ids[3], &ep->saved[3]);
  if (rc) return rc;
  ep->read[3] = true;
  rc = KXgetModelIntParameter(s->model, ep->ids[3], &ext);
  if (!rc) rc = KXsetEnvIntParameter(ep->env, ep->ids[3], ext);
  if (!rc) rc = pass_tolerances(s, ep);
  return rc ? rc : node_lower_print_levels(s, ep->env, ep->saved, ep->read);
}

void progress(StocData *s, SbdTree *t) {
  if (s->opt.print_level < 0) return;
  const StocResults &r = s->results;
  if (t->lines % 20 == 0)
    sbd_log(s, 0, "\n\n%4s %8s %6s+%-6s %16s %16s %9s %9s %7s\n", "Pass", "Iters", "oCuts", "fCuts", "Z(L)", "Z(U)",
            "AbsGap", "RelGap", "Time");
  sbd_log(s, 0, "\n%4d %8d %6d+%-6d %16.6e %16.6e %9.1e %9.1e %7.2f", t->pass, r.sim_iter + r.bar_iter + r.nlp_iter,
          t->ocuts, t->fcuts, r.sbd_lo, r.sbd_hi, t->absgap, t->relgap, sp_clock_seconds() - r.clock_start);
  ++t->lines;
}

// Whether the pending cuts hold feasibility cuts only (and at least one).
bool feasibility_cuts_only(const SbdColMatrix *cuts) {
  if (!cuts || cuts->nvec < 1) return false;
  for (int v = 0; v < cuts->nvec; ++v)
    if (cuts->vec_tag[static_cast<size_t>(v)] >= 0) return false;
  return true;
}

// A copy of a pass's pending cuts: their right-hand sides, row types and entries.
struct CutSnapshot {
  std::vector<double> rhs, values;
  std::vector<int> starts, indices;
  std::vector<char> types;
  void swap(CutSnapshot &o) {
    rhs.swap(o.rhs);
    values.swap(o.values);
    starts.swap(o.starts);
    indices.swap(o.indices);
    types.swap(o.types);
  }
};

CutSnapshot snapshot_of(const SbdColMatrix *cuts) {
  CutSnapshot c;
  if (!cuts || cuts->nvec < 1 || cuts->starts.size() < static_cast<size_t>(cuts->nvec) + 1) return c;
  const size_t n = static_cast<size_t>(cuts->nvec), nz = static_cast<size_t>(cuts->starts[n]);
  c.rhs.assign(cuts->vec_value.begin(), cuts->vec_value.begin() + n);
  c.types.assign(cuts->vec_type.begin(), cuts->vec_type.begin() + n);
  c.starts.assign(cuts->starts.begin(), cuts->starts.begin() + n + 1);
  c.indices.assign(cuts->indices.begin(), cuts->indices.begin() + nz);
  c.values.assign(cuts->values.begin(), cuts->values.begin() + nz);
  return c;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::fabs(a[k] - b[k]) > 1e-12 * std::max(std::fabs(a[k]), std::fabs(b[k]))) return false;
  return true;
}

bool same_cuts(const CutSnapshot &a, const CutSnapshot &b) {
  return !a.rhs.empty() && a.types == b.types && a.starts == b.starts && a.indices == b.indices &&
         same_values(a.rhs, b.rhs) && same_values(a.values, b.values);
}

// The master's infinite bounds are cut back to the option's value (infbnd) so that its
// first solves have a point.  When the final master still leans on such a bound (a
// stage-0 column sits at it with a nonzero reduced cost), its value moves with the
// bound: the program itself is unbounded, and the converged point is no optimum of it.
bool truncated_bound_binds(const StocData *s, const SbdNode *root) {
  const int n = static_cast<int>(std::min(root->primal.size(), root->redcost.size()));
  return node_leans_on_truncated_bound(s->stoc.blocks[sp_block_index(0, 0)], s->opt.infbnd, root->primal.data(),
                                       root->redcost.data(), n);
}

// A MIP master has no reduced costs: its LP with the integer columns fixed at the
// master's point gives them (*error 2001 when that LP ran out of memory).  Fixing hides
// a direction that runs through an integer column: an integer x0 held only by a cut
// a x0 - c x1 <= b whose continuous x1 sits at its cut-back bound has a fixed LP in
// which nothing moves, yet x0 grows with x1.  When the master's point rests on such a
// bound, its continuous relaxation decides: a relaxation whose value moves with the
// bound belongs to an unbounded program once the MIP has a point.
bool mip_truncated_bound_binds(const StocData *s, const SbdNode *root, int *error) {
  if (!root->bm) return false;
  const StageBlock &d = s->stoc.blocks[sp_block_index(0, 0)];
  const int np = static_cast<int>(root->primal.size());
  std::vector<double> x, dj;
  if (node_fixed_integer_lp(root->bm->model, root->primal.data(), np, s->opt.infbnd, &x, &dj, error) &&
      node_leans_on_truncated_bound(d, s->opt.infbnd, x.data(), dj.data(), static_cast<int>(x.size())))
    return true;
  if (*error || !node_at_truncated_bound(d, s->opt.infbnd, root->primal.data(), np)) return false;
  if (!node_fixed_integer_lp(root->bm->model, root->primal.data(), 0, s->opt.infbnd, &x, &dj, error)) return false;
  return node_leans_on_truncated_bound(d, s->opt.infbnd, x.data(), dj.data(), static_cast<int>(x.size()));
}

// The master's point leans on a truncated infinite bound: the verdict is unbounded.
bool master_leans_on_truncation(const StocData *s, const SbdNode *root, int *error) {
  *error = 0;
  return sbd_mip_root(s, root) ? mip_truncated_bound_binds(s, root, error) : truncated_bound_binds(s, root);
}

int unbounded_verdict(StocData *s, int *solStatus) {
  sbd_log(s, 1, "\nError: The master's point rests on a truncated infinite bound (%g): the model is unbounded",
          s->opt.infbnd);
  *solStatus = KX_STATUS_UNKNOWN;
  return KXERR_NODE_MODEL_UNBOUNDED;
}

int passes(StocData *s, SbdContext *ctx, int *solStatus, bool *finish) {
  SbdTree *t = ctx->tree;
  SbdNode *root = t->root;
  StocResults &r = s->results;
  *finish = false;
  CutSnapshot last;
  RootMipLimits limits;
  for (;;) {
    const int o0 = t->ocuts, f0 = t->fcuts;
    t->child_error = 0;
    if (s->opt.sbd_maxcuts >= 0 && t->ocuts + t->fcuts >= s->opt.sbd_maxcuts) return KXERR_CUT_LIMIT_REACHED;
    bool candidateRound = true;
    while (candidateRound) {
      ++t->pass;
      int rc = root->bm ? root_apply_mip_limits(s, root->bm->model, sbd_mip_root(s, root), true, &limits) : 0;
      if (rc == KXERR_TIME_LIMIT_REACHED)
        sbd_log(s, 1, "\nTime limit of %g seconds reached before the master solve (pass %d)", limits.budget, t->pass);
      if (!rc) rc = sbd_solve_master(s, root);
      if (rc) return rc;
      const int st = root->status;
      if (st == 0 || st == 4) {
        if (!(root->flags & SBD_N_OBJ)) rc = sbd_refresh(s, root);
        if (rc) {
          root->lower = 1e30;
          return rc;
        }
        root->lower = root->obj;
        if (root->flags & SBD_N_OPEN) root->lower = -1e30;
      }
      if (st == 0 || st == 5) rc = sbd_process_children(s, root);
      else if (st == 4) rc = sbd_process_children_ray(s, root);
      else if (st == 3) {
        *solStatus = KX_STATUS_INFEASIBLE;
        return 0;
      } else rc = KXERR_INTERNAL_ERROR;
      if (rc) return rc;
      if (st == 0 || st == 4) {
        r.sbd_lo = root->lower;
        r.sbd_hi = root->upper;
        t->absgap = root->upper - root->lower;
        t->relgap = std::fabs(t->absgap) / std::max(std::fabs(root->lower), 1.0);
        progress(s, t);
        if (!(root->flags & SBD_N_OPEN) && (std::fabs(t->relgap) < t->reltol || std::fabs(t->absgap) < t->abstol)) {
          *solStatus = KX_STATUS_BASIC_OPTIMAL;
          *finish = true;
          return 0;
        }
      }
      candidateRound = root->cand && root->cand->index >= 0 && (s->flags & 0x20);
    }
    // Feasibility cuts alone at a master point that the last cuts did not move: the
    // sub-problems are infeasible there by less than the master solve resolves (the
    // cut is violated only within its tolerance), so every further pass would add the
    // same cuts and find the same point.  The run ends as a numerical failure.
    const bool stalled =
        root->status == 0 && !root->cand && (root->flags & SBD_N_UNCHANGED) && feasibility_cuts_only(root->pending);
    // The same holds for cuts that repeat the last pass's cuts at a master point they
    // did not move (a cut with entries far apart in size can pass as met in the master
    // and still be violated by more than the sub-problems' test allows): the passes
    // would never end.
    CutSnapshot now = snapshot_of(root->pending);
    const bool repeated = root->status == 0 && !root->cand && (root->flags & SBD_N_UNCHANGED) && same_cuts(now, last);
    last.swap(now);
    // A master point that cuts can no longer move while it rests on a truncated infinite
    // bound is the truncation's doing: the cut's entries grow with the bound until the
    // master cannot meet it more closely.  The program is unbounded there, as at the
    // end of a run that converges on such a bound.
    if (repeated || stalled) {
      int err = 0;
      if (master_leans_on_truncation(s, root, &err)) return unbounded_verdict(s, solStatus);
      if (err) return err;
    }
    if (repeated) {
      sbd_log(s, 1, "\nError: The cuts repeat the last pass's and no longer move the master point (pass %d)", t->pass);
      return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
    }
    int rc = sbd_add_cuts(s, root, root->pending);
    if (rc) return rc;
    sbd_colmatrix_clear(root->pending);
    const int objcutRow = ctx->objcut_row;
    if (s->opt.sbd_objcutflag && !(root->flags & SBD_N_OPEN) && std::fabs(s->opt.sbd_objcutval) < 1e30 &&
        ctx->objcut_row < 0 && ctx->objcut) {
      int rows = 0;
      rc = KXgetInfo(root->bm->model, KX_IINFO_NUM_CONS, &rows);
      if (rc) return rc;
      ctx->objcut_row = rows - 1;
      const double v = ctx->objcut->vec_value[0];
      if (sbd_add_cuts(s, root, ctx->objcut) == 0) sbd_log(s, 1, "\nAdded objective-cut to the master (rhs: %g)...", v);
      else sbd_log(s, 1, "\nFailed to add objective-cut to the master (rhs: %g)...", v);
    }
    if (stalled && ctx->objcut_row == objcutRow) {
      sbd_log(s, 1, "\nError: Feasibility cuts no longer move the master point (pass %d)", t->pass);
      return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
    }
    if (t->ocuts == o0 && t->fcuts == f0) {
      // No cut moves the master any more.  When a sub-problem failed at its point, the
      // point's value is unknown (Z(U) is 1e30) and the gap test was never met: the run
      // ends with that failure, not with the master's point as an optimum.
      if (t->child_error) {
        sbd_log(s, 1, "\nError: A sub-problem failed (error %d) and no cut was added (pass %d)", t->child_error,
                t->pass);
        return t->child_error;
      }
      *finish = true;
      return 0;
    }
  }
}

int run(StocData *s, int *solStatus) {
  SbdContext *old = static_cast<SbdContext *>(s->sbd_rec);
  sbd_free_context(&old);
  s->sbd_rec = nullptr;
  int rc = 0;
  SbdContext *ctx = sbd_new_context(s, &rc);
  if (!ctx) return rc;
  s->sbd_rec = ctx;
  ctx->tree = new (std::nothrow) SbdTree;
  if (!ctx->tree) return KXERR_NOT_ENOUGH_MEMORY;
  ctx->tree->reltol = s->opt.reloptol;
  ctx->tree->abstol = s->opt.absoptol;
  const int T = s->stoc.nstages;
  ctx->tree->root = sbd_new_node(s, 0, T - 1, &rc);
  if (rc) return rc;
  SbdNode *root = ctx->tree->root;
  rc = sbd_load_block_model(s, root);
  if (rc) return rc;
  root->status = 12;
  if (s->opt.sbd_numcandid > 0 && (s->flags & 0x20)) {
    root->cand = sbd_cand_new(s, s->opt.sbd_numcandid, &rc);
    if (rc) return rc;
  }
  s->results.sbd_lo = -1e30;
  s->results.sbd_hi = 1e30;
  ctx->objcut_row = -99;
  s->results.clock_mark = sp_clock_seconds();
  bool finish = false;
  rc = passes(s, ctx, solStatus, &finish);
  if (rc || !finish) return rc;
  int err = 0;
  if (master_leans_on_truncation(s, root, &err)) return unbounded_verdict(s, solStatus);
  if (err) return err;
  return sbd_export_solution(s, root, solStatus);
}

}  // namespace

int sbd_solve_main(StocData *s, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!s->model) return KXERR_INTERNAL_ERROR;
  int sol = KX_STATUS_UNKNOWN;
  EnvParams ep;
  int rc = lower_levels(s, &ep);
  if (!rc) {
    try {
      rc = run(s, &sol);
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  StocResults &r = s->results;
  const int sense = s->stoc.objsense == KX_MAX ? -1 : 1;
  r.obj = r.sbd_lo * sense;
  r.best_bound = r.sbd_lo * sense;
  r.best_obj = r.sbd_hi * sense;
  if (rc == KXERR_CUT_LIMIT_REACHED) sp_log(s, 0, "  Cut limit has been reached.");
  if (status) *status = sol;
  ep.restore();
  return rc;
}

int sbd_solve(StocData *s, int *status) { return sbd_solve_main(s, status); }
