// The engine of the group-wise row tightening, shared by the plain routine and the one
// whose GUB groups may hold columns switched off by a binary: the row tests, the
// minimum-side and maximum-side passes, the bound tightening of own-group columns, the
// fixings of GUB members and the eliminations.  The linked variant overrides the
// entry values, the member rules of linked entries, the group update and the
// eliminations it allows.
#pragma once

#include <cmath>
#include <cstdlib>

#include "presolve/mip/gub_groups.h"

struct GubGroupTol {
  double zt, feas, ftol, etol, itol;
};

class GubGroupPass {
 public:
  GubGroupPass(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, int mode);
  virtual ~GubGroupPass() = default;
  int run();

 protected:
  // The value of position k in group extremes and slacks (its literal value here).
  virtual double value(int k) const { return v(k); }
  // Position k is a linked entry, handled by linked_member instead of the member tests.
  virtual bool linked(int) const { return false; }
  // Position k (column j, coefficient a) of GUB group h is linked: its rule on this
  // side; *rj set when the column ends up fixed.  0, or a failing status.
  virtual int linked_member(int, int, int, double, int, int *) { return 0; }
  // The marks to clear over r's columns when r goes.
  virtual void clear_row_marks();
  // Group h lost a member.
  virtual void group_update(int h) { gub_group_minmax_update(h, &R_); }
  // A two-entry column may be substituted through its other row.
  virtual bool doubletons() const { return true; }
  virtual int eliminate_singleton(int j) {
    return gub_elim_free_col_singleton(j, ctx_, counts_, R_.colPos, nullptr, nullptr, R_.r);
  }

  double v(int k) const { return R_.literal_coef(k); }
  bool eq_kind(int k) const { return R_.equality_member(k); }
  bool in_mode(int h) const { return mode_ == 0 || R_.groupRows[static_cast<size_t>(h)] < ctx_->m; }
  void list(int j, int bit);
  // Column j of position k is fixed (rj: j + 1 at its lower bound, -(j + 1) at its
  // upper bound): its group loses it, an equality group whose literal became 1 is
  // settled, and the fixing is recorded.  0 or 3.
  int fixed_column(int k, int j, int label, int rj);

  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  GubRowGroups &R_;
  int mode_;
  GubGroupTol t_;

 private:
  // The minimum-side pass (side +1, slack S-) or the maximum-side pass (side -1, S+).
  int pass(int side, int sense);

  // An own-group entry: the bound its residual implies; *rj set when the column ends
  // up fixed, *mark to 4 (2) when the row implies its upper (lower) bound.
  int own_entry(int side, int k, int j, double a, int *rj, int *mark);

  // Bound nb replaces j's upper (lower) bound; the other side's slack follows.
  void move_bound(int side, int j, double a, bool upper, double nb);

  // A GUB member: 0, or the fixing its literal must take (j + 1: x_j to its lower
  // bound, -(j + 1): to its upper bound).
  int member_test(int side, int k, int j, int h) const;

  // Own-group column j of position k, whose bound (mark) the row implies, leaves the
  // model: through another row that implies its other bound, or through r itself.
  int eliminate(int k, int j, double a, int mark);

  // Integer column j with one live entry, one bound implied by r (mark) and the other
  // usable: r of unit-magnitude coefficients computes j, and j's other bound becomes
  // r's inequality.
  int eliminate_through_row(int j, double a, int mark);
};

// Group h's extremes found again over the positions labelled h + 1 whose value (val)
// may be an extreme (cand), and both slacks corrected (an emptied group gets
// extremes -1).
template <class Value, class Cand>
void gub_group_extremes_update(int h, GubRowGroups *R, Value val, Cand cand) {
  auto lo = [&](int k) { return R->equality_member(k) ? val(k) : std::fmin(0.0, val(k)); };
  auto hi = [&](int k) { return R->equality_member(k) ? val(k) : std::fmax(0.0, val(k)); };
  const int p = R->groupMinPos[static_cast<size_t>(h)], q = R->groupMaxPos[static_cast<size_t>(h)];
  const double mOld = lo(p), MOld = hi(q);
  int np = -1, nq = -1;
  double best = 1e30, worst = -1e30;
  const int len = static_cast<int>(R->cols.size());
  for (int k = 0; k < len; ++k) {
    if (R->colPos[R->cols[static_cast<size_t>(k)]] != h + 1 || !cand(k)) continue;
    const double x = val(k);
    if (x < best) best = x, np = k;
    if (x > worst) worst = x, nq = k;
  }
  R->groupMinPos[static_cast<size_t>(h)] = np;
  R->groupMaxPos[static_cast<size_t>(h)] = nq;
  if (np >= 0) {
    R->slackMin += mOld - lo(np);
    R->slackMax += MOld - hi(nq);
  } else {
    R->slackMax += MOld - std::fmax(0.0, val(p));
    R->slackMin += mOld - std::fmin(0.0, val(q));
  }
}
