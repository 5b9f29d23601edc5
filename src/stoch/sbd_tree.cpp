// The two-level tree of the stage-block decomposition: the master of stage 0 and one
// sub-problem per later stage, each with a block model loaded from its diagonal stage
// block (the master with its auxiliary columns and objective cut), the sub-problems'
// right-hand sides from the master's point, and the master solve with an optional
// candidate point fixed.
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "model/model.h"
#include "stoch/sbd_records.h"
#include "stoch/scenario_services.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "model/model_life.h"

namespace {

// Builds a root with one child per later stage, gives each node a block model of its own, and
// moves the root's point into the children's right-hand sides. Nodes start without a model;
// sbd_load_block_model creates and fills one on first use and returns at once when it is already
// loaded. sbd_refresh chains the steps for a node: load, right-hand side if it has a parent, then
// status check. A child's right-hand side needs the parent's point, so that update refreshes an
// unsolved parent first. The objective cut built with the root's model is kept in the context
// behind s->sbd_rec.
SbdContext *context(StocData *s) { return s ? static_cast<SbdContext *>(s->sbd_rec) : nullptr; }

int load_model(StocData *s, SbdNode *node) {
  const StocStruct *st = &s->stoc;
  const StageBlock &d = st->blocks[sp_block_index(node->stage, node->stage)];
  KXenv env = nullptr;
  int rc = KXgetModelEnv(s->model, &env);
  if (rc) return rc;
  SbdBlockModel *bm = node->bm;
  // A model left by an earlier failed load is reused, so callbacks and ownership marks are set
  // just once.
  if (!bm->model) {
    bm->model = KXcreateModel(env, &rc);
    if (!bm->model) return rc ? rc : KXERR_INTERNAL_ERROR;
    (void)spc_copy_callbacks(bm->model, s->model);
    bm->model->chOrigin = 'C';
    mdl_mark_kept(bm->model);
    bm->model->nStocSubModel = 1;
    bm->model->pStocServed = s;
  }
  const int n = d.ncols, m = d.nrows;
  // Each array has one element more than needed, so data() points to storage even for a block with
  // no rows, columns or entries.
  std::vector<double> c(static_cast<size_t>(n) + 1, 0.0), b(static_cast<size_t>(m) + 1, 0.0),
      lo(static_cast<size_t>(n) + 1, 0.0), up(static_cast<size_t>(n) + 1, 1e30), val(static_cast<size_t>(d.nnz) + 1, 0.0);
  std::vector<int> beg(static_cast<size_t>(n) + 1, 0), row(static_cast<size_t>(d.nnz) + 1, 0);
  std::vector<char> types(static_cast<size_t>(m) + 1, 'E');
  for (int j = 0; j < n; ++j) {
    // The model is loaded as KX_MIN, so the sense goes into the costs: with an objsense of -1, a
    // cost of 5 is loaded as -5.
    c[static_cast<size_t>(j)] = st->objsense * (d.cost ? d.cost[j] : 0.0);
    lo[static_cast<size_t>(j)] = d.lb ? d.lb[j] : 0.0;
    up[static_cast<size_t>(j)] = d.ub ? d.ub[j] : 1e30;
  }
  for (int j = 0; j <= n; ++j) beg[static_cast<size_t>(j)] = d.col_beg ? d.col_beg[j] : 0;
  for (int e = 0; e < d.nnz; ++e) {
    row[static_cast<size_t>(e)] = d.ent_row[e];
    val[static_cast<size_t>(e)] = d.val[e];
  }
  for (int i = 0; i < m; ++i) {
    b[static_cast<size_t>(i)] = d.rhs ? d.rhs[i] : 0.0;
    if (d.row_type) types[static_cast<size_t>(i)] = d.row_type[i];
  }
  // The objective constant counts once, in the master.
  const double c0 = node->stage == 0 ? st->objsense * st->objconst : 0.0;
  rc = KXloadLPData(bm->model, m, n, KX_MIN, c0, c.data(), b.data(), types.data(), d.nnz, beg.data(), nullptr,
                    val.data(), row.data(), lo.data(), up.data());
  if (!rc && d.col_type) {
    // The type string is built from exactly n characters and then terminated, since the block's
    // array is read by length.
    std::vector<char> vt(d.col_type, d.col_type + n);
    vt.push_back('\0');
    rc = KXloadVarType(bm->model, vt.data());
  }
  if (!rc && d.ncones > 0) rc = KXloadConeData(bm->model, d.ncones, d.cone_type, d.cone_beg, d.cone_col);
  // The auxiliary columns go in after the block's own, which gives them the indices n0 + i that
  // the objective cut uses.
  if (!rc && node->stage == 0) {
    if (s->opt.infbnd < 1e30) rc = sbd_truncate_bounds(s, node);
    if (!rc) rc = sbd_root_objcut(s, node);
  }
  return rc;
}

}  // namespace

