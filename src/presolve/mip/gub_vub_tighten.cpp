// Group-wise tightening of a row whose GUB groups may hold linked entries: columns that
// a variable-upper-bound row lets be positive only while a binary of the group's item
// takes one value.  A linked entry counts in its group with its largest contribution
// a ub; when even that cannot fit, its binary is switched to the value that keeps the
// column at zero, otherwise its upper bound is cut to what the row leaves it.
#include <cmath>
#include <cstdlib>

#include "presolve/mip/gub_group_pass.h"

namespace {

bool linked_col(const GubRowGroups &R, const int *vubLink, int x) { return R.colWork[x] == 1 && vubLink[x] != 0; }

double entry_value(const GubRowGroups &R, const MipPresolveCtx *ctx, const int *vubLink, int k) {
  const int x = R.cols[static_cast<size_t>(k)];
  if (linked_col(R, vubLink, x)) return R.coefs[static_cast<size_t>(k)] * ctx->ub[x];
  return R.literal_coef(k);
}

class VubPass : public GubGroupPass {
 public:
  VubPass(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, const int *vubLink)
      : GubGroupPass(ctx, counts, R, 0), link_(vubLink) {}

 protected:
  double value(int k) const override { return entry_value(R_, ctx_, link_, k); }
  bool linked(int k) const override {
    const int x = R_.cols[static_cast<size_t>(k)], label = R_.colPos[x];
    return label >= 1 && label <= R_.g && linked_col(R_, link_, x);
  }
  void clear_row_marks() override {
    for (int c : R_.cols) {
      R_.colPos[c] = 0;
      R_.colWork[c] = 0;
      if (link_[c] != 0) R_.colWork[std::abs(link_[c]) - 1] = 0;
    }
  }
  void group_update(int h) override { gub_vub_group_minmax_update(h, &R_, ctx_, link_); }
  bool doubletons() const override { return false; }
  int eliminate_singleton(int j) override {
    return gub_elim_free_col_singleton(j, ctx_, counts_, R_.colPos, link_, R_.colWork, R_.r);
  }
  int linked_member(int side, int k, int x, double a, int h, int *rj) override;

 private:
  const int *link_;
};

int VubPass::linked_member(int side, int, int x, double a, int h, int *rj) {
  // The rule serves the entries that raise the side's activity: a > 0 on the minimum
  // side, a < 0 on the maximum side.
  if (side > 0 ? !(a > 0) : !(a < 0)) return 0;
  const double c = R_.groupValue[static_cast<size_t>(h)];
  const double t = (c + (side > 0 ? R_.slackMin : R_.slackMax)) / a;
  if (t < -std::fmin(1e-5, t_.ftol)) {
    // x cannot be positive: its binary takes the value that keeps it at zero.
    const int y = std::abs(link_[x]) - 1;
    if (ctx_->colCount[static_cast<size_t>(y)] < 0 || !mpre_is_int(ctx_, y)) return 0;
    const int k2 = ctx_->ip->colToInt[y];
    double val;
    if (link_[x] < 0) {
      if (ctx_->ip->intLower[k2] != 0) return 0;
      val = 1.0;
    } else {
      if (ctx_->ip->intUpper[k2] != 1) return 0;
      val = 0.0;
    }
    if (gub_fix(ctx_, counts_, y, val) != 1) return MPRE_NO_MEMORY;
    R_.colPos[y] = 0;
    list(y, 1);
    R_.changed = 1;
    return 0;
  }
  const double tp = std::fmax(t, 0.0), l = ctx_->lb[x], u = ctx_->ub[x];
  if (!(tp < u - 1e-6 - t_.ftol)) return 0;
  if (!mpre_is_int(ctx_, x)) {
    mpre_set_ub(ctx_, x, std::fabs(tp - l) <= t_.zt ? l : tp);
    R_.changed = 1;
  } else if (tp < 1e8) {
    double nb = std::trunc(tp + t_.itol);
    if (nb + 1 < tp + t_.ftol) nb += 1;
    if (nb < ctx_->ip->intUpper[ctx_->ip->colToInt[x]]) {
      mpre_set_ub(ctx_, x, nb);
      R_.changed = 1;
      list(x, 4);
    }
  }
  if (ctx_->lb[x] == ctx_->ub[x]) *rj = a > 0 ? x + 1 : -(x + 1);
  return 0;
}

}  // namespace

int gub_vub_row_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, const int *vubLink) {
  return VubPass(ctx, counts, R, vubLink).run();
}

void gub_vub_group_minmax_update(int h, GubRowGroups *R, const MipPresolveCtx *ctx, const int *vubLink) {
  gub_group_extremes_update(
      h, R, [&](int k) { return entry_value(*R, ctx, vubLink, k); },
      [&](int k) {
        const int x = R->cols[static_cast<size_t>(k)];
        return !linked_col(*R, vubLink, x) || ctx->ub[x] > 0;
      });
}
