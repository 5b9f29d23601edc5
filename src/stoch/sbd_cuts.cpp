// The sub-problems of the stage-block decomposition at the master's point (or along
// its ray): each is solved, the upper value of the point is summed, and what they
// return becomes optimality and feasibility cut rows waiting in the master's pending
// cuts.
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "stoch/core_transpose.h"
#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

SbdContext *context(StocData *s) { return s ? static_cast<SbdContext *>(s->sbd_rec) : nullptr; }

int ensure(StocData *s, SbdNode *n, unsigned flag) {
  if ((n->flags & flag) == flag) return 0;
  return sbd_refresh(s, n);
}

// The value of a child at its duals: the dual-side value in homogeneous form, else
// its objective value.
int value_at_duals(StocData *s, SbdNode *c, double *v) {
  int rc = ensure(s, c, SBD_N_DUALS | SBD_N_OBJ | SBD_N_PRIMAL);
  if (rc) {
    *v = 1e30;
    return rc;
  }
  if (!(c->bm->flags & SBD_M_HOMOG)) {
    *v = c->obj;
    return 0;
  }
  const StageBlock &d = s->stoc.blocks[sp_block_index(c->stage, c->stage)];
  double sum = 0.0;
  for (int i = 0; i < d.nrows && i < static_cast<int>(c->dual.size()); ++i) sum += c->dual[static_cast<size_t>(i)] * (d.rhs ? d.rhs[i] : 0.0);
  for (int j = 0; j < d.ncols && j < static_cast<int>(c->cbasis.size()); ++j) {
    const double dj = c->redcost[static_cast<size_t>(j)];
    if (c->cbasis[static_cast<size_t>(j)] == KX_BASTYPE_ATLO) sum += dj * (d.lb ? d.lb[j] : 0.0);
    else if (c->cbasis[static_cast<size_t>(j)] == KX_BASTYPE_ATUP) sum += dj * (d.ub ? d.ub[j] : 1e30);
  }
  *v = sum;
  return 0;
}

void coefficients(StocData *s, SbdNode *c, SbdCut *cut) {
  sp_block_transpose_multiply(&s->stoc, c->dual.data(), 1.0, c->stage, c->parent->stage, cut->coef.data());
}

void reset_cut(SbdCut *c, int n0) {
  c->coef.assign(static_cast<size_t>(n0) + 1, 0.0);
  c->constant = 0.0;
  c->flags = 0;
}

// The part of a phase-one value that does not depend on the parent's point: the duals
// times the stage's own right-hand sides, plus the reduced costs of the stage columns
// at their bounds.  False when the solve left no basis to tell those columns.
bool point_free_value(StocData *s, const SbdNode *c, double *v) {
  const StageBlock &d = s->stoc.blocks[sp_block_index(c->stage, c->stage)];
  if (c->dual.size() < static_cast<size_t>(d.nrows) || c->cbasis.size() < static_cast<size_t>(d.ncols) ||
      c->redcost.size() < static_cast<size_t>(d.ncols))
    return false;
  double sum = 0.0;
  for (int i = 0; i < d.nrows; ++i) sum += c->dual[static_cast<size_t>(i)] * (d.rhs ? d.rhs[i] : 0.0);
  for (int j = 0; j < d.ncols; ++j) {
    const double dj = c->redcost[static_cast<size_t>(j)];
    const int b = c->cbasis[static_cast<size_t>(j)];
    if (b != KX_BASTYPE_ATLO && b != KX_BASTYPE_ATUP) continue;
    const double bound = b == KX_BASTYPE_ATUP ? (d.ub ? d.ub[j] : 1e30) : (d.lb ? d.lb[j] : 0.0);
    if (std::fabs(bound) >= 1e30) return false;
    sum += dj * bound;
  }
  *v = sum;
  return true;
}