SbdNode *sbd_new_node(StocData *s, int stage, int nchildren, int *error) {
  *error = 0;
  SbdNode *n = new (std::nothrow) SbdNode;
  if (!n) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    // Only a failed allocation of the node itself returns null; later failures return the partly
    // built node with *error set, and the caller still has to free it.
    return nullptr;
  }
  n->stage = stage;
  n->nchildren = nchildren;
  try {
    if (nchildren == 0) {
      n->cut1 = new SbdCut;
      n->cut2 = new SbdCut;
      return n;
    }
    n->aux_active.assign(static_cast<size_t>(nchildren), 0);
    // Reserving here, inside the try, means the push_back calls below cannot throw.
    n->children.reserve(static_cast<size_t>(nchildren));
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return n;
  }
  n->pending = sbd_colmatrix_new(1, 1, error);
  if (*error) return n;
  for (int i = 1; i <= nchildren; ++i) {
    // Child i serves stage i and gets no children, so the recursion is one level deep.
    SbdNode *c = sbd_new_node(s, i, 0, error);
    if (c) {
      c->parent = n;
      n->children.push_back(c);
    }
    // The break follows the linking, so a child that failed halfway is still reachable from the
    // root when the tree is freed.
    if (*error) break;
  }
  // After a failure this shrinks to the children really linked: if 3 were asked for and the second
  // could not be allocated, it becomes 1.
  n->nchildren = static_cast<int>(n->children.size());
  return n;
}

int sbd_load_block_model(StocData *s, SbdNode *node) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!s->model || !node) return KXERR_INTERNAL_ERROR;
  if (node->bm && node->bm->stage != node->stage) return KXERR_INTERNAL_ERROR;
  if (node->bm && (node->bm->flags & SBD_M_LOADED)) return 0;
  if (!node->bm) {
    node->bm = new (std::nothrow) SbdBlockModel;
    if (!node->bm) return KXERR_NOT_ENOUGH_MEMORY;
    node->bm->stage = node->stage;
    // Counts block models created, not load attempts, so a retry after a failed load does not add
    // to it.
    ++s->results.sbd_count_b;
  }
  int rc = 0;
  try {
    rc = load_model(s, node);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    sbd_log(s, 1, "\nError: Failed to load block model for SBD node %d, error %d", node->stage, rc);
    return rc;
  }
  // Set only after a complete load, so a failed one is tried again at the next call.
  node->bm->flags |= SBD_M_LOADED;
  sbd_log(s, 6, "\nDone loading block model for SBD node %d", node->stage);
  return 0;
}

