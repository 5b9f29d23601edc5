// The node model of a nested Benders node, built from the stage blocks of the core:
// one copy of each sub-node's block with costs weighted by its probability relative to
// the node, the coupling blocks to its ancestors inside the node, truncated bounds when
// later stages follow, and one theta column per bucket of children.
#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "model/model.h"
#include "stoch/event_tree_ops.h"
#include "stoch/nbd.h"
#include "stoch/scenario_services.h"
#include "stoch/deteq.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "model/model_life.h"

namespace {

// One matrix entry in node-model coordinates. Entries are gathered sub-node by sub-node and
// brought into column order only once all are in.
struct Triple {
  int col;
  int row;
  double val;
};

// Fills dense cost, bound and row arrays and a triple list from the blocks, turns the list into
// column form and loads it into the stage model. Returns 0 or the first error code met.
int load(StocData *s, NbdNode *node) {
  StocStruct *st = &s->stoc;
  EventTree *et = &s->tree;
  NbdStageModel *sm = node->sm;
  int t0 = 0;
  int rc = sp_node_stage(st, et, node->et_node, &t0);
  if (rc) return rc;
  if (t0 < 0) return KXERR_INTERNAL_ERROR;
  const int ns = sm->nsub;
  // The offsets' last entries are the totals over all sub-nodes; theta columns are not counted in
  // n.
  const int n = sm->col_off[static_cast<size_t>(ns)], m = sm->row_off[static_cast<size_t>(ns)];
  const bool later = sm->flags & NBD_M_LATER;
  const double infb = s->opt.infbnd;
  // The spare element keeps data() usable when n or m is 0.
  std::vector<double> cost(static_cast<size_t>(n) + 1, 0.0), lb(static_cast<size_t>(n) + 1, 0.0),
      ub(static_cast<size_t>(n) + 1, later ? infb : 1e30), rhs(static_cast<size_t>(m) + 1, 0.0);
  std::vector<char> ctype(static_cast<size_t>(n) + 1, 'C'), rtype(static_cast<size_t>(m) + 1, 'E');
  bool anyType = false;
  size_t count = 0;
  for (size_t j = 0; j < node->sub.size(); ++j) {
    const int r = node->sub_period[j];
    for (int c = t0; c <= r; ++c) count += static_cast<size_t>(st->blocks[sp_block_index(r, c)].nnz);
  }
  std::vector<Triple> ent;
  ent.reserve(count);
  std::vector<int> anc(static_cast<size_t>(st->nstages), -1);
  for (size_t j = 0; j < node->sub.size(); ++j) {
    const int k = node->sub[j], r = node->sub_period[j];
    double pk = 1.0;
    // The blocks are shared by all sub-nodes, so this call has to come before any of k's values
    // are read from them.
    rc = sp_set_node_outcomes(st, et, k, &pk);
    if (rc) return rc;
    // With pk 0.1 in a node of probability 0.4 the factor is 0.25, or -0.25 when objsense is -1. A
    // node of probability 0 gets zero costs.
    const double factor = st->objsense * (node->prob > 0 ? pk / node->prob : 0.0);
    // Climbs from k to the node's first period: with t0 = 1 and r = 3, anc[3] is k, anc[2] its
    // parent and anc[1] its grandparent. Slots above r may be left from an earlier sub-node, but
    // are not read.
    for (int q = k, t = r; t >= t0; --t) {
      anc[static_cast<size_t>(t)] = q;
      q = et->node_parent[q];
    }
    const int rowBase = sm->row_off[static_cast<size_t>(et->node_mark[k])];
    for (int c = t0; c <= r; ++c) {
      const StageBlock &b = st->blocks[sp_block_index(r, c)];
      // Rows belong to k, columns to its ancestor at period c, so siblings couple to the same
      // ancestor columns.
      const int colBase = sm->col_off[static_cast<size_t>(et->node_mark[anc[static_cast<size_t>(c)]])];
      // Only the diagonal block brings bounds, costs, types and right-hand sides; the coupling
      // blocks add just matrix entries.
      if (c == r) {
        for (int jj = 0; jj < b.ncols; ++jj) {
          const size_t q = static_cast<size_t>(colBase + jj);
          lb[q] = b.lb ? b.lb[jj] : 0.0;
          ub[q] = std::min(ub[q], b.ub ? b.ub[jj] : 1e30);
          cost[q] = factor * (b.cost ? b.cost[jj] : 0.0);
          if (b.col_type) {
            ctype[q] = b.col_type[jj];
            anyType = true;
          }
        }
        for (int i = 0; i < b.nrows; ++i) {
          rtype[static_cast<size_t>(rowBase + i)] = b.row_type ? b.row_type[i] : 'E';
          rhs[static_cast<size_t>(rowBase + i)] = b.rhs ? b.rhs[i] : 0.0;
        }
      }
      for (int e = 0; e < b.nnz; ++e) ent.push_back({colBase + b.ent_col[e], rowBase + b.ent_row[e], b.val[e]});
    }
  }
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  // Both passes over the blocks must see the same number of entries.
  if (ent.size() != count) return KXERR_INTERNAL_ERROR;
  if (later)
    for (int j = 0; j < n; ++j) {
      ub[static_cast<size_t>(j)] = std::min(ub[static_cast<size_t>(j)], infb);
      lb[static_cast<size_t>(j)] = std::max(lb[static_cast<size_t>(j)], -infb);
    }
  std::stable_sort(ent.begin(), ent.end(), [](const Triple &a, const Triple &b) { return a.col < b.col; });
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0), rows(ent.size() + 1, 0);
  std::vector<double> vals(ent.size() + 1, 0.0);
  for (size_t e = 0; e < ent.size(); ++e) {
    // Counts go one slot ahead, so the running sum below yields the starts: entries in columns 0,
    // 0, 2 with n = 3 give 0,2,0,1, then 0,2,2,3, column 1 being empty.
    ++starts[static_cast<size_t>(ent[e].col) + 1];
    rows[e] = ent[e].row;
    vals[e] = ent[e].val;
  }
  for (int j = 0; j < n; ++j) starts[static_cast<size_t>(j) + 1] += starts[static_cast<size_t>(j)];
  KXenv env = nullptr;
  rc = KXgetModelEnv(st->core ? st->core : s->model, &env);
  if (rc) return rc;
  // The model is created once per stage model; later loads reuse it.
  if (!sm->model) {
    sm->model = KXcreateModel(env, &rc);
    if (!sm->model) return rc ? rc : KXERR_INTERNAL_ERROR;
    (void)spc_copy_callbacks(sm->model, s->model);
    sm->model->chOrigin = 'C';
    mdl_mark_kept(sm->model);
    sm->model->nStocSubModel = 1;
    sm->model->pStocServed = s;
  }
  KXmodel md = sm->model;
  // The objective constant counts once, at the root; the node models minimise.
  const double c0 = node->et_node == 0 ? st->objsense * st->objconst : 0.0;
  rc = KXloadLPData(md, m, n, KX_MIN, c0, cost.data(), rhs.data(), rtype.data(), static_cast<int>(ent.size()),
                    starts.data(), nullptr, vals.data(), rows.data(), lb.data(), ub.data());
  if (!rc && anyType) {
    ctype[static_cast<size_t>(n)] = '\0';
    rc = KXloadVarType(md, ctype.data());
  }
  if (rc) return rc;
  if (node->nbuckets > 0) {
    const int b = node->nbuckets;
    // Theta columns start empty, with cost 1 and both bounds 0, at index n + bucket. nbd_add_cut
    // relies on that position and frees a column at its bucket's first cut.
    std::vector<int> beg(static_cast<size_t>(b) + 1, 0);
    std::vector<double> c(static_cast<size_t>(b), 1.0), z(static_cast<size_t>(b), 0.0);
    double dummy = 0.0;
    int idummy = 0;
    rc = KXaddVariables(md, b, nullptr, nullptr, beg.data(), nullptr, &dummy, &idummy, c.data(), z.data(), z.data());
    if (rc) return rc;
  }
  sm->nbuckets = node->nbuckets;
  sm->flags |= NBD_M_BUILT;
  if (node->flags & NBD_N_ELASTIC) {
    rc = nbd_make_elastic(node);
    if (rc) return rc;
  }
  // Loaded last, because a basis must fit the model's final columns and rows. It may be one that
  // nbd_share_basis copied from a neighbour.
  if ((node->flags & NBD_N_BASIS) && !node->cbasis.empty()) {
    rc = KXloadBasis(md, node->cbasis.data(), node->rbasis.data());
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

// Turns a failed vector allocation inside load into an error code.
int nbd_load_node_model(StocData *s, NbdNode *node) {
  if (!s || !node || !node->sm) return KXERR_INTERNAL_ERROR;
  try {
    return load(s, node);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
