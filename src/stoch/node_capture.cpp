// The results of a solved node model copied into its node record: basis, objective,
// primal and dual values (for the stage-block decomposition also reduced costs and the
// extreme ray of an unbounded model), the solution flags and how far the point moved.
// Nested Benders scatters every solve into the record's per-node arrays; the
// stage-block decomposition does so once at the end.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "stoch/nbd.h"
#include "stoch/node_solve.h"
#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"

// Has to run before the captures, which write into these arrays. Each array holds two parts:
// node_primal the nc primal values and then the nr slacks, node_dual the nr duals and then the nc
// reduced costs. With nc 4 and nr 3 the slacks begin at 4 and the reduced costs at 3.
int node_size_solution_arrays(StocData *s) {
  int nc = 0, nr = 0;
  int rc = sp_get_info(s, 2230, -1, &nc);
  if (!rc) rc = sp_get_info(s, 2232, -1, &nr);
  if (rc) return rc;
  const int need = nc + nr > 0 ? nc + nr : 1;
  for (SpWork<double> *w : {&s->node_primal, &s->node_dual}) {
    if (!w->data || w->count < need) {
      if (sp_grow(&w->data, w->data ? w->count : 0, need)) return KXERR_NOT_ENOUGH_MEMORY;
      w->count = need;
    }
  }
  // Growing can move the arrays, so these inner pointers are set anew on each call.
  s->node_slack = s->node_primal.data + nc;
  s->node_redcost = s->node_dual.data + nr;
  return 0;
}