int sbd_root_objcut(StocData *s, SbdNode *root) {
  const int nc = root->nchildren;
  if (nc == 0) return 0;
  const StageBlock &d = s->stoc.blocks[0];
  const int n0 = d.ncols;
  int rc = 0;
  try {
    std::vector<int> beg(static_cast<size_t>(nc) + 1, 0);
    // Each auxiliary column costs 1 and has no matrix entries. Both bounds are 0, so it stays out
    // of the objective until its bounds are changed.
    std::vector<double> c(static_cast<size_t>(nc), 1.0), z(static_cast<size_t>(nc), 0.0);
    double dv = 0.0;
    int di = 0;
    rc = KXaddVariables(root->bm->model, nc, nullptr, nullptr, beg.data(), nullptr, &dv, &di, c.data(), z.data(),
                        z.data());
    const double v = s->opt.sbd_objcutval;
    SbdContext *ctx = context(s);
    // An absolute value of 1e30 or more means that no objective cut is wanted.
    if (!rc && std::fabs(v) < 1e30 && ctx) {
      sbd_free_colmatrix(&ctx->objcut);
      ctx->objcut = sbd_colmatrix_new(n0 + nc, 1, &rc);
      if (!rc) {
        SbdColMatrix *m = ctx->objcut;
        // Entries with a negligible cost are dropped. With objsense 1, costs 2, 0, 5 and two
        // children, the cut has indices 0, 2, 3, 4 with values 2, 5, 1, 1, and k ends at 4.
        int k = 0;
        for (int j = 0; j < n0; ++j) {
          const double cj = d.cost ? d.cost[j] : 0.0;
          if (std::fabs(cj) <= SBD_EPS) continue;
          m->indices[static_cast<size_t>(k)] = j;
          m->values[static_cast<size_t>(k++)] = s->stoc.objsense * cj;
        }
        for (int i = 0; i < nc; ++i) {
          m->indices[static_cast<size_t>(k)] = n0 + i;
          m->values[static_cast<size_t>(k++)] = 1.0;
        }
        m->starts[0] = 0;
        m->starts[1] = k;
        m->nvec = 1;
        m->nnz = k;
        m->vec_type[0] = 'G';
        // The sense multiplies both sides, so one 'G' row serves both directions: for objsense -1
        // and a limit of 100 it reads -objective >= -100, which keeps the objective at or below
        // 100.
        m->vec_value[0] = s->stoc.objsense * v;
        m->vec_tag[0] = -99;
        sbd_log(s, 2, "\nObjective cut is set up for the root (rhs: %g)...", m->vec_value[0]);
      }
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) sbd_log(s, 2, "\nError: Failed to add aux variables at root (%d), error %d", root->stage, rc);
  else sbd_log(s, 2, "\nAdded %d aux variables at root (%d)", nc, root->stage);
  return rc;
}

int sbd_refresh(StocData *s, SbdNode *node) {
  int rc = sbd_load_block_model(s, node);
  // The right-hand side must be current before the status check; the root has no parent and skips
  // this step, which also ends the recursion through sbd_update_child_rhs.
  if (!rc && node->parent) rc = sbd_update_child_rhs(s, node);
  if (!rc) rc = sbd_check_status(s, node);
  return rc;
}

int sbd_update_child_rhs(StocData *s, SbdNode *child) {
  SbdContext *ctx = context(s);
  if (ctx) ++ctx->counter;
  SbdNode *p = child->parent;
  if (!p) return KXERR_INTERNAL_ERROR;
  int rc = sbd_load_block_model(s, child);
  if (rc) return rc;
  const StocStruct *st = &s->stoc;
  const int k = child->stage;
  const StageBlock &d = st->blocks[sp_block_index(k, k)];
  const StageBlock &T = st->blocks[sp_block_index(k, 0)];
  const bool homog = child->bm->flags & SBD_M_HOMOG;
  // Either flag is enough to use the parent's stored point; with neither, the parent is refreshed
  // first.
  if (!(p->flags & SBD_N_SOLVED) && !(p->flags & SBD_N_PRIMAL)) {
    rc = sbd_refresh(s, p);
    if (rc) return rc;
  }
  // A homogeneous child is driven by the parent's ray and leaves out its own right-hand side,
  // giving -T*ray instead of rhs - T*x.
  const std::vector<double> &pt = homog ? p->ray : p->primal;
  if (pt.empty()) return KXERR_INTERNAL_ERROR;
  std::vector<double> w(static_cast<size_t>(d.nrows) + 1, 0.0);
  // For a right-hand side of 10, a coefficient of 2 and a parent value of 3, the row ends at 10 -
  // 6 = 4.
  for (int e = 0; e < T.nnz; ++e) w[static_cast<size_t>(T.ent_row[e])] -= T.val[e] * pt[static_cast<size_t>(T.ent_col[e])];
  if (!homog)
    for (int i = 0; i < d.nrows; ++i) w[static_cast<size_t>(i)] += d.rhs ? d.rhs[i] : 0.0;
  std::vector<int> idx(static_cast<size_t>(d.nrows) + 1);
  // All rows are written, including those without coupling entries, so nothing from an earlier
  // point or mode remains.
  std::iota(idx.begin(), idx.end(), 0);
  if (d.nrows > 0) rc = KXmodifyRHS(child->bm->model, d.nrows, idx.data(), w.data());
  if (rc) return rc;
  // Results obtained with the previous right-hand side no longer apply; the stored vectors stay,
  // but their flags are cleared.
  child->flags &= ~(SBD_N_OBJ | SBD_N_UBVALID | SBD_N_PRIMAL | SBD_N_SOLVED | SBD_N_DUALS);
  return 0;
}

int sbd_solve_master(StocData *s, SbdNode *root) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!s->model || root->parent) return KXERR_INTERNAL_ERROR;
  bool fixed = false;
  if (s->opt.sbd_numcandid > 0 && root->cand && root->cand->index >= 0) {
    int rc = sbd_cand_fix_root(s, root);
    if (rc) return rc;
    // Fixing may succeed without fixing anything, so the node's flag decides how the result is
    // treated.
    fixed = (root->flags & SBD_N_FIXED) != 0;
  }
  int rc = sbd_check_status(s, root);
  switch (root->status) {
    case 6: rc = KXERR_INTERNAL_ERROR; break;
    case 3: rc = KXERR_NODE_MODEL_INFEASIBLE; break;
    case 4: break;
    case 0:
      // Status 5 marks a solve that ended with status 0 while a candidate was fixed, as distinct
      // from a free master solve.
      if (fixed) root->status = 5;
      break;
    default:
      if (!rc) rc = KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
  }
  // With a candidate fixed, the root is always released and 0 is returned; the outcome is in
  // root->status, not in the return code.
  if (fixed) {
    (void)sbd_cand_unfix_root(s, root);
    return 0;
  }
  return rc;
}
