// Column classes: how the rows lock each column, with the marks that the later root
// passes read (exception rows, switched columns and their binaries, complement
// binaries, rows of dominated columns), and the refinement by rows that become
// redundant once one-sided columns sit at their preferred bounds.
#pragma once

#include "mip/prop/bb_lpdata.h"

enum ColClass {
  COLCLASS_FIXED = 1,
  COLCLASS_NONLINEAR = 2,
  COLCLASS_LOCK_UP = 3,             // every counted term locks it upward
  COLCLASS_LOCK_DOWN = 4,           // every counted term locks it downward
  COLCLASS_EQ_ONLY = 5,
  COLCLASS_MIXED = 6,
  COLCLASS_MIXED_EQ = 7,
  COLCLASS_EMPTY = 8,
  COLCLASS_EQ_SINGLE_BOUNDED = 9,
  COLCLASS_SLACK = 10,
  COLCLASS_SLACK_FREE = 11,
  COLCLASS_LOCK_UP_SWITCHED = 12,
  COLCLASS_UP_ONE_VARBOUND = 14,
  COLCLASS_DOWN_ONE_VARBOUND = 15,
  COLCLASS_SET_BOTH = 16,
  COLCLASS_DUAL_UP = 17,
  COLCLASS_DUAL_DOWN = 18,
  COLCLASS_DUAL_UP_WEAK = 19,
  COLCLASS_DUAL_DOWN_WEAK = 20
};

// Column flags written by the column classification (colFlags).
enum : unsigned {
  COLF_EXCEPTION_ROW = 2,     // the column has an exception row (pairRow)
  COLF_COMPLEMENT = 8,        // complement of a cover row's binaries; implied integer
  COLF_SET_MEMBER = 32,
  COLF_ONE_LOCK = 0x40,
  COLF_SPECIAL_LOCK = 0x100,
  COLF_SLACK = 128,
  COLF_SWITCHED = 0x2000,     // switched on and off by a binary
  COLF_SWITCH_BINARY = 0x4000,
  COLF_SET_BOTH = 0x10000,
  COLF_DUAL_EMPTY = 0x20000
};
// Row flags written or read here.
enum : unsigned {
  ROWF_EQ_AS_LE = 0x80,
  ROWF_EQ_AS_GE = 0x100,
  ROWF_DOMINATED = 0x1000,
  ROWF_BOUND_REDUNDANT = 0x2000
};

// Classifies every column.  model may be null when lower, upper, cost and rhs are
// given; each of those may be null and is then read from model.  rowClass, colToInt
// and colActive may be null.  work holds 2n ints: on return the first n hold 3 for
// the complement binaries (0 elsewhere), the second n the exception row (-1 none).
// Returns 0, or 2015 when data that must be read from model cannot be.
int prop_classify_columns(KXmodel model, BbLpData *record, short *colClass,
                          unsigned char *rowClass, int *colToInt, int *colActive, double *lower,
                          double *upper, double *cost, double *rhs, int *work, int markPair,
                          int markSet);
// Refines the classes of columns with mixed locks by the rows that are redundant once
// the one-sided columns sit at their preferred bounds (row flag 0x2000).  Returns the
// number of rows flagged.
int prop_mark_bound_rows(KXmodel model, BbLpData *record, short *colClass,
                         unsigned char *rowClass, int *colActive, double *lower, double *upper,
                         double *cost);