namespace {

// Adds up relative changes, with a divisor of at least 1 so that small old values do not blow them
// up: 10 to 12 and 0.5 to 0.7 give 0.2 + 0.2 = 0.4. If either vector is empty the result is 0.
double change_of(const std::vector<double> &old, const std::vector<double> &now, int n) {
  double sum = 0.0;
  for (int j = 0; j < n && j < static_cast<int>(old.size()) && j < static_cast<int>(now.size()); ++j)
    sum += std::fabs(old[static_cast<size_t>(j)] - now[static_cast<size_t>(j)]) /
           std::max(std::fabs(old[static_cast<size_t>(j)]), 1.0);
  return sum;
}

// Copies each sub-node's slice of the node's vectors to that sub-node's place in the host arrays.
// The slices are found through node_mark and the model's offsets, so theta columns and cut rows
// are not copied.
int nbd_scatter(StocData *s, NbdNode *node, const std::vector<double> &slack, const std::vector<double> &dj) {
  const NbdStageModel *sm = node->sm;
  EventTree *et = &s->tree;
  // Node models minimise (costs times the objective sense): the duals and reduced costs
  // handed to the host are those of the program's own sense, as the deterministic
  // equivalent gives them.  The node keeps its own values for the cuts.
  const double sense = s->stoc.objsense == KX_MAX ? -1.0 : 1.0;
  const auto signed_copy = [sense](std::vector<double>::const_iterator from, int n, double *to) {
    for (int q = 0; q < n; ++q) to[q] = sense * from[q];
  };
  for (int k : node->sub) {
    int period = 0, cpos = 0, rpos = 0, nc = 0, nr = 0;
    int rc = sp_get_info(s, 2219, k, &period);
    if (!rc) rc = sp_get_info(s, 2228, k, &cpos);
    if (!rc) rc = sp_get_info(s, 2229, k, &rpos);
    if (!rc) rc = sp_get_info(s, 2242, period, &nc);
    if (!rc) rc = sp_get_info(s, 2243, period, &nr);
    if (rc) return rc;
    const int j = et->node_mark[k];
    const int c0 = sm->col_off[static_cast<size_t>(j)], r0 = sm->row_off[static_cast<size_t>(j)];
    nc = sm->col_off[static_cast<size_t>(j) + 1] - c0;
    nr = sm->row_off[static_cast<size_t>(j) + 1] - r0;
    if (!s->node_primal.data || !s->node_dual.data) return KXERR_INTERNAL_ERROR;
    std::copy(node->primal.begin() + c0, node->primal.begin() + c0 + nc, s->node_primal.data + cpos);
    signed_copy(node->dual.begin() + r0, nr, s->node_dual.data + rpos);
    // Slacks keep their sign, unlike duals and reduced costs. An empty vector means the solver
    // gave none, and the array is left as it was.
    if (s->node_slack && !slack.empty())
      std::copy(slack.begin() + r0, slack.begin() + r0 + nr, s->node_slack + rpos);
    if (s->node_redcost && !dj.empty()) signed_copy(dj.begin() + c0, nc, s->node_redcost + cpos);
  }
  return 0;
}

// The model must still hold this node and have exactly the expected size. Both are checked before
// the old record is touched, so that a wrong model leaves it intact. The host arrays are filled
// from the record only after it is complete.
int nbd_capture(StocData *s, NbdNode *node) {
  NbdStageModel *sm = node->sm;
  if (!sm || sm->loaded_node != node->et_node || !sm->model) return KXERR_INTERNAL_ERROR;
  KXmodel m = sm->model;
  const int own = sm->col_off[static_cast<size_t>(sm->nsub)];
  const bool elastic = sm->flags & NBD_M_ELASTIC;
  const int br = sm->row_off[static_cast<size_t>(sm->nsub)];
  // Theta columns follow the block, and an elastic model has two more columns per block row: 10
  // block columns, 2 buckets and 4 rows make 10 + 2 + 8 = 20.
  const int n = own + node->nbuckets + (elastic ? 2 * br : 0), rows = br + node->ncuts;
  const bool mipRoot = node->et_node == 0 && s->results.model_class != 10;
  // The solution calls write as many entries as the model has, whatever the record
  // expects.
  int mr = 0, mc = 0;
  int rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &mr);
  if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &mc);
  if (rc) return rc;
  if (mr != rows || mc != n) return KXERR_INTERNAL_ERROR;
  std::vector<double> old;
  old.swap(node->primal);
  node->cbasis.assign(static_cast<size_t>(n) + 1, 0);
  node->rbasis.assign(static_cast<size_t>(rows) + 1, 0);
  node->dual.assign(static_cast<size_t>(rows) + 1, 0.0);
  node->primal.assign(static_cast<size_t>(n) + 1, 0.0);
  (void)KXgetBasis(m, node->cbasis.data(), node->rbasis.data());
  // The spare entry only keeps the buffers non-empty; load_saved_basis compares exact lengths, so
  // it has to go.
  node->cbasis.resize(static_cast<size_t>(n));
  node->rbasis.resize(static_cast<size_t>(rows));
  rc = KXgetDualSolution(m, node->dual.data());
  // An integer root may have no duals, so a failure is accepted there and nowhere else.
  if (rc && !mipRoot) return rc;
  rc = mipRoot ? KXgetMIPPrimalSolution(m, node->primal.data()) : KXgetPrimalSolution(m, node->primal.data());
  if (rc) return rc;
  node->flags &= ~NBD_N_UNCHANGED;
  // A node counts as unchanged only if it had a valid point before. nbd_set_node_rhs clears
  // NBD_N_PRIMAL, so the first solve after a new right-hand side is not taken as unchanged. Theta
  // columns are left out of the comparison.
  if ((node->flags & NBD_N_PRIMAL) && change_of(old, node->primal, own) < s->opt.nbd_tol)
    node->flags |= NBD_N_UNCHANGED;
  rc = KXgetInfo(m, mipRoot ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, &node->obj);
  if (rc) return rc;
  std::vector<double> slack(static_cast<size_t>(rows) + 1, 0.0), dj(static_cast<size_t>(n) + 1, 0.0);
  if (KXgetSlacks(m, slack.data())) slack.clear();
  if (mipRoot || KXgetReducedCosts(m, dj.data())) dj.clear();
  node->rest_ok = false;
  if (!dj.empty()) {
    std::vector<double> b(static_cast<size_t>(rows) + 1, 0.0);
    double c0 = 0.0;
    if (KXgetLPData(m, nullptr, &c0, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr) == 0) {
      // By duality the objective is the constant plus reduced costs times x plus duals times
      // right-hand sides. rest takes all of it but the block rows' part, which varies with the
      // ancestors' decisions. A constant of 1, reduced-cost terms of 2, cut rows of 3 and block
      // rows of 4 give a rest of 6 and, with the 4 added, the objective 10.
      double rest = c0, size = std::fabs(c0), blockTerms = 0.0;
      for (int j = 0; j < n; ++j) {
        const double t = dj[static_cast<size_t>(j)] * node->primal[static_cast<size_t>(j)];
        rest += t;
        size += std::fabs(t);
      }
      for (int i = 0; i < rows; ++i) {
        const double t = node->dual[static_cast<size_t>(i)] * b[static_cast<size_t>(i)];
        (i < br ? blockTerms : rest) += t;
        size += std::fabs(t);
      }
      // The split is only as good as the reduced costs: when they and the duals do not
      // add up to the objective beyond round-off, the cuts take the objective itself.
      if (std::fabs(rest + blockTerms - node->obj) <= 1e-9 * std::max(size, 1.0)) {
        node->rest = rest;
        node->rest_ok = true;
      }
    }
  }
  rc = nbd_scatter(s, node, slack, dj);
  if (rc) return rc;
  node->flags |= NBD_N_BASIS | NBD_N_CURRENT | NBD_N_PRIMAL | NBD_N_DUAL;
  node->flags &= ~NBD_N_CHANGED;
  // An elastic model's objective is not the node's cost, so the upper bound is put at 1e30, which
  // stands for none.
  if (elastic) {
    node->ub = 1e30;
    node->flags |= NBD_N_UBVALID | NBD_N_ELASTIC;
  } else {
    // With no later periods there is no theta estimate in the objective, so it is itself an upper
    // bound; for other nodes ub is not touched here.
    if (!(sm->flags & NBD_M_LATER)) {
      node->ub = node->obj;
      node->flags |= NBD_N_UBVALID;
    }
    node->flags &= ~NBD_N_ELASTIC;
  }
  node->flags &= ~NBD_N_OPEN;
  // One bucket without a cut keeps the node open: bucket_cut of 1, 0 sets the flag, while a node
  // without buckets is not open.
  for (int c : node->bucket_cut)
    if (!c) node->flags |= NBD_N_OPEN;
  return 0;
}

}  // namespace

