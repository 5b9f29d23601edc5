// The binary column scan of the set-row group routine: every binary column is counted
// by how it sits in the rows of each class, then fixed when all its rows push one way
// (cover rows and one-sided set rows), offered to the complement fixing, fixed when
// its only row of one direction stays satisfied without it, or substituted as the
// minimum of other literals.
#include <cmath>

#include "presolve/mip/dual.h"
#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

constexpr unsigned MIXED_SIGN_MARK = 0x10000;

}  // namespace

void gub_col_census(GubRun *R, int j, GubColCensus *c) {
  *c = GubColCensus{};
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  c->L = ctx->colCount[j];
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int r = e.index;
    const double a = e.value;
    if (a == 0.0 || mpre_row_removed(ctx, r)) continue;
    const int s = lp->rowSense[r], cls = lp->rowClass[r];
    const bool ineq = s == MPRE_SENSE_L || s == MPRE_SENSE_G;
    const bool tight = ineq && a * s > 0, loose = ineq && a * s < 0;
    if (tight) ++c->tight, c->lastTight = r, c->aTight = a;
    if (loose) ++c->loose, c->lastLoose = r, c->aLoose = a;
    const int rho = gub_set_rho(R, r);
    if (rho != 0) {
      if ((lp->rowFlags[r] & BB_ROW_INEXACT) && !lp->termCount.empty())
        prop_activity_reset_row(lp, r, ctx->rhs.data(), ctx->colCount);
      if (ineq && !lp->termCount.empty() && lp->termCount[r] == 3) c->tightPair += tight, c->loosePair += loose;
      (ineq ? c->setIneq : c->setEq) += 1;
      if (a * rho < 0) {
        ++c->compl_, ++c->against;
        c->lastCompl = r;
      } else {
        c->lastNormal = r;
      }
      continue;
    }
    const int cov = ineq ? gub_cover_rho(R, r) : 0;
    if (cov != 0) {
      ++c->coverIneq;
      if (a * cov < 0) ++c->against;
    } else if (cls == ROWCLASS_BIN_VUB && ineq) {
      ++c->rest6_14;
      if (loose) ++c->against;
      if (std::fabs(a) > 1.5) {
        ++c->big6;
        if (loose) ++c->compl_, c->lastCompl = r;
        else c->lastNormal = r;
      }
    } else if (cls == ROWCLASS_BIN_BALANCE) {
      if (loose) ++c->loose14;
      else ++c->rest6_14;
    }
  }
}

int gub_column_scan(GubRun *R, int pass) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const BbIpData *ip = ctx->ip;
  const double tau = R->tau, eps = R->eps;
  for (int q = 0; q < ip->nIntCols; ++q) {
    const int j = ip->intCols[q];
    if (j < 0 || j >= ctx->n) continue;
    if (!lp->colFlags.empty()) lp->colFlags[j] &= ~MIXED_SIGN_MARK;
    if (ctx->colCount[j] <= 0 || !gub_is_binary(ctx, j) || !mpre_col_reducible(ctx, j)) continue;
    GubColCensus c;
    gub_col_census(R, j, &c);
    const int L = c.L;
    const double v = lp->objSign * ctx->cost[j];
    R->fixedList.clear();
    // Route: cover fixing, one-sided fixing, or the complement fixing.
    int step;
    if (L == c.coverIneq + c.loose14)
      step = c.against == 0 ? 5 : (c.setIneq + c.rest6_14 == L && c.against == L) ? 6 : 7;
    else
      step = (c.setIneq + c.rest6_14 == L && (c.against == 0 || c.against == L)) ? 6 : 7;
    bool done = false;
    if (step == 5 && v <= tau && c.loose == L) {
      // Every entry is loosening: the column at 1 only helps its rows.
      if (gub_fix(ctx, R->counts, j, 1.0) != 1) return MPRE_NO_MEMORY;
      done = true;
    } else if (step == 6) {
      if (c.against == 0 && v >= -tau && c.tight == L) {
        if (gub_fix(ctx, R->counts, j, 0.0) != 1) return MPRE_NO_MEMORY;
        done = true;
      } else if (c.against != 0 && v <= tau && c.loose == L) {
        if (gub_fix(ctx, R->counts, j, 1.0) != 1) return MPRE_NO_MEMORY;
        done = true;
      }
    } else if (step == 7) {
      const int d = gub_complement_dispatch(R, j, c, pass);
      if (d < 0 || d > 2) return d;
      if (d > 0) done = true;
    }
    if (done) {
      R->changed = 1;
    } else if (ctx->colCount[j] > 0 && c.tight + c.loose == ctx->colCount[j]) {
      // One-row dominance: the only row of one direction holds without the column.
      auto settles = [&](int row, double a, int value) {
        MpreRowAct act;
        if (!mpre_row_act(ctx, row, &act)) return false;
        GubPair p{act.rmin, act.rmax};
        gub_place(&p, a, value);
        return gub_settled(act, p, tau, eps);
      };
      int fixAt = -1;
      if (c.loose == 1 && v >= -tau && settles(c.lastLoose, c.aLoose, 0)) fixAt = 0;
      else if (c.tight == 1 && v <= tau && settles(c.lastTight, c.aTight, 1)) fixAt = 1;
      if (fixAt >= 0) {
        if (gub_fix(ctx, R->counts, j, fixAt) != 1) return MPRE_NO_MEMORY;
        R->changed = 1;
        done = true;
      }
      if (!done) {
        const int s = gub_literal_min(R, j, c);
        if (s < 0 || s > 2) return s;
      }
    }
    if (!lp->colFlags.empty() && ctx->colCount[j] >= 0 && c.compl_ > 0 &&
        c.compl_ < c.setIneq + c.setEq + c.rest6_14)
      lp->colFlags[j] |= MIXED_SIGN_MARK;
    // The rows of the fixed columns are reduced by the core reductions of the group's
    // next round; a fixing here asks for another pass.
    if (done) R->repeat = 1;
  }
  R->fixedList.clear();
  return 0;
}