int feasibility_cut(StocData *s, SbdNode *c, SbdCut *cut) {
  double v = 0.0;
  const int rc = value_at_duals(s, c, &v);
  if (rc) return rc;
  coefficients(s, c, cut);
  cut->flags |= SBD_C_PRESENT | SBD_C_FEAS;
  // The cut's right-hand side is the phase-one value plus the cut's terms at the
  // parent's point.  Far from the origin (a master column at a truncated bound of 1e9,
  // say) both are large and of opposite sign, and their sum keeps only a few digits:
  // enough for the master to sit on the cut a little outside the sub-problem's
  // feasible set, where every further cut is the same row again.  The right-hand side
  // is then taken from the parts that do not depend on the point, when they account
  // for the phase-one value.
  double free = 0.0;
  if (!(c->bm->flags & SBD_M_HOMOG) && !c->parent->primal.empty() && point_free_value(s, c, &free)) {
    const int np = sbd_stage_cols(s, c->parent->stage);
    double at = 0.0, size = std::fabs(free) + std::fabs(v);
    for (int j = 0; j < np && static_cast<size_t>(j) < c->parent->primal.size(); ++j) {
      const double t = cut->coef[static_cast<size_t>(j)] * c->parent->primal[static_cast<size_t>(j)];
      at += t;
      size += std::fabs(t);
    }
    if (std::fabs(free - at - v) <= 1e-9 * std::max(size, 1.0)) {
      v = free;
      cut->flags |= SBD_C_FINAL;
    }
  }
  cut->constant += v;
  if (c->bm->flags & SBD_M_HOMOG) cut->flags |= SBD_C_FINAL;
  c->upper = 1e30;
  c->flags &= ~SBD_N_UBVALID;
  return 0;
}

int upper_of_point(StocData *s, SbdNode *root) {
  root->flags |= SBD_N_UBVALID;
  const int n0 = sbd_stage_cols(s, root->stage);
  for (int i = 0; i < root->nchildren; ++i) {
    SbdNode *c = root->children[static_cast<size_t>(i)];
    if (!(c->flags & SBD_N_UBVALID)) {
      root->flags &= ~SBD_N_UBVALID;
      root->upper = 1e30;
      return 0;
    }
    const size_t th = static_cast<size_t>(n0 > 0 ? n0 : 0) + static_cast<size_t>(i);
    root->upper += c->upper - (th < root->primal.size() ? root->primal[th] : 0.0);
  }
  return 0;
}

}  // namespace

