// One round of nested Benders decomposition: the nodes of a stage are solved, the next
// stage below them, an infeasible child cuts off its parent with a feasibility cut, and
// on the way back every node gets its upper bound and the optimality cuts of the
// buckets whose children are not yet approximated well enough.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "stoch/event_tree_ops.h"
#include "stoch/nbd.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
// A coefficient no larger than this many units in the last place of its terms' sum of
// magnitudes is what their cancellation leaves of a zero.
constexpr double kCancelUlps = 16.0;

NbdContext *context(StocData *s) { return s ? static_cast<NbdContext *>(s->nbd_rec) : nullptr; }

// Feasibility cuts in a row that leave their node's point unchanged before the pass
// tightens the node's feasibility tolerance, or gives up when it is at its floor.
constexpr int kMaxStuckFeasCuts = 20;
constexpr double kMinFeasTol = 1e-9;

bool current(const NbdNode *n) { return (n->flags & NBD_N_CURRENT) == NBD_N_CURRENT; }

int own_cols(const NbdNode *n) { return n->sm->col_off[static_cast<size_t>(n->sm->nsub)]; }

// A node's cut rows are set aside when it has some and its model holds it; a node
// passed over while its shared model holds another node has none of its rows there
// (activation stashed them before the switch).
int stash_if_due(NbdNode *n) {
  if (!(n->flags & NBD_N_STASH) || (n->flags & NBD_N_STASHED) || n->ncuts == 0) return 0;
  if (n->sm && n->sm->loaded_node != n->et_node) return 0;
  return nbd_stash_node_cuts(n);
}

// The activation and right-hand sides of a node, then its solve.
int solve_node(StocData *s, NbdNode *n, int *outcome, int *solveErr) {
  *outcome = 0;
  *solveErr = 0;
  int rc = nbd_activate(s, n);
  if (!rc && n->parent) rc = nbd_set_node_rhs(s, n);
  if (rc) return rc;
  *solveErr = nbd_check_status(s, n, outcome);
  return 0;
}

int solve_strict(StocData *s, NbdNode *n) {
  int outcome = 0;
  return nbd_solve_full(s, n, &outcome);
}

// Solves a node that is not current, for a pass that reads its values.  A solve that
// leaves the node unresolved (its model gave no usable status, so nothing was
// captured) keeps the values of an earlier point: a cut or a bound made from them is
// wrong, and such a cut is due again in every round, so that the rounds never end.
// A node still not current after its solve therefore ends the pass with 2331.
int solve_current(StocData *s, NbdNode *n) {
  if (current(n)) return 0;
  const int rc = solve_strict(s, n);
  if (rc) return rc;
  return current(n) ? 0 : KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
}

// Solves a node that is not current again, for a pass that needs its primal values:
// a failure or a missing point is an internal error, but the host's stop request and
// a limit the host set end the pass with their codes.
int resolve_for_primal(StocData *s, NbdNode *n) {
  if (current(n)) return 0;
  const int rc = solve_strict(s, n);
  if (rc == KXERR_USER_INTERRUPT || root_limit_reached(rc)) return rc;
  return rc || !(n->flags & NBD_N_PRIMAL) ? KXERR_INTERNAL_ERROR : 0;
}

// A node's objective bounds its true cost from below only when every theta column is
// bounded by a cut; before its first cut a theta column is held at 0.
bool objective_bounds_cost(const NbdNode *n) {
  for (int b = 0; b < n->nbuckets; ++b)
    if (static_cast<size_t>(b) >= n->bucket_cut.size() || !n->bucket_cut[static_cast<size_t>(b)]) return false;
  return true;
}

// Whether a node's point (values x, bucket value th) violates the cut by more than the
// margin that makes a cut due.  The cut row reads coef·x + theta >= rhs, where rhs is
// the constant, or the constant plus coef·x when the constant was taken at the point.
bool cuts_off(const NbdCut &cut, const std::vector<double> &x, int n, double th, double reltol) {
  double need = cut.constant;
  if (cut.at_point)
    for (int j = 0; j < n; ++j) {
      const double a = cut.coef[static_cast<size_t>(j)];
      if (std::fabs(a) > kEps) need -= a * x[static_cast<size_t>(j)];
    }
  return need > th + std::max(std::fabs(th), 1.0) * 0.25 * reltol;
}

