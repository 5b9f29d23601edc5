// The working state of the quadratic sub-model builder: copies of the model's linear
// data that the reductions change, the elimination records, the sub-model's columns,
// rows, linear entries, quadratic terms and cones as they are appended, and the
// reformulation of sets and semicontinuous columns.
#pragma once

#include <cstdio>
#include <vector>

#include "kavor.h"
#include "runtime/timestamp.h"

// Quadratic classes of gopquadsub.
enum {
  QSUB_CLASS_OTHER = 0,
  QSUB_CLASS_LINEAR = 1,
  QSUB_CLASS_CONVEX = 2,
  QSUB_CLASS_CONIC = 3,
};

// A linear entry (row, col, value) or a quadratic term (row, i, j, q); row -1 is the
// objective.  A diagonal term stands for 0.5*q*x_i^2.
struct QsubEntry {
  int row;
  int i;
  int j;
  double q;
};

// One elimination: kind -2 slack, -1 consolidation into the objective, r >= 0 into
// inequality row r; the equality row, the eliminated column and the ratio.
struct QsubRecord {
  int kind;
  int row;
  int col;
  double ratio;
};

struct QsubWork {
  KXmodel model = nullptr;
  // Developer trace of the classification (null when off) and the start of the call.
  FILE *trace = nullptr;
  TimeStamp traceStart = tim_now();
  int n0 = 0, m0 = 0;
  double fltTol = 1e-10;
  // Columns (model columns first, appended ones behind them).
  std::vector<double> c, lb, ub;
  std::vector<char> ctype;
  // Rows.
  std::vector<char> rtype;
  std::vector<double> rhs;
  double objConst = 0.0;
  // Per model column: it appears in a quadratic term; per model row: it has terms.
  std::vector<char> quadMark, rowQuad;
  // Elimination records and, per model row, the record naming it (-1 none).
  std::vector<QsubRecord> recs;
  std::vector<int> rowRecord;
  // The sub-model's linear entries and quadratic terms.
  std::vector<QsubEntry> lin, quad;
  // Cones: types, member starts (count + 1) and members; free heads.
  std::vector<char> coneType;
  std::vector<int> coneBeg{0}, coneCols;
  std::vector<char> inCone;
  std::vector<int> headCol, headCone;

  int add_column(double cost, double l, double u, char type) {
    c.push_back(cost);
    lb.push_back(l);
    ub.push_back(u);
    ctype.push_back(type);
    inCone.push_back(0);
    return static_cast<int>(c.size()) - 1;
  }
  // Seconds since the start of the call, from centiseconds of wall time.
  double trace_time() const { return tim_centiseconds(tim_diff(tim_now(), traceStart)) / 100.0; }
  int add_row(char type, double b) {
    rtype.push_back(type);
    rhs.push_back(b);
    return static_cast<int>(rtype.size()) - 1;
  }
};

// The linear reductions: slack elimination, bounds of singleton rows, consolidation of
// equality rows into the objective and into inequality rows.  Fills the columns, rows,
// records and the sub-model's linear entries of the model rows.
void gop_qsub_reduce(QsubWork &w);
// Stores the eliminated-column list of the records in the model (replacing any earlier
// one); nothing without records.  0 or 2001.
int gop_qsub_store_eliminated(QsubWork &w);

// Sizes of the reformulation of sets and semicontinuous columns (rows, columns,
// nonzeros it adds) and the reformulation itself, appended to the work.
void gop_qsub_size_reform(KXmodel model, int *rows, int *cols, int *nnz);
void gop_qsub_write_reform(KXmodel model, QsubWork &w);

// Builds the cones of a conic sub-model from its quadratic blocks (row -1 is the
// objective block; 'Q' or 'R' per block).  Removes the blocks' terms from w.quad.
struct QsubBlock {
  int row;
  char type;
  std::vector<QsubEntry> terms;
};
void gop_qsub_make_cones(QsubWork &w, std::vector<QsubBlock> &blocks);

// Copies of the time limit and the four option blocks.
void gop_qsub_copy_options(KXmodel sub, KXmodel model);
// Assembles the work column-wise and loads it into sub: linear data, column types,
// then the cones and free heads (class 3) or the quadratic terms.
int gop_qsub_load(KXmodel sub, KXmodel model, QsubWork &w, int cls);

// Classification and sub-model.  *sub receives the sub-model when one is made (the
// caller deletes it, also after a failure); *cls the class (may be null).
int gopquadsub(KXmodel *sub, KXmodel model, int *cls);
// Recomputes the columns eliminated by the classification in x (the sub-model's
// point, at least the model's column count long) from the model's equality rows.
int gop_qsub_recover_eliminated(KXmodel sub, KXmodel model, double *x);
// Recomputes, at the model's point x, the duals y of the equality rows through which
// the classification eliminated columns, from each eliminated column's reduced cost dj
// (all three arrays of the model's size); an eliminated slack, which the sub-model held
// at 0 outside every row, gets its reduced cost from its row's dual.  0 or 2001.
int gop_qsub_recover_duals(KXmodel model, const double *x, double *y, double *dj);
// The row type that an eliminated slack column j (gop_qsub_elim_is_slack) gave its
// equality row in the sub-model: 'L' or 'G'.
char gop_qsub_slack_row_type(KXmodel model, int j);
// Whether column j of the model, eliminated through its equality row, is a slack of
// that row: one entry, no cost, one bound at zero and none on the other side.
bool gop_qsub_elim_is_slack(KXmodel model, int j);
// Adds to dj (the model's n reduced costs, copied from the sub-model's solution) the
// reduced costs that the sub-model's columns defined by its appended equality rows
// (rows m and beyond) carry on their implied bounds, folded back through those rows.
// Nothing for a cone sub-model.  0 or 2001.
int gop_qsub_fold_defined_reduced_costs(KXmodel sub, int n, int m, double *dj);
// Moves the multiplier that a row with a single linear entry left on the column bound
// it implies back to the row's dual y, at the model's point x (arrays of the model's
// size).  0 or 2001.
int gop_qsub_singleton_row_duals(KXmodel model, const double *x, double *y, double *dj);
// Loads the start point of the nonlinear solver on sub: the model's columns at the
// model's start point (0 without one), clipped to their bounds, and the appended columns
// that equality rows without quadratic terms define, one after the other, at the values
// those rows give.  Nothing when no such column exists.  0 or an error code.
int gop_qsub_seed_start(KXmodel sub, KXmodel model);
// The free cone heads of a cone sub-model (the union count).
int gop_soc_union_count(KXmodel sub);
