// The simplex side of the basis LU factor: creation with the model's LU options,
// factorisation of the basis heading, the regularity check of another basis list,
// counted solves, updates and the queries the main loops and the trace need.  Nothing
// else in the solver calls the LU package.
#include "model/model.h"
#include "simplex/simplex.h"

LuColumnFn spx_lu_column_fn();

namespace {

// LU status -> status of this layer: 0 success, 1 singular or unusable, 4, 2 others.
int map_status(int st) {
  switch (st) {
    case LU_OK: return 0;
    case LU_SINGULAR:
    case LU_FAILED: return 1;
    case 4: return 4;
    default: return 2;
  }
}

void count_solve(SpxVector *out) {
  if (out->count < 0)
    ++out->nDenseSolves;
  else
    ++out->nSparseSolves;
}

bool solvable(const SimplexWork *w) {
  return w && w->pLu && w->nStat >= SPX_STAT_OPTIMAL && w->nStat <= SPX_STAT_UNBOUNDED;
}

// The model's LU options on a factor of the work.
void apply_lu_options(LuFactor *f, const SimplexWork *w) {
  const LpOptions *o = w->pModel ? w->pModel->pLpOptions : nullptr;
  if (!o) return;
  lu_set_int_param(f, SLU_IPAR_NUM_CANDITS, o->nLuNumCandidates);
  lu_set_int_param(f, SLU_IPAR_MAX_UPDATES, o->nLuMaxUpdates);
  lu_set_int_param(f, SLU_IPAR_PRINT_LEVEL, o->nLuPrintLevel);
  lu_set_int_param(f, SLU_IPAR_UPDATE_TYPE, o->nLuUpdateType);
  lu_set_int_param(f, SLU_IPAR_USE_PIVCOL, o->nLuUsePivCol);
  lu_set_int_param(f, SLU_IPAR_MAX_UPDATES, o->nLuMaxUpdates);
  lu_set_dou_param(f, SLU_DPAR_EPS_DIAG, o->dLuEpsDiag);
  lu_set_dou_param(f, SLU_DPAR_EPS_NONZ, o->dLuEpsNonz);
  lu_set_dou_param(f, SLU_DPAR_EPS_PIVABS, o->dLuEpsPivAbs);
  lu_set_dou_param(f, SLU_DPAR_EPS_PIVREL, o->dLuEpsPivRel);
  lu_set_dou_param(f, SLU_DPAR_INI_RCOND, o->dLuIniRcond);
  lu_set_dou_param(f, SLU_DPAR_SPVTOL_UPDATE, o->dLuSpvTolUpdate);
  lu_set_dou_param(f, SLU_DPAR_SPVTOL_FTRAN, o->dLuSpvTolFtran);
  lu_set_dou_param(f, SLU_DPAR_SPVTOL_BTRAN, o->dLuSpvTolBtran);
}

}  // namespace

int spx_lu_create(SimplexWork *w) {
  int st = 0;
  w->pLu = lu_create(w->m, w, spx_lu_column_fn(), &st);
  if (!w->pLu) return st == LU_NOMEM ? KXERR_NOT_ENOUGH_MEMORY : KXERR_INTERNAL_ERROR;
  if (st != 0) return st == LU_NOMEM ? KXERR_NOT_ENOUGH_MEMORY : KXERR_INTERNAL_ERROR;
  apply_lu_options(w->pLu, w);
  lu_print_options(w->pLu);
  return 0;
}

int spx_basis_list_singular(SimplexWork *w, const int *head) {
  if (!w || w->m <= 0) return 0;
  int st = 0;
  LuFactor *f = lu_create(w->m, w, spx_lu_column_fn(), &st);
  if (!f || st != 0) {
    lu_free(&f);
    return st == LU_NOMEM ? KXERR_NOT_ENOUGH_MEMORY : 0;
  }
  apply_lu_options(f, w);
  lu_set_int_param(f, SLU_IPAR_PRINT_LEVEL, 0);
  const int r = lu_factor(f, head);
  lu_free(&f);
  // Any other outcome cannot tell, and leaves the choice to the caller's own checks.
  if (r == LU_SINGULAR) return 1;
  return r == LU_NOMEM ? KXERR_NOT_ENOUGH_MEMORY : 0;
}

int spx_factor_basis(SimplexWork *w) {
  if (w->m == 0) return 0;
  int iter = 0, lps = 0;
  if (w->pModel) {
    if (KXgetQuickbackInfo(w->pModel, 1, KX_IINFO_CUR_ITER, &iter) != 0) iter = 0;
    if (KXgetQuickbackInfo(w->pModel, 1, KX_IINFO_CUR_LP_COUNT, &lps) != 0) lps = 0;
  }
  lu_set_int_info(w->pLu, LU_INFO_CALLER_1, iter);
  lu_set_int_info(w->pLu, LU_INFO_CALLER_2, lps);
  const int st = map_status(lu_factor(w->pLu, w->paiHead));
  w->nFactorStale = st != 0 ? 2 : 0;
  return st;
}

int spx_ftran(SimplexWork *w, LuVector *in, SpxVector *out, int keep) {
  if (w->m == 0) {
    out->count = in->count < 0 ? -1 : 0;
    count_solve(out);
    return 0;
  }
  const int st = lu_ftran(w->pLu, in, out, keep);
  count_solve(out);
  return st == LU_FAILED ? 1 : 0;
}

