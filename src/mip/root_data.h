// What the root set-up of branch and bound learns about the model's structure and
// keeps for the later stages: column-class counts, the GUB table, the saved bounds
// that equality rows gave, the priority mode and the findings of the structure
// detectors.  It lives in the context and is released with it.
#pragma once

struct BnbRootData {
  int colClassCount[10];   // 3-4, 5, 6/23/24, 7, 9-11, 12-13, 14-15, 17-18, 19-20, 21-22
  double maxIntObj;        // largest |c| over integer columns with a cost
  double minIntObj;        // smallest such |c|
  int singleKnapRow;       // the one IKNAP-or-GINVAR row + 1, -1 several, 0 none
  int nGub;                // rows of class 3 or 15
  int *gubRows;            // the GUB rows in order; owned
  int *gubOfRow;           // per row: its GUB number (1-based) or 0; owned
  int gubCovered;          // every binary lies in at most one GUB row
  int *savedIntLower;      // integer lower bounds tightened by equality rows; owned
  double prevObjStep;
  int prioMode;            // 0 none, 1 set-up priorities, 2 the host's only
  int modelStructure;      // the model structure code
  int *singleContCol;      // per row: the single non-binary column + 1, or 0; owned
  int *fixedChargeCode;    // per column: indicator code, or 0; owned with its threshold
  double *fixedChargeThreshold;
  int *lockRows;           // rows holding one-sided columns; owned
  int nLockRows;
  int impliedIntCost;      // implied-integer columns with a nonzero cost
  int zeroHeuristicDone;   // the root zero-fixing heuristic ran
  int classExtra[3];       // rows of the GKNAP, GINVAR and MIXED groups (printed only)
  int nSemicont;           // variable-bound records (semicontinuous-like columns)
  int nBigM;               // big-coefficient binaries
  // Variable-upper-bound links (the primary literal per column is the context's
  // bin_link): literal codes are value + 1, binary j is j, its complement n + j, the
  // statement that column k is positive 2n + k.
  int *binLink2;           // per column: secondary literal (negated: three or more links)
  double *linkBound;       // per column: the bound of a bounded link (x <= q y), or 0
  int linkAllSingle;       // every linked column has exactly one link
  int *linkPairs;          // (MIXED-type row, DISAGG-type row) pairs sharing a literal
  int nLinkPairs;
  int maxSharedGub;        // most linked columns of one row side found in one GUB
  // Rows that the implied-integer finder leaves for the knapsack-row bound; owned.
  int *impliedRows;
  int nImpliedRows;
};

struct BnbContext;
// Frees every array of the root data and clears it.
void bnb_root_data_free(BnbContext *ctx);
