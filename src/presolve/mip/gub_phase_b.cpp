// Phase B of the 'spg' step on one general row r.  At most one literal of a GUB item is
// 1, so the entries of r that lie in one item form a group of which at most one is
// active.  The routine hands unit and cover rows to their own routines, takes the
// equality set rows that lie in r out of it, splits r into GUB groups (greedily, the
// items touching the most entries first) and groups of their own, draws conflict edges
// that cover rows and unit rows imply, removes r when the groups cannot violate it, and
// tightens it by its group-wise activity.
#include "presolve/mip/gub_phase_b.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"
#include "presolve/mip/gub_group_slacks.h"
#include "presolve/mip/gub_phase_b_run.h"

namespace {

constexpr int kGoOn = -1000;  // a step that did not end the routine

double set_row_sign(const MipPresolveCtx *ctx, int R) {
  return ctx->lp->rowClass[static_cast<size_t>(R)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
}

void add_edge(MipPresolveCtx *ctx, int u, int v) {
  if (ctx->conflicts == nullptr) return;
  const int n = ctx->conflicts->n;
  if (u < 0 || v < 0 || u >= 2 * n || v >= 2 * n || u % n == v % n) return;
  (void)cgraph_add_edge(ctx->conflicts, u, v, 1, 3 * ctx->n);
}

}  // namespace

GubPhaseB::GubPhaseB(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W, int marked,
                     int *markedRows, int uncovered)
    : ctx_(ctx), counts_(counts), r_(r), W_(*W), marked_(marked), markedRows_(markedRows), uncovered_(uncovered),
      n_(ctx->n) {
  tol_ = mpre_zero_tol(ctx);
  ftol_ = mpre_feas_tol(ctx);
  items_ = W->itemBuf != nullptr ? W->itemBuf : &ownItems_;
  R_.r = r;
  R_.colPos = W->colPos;
  R_.colWork = W->colWork;
  if (W->colMark == nullptr) ownMark_.assign(static_cast<size_t>(n_), 0);
  R_.colMark = W->colMark != nullptr ? W->colMark : ownMark_.data();
}

int GubPhaseB::entries_of(int row) const {
  int t = 0;
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(row)]) t += live(e.index) && e.value != 0.0;
  return t;
}

double GubPhaseB::coef_in_r(int c) const {
  const auto &row = ctx_->lp->rowMatrix[static_cast<size_t>(r_)];
  const int p = -R_.colPos[c] - 1;
  if (p >= 0 && static_cast<size_t>(p) < row.size() && row[static_cast<size_t>(p)].index == c)
    return row[static_cast<size_t>(p)].value;
  for (const MpreEntry &e : row)
    if (e.index == c) return e.value;
  return 0.0;
}

void GubPhaseB::remark() {
  const auto &row = ctx_->lp->rowMatrix[static_cast<size_t>(r_)];
  for (size_t p = 0; p < row.size(); ++p)
    if (R_.colPos[row[p].index] < 0) R_.colPos[row[p].index] = -static_cast<int>(p + 1);
}

// Over r's entries as they stand, as they were on entry and as the groups took them,
// and over the columns that may have entered r: a unit row takes a column of an
// equality set row into r, marked, and the reductions it then runs can fix that column
// and take it out of r again.
void GubPhaseB::clear_pos() {
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(r_)]) R_.colPos[e.index] = 0;
  for (int c : entryCols_) R_.colPos[c] = 0;
  for (int c : enterCols_) R_.colPos[c] = 0;
  for (int c : R_.cols) R_.colPos[c] = 0;
}

void GubPhaseB::clear_hits() {
  for (int t : *items_) W_.itemHits[t] = 0;
}

void GubPhaseB::hand_back_touched() {
  if (W_.touched != nullptr) W_.touched->insert(W_.touched->end(), R_.touched.begin(), R_.touched.end());
  R_.touched.clear();
}

void GubPhaseB::list_col(int j) {
  if (R_.colMark[j] == 0) R_.touched.push_back(j), R_.colMark[j] = 1;
}

int GubPhaseB::remove_r(int) {
  clear_pos();
  clear_hits();
  pre_remove_row(ctx_, r_, counts_);
  hand_back_touched();
  return 1 + rewritten_;
}

