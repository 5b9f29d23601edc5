// Node bases of the tree search: the working model's basis packed into the store for a
// node, a node's stored basis loaded back into the working model when the search
// jumps, and a node's slot dropped when the node no longer needs it.
#include <cstdio>

#include "mip/bb_context.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

void log_line(BnbContext *ctx, const char *line) {
  KXmodel w = ctx->work_model;
  if (w && w->pfLogRelay) w->pfLogRelay(w, line, w->pvLogData);
}

}  // namespace

int bnb_store_node_basis(BnbContext *ctx, int node, int *work) {
  BnbNode *nd = node_ptr(&ctx->node_pool, node);
  BnbBasisStore *store = &ctx->basis_store;
  int slot = -1;
  KXmodel w = ctx->work_model;
  const int nc = w ? w->nVars : 0;
  const int R = w ? mdl_lp_row_count(w) : 0;
  const long long need = static_cast<long long>(nc) + R;
  if (!ctx->no_basis_store && w && work && store->mode >= 0 && need <= ctx->iwork_size &&
      KXgetBasis(w, work, work + nc) == 0) {
    int n = nc + 2, upper = 0;
    if (store->mode == 0 && store->list_kind != 2) {
      int a = 0, b = 0;
      for (int j = 0; j < nc; ++j) {
        const int st = work[j];
        if (st == KX_BASTYPE_ATUP || st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS) ++a;
        if (st == KX_BASTYPE_ATLO || st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS) ++b;
      }
      n = R + 2 + (a < b ? a : b);
      upper = a < b;
    }
    // Growth is limited for deep nodes once the store is large for the node pool.
    int growth = 1;
    const long long nodes = ctx->node_pool.capacity;
    const bool large = store->mode == 0
                           ? R > 0 && 10LL * store->list_int_capacity / R > nodes
                           : static_cast<long long>(store->dense_capacity) * store->stride > 8 * nodes;
    if (large && !ctx->keep_in_mem) {
      const int depth = nd ? nd->depth : 0;
      growth = depth <= 49 ? 51 - depth : 0;
    }
    if (store->mode == 1 && R > store->row_capacity) growth = -1;  // the rows no longer fit
    if (growth >= 0) slot = node_basis_slot_alloc(store, n, growth);
    if (slot >= 0 && node_basis_pack(store, slot, work, work + nc, R, nc, n, upper) == KXERR_INTERNAL_ERROR) {
      node_basis_slot_free(store, slot);
      slot = -1;
    }
  }
  if ((nd = node_ptr(&ctx->node_pool, node)) != nullptr) nd->basis_slot = slot;
  return slot;
}

int bnb_load_node_basis(BnbContext *ctx, int node, int *work, double *fwork, int *storedRows,
                        int cutPoolFlag) {
  (void)cutPoolFlag;
  if (storedRows) *storedRows = 0;
  if (fwork) {
    const int r = node_flush_bounds(ctx, fwork);
    if (r) return r;
  }
  const BnbNode *nd = node_ptr(&ctx->node_pool, node);
  KXmodel w = ctx->work_model;
  if (!nd || !w) return 0;
  if (nd->basis_slot < 0) {
    if (ctx->print_level > 3 && !ctx->no_basis_store && w->pfLogRelay && node != ctx->root_node)
      log_line(ctx, "\n no basic on this node \n");
    return 0;
  }
  const int nc = w->nVars, R = mdl_lp_row_count(w);
  if (!work || static_cast<long long>(nc) + R > ctx->iwork_size) return 0;
  int stored = 0, basic = 0;
  if (!node_basis_unpack(&ctx->basis_store, nd->basis_slot, work, work + nc, R, nc, &stored, w, &basic)) {
    ctx->lp_solution_valid = 0;
    if (ctx->basis_store.mode == 1 && basic < R && ctx->print_level > 1) {
      char line[96];
      std::snprintf(line, sizeof line, "\n fault in unpack1 ib=%u n_cons=%u\n", static_cast<unsigned>(basic),
                    static_cast<unsigned>(R));
      log_line(ctx, line);
    }
    return 0;
  }
  // A bound the column sits at that has become infinite is replaced by the other one.
  for (int j = 0; j < nc; ++j) {
    const bool loInf = w->padL[j] <= -1e30, upInf = w->padU[j] >= 1e30;
    if (work[j] == KX_BASTYPE_ATUP && upInf) work[j] = loInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
    else if (work[j] == KX_BASTYPE_ATLO && loInf) work[j] = upInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
  }
  if (KXloadBasis(w, work, work + nc) != 0) return 0;
  ctx->lp_solution_valid = 2;
  if (storedRows) *storedRows = stored;
  // The cut pool holds no cuts yet, so its active set needs no update per node.
  return 0;
}

void bnb_node_basis_release(BnbContext *ctx, int node) {
  BnbNode *nd = node_ptr(&ctx->node_pool, node);
  if (!nd || nd->basis_slot < 0) return;
  if (node_basis_ref_get(&ctx->basis_store, nd->basis_slot) == 0)
    node_basis_slot_free(&ctx->basis_store, nd->basis_slot);
  nd->basis_slot = -1;
}

void bnb_drop_node_basis(BnbContext *ctx, int node) {
  BnbNode *nd = node_ptr(&ctx->node_pool, node);
  if (!nd) return;
  if (!ctx->no_basis_store && nd->basis_slot >= 0) {
    node_basis_ref_dec(&ctx->basis_store, nd->basis_slot);
    bnb_node_basis_release(ctx, node);
  }
  nd->basis_slot = -1;
}
