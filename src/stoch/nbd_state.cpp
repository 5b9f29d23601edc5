// The state of a nested Benders node model: a node is activated in its (possibly
// shared) model with its own data, cut rows and basis; its right-hand sides carry the
// decisions of its ancestors; the cut rows of a node leave a shared model while other
// nodes use it.
#include <cmath>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "model/model.h"
#include "stoch/event_tree_ops.h"
#include "stoch/nbd.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

NbdContext *context(StocData *s) { return s ? static_cast<NbdContext *>(s->nbd_rec) : nullptr; }

// A saved basis is only a warm start, so one that is missing or no longer fits the model is
// skipped with 0, not reported. A basis of 7 rows is not loaded while the model has 5.
int load_saved_basis(NbdNode *n) {
  if (!(n->flags & NBD_N_BASIS) || n->cbasis.empty()) return 0;
  int rows = 0, cols = 0;
  int rc = nbd_node_model_size(n, &rows, &cols);
  if (rc) return rc;
  if (static_cast<int>(n->cbasis.size()) != cols || static_cast<int>(n->rbasis.size()) != rows) return 0;
  return KXloadBasis(n->sm->model, n->cbasis.data(), n->rbasis.data());
}

// The node of a shared model's stage that the model holds now, when it is another
// node than the one to be activated and still has its cut rows in the model: those
// rows leave the model before it is switched, or they would stay in the next node's
// model beside that node's own cuts.
int stash_loaded_node(StocData *s, const NbdNode *node) {
  const NbdContext *c = context(s);
  const NbdTree *tree = c ? c->tree : nullptr;
  if (!tree || node->stage < 0 || static_cast<size_t>(node->stage) >= tree->stage_first.size()) return 0;
  NbdNode *q = tree->stage_first[static_cast<size_t>(node->stage)];
  while (q && q->et_node != node->sm->loaded_node) q = q->next;
  if (!q || q == node || q->sm != node->sm || q->ncuts == 0) return 0;
  if (!(q->flags & NBD_N_STASH) || (q->flags & NBD_N_STASHED)) return 0;
  return nbd_stash_node_cuts(q);
}

}  // namespace

int nbd_block_cols(const NbdNode *node) { return node->sm->col_off[static_cast<size_t>(node->sm->nsub)] + node->nbuckets; }
// Cut rows are left out, so the result is also the row index of the node's first cut.
int nbd_block_rows(const NbdNode *node) { return node->sm->row_off[static_cast<size_t>(node->sm->nsub)]; }

int nbd_node_model_size(NbdNode *node, int *rows, int *cols) {
  if (!node || !node->sm || !node->sm->model) return KXERR_INTERNAL_ERROR;
  int rc = KXgetInfo(node->sm->model, KX_IINFO_NUM_CONS, rows);
  if (!rc) rc = KXgetInfo(node->sm->model, KX_IINFO_NUM_VARS, cols);
  return rc;
}

// An unbuilt model is loaded, a shared one that holds another node first gives up that node's cuts
// and then takes this node's data, and one that already holds the node is kept. Cuts the node had
// stashed go back last. The ancestors' part of the right-hand sides is not set here;
// nbd_solve_full does that next.
int nbd_activate(StocData *s, NbdNode *node) {
  NbdStageModel *sm = node->sm;
  if (!sm) return KXERR_INTERNAL_ERROR;
  int rc = 0;
  if (!(sm->flags & NBD_M_BUILT)) {
    if (NbdContext *c = context(s)) ++c->loads;
    sm->loaded_node = node->et_node;
    rc = nbd_load_node_model(s, node);
  } else if (sm->loaded_node != node->et_node && (sm->flags & NBD_M_SHARED)) {
    rc = stash_loaded_node(s, node);
    if (!rc) rc = nbd_switch_node_data(s, node);
  }
  if (rc) return rc;
  sm->loaded_node = node->et_node;
  if (node->flags & NBD_N_STASHED) {
    rc = nbd_restore_node_cuts(node);
    // The switch could not load a basis that covers the cut rows, because they were not yet in the
    // model; the sizes agree only now.
    if (!rc) rc = load_saved_basis(node);
  }
  return rc;
}

