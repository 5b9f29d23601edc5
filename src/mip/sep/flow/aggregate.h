// Row aggregation along continuous columns (shared by the flow separator on aggregated
// rows and the path-flow cuts).
#pragma once

#include <utility>
#include <vector>

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

struct FlowAggregateArgs {
  int startRow = -1;          // the model row the row was built from; -1 for a derived row
                              // (a tableau row) that is an equation of its own
  int orientation = 1;        // the row as given: +1 '<=', -1 '>='
  double tau = 0.0;           // violation tolerance
  int pass = 0;               // the dispatcher's call counter
  int alternating = 0;        // slack mode allowed
  int *rowsPassed = nullptr;  // set to 1 when candidate rows were passed over
  int cutLimit = 0;
  int *cutsAdded = nullptr;
  CutStats *stats = nullptr;
  unsigned mask = 0;
  int aggLimit = -1;          // 0 off, negative the default step limit
  CutCandidate *cand = nullptr;
  long long *work = nullptr;  // nonzeros evaluated, grows
  int contLimit = 100;
  int repeat = 0;
  int emit = 1;               // 0: the best cut stays in cand and nothing is added
  int keepCandidate = 0;      // 1: the cut cand holds on entry stays unless a better one comes
  // The row's own slack terms (index n + r, coefficient) when it has no start row; they
  // stay in every derived row (folded into the slack multipliers in slack mode).
  const std::vector<std::pair<int, double>> *ownSlacks = nullptr;
};

// Aggregates the row (len entries in cols and coefs, right-hand side *rhs) with further
// rows to eliminate continuous columns.  cols and coefs must hold n entries.  0 nothing
// came of it; 1 the arrays hold the aggregated row (or, with emit clear, a cut was
// found); otherwise the emission's result (2 a cut was added, -1 none).  aggRows
// receives the model rows aggregated (start row first).
int flow_aggregate_row(BnbContext *ctx, CutWorkspace *work, int *len, int *cols, double *coefs, double *rhs,
                       const double *x, const FlowAggregateArgs &a, std::vector<int> &aggRows);

// Violation of model row r at the point by its slack: max(-s, 0) for 'L', max(s, 0) for
// 'G', |s| for 'E', 0 otherwise.
double flow_row_violation(BnbContext *ctx, CutWorkspace *work, int r, const double *x);
