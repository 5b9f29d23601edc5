// The phase-one form of a node model: two elastic columns per row (one pushing the row
// up, one pulling it down) that cost 1 each while the model's own columns cost nothing,
// so that the optimum is 0 exactly when the model is feasible and its duals give a
// feasibility cut.  The way back deletes the elastic columns and restores the costs.
#include <new>
#include <numeric>
#include <vector>

#include "stoch/nbd.h"
#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

// Deletes columns n .. n + count - 1, pivoting them out first when one is basic.
int drop_columns(KXmodel m, int n, int count) {
  if (count <= 0) return 0;
  int rows = 0, cols = 0;
  int rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &cols);
  if (rc) return rc;
  std::vector<int> idx(static_cast<size_t>(count));
  std::iota(idx.begin(), idx.end(), n);
  std::vector<int> cb(static_cast<size_t>(cols) + 1), rb(static_cast<size_t>(rows) + 1);
  if (KXgetBasis(m, cb.data(), rb.data()) == 0) {
    bool basic = false;
    for (int j = n; j < n + count && j < cols; ++j) basic = basic || cb[static_cast<size_t>(j)] == KX_BASTYPE_BAS;
    if (basic) (void)KXdoPivotOut(m, idx.data(), count);
  }
  return KXdeleteVariables(m, count, idx.data());
}

// Puts a model with n own columns and m rows into phase-one form; the costs of all
// n + 2m columns are saved.  On failure the model is as before.
int make_elastic(KXmodel md, int n, int m, std::vector<double> *saved) {
  const int e = 2 * m;
  const int big = e > n ? e : n;
  std::vector<double> cost(static_cast<size_t>(big) + 1, 0.0), val(static_cast<size_t>(e) + 1, 0.0);
  std::vector<int> idx(static_cast<size_t>(big) + 2), row(static_cast<size_t>(e) + 1, 0);
  std::iota(idx.begin(), idx.end(), 0);
  for (int j = 0; j < e; ++j) {
    cost[static_cast<size_t>(j)] = 1.0;
    row[static_cast<size_t>(j)] = j % m;
    val[static_cast<size_t>(j)] = j < m ? 1.0 : -1.0;
  }
  int rc = 0;
  if (e > 0) {
    rc = KXaddVariables(md, e, nullptr, nullptr, idx.data(), nullptr, val.data(), row.data(), cost.data(), nullptr,
                        nullptr);
    if (rc) return rc;
  }
  std::vector<double> all(static_cast<size_t>(n + e) + 1, 0.0);
  rc = KXgetLPData(md, nullptr, nullptr, all.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  if (!rc && n > 0) {
    std::vector<double> zero(static_cast<size_t>(n), 0.0);
    rc = KXmodifyObjective(md, n, idx.data(), zero.data());
  }
  if (rc) {
    // The elastic columns added so far leave again: the model is as before.
    (void)drop_columns(md, n, e);
    return rc;
  }
  all.resize(static_cast<size_t>(n + e));
  saved->swap(all);
  return 0;
}

int leave_elastic(KXmodel md, int n, int m, std::vector<double> *saved) {
  int rc = drop_columns(md, n, 2 * m);
  if (!rc && n > 0) {
    if (static_cast<int>(saved->size()) < n) rc = KXERR_INTERNAL_ERROR;
    else {
      std::vector<int> idx(static_cast<size_t>(n));
      std::iota(idx.begin(), idx.end(), 0);
      rc = KXmodifyObjective(md, n, idx.data(), saved->data());
    }
  }
  saved->clear();
  return rc;
}

}  // namespace

