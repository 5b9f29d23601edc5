// The knapsack cover separator of the per-row dispatcher: one row becomes a 0-1
// knapsack over its binary columns (other terms bounded out, negative weights
// complemented), a cover violated by the LP point is searched, and it is turned into a
// lifted extended cover, a residual-capacity or a (1,2)-configuration cut ("COV").
//
// Items: column j, or -1 - j for a complemented item (its variable is 1 - x_j); weight
// a > 0; distance y = 1 - (value of the item's variable).  Fractional items sit at
// positions [0, m), the items fixed at one (y = 0) and at zero (y = 1) behind them.
#pragma once

#include <vector>

struct BnbContext;
struct CutCandidate;
struct CutWorkspace;

struct KnapItems {
  BnbContext *ctx = nullptr;
  CutWorkspace *work = nullptr;
  const double *x = nullptr;
  const double *lb = nullptr;
  const double *ub = nullptr;
  int N = 0;       // items
  int m = 0;       // fractional items
  int T = 0;       // tail length N - m
  int Z = 0;       // tail items at zero
  int unitBounds = 0;  // items whose bounds are exactly [0, 1]
  std::vector<int> col;
  std::vector<double> a, y, choice, saved;
  bool hasSaved = false;
  double bFull = 0.0, rhsP = 0.0, delta = 0.0, bAdj = 0.0;
  double epsA = 0.0, epsB = 0.0, minViol = 0.0, cutTol = 0.0, zeroTol = 0.0, feasTol = 0.0;
  double fracSum = 0.0;
  int s = 1;       // row sign
  // The input row (read only).
  int n = 0;
  const int *indices = nullptr;
  const double *coefs = nullptr;

  int column(int k) const { return col[k] < 0 ? -1 - col[k] : col[k]; }
  bool complemented(int k) const { return col[k] < 0; }
  // The value of the item's variable at the LP point, shifted to [0, 1] and clamped.
  double value(int k) const;
  bool all_unit() const { return unitBounds == N; }
};

// Steps up to the cover search: the knapsack row of the input row, complementing, the
// split into fractional and fixed items, coefficient raising and the capacities.  0
// when the row gives no knapsack to separate.  *exact: the (1,2)-configuration may be
// tried; *pivot: the heaviest fractional item (-1 none).
int knap_prepare_items(KnapItems &K, BnbContext *ctx, CutWorkspace *work, const double *x, int n, int sense,
                       double rhs, const int *indices, const double *coefs, double cutTol, double minViolation,
                       int *exact, int *pivot);

// The normalised violation of a cut (see the definition in the separator); returns the
// sense sign.  shifted != 0 measures every column from its lower bound.
double knap_cut_violation(int n, int sense, const double *coefs, double rhs, const double *x, const double *lb,
                          const double *ub, const int *columns, double *violation, int shifted);

// The cover search over the fractional items with capacity b: choice[k] = 1 for the
// cover's items, *value its total distance, *error the knapsack solver's error code.
// 0 when a cover was produced.
int knap_find_cover(KnapItems &K, double b, double *value, int *error);

// Cut builders: they write the cut over uncomplemented columns into cols / coefs and
// return its term count, with the right-hand side in *rhs.
int knap_build_residual_cut(const KnapItems &K, double R, std::vector<int> &cols, std::vector<double> &coefs,
                            double *rhs);
int knap_build_config_cut(const KnapItems &K, const std::vector<char> &chosen, int pivot, int kappa,
                          const std::vector<char> &marked, std::vector<int> &cols, std::vector<double> &coefs,
                          double *rhs);

// The extension, improvement and lifting of a cover.  Writes *cap (bAdj plus the
// weights of the items at one); marks (one per item) receives the lifting marks, or is
// left empty when there are none.  Returns the violation estimate, negative on failure.
double knap_extend_and_lift(KnapItems &K, double value, double *cap, int *lifted, int *rho, std::vector<int> &marks);
// Writes the lifted extended cover: members in item order, an extension member or a
// lifted one with column -1 - j.  *properSum receives the sum of |input coefficient|
// over the proper cover members.  Returns the term count; *rhs enters holding rho.
int knap_build_lifted_cover(KnapItems &K, const std::vector<int> &marks, std::vector<int> &cols,
                            std::vector<double> &coefs, double *rhs, double *properSum);

// Merges a plain cover cut (coefficients +-1, extension members written -1 - j) with
// the other knapsack rows that hold all of its cover columns.  limit bounds the added
// columns.  1 when the cut changed.
int knap_merge_neighbour_rows(BnbContext *ctx, const double *lb, const double *ub, int sourceRow, int *count,
                              std::vector<int> &cols, std::vector<double> &coefs, double *rhs,
                              std::vector<char> *merged, int limit);
