// Clique cuts over binary literals.  Literal j of n columns stands for x_j = 1 and
// literal n + j for x_j = 0; its value at the point is x_j or 1 - x_j.  A clique cut over
// literals that are pairwise in conflict reads sum of the literals <= 1: +x_j for a
// positive literal, -x_j for a complemented one, right-hand side 1 less the number of
// complemented literals.  The family: cuts from single rows whose coefficients force
// literals apart, from set rows combined two of three, cliques grown through the
// conflict graph and lifted through set rows, and the separator that drives them.
#pragma once

#include <vector>

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;

// Column flag of the row-activity record: the column is part of a clique or conflict
// cut found violated in this pass.
constexpr unsigned CLQ_COL_IN_CLIQUE_CUT = 0x20;
// Column flag: the column lies in set rows of more than two terms with both orientations.
constexpr unsigned CLQ_COL_BOTH_ORIENTATIONS = 0x10000;
// Second row flag word: bound propagation found conflicting pairs of columns in the row.
constexpr unsigned CLQ_ROW_CLIQUE_CANDIDATE = 8;

// The separation state of one call: the bounds the cuts must hold under (the node's at
// the root, the tree-wide ones below it), the point, the cut count and limit, and the
// scratch of the call (zero between uses where the routines say so).
struct CliqueRun {
  BnbContext *ctx = nullptr;
  const double *lb = nullptr, *ub = nullptr, *x = nullptr;
  int n = 0, m = 0;
  int *count = nullptr;    // the caller's running cut count
  int limit = 0;
  double viol = 0.0;
  double thr = 0.01;       // literal values above thr are good
  int depth = 0;
  // Per column: the state S (sign the orientation, magnitude the level), the used mark U
  // and the lifting marks P.  Per row: the row marks, and the counters and sums of the
  // set-row completion.
  std::vector<int> S, U, P, rowMark, rowCount;
  std::vector<double> rowSum;

  CliqueRun(BnbContext *c, const double *l, const double *u, const double *point, int *cnt, int lim, double v);
  bool fixed(int j) const { return lb[j] == ub[j]; }
  bool integer(int j) const;
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  // Value of literal l at the point.
  double value(int l) const { return l < n ? x[l] : 1.0 - x[l - n]; }
  int column(int l) const { return l < n ? l : l - n; }
};

// Sign of a set row (class 15: -1, class 3: +1); 0 for other rows.
int clq_set_row_sign(const BnbContext *ctx, int row);
// Sign of a row read like a set row in the adjacency tests: class 15 gives -1, classes 3
// and 6 the sign of the sense code (+1 for 'L' and 'E'); 0 for other rows.
int clq_row_read_sign(const BnbContext *ctx, int row);
// Adds the clique cut over literals lits[0..k) (tag "CLIQUE"); the add-cut result.
int clq_add_clique(CliqueRun &R, const int *lits, int k);
// Violation of the clique over lits at the point: the sum of their values less 1.
double clq_violation(const CliqueRun &R, const int *lits, int k);
// Sets the clique-cut flag on the columns of the literals.
void clq_flag_columns(CliqueRun &R, const int *lits, int k);

// Clique cuts of one row whose coefficients force literals apart.  rhs holds the row's
// right-hand side; roundRhs says that fixed columns are already moved out of it.
// mode +1 separates (cuts violated by viol), -1 derives them for the implication pass.
// The number of cuts added, or -1 when an add was refused (the caller stops).
int clique_row_cuts(BnbContext *ctx, int row, const double *rhs, bool roundRhs, const double *lb,
                    const double *ub, const double *x, int *count, int limit, double viol, int mode);

// Clique growing around base column j with orientation p (0 positive, 1 complemented):
// completion by the set row sharing most good neighbours, greedy growth through the
// conflict graph, their adjacency tests and the lifting through set rows.  lits holds
// the base's neighbour literals, the first g of them good.  1 when a cut was added.
int clique_from_set_row(CliqueRun &R, int j, int p, const std::vector<int> &lits);
int clique_grow_greedy(CliqueRun &R, int j, int p, int g, std::vector<int> &lits);
int clique_common_neighbours(CliqueRun &R, int c, int j, int orient, std::vector<int> *list, int *best);
int clique_adjacent_to_all(CliqueRun &R, int t, int j, int orient, int k);
// Lifts the clique lits (in/out) by the literals that share a set row with every member;
// 1 when some joined.
int clique_lift_by_rows(CliqueRun &R, std::vector<int> &lits);

// Clique cuts from set rows combined two of three, at the root, and "GUB" cuts of tight
// cardinality rows.  colMark receives, per column, nonzero for the columns of the cuts
// added.  rhs: the round's right-hand sides (may be null: the cardinality step uses the
// model's).  0 nothing added, 1 some cut added, otherwise the failing add's result.
int sep_gub_clique_cuts(CliqueRun &R, const double *modelRhs, const double *slacks, std::vector<int> &colMark);

// The clique family of a cut round: set-row cliques at the root, base literals and their
// conflict-graph neighbours (pair, integer conflict and grown clique cuts), then the row
// cliques.  work (may be null) supplies the rows already used in the round and the
// right-hand sides with fixed columns moved out; lb and ub the bounds of the round.
// recorder (may be null) takes the one-column cuts of literals fixed by a neighbour.
// 0 nothing added by the literal passes and the set-row cliques, 1 some cut, -1 when the
// last integer conflict cut was refused.
int sep_clique_cuts(BnbContext *ctx, CutWorkspace *work, const double *lb, const double *ub, int *count, int limit,
                    double viol, const double *x, CutCandidate *recorder);
