// Clique reductions on a row of unit binaries and one large coefficient (class 6): the
// GUB items that hold the large column and more of the row's columns are compared
// with the way the row uses them.  Binaries that the row and the item together force
// are fixed; an inequality loses the columns whose link to the large column the item
// already states (the large coefficient drops by their number); an equality that the
// fixings settle goes.
#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

namespace {

// One member of an item's clique. With the factor d from build_list, d * e >= 0 means the clique
// holds x_col itself, otherwise 1 - x_col.
struct ListEntry {
  int col;
  double e;
};

// Works in literals: s_ turns a greater-or-equal row round, and each column counts as x_j or 1 -
// x_j so that its coefficient is positive. run marks the columns, counts hits per item and hands
// the lists of the candidates to act. The first item that acts ends the work, since marks and
// counts describe the row as on entry.
class BigCoef {
 public:
  BigCoef(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubBigCoefItems *I)
      : ctx_(ctx), counts_(counts), r_(r), I_(*I), row_(ctx->lp->rowMatrix[static_cast<size_t>(r)]) {
    tau_ = mpre_zero_tol(ctx);
  }
  int run();

 private:
  bool live(int j) const { return ctx_->colCount[static_cast<size_t>(j)] >= 0; }
  bool open(int j) const { return live(j) && ctx_->lb[j] != ctx_->ub[j]; }
  // A marked column stores -(position + 1), so position 0 still differs from the cleared value 0.
  // coef_of may be called for marked columns only.
  bool marked(int j) const { return I_.colPos[j] < 0; }
  double coef_of(int j) const { return row_[static_cast<size_t>(-I_.colPos[j] - 1)].value; }
  // The row of an item code, or -1 when the code names none (retired).
  int item_row_of(int code) const {
    // Codes from 0 up name the row itself, -1 to -m name row -code - 1, and lower ones are
    // retired. With m = 10, code -4 is row 3 and -14 gives -1.
    if (code >= 0) return code;
    return -code <= ctx_->m ? -code - 1 : -1;
  }
  // Hides a column from later lists and takes one hit from its items, so that an item left with
  // fewer than two is passed over by run.
  void drop_column(int j) {
    I_.colPos[j] = 0;
    for (int t = (*I_.colItemBegin)[static_cast<size_t>(j)]; t < (*I_.colItemBegin)[static_cast<size_t>(j) + 1]; ++t) {
      int &h = I_.itemHits[(*I_.colItems)[static_cast<size_t>(t)]];
      if (h > 0) h -= 1;
    }
  }
  void clear() {
    for (int t : *I_.itemBuf) I_.itemHits[t] = 0;
    I_.itemBuf->clear();
    for (const MpreEntry &e : row_) I_.colPos[e.index] = 0;
  }
  // Column j's literal (plain: x_j, else 1 - x_j) is set to v; 1, or 3.
  int set_literal(int j, bool plain, int v) {
    if (!live(j)) return 1;
    // Literal 0 of a plain column and literal 1 of a complemented one both mean the lower bound;
    // plain = false with v = 0 asks for x_j = 1.
    const bool atLower = plain == (v == 0);
    if (gub_fix(ctx_, counts_, j, atLower ? ctx_->lb[j] : ctx_->ub[j]) != 1) return MPRE_NO_MEMORY;
    I_.touched->push_back(j);
    return 1;
  }
  bool row_plain(int j) const { return s_ * coef_of(j) > 0; }
  bool build_list(int t, std::vector<ListEntry> *list, double *d);
  int act(int t, const std::vector<ListEntry> &list, double d, bool *acted);
  int strengthen(const std::vector<ListEntry> &list, double d, int A);

  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  int r_;
  GubBigCoefItems &I_;
  const std::vector<MpreEntry> row_;  // r as on entry: fixings take entries out of the row
  // beta_ is the right-hand side in literals: -x1 + x2 + 3 y <= 2 reads (1 - x1) + x2 + 3 y <= 3,
  // so beta_ = 3.
  double tau_, s_ = 1.0, beta_ = 0.0;
  int b_ = -1, n_ = 0, sigma_ = 0;
};

// A nonnegative code lists its whole row. A negative one stands for a pair, a unit and a non-unit
// column, and the item's place in the run of equal codes selects the unit column.
bool BigCoef::build_list(int t, std::vector<ListEntry> *list, double *d) {
  const std::vector<int> &itemRow = *I_.itemRow;
  const int code = itemRow[static_cast<size_t>(t)], i = item_row_of(code);
  const BbLpData *lp = ctx_->lp;
  list->clear();
  if (code >= 0) {
    *d = lp->rowClass[static_cast<size_t>(i)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
    for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(i)]) list->push_back({e.index, e.value});
    return true;
  }
  *d = lp->rowSense[static_cast<size_t>(i)] >= 0 ? 1.0 : -1.0;
  int q = 1;
  // Codes -4, -4, -4 at places 7 to 9 give t = 9 the rank q = 3, hence the third live unit column
  // of row 3.
  for (int u = t - 1; u >= 0 && itemRow[static_cast<size_t>(u)] == code; --u) ++q;
  int units = 0;
  for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(i)]) {
    if (!live(e.index) || e.value == 0.0) continue;
    if (std::fabs(e.value) != 1.0) {
      list->push_back({e.index, e.value >= 0 ? 1.0 : -1.0});
    } else if (++units == q) {
      bool linked = false;
      for (int k = (*I_.colItemBegin)[static_cast<size_t>(e.index)]; k < (*I_.colItemBegin)[static_cast<size_t>(e.index) + 1];
           ++k)
        linked = linked || itemRow[static_cast<size_t>((*I_.colItems)[static_cast<size_t>(k)])] == code;
      if (!linked) break;
      list->push_back({e.index, e.value});
    }
    if (list->size() == 2) return true;
  }
  // The walk failed: the row's columns that are not unit entries of row i leave the
  // remaining items.
  for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(i)])
    if (marked(e.index) && (!live(e.index) || std::fabs(e.value) != 1.0)) drop_column(e.index);
  return false;
}

