// The reduced MIP model: the rows and columns that presolve left, renumbered in their
// order, with the column map on the undo stack so that every point maps back.
#include <cmath>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "presolve/mip/mip_presolve.h"
#include "presolve/reduced_like.h"
#include "runtime/mem.h"


int mpre_build_reduced_model(KXmodel *reduced, KXmodel model, MipPresolveCtx *ctx, int changed,
                             int *status) {
  *reduced = nullptr;
  *status = 0;
  PresolveRecord *rec = ctx->record;
  rec->nReducedCols = ctx->n;
  int ind = changed || ctx->rebuild || ctx->m != ctx->mL || ctx->boundsChanged;
  std::vector<int> rowMap(ctx->m, -1), colMap;
  int mR = 0;
  for (int i = 0; i < ctx->m; ++i) {
    if (ctx->rowRemoved[i]) ind = 1;
    else rowMap[i] = mR++;
  }
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) ind = 1;
    else colMap.push_back(j);
  }
  if (!ind) return 0;  // the model is solved as loaded
  const int nR = static_cast<int>(colMap.size());
  if (nR == 0) {
    *status = 2;
    return 0;
  }
  // Integer columns on [k, k + 1] enter as binaries; postsolve adds k back.
  for (int j : colMap) {
    if (!ctx->isInt[j]) continue;
    const double k = ctx->lb[j];
    if (k == 0.0 || ctx->ub[j] != k + 1.0 || std::fabs(k) >= 2147483645.0) continue;
    if (!pre_push_shift(j, k, rec, ctx)) return KXERR_NOT_ENOUGH_MEMORY;
    for (const MpreEntry &e : ctx->cols[j])
      if (!ctx->rowRemoved[e.index]) ctx->rhs[e.index] -= e.value * k;
    ctx->objConstant += k * ctx->cost[j];
    ctx->lb[j] = 0.0;
    ctx->ub[j] = 1.0;
  }
  int *ip = pre_stack_push_ints(rec, nR + 2);
  if (!ip) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < nR; ++k) ip[k] = colMap[k];
  ip[nR] = nR;
  ip[nR + 1] = MIP_UNDO_COLMAP;
  if (ctx->n > ctx->nL && !rec->slackValues) {
    const int added = ctx->n - ctx->nL;
    if (mem_calloc_doubles(&rec->slackValues, 2 * added, MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    rec->slackCount = added;
  }
  std::vector<double> c(nR + 1), l(nR + 1), u(nR + 1), b(mR + 1), vals;
  std::vector<int> starts(nR + 1), rows;
  std::vector<char> types(mR + 1), vtypes(nR + 1, 'C');
  std::vector<int> prio;
  for (int i = 0; i < ctx->m; ++i) {
    if (rowMap[i] < 0) continue;
    b[rowMap[i]] = ctx->rhs[i];
    const int s = ctx->sense[i];
    types[rowMap[i]] = s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : s == MPRE_SENSE_G ? 'G' : 'N';
  }
  for (int k = 0; k < nR; ++k) {
    const int j = colMap[k];
    starts[k] = static_cast<int>(vals.size());
    for (const MpreEntry &e : ctx->cols[j]) {
      if (rowMap[e.index] < 0 || e.value == 0.0) continue;
      rows.push_back(rowMap[e.index]);
      vals.push_back(e.value);
    }
    c[k] = ctx->cost[j];
    l[k] = ctx->lb[j];
    u[k] = ctx->ub[j];
    if (ctx->isInt[j]) vtypes[k] = l[k] == 0.0 && u[k] == 1.0 ? 'B' : 'I';
    if (model->panPriority && j < ctx->nL) prio.push_back(model->panPriority[j]);
  }
  starts[nR] = static_cast<int>(vals.size());
  vals.push_back(0.0);
  rows.push_back(0);
  int err = 0;
  KXmodel R = pre_create_reduced_like(model, &err, false);
  if (!R) return KXERR_NOT_ENOUGH_MEMORY;
  err = KXloadLPData(R, mR, nR, ctx->objSign < 0 ? KX_MAX : KX_MIN, ctx->objConstant, c.data(),
                     b.data(), types.data(), starts[nR], starts.data(), nullptr, vals.data(),
                     rows.data(), l.data(), u.data());
  if (!err && static_cast<int>(prio.size()) == nR) err = KXloadVarPriorities(R, prio.data());
  rec->nReducedCols = nR;
  if (!err) err = KXloadVarType(R, vtypes.data());
  if (err) {
    KXdeleteModel(&R);
    return err;
  }
  *reduced = R;
  *status = 1;
  return 0;
}
