// The LP-free rounding heuristic: a node's relaxation point is rounded column by column
// without any LP solve while, for every row, the slack left at its lowest and highest
// possible activity is kept; violated rows are then repaired by integer and continuous
// shifts and lock-free integer columns are stepped towards a better objective.  The
// lock-based pre-rounding passes move some integer columns of the working point before
// the rounding starts.
#pragma once

#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/col_access.h"

// Candidate record of the sorts: a column (or entry position) and a single-precision key.
struct HeuKeyItem {
  int index;
  float key;
};
// Larger |key| first; equal magnitudes compare equal.
int heu_cmp_abs_key_desc(const void *a, const void *b);
// Smaller key first.
int heu_cmp_key_asc(const void *a, const void *b);

// The state of one rounding call.  Rows keep a private copy of their entries with the
// integer entries first (cnt of them), ordered by decreasing |a| unless all are +-1.
struct LpFreeRound {
  BnbContext *ctx = nullptr;
  int n = 0, m = 0;
  double tol = 1e-7, s = 1.0, intTol = 1e-5, relIntTol = 1e-9;
  const double *lb = nullptr, *ub = nullptr, *b = nullptr, *c = nullptr;
  double *d = nullptr;  // node reduced costs; entries pointing at an infinite bound are cleared
  std::vector<double> x, y, R, Smin, Smax;
  std::vector<int> L;   // listed (non-fixed) columns
  int nL = 0, nI = 0, c3 = 0, c4 = 0, c12 = 0;
  double maxFrac = 0.0;
  std::vector<int> rowStart, cnt, rowCol;
  std::vector<double> rowVal;
  std::vector<int> queue, inQ, pos;
  int head = 0, tail = -1;
  bool feasible = true;
  std::vector<HeuKeyItem> items;

  int cls(int j) const;
  bool is_int(int j) const;
  int sense(int r) const;
  double int_lo(int j) const;
  double int_hi(int j) const;
  template <typename F> void for_col(int j, F f) const { prop_for_column(&ctx->lpdata, j, f); }
  template <typename F> void for_row(int r, F f) const {
    for (int p = rowStart[r]; p < rowStart[r + 1]; ++p) f(rowCol[p], rowVal[p]);
  }
};

inline bool heu_cls_down(int k) { return k == 3 || k == 21; }
inline bool heu_cls_up(int k) { return k == 4 || k == 22; }

// Sets the call up from the context: bounds, right-hand sides, costs, the row copy.
// 0, or 2001 when memory runs out.
int heu_round_setup(LpFreeRound &w, BnbContext *ctx, const double *point, double *reducedCosts);
// The rounding of w.x (listing, pre-passes, propagation, repair, improvement, final
// check): 1 when y passed the final check (then x = y), else 0.
int heu_round_propagate(LpFreeRound &w);
// R = b - A.v over all columns.
void heu_round_residuals(LpFreeRound &w, const std::vector<double> &v);
// Whether row r with residual v is violated (beyond the rounding's tolerance).
bool heu_round_violated(const LpFreeRound &w, int r, double v);
bool heu_round_any_violated(const LpFreeRound &w);
// At most 11 repair passes over w.y (integer shifts first, continuous ones when those
// repair nothing); true when no row is violated afterwards.
bool heu_round_repair(LpFreeRound &w);
// One-unit objective steps of the lock-free integer columns of w.y.
void heu_round_improve(LpFreeRound &w);
// Fixes integer column j at the lower (dir 0) or upper (dir 1) end of its rounding range
// and propagates the change into the slacks and the row queue.
void heu_round_fix_column(LpFreeRound &w, int j, int dir);

// The rounding of point with the context's data; the rounded point goes to out (n
// values) when it passed the final check.  1 passed, 0 not; *error (may be null) 0, or
// 2001 when memory ran out.
int heu_round_lpfree_point(BnbContext *ctx, const double *point, double *reducedCosts, double *out,
                           int *error = nullptr);

// Pre-rounding passes; both keep w.R = b - A.x up to date.
// The class-12 pass: the number of candidates it collected.
int heu_round_class12_pass(LpFreeRound &w);
// The lock-free shift pass: 1 when it ran (two or more candidates), else 0.
int heu_round_shift_pass(LpFreeRound &w);
int heu_round_up_fits(const LpFreeRound &w, int j, double v);
void heu_round_move_push(LpFreeRound &w, int j, double v);
void heu_round_shift_lockfree(LpFreeRound &w, int j);