// Subtracts from rhs what the decisions x of one ancestor contribute to each sub-node's rows. It
// adds to rhs and size and never clears them, so the caller zeroes both once and then calls it for
// each ancestor. node_mark must give each sub-node's position within its own node, which picks the
// row and column offsets.
int nbd_ancestor_rhs_terms(StocData *s, NbdNode *node, NbdNode *anc, const double *x, double *rhs, double *size) {
  StocStruct *st = &s->stoc;
  EventTree *et = &s->tree;
  const NbdStageModel *sm = node->sm, *am = anc->sm;
  int a0 = 0;
  int rc = sp_node_stage(st, et, anc->et_node, &a0);
  if (rc) return rc;
  const int a1 = a0 + anc->periods - 1;
  for (size_t j = 0; j < node->sub.size(); ++j) {
    const int k = node->sub[j], t = node->sub_period[j];
    rc = sp_set_node_outcomes(st, et, k, nullptr);
    if (rc) return rc;
    const int rowBase = sm->row_off[static_cast<size_t>(et->node_mark[k])];
    int a = k;
    // Climbs from the sub-node to the ancestor's last period. With an ancestor over periods 0 to 1
    // and a sub-node at period 3, two steps reach period 1, and the loop below then takes periods
    // 1 and 0.
    for (int p = t; p > a1; --p) a = et->node_parent[a];
    for (int tp = a1; tp >= a0; --tp) {
      const StageBlock &b = st->blocks[sp_block_index(t, tp)];
      const int colBase = am->col_off[static_cast<size_t>(et->node_mark[a])];
      for (int e = 0; e < b.nnz; ++e) {
        const double term = b.val[e] * x[colBase + b.ent_col[e]];
        rhs[rowBase + b.ent_row[e]] -= term;
        if (size) size[rowBase + b.ent_row[e]] += std::fabs(term);
      }
      a = et->node_parent[a];
    }
    // The sub-node's own right-hand side goes in with the parent's call alone; added for every
    // ancestor, it would count several times.
    if (anc == node->parent) {
      const StageBlock &d = st->blocks[sp_block_index(t, t)];
      for (int i = 0; i < d.nrows && d.rhs; ++i) {
        rhs[rowBase + i] += d.rhs[i];
        if (size) size[rowBase + i] += std::fabs(d.rhs[i]);
      }
    }
  }
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  return 0;
}

// Together with nbd_set_node_rhs this recurses up the tree: the right-hand side needs the
// ancestors' points, and an ancestor without one is solved here first. The root has no parent,
// gets no update and so ends the recursion.
int nbd_solve_full(StocData *s, NbdNode *node, int *outcome) {
  *outcome = 0;
  int rc = nbd_activate(s, node);
  if (!rc && node->parent) rc = nbd_set_node_rhs(s, node);
  if (!rc) rc = nbd_check_status(s, node, outcome);
  return rc;
}

int nbd_set_node_rhs(StocData *s, NbdNode *node) {
  if (NbdContext *c = context(s)) ++c->rhs_updates;
  if (!node->sm || node->sm->loaded_node != node->et_node) return KXERR_INTERNAL_ERROR;
  const int m = nbd_block_rows(node);
  std::vector<double> rhs(static_cast<size_t>(m) + 1, 0.0), size(static_cast<size_t>(m) + 1, 0.0);
  for (NbdNode *a = node->parent; a; a = a->parent) {
    // An ancestor that has a point is used as it stands, even if it is not current; only one with
    // neither flag is solved.
    if (!(a->flags & NBD_N_PRIMAL) && (a->flags & NBD_N_CURRENT) != NBD_N_CURRENT) {
      int outcome = 0;
      const int rc = nbd_solve_full(s, a, &outcome);
      if (rc) return rc;
      // The ancestor's solve may have switched a model this node shares.
      if (node->sm->loaded_node != node->et_node) return KXERR_INTERNAL_ERROR;
    }
    if (a->primal.empty()) return KXERR_INTERNAL_ERROR;
    const int rc = nbd_ancestor_rhs_terms(s, node, a, a->primal.data(), rhs.data(), size.data());
    if (rc) return rc;
  }
  // rhs_size adds up the magnitudes of the terms, so cancellation stays visible: a right-hand side
  // of 5 less a term of 3 gives 2 in rhs but 8 here.
  node->rhs_size = 0.0;
  for (int i = 0; i < m; ++i) node->rhs_size += size[static_cast<size_t>(i)];
  std::vector<int> idx(static_cast<size_t>(m) + 1);
  std::iota(idx.begin(), idx.end(), 0);
  if (m > 0) {
    const int rc = KXmodifyRHS(node->sm->model, m, idx.data(), rhs.data());
    if (rc) return rc;
  }
  // The old solution belongs to the former right-hand side and is dropped; the basis flag stays,
  // so the saved basis can still start the next solve.
  node->primal.clear();
  node->dual.clear();
  node->flags &= ~(NBD_N_CURRENT | NBD_N_UBVALID | NBD_N_PRIMAL | NBD_N_DUAL);
  return 0;
}

