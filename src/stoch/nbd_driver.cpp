// Nested Benders decomposition of a stochastic program: the tree of aggregated stages
// is built, rounds of the stage pass run from the root until its lower and upper
// bounds meet within the tolerances, one line per round is logged, and the status,
// expected objective value and bounds are left in the stochastic record.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "runtime/callback.h"
#include "stoch/nbd.h"
#include "stoch/node_solve.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

struct EnvLevels {
  KXenv env = nullptr;
  int ids[3] = {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL};
  int saved[3] = {0, 0, 0};
  bool read[3] = {false, false, false};
  ~EnvLevels() {
    for (int k = 0; k < 3; ++k)
      if (read[k]) (void)KXsetEnvIntParameter(env, ids[k], saved[k]);
  }
};

int lower_levels(StocData *s, EnvLevels *lv) {
  const int rc = KXgetModelEnv(s->model, &lv->env);
  return rc ? rc : node_lower_print_levels(s, lv->env, lv->saved, lv->read);
}

bool current(const NbdNode *n) { return (n->flags & NBD_N_CURRENT) == NBD_N_CURRENT; }

// A node below the root whose last solve moved its point (a cut of the backward pass
// left it another optimum) had its children solved at its previous point: their
// values, slacks and duals do not fit it until the next round solves them again.  The
// backward pass marks a node converged only when its point is the one its children saw.
bool inner_nodes_settled(const NbdTree *tree) {
  for (size_t t = 1; t < tree->stage_first.size(); ++t)
    for (const NbdNode *n = tree->stage_first[t]; n; n = n->next)
      if (!n->children.empty() && !(n->flags & NBD_N_CONVERGED)) return false;
  return true;
}

// Whether the root's columns at x sit on a truncated bound: with reduced costs dj,
// with a nonzero one; without them (dj null), at all.
bool root_columns_on_bound(const StocData *s, const NbdNode *root, const std::vector<double> &x, const double *dj) {
  const NbdStageModel *sm = root->sm;
  for (size_t j = 0; j < root->sub.size() && j < root->sub_period.size(); ++j) {
    const int c0 = sm->col_off[static_cast<size_t>(s->tree.node_mark[root->sub[j]])];
    const StageBlock &d = s->stoc.blocks[sp_block_index(root->sub_period[j], root->sub_period[j])];
    if (c0 < 0 || c0 > static_cast<int>(x.size())) continue;
    const int n = std::min(d.ncols, static_cast<int>(x.size()) - c0);
    if (dj ? node_leans_on_truncated_bound(d, s->opt.infbnd, x.data() + c0, dj + c0, n)
           : node_at_truncated_bound(d, s->opt.infbnd, x.data() + c0, n))
      return true;
  }
  return false;
}

// The truncated-bound test of a root solved as a MIP, on its LP with the integer
// columns fixed at its point (the MIP solve leaves no reduced costs; *error 2001 when
// that LP ran out of memory).  Fixing hides a direction that runs through an integer
// column held only by a cut that a continuous column at its truncated bound keeps
// slack; when the root's point rests on such a bound, its continuous relaxation
// decides as well.
bool mip_root_binds(const StocData *s, const NbdNode *root, int *error) {
  std::vector<double> x, dj;
  const int np = static_cast<int>(root->primal.size());
  if (node_fixed_integer_lp(root->sm->model, root->primal.data(), np, s->opt.infbnd, &x, &dj, error) &&
      root_columns_on_bound(s, root, x, dj.data()))
    return true;
  if (*error || !root_columns_on_bound(s, root, root->primal, nullptr)) return false;
  if (!node_fixed_integer_lp(root->sm->model, root->primal.data(), 0, s->opt.infbnd, &x, &dj, error)) return false;
  return root_columns_on_bound(s, root, x, dj.data());
}

// Nodes with later stages are solved with their infinite bounds cut back to the
// option's value (infbnd).  When a converged tree still has a node whose point leans
// on such a bound (a column at it with a nonzero reduced cost), the value moves with
// the bound: the program is unbounded and the converged point is no optimum of it.
// The values and reduced costs are the node's last ones in the record's per-node
// arrays; a root solved as a MIP has none of them and is judged by its LP with the
// integer columns fixed at its point.
bool truncated_bound_binds(const StocData *s, const NbdTree *tree, int *error) {
  *error = 0;
  if (!s->node_primal.data || !s->node_redcost) return false;
  for (const NbdNode *first : tree->stage_first)
    for (const NbdNode *n = first; n; n = n->next) {
      if (!n->sm || !(n->sm->flags & NBD_M_LATER) || (n->flags & NBD_N_ELASTIC)) continue;
      if (n->et_node == 0 && s->results.model_class != 10) {
        if (n->sm->model && mip_root_binds(s, n, error)) return true;
        if (*error) return false;
        continue;
      }
      for (size_t j = 0; j < n->sub.size() && j < n->sub_period.size(); ++j) {
        int cpos = 0;
        if (sp_get_info(const_cast<StocData *>(s), 2228, n->sub[j], &cpos) || cpos < 0) continue;
        const StageBlock &d = s->stoc.blocks[sp_block_index(n->sub_period[j], n->sub_period[j])];
        if (node_leans_on_truncated_bound(d, s->opt.infbnd, s->node_primal.data + cpos, s->node_redcost + cpos,
                                          d.ncols))
          return true;
      }
    }
  return false;
}