// Expects the large coefficient to equal the number of other live columns. x1 + x2 + x3 + 3 y <= 3
// with the clique x1 + x2 + y <= 1 has A = 2 and becomes x3 + y <= 1, as the clique already clears
// x1 and x2 when y = 1.
int BigCoef::strengthen(const std::vector<ListEntry> &list, double d, int A) {
  double &rhs = ctx_->rhs[static_cast<size_t>(r_)];
  for (const ListEntry &le : list) {
    const int j = le.col;
    if (!marked(j) || !open(j) || std::fabs(le.e) != 1.0) continue;
    const double a = coef_of(j);
    if (j == b_) {
      double na = a < 0 ? a + A : a - A;
      // A complemented literal keeps a constant in the right-hand side, which must move with the
      // coefficient: a = -3 and A = 2 give na = -1 and rhs + 2.
      if (s_ * a < 0) rhs += na - a;
      if (std::fabs(na) < tau_) na = 0.0;
      mpre_set_coef(ctx_, counts_, r_, j, na);
      continue;
    }
    const bool cliquePlain = d * le.e >= 0;
    if (!cliquePlain && s_ * a < 0) rhs -= a;
    else if (!(cliquePlain && s_ * a > 0)) continue;
    mpre_set_coef(ctx_, counts_, r_, j, 0.0);
    drop_column(j);
  }
  rhs -= s_ * A;
  mpre_refresh_row(ctx_, r_);
  return 2;
}