void GubPhaseB::take_copy() {
  R_.cols.clear();
  R_.coefs.clear();
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(r_)]) {
    R_.colPos[e.index] = -static_cast<int>(R_.cols.size() + 1);
    R_.cols.push_back(e.index);
    R_.coefs.push_back(e.value);
  }
  R_.entryKind.assign(R_.cols.size(), 0);
}

// The greedy cover of r by the listed items; the number of GUB groups.
int GubPhaseB::cover() {
  take_copy();
  const int t = entries_of(r_);
  if (t < 1) return 0;
  std::vector<int> &list = *items_;
  std::vector<GubItemMember> members;
  std::vector<int> joined;
  int active = static_cast<int>(list.size()), assigned = 0, label = 0, prevHits = -1;
  while (assigned < t) {
    const int item = gub_pick_item(&list, &active, W_.itemHits, &prevHits);
    if (item < 0) break;
    const int code = (*W_.itemRow)[static_cast<size_t>(item)], R = gub_item_code_row(ctx_, code);
    double s = 1.0;
    if (!gub_item_members(ctx_, W_, item, &members, &s)) {
      // The class-6 pair cannot be formed: its row's other entries in r stop counting.
      if (R >= 0)
        for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(R)])
          if (R_.colPos[e.index] < 0 && std::fabs(e.value) != 1.0) gub_lower_hits(W_, e.index);
      continue;
    }
    joined.clear();
    for (const GubItemMember &m : members) {
      const int c = m.col;
      if (R_.colPos[c] >= 0 || !open(c) || std::fabs(m.coef) != 1.0) continue;
      const int k = -R_.colPos[c] - 1;
      R_.colPos[c] = label + 1;
      R_.entryKind[static_cast<size_t>(k)] = m.coef * s < 0 ? -1 : 1;
      if (posList_ != nullptr) posList_[nPos_++] = k;
      gub_lower_hits(W_, c);
      joined.push_back(k);
    }
    if (joined.empty()) continue;
    ++label;
    assigned += static_cast<int>(joined.size());
    R_.groupRows.push_back(code);
    // The class routines may have fixed columns of R since it was listed.
    if (code >= 0 && ctx_->lp->rowSense[static_cast<size_t>(R)] == MPRE_SENSE_E && joined.size() == members.size() &&
        gub_set_row_orientation(ctx_, R) != 0)
      for (int k : joined) R_.entryKind[static_cast<size_t>(k)] *= 2;
  }
  R_.g = label;
  return label;
}

void GubPhaseB::own_groups() {
  int label = R_.g;
  for (size_t k = 0; k < R_.cols.size(); ++k) {
    const int c = R_.cols[k];
    if (R_.colPos[c] >= 0 || !live(c)) continue;
    R_.colPos[c] = ++label;
    const bool unitBox = ctx_->lb[c] == 0.0 && ctx_->ub[c] == 1.0;
    R_.entryKind[k] = !mpre_is_int(ctx_, c) ? GUB_KIND_CONTINUOUS : unitBox ? 1 : GUB_KIND_INTEGER;
  }
  R_.G = label;
}

