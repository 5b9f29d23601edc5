// The mixed-integer Gomory pass over one explicit tableau row and its pieces: what a
// basic binary implies (marks), the activity bounds of the row, the bound tightening of
// its entries, three row shapes that give a flow cut directly, and the removal of tiny
// cut coefficients.
//
// Entry indices: c < n a column, n .. n + m - 1 the slack of model row c - n, above the
// slack of pool cut c - n - m.
#pragma once

#include <vector>

struct BnbContext;
struct CutCandidate;
struct CutWorkspace;

// The aggregating flow separator on a tableau row whose own cut is missing or weak.
constexpr bool kMigcAggregatedRowCut = true;

// ---- Implication marks --------------------------------------------------------------
// Column marks: 1 b = 1 forces the column to 0, -1 b = 1 forces it to 1, 2 b = 0 forces
// it to 0, -2 b = 0 forces it to 1.  Row marks: 1 b has a positive sense-adjusted
// coefficient in the row, 2 not.
void migc_clear_marks(const BnbContext *ctx, int nnz, const int *indices, int *cm, int *rm);
void migc_implication_marks(int b, const BnbContext *ctx, const double *lb, const double *ub, int *cm, int *rm);

// ---- Activity bounds --------------------------------------------------------------
struct MigcActivity {
  double minact = 0.0, maxact = 0.0;
  int minFinite = 1, maxFinite = 1;
  double cj = 0.0, maxAbs = 0.0, maxInt = 0.0, maxBin = 0.0;
  int npos = 0, nneg = 0;
  double adj0 = 0.0, adj1 = 0.0;
};
// The range [lo, hi] of entry c (column bounds, or the slack range of its row).
void migc_entry_range(const BnbContext *ctx, const double *lb, const double *ub, int c, double *lo, double *hi);
// Activity bounds of the row's terms other than j (-1 none); L the binary link of j
// (0 none); cm / rm may be null.
void migc_row_activity_bounds(const BnbContext *ctx, int j, int L, int nnz, const int *indices, const double *coefs,
                              const int *cm, const int *rm, const double *lb, const double *ub, double zt,
                              MigcActivity *out);

// ---- Bound tightening -------------------------------------------------------------
// Tightens the bounds of the row's entries from rhs and the activity bounds.  lo / hi
// hold each position's range on entry and the tightened range on return.  Tightened
// column bounds go to the round's bound-change list; slack bounds are tightened at the
// root only.  The number of columns changed, or -1 when the row shows the node
// infeasible.  *cutoff: a change cuts off the LP point or fixes a column.  jLo / jHi:
// the bounds of j (unused without j).
int migc_row_bound_fixing(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, double rhs, int nnz,
                          const int *indices, const double *coefs, const MigcActivity &act, int j, double cj,
                          double jLo, double jHi, double zt, double eps2, double tolB, const double *x, int *cutoff);
// The appliers of one column's new bounds (-1e30 / 1e30 for none): 1 a side was
// handled, 0 nothing; the integer one -1 when a new bound crosses the other bound.
int migc_apply_real_bounds(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, int c, double newLb,
                           double newUb, double eps2, double zt, double a, double *Rmin, double *Rmax,
                           const double *x, int *cutoff);
int migc_apply_int_bounds(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, int c, double newLb,
                          double newUb, double a, double *Rmin, double *Rmax, const double *x, double eps2,
                          int *cutoff);

// ---- Flow cuts from tableau rows ------------------------------------------------------
// Each writes a "FLOW" cut ('<=') over columns into cand and returns 1, or 0.
// The two-basic shape: the summed tableau row of j's two variable-bound partners B and
// B2 (the context's partner lists), both basic with coefficient 1.
int migc_flow_cut_two_basic(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                            const int *indices, const double *coefs, double rhs, int j, int B, int B2);
int migc_flow_cut_one_negative(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                               const int *indices, const double *coefs, double rhs, int j, double minEff);
int migc_flow_cut_vub_column(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                             const int *indices, const double *coefs, double rhs, int B);

// ---- Tiny coefficients --------------------------------------------------------------
// Removes tiny terms of the cut at a bound of their column or moves them onto the
// column's variable-bound binary; removed terms keep their slot with coefficient 0.
// The number of terms removed or replaced.
int migc_drop_small_coefs(const BnbContext *ctx, const CutWorkspace *work, int sense, double *rhs, int len,
                          int *indices, double *coefs, const double *x, double eff);
// Whether a term of the cut lies below the tiny-coefficient threshold on a column that
// has no bound on the side where it loosens the cut's slack.  Such a coefficient is of
// the size of the rounding error of the tableau row (rows of coefficient 1e8 leave
// errors near 1e-8 on every term), and the column's unbounded range turns that error
// into an arbitrary violation of feasible points: the cut cannot be trusted.
bool migc_tiny_term_on_unbounded_column(const BnbContext *ctx, const CutWorkspace *work, int sense, int len,
                                        const int *indices, const double *coefs);
