// The state of one row aggregation: the aggregated row by position, the position map of
// its columns, the list of continuous columns that are candidates for elimination, the
// slack multipliers of the aggregated rows, and the evaluation of a candidate row.
#pragma once

#include <functional>
#include <vector>

#include "mip/sep/flow/aggregate.h"
#include "mip/sep/flow/flow_internal.h"

namespace flowagg {

// What an aggregation with a row would bring: fractional and integer terms, the change
// in continuous candidates and in bad ones, and the distance sum.
struct Eval {
  int nf = 0, ni = 0, nc = 0, nb = 0, nv = 0;
  double S = 0.0, V = 0.0;
};

struct Agg {
  flowsep::View v;
  const double *x;
  const FlowAggregateArgs &a;
  int s = 1;
  double tF = 0.0, tI = 0.0;
  bool hasCones = false;
  // The aggregated row by position; pos (per column): the position, -2 - position once
  // the column is eliminated, -1 absent.
  std::vector<int> &pos;
  std::vector<int> cols;
  std::vector<double> coef;
  double rhs = 0.0;
  // Candidates: column k ("good", it has a usable bound) or -1 - k ("bad"); the live
  // part is [front, end), the failed zone its last `failed` entries.
  std::vector<int> clist;
  int front = 0, end = 0, failed = 0;
  bool secondChance = false, dropOnFail = false;
  // Slack mode: per model row the multiple of its slack the aggregation carries.
  bool slackMode = false;
  std::vector<double> mult;
  std::vector<int> &aggRows;
  long long evalWork = 0;

  Agg(BnbContext *c, CutWorkspace *ws, const double *pt, const FlowAggregateArgs &args, std::vector<int> &rows);

  bool has_vb(int k) const;
  bool continuous(int k) const;
  // 0 not a candidate, 1 good, 2 bad, for column k with coefficient c.
  int classify(int k, double c) const;
  int find(int k) const;
  void remove_at(int p);
  void list(int k, int kind);
  double coef_of(int k) const;
  void add_entry(int k, double c);
  void clear_marks();
  // The unfixed entries of row r (model row, or pool cut r - m); its right-hand side net
  // of fixed columns, its sense and its entry count.  false for an empty pool cut.
  bool for_row(int r, const std::function<void(int, double)> &f, double *rhs, int *sense, int *len) const;
  // The aggregation of row r with multiplier lambda that eliminates j; false: refused.
  bool evaluate(int r, int j, double lambda, Eval &e) const;
  // The candidate to eliminate next among positions [lo, hi); -1 none.
  int pick(int lo, int hi, int *colLen) const;
  // Substitutes the tight variable bounds of the continuous columns; their number.
  int subst_tight_bounds(bool integrality);
};

}  // namespace flowagg