int sbd_solve_child_cut(StocData *s, SbdNode *c) {
  SbdContext *ctx = s ? context(s) : nullptr;
  if (!s || !c || !ctx || !ctx->tree) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  SbdNode *p = c->parent;
  if (!s->model || !p) return KXERR_INTERNAL_ERROR;
  const int i = c->stage - 1;
  if (i >= p->nchildren) return KXERR_INTERNAL_ERROR;
  const int np = sbd_stage_cols(s, p->stage);
  try {
    if (!c->cut1) c->cut1 = new SbdCut;
    if (!c->cut2) c->cut2 = new SbdCut;
    reset_cut(c->cut1, np);
    reset_cut(c->cut2, np);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int rc = sbd_check_status(s, c);
  if (rc) return rc;
  if (c->status != 0) {
    switch (c->status) {
      case 3: return KXERR_INTERNAL_ERROR;
      case 4: return p->status == 0 ? KXERR_NODE_MODEL_UNBOUNDED : KXERR_INTERNAL_ERROR;
      case 6: return KXERR_INTERNAL_ERROR;
      default: return 0;
    }
  }
  if (c->bm->flags & SBD_M_PHASE1) return feasibility_cut(s, c, c->cut1);
  if (c->bm->flags & SBD_M_HOMOG) {
    if (p->ray_cost + c->ray_cost >= 0) {
      double v = 0.0;
      rc = value_at_duals(s, c, &v);
      if (rc) return rc;
      coefficients(s, c, c->cut1);
      c->cut1->constant += v;
      c->cut1->flags |= SBD_C_PRESENT | SBD_C_FINAL;
      c->upper = 1e30;
      c->flags &= ~SBD_N_UBVALID;
    }
    rc = sbd_restore_block_model(s, c);
    if (!rc) rc = sbd_update_child_rhs(s, c);
    if (!rc) rc = sbd_check_status(s, c);
    if (rc) return rc;
    if (c->status == 4) return KXERR_NODE_MODEL_UNBOUNDED;
    if (c->status != 0) return 0;
    if (!(c->bm->flags & SBD_M_PHASE1)) return p->ray_cost + c->ray_cost < 0 ? KXERR_NODE_MODEL_UNBOUNDED : 0;
    rc = feasibility_cut(s, c, c->cut2);
    c->cut2->flags &= ~SBD_C_FINAL;
    return rc;
  }
  rc = ensure(s, p, SBD_N_PRIMAL);
  if (rc) return rc;
  if (p->primal.empty()) return KXERR_INTERNAL_ERROR;
  const double theta = p->primal[static_cast<size_t>(np + i)];
  rc = ensure(s, p, SBD_N_OBJ);
  if (rc) {
    p->upper = 1e30;
    return rc;
  }
  p->upper = p->obj;
  const double v = c->obj;
  if (std::fabs(v - c->upper) > SBD_EPS) return KXERR_INTERNAL_ERROR;
  const double threshold = theta + 0.25 * ctx->tree->reltol * std::max(std::fabs(theta), 1.0);
  if (p->aux_active[static_cast<size_t>(i)] && v <= threshold) return 0;
  coefficients(s, c, c->cut1);
  c->cut1->constant += v;
  c->cut1->flags |= SBD_C_PRESENT;
  return 0;
}

int sbd_add_cut_row(StocData *s, SbdNode *p, SbdCut *c, int q) {
  if (SbdContext *ctx = context(s)) ++ctx->marker;
  if (p->primal.empty() || !(p->flags & SBD_N_SOLVED) || !p->pending) return KXERR_INTERNAL_ERROR;
  const int np = sbd_stage_cols(s, p->stage);
  int rc = 0;
  SbdColMatrix *row = sbd_colmatrix_new(np + 1, 1, &rc);
  if (rc) {
    sbd_free_colmatrix(&row);
    return rc;
  }
  int k = 0;
  for (int j = 0; j < np; ++j) {
    const double a = c->coef[static_cast<size_t>(j)];
    if (std::fabs(a) <= SBD_EPS) continue;
    row->indices[static_cast<size_t>(k)] = j;
    row->values[static_cast<size_t>(k++)] = a;
    if (!(c->flags & SBD_C_FINAL)) c->constant += p->primal[static_cast<size_t>(j)] * a;
  }
  if (q >= 0) {
    row->indices[static_cast<size_t>(k)] = np + q;
    row->values[static_cast<size_t>(k++)] = 1.0;
  }
  if (k == 0) {
    // A feasibility cut without entries: the sub-problem does not depend on the master's
    // columns.  With a positive right-hand side (0 >= value) no first-stage point makes
    // it feasible, so the model is infeasible, the verdict the master would give with the
    // row added; otherwise the row holds everywhere and nothing is added.
    sbd_free_colmatrix(&row);
    if (c->constant <= s->opt.feastol) return 0;
    sbd_log(s, 1, "\nSub-problem of cut %d is infeasible at every master point (%g)", q, c->constant);
    return KXERR_NODE_MODEL_INFEASIBLE;
  }
  row->starts[0] = 0;
  row->starts[1] = k;
  row->nvec = 1;
  row->nnz = k;
  row->vec_value[0] = c->constant;
  row->vec_type[0] = 'G';
  row->vec_tag[0] = q;
  row->vec_tag2[0] = static_cast<int>(p->flags);
  rc = sbd_colmatrix_append(s, p->pending, row);
  sbd_free_colmatrix(&row);
  return rc;
}

int sbd_process_children(StocData *s, SbdNode *root) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!context(s)) return KXERR_INTERNAL_ERROR;
  int rc = ensure(s, root, SBD_N_PRIMAL);
  if (rc) return rc;
  if (root->primal.empty()) return KXERR_INTERNAL_ERROR;
  root->upper = root->obj;
  SbdTree *t = context(s)->tree;
  bool unbounded = false, infeasible = false;
  for (SbdNode *c : root->children) {
    rc = sbd_update_child_rhs(s, c);
    if (rc) return rc;
    // A sub-problem that fails contributes no cut this pass (its error is kept for the
    // loop, which must not take a pass without cuts for convergence then); a stop
    // request of the host's callback during its solve ends the run, and so does a
    // sub-problem that no master point can make feasible.  A sub-problem that ran out
    // of memory ends the run with 2001: its status is then no verdict.
    const int crc = sbd_solve_child_cut(s, c);
    if (crc == KXERR_USER_INTERRUPT || crc == KXERR_NODE_MODEL_INFEASIBLE || crc == KXERR_NOT_ENOUGH_MEMORY)
      return crc;
    if (c->status == 4) {
      unbounded = true;
      continue;
    }
    if (crc && t && !t->child_error) t->child_error = crc;
    if (c->cut1 && (c->cut1->flags & SBD_C_FEAS)) infeasible = true;
  }
  // An unbounded sub-problem makes the program unbounded only at a point where every
  // other sub-problem is feasible.  When one of them is infeasible here, the point is
  // no witness: its feasibility cuts go to the master, which then moves to a point
  // all sub-problems accept, or turns out infeasible with the program.
  if (unbounded && !infeasible) return KXERR_NODE_MODEL_UNBOUNDED;
  upper_of_point(s, root);
  for (int i = 0; i < root->nchildren; ++i) {
    SbdNode *c = root->children[static_cast<size_t>(i)];
    if (!(c->cut1->flags & SBD_C_PRESENT)) continue;
    rc = sbd_add_cut_row(s, root, c->cut1, (c->cut1->flags & SBD_C_FEAS) ? -(i + 1) : i);
    if (rc) return rc;
  }
  return 0;
}

