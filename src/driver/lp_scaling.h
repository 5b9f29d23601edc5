// Power-of-two scaling of an LP before the simplex method works on it.
#pragma once

#include "kavor.h"

// Scales the LP in place: rows and columns by powers of two (geometric-mean passes,
// then one equilibration pass), then the objective by one more power of two.
//
// The matrix is given as n column lists in flat arrays: column j has colCount[j]
// entries at positions colStart[j] .. colStart[j] + colCount[j] - 1 of rowIdx (row
// indices, 0..m-1) and values (scaled in place).  l, u (n), b (m) and c (n) are scaled
// in place too: a'[i][j] = R[i] a[i][j] S[j], c'[j] = sigma S[j] c[j], b'[i] = R[i] b[i],
// l'[j] = l[j] / S[j] and u'[j] = u[j] / S[j] for finite bounds (l > -inf, u < inf).
//
// On success *pRowScale (m entries) and *pColScale (n entries) receive arrays made
// through the allocation helpers, which the caller owns and frees with mem_free
// (either may be null when its count is 0); *pObjScale receives sigma and
// *pUnscaledRatio the ratio max/min of the absolute matrix coefficients before any
// scaling.  rowFlag / colFlag switch the row and column passes (KX_IPARAM_LP_SCALE:
// 1 both, 2 rows only, 3 columns only, above 3 neither).  The model supplies the
// print level's log relay, the ModelStats record (scaled ranges and nBadScaleSc), the
// column types and the branch-and-bound integer guard; it may be null.
//
// Returns 0; 1 when the objective was left unscaled because its range is too wide;
// -1 when the work arrays could not be allocated (nothing is scaled, no outputs).
int opt_scale_lp(int m, int n, const int *colStart, const int *colCount, const int *rowIdx,
                 double *values, double *l, double *u, double *b, double *c, double **pRowScale,
                 double **pColScale, double *pObjScale, double inf, int printLevel, int rowFlag,
                 int colFlag, double *pUnscaledRatio, KXmodel model);

// Ranges over the column lists (as above) and the costs, by the rules of the model
// statistics: largest and smallest nonzero absolute coefficient, and the same over
// the costs that are nonzero and below 1e30 (both 1e-100 when there is none).
void opt_range_columns_cost(int n, const int *colStart, const int *colCount,
                            const double *values, const double *costs, double *aMax,
                            double *aMin, double *cMax, double *cMin);