// Copies the cuts into a store, then deletes their rows, then hands the store to the node; in this
// order a failed copy leaves the model untouched. Until the node takes the store over, each error
// path has to delete it. The model must hold this node, or another node's rows would be taken.
int nbd_stash_node_cuts(NbdNode *node) {
  if (!node->sm || node->sm->loaded_node != node->et_node) return KXERR_INTERNAL_ERROR;
  if (node->ncuts <= 0) return 0;
  KXmodel m = node->sm->model;
  const int br = nbd_block_rows(node);
  int rows = 0, cols = 0;
  int rc = nbd_node_model_size(node, &rows, &cols);
  if (rc) return rc;
  NbdCutStore *store = new (std::nothrow) NbdCutStore;
  if (!store) return KXERR_NOT_ENOUGH_MEMORY;
  try {
    // starts has one entry more than there are cuts: cuts with 3 and 2 entries give 0, 3, 5.
    store->starts.push_back(0);
    std::vector<int> idx(static_cast<size_t>(cols) + 1);
    std::vector<double> val(static_cast<size_t>(cols) + 1), b(static_cast<size_t>(rows) + 1);
    rc = KXgetLPData(m, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    for (int i = 0; !rc && i < node->ncuts; ++i) {
      char type = 0;
      double rhs = 0.0;
      int nnz = 0;
      rc = KXgetLPConstraintDatai(m, br + i, &type, &rhs, &nnz, idx.data(), val.data());
      if (rc) break;
      store->cols.insert(store->cols.end(), idx.begin(), idx.begin() + nnz);
      store->vals.insert(store->vals.end(), val.begin(), val.begin() + nnz);
      store->starts.push_back(static_cast<int>(store->cols.size()));
      store->rhs.push_back(b[static_cast<size_t>(br + i)]);
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    delete store;
    return rc;
  }
  if (rows > br) {
    if (rows != br + node->ncuts) {
      delete store;
      return KXERR_INTERNAL_ERROR;
    }
    std::vector<int> del(static_cast<size_t>(node->ncuts));
    std::iota(del.begin(), del.end(), br);
    rc = KXdeleteConstraints(m, node->ncuts, del.data());
    // Without cut rows nothing holds the theta columns, so they are fixed at 0 until the cuts
    // return.
    if (!rc && node->nbuckets > 0) {
      const int nb = node->nbuckets, base = nbd_block_cols(node) - nb;
      std::vector<int> th(static_cast<size_t>(nb));
      std::iota(th.begin(), th.end(), base);
      std::vector<double> z(static_cast<size_t>(nb), 0.0);
      rc = KXmodifyLowerBounds(m, nb, th.data(), z.data());
      if (!rc) rc = KXmodifyUpperBounds(m, nb, th.data(), z.data());
    }
    if (rc) {
      delete store;
      return rc;
    }
  }
  delete node->stash;
  node->stash = store;
  node->flags |= NBD_N_STASHED;
  return 0;
}

// Appends the stored cuts after the block rows, so that cut i is again in row br + i, where
// nbd_stash_node_cuts looks for it. The model must already hold the node's data and no cut rows.
// The store is freed only on success.
int nbd_restore_node_cuts(NbdNode *node) {
  if (!(node->flags & NBD_N_STASHED) || !node->stash) return KXERR_INTERNAL_ERROR;
  NbdCutStore *st = node->stash;
  KXmodel m = node->sm->model;
  const int n = static_cast<int>(st->rhs.size());
  int rc = 0;
  if (n > 0) {
    std::string types(static_cast<size_t>(n), 'G');
    double dv = 0.0;
    int di = 0;
    rc = KXaddConstraints(m, n, types.c_str(), nullptr, st->starts.data(), st->vals.empty() ? &dv : st->vals.data(),
                          st->cols.empty() ? &di : st->cols.data(), st->rhs.data());
  }
  const int base = nbd_block_cols(node) - node->nbuckets;
  for (int b = 0; !rc && b < node->nbuckets; ++b) {
    const int j = base + b;
    // Only a bucket with a cut gets a free theta: bucket_cut of 1 and 0 gives one column from
    // -1e30 to 1e30 and one fixed at 0.
    const bool cut = node->bucket_cut[static_cast<size_t>(b)] != 0;
    const double u = cut ? 1e30 : 0.0, l = cut ? -1e30 : 0.0;
    rc = KXmodifyUpperBounds(m, 1, &j, &u);
    if (!rc) rc = KXmodifyLowerBounds(m, 1, &j, &l);
  }
  if (rc) return rc;
  delete node->stash;
  node->stash = nullptr;
  node->flags &= ~NBD_N_STASHED;
  return 0;
}

// Overwrites in place what differs between the nodes of a stage: costs, bounds and stochastic
// coefficients. The node must have the sub-node layout the model was built for. Changes are
// collected first and applied afterwards, as the blocks hold one sub-node's outcomes at a time.
int nbd_switch_node_data(StocData *s, NbdNode *node) {
  if (NbdContext *c = context(s)) ++c->switches;
  NbdStageModel *sm = node->sm;
  KXmodel m = sm->model;
  int rc = 0;
  if (sm->flags & NBD_M_ELASTIC) {
    rc = nbd_leave_elastic(node);
    if (rc) return rc;
  }
  StocStruct *st = &s->stoc;
  EventTree *et = &s->tree;
  std::vector<int> cidx;
  std::vector<double> cval;
  std::vector<int> bidx;
  std::vector<double> blo, bup;
  struct Entry {
    int row, col;
    double v;
  };
  std::vector<Entry> ents;
  const bool deterministic = sm->flags & NBD_M_DETERMINISTIC;
  std::vector<int> anc(static_cast<size_t>(st->nstages), -1);
  int t0 = 0;
  rc = sp_node_stage(st, et, node->et_node, &t0);
  if (rc) return rc;
  for (size_t j = 0; j < node->sub.size(); ++j) {
    const int k = node->sub[j], t = node->sub_period[j];
    double pk = 1.0;
    rc = sp_set_node_outcomes(st, et, k, &pk);
    if (rc) return rc;
    // r is the sub-node's share of the node: 0.125 within a node of 0.5 gives 0.25, and a cost of
    // 8 enters as 2 for an objsense of 1. A node of probability 0 gets zero costs.
    const double r = node->prob > 0 ? pk / node->prob : 0.0;
    const int pos = et->node_mark[k];
    const int colBase = sm->col_off[static_cast<size_t>(pos)], rowBase = sm->row_off[static_cast<size_t>(pos)];
    const StageBlock &d = st->blocks[sp_block_index(t, t)];
    // Costs are weighted by the sub-node's probability within the node, which differs
    // between nodes of a stage whenever the tree is not made of independent events.
    for (int c = 0; c < d.ncols; ++c) {
      cidx.push_back(colBase + c);
      cval.push_back((d.cost ? d.cost[c] : 0.0) * st->objsense * r);
    }
    // Bounds and coefficients of a deterministic model are the same for every node; only the cost
    // weights can differ.
    if (deterministic) continue;
    for (int c = 0; c < d.ncols; ++c) {
      bidx.push_back(colBase + c);
      blo.push_back(d.lb ? d.lb[c] : 0.0);
      bup.push_back(d.ub ? d.ub[c] : 1e30);
    }
    for (int q = k, p = t; p >= t0; --p) {
      anc[static_cast<size_t>(p)] = q;
      q = et->node_parent[q];
    }
    for (int tp = t0; tp <= t; ++tp) {
      const int bi = sp_block_index(t, tp);
      const StageBlock &b = st->blocks[bi];
      const int cb = sm->col_off[static_cast<size_t>(et->node_mark[anc[static_cast<size_t>(tp)]])];
      if (st->pair_stoc) {
        const StocTripleList &l = st->pair_stoc[bi];
        for (int e = 0; e < l.count; ++e) {
          const int q = l.idx[e];
          ents.push_back({rowBase + b.ent_row[q], cb + b.ent_col[q], b.val[q]});
        }
      }
    }
  }
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  if (sm->flags & NBD_M_LATER) {
    const double infb = s->opt.infbnd;
    for (size_t i = 0; i < bidx.size(); ++i) {
      if (bup[i] > infb) bup[i] = infb;
      if (blo[i] < -infb) blo[i] = -infb;
    }
  }
  if (!bidx.empty()) {
    rc = KXmodifyUpperBounds(m, static_cast<int>(bidx.size()), bidx.data(), bup.data());
    if (!rc) rc = KXmodifyLowerBounds(m, static_cast<int>(bidx.size()), bidx.data(), blo.data());
  }
  if (!rc && !cidx.empty()) rc = KXmodifyObjective(m, static_cast<int>(cidx.size()), cidx.data(), cval.data());
  for (size_t e = 0; !rc && e < ents.size(); ++e) rc = KXmodifyAj(m, ents[e].col, 1, &ents[e].row, &ents[e].v);
  if (rc) return rc;
  sm->loaded_node = node->et_node;
  if (node->flags & NBD_N_ELASTIC) {
    rc = nbd_make_elastic(node);
    if (rc) return rc;
  }
  return load_saved_basis(node);
}
