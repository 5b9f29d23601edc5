// The stage-block decomposition as one model for the host: the whole core, one
// auxiliary column per later stage carrying that stage's cost through a linking row,
// and every cut the run added to the master, in the row and column order in which the
// host loaded the core.
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "stoch/sbd_records.h"
#include "stoch/scenario_services.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "model/model_life.h"

SbdColMatrix *sbd_get_root_cuts(StocData *s, SbdNode *root, int *error) {
  *error = 0;
  if (!root || !root->bm || root->bm->stage != root->stage || !root->bm->model) {
    *error = KXERR_INTERNAL_ERROR;
    return nullptr;
  }
  if (root->ncuts <= 0) {
    *error = KXERR_INFORMATION_NOT_AVAILABLE;
    return nullptr;
  }
  KXmodel m = root->bm->model;
  const int m0 = s->stoc.blocks[0].nrows;
  int rows = 0, cols = 0;
  int rc = KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  if (!rc) rc = KXgetInfo(m, KX_IINFO_NUM_VARS, &cols);
  if (!rc && rows < m0 + root->ncuts) rc = KXERR_INTERNAL_ERROR;
  if (rc) {
    *error = rc;
    return nullptr;
  }
  std::vector<int> idx(static_cast<size_t>(cols) + 1);
  std::vector<double> val(static_cast<size_t>(cols) + 1), b(static_cast<size_t>(rows) + 1);
  std::vector<char> types(static_cast<size_t>(rows) + 1);
  int total = 0;
  for (int i = 0; i < root->ncuts && !rc; ++i) {
    int nnz = 0;
    char t = 0;
    double r = 0.0;
    rc = KXgetLPConstraintDatai(m, m0 + i, &t, &r, &nnz, idx.data(), val.data());
    total += nnz;
  }
  if (!rc)
    rc = KXgetLPData(m, nullptr, nullptr, nullptr, b.data(), types.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
  SbdColMatrix *cuts = rc ? nullptr : sbd_colmatrix_new(total > 0 ? total : 1, root->ncuts, &rc);
  int k = 0;
  for (int i = 0; !rc && i < root->ncuts; ++i) {
    int nnz = 0;
    char t = 0;
    double r = 0.0;
    rc = KXgetLPConstraintDatai(m, m0 + i, &t, &r, &nnz, cuts->indices.data() + k, cuts->values.data() + k);
    cuts->starts[static_cast<size_t>(i)] = k;
    k += nnz;
    cuts->vec_value[static_cast<size_t>(i)] = b[static_cast<size_t>(m0 + i)];
    cuts->vec_type[static_cast<size_t>(i)] = types[static_cast<size_t>(m0 + i)];
  }
  if (rc) {
    sbd_free_colmatrix(&cuts);
    *error = rc;
    return nullptr;
  }
  cuts->starts[static_cast<size_t>(root->ncuts)] = k;
  cuts->nvec = root->ncuts;
  cuts->nnz = k;
  return cuts;
}

namespace {

struct ColMatrixFree {
  void operator()(SbdColMatrix *m) const { sbd_free_colmatrix(&m); }
};
using ColMatrixPtr = std::unique_ptr<SbdColMatrix, ColMatrixFree>;

// Builds the model in *out, which holds it from its creation on: when the heap runs
// out part-way, the caller finds there what to delete.
int build(StocData *s, SbdContext *ctx, KXmodel *out) {
  const StocStruct *st = &s->stoc;
  const int T = st->nstages, N = st->ncols, M = st->nrows;
  const int n0 = st->blocks[0].ncols;
  int rc = 0;
  KXmodel &copy = *out;
  copy = KXcopyModel(st->core, &rc);
  if (!copy) return rc ? rc : KXERR_INTERNAL_ERROR;
  auto fail = [&](int e) {
    mdl_delete_kept(&copy);
    return e;
  };
  // The copy keeps the core's sense.  The cuts bound the auxiliary columns in the
  // minimising form of the node models (stage cost times the sense), so an auxiliary
  // column costs the sense and its linking row bounds it by the stage cost times the
  // sense; a minimising core gets cost 1 and the stored stage costs.
  const double sense = st->objsense == KX_MAX ? -1.0 : 1.0;
  if (T > 1) {
    std::vector<int> beg(static_cast<size_t>(T), 0);
    std::vector<double> c(static_cast<size_t>(T - 1), sense), lo(static_cast<size_t>(T - 1), -1e30),
        up(static_cast<size_t>(T - 1), 1e30);
    double dv = 0.0;
    int di = 0;
    rc = KXaddVariables(copy, T - 1, nullptr, nullptr, beg.data(), nullptr, &dv, &di, c.data(), lo.data(), up.data());
    if (rc) return fail(rc);
  }
  ColMatrixPtr rows(sbd_get_root_cuts(s, ctx->tree->root, &rc));
  if (!rows) return fail(rc);
  for (int e = 0; e < rows->nnz; ++e)
    if (rows->indices[static_cast<size_t>(e)] >= n0) rows->indices[static_cast<size_t>(e)] += N - n0;
  for (int t = 1; t < T && !rc; ++t) {
    const StageBlock &d = st->blocks[sp_block_index(t, t)];
    ColMatrixPtr link(sbd_colmatrix_new(d.ncols + 1, 1, &rc));
    if (rc) break;
    const int b = st->stage_col_beg[t];
    int k = 0;
    for (int j = 0; j < d.ncols; ++j) {
      const double cj = d.cost ? d.cost[j] : 0.0;
      if (std::fabs(cj) <= SBD_EPS) continue;
      link->indices[static_cast<size_t>(k)] = b + j;
      link->values[static_cast<size_t>(k++)] = sense * cj;
    }
    link->indices[static_cast<size_t>(k)] = N + t - 1;
    link->values[static_cast<size_t>(k++)] = -1.0;
    link->starts[1] = k;
    link->nvec = 1;
    link->nnz = k;
    link->vec_type[0] = 'L';
    link->vec_value[0] = 0.0;
    rc = sbd_colmatrix_append(s, rows.get(), link.get());
    link.reset();
    if (!rc && d.ncols > 0) {
      std::vector<int> idx(static_cast<size_t>(d.ncols));
      std::iota(idx.begin(), idx.end(), b);
      std::vector<double> z(static_cast<size_t>(d.ncols), 0.0);
      rc = KXmodifyObjective(copy, d.ncols, idx.data(), z.data());
    }
  }
  if (!rc) {
    std::string types(rows->vec_type.begin(), rows->vec_type.begin() + rows->nvec);
    rc = KXaddConstraints(copy, rows->nvec, types.c_str(), nullptr, rows->starts.data(), rows->values.data(),
                          rows->indices.data(), rows->vec_value.data());
  }
  rows.reset();
  if (rc) return fail(rc);
  if ((st->sflags & SP_SF_ORDERED) && st->row_pos && st->col_pos && st->row_order && st->col_order) {
    int R = 0, C = 0;
    rc = KXgetInfo(copy, KX_IINFO_NUM_CONS, &R);
    if (!rc) rc = KXgetInfo(copy, KX_IINFO_NUM_VARS, &C);
    if (rc) return fail(rc);
    std::vector<int> rp(static_cast<size_t>(2 * R) + 1), cp(static_cast<size_t>(2 * C) + 1);
    for (int i = 0; i < R; ++i) {
      rp[static_cast<size_t>(i)] = i < M ? st->row_pos[i] : i;
      rp[static_cast<size_t>(R + i)] = i < M ? st->row_order[i] : i;
    }
    for (int j = 0; j < C; ++j) {
      cp[static_cast<size_t>(j)] = j < N ? st->col_pos[j] : j;
      cp[static_cast<size_t>(C + j)] = j < N ? st->col_order[j] : j;
    }
    KXmodel fin = KXcopyPermutedModel(copy, 0, rp.data(), cp.data(), &rc, nullptr);
    mdl_delete_kept(&copy);
    if (!fin) return rc ? rc : KXERR_INTERNAL_ERROR;
    copy = fin;
  }
  spc_copy_model_options(copy, s->model);
  return 0;
}

}  // namespace

KXmodel sbd_build_model(StocData *s, int *error) {
  int e = 0;
  KXmodel out = nullptr;
  SbdContext *ctx = s ? static_cast<SbdContext *>(s->sbd_rec) : nullptr;
  if (!ctx || !ctx->tree || !ctx->tree->root) e = KXERR_ILLEGAL_NULL_POINTER;
  else if (!s->stoc.core || !s->stoc.blocks) e = KXERR_INTERNAL_ERROR;
  else {
    try {
      e = build(s, ctx, &out);
    } catch (const std::bad_alloc &) {
      e = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (e && out) mdl_delete_kept(&out);
  }
  if (error) *error = e;
  return e ? nullptr : out;
}