int sbd_process_children_ray(StocData *s, SbdNode *root) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  SbdContext *ctx = context(s);
  if (!ctx) return KXERR_INTERNAL_ERROR;
  int rc = ensure(s, root, SBD_N_PRIMAL);
  if (rc) return rc;
  if (root->primal.empty() || root->ray.empty()) return KXERR_INTERNAL_ERROR;
  root->upper = root->obj;
  for (SbdNode *c : root->children) {
    rc = sbd_load_block_model(s, c);
    if (rc) return rc;
    if (c->bm->flags & SBD_M_HOMOG) return KXERR_INTERNAL_ERROR;
    KXmodel m = c->bm->model;
    int rows = 0, cols = 0;
    rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
    if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &cols);
    if (rc) return rc;
    const StageBlock &d = s->stoc.blocks[sp_block_index(c->stage, c->stage)];
    std::vector<double> b(static_cast<size_t>(rows) + 1, 0.0), lo(static_cast<size_t>(d.ncols) + 1),
        up(static_cast<size_t>(d.ncols) + 1);
    for (int j = 0; j < d.ncols; ++j) {
      const double l = d.lb ? d.lb[j] : 0.0, u = d.ub ? d.ub[j] : 1e30;
      lo[static_cast<size_t>(j)] = l > -1e30 ? 0.0 : l;
      up[static_cast<size_t>(j)] = u < 1e30 ? 0.0 : u;
    }
    if (rows > 0) rc = KXmodifyRHS(m, rows, ctx->index.data(), b.data());
    if (!rc && d.ncols > 0) rc = KXmodifyLowerBounds(m, d.ncols, ctx->index.data(), lo.data());
    if (!rc && d.ncols > 0) rc = KXmodifyUpperBounds(m, d.ncols, ctx->index.data(), up.data());
    if (rc) return rc;
    c->bm->flags |= SBD_M_HOMOG;
    rc = sbd_update_child_rhs(s, c);
    if (rc) return rc;
    rc = sbd_solve_child_cut(s, c);
    if (rc == KXERR_NODE_MODEL_UNBOUNDED || rc == KXERR_USER_INTERRUPT) return rc;
    rc = sbd_restore_block_model(s, c);
    if (rc) return rc;
  }
  upper_of_point(s, root);
  for (int i = 0; i < root->nchildren; ++i) {
    SbdNode *c = root->children[static_cast<size_t>(i)];
    for (SbdCut *cut : {c->cut1, c->cut2}) {
      if (!(cut->flags & SBD_C_PRESENT)) continue;
      rc = sbd_add_cut_row(s, root, cut, (cut->flags & SBD_C_FEAS) ? -(i + 1) : i);
      if (rc) return rc;
    }
  }
  return 0;
}