// A node's LP takes a row as met when it misses by less than its feasibility
// tolerance in the scaled row: a feasibility cut that its point misses by a child's
// phase-one value of a few 1e-7 can pass as met, and the node stays where the child is
// infeasible.  The tolerance is cut by ten (down to kMinFeasTol) for the rest of the
// run; the solver memory goes, so that the next solve sets up with it.  False when it
// is at the floor already.
bool tighten_feasibility(NbdNode *p) {
  KXmodel m = p->sm ? p->sm->model : nullptr;
  double tol = 0.0;
  if (!m || KXgetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, &tol) || tol <= kMinFeasTol) return false;
  if (KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, std::max(0.1 * tol, kMinFeasTol))) return false;
  KXfreeSolverMemory(m);
  return true;
}

}  // namespace

int nbd_share_basis(StocData *, NbdNode *node) {
  NbdNode *s = node->next;
  if (!s || !node->sm || !s->sm) return 0;
  if ((node->sm->flags & NBD_M_ELASTIC) || !(node->flags & NBD_N_BASIS) || node->ncuts > 0) return 0;
  if ((s->flags & NBD_N_BASIS) || (s->sm->flags & NBD_M_BUILT) || s->ncuts > 0) return 0;
  const int nc = nbd_block_cols(node), nr = nbd_block_rows(node);
  if (nbd_block_cols(s) != nc || nbd_block_rows(s) != nr) return 0;
  if (static_cast<int>(node->cbasis.size()) < nc || static_cast<int>(node->rbasis.size()) < nr) return 0;
  try {
    s->cbasis.assign(node->cbasis.begin(), node->cbasis.begin() + nc);
    s->rbasis.assign(node->rbasis.begin(), node->rbasis.begin() + nr);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->flags |= NBD_N_BASIS;
  return 0;
}

int nbd_child_cut_terms(StocData *s, NbdNode *child, NbdCut *cut) {
  NbdNode *p = child->parent;
  if (!p) return KXERR_INTERNAL_ERROR;
  double r = p->prob > 0 ? child->prob / p->prob : 0.0;
  if (child->flags & NBD_N_ELASTIC) r = 1.0;
  int rc = 0;
  if (!(child->flags & NBD_N_DUAL)) {
    rc = solve_strict(s, child);
    if (rc) return rc;
  }
  rc = solve_current(s, child);
  if (rc) return rc;
  if (child->dual.empty()) return KXERR_INTERNAL_ERROR;
  StocStruct *st = &s->stoc;
  EventTree *et = &s->tree;
  int p0 = 0, d0 = 0;
  rc = sp_node_stage(st, et, p->et_node, &p0);
  if (!rc) rc = sp_node_stage(st, et, child->et_node, &d0);
  if (rc) return rc;
  // P's sub-nodes on the child's path, one per period of P.
  std::vector<int> anc(static_cast<size_t>(st->nstages), -1);
  for (int q = et->node_parent[child->et_node], t = d0 - 1; t >= p0; --t) {
    anc[static_cast<size_t>(t)] = q;
    q = et->node_parent[q];
  }
  const NbdStageModel *dm = child->sm, *pm = p->sm;
  // The cut's right-hand side is the child's value plus its terms at the parent's
  // point.  Far from the origin (a column at a truncated bound of 1e9, say) both are
  // large and of opposite sign, and their sum keeps only a few digits: enough for the
  // parent to sit on the cut a little outside the child's feasible set, where every
  // further cut is the same row again.  The sum is therefore taken from the parts that
  // do not depend on the parent's point: the child's duals times the right-hand sides
  // its block rows have without the parent's terms, plus the rest of its objective.
  const int br = nbd_block_rows(child);
  bool exact = child->rest_ok && child->dual.size() >= static_cast<size_t>(br);
  const bool atPoint = p->primal.size() >= static_cast<size_t>(own_cols(p));
  std::vector<double> h(static_cast<size_t>(br) + 1, 0.0);
  double atX = 0.0;
  for (size_t j = 0; j < child->sub.size(); ++j) {
    const int k = child->sub[j], t = child->sub_period[j];
    rc = sp_set_node_outcomes(st, et, k, nullptr);
    if (rc) return rc;
    const int rowBase = dm->row_off[static_cast<size_t>(et->node_mark[k])];
    for (int tp = p0; tp < d0; ++tp) {
      const StageBlock &b = st->blocks[sp_block_index(t, tp)];
      const int colBase = pm->col_off[static_cast<size_t>(et->node_mark[anc[static_cast<size_t>(tp)]])];
      for (int e = 0; e < b.nnz; ++e) {
        const size_t col = static_cast<size_t>(colBase + b.ent_col[e]);
        const double a = r * child->dual[static_cast<size_t>(rowBase + b.ent_row[e])] * b.val[e];
        cut->coef[col] += a;
        if (col < cut->size.size()) cut->size[col] += std::fabs(a);
        if (atPoint) atX += a * p->primal[col];
      }
    }
    const StageBlock &d = st->blocks[sp_block_index(t, t)];
    for (int i = 0; i < d.nrows && d.rhs; ++i) h[static_cast<size_t>(rowBase + i)] += d.rhs[i];
  }
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  for (NbdNode *a = p->parent; a && exact && atPoint; a = a->parent) {
    if (a->primal.empty()) {
      exact = false;
      break;
    }
    rc = nbd_ancestor_rhs_terms(s, child, a, a->primal.data(), h.data());
    if (rc) return rc;
  }
  if (!atPoint) {
    cut->constant += r * child->obj;
    return 0;
  }
  cut->at_point = true;
  if (!exact) {
    cut->constant += r * child->obj + atX;
    return 0;
  }
  double value = child->rest;
  for (int i = 0; i < br; ++i) value += child->dual[static_cast<size_t>(i)] * h[static_cast<size_t>(i)];
  cut->constant += r * value;
  return 0;
}

namespace {

// Whether the cut row (entries idx, val over the node's n columns, right-hand side rhs)
// equals the last cut of the bucket, entry by entry within round-off; otherwise it
// becomes the bucket's last cut.
bool repeats_last_cut(NbdNode *node, int bucket, int n, const std::vector<int> &idx, const std::vector<double> &val,
                      double rhs) {
  std::vector<double> row(static_cast<size_t>(n) + 1, 0.0);
  for (size_t k = 0; k < idx.size(); ++k)
    if (idx[k] < n) row[static_cast<size_t>(idx[k])] = val[k];
  row[static_cast<size_t>(n)] = rhs;
  if (node->last_cut.size() < static_cast<size_t>(node->nbuckets)) node->last_cut.resize(static_cast<size_t>(node->nbuckets));
  std::vector<double> &last = node->last_cut[static_cast<size_t>(bucket)];
  bool same = last.size() == row.size();
  for (size_t k = 0; same && k < row.size(); ++k)
    same = std::fabs(row[k] - last[k]) <= 1e-12 * std::max(std::fabs(row[k]), std::fabs(last[k]));
  if (!same) last.swap(row);
  return same;
}

}  // namespace

int nbd_add_cut(StocData *s, NbdNode *node, NbdCut *cut, int bucket, bool *repeated) {
  if (repeated) *repeated = false;
  if (NbdContext *c = context(s)) ++c->attempts;
  if (!(node->flags & NBD_N_PRIMAL) || !node->sm || !(node->sm->flags & NBD_M_BUILT) ||
      ((node->flags & NBD_N_STASHED) && (node->flags & NBD_N_STASH)))
    return KXERR_INTERNAL_ERROR;
  KXmodel m = node->sm->model;
  const int n = own_cols(node);
  std::vector<int> idx;
  std::vector<double> val;
  try {
    for (int j = 0; j < n; ++j) {
      const double a = cut->coef[static_cast<size_t>(j)];
      if (std::fabs(a) <= kEps) continue;
      // A cancellation residue in the row would only be noise for the node's LP (its
      // scaling takes it for a real entry and can spoil the solve); a constant taken at
      // the node's point loses its share of it, so the row still meets the point's value.
      if (static_cast<size_t>(j) < cut->size.size() &&
          std::fabs(a) <= kCancelUlps * kEps * cut->size[static_cast<size_t>(j)]) {
        if (cut->at_point) cut->constant -= a * node->primal[static_cast<size_t>(j)];
        continue;
      }
      idx.push_back(j);
      val.push_back(a);
      if (!cut->at_point) cut->constant += a * node->primal[static_cast<size_t>(j)];
    }
    int rc = 0;
    if (bucket >= 0) {
      // A cut that repeats the bucket's last one leaves the node's LP as it is: the
      // node's point met it within the LP's tolerances already (a cut with entries far
      // apart in size can miss the point by more than the due test allows and still
      // pass as met).  Added again, it would be due and added in every round, and the
      // rounds would never end; left out, the round adds no cut and the stall test ends
      // the run.
      if (repeats_last_cut(node, bucket, n, idx, val, cut->constant)) {
        if (repeated) *repeated = true;
        return 0;
      }
      const int th = n + bucket;
      idx.push_back(th);
      val.push_back(1.0);
      if (!node->bucket_cut[static_cast<size_t>(bucket)]) {
        const double u = 1e30, l = -1e30;
        rc = KXmodifyUpperBounds(m, 1, &th, &u);
        if (!rc) rc = KXmodifyLowerBounds(m, 1, &th, &l);
        if (rc) return rc;
        node->bucket_cut[static_cast<size_t>(bucket)] = 1;
      }
    }
    const int beg[2] = {0, static_cast<int>(idx.size())};
    double dv = 0.0;
    int di = 0;
    rc = KXaddConstraints(m, 1, "G", nullptr, beg, val.empty() ? &dv : val.data(), idx.empty() ? &di : idx.data(),
                          &cut->constant);
    if (rc) return rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  ++node->ncuts;
  node->dual.clear();
  node->cbasis.clear();
  node->rbasis.clear();
  node->flags &= ~(NBD_N_BASIS | NBD_N_CURRENT | NBD_N_DUAL);
  node->flags |= NBD_N_CHANGED;
  return 0;
}

namespace {

int backward(StocData *s, NbdTree *tree, NbdNode *head) {
  for (NbdNode *n = head; n; n = n->next) {
    int rc = resolve_for_primal(s, n);
    if (rc) return rc;
    const int own = own_cols(n);
    std::vector<double> theta(n->primal.begin() + own, n->primal.begin() + own + n->nbuckets);
    n->ub = n->obj;
    rc = solve_current(s, n);
    if (rc) {
      n->ub = 1e30;
      return rc;
    }
    n->flags |= NBD_N_UBVALID;
    if (n->nbuckets == 0) {
      n->flags |= NBD_N_CONVERGED;
      rc = stash_if_due(n);
      if (rc) return rc;
      continue;
    }
    bool added = false, activated = false, deferred = false;
    for (int b = 0; b < n->nbuckets; ++b) {
      double E = 0.0;
      bool bounding = true;
      const int c0 = n->bucket_beg[static_cast<size_t>(b)], c1 = n->bucket_beg[static_cast<size_t>(b) + 1];
      for (int ci = c0; ci < c1; ++ci) {
        NbdNode *c = n->children[static_cast<size_t>(ci)];
        rc = solve_current(s, c);
        if (rc) return rc;
        if (!objective_bounds_cost(c)) bounding = false;
        const double r = n->prob > 0 ? c->prob / n->prob : 0.0;
        E += c->obj * r;
        if ((c->flags & NBD_N_UBVALID) && (n->flags & NBD_N_UBVALID)) {
          n->ub += r * c->ub;
        } else {
          n->ub = 1e30;
          n->flags &= ~NBD_N_UBVALID;
        }
      }
      const double th = theta[static_cast<size_t>(b)];
      if (n->flags & NBD_N_UBVALID) n->ub -= th;
      const bool due = !n->bucket_cut[static_cast<size_t>(b)] ||
                       E > th + std::max(std::fabs(th), 1.0) * 0.25 * tree->reltol;
      if (!due) continue;
      // A child passed over in this pass (it comes before a sibling that took a
      // feasibility cut) has not had its own cuts yet: a cut from its objective could
      // cut off the optimum.  The cut waits for the next pass.
      if (!bounding) {
        deferred = true;
        continue;
      }
      NbdCut cut;
      try {
        cut.assign(static_cast<size_t>(own) + 1);
      } catch (const std::bad_alloc &) {
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      for (int ci = c0; ci < c1 && !rc; ++ci) rc = nbd_child_cut_terms(s, n->children[static_cast<size_t>(ci)], &cut);
      if (rc) return rc;
      // Children skipped in the forward part (their parent's point moved by less than
      // the change tolerance) were solved at an earlier point, where theta may already
      // meet their cut.  Such a cut leaves the node where it is; added, it would be
      // added again in every round.  The node stays unconverged instead, so that the
      // next round solves its children at its current point.
      if (n->bucket_cut[static_cast<size_t>(b)] && !cuts_off(cut, n->primal, own, th, tree->reltol)) {
        deferred = true;
        continue;
      }
      if (!activated) {
        rc = nbd_activate(s, n);
        activated = true;
      }
      bool repeated = false;
      if (!rc) rc = nbd_add_cut(s, n, &cut, b, &repeated);
      if (rc) return rc;
      if (repeated) {
        deferred = true;
        continue;
      }
      ++tree->ocuts;
      added = true;
    }
    if (!added) {
      if (deferred) n->flags &= ~NBD_N_CONVERGED;
      else n->flags |= NBD_N_CONVERGED;
    } else {
      n->flags &= ~NBD_N_CONVERGED;
      const int ubFlag = n->flags & NBD_N_UBVALID;
      if (n->parent) {
        rc = nbd_set_node_rhs(s, n);
        if (rc) return rc;
        n->flags = (n->flags & ~NBD_N_UBVALID) | ubFlag;
      }
      int outcome = 0;
      rc = nbd_check_status(s, n, &outcome);
      if (rc) return rc;
      if (n->flags & NBD_N_UNCHANGED) n->flags |= NBD_N_CONVERGED;
      rc = resolve_for_primal(s, n);
      if (rc) return rc;
    }
    rc = stash_if_due(n);
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

NbdNode *nbd_stage_pass(StocData *s, NbdTree *tree, NbdNode *head, int stage, int *error) {
  *error = 0;
  const bool sharedStage = tree->stage_flags[static_cast<size_t>(stage)] & NBD_ST_SHARED;
  // An unbounded node ends the pass as unbounded only when no node of its stage or
  // below is infeasible at the points of this pass: an infeasible one first cuts off
  // its parent (its cut holds at every point), so that an infeasible program is found
  // infeasible whichever of its nodes the pass meets first.
  bool unbounded = false;
  for (NbdNode *n = head; n; n = n->next) {
    const NbdNode *p = n->parent;
    const bool skip = p && (p->flags & NBD_N_CONVERGED) && (p->flags & NBD_N_UNCHANGED) && !tree->stall;
    if (!skip) {
      int outcome = 0, solveErr = 0;
      int rc = solve_node(s, n, &outcome, &solveErr);
      // A node solve that ran out of memory ends the pass with 2001, whatever outcome it
      // left behind: that outcome is no verdict on the node.
      if (!rc && solveErr == KXERR_NOT_ENOUGH_MEMORY) rc = solveErr;
      if (rc) {
        *error = rc;
        return nullptr;
      }
      if (outcome == KX_STATUS_INFORUNB) {
        // Without a point of its own the node's children have no right-hand sides:
        // the pass cannot look further.
        if (solveErr || !(n->flags & NBD_N_PRIMAL)) {
          *error = KXERR_NODE_MODEL_UNBOUNDED;
          return nullptr;
        }
        unbounded = true;
      }
      if (outcome == KX_STATUS_UNKNOWN) {
        if (solveErr == KXERR_NODE_MODEL_NUMERICAL_PROBLEMS && n->et_node == 0) {
          *error = solveErr;
          return nullptr;
        }
        solveErr = 0;
      }
      if (solveErr) {
        *error = solveErr;
        return nullptr;
      }
      if (!sharedStage && n->ncuts == 0) {
        rc = nbd_share_basis(s, n);
        if (rc) {
          *error = rc;
          return nullptr;
        }
      }
      if (outcome == KX_STATUS_INFEASIBLE) {
        if (n->et_node == 0) {
          *error = KXERR_NODE_MODEL_INFEASIBLE;
          return nullptr;
        }
        return n;
      }
    }
    *error = stash_if_due(n);
    if (*error) return nullptr;
  }
  NbdNode *h = head;
  // Feasibility cuts that leave the node they are added to at the same point cannot
  // change what its infeasible child sees (a phase-one value at round-off level, say,
  // whose cut is met by the point already): the pass would add the same cut for ever.
  // After such a run of cuts the node solves with a tighter feasibility tolerance; at
  // the tolerance's floor the run ends the pass as a numerical failure.
  const NbdNode *stuckAt = nullptr;
  int stuckRun = 0;
  while (h && (h->sm->flags & NBD_M_LATER) && !h->children.empty()) {
    NbdNode *f = nbd_stage_pass(s, tree, h->children.front(), stage + 1, error);
    if (*error) return nullptr;
    if (!f) break;
    NbdNode *p = f->parent;
    NbdCut cut;
    try {
      cut.assign(static_cast<size_t>(own_cols(p)) + 1);
    } catch (const std::bad_alloc &) {
      *error = KXERR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    int rc = nbd_child_cut_terms(s, f, &cut);
    if (!rc && p->sm->loaded_node != p->et_node) {
      NbdNode *q = tree->stage_first[static_cast<size_t>(p->stage)];
      while (q && q->et_node != p->sm->loaded_node) q = q->next;
      if (!q) rc = KXERR_INTERNAL_ERROR;
      else if (q->ncuts > 0) rc = stash_if_due(q);
    }
    if (!rc) rc = nbd_activate(s, p);
    if (!rc) rc = nbd_add_cut(s, p, &cut, -1);
    if (rc) {
      *error = rc;
      return nullptr;
    }
    ++tree->fcuts;
    f->ub = 1e30;
    int outcome = 0;
    if (p->parent) rc = nbd_set_node_rhs(s, p);
    if (!rc) rc = nbd_check_status(s, p, &outcome);
    if (!rc) rc = stash_if_due(p);
    if (rc) {
      *error = rc;
      return nullptr;
    }
    if ((p->flags & NBD_N_UNCHANGED) && outcome != KX_STATUS_INFEASIBLE) {
      stuckRun = p == stuckAt ? stuckRun + 1 : 1;
      stuckAt = p;
      if (stuckRun >= kMaxStuckFeasCuts) {
        if (!tighten_feasibility(p)) {
          *error = KXERR_NODE_MODEL_NUMERICAL_PROBLEMS;
          return nullptr;
        }
        stuckRun = 0;
      }
    } else {
      stuckAt = nullptr;
      stuckRun = 0;
    }
    h = p;
    if (outcome == KX_STATUS_INFEASIBLE) {
      if (p->et_node == 0) {
        *error = KXERR_NODE_MODEL_INFEASIBLE;
        return nullptr;
      }
      return p;
    }
    if (outcome == KX_STATUS_INFORUNB) unbounded = true;
  }
  *error = unbounded ? KXERR_NODE_MODEL_UNBOUNDED : backward(s, tree, h);
  return nullptr;
}
