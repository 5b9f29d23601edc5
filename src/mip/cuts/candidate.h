// Cut candidates: the best-scored cut of one source kept until the dispatcher adds it,
// the list of implied bounds that one-column cuts and strengthening produce, and the
// coefficient strengthening of a cut in place.
#pragma once

struct BnbContext;
struct CutWorkspace;

constexpr int CUT_IMPLIED_MAX = 1000;

// Implied bounds: code j (>= 0) an upper bound of column j, code -1 - j a lower bound.
// A code appears once; a second bound keeps the tighter one; beyond CUT_IMPLIED_MAX
// entries new codes are dropped.
struct CutImpliedBounds {
  int lead;  // reset by the cut round loop together with the list
  int count;
  int codes[CUT_IMPLIED_MAX];
  double values[CUT_IMPLIED_MAX];
};

struct CutCandidate {
  int kept;       // entries above the zero tolerance
  int integer;    // kept entries on integer columns
  int unitRange;  // kept integer entries whose range is 1
  int large;      // kept integer structural entries whose value rounds above the threshold
  int nnz;
  int *indices;   // sized by the record's owner
  double *values;
  double rhs;
  int sense;      // sense code of the kept cut; 0: no candidate
  double violation;
  char tag[16];
  CutImpliedBounds implied;
};

// Stores (code, value) in the list, keeping the tighter bound of a code already there.
void cut_implied_store(CutImpliedBounds *list, int code, double value);

// Rounding tolerance of implied bounds.
double cut_implied_tolerance(const BnbContext *ctx);

// Offers a bound of a structural column (direction >= 1 upper, else lower) to the
// workspace's implied-bound list, rounded for integer columns.
void cut_record_bound_change(CutWorkspace *work, int direction, int column, double value,
                             BnbContext *ctx);

// Keeps the cut when it scores better than the stored one; 1 when it became the
// candidate.  values are modified (tiny coefficients set to 0.0).  A one-column cut on
// an integer column becomes an implied bound instead.
int cut_record_candidate(CutCandidate *cand, int senseCode, int nnz, const int *indices,
                         double *values, double rhs, const char *tag, double violation,
                         double minViolation, double zeroTol, double intTol, const double *lb,
                         const double *ub, const double *colValues, const double *ranges, int n,
                         int copyIndices, BnbContext *ctx);