// The cases of item t; *acted when the routine ends with the result.
int BigCoef::act(int t, const std::vector<ListEntry> &list, double d, bool *acted) {
  int bA = 0, bD = 0, A = 0, D = 0, jstar = -1;
  for (const ListEntry &le : list) {
    if (!marked(le.col) || !open(le.col) || le.e == 0.0) continue;
    // True when clique and row use the same literal of the column. bA and bD record this for the
    // large column, A and D count the others.
    const bool agree = (d * le.e >= 0) == (s_ * coef_of(le.col) > 0);
    if (le.col == b_) (agree ? bA : bD) = 1;
    else if (agree) ++A, jstar = le.col;
    else ++D;
  }
  *acted = true;
  const int sigma = sigma_;
  // Row x1 + x2 + 3 y <= 3 with clique x1 + (1 - y) <= 1: x1 = 1 would need y = 1, which makes 4,
  // so x1 is 0.
  if (bD + A >= 2 && bD >= 1) {
    const int st = set_literal(jstar, row_plain(jstar), 0);
    if (st != 1) return st;
    drop_column(jstar);
    return 1;
  }
  // The mirror case: clique y + (1 - x1) <= 1 lets y = 1 only with x1 = 1, which the same row
  // forbids, so y is 0.
  if (D + bA >= 2 && bA >= 1) {
    const int st = set_literal(b_, row_plain(b_), 0);
    if (st != 1) return st;
    drop_column(b_);
    return 1;
  }
  *acted = false;
  if (D + bD + A <= 1 && D + A + bA <= 1) return 0;
  const int liveNow = gub_live_length(ctx_, r_);
  if (A + bA >= 2 && bA >= 1) {
    if (sigma != 0) {
      if (std::fabs(std::fabs(coef_of(b_)) - (liveNow - 1)) < tau_) {
        *acted = true;
        return strengthen(list, d, A);
      }
      return 0;
    }
    if (D + bD != 0) return 0;
    const double fb = std::trunc(beta_);
    auto clear_outside = [&](bool *fixed) {
      for (const ListEntry &le : list) {
        if (marked(le.col) || !live(le.col) || le.col == b_ || le.e == 0.0) continue;
        const int st = set_literal(le.col, d * le.e >= 0, 0);
        if (st != 1) return st;
        *fixed = true;
      }
      return 1;
    };
    bool fixed = false;
    // With the large literal at 0 the units reach at most liveNow - A, as the clique lets one of
    // its A count. Six units, coefficient and beta_ 6, A = 3: at most 4, so the large literal is 1
    // and uses up the whole right-hand side.
    if (A > 1 && fb - A > 1 && beta_ > liveNow - A + 1) {
      // The large column is forced to the value that switches the row off.
      *acted = true;
      int st = set_literal(b_, row_plain(b_), 1);
      if (st != 1) return st;
      for (const MpreEntry &e : row_)
        if (e.index != b_ && marked(e.index) && live(e.index)) {
          st = set_literal(e.index, s_ * e.value > 0, 0);
          if (st != 1) return st;
        }
      st = clear_outside(&fixed);
      if (st != 1) return st;
      pre_remove_row(ctx_, r_, counts_);
      return 1;
    }
    // Without a clique member from the row, the units reach only n_ - A - 1, short of beta_. Some
    // row column therefore takes the clique's single 1, and the clique's columns outside the row
    // go to 0.
    if (n_ - A <= fb) {
      const int st = clear_outside(&fixed);
      if (st != 1) return st;
      if (fixed) *acted = true;
      return fixed ? 1 : 0;
    }
    return 0;
  }
  // Clique (1 - y) + (1 - x1) + (1 - x2) <= 1 and row x1 + x2 + x3 + 3 y = 3: y = 1 would need x1
  // = x2 = 0, two ones in the clique. So y = 0, and x1 and x2 become 1.
  if (bD >= 1 && D >= 2 && A == 0 && sigma == 0) {
    *acted = true;
    std::vector<int> &itemRow = *I_.itemRow;
    const int m = ctx_->m, code = itemRow[static_cast<size_t>(t)];
    // Retiring moves the code below -m, and the table keeps it for later calls. With m = 10, code
    // 3 becomes -14 and -4 becomes -15; a pair code is retired over its whole run.
    if (code >= 0) {
      itemRow[static_cast<size_t>(t)] = -m - code - 1;
    } else {
      int lo = t, hi = t;
      while (lo > 0 && itemRow[static_cast<size_t>(lo - 1)] == code) --lo;
      while (hi + 1 < static_cast<int>(itemRow.size()) && itemRow[static_cast<size_t>(hi + 1)] == code) ++hi;
      for (int u = lo; u <= hi; ++u) itemRow[static_cast<size_t>(u)] = code - m - 1;
    }
    // When the large coefficient equals the number of other live columns, dropping it needs all of
    // them at 1, so the row is settled.
    const bool full = std::fabs(std::fabs(coef_of(b_)) - (liveNow - 1)) < tau_;
    std::vector<int> inList;
    for (const ListEntry &le : list) inList.push_back(le.col);
    for (const MpreEntry &e : row_) {
      const int j = e.index;
      if (!marked(j) || !live(j)) continue;
      bool member = false;
      for (int c : inList) member = member || c == j;
      const int st = j == b_ ? set_literal(j, s_ * e.value > 0, 0)
                             : (full || member) ? set_literal(j, s_ * e.value > 0, 1) : 1;
      if (st != 1) return st;
    }
    if (full) pre_remove_row(ctx_, r_, counts_);
    return 1;
  }
  return 0;
}