int resolve_root(StocData *s, NbdNode *root) {
  int outcome = 0;
  return nbd_solve_full(s, root, &outcome);
}

int rounds(StocData *s, NbdTree *tree, bool *optimal) {
  NbdNode *root = tree->root;
  StocResults &r = s->results;
  for (;;) {
    const int o0 = tree->ocuts, f0 = tree->fcuts;
    ++tree->rounds;
    int rc = 0;
    (void)nbd_stage_pass(s, tree, root, 0, &rc);
    if (rc) return rc;
    double lb = -1e30;
    if (!(root->flags & NBD_N_OPEN)) {
      lb = root->obj;
      if (!current(root)) {
        rc = resolve_root(s, root);
        if (rc) {
          root->lb = 1e30;
          return rc;
        }
        lb = root->obj;
      }
    }
    r.obj = lb;
    r.best_bound = std::max(r.best_bound, lb);
    r.best_obj = std::min(r.best_obj, root->ub);
    KXmodel lm = root->sm ? root->sm->model : nullptr;
    const double L = r.best_bound, U = r.best_obj;
    if (tree->lines % 20 == 0)
      nbd_model_log(lm, 0, "\n\n%6s %8s %6s+%-6s %13s %13s %11s %11s %9s\n", "Rounds", "Iters", "oCuts", "fCuts",
                    "EV(Z(L))", "EV(Z(U))", "AbsGap", "RelGap", "Time");
    nbd_model_log(lm, 0, "\n%6d %8d %6d+%-6d %13.5e %13.5e %11.3e %11.3e %9.2f", tree->rounds,
                  r.sim_iter + r.bar_iter + r.nlp_iter, tree->ocuts, tree->fcuts, L, U, U - L,
                  std::fabs(U - L) / std::max(std::fabs(L), 1.0), sp_clock_seconds() - r.clock_start);
    ++tree->lines;
    root->lb = root->obj;
    if (!current(root)) {
      rc = resolve_root(s, root);
      if (rc) {
        root->lb = 1e30;
        return rc;
      }
      root->lb = root->obj;
    }
    const double gap = root->ub - root->lb;
    const double rel = std::fabs(gap) / std::max(std::fabs(root->lb), 1.0);
    tree->absgap = gap;
    tree->relgap = rel;
    // The upper bound is the value of the point at which the root's children were
    // solved; a root whose last solve moved its point (a cut left it another optimum of
    // the master) has its children solved there in one more round first, or the
    // reported first-stage values need not fit the later stages' values.
    // The same holds for every node below the root that has children.
    const bool settled = (root->flags & NBD_N_UNCHANGED) != 0 && inner_nodes_settled(tree);
    if (!(root->flags & NBD_N_OPEN) && settled && (tree->reltol > std::fabs(rel) || tree->abstol > std::fabs(gap))) {
      *optimal = true;
      return 0;
    }
    const bool same = tree->ocuts == o0 && tree->fcuts == f0;
    if (same && tree->stall) return KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
    tree->stall = same ? 1 : 0;
  }
}

}  // namespace

int nbd_solve(StocData *s, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  StocResults &r = s->results;
  bool optimal = false;
  int rc = 0;
  {
    EnvLevels lv;
    if (!s->model) rc = KXERR_INTERNAL_ERROR;
    else if (s->opt.reopt >= 8 && s->opt.reopt <= 11) rc = KXERR_SOLVER_TYPE_NOT_KNOWN;
    if (!rc) {
      NbdContext *old = static_cast<NbdContext *>(s->nbd_rec);
      nbd_free_context(&old);
      s->nbd_rec = nullptr;
      NbdContext *ctx = new (std::nothrow) NbdContext;
      if (!ctx) rc = KXERR_NOT_ENOUGH_MEMORY;
      s->nbd_rec = ctx;
      if (!rc) rc = node_size_solution_arrays(s);
      if (!rc) rc = lower_levels(s, &lv);
      if (!rc) {
        (void)nbd_build_stage_tree(s, ctx, &rc);
        r.best_bound = -1e30;
        r.best_obj = 1e30;
        r.clock_mark = sp_clock_seconds();
      }
      if (!rc) rc = rounds(s, ctx->tree, &optimal);
      int bindErr = 0;
      if (!rc && optimal && truncated_bound_binds(s, ctx->tree, &bindErr)) {
        nbd_model_log(ctx->tree->root->sm ? ctx->tree->root->sm->model : nullptr, 0,
                      "\nError: A node's point rests on a truncated infinite bound (%g): the model is unbounded",
                      s->opt.infbnd);
        optimal = false;
        rc = KXERR_NODE_MODEL_UNBOUNDED;
      }
      if (!rc && bindErr) {
        optimal = false;
        rc = bindErr;
      }
    }
  }
  const int sense = s->stoc.objsense == KX_MAX ? -1 : 1;
  r.obj *= sense;
  r.best_bound *= sense;
  r.best_obj *= sense;
  const int st = optimal ? KX_STATUS_BASIC_OPTIMAL : KX_STATUS_UNKNOWN;
  r.status = st;
  if (status) *status = st;
  NbdContext *ctx = static_cast<NbdContext *>(s->nbd_rec);
  NbdNode *root = ctx && ctx->tree ? ctx->tree->root : nullptr;
  if (root && root->sm && root->sm->model &&
      env_callback_dispatch(root->sm->model, r.start_stamp, -1.0, KX_LOC_SP, 1) < 0)
    return KXERR_USER_INTERRUPT;
  return rc;
}