// A cover row of one GUB group and one other literal y: when y's literal is 0 a member
// of the group is 1, so every literal of the group's set row outside r conflicts with
// y's literal being 0.  The row must still demand a true literal: its class was drawn
// before columns were fixed out of it, and a column fixed on the side that meets it
// (x5 = 0 in x5 <= x1 + x2 + x3) leaves a row that all literals at 0 satisfy.
void GubPhaseB::cover_row_edges() {
  const int cls = ctx_->lp->rowClass[static_cast<size_t>(r_)];
  if ((cls != ROWCLASS_SETCOVER && cls != ROWCLASS_SETCOVER_COMP) || R_.g != 1 || R_.G != 2 || marked_) return;
  const double sigma = -ctx_->lp->rowSense[static_cast<size_t>(r_)];
  int inGroup = 0, y = -1, yCount = 0;
  double ay = 0.0;
  // The right-hand side of r read over literals: sigma * r >= sigma * b, with each
  // entry of negative oriented coefficient v written as |v| (1 - x) - |v|.
  double literalRhs = sigma * ctx_->rhs[static_cast<size_t>(r_)];
  for (size_t k = 0; k < R_.cols.size(); ++k) {
    const int c = R_.cols[k];
    if (!live(c)) continue;
    if (sigma * R_.coefs[k] < 0) literalRhs -= sigma * R_.coefs[k];
    if (R_.colPos[c] == 1) {
      if (!(sigma * R_.coefs[k] * R_.entryKind[k] > 0)) return;
      ++inGroup;
    } else if (R_.colPos[c] == 2) {
      y = c, ay = R_.coefs[k], ++yCount;
    }
  }
  const int R = R_.groupRows[0];
  if (yCount != 1 || R < 0 || entries_of(R) <= inGroup || !(literalRhs > mpre_feas_tol(ctx_))) return;
  const int n = ctx_->conflicts != nullptr ? ctx_->conflicts->n : 0;
  const int yLit = sigma * ay > 0 ? y + n : y;
  const double sR = set_row_sign(ctx_, R);
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(R)]) {
    const int z = e.index;
    if (!live(z) || e.value == 0.0 || R_.colPos[z] != 0 || z == y) continue;
    add_edge(ctx_, e.value * sR > 0 ? z : z + n, yLit);
  }
}

// Unit rows: conflict edges from a zero right-hand side, and the sum test that finds r
// redundant (an inequality) or settles the groups' set rows (an equality).
int GubPhaseB::unit_row() {
  const BbLpData *lp = ctx_->lp;
  const int sense = lp->rowSense[static_cast<size_t>(r_)], len = static_cast<int>(R_.cols.size());
  const int g = R_.g, G = R_.G;
  const int n = ctx_->conflicts != nullptr ? ctx_->conflicts->n : 0;
  if (g >= 1 && !marked_ && ctx_->rhs[static_cast<size_t>(r_)] == 0.0) {
    const double s = sense >= 0 ? 1.0 : -1.0;
    // The entries on one side (want -1: c < 0, +1: c > 0) all in one GUB group as plain
    // members; L their label (0 when the side is empty), met their number.
    auto scan = [&](int want, int *L, int *met) {
      *L = 0, *met = 0;
      for (int k = 0; k < len; ++k) {
        const int c = R_.cols[static_cast<size_t>(k)];
        const double cc = s * R_.coefs[static_cast<size_t>(k)];
        if (!live(c) || !(want < 0 ? cc < 0 : cc > 0)) continue;
        const int kind = R_.entryKind[static_cast<size_t>(k)];
        if ((kind != 1 && kind != 2) || (*L != 0 && R_.colPos[c] != *L)) return false;
        *L = R_.colPos[c], ++*met;
      }
      return true;
    };
    int side = 0, L = 0, met = 0;
    if (scan(-1, &L, &met)) side = -1;
    else if (sense == MPRE_SENSE_E && scan(+1, &L, &met)) side = +1;
    if (side != 0 && (g > 2 || g != G)) {
      const int RL = L >= 1 && L <= g ? R_.groupRows[static_cast<size_t>(L) - 1] : -1;
      const int RLrow = L >= 1 && L <= g ? gub_item_code_row(ctx_, RL) : -1;
      const int stored = RLrow >= 0 ? static_cast<int>(lp->rowMatrix[static_cast<size_t>(RLrow)].size()) : 0;
      int pairs = 0, u = 0;
      for (int i = 0; i < len; ++i) {
        const int ci = R_.cols[static_cast<size_t>(i)];
        if (!live(ci) || !(side * s * R_.coefs[static_cast<size_t>(i)] < 0)) continue;
        for (int j = i + 1; j < len; ++j) {
          const int cj = R_.cols[static_cast<size_t>(j)];
          if (!live(cj) || !(side * s * R_.coefs[static_cast<size_t>(j)] < 0)) continue;
          if (R_.colPos[ci] < 1 || R_.colPos[ci] != R_.colPos[cj]) add_edge(ctx_, ci, cj), ++pairs;
        }
        if (L >= 1) u += stored - met;
        if (L >= 1 && RL >= 0 && u < 11 && pairs != 0 && stored > 0) {
          const double sR = set_row_sign(ctx_, RL);
          for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(RL)])
            if (live(e.index) && e.value != 0.0 && R_.colPos[e.index] == 0)
              add_edge(ctx_, ci, e.value * sR > 0 ? e.index : e.index + n);
        }
      }
    }
  }
  if (g != G || W_.touched == nullptr) return kGoOn;
  double s = sense >= 0 ? 1.0 : -1.0;
  int pos = 0, neg = 0, live_ = 0;
  for (int k = 0; k < len; ++k) {
    if (!live(R_.cols[static_cast<size_t>(k)])) continue;
    const double v = R_.entryKind[static_cast<size_t>(k)] * s * R_.coefs[static_cast<size_t>(k)];
    ++live_, pos += v > 0, neg += v < 0;
  }
  if (pos != live_) {
    if (sense == MPRE_SENSE_E && neg == live_) s = -s;
    else return kGoOn;
  }
  double b = s * ctx_->rhs[static_cast<size_t>(r_)];
  for (int k = 0; k < len; ++k)
    if (live(R_.cols[static_cast<size_t>(k)]) && s * R_.coefs[static_cast<size_t>(k)] < 0) b += 1;
  if (!(b > 0 && std::fabs(b - g) <= tol_)) return kGoOn;
  // Every group holds exactly its one literal's worth of r.
  if (sense != MPRE_SENSE_E) return remove_r(81);
  for (int k = 0; k < g; ++k)
    if (R_.groupRows[static_cast<size_t>(k)] < 0) return kGoOn;
  for (int k = 0; k < g; ++k) {
    const int R = R_.groupRows[static_cast<size_t>(k)];
    if (mpre_row_removed(ctx_, R)) continue;
    const double sR = set_row_sign(ctx_, R);
    const std::vector<MpreEntry> row = lp->rowMatrix[static_cast<size_t>(R)];
    for (const MpreEntry &e : row) {
      const int z = e.index;
      if (!open(z) || R_.colPos[z] == k + 1) continue;
      // z's literal in R goes to 0.
      if (gub_fix(ctx_, counts_, z, e.value * sR > 0 ? ctx_->lb[z] : ctx_->ub[z]) != 1) {
        hand_back_touched();
        return MPRE_NO_MEMORY;
      }
      R_.colPos[z] = 0;
      list_col(z);
      changed_ = 1;
    }
    if (!mpre_row_removed(ctx_, R) && lp->rowSense[static_cast<size_t>(R)] != MPRE_SENSE_E)
      mpre_set_sense(ctx_, R, MPRE_SENSE_E);
  }
  return remove_r(82);
}

