// Edits of stage-block decomposition block models between solves: the truncation of
// the master's infinite bounds, the insertion of pending cut rows (freeing the
// auxiliary column of a child at its first optimality cut).
#include <algorithm>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

// Counts only the stage's own columns, those of its diagonal block. In the master the auxiliary
// column of child q follows them at this count plus q.
int sbd_stage_cols(const StocData *s, int stage) { return s->stoc.blocks[sp_block_index(stage, stage)].ncols; }

// Applies to a root with children; any other node gets a warning and success. Bounds are computed
// from the stage block, not from the model, so a second call with another infbnd starts again from
// the original bounds.
int sbd_truncate_bounds(StocData *s, SbdNode *node) {
  if (node->nchildren == 0 || node->stage > 0) {
    sbd_log(s, 1, "\nWarning: Ignoring truncation of bounds for SBD node %d", node->stage);
    return 0;
  }
  const StageBlock &d = s->stoc.blocks[sp_block_index(node->stage, node->stage)];
  const double inf = s->opt.infbnd;
  int rc = 0;
  try {
    std::vector<double> lo(static_cast<size_t>(d.ncols) + 1), up(static_cast<size_t>(d.ncols) + 1);
    for (int j = 0; j < d.ncols; ++j) {
      // With infbnd 1e9, a column without bound arrays gets [0, 1e9], a lower bound of -1e30
      // becomes -1e9 and an upper bound of 50 stays. Auxiliary columns lie beyond ncols and are
      // not touched.
      lo[static_cast<size_t>(j)] = std::max(d.lb ? d.lb[j] : 0.0, -inf);
      up[static_cast<size_t>(j)] = std::min(d.ub ? d.ub[j] : 1e30, inf);
    }
    std::vector<int> idx(static_cast<size_t>(d.ncols) + 1);
    std::iota(idx.begin(), idx.end(), 0);
    if (d.ncols > 0) {
      rc = KXmodifyLowerBounds(node->bm->model, d.ncols, idx.data(), lo.data());
      if (!rc) rc = KXmodifyUpperBounds(node->bm->model, d.ncols, idx.data(), up.data());
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) sbd_log(s, 2, "\nError: Failed to truncate bounds for SBD node %d, error %d", node->stage, rc);
  else sbd_log(s, 2, "\nTruncated bounds for SBD node %d: %g", node->stage, inf);
  return rc;
}

// Adds all waiting rows in one call but doesn't empty cuts: the caller must clear it, or the same
// rows go in again next time.
int sbd_add_cuts(StocData *s, SbdNode *node, SbdColMatrix *cuts) {
  if (!s || !node || !cuts) return KXERR_ILLEGAL_NULL_POINTER;
  if (cuts->nvec == 0) return 0;
  SbdContext *c = static_cast<SbdContext *>(s->sbd_rec);
  SbdTree *tree = c ? c->tree : nullptr;
  if (!tree || !node->bm || !node->bm->model) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel m = node->bm->model;
  const int n0 = sbd_stage_cols(s, node->stage);
  for (int v = 0; v < cuts->nvec; ++v) {
    // The tag gives the kind of cut: q >= 0 is an optimality cut of child q, negative a
    // feasibility cut, stored as -(i + 1), so child 2 gives -3.
    const int q = cuts->vec_tag[static_cast<size_t>(v)];
    if (q < 0) {
      ++tree->fcuts;
      continue;
    }
    ++tree->ocuts;
    if (q < node->nchildren && !node->aux_active[static_cast<size_t>(q)]) {
      const int j = n0 + q;
      const double u = 1e30, l = -1e30;
      int rc = KXmodifyUpperBounds(m, 1, &j, &u);
      if (!rc) rc = KXmodifyLowerBounds(m, 1, &j, &l);
      if (rc) return rc;
      // Set only after both bounds were changed. sbd_solve_child_cut reads it: while it is 0, the
      // child's cut is made without comparing its value to the auxiliary column.
      node->aux_active[static_cast<size_t>(q)] = 1;
    }
  }
  // The arrays are as long as the capacity, so only the first nvec types are taken.
  std::string types(cuts->vec_type.begin(), cuts->vec_type.begin() + cuts->nvec);
  double dv = 0.0;
  int di = 0;
  const int rc = KXaddConstraints(m, cuts->nvec, types.c_str(), nullptr, cuts->starts.data(),
                                  cuts->nnz ? cuts->values.data() : &dv, cuts->nnz ? cuts->indices.data() : &di,
                                  cuts->vec_value.data());
  if (rc) return rc;
  node->ncuts += cuts->nvec;
  // Duals and basis were sized for the rows before the cuts. Dropping them and the flags makes the
  // next reader refresh the node instead of using old results.
  node->dual.clear();
  node->cbasis.clear();
  node->rbasis.clear();
  node->flags &= ~(SBD_N_READ | SBD_N_OBJ | SBD_N_PRIMAL | SBD_N_DUALS);
  node->flags |= SBD_N_CUTS_ADDED;
  return 0;
}