int nbd_make_elastic(NbdNode *node) {
  NbdStageModel *sm = node ? node->sm : nullptr;
  if (!sm || !sm->model || sm->loaded_node != node->et_node) return KXERR_INTERNAL_ERROR;
  if (sm->flags & NBD_M_ELASTIC) return KXERR_INTERNAL_ERROR;
  try {
    const int rc = make_elastic(sm->model, nbd_block_cols(node), nbd_block_rows(node), &sm->saved_cost);
    if (rc) return rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  sm->flags |= NBD_M_ELASTIC;
  return 0;
}

int nbd_leave_elastic(NbdNode *node) {
  NbdStageModel *sm = node ? node->sm : nullptr;
  if (!sm || !sm->model) return KXERR_INTERNAL_ERROR;
  if (!(sm->flags & NBD_M_ELASTIC)) {
    sm->saved_cost.clear();
    return KXERR_INTERNAL_ERROR;
  }
  int rc = 0;
  try {
    rc = leave_elastic(sm->model, nbd_block_cols(node), nbd_block_rows(node), &sm->saved_cost);
  } catch (const std::bad_alloc &) {
    sm->saved_cost.clear();
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc) sm->flags &= ~NBD_M_ELASTIC;
  return rc;
}

int sbd_make_elastic(StocData *s, SbdNode *node) {
  if (!s || !node || !node->bm || !node->bm->model) return KXERR_INTERNAL_ERROR;
  SbdBlockModel *bm = node->bm;
  if (bm->flags & SBD_M_PHASE1) return KXERR_INTERNAL_ERROR;
  int n = 0, m = 0;
  int rc = KXgetInfo(bm->model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(bm->model, KX_IINFO_NUM_CONS, &m);
  if (rc) return rc;
  try {
    rc = make_elastic(bm->model, n, m, &bm->saved_cost);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc) bm->flags |= SBD_M_PHASE1;
  return rc;
}

int sbd_restore_block_model(StocData *s, SbdNode *node) {
  if (!s || !node || !node->bm) return KXERR_INTERNAL_ERROR;
  SbdBlockModel *bm = node->bm;
  if (!(bm->flags & (SBD_M_PHASE1 | SBD_M_HOMOG))) return 0;
  if (!node->parent) return KXERR_INTERNAL_ERROR;
  const StageBlock &d = s->stoc.blocks[sp_block_index(node->stage, node->stage)];
  int rc = 0;
  try {
    if (bm->flags & SBD_M_PHASE1) {
      int rows = 0, cols = 0;
      rc = KXgetInfo(bm->model, KX_IINFO_NUM_CONS, &rows);
      if (!rc) rc = KXgetInfo(bm->model, KX_IINFO_NUM_VARS, &cols);
      if (!rc) rc = leave_elastic(bm->model, cols - 2 * rows, rows, &bm->saved_cost);
      if (rc) return rc;
      bm->flags &= ~SBD_M_PHASE1;
    }
    if (bm->flags & SBD_M_HOMOG) {
      std::vector<int> idx(static_cast<size_t>(d.ncols > d.nrows ? d.ncols : d.nrows) + 1);
      std::iota(idx.begin(), idx.end(), 0);
      std::vector<double> b(static_cast<size_t>(d.nrows) + 1, 0.0), l(static_cast<size_t>(d.ncols) + 1, 0.0),
          u(static_cast<size_t>(d.ncols) + 1, 1e30);
      for (int i = 0; i < d.nrows; ++i) b[static_cast<size_t>(i)] = d.rhs ? d.rhs[i] : 0.0;
      for (int j = 0; j < d.ncols; ++j) {
        l[static_cast<size_t>(j)] = d.lb ? d.lb[j] : 0.0;
        u[static_cast<size_t>(j)] = d.ub ? d.ub[j] : 1e30;
      }
      if (d.nrows > 0) rc = KXmodifyRHS(bm->model, d.nrows, idx.data(), b.data());
      if (!rc && d.ncols > 0) rc = KXmodifyLowerBounds(bm->model, d.ncols, idx.data(), l.data());
      if (!rc && d.ncols > 0) rc = KXmodifyUpperBounds(bm->model, d.ncols, idx.data(), u.data());
      if (rc) return rc;
      bm->flags &= ~SBD_M_HOMOG;
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  bm->saved_cost.clear();
  return rc;
}