void GubPhaseB::slacks() {
  clear_hits();
  double b = ctx_->rhs[static_cast<size_t>(r_)];
  for (size_t k = 0; k < R_.cols.size(); ++k)
    if (R_.entryKind[k] < 0 && live(R_.cols[k])) b -= R_.coefs[k];
  gub_group_slacks(ctx_, &R_, b, [this](int k) { return R_.literal_coef(k); }, [](int) { return false; });
}

// Forced groups and the group-wise tightening, while the latter asks for a repeat.
int GubPhaseB::tighten() {
  auto gone = [this]() {
    clear_pos();
    hand_back_touched();
    return std::max(changed_, 1) + rewritten_;
  };
  do {
    if (W_.touched != nullptr) {
      const int st = gub_forced_group_fixing(ctx_, counts_, &R_);
      if (st < 0 || st > 1) {
        clear_pos();
        hand_back_touched();
        return st;
      }
      if (st == 1) changed_ = 1;
      if (mpre_row_removed(ctx_, r_)) return gone();
    }
    const int st = gub_row_group_tighten(ctx_, counts_, &R_, 0);
    changed_ |= R_.changed;
    if (st != 0) {
      clear_pos();
      hand_back_touched();
      return st;
    }
    if (mpre_row_removed(ctx_, r_)) return gone();
  } while (R_.repeat);
  return kGoOn;
}

