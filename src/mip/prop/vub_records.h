// Variable-bound records: pairs in which a binary b switches another column o, each
// saying that o is at least `value` when b = 1, collected from the variable-bound rows
// that the column classification flagged, rechecked after changes; and the integer
// bounds that equality rows over general integers give.
#pragma once

#include "mip/prop/bb_lpdata.h"

struct BbIpData;

struct VubRecord {
  int binary;    // the switching binary b
  int column;    // the switched column o
  int lowerRow;  // the row that gives o >= value * b (-1: from the objective argument)
  int upperRow;  // the row that gives o <= U * b (-1 likewise)
  double value;  // the lower bound that b = 1 implies for o
};

struct VubList {
  VubRecord *records;  // owned when capacity is nonzero
  int *recordOf;       // per column: index + 1 of its record, 0 for none; owned
  int count;
  int capacity;
};

// Collects the records; returns their count, or 0 when an allocation fails.  model and
// rhs may be null; used (one int per column) is cleared and set to 1 for every
// switched column that received a record.
int prop_collect_vub_rows(KXmodel model, BbLpData *record, BbIpData *ipData, double *lower,
                          double *upper, double *rhs, VubList *list, int *used);
// 1 when record index still describes a valid pair (its value is recomputed), else 0.
int prop_is_vub_pair(int index, BbLpData *record, BbIpData *ipData, double *lower,
                     double *upper, double *rhs, VubList *list, int *colCount);
void prop_vub_list_free(VubList *list);
// Integer bounds from equality rows of general integers (class 25): newLower (and
// newUpper, may be null) receive the integer bounds, tightened; rowMark per row.
// Returns 1 when a bound changed.
int prop_int_bounds_from_eq_rows(BbLpData *record, BbIpData *ipData, double *rhs, VubList *list,
                                 int *newLower, int *newUpper, unsigned *rowMark,
                                 int *colActive, double tol);