// Turns a failed vector allocation into an error code, so that callers need no handler for it.
int nbd_capture_solution(StocData *s, NbdNode *node) {
  try {
    return nbd_capture(s, node);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

int sbd_capture(StocData *s, SbdNode *node) {
  SbdBlockModel *bm = node->bm;
  // This status ends the capture with 0 and leaves the node's record as it was. bm may be null
  // here, hence the test before its use.
  if (node->status == 12) {
    if (bm) bm->flags |= SBD_M_UNRESOLVED;
    return 0;
  }
  if (!bm || bm->stage != node->stage || !bm->model) return KXERR_INTERNAL_ERROR;
  KXmodel m = bm->model;
  int n = 0, rows = 0;
  int rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  if (rc) return rc;
  const bool mip = sbd_mip_root(s, node);
  std::vector<double> old;
  old.swap(node->primal);
  // A ray from an earlier unbounded solve must not outlive it; it is filled again below only if
  // the model is unbounded.
  node->ray.clear();
  node->dual.assign(static_cast<size_t>(rows) + 1, 0.0);
  node->primal.assign(static_cast<size_t>(n) + 1, 0.0);
  node->redcost.assign(static_cast<size_t>(n) + 1, 0.0);
  node->cbasis.assign(static_cast<size_t>(n) + 1, 0);
  node->rbasis.assign(static_cast<size_t>(rows) + 1, 0);
  (void)KXgetBasis(m, node->cbasis.data(), node->rbasis.data());
  rc = KXgetInfo(m, mip ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, &node->obj);
  // At an integer root neither duals nor reduced costs are read; both vectors keep the zeros
  // assigned above, which sbd_export_solution passes on.
  if (!rc && !mip) rc = KXgetDualSolution(m, node->dual.data());
  if (!rc) rc = mip ? KXgetMIPPrimalSolution(m, node->primal.data()) : KXgetPrimalSolution(m, node->primal.data());
  if (!rc && !mip) rc = KXgetReducedCosts(m, node->redcost.data());
  int st = 0;
  if (!rc) rc = KXgetInfo(m, mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, &st);
  if (rc) return rc;
  const StageBlock &d = s->stoc.blocks[sp_block_index(node->stage, node->stage)];
  if (st == KX_STATUS_UNBOUNDED) {
    if (mip) return KXERR_INFORMATION_NOT_AVAILABLE;
    node->ray.assign(static_cast<size_t>(n) + 1, 0.0);
    int idx = 0;
    rc = KXgetExtremeRay(m, &idx, node->ray.data(), nullptr);
    if (rc) return rc;
    node->ray_cost = 0.0;
    // Only the stage's own columns count, not those after them: costs of 2 and -3 on a ray of 1, 1
    // give -1.
    for (int j = 0; j < d.ncols; ++j) node->ray_cost += (d.cost ? d.cost[j] : 0.0) * node->ray[static_cast<size_t>(j)];
  }
  node->flags &= ~SBD_N_UNCHANGED;
  if (node->flags & SBD_N_SOLVED) {
    node->change = change_of(old, node->primal, d.ncols);
    if (node->change < s->opt.nbd_tol) node->flags |= SBD_N_UNCHANGED;
  }
  node->flags |= SBD_N_READ | SBD_N_OBJ | SBD_N_PRIMAL | SBD_N_SOLVED | SBD_N_DUALS;
  node->flags &= ~SBD_N_CUTS_ADDED;
  if (bm->flags & SBD_M_PHASE1) {
    node->upper = 1e30;
    node->flags |= SBD_N_UBVALID | SBD_N_PHASE1;
  } else {
    // A node without children has no later cost to estimate, so its objective is an upper bound as
    // well.
    if (node->nchildren == 0) {
      node->upper = node->obj;
      node->flags |= SBD_N_UBVALID;
    }
    node->flags &= ~SBD_N_PHASE1;
  }
  node->flags &= ~SBD_N_OPEN;
  for (int a : node->aux_active)
    if (!a) node->flags |= SBD_N_OPEN;
  return 0;
}

}  // namespace

int sbd_capture_solution(StocData *s, SbdNode *node) {
  try {
    return sbd_capture(s, node);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// The root's primal and dual values come from its record, its slacks and all of the children's
// values straight from the models. So the models must still hold their last solves, and
// node_size_solution_arrays must have run. Root values go to the start of the arrays; each child's
// place is looked up by its stage.
int sbd_export_solution(StocData *s, SbdNode *root, int *status) {
  int C0 = 0, R0 = 0;
  int rc = sp_get_info(s, 2242, 0, &C0);
  if (!rc) rc = sp_get_info(s, 2243, 0, &R0);
  if (rc) return rc;
  if (!s->node_primal.data || !s->node_dual.data || !root->bm || !root->bm->model) return KXERR_INTERNAL_ERROR;
  KXmodel m = root->bm->model;
  const bool mip = sbd_mip_root(s, root);
  try {
    // KXgetSlacks writes an entry for each row of the model, cuts included, so the buffer covers
    // more than the R0 rows copied out.
    std::vector<double> w(static_cast<size_t>(std::max(R0 + root->ncuts, root->nchildren + C0)) + 1, 0.0);
    for (int j = 0; j < C0 && j < static_cast<int>(root->primal.size()); ++j) s->node_primal.data[j] = root->primal[static_cast<size_t>(j)];
    // At an integer root the slacks are those of the incumbent, computed from the rows.
    if (!mip && KXgetSlacks(m, w.data()) == 0 && s->node_slack) std::copy(w.begin(), w.begin() + R0, s->node_slack);
    // Block models minimise (costs times the objective sense): the duals and reduced
    // costs handed to the host are those of the program's own sense, as nested Benders
    // and the deterministic equivalent give them.  The nodes keep their own values.
    const double sense = s->stoc.objsense == KX_MAX ? -1.0 : 1.0;
    const auto signed_copy = [sense](const double *from, int n, double *to) {
      for (int q = 0; q < n; ++q) to[q] = sense * from[q];
    };
    if (!root->dual.empty()) signed_copy(root->dual.data(), std::min(R0, static_cast<int>(root->dual.size())), s->node_dual.data);
    if (!root->redcost.empty() && s->node_redcost)
      signed_copy(root->redcost.data(), std::min(C0, static_cast<int>(root->redcost.size())), s->node_redcost);
    rc = KXgetInfo(m, mip ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, status);
    if (!rc) rc = KXgetInfo(m, mip ? KX_DINFO_MIP_PFEAS : KX_DINFO_PINFEAS, &s->results.pinfeas);
    if (!rc) {
      if (mip) s->results.dinfeas = 0.0;
      else rc = KXgetInfo(m, KX_DINFO_DINFEAS, &s->results.dinfeas);
    }
    if (rc) return rc;
    for (SbdNode *c : root->children) {
      int cpos = 0, rpos = 0;
      rc = sp_get_info(s, 2228, c->stage, &cpos);
      if (!rc) rc = sp_get_info(s, 2229, c->stage, &rpos);
      if (rc) return rc;
      KXmodel cm = c->bm ? c->bm->model : nullptr;
      if (!cm) return KXERR_INTERNAL_ERROR;
      // Read through buffers of the child model's own size: only the stage's columns
      // and rows go into the per-node arrays.
      int nc = 0, nr = 0, cn = 0, cr = 0;
      rc = sp_get_info(s, 2242, c->stage, &nc);
      if (!rc) rc = sp_get_info(s, 2243, c->stage, &nr);
      if (!rc) rc = KXgetInfo(cm, KX_IINFO_NUM_VARS, &cn);
      if (!rc) rc = KXgetInfo(cm, KX_IINFO_NUM_CONS, &cr);
      if (rc) return rc;
      std::vector<double> x(static_cast<size_t>(cn) + 1), y(static_cast<size_t>(cr) + 1), sl(static_cast<size_t>(cr) + 1),
          dj(static_cast<size_t>(cn) + 1);
      rc = KXgetPrimalSolution(cm, x.data());
      if (!rc) rc = KXgetDualSolution(cm, y.data());
      if (!rc) rc = KXgetSlacks(cm, sl.data());
      if (!rc) rc = KXgetReducedCosts(cm, dj.data());
      if (rc) return rc;
      // The copies stay within what the child model delivered, should it have fewer columns or
      // rows than the stage.
      nc = std::min(nc, cn);
      nr = std::min(nr, cr);
      std::copy(x.begin(), x.begin() + nc, s->node_primal.data + cpos);
      signed_copy(y.data(), nr, s->node_dual.data + rpos);
      if (s->node_slack) std::copy(sl.begin(), sl.begin() + nr, s->node_slack + rpos);
      if (s->node_redcost) signed_copy(dj.data(), nc, s->node_redcost + cpos);
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