int GubPhaseB::run() {
  const BbLpData *lp = ctx_->lp;
  if (!marked_ && W_.touched != nullptr) W_.touched->clear();
  const auto &row = lp->rowMatrix[static_cast<size_t>(r_)];
  const int len = static_cast<int>(row.size());
  // The group data of a row of len entries need 2 len doubles and 2 len ints.
  if (W_.realWork == nullptr || W_.realWorkCap < 3 * len) return 0;
  if (entries_of(r_) < 2) return 0;
  for (int p = 0; p < len; ++p) {
    const MpreEntry &e = row[static_cast<size_t>(p)];
    if (!live(e.index) || e.value == 0.0) continue;
    R_.colPos[e.index] = -(p + 1);
    entryCols_.push_back(e.index);
    if (mpre_is_int(ctx_, e.index) && ctx_->ub[e.index] - ctx_->lb[e.index] == 1.0) ++unitRange_;
  }
  items_->clear();
  for (const MpreEntry &e : row) {
    if (!open(e.index) || e.value == 0.0) continue;
    gub_hit_items(ctx_, W_, e.index, r_, items_, &rejected_);
  }
  const int room = W_.scratchCap - len - (W_.itemBuf != nullptr ? 0 : static_cast<int>(items_->size()));
  if (W_.scratch != nullptr && room > len) posList_ = W_.scratch + (W_.scratchCap - room);
  const int cls = lp->rowClass[static_cast<size_t>(r_)];
  const int sense = lp->rowSense[static_cast<size_t>(r_)];
  auto done = [this]() {
    clear_pos();
    clear_hits();
    hand_back_touched();
    return flags();
  };
  if (cls == ROWCLASS_BIN_UNIT || cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) {
    for (int t : *items_) {
      const int R = (*W_.itemRow)[static_cast<size_t>(t)];
      if (R >= 0)
        for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(R)])
          if (R_.colPos[e.index] == 0) enterCols_.push_back(e.index);
    }
    GubItemLists L;
    L.colPos = R_.colPos;
    L.itemHits = W_.itemHits;
    L.itemRow = W_.itemRow->data();
    L.items = items_->data();
    L.nItems = static_cast<int>(items_->size());
    L.colItems = W_.colItems->data();
    L.colItemBegin = W_.colItemBegin->data();
    const int st = cls == ROWCLASS_BIN_UNIT ? gub_unit_row_aggregate(r_, ctx_, counts_, L, marked_, &rewritten_)
                                            : gub_covering_row_reduce(r_, ctx_, counts_, L, marked_, markedRows_,
                                                                      &rewritten_);
    if (st < 0 || st > 2) return st;
    if (st == 2) {
      changed_ = 1;
      return done();
    }
    if (st == 1) changed_ = 1;
    if (marked_) return done();
  } else {
    if (cls != ROWCLASS_BIN_VUB || sense == MPRE_SENSE_E) equality_rows_inside();
    if (cls == ROWCLASS_BIN_VUB) return done();
  }
  if (cover() == 0 && !(uncovered_ && sense != MPRE_SENSE_E &&
                        (cls == ROWCLASS_BIN_KNAP || cls == ROWCLASS_BIN_ONE_BIG || cls == ROWCLASS_BIN_UNIT)))
    return done();
  own_groups();
  cover_row_edges();
  if (lp->rowClass[static_cast<size_t>(r_)] == ROWCLASS_BIN_UNIT) {
    const int st = unit_row();
    if (st != kGoOn) return st;
  }
  slacks();
  const int st = tighten();
  if (st != kGoOn) return st;
  if (posList_ != nullptr)
    gub_covered_coef_tighten_listed(1, W_.coefSwitch, ctx_, counts_, &R_, &rewritten_, &changed_, posList_, nPos_);
  else
    gub_covered_coef_tighten(1, W_.coefSwitch, ctx_, counts_, &R_, &rewritten_, &changed_);
  int ended = 0;
  const int st2 = small_rows(&ended);
  if (ended) return st2;
  clear_pos();
  hand_back_touched();
  return flags();
}

int gub_general_row_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W, int marked,
                           int *markedRows, int uncovered) {
  return GubPhaseB(ctx, counts, r, W, marked, markedRows, uncovered).run();
}
