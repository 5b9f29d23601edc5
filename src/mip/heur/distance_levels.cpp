// Distance levels of a held exclusion row: the row says that at least d of the fixed
// columns leave their fixed bounds.  Made an equality it restricts a sub-MIP to the
// points at distance exactly d; when that neighbourhood is explored completely no better
// point lies there, and the row moves to d + 1.  At most two levels per call.
#include <algorithm>

#include "mip/cut_pool.h"
#include "mip/heur/root_improve.h"
#include "model/model.h"

int heu_exclusion_row_levels(BnbContext *ctx, int row, double budget, int *status, const HeuBasis *basis) {
  *status = 0;
  if (ctx->is_nonlinear || row < 0) return 0;
  KXmodel w = ctx->work_model;
  int state = 0, nnz = 0;
  char sense = 'G';
  double rhs = 0.0;
  pool_peek_cut(w, row, &state, &sense, nullptr, &nnz, nullptr, nullptr, &rhs);
  if (state != 1 || nnz < 10) return 0;
  int error = 0;
  for (int pass = 0; pass < 2; ++pass) {
    double T = 0.0, R = 0.0;
    heu_submip_time_budget(ctx, &T, &R, nullptr, nnz, 0);
    double Tp = T <= 20 || ctx->root_structure_flag ? std::min(4 * T, R / 4) : std::min(2 * T, R / 4);
    if (pass == 0) Tp = std::min(Tp, budget);
    const char eq = 'E';
    (void)pool_set_senses(w, 1, &row, &eq);
    HeuSubmipFlags flags;
    heu_run_light_submip(ctx, 1, Tp, R, R, 0, &error, &flags, nullptr, nullptr, ctx->node_lp.x);
    (void)pool_set_senses(w, 1, &row, &sense);
    if (!flags.finish || error) break;
    rhs += sense == 'G' ? 1.0 : -1.0;
    (void)pool_set_rhs(w, 1, &row, &rhs);
    ++*status;
  }
  if (basis) basis->load(ctx);
  return error;
}