int BigCoef::run() {
  I_.touched->clear();
  sigma_ = ctx_->lp->rowSense[static_cast<size_t>(r_)];
  s_ = sigma_ < 0 ? -1.0 : 1.0;
  beta_ = s_ * ctx_->rhs[static_cast<size_t>(r_)];
  int big = 0;
  for (size_t k = 0; k < row_.size(); ++k) {
    const int j = row_[k].index;
    const double a = row_[k].value;
    if (!open(j) || a == 0.0) continue;
    I_.colPos[j] = -static_cast<int>(k + 1);
    ++n_;
    if (s_ * a < 0) beta_ += std::fabs(a);
    if (std::fabs(a) > 1.5) b_ = j, ++big;
  }
  if (big != 1) {
    clear();
    return 0;
  }
  const std::vector<int> &cb = *I_.colItemBegin;
  auto take = [&](int j) {
    for (int k = cb[static_cast<size_t>(j)]; k < cb[static_cast<size_t>(j) + 1]; ++k) {
      const int t = (*I_.colItems)[static_cast<size_t>(k)];
      const int i = item_row_of((*I_.itemRow)[static_cast<size_t>(t)]);
      if (i < 0 || i == r_ || mpre_row_removed(ctx_, i)) continue;
      if (I_.itemHits[t]++ == 0) I_.itemBuf->push_back(t);
    }
  };
  // The large column goes first, so the first p slots of itemBuf are exactly the items that hold
  // it. The other columns then only raise hits there, and what they append is not examined.
  take(b_);
  const size_t p = I_.itemBuf->size();
  for (const MpreEntry &e : row_)
    if (e.index != b_ && live(e.index) && e.value != 0.0) take(e.index);
  std::vector<ListEntry> list;
  for (size_t slot = 0; slot < p; ++slot) {
    const int t = (*I_.itemBuf)[slot];
    // Fewer than two hits means no further column of the row in the item. The code is read again
    // here because act can retire items.
    if (I_.itemHits[t] < 2 || (*I_.itemRow)[static_cast<size_t>(t)] < -ctx_->m) continue;
    double d = 1.0;
    if (!build_list(t, &list, &d)) continue;
    bool acted = false;
    const int st = act(t, list, d, &acted);
    if (st == MPRE_NO_MEMORY) return st;
    if (acted) {
      clear();
      return st;
    }
  }
  clear();
  return 0;
}

}  // namespace

// Returns 0 for no change, 1 after fixings, 2 after a strengthened row, or MPRE_NO_MEMORY. On
// entry colPos and itemHits must be zero and itemBuf empty; touched then lists the columns fixed
// by this call.
int gub_bigcoef_row_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubBigCoefItems *items) {
  return BigCoef(ctx, counts, r, items).run();
}
