// Shared pieces of the clique family: the separation state of a call, the signs with
// which set rows are read, and the clique row built from a list of literals.
#include <algorithm>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/prop/row_class.h"
#include "mip/sep/clique.h"

// Turns a clique, given as a list of literals, into a cut row, and supplies the row signs and the
// violation measure that go with it. A literal of at least n stands for a complemented column, a
// smaller one for the column itself.
CliqueRun::CliqueRun(BnbContext *c, const double *l, const double *u, const double *point, int *cnt, int lim,
                     double v)
    : ctx(c), lb(l), ub(u), x(point), n(c->lpdata.nCols), m(c->lpdata.nRows), count(cnt), limit(lim), viol(v) {}

bool CliqueRun::integer(int j) const {
  // The range test must precede the lookup; a column outside the map counts as not integer.
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

int clq_set_row_sign(const BnbContext *ctx, int row) {
  const int c = ctx->lpdata.rowClass[row];
  if (c == ROWCLASS_SETPACK) return 1;
  if (c == ROWCLASS_SETPACK_COMP) return -1;
  return 0;
}

int clq_row_read_sign(const BnbContext *ctx, int row) {
  const BbLpData &lp = ctx->lpdata;
  const int c = lp.rowClass[row];
  if (c == ROWCLASS_SETPACK_COMP) return -1;
  // Unlike in clq_set_row_sign, the sense decides here: a BB_SENSE_G row is read negated, a
  // BB_SENSE_N row not at all.
  if (c == ROWCLASS_SETPACK || c == ROWCLASS_BIN_VUB) {
    const int s = lp.rowSense[row];
    if (s == BB_SENSE_N) return 0;
    return s == BB_SENSE_G ? -1 : 1;
  }
  return 0;
}

double clq_violation(const CliqueRun &R, const int *lits, int k) {
  // Literal values 0.5, 0.5 and 0.5 give 0.5; an empty list gives -1.
  double v = -1.0;
  for (int i = 0; i < k; ++i) v += R.value(lits[i]);
  return v;
}

void clq_flag_columns(CliqueRun &R, const int *lits, int k) {
  for (int i = 0; i < k; ++i) R.ctx->lpdata.colFlags[R.column(lits[i])] |= CLQ_COL_IN_CLIQUE_CUT;
}

int clq_add_clique(CliqueRun &R, const int *lits, int k) {
  std::vector<std::pair<int, double>> e;
  e.reserve(static_cast<size_t>(k));
  int neg = 0;
  for (int i = 0; i < k; ++i) {
    const bool comp = lits[i] >= R.n;
    e.emplace_back(R.column(lits[i]), comp ? -1.0 : 1.0);
    if (comp) ++neg;
  }
  // Sorting pairs keeps each coefficient with its column.
  std::sort(e.begin(), e.end());
  std::vector<int> idx(e.size());
  std::vector<double> val(e.size());
  for (size_t i = 0; i < e.size(); ++i) idx[i] = e[i].first, val[i] = e[i].second;
  // Complemented literals move their constants right: x1 + (1 - x2) + (1 - x3) <= 1 becomes x1 -
  // x2 - x3 <= -1.
  return cut_add_cut(R.ctx, R.limit, 1, R.ctx->zero_tol, 1.0 - neg, k, idx.data(), val.data(), R.count, 0, nullptr, 0,
                     "CLIQUE");
}
