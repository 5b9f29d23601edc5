// The separator row lists of the branch-and-bound context: the plant-location,
// disaggregation and ONEBIN rows of the working model by row class, built once at the
// root set-up.  The first pointer owns one block that holds all three lists.
#pragma once

struct BbLpData;
struct BnbContext;

struct CutRowLists {
  int planlocCount;
  int disaggCount;
  int onebinCount;
  int *planlocRows;  // pairs (row, mark); owns the block
  int *disaggRows;   // pairs (row, mark)
  int *onebinRows;   // row indices
};

// Row groups of the separators, by row class (written by cut_find_implied_integers).
struct CutRowGroups {
  int *rowGroups;      // 2m ints, groups 1 to 7 in order in the first m
  int *rowGroupsTail;  // rowGroups + m
  int grpAllIntRows;
  int grpClass15IneqRows;
  int grpClass4Rows;
  int grpClass6Rows;
  int grpClass1Rows;
  int grpClass2Rows;
  int grpClass15EqRows;
};

// 0, or 2001 with the record empty.
int cut_rowlists_build(CutRowLists *lists, const BbLpData *lp);
void cut_rowlists_free(CutRowLists *lists);
// Frees the context's separator row lists and row groups.
void pool_class_rows_free(BnbContext *ctx);
