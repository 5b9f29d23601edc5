// Dominated literals of set rows.  A literal alpha of a set row whose column is
// otherwise free (its other entries all give way when alpha rises) can take the place
// of any literal beta of the row whose column only gains by beta falling: in a point
// with beta = 1 (so alpha = 0) beta := 0 and alpha := 1 keeps every row, and costs no
// more when beta is not cheaper than alpha.  Such a beta is fixed at 0.
#include <cmath>

#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/gub.h"

namespace {

enum { KIND_NONE = -1, KIND_FREE_TIGHT = 1, KIND_FREE_LOOSE = 2, KIND_ONE_WAY_LOOSE = 3, KIND_ONE_WAY_TIGHT = 4 };

struct Literal {
  int col, sign;
  double cost;
};

// Every live entry of column j lies in an inequality row that its literal with sign s
// only tightens.
bool literal_only_tightens(const MipPresolveCtx *ctx, int j, int s) {
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    const int sigma = ctx->lp->rowSense[e.index];
    if (sigma != MPRE_SENSE_L && sigma != MPRE_SENSE_G) return false;
    if (e.value * s * sigma < 0) return false;
  }
  return true;
}

}  // namespace

int gub_dominated_literals(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const BbIpData *ip = ctx->ip;
  const double tau = R->tau, mu = lp->objSign;
  std::vector<int> kind(static_cast<size_t>(ctx->n), KIND_NONE), attached(static_cast<size_t>(ctx->n), -1);
  std::vector<int> lockClass(static_cast<size_t>(ctx->n), 0);
  std::vector<char> failed(static_cast<size_t>(ctx->n), 0);
  std::vector<int> rowCand(static_cast<size_t>(ctx->m), 0);
  std::vector<Literal> A, B;
  // Each repeat follows a fixing, which removes a column; the cap is a guard.
  for (int sweep = 0; sweep < 20; ++sweep) {
    std::fill(rowCand.begin(), rowCand.end(), 0);
    int candidates = 0, oneWay = 0;
    for (int t = 0; t < ip->nIntCols; ++t) {
      const int j = ip->intCols[t];
      if (j < 0 || j >= ctx->n) continue;
      kind[j] = KIND_NONE, attached[j] = -1, lockClass[j] = 0;
      if (ctx->colCount[j] < 2 || !mpre_col_reducible(ctx, j)) continue;
      const int lc = failed[j] ? 0 : mprb_lock_class(ctx, j);
      if (lc == MPRB_LOCK_DOWN_FREE || lc == MPRB_LOCK_UP_FREE) {
        lockClass[j] = lc;
        ++oneWay;
        continue;
      }
      int eqRow = -1, tight = 0, loose = 0, lastTight = -1, lastLoose = -1;
      double e = 0.0;
      bool none = false;
      for (const MpreEntry &x : lp->colMatrix[j]) {
        if (x.value == 0.0 || mpre_row_removed(ctx, x.index)) continue;
        const int r = x.index, sigma = lp->rowSense[r];
        if (sigma == MPRE_SENSE_E) {
          const int rho = gub_set_rho(R, r);
          if (eqRow >= 0 || rho == 0) {
            none = true;
            break;
          }
          eqRow = r, e = x.value * rho;
        } else if (sigma == MPRE_SENSE_N) {
          none = true;
          break;
        } else if (x.value * sigma > 0) {
          ++tight, lastTight = r;
        } else {
          ++loose, lastLoose = r;
        }
      }
      if (none) continue;
      int k = KIND_NONE, row = -1;
      if (eqRow < 0) {
        if (loose == 1 && gub_set_rho(R, lastLoose) != 0) k = KIND_FREE_LOOSE, row = lastLoose;
        else if (tight == 1 && gub_set_rho(R, lastTight) != 0) k = KIND_FREE_TIGHT, row = lastTight;
      } else {
        row = eqRow;
        if (e > 0 && tight == 0 && loose >= 1) k = KIND_FREE_TIGHT;
        else if (e > 0 && tight >= 1 && loose == 0) k = KIND_ONE_WAY_TIGHT;
        else if (e < 0 && loose == 0 && tight >= 1) k = KIND_FREE_LOOSE;
        else if (e < 0 && loose >= 1 && tight == 0) k = KIND_ONE_WAY_LOOSE;
      }
      if (k == KIND_NONE) continue;
      kind[j] = k, attached[j] = row;
      if (k == KIND_FREE_TIGHT || k == KIND_FREE_LOOSE) rowCand[row] += 1, ++candidates;
      else ++oneWay;
    }
    if (candidates == 0 || oneWay == 0) break;
    int fixedAny = 0;
    for (int r = 0; r < ctx->m; ++r) {
      if (rowCand[r] == 0) continue;
      const int rho = gub_set_rho(R, r);
      if (rho == 0) continue;
      A.clear(), B.clear();
      double minA = 0.0, maxB = 0.0;
      for (const MpreEntry &x : lp->rowMatrix[r]) {
        const int j = x.index;
        if (x.value == 0.0 || ctx->colCount[j] < 0) continue;
        const int s = x.value * rho > 0 ? 1 : -1;
        const Literal l{j, s, s * mu * ctx->cost[j]};
        bool toB = lockClass[j] != 0, toA = false;
        if (!toB && attached[j] == r) {
          toB = kind[j] == KIND_ONE_WAY_LOOSE || kind[j] == KIND_ONE_WAY_TIGHT;
          toA = kind[j] == KIND_FREE_TIGHT || kind[j] == KIND_FREE_LOOSE;
        }
        if (toA) {
          if (A.empty() || l.cost < minA) minA = l.cost;
          A.push_back(l);
        } else if (toB) {
          if (B.empty() || l.cost > maxB) maxB = l.cost;
          B.push_back(l);
        }
      }
      if (A.empty() || B.empty() || maxB + tau < minA) continue;
      for (const Literal &a : A) {
        if (ctx->colCount[a.col] < 0 || a.cost > maxB + tau) continue;
        for (const Literal &b : B) {
          if (ctx->colCount[b.col] < 0 || b.cost < a.cost - tau) continue;
          if (lockClass[b.col] != 0 && !literal_only_tightens(ctx, b.col, b.sign)) {
            failed[b.col] = 1;
            lockClass[b.col] = 0;
            continue;
          }
          if (gub_fix(ctx, R->counts, b.col, b.sign > 0 ? 0.0 : 1.0) != 1) return MPRE_NO_MEMORY;
          R->changed = 1;
          fixedAny = 1;
        }
      }
    }
    if (!fixedAny) break;
  }
  return 0;
}
