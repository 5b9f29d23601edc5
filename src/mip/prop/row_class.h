// Structural classes of rows and columns of the branch-and-bound copy of a model, and
// the root analyses built on them: the classification of all rows (with the marks
// that later passes read), the single-row variants used while rows are strengthened,
// column lock counts and tight rows, and the flag bits these passes share.
#pragma once

#include "mip/prop/bb_lpdata.h"

struct BbIpData;

// Row classes (one byte per row in BbLpData::rowClass).
enum RowClass {
  ROWCLASS_BIN_UNIT = 1,         // binaries, all coefficients +-1, no set form
  ROWCLASS_BIN_KNAP = 2,         // binaries, two or more coefficients not +-1
  ROWCLASS_SETPACK = 3,          // sum <= 1 or = 1 after complementing
  ROWCLASS_SETCOVER = 4,         // sum >= 1 after complementing ('G')
  ROWCLASS_BIN_VUB = 6,          // unit binaries bounded by one larger binary
  ROWCLASS_SWITCH = 7,           // one binary switching a group of columns
  ROWCLASS_MIXED_BIN = 8,        // one binary, two or more others, some continuous
  ROWCLASS_MIXED = 9,
  ROWCLASS_REDUNDANT = 10,
  ROWCLASS_SINGLETON = 11,
  ROWCLASS_VARBOUND = 12,        // one binary and one other column
  ROWCLASS_BIN_BALANCE = 14,
  ROWCLASS_SETPACK_COMP = 15,    // set packing with the opposite sign
  ROWCLASS_CONT = 16,
  ROWCLASS_INT_CONT_PAIR = 17,
  ROWCLASS_NONLINEAR = 18,
  ROWCLASS_SWITCH_TIGHT = 19,
  ROWCLASS_FORCING_BIN = 20,
  ROWCLASS_SETCOVER_COMP = 22,
  ROWCLASS_BIN_ONE_BIG = 23,
  ROWCLASS_CONT_UNIFORM = 24,
  ROWCLASS_INT_GENERAL = 25,
  ROWCLASS_BIN_VUB_COMP = 26,
  ROWCLASS_SWITCH_LOOSE = 27,
  ROWCLASS_INT_UNIT = 28,
  ROWCLASS_INT_CONT_MULTI = 33
};

// Row flags written by the classification and the root passes (rowFlags).
enum : unsigned {
  ROWF_INTEGRAL = 1,          // every open term has an integral coefficient
  ROWF_INEXACT = BB_ROW_INEXACT,
  ROWF_REMOVED = BB_ROW_REMOVED,
  ROWF_NONLINEAR = BB_ROW_NONLINEAR,
  ROWF_TIGHT = BB_ROW_TIGHT,  // an inequality that some optimal solution meets as equality
  ROWF_DELICATE = BB_ROW_DELICATE,
  ROWF_SET_COVERED = 0x8000   // more than three columns of the row lie in set rows
};
// Second row flag word (rowFlags2).
enum : unsigned { ROWF2_PAIRWISE = 8 };

// Whether class c is one of the rows made only of binaries or of integers with unit
// coefficients (the rows whose activities stay integral).
bool prop_unit_row_class(int c);

// Classifies every row of record.  Returns 0, or 2015 when the bounds must be read from
// model and cannot be.  *infeasibleRow receives 0, or -(i + 1) for the first row i
// found infeasible (classification stops there).  Otherwise *nSetRows counts the rows of
// class 3, 15 or 14 and *maxSetCover the largest set-covered count.  setRowOf (one int
// per column) is required; priority (one per column) may be null.
int prop_classify_all_rows(BbLpData *record, KXmodel model, unsigned char *rowClass,
                           int *nSetRows, int *maxSetCover, double feasTol, double eqTol,
                           int allowBalance, int *colToInt, int *intLower, int *intUpper,
                           int *priority, int *infeasibleRow, double *lower, double *upper,
                           double *rhs, int rhsIsNet, double *boundBuffer, int *setRowOf);

// One row's class from its activities (an inexact row is recomputed first; *infeasible
// turns negative when the row cannot be met) or from its coefficients alone.  rhs is
// required; colMask (may be null) hides columns with a negative entry; *rowInfo
// receives 1 when every open coefficient is integral.
int prop_classify_row(BbLpData *record, int row, double feasTol, double eqTol, int allowBalance,
                      int *colToInt, int *intLower, int *intUpper, int *infeasible, double *lower,
                      double *upper, double *rhs, int *colMask, unsigned *rowInfo);
int prop_classify_row_static(BbLpData *record, int row, double eqTol, int *colToInt,
                             int *infeasible, double *lower, double *upper, double *rhs,
                             int *colMask, unsigned *rowInfo);

// Lock counts of every column (locks: -1 fixed, -2 locked both ways, else the rows that
// keep it from decreasing) and the inequality rows that some optimal solution meets
// with equality (ROWF_TIGHT, counted in *nMarked).  ipData, spare1 and spare2 have no
// effect.  Returns 0.
int prop_column_locks(BbLpData *record, unsigned char *rowClass, short *colClass,
                      BbIpData *ipData, double tol, int nCand, int spare1, int spare2,
                      int *colToInt, int *candCols, int *nMarked, int *colLive, double *cost,
                      double *lb, double *ub, double *rhs, int *locks);
