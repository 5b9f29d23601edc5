// The coefficient-reduction separator of the row chain ("COFR"): a row in bound form is
// relaxed into a covering row sum |c_k| z_k >= beta over distances z_k >= 0 (terms
// fixed at a bound or dropped, negative terms complemented), and a cut is formed from
// it by integer rounding or by reducing the coefficients of integral entries to beta.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

struct BnbContext;
struct CutWorkspace;

struct CofrRow {
  const BnbContext *ctx = nullptr;
  int n = 0;                  // positions
  int ncols = 0;              // the caller's column count (-1: every entry a column)
  const int *indices = nullptr;
  double *a = nullptr;        // the row in '>=' form (restored by the caller)
  const double *d = nullptr;  // ranges
  std::vector<double> y;      // shifted values
  std::vector<char> integral;
  // 1: semi-integer column (0 or at least mult), 2: linked column (0 or at least its
  // link coefficient mult); 0 otherwise.
  std::vector<signed char> kind;
  std::vector<double> mult;
  const double *lb = nullptr; // column lower bounds of the round
  std::vector<char> marked;   // positions the search keeps out of its sums for now
  double *c = nullptr;        // working coefficients (the cut buffer)
  double beta = 0.0;
  int cnt = 0, icnt = 0;
  double Snear = 0.0, Wmid = 0.0, Zlow = 0.0, Wlow = 0.0, G = 0.0, M = 0.0, Mfrac = 0.0;
  double t = 0.01, v = 0.0, BIG = 1e8, eps1 = 1e-7, intTol = 1e-5, zeroTol = 1e-10;
  double rho = 0.0;           // the cut's right-hand side over y
  bool rounded = false, lifted = false;
  double z(int k) const { return a[k] < 0.0 ? d[k] - y[k] : y[k]; }
  double tiny() const { return 1e-8 * std::max(std::fabs(M), 1e4); }
  bool column(int k) const { return ncols < 0 || indices[k] < ncols; }
  // The weight of live position k: a nonzero semi-integer or linked entry with a positive
  // coefficient brings at least |c| times its least value, any other integral entry |c|;
  // continuous entries have none (-1).
  double weight(int k) const {
    if (kind[k] != 0 && c[k] > 0.0) return std::fabs(c[k]) * mult[k];
    return integral[k] ? std::fabs(c[k]) : -1.0;
  }
};

// 1 for a semi-integer column at lower bound 0 (least nonzero value in *mult), 2 for a
// linked column (0 or at least its link coefficient, in *mult), 0 otherwise.
int cofr_entry_kind(const BnbContext *ctx, const CutWorkspace *work, int j, double *mult);
// The violation of the coefficient-reduced cut with right-hand side lambda over the
// near or unbounded positions.
double cofr_violation(const CofrRow &R, double lambda, double tau, double B);
// Fixes at the top every live position whose distance exceeds tau and whose range is
// bounded.
void cofr_fix_far_entries(CofrRow &R, double tau, double B);
// The integral live position with lo < z <= hi and a bounded range whose fixing at the
// top keeps lambda - |a| d >= theta, the farthest one (the first on ties), or -1; its
// distance goes to *zOut.
int cofr_pick_fix(const CofrRow &R, double lambda, double theta, double lo, double hi, double B, double *zOut);
// The relaxation search: which entries to fix before the cut is formed.
void cofr_relax(CofrRow &R);
// The cut formation: 1 with the cut in R.c and R.rho (over y), 0 for none.
int cofr_form_cut(CofrRow &R);
// The set-row strengthening of a reduced cut: with the context's set-row map, a live
// binary that shares a set row with a removed binary, or with entries of the opposite
// orientation, takes a smaller coefficient.  1 when the cut changed.
int cofr_set_row_strengthen(CofrRow &R);
// The next facet of the two-variable lattice {(u, v) >= 0 integer : A u + B v >= b}
// (A >= B > 0) after the start multiple *s: kA u + kB v >= k0.  1 when produced.
int cofr_lattice_next_facet(double A, double B, double b, int *s, int *kA, int *kB, int *k0, double tau);
