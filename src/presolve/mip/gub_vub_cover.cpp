// GUB cover of a row whose continuous or general-integer columns are switched off by
// binaries: a column x that a variable-upper-bound row lets be positive only while
// binary y takes one value joins the GUB group of an item that holds y through that
// literal, since at most one literal of the item is 1.  The items that touch the most
// open entries are taken greedily; every entry left over forms a group of its own.
// The group-wise activity then goes to the group-wise tightening.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_group_slacks.h"
#include "presolve/mip/gub_vub_cover.h"

namespace {

class VubCover {
 public:
  VubCover(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W)
      : ctx_(ctx), counts_(counts), r_(r), W_(*W), n_(ctx->n) {}
  int run();

 private:
  bool live(int c) const { return ctx_->colCount[static_cast<size_t>(c)] >= 0; }
  bool open(int c) const { return live(c) && ctx_->lb[c] != ctx_->ub[c]; }
  int link(int c) const { return W_.vubLink != nullptr && c < n_ ? W_.vubLink[c] : 0; }
  bool int_binary(int c) const {
    if (!mpre_is_int(ctx_, c)) return false;
    const int k = ctx_->ip->colToInt[c];
    return ctx_->ip->intLower[k] == 0 && ctx_->ip->intUpper[k] == 1;
  }
  // Entry k lies in a GUB group as a column switched off by a binary.
  bool linked(int k) const {
    const int c = R_.cols[static_cast<size_t>(k)], label = R_.colPos[c];
    return label >= 1 && label <= R_.g && R_.colWork[c] == 1 && link(c) != 0;
  }
  double value(int k) const {
    if (linked(k)) return R_.coefs[static_cast<size_t>(k)] * ctx_->ub[R_.cols[static_cast<size_t>(k)]];
    return R_.literal_coef(k);
  }
  // The items met, in first-touch order: the driver's buffer when it lends one.
  std::vector<int> &items() { return W_.itemBuf != nullptr ? *W_.itemBuf : ownItems_; }
  void clear_hits() {
    for (int t : items()) W_.itemHits[t] = 0;
  }
  void clear_marks() {
    for (int c : R_.cols) {
      R_.colPos[c] = 0;
      R_.colWork[c] = 0;
      if (link(c) != 0) R_.colWork[std::abs(link(c)) - 1] = 0;
    }
  }
  int give_up() {
    clear_hits();
    items().clear();
    clear_marks();
    return 0;
  }
  bool mark_row();
  int cover(int target);
  void set_aside(int R);
  void own_groups();
  void slacks();
  void hand_back_touched() {
    if (W_.touched != nullptr) W_.touched->insert(W_.touched->end(), R_.touched.begin(), R_.touched.end());
  }

  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  int r_;
  GubItemWork &W_;
  int n_;
  GubRowGroups R_;
  std::vector<int> ownItems_, ownMark_, rejected_;
  std::vector<char> aside_;  // per position: left by a class-6 item that can no longer be formed
};

bool VubCover::mark_row() {
  const auto &row = ctx_->lp->rowMatrix[static_cast<size_t>(r_)];
  int nLinked = 0;
  bool ok = true;
  for (const MpreEntry &e : row) {
    R_.cols.push_back(e.index);
    R_.coefs.push_back(e.value);
  }
  const int len = static_cast<int>(R_.cols.size());
  R_.entryKind.assign(static_cast<size_t>(len), 0);
  aside_.assign(static_cast<size_t>(len), 0);
  for (int k = 0; k < len && ok; ++k) {
    const int c = R_.cols[static_cast<size_t>(k)];
    if (!live(c) || R_.coefs[static_cast<size_t>(k)] == 0.0) continue;
    R_.colPos[c] = -(k + 1);
    if (link(c) != 0) {
      const int y = std::abs(link(c)) - 1;
      if (R_.colWork[y] != 0) ok = false;
      R_.colWork[y] = c + 1;
      R_.colWork[c] = 1;
      ++nLinked;
    }
    if (ok && int_binary(c)) {
      if (R_.colWork[c] != 0) ok = false;
      R_.colWork[c] = -1;
    }
  }
  return ok && nLinked > 0;
}

// A class-6 item of row R that can no longer be formed: the entries of r that R holds
// with a coefficient of magnitude other than 1 leave the cover.  They stay entries of
// r and get groups of their own, so that the activity sums keep them.
void VubCover::set_aside(int R) {
  if (R < 0) return;
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(R)]) {
    const int c = e.index;
    if (std::fabs(e.value) == 1.0 || R_.colPos[c] >= 0) continue;
    aside_[static_cast<size_t>(-R_.colPos[c] - 1)] = 1;
    R_.colPos[c] = 0;
    gub_lower_hits(W_, c);
  }
}

