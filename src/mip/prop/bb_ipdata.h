// The integer-column record of branch and bound: the integer columns (binaries first),
// the map from a column to its integer slot and int32 copies of their bounds, with the
// integrality tests on a point and the preparation of branching candidates.
#pragma once

#include <cstdint>

#include "kavor.h"

struct BbLpData;

constexpr int BB_INT_MINUS_INF = -2147483647 - 1;
constexpr int BB_INT_PLUS_INF = 2147483647;

enum {
  BB_COLF_BIG_COEF = 0x800,    // big-coefficient binary: tight integrality tolerance
  BB_COLF_NO_SEMICONT = 0x2000 // the semicontinuous rule does not apply
};

struct BbIpData {
  std::uint8_t intListLocked;
  int nIntCols;
  int nBinFirst;
  int nRemovedInts;
  int extraInts;
  int *intCols;        // owned block: slot -> column, then the views below
  int colMapCapacity;
  int *colToInt;       // owned: column -> slot, -1 for continuous columns and rows
  int *intLower;       // view
  int *intUpper;       // view
  int *semicontLower;  // owned, filled at the root; may be null
  int *fracCols;       // view
  int fracCount;
  float *costScoreA;   // views, score layout only
  float *costScoreB;
  int *branchIntA;     // further per-slot arrays of the branching code (score layout)
  int *branchIntB;
  double *branchDblA;
  double *branchDblB;
  std::uint8_t *intColMarks;
  int contCostFree;
  int nIntWithCost;
  const unsigned *intColFlags;  // borrowed per-column flags
  // Borrowed, may be null: per column, how many times a big-coefficient binary's value
  // is magnified in the continuous columns of its row (0 when not measured).
  const double *bigCoefScale;
};

// Builds the record of model's integer columns.  lpData supplies the objective sense
// (objSign); nCols and nRows are the model's.  0, 2001 or 2015.  The caller frees the
// record with prop_ipdata_free on every path.
int prop_ipdata_build(KXmodel model, const BbLpData *lpData, int withScores, int extraRows,
                      int extraInts, double tol, double intTol, BbIpData *ip, int buildAlways,
                      int *boundsNotIntegral);
void prop_ipdata_free(BbIpData *ip);
// Columns whose type is not 'C', or -1 when the model cannot be read.
int prop_count_integers(KXmodel model);
// Grows colToInt to need + 1000 entries when need exceeds its capacity.  1, or 0 when
// memory runs out (the old array stays).
int prop_grow_cut_arrays(BbIpData *ip, int need);

// Integrality tests of a point x (one value per column).
int prop_int_feasible_total(const BbIpData *ip, const double *x, double absTol, double relTol,
                            double *total);
int prop_frac_violations(const BbIpData *ip, const double *x, double absTol, double relTol,
                         int *nViolations);
int prop_is_integral(const BbIpData *ip, const double *x, double absTol, double relTol);
int prop_int_infeas_count(const BbIpData *ip, const double *x, int *list, int *nMarginal,
                          int *nFixedFractional, double absTol, double relTol);
int prop_int_infeas_split(const BbIpData *ip, const int *colStatus, const double *x, int *list,
                          int *nMarginal, int *nIntegral, int *nFixedFractional, double absTol,
                          double relTol);
// Down values and fractions of branching candidates; candidates at a bound are kept
// only with keepAtBounds.  The kept ones are compacted to the front.
void prop_candidate_rounding(const BbIpData *ip, const double *x, int *nCand, int *candCols,
                             int *downValue, double *fraction, int keepAtBounds);
// The integer just below a candidate's value, from the down value and fraction that
// prop_candidate_rounding stores: the down value is the value truncated toward zero, so
// below zero (a negative fraction) the integer below is one less, except that a down
// value at the lower bound is that bound.  The children of the candidate are x <= the
// result and x >= the result + 1.
inline int prop_candidate_floor(int down, double fraction, int lower) {
  return fraction < 0.0 && down != lower ? down - 1 : down;
}
