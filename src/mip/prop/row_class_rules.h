// The decision rules shared by the all-rows classification and the single-row
// variants: term statistics of one row over its open terms, and the class that those
// statistics (with the row's activities) give.
#pragma once

#include "mip/prop/row_class.h"

namespace rowclass {

// Statistics over the open terms of one row (open: lower != upper, nonzero
// coefficient, column not masked).
struct TermStats {
  int nOpen = 0, nUnit = 0, nPos = 0, nNeg = 0;
  int nBin = 0, nBinBig = 0, nP1 = 0, nN1 = 0;
  int nInt = 0, nOther = 0, nCont = 0, nContSame = 0, nFrac = 0;
  int kBig = -1, kBin = -1, kOther = -1;
  double aBig = 0.0, aBin = 0.0, aOther = 0.0;
  double res = 0.0;             // net right-hand side (fixed terms moved over)
  double sPos = 0.0, sNeg = 0.0, amax = 0.0, amin = 0.0;
  bool allPresent = true;       // every entry nonzero with an unmasked column
};

// Which variant asks, and what it may do besides returning a class.
struct Mode {
  int variant = 0;              // 0 all rows, 1 one row from activities, 2 static
  bool haveRhs = false;         // a right-hand side source exists
  bool rFromStored = false;     // binary rows read their net rhs from the activities
  bool allowBalance = false;
  // Marks of the all-rows pass (null for the single-row variants).
  int *priority = nullptr;
  int *setRowOf = nullptr;
  int *nSetRows = nullptr;
};

inline int decode(int idx) { return idx >= 0 ? idx : -1 - idx; }

inline bool is_binary(const int *colToInt, const double *lower, const double *upper, int j) {
  return colToInt && colToInt[j] >= 0 && lower[j] == 0.0 && upper[j] == 1.0;
}

// rhsValue: the row's right-hand side (ignored when !haveRhs); with rhsIsNet it is
// already net of the fixed columns.
TermStats gather_terms(const BbLpData *d, int i, const double *lower, const double *upper,
                       const int *colToInt, const int *colMask, bool haveRhs, double rhsValue,
                       bool rhsIsNet, double zt);

// The class of row i from its statistics (steps after the feasibility tests).  exact:
// the row is not flagged inexact.  Writes ROWF2_PAIRWISE and the priority and set marks
// when mode asks for them.
int decide(BbLpData *d, int i, const TermStats &st, const Mode &mode, const double *lower,
           const double *upper, const int *colToInt, const int *colMask, double eqTol,
           double zt, double feasTol, bool exact);

}  // namespace rowclass