// The greedy cover; the number of GUB groups formed, or -1 when the row is abandoned.
int VubCover::cover(int target) {
  struct Joiner {
    int entry, col, kind;
    bool viaLink;
  };
  std::vector<GubItemMember> members;
  std::vector<Joiner> join;
  std::vector<int> &list = items();
  int active = static_cast<int>(list.size()), assigned = 0, fails = 0, label = 0, prevHits = -1;
  while (assigned < target) {
    const int t = gub_pick_item(&list, &active, W_.itemHits, &prevHits);
    if (t < 0) break;
    const int code = (*W_.itemRow)[static_cast<size_t>(t)], R = gub_item_code_row(ctx_, code);
    double s = 1.0;
    if (!gub_item_members(ctx_, W_, t, &members, &s)) {
      set_aside(R);
      continue;
    }
    join.clear();
    for (const GubItemMember &m : members) {
      const int c = m.col;
      const double ds = m.coef * s;
      if (!open(c) || std::fabs(m.coef) != 1.0) continue;
      if (R_.colPos[c] < 0) {
        join.push_back({c, c, ds < 0 ? -1 : 1, false});
      } else if (R_.colPos[c] == 0 && R_.colWork[c] >= 1 && link(c) == 0) {
        // c is the binary of a linked entry x: x joins through the literal its link names.
        const int x = R_.colWork[c] - 1, L = x < n_ ? link(x) : 0;
        if (L != 0 && std::abs(L) - 1 == c && R_.colPos[x] < 0 && (L > 0 ? ds > 0 : ds < 0))
          join.push_back({x, c, ds < 0 ? -1 : 1, true});
      }
    }
    if (join.size() < 2) {
      if (++fails > 10) return -1;
      continue;
    }
    ++label;
    R_.groupRows.push_back(code);
    bool anyLink = false;
    std::vector<int> positions;
    for (const Joiner &q : join) {
      const int k = -R_.colPos[q.entry] - 1;
      R_.colPos[q.entry] = label;
      R_.entryKind[static_cast<size_t>(k)] = q.kind;
      positions.push_back(k);
      gub_lower_hits(W_, q.col);
      anyLink = anyLink || q.viaLink;
      ++assigned;
    }
    if (join.size() == members.size() && !anyLink && code >= 0 && ctx_->lp->rowSense[static_cast<size_t>(R)] == 0)
      for (int k : positions) R_.entryKind[static_cast<size_t>(k)] *= 2;
  }
  return label;
}

void VubCover::own_groups() {
  const int len = static_cast<int>(R_.cols.size());
  int label = R_.g;
  for (int k = 0; k < len; ++k) {
    const int c = R_.cols[static_cast<size_t>(k)];
    if (!(R_.colPos[c] < 0 || (R_.colPos[c] == 0 && aside_[static_cast<size_t>(k)]))) continue;
    R_.colPos[c] = ++label;
    const bool unitBox = ctx_->lb[c] == 0.0 && ctx_->ub[c] == 1.0;
    R_.entryKind[static_cast<size_t>(k)] =
        !mpre_is_int(ctx_, c) ? GUB_KIND_CONTINUOUS : unitBox ? 1 : GUB_KIND_INTEGER;
  }
  R_.G = label;
}

void VubCover::slacks() {
  const int len = static_cast<int>(R_.cols.size());
  double b = ctx_->rhs[static_cast<size_t>(r_)];
  for (int k = 0; k < len; ++k) {
    const int label = R_.colPos[R_.cols[static_cast<size_t>(k)]];
    if (label >= 1 && label <= R_.g && !linked(k) && R_.entryKind[static_cast<size_t>(k)] < 0)
      b -= R_.coefs[static_cast<size_t>(k)];
  }
  gub_group_slacks(ctx_, &R_, b, [this](int k) { return value(k); }, [this](int k) { return linked(k); });
}

int VubCover::run() {
  if (W_.touched != nullptr) W_.touched->clear();
  const auto &row = ctx_->lp->rowMatrix[static_cast<size_t>(r_)];
  int entries = 0;
  for (const MpreEntry &e : row) entries += live(e.index) && e.value != 0.0;
  if (entries < 2) return 0;
  R_.r = r_;
  R_.colPos = W_.colPos;
  R_.colWork = W_.colWork;
  if (W_.colMark == nullptr) ownMark_.assign(static_cast<size_t>(n_), 0);
  R_.colMark = W_.colMark != nullptr ? W_.colMark : ownMark_.data();
  items().clear();
  if (!mark_row()) return give_up();
  const int len = static_cast<int>(R_.cols.size());
  for (int k = 0; k < len; ++k) {
    const int c = R_.cols[static_cast<size_t>(k)];
    if (R_.colPos[c] >= 0 || !open(c)) continue;
    gub_hit_items(ctx_, W_, link(c) != 0 ? std::abs(link(c)) - 1 : c, r_, &items(), &rejected_);
  }
  const int g = cover(entries);
  if (g <= 0) return give_up();
  R_.g = g;
  own_groups();
  clear_hits();
  items().clear();
  slacks();
  int st = 0;
  do {
    R_.repeat = 0;
    st = gub_vub_row_tighten(ctx_, counts_, &R_, W_.vubLink);
  } while (st == 0 && !mpre_row_removed(ctx_, r_) && R_.repeat);
  hand_back_touched();
  clear_marks();
  return st != 0 ? st : R_.changed;
}

}  // namespace

int gub_vub_row_cover(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W) {
  if (W->vubLink == nullptr) return 0;
  return VubCover(ctx, counts, r, W).run();
}