int spx_ftran_multi(SimplexWork *w, int k, LuVector *const *in, SpxVector *const *out,
                    int keep) {
  if (w->m == 0 || k < 2) {
    int r = 0;
    for (int v = 0; v < k; ++v) r |= spx_ftran(w, in[v], out[v], v == 0 ? keep : 0);
    return r;
  }
  LuVector *outs[3];
  int st[3];
  for (int v = 0; v < k; ++v) outs[v] = out[v];
  lu_ftran_multi(w->pLu, k, in, outs, keep, st);
  int r = 0;
  for (int v = 0; v < k; ++v) {
    count_solve(out[v]);
    if (st[v] == LU_FAILED) r = 1;
  }
  return r;
}

int spx_btran(SimplexWork *w, LuVector *in, SpxVector *out) {
  if (w->m == 0) {
    out->count = in->count < 0 ? -1 : 0;
    count_solve(out);
    return 0;
  }
  const int st = lu_btran(w->pLu, in, out);
  count_solve(out);
  return st == LU_FAILED ? 1 : 0;
}

int spx_btran_auto(SimplexWork *w, LuVector *in, SpxVector *out) {
  const int m = w->m;
  if (m == 0 || in->count < 0 || w->dBtranDensity <= 0.1) {
    const int r = spx_btran(w, in, out);
    const int cnt = out->count < 0 ? m : out->count;
    w->dBtranDensity = 0.9 * w->dBtranDensity + 0.1 * (m > 0 ? static_cast<double>(cnt) / m : 0.0);
    return r;
  }
  // Dense results are expected: a dense solve avoids the ordering work of the sparse
  // one.  The scratch accumulator is zero between uses and the solve clears it again.
  double *dense = w->padAccum;
  for (int k = 0; k < in->count; ++k) dense[in->indices[k]] += in->values[k];
  LuVector d{-1, nullptr, dense};
  const int r = spx_btran(w, &d, out);
  int nz = 0;
  for (int i = 0; i < m; ++i) nz += out->values[i] != 0.0;
  w->dBtranDensity = 0.9 * w->dBtranDensity + 0.1 * static_cast<double>(nz) / m;
  return r;
}

int spx_ftran_current(SimplexWork *w, LuVector *in, LuVector *out) {
  if (!solvable(w) || !in || !out) return 1;
  if (w->m == 0) {
    out->count = in->count < 0 ? -1 : 0;
    return 0;
  }
  return lu_ftran(w->pLu, in, out, 0) == LU_FAILED ? 1 : 0;
}

int spx_btran_current(SimplexWork *w, LuVector *in, LuVector *out) {
  if (!solvable(w) || !in || !out) return 1;
  if (w->m == 0) {
    out->count = in->count < 0 ? -1 : 0;
    return 0;
  }
  return lu_btran(w->pLu, in, out) == LU_FAILED ? 1 : 0;
}

int spx_basis_update(SimplexWork *w) {
  if (w->m == 0) return 0;
  lu_set_dou_info(w->pLu, LU_INFO_PIVCOL_VALUE, w->dPivot);
  lu_set_int_info(w->pLu, LU_INFO_PIVCOL_SIGN, w->nEnterDir);
  return map_status(lu_update(w->pLu, w->pivi));
}

int spx_refactor_test(SimplexWork *w) {
  if (w->m == 0) return 0;
  return lu_refactor_test(w->pLu, w->nPsize, 50);
}

int spx_lu_counts_only(const SimplexWork *w) {
  return w->m > 0 && w->pLu && w->pLu->update_type != 0 && w->pLu->update_type != 1;
}
int spx_lu_update_count(const SimplexWork *w) { return w->m == 0 ? 0 : lu_num_updates(w->pLu); }
int spx_lu_u_nonzeros(const SimplexWork *w) { return w->m == 0 ? 0 : lu_get_u_nonzeros(w->pLu); }
int spx_lu_l_nonzeros(const SimplexWork *w) { return w->m == 0 ? 0 : lu_get_l_nonzeros(w->pLu); }
int spx_lu_fill(const SimplexWork *w) { return w->m == 0 ? 0 : lu_get_fill(w->pLu); }
int spx_lu_status(const SimplexWork *w) {
  return w->m == 0 ? 0 : map_status(lu_get_status(w->pLu));
}

int spx_get_lu_stat(SimplexWork *w, int item, int *value) {
  int id;
  switch (item) {
    case 21500: id = LU_INFO_PASSES_DONE; break;
    case 21501: id = LU_INFO_STABLE; break;
    case 21502: id = LU_INFO_PASSES_ALL; break;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (!w || !w->pLu || !value) return KXERR_INFORMATION_NOT_AVAILABLE;
  int v = 0;
  if (lu_get_int_info(w->pLu, id, &v) != 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  *value = v;
  return 0;
}

void spx_take_lu_counts(SimplexWork *w, long long added[3]) {
  // The factor is created with the work and lives as long as it, so the counts taken
  // last (zero in a new work) are the baseline.
  static const int kItems[3] = {21500, 21501, 21502};
  for (int k = 0; k < 3; ++k) {
    added[k] = 0;
    int v = 0;
    if (spx_get_lu_stat(w, kItems[k], &v) != 0) continue;
    const int before = v >= w->anLuCounted[k] ? w->anLuCounted[k] : 0;
    added[k] = static_cast<long long>(v) - before;
    w->anLuCounted[k] = v;
  }
}
