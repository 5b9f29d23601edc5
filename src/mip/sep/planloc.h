// Plant-location cuts: the disaggregated form x_j <= y of a row that links unit-coefficient
// assignment columns to one plant column.
#pragma once

struct BnbContext;

// Column flag of the row-activity record: the column is part of a clique cut.
constexpr unsigned SEP_COL_IN_CLIQUE_CUT = 32;

// For every assignment whose literal and the plant's literal together exceed 1 + vmin at
// x, adds the two-column cut bounding their sum by 1.  senseValue >= 0 reads the row as
// 'L', below 0 as 'G'.  1 when a cut was added, 0 none, -1 when the limit was reached or
// the pool refused a cut (cuts added before stay).  rhs is the row's right-hand side (fixed
// columns moved over): a pair is cut only when the row itself forbids both literals at 1.
int sep_planloc_cuts(BnbContext *ctx, int cutLimit, int len, const int *cols, const double *coefs,
                     const double *x, int *count, double vmin, int senseValue, double rhs);
// 1 when the row s * (coefs . x) <= s * rhs cannot hold with the literals of entries unit
// and plant both at 1 (the other columns within their node bounds).
int sep_planloc_pair_valid(const BnbContext *ctx, int len, const int *cols, const double *coefs, double s,
                           double rhs, int unit, int plant);
