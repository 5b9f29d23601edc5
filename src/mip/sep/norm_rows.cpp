// The shared pieces of the implication family: the view of a separation call (bounds,
// point, variable-bound links of the round), the cut builder over the context's column
// position map, the emission of a cut to the pool or to a candidate store, and the
// normalised row with its binary groups.
#include <algorithm>
#include <cmath>
#include <new>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/implication.h"
#include "model/model.h"

namespace sepimpl {

// Run this before using the maps: the code below indexes them by column without checking their
// size. The maps grow and are not shrunk, negative counts are taken as 0, and after a false return
// the maps already grown keep their new size.
bool maps_ready(BnbContext *ctx) {
  const size_t n = static_cast<size_t>(std::max(ctx->lpdata.nCols, 0));
  const size_t m = static_cast<size_t>(std::max(ctx->lpdata.nRows, 0));
  try {
    // Growth keeps the zeros of the entries in use and zeroes the new ones.
    if (ctx->sep_col_pos.size() < n) ctx->sep_col_pos.resize(n, 0);
    if (ctx->sep_binary_use.size() < n) ctx->sep_binary_use.resize(n, 0);
    if (ctx->sep_col_mark.size() < n) ctx->sep_col_mark.resize(n, 0);
    if (ctx->sep_row_link.size() < m) ctx->sep_row_link.resize(m, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

Env::Env(BnbContext *c, CutWorkspace *w, const double *point) : ctx(c), work(w), x(point) {
  n = c->lpdata.nCols;
  m = c->lpdata.nRows;
  lb = w && w->lb ? w->lb : cut_sep_lb(c);
  ub = w && w->ub ? w->ub : cut_sep_ub(c);
}

bool Env::integer(int j) const {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

// A flagged continuous column passes only while its bounds are exactly 0 and 1, so the answer can
// change with the bounds held by this view.
bool Env::integer_like(int j) const {
  if (integer(j)) return true;
  const std::vector<unsigned> &f = ctx->lpdata.colFlags;
  return j >= 0 && j < static_cast<int>(f.size()) && (f[j] & SEP_TREAT_AS_INTEGER) && lb[j] == 0.0 && ub[j] == 1.0;
}

// Returns a literal code, or 0 for no usable link. Codes run from 1 to 2n: with n = 10, code 3 is
// column 2 itself and code 13 is its complement 1 - x. The literal's column must be another
// integer column with bounds inside [0, 1].
int Env::link(int j) const {
  if (!work || !work->vubLiteral || j < 0 || j >= n) return 0;
  const int t = work->vubLiteral[j];
  if (t < 1 || t > 2 * n) return 0;
  if (work->colMark && (work->colMark[j] & CUT_VB_COEF_UPPER)) return 0;
  const int c = lit_col(t);
  if (c == j || !integer(c) || lb[c] < 0.0 || ub[c] > 1.0) return 0;
  return t;
}

int Env::lower_link(int j) const {
  if (!work || !work->vlbLiteral || !work->vlbCoef || j < 0 || j >= n) return 0;
  const int t = work->vlbLiteral[j];
  // The negated comparison rejects a NaN coefficient along with zero and negative ones.
  if (t < 1 || t > 2 * n || !(work->vlbCoef[j] > 0.0)) return 0;
  const int c = lit_col(t);
  if (c == j || !integer(c) || lb[c] < 0.0 || ub[c] > 1.0) return 0;
  return t;
}

double Env::lower_coef(int j) const { return work && work->vlbCoef ? work->vlbCoef[j] : 0.0; }

double Env::lit_value(int code) const {
  const int c = lit_col(code);
  return lit_plain(code) ? x[c] : 1.0 - x[c];
}

bool Env::done(int j) const {
  const std::vector<unsigned> &f = ctx->lpdata.colFlags;
  return j >= 0 && j < static_cast<int>(f.size()) && (f[j] & SEP_IMPLIED_CUT_DONE);
}

void Env::mark_done(int j) const {
  std::vector<unsigned> &f = ctx->lpdata.colFlags;
  if (j >= 0 && j < static_cast<int>(f.size())) f[j] |= SEP_IMPLIED_CUT_DONE;
}

bool Env::outside_block(int j) const {
  // cur_tree counts from 0 and col_tree from 1, so an entry of 0 in col_tree lies outside
  // whichever tree is current.
  return ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->col_tree && ctx->col_tree[j] != ctx->cur_tree + 1;
}

int Env::row_sense(int r) const { return ctx->lpdata.rowSense[r]; }

// Fixed columns are moved to the right-hand side at their value. For 2x + 3y with right-hand side
// 10 and x fixed at 2, the result is 6.
double Env::row_rhs(int r) const {
  double b = ctx->work_model->padB[r];
  for (const BbEntry &e : ctx->lpdata.rowMatrix[static_cast<size_t>(r)]) {
    const int j = e.index;
    if (j < 0 || j >= n || e.value == 0.0 || lb[j] != ub[j]) continue;
    b -= e.value * lb[j];
  }
  return b;
}

void CutBuilder::add(int j, double a) {
  // The map holds position + 1, with 0 for a column not yet in the cut, so repeated columns merge
  // in constant time. Coefficients that cancel stay as an entry of value 0.
  int &p = ctx->sep_col_pos[static_cast<size_t>(j)];
  if (p > 0) {
    val[static_cast<size_t>(p - 1)] += a;
    return;
  }
  idx.push_back(j);
  val.push_back(a);
  p = static_cast<int>(idx.size());
}

void CutBuilder::add_literal(int code, int n, double a) {
  if (code <= n) {
    add(code - 1, a);
  } else {
    // a (1 - x_c) = a - a x_c.
    add(code - n - 1, -a);
    // With n = 10, code 13 and a = 4, column 2 gets -4 and the right-hand side drops by 4.
    rhs -= a;
  }
}

void CutBuilder::clear() {
  // Only the entries this cut touched are reset, so idx must still be intact here. A leftover
  // position would make the next cut add into a wrong slot.
  for (int j : idx) ctx->sep_col_pos[static_cast<size_t>(j)] = 0;
  idx.clear();
  val.clear();
  rhs = 0.0;
}

double CutBuilder::activity(const double *x) const {
  double s = 0.0;
  for (size_t k = 0; k < idx.size(); ++k) s += val[k] * x[idx[k]];
  return s;
}

// Divides by s, which must be positive for the sense of the row to stay the same.
void CutBuilder::scale(double s) {
  for (double &v : val) v /= s;
  rhs /= s;
}

void stat_add(CutStats *stats, int idx, int v) {
  if (stats && v > 0 && idx >= 0 && idx < CUT_STATS_COUNT) stats->count[idx] += static_cast<unsigned>(v);
}

// With a store, the cut is recorded as a candidate with its violation and dropTol is unused;
// otherwise it goes to the pool and violation is unused. The builder is not cleared here.
int emit(const Env &E, CutBuilder &cut, int senseCode, const char *tag, double violation, const Sink &S,
         double dropTol) {
  if (cut.idx.empty()) return 0;
  if (S.store) {
    return cut_record_candidate(S.store, senseCode, cut.size(), cut.idx.data(), cut.val.data(), cut.rhs, tag,
                                violation, S.minViol, E.ctx->zero_tol, E.ctx->int_tol, E.lb, E.ub, E.x, nullptr,
                                E.n, 1, E.ctx);
  }
  return cut_add_cut(E.ctx, S.limit, senseCode, dropTol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                     S.count, 0, nullptr, 0, tag);
}

void NormRow::complement(const Env &E, int k) {
  const double R = range(E, k);
  // a x' = a (R - x''): the constant a R leaves the row.
  r -= a[static_cast<size_t>(k)] * R;
  a[static_cast<size_t>(k)] = -a[static_cast<size_t>(k)];
  // This mapping is its own inverse and also marks column 0: 4 becomes -5 and then 4 again, while
  // 0 becomes -1.
  idx[static_cast<size_t>(k)] = -1 - idx[static_cast<size_t>(k)];
}

void NormRow::drop_candidate(int k) {
  auto it = std::find(cand.begin(), cand.end(), k);
  if (it == cand.end()) return;
  *it = cand.back();
  // The last candidate takes the freed place, so the order changes and a loop over cand must not
  // step past that place.
  cand.pop_back();
}

int group_literal(const Env &E, const NormRow &R, int k) {
  const int j = R.col(k);
  // A literal at 0 pushes the linked column down to 0, which empties the entry only when it is
  // uncomplemented and its lower bound is 0.
  if (R.plain(k) && E.lb[j] == 0.0) {
    const int t = E.link(j);
    if (t) return t;
  }
  // A column is its own literal only when it is a binary: a general integer entry does
  // not vanish with a 0-1 literal.
  if (!E.binary(j)) return 0;
  return R.plain(k) ? j + 1 : E.n + j + 1;
}

// Needs sep_binary_use and the position map at zero for the columns involved, so clear_groups must
// follow each row and the cut builder must be empty. oneBinary ends true when every negative entry
// has a literal and no binary occurs both plain and complemented; different binaries are allowed.
void form_groups(const Env &E, NormRow &R, std::vector<int> &binaries, bool *oneBinary) {
  BnbContext *ctx = E.ctx;
  const int K = R.size();
  R.group.assign(static_cast<size_t>(K), 0);
  R.groupTotal.assign(static_cast<size_t>(K), 0.0);
  bool one = true;
  std::vector<int> &use = ctx->sep_binary_use;
  // Per literal column: the first entry of its group, through the position map (which
  // is free between cuts): position + 1 of the first entry with a finite range.
  std::vector<int> lits(static_cast<size_t>(K), 0);
  for (int k = 0; k < K; ++k) {
    if (!(R.a[static_cast<size_t>(k)] < 0.0)) continue;
    const int t = group_literal(E, R, k);
    if (t == 0) {
      one = false;
      continue;
    }
    lits[static_cast<size_t>(k)] = t;
    const int b = E.lit_col(t);
    const int dir = E.lit_plain(t) ? 1 : -1;
    int &u = use[static_cast<size_t>(b)];
    if (u == 0) binaries.push_back(b);
    else if ((u > 0) != (dir > 0)) one = false;
    // Plain uses count up and complemented ones down. Opposite uses can cancel to 0, after which
    // the column may be listed in binaries again; the loops over that list only write zeros.
    u += dir;
  }
  // Groups: literals held by two or more entries of finite range.
  for (int b : binaries) ctx->sep_col_pos[static_cast<size_t>(b)] = 0;
  std::vector<int> count(static_cast<size_t>(K), 0);
  for (int k = 0; k < K; ++k) {
    const int t = lits[static_cast<size_t>(k)];
    if (t == 0 || !(R.range(E, k) < 1e30)) continue;
    const int b = E.lit_col(t);
    int &first = ctx->sep_col_pos[static_cast<size_t>(b)];
    // The first literal seen claims its column's slot, so entries holding the opposite literal are
    // not counted and get no group.
    if (first == 0) {
      first = k + 1;
      count[static_cast<size_t>(k)] = 1;
    } else if (lits[static_cast<size_t>(first - 1)] == t) {
      count[static_cast<size_t>(first - 1)] += 1;
    }
  }
  for (int k = 0; k < K; ++k) {
    const int t = lits[static_cast<size_t>(k)];
    if (t == 0 || !(R.range(E, k) < 1e30)) continue;
    const int b = E.lit_col(t);
    const int first = ctx->sep_col_pos[static_cast<size_t>(b)] - 1;
    if (first < 0 || lits[static_cast<size_t>(first)] != t || count[static_cast<size_t>(first)] < 2) continue;
    const double v = std::fabs(R.a[static_cast<size_t>(k)]) * R.value(E, k);
    R.groupTotal[static_cast<size_t>(first)] += v;
    // The first entry gets 1 and later ones first + 2, negated for a complemented literal; 0 means
    // no group. If entries 3 and 5 share a plain literal, group[3] is 1 and group[5] is 5.
    R.group[static_cast<size_t>(k)] = k == first ? (E.lit_plain(t) ? 1 : -1) : (E.lit_plain(t) ? first + 2 : -(first + 2));
  }
  // The cut builder reads nonzero entries as its own positions, so the map is handed back at zero.
  for (int b : binaries) ctx->sep_col_pos[static_cast<size_t>(b)] = 0;
  if (oneBinary) *oneBinary = one;
}

void clear_groups(BnbContext *ctx, std::vector<int> &binaries) {
  for (int b : binaries) ctx->sep_binary_use[static_cast<size_t>(b)] = 0;
  binaries.clear();
}

}  // namespace sepimpl

// Measures a row in <= form; positive means violated. The divisor is the largest coefficient size
// among columns that could still move to lower the activity. With coefficients 2 and 8, point (1,
// 0), lower bounds 0 and right-hand side 1, the 8 is ignored and the result is (2 - 1) / 2 = 0.5.
double sep_scaled_violation(int count, const double *coefs, double rhs, const double *x, const double *lb,
                            const double *ub, const int *cols) {
  double act = 0.0, s = 1e-6;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    const double a = coefs[k];
    act += a * x[j];
    if ((a > 0.0 && x[j] > lb[j]) || (a < 0.0 && x[j] < ub[j])) s = std::max(s, std::fabs(a));
  }
  const double v = act - rhs;
  // If no coefficient above 1e-6 in size qualified, the violation is returned unscaled.
  return s == 1e-6 ? v : v / s;
}
