// Forced and empty GUB groups of a covered row.  A group without which the row cannot
// hold must supply a literal: the other literals of its set row go to 0 and the set row
// becomes an equality.  A single group that cannot supply one has its literals fixed to
// 0.  Facts about several groups together (at least one supplies a literal, at least
// one stays empty) tighten the row's slacks for one call of the group-wise tightening.
#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

namespace {

class Forced {
 public:
  Forced(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R) : ctx_(ctx), counts_(counts), R_(*R) {
    ftol_ = mpre_feas_tol(ctx);
    ptol_ = std::fmax(1e-5, ftol_);
  }

  int run();

 private:
  double d(int k) const { return R_.literal_coef(k); }
  bool eq(int k) const { return R_.equality_member(k); }
  bool live(int j) const { return ctx_->colCount[static_cast<size_t>(j)] >= 0; }
  bool takes_part(int k) const {
    return R_.groupRows[static_cast<size_t>(k)] >= 0 && R_.groupMaxPos[static_cast<size_t>(k)] >= 0 &&
           R_.groupMinPos[static_cast<size_t>(k)] >= 0 && !eq(R_.groupMinPos[static_cast<size_t>(k)]);
  }
  void list(int j) {
    if (R_.colMark[j] == 0) R_.touched.push_back(j), R_.colMark[j] = 1;
  }
  // Column j's literal (as it stands in row SR) goes to 0; 1, or 3.
  int fix_in_row(int SR, int j) {
    const double s = ctx_->lp->rowClass[static_cast<size_t>(SR)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
    double a = 0.0;
    for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(SR)])
      if (e.index == j) a = e.value;
    return fix_literal(j, a * s > 0);
  }
  int fix_literal(int j, bool plain) {
    if (!live(j)) return 1;
    changed_ = 1;
    return gub_fix(ctx_, counts_, j, plain ? ctx_->lb[j] : ctx_->ub[j]);
  }
  int force(int k);

  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  GubRowGroups &R_;
  double ftol_, ptol_;
  int changed_ = 0;
};

// Group k must supply a literal.  1 when its set row allowed none and went (the routine
// ends), 0 when the set row became an equality, 3 memory.
int Forced::force(int k) {
  GubRowGroups &R = R_;
  const int SR = R.groupRows[static_cast<size_t>(k)];
  const double s = ctx_->lp->rowClass[static_cast<size_t>(SR)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
  double rho = ctx_->rhs[static_cast<size_t>(SR)];
  for (const MpreEntry &e : ctx_->lp->rowMatrix[static_cast<size_t>(SR)])
    if (live(e.index) && s * e.value < 0) rho -= s * e.value;
  const std::vector<MpreEntry> members = ctx_->lp->rowMatrix[static_cast<size_t>(SR)];
  const int len = static_cast<int>(R.cols.size());
  for (const MpreEntry &e : members) {
    const int x = e.index;
    if (!live(x) || R.colPos[x] == k + 1) continue;
    if (fix_in_row(SR, x) != 1) return MPRE_NO_MEMORY;
    const int L = R.colPos[x];
    if (L >= 1 && L <= R.g && R.groupMinPos[static_cast<size_t>(L - 1)] >= 0) {
      gub_group_minmax_update(L - 1, &R);
      int p = -1;
      for (int t = 0; t < len; ++t)
        if (R.cols[static_cast<size_t>(t)] == x) p = t;
      const int kind = p >= 0 ? R.entryKind[static_cast<size_t>(p)] : 0;
      const double lo = ctx_->lb[x];
      const int mp = R.groupMinPos[static_cast<size_t>(L - 1)], Mp = R.groupMaxPos[static_cast<size_t>(L - 1)];
      if (mp >= 0 && ((kind == 2 && lo == 1.0) || (kind == -2 && lo == 0.0))) {
        // x's literal in r's equality group L is 1: the group is settled.
        R.slackMin += d(mp) - d(p);
        R.slackMax += d(Mp) - d(p);
        R.groupMinPos[static_cast<size_t>(L - 1)] = R.groupMaxPos[static_cast<size_t>(L - 1)] = -1;
        for (int t = 0; t < len; ++t) {
          const int c = R.cols[static_cast<size_t>(t)];
          if (c == x || R.colPos[c] != L || !live(c)) continue;
          if (fix_literal(c, R.entryKind[static_cast<size_t>(t)] >= 1) != 1) return MPRE_NO_MEMORY;
          R.colPos[c] = 0;
          list(c);
        }
      }
    }
    list(x);
    R.colPos[x] = 0;
  }
  const int mp = R.groupMinPos[static_cast<size_t>(k)], Mp = R.groupMaxPos[static_cast<size_t>(k)];
  if (rho == 0.0) {
    // The set row allows none of its literals: all go to 0 and the row with them.
    for (const MpreEntry &e : members)
      if (fix_in_row(SR, e.index) != 1) return MPRE_NO_MEMORY;
    if (mp >= 0 && Mp >= 0) gub_group_minmax_update(k, &R);
    pre_remove_row(ctx_, SR, counts_);
    R.groupRows[static_cast<size_t>(k)] = -1;
    return 1;
  }
  if (ctx_->lp->rowSense[static_cast<size_t>(SR)] != MPRE_SENSE_E) mpre_set_sense(ctx_, SR, MPRE_SENSE_E);
  for (int t = 0; t < len; ++t)
    if (R.colPos[R.cols[static_cast<size_t>(t)]] == k + 1 && live(R.cols[static_cast<size_t>(t)]))
      R.entryKind[static_cast<size_t>(t)] *= 2;
  R.slackMin += std::fmin(0.0, d(mp)) - d(mp);
  R.slackMax += std::fmax(0.0, d(Mp)) - d(Mp);
  changed_ = 1;
  return 0;
}

int Forced::run() {
  GubRowGroups &R = R_;
  const int sense = ctx_->lp->rowSense[static_cast<size_t>(R.r)];
  const int H = R.G - R.g;
  const bool minC = R.finiteMin == H, maxC = R.finiteMax == H;
  double sumLo = 0.0, sumHi = 0.0, sumAllLo = 0.0, sumAllHi = 0.0;
  double minm = 1e30, maxm = -1e30, minM = 1e30, maxM = -1e30;
  int q = 0, first = -1;
  bool forced = false;
  for (int k = 0; k < R.g; ++k) {
    if (!takes_part(k)) continue;
    const double m = d(R.groupMinPos[static_cast<size_t>(k)]), M = d(R.groupMaxPos[static_cast<size_t>(k)]);
    sumLo += std::fmin(0.0, m), sumHi += std::fmax(0.0, M);
    sumAllLo += std::fmin(0.0, m) - m, sumAllHi += std::fmax(0.0, M) - M;
    minm = std::fmin(minm, m), maxm = std::fmax(maxm, m), minM = std::fmin(minM, M), maxM = std::fmax(maxM, M);
    if (first < 0) first = k;
    ++q;
    const bool must = (sense >= 0 && minC && R.slackMin + std::fmin(0.0, m) < -ptol_) ||
                      (sense <= 0 && maxC && R.slackMax + std::fmax(0.0, M) > ptol_);
    if (!must) continue;
    const int st = force(k);
    if (st != 0) return st;
    forced = true;
  }
  const double S0min = R.slackMin + sumLo, S0max = R.slackMax + sumHi;
  const double SallMin = R.slackMin + sumAllLo, SallMax = R.slackMax + sumAllHi;
  const bool supply = (sense >= 0 && minC && S0min < -ftol_) || (sense <= 0 && maxC && S0max > ftol_);
  const bool empty = (sense >= 0 && minC && SallMin < -ftol_) || (sense <= 0 && maxC && SallMax > ftol_);
  if ((!supply && !empty) || forced || q <= 1) {
    if (q == 1 && empty && !forced) {
      // The one group cannot supply a literal: all of its literals go to 0.
      const int k = first, SR = R.groupRows[static_cast<size_t>(k)];
      const double m = d(R.groupMinPos[static_cast<size_t>(k)]), M = d(R.groupMaxPos[static_cast<size_t>(k)]);
      for (size_t t = 0; t < R.cols.size(); ++t) {
        const int c = R.cols[t];
        if (R.colPos[c] != k + 1 || !live(c)) continue;
        if (fix_in_row(SR, c) != 1) return MPRE_NO_MEMORY;
        list(c);
        R.colPos[c] = 0;
      }
      R.slackMin += std::fmin(0.0, m);
      R.slackMax += std::fmax(0.0, M);
      R.groupMinPos[static_cast<size_t>(k)] = R.groupMaxPos[static_cast<size_t>(k)] = -1;
    }
    return changed_;
  }
  // Several groups: the collective facts tighten copies of the slacks.
  double cmin = R.slackMin, cmax = R.slackMax;
  if (q == 2 && supply && empty) {
    cmin = S0min - minm;
    cmax = S0max - maxM;
  } else {
    bool any = false;
    if (empty && maxm < 0) cmin += maxm, any = true;
    if (empty && minM > 0) cmax += minM, any = true;
    if (supply && minm > 0) cmin -= minm, any = true;
    if (supply && maxM < 0) cmax -= maxM, any = true;
    if (!any) return changed_;
  }
  const int rows = ctx_->m;
  std::vector<int> marked;
  for (int k = 0; k < R.g; ++k)
    if (takes_part(k)) marked.push_back(k);
  for (int k : marked) R.groupRows[static_cast<size_t>(k)] += rows;
  const double smin = R.slackMin, smax = R.slackMax;
  const int fmin = R.finiteMin, fmax = R.finiteMax;
  R.slackMin = cmin, R.slackMax = cmax;
  const int st = gub_row_group_tighten(ctx_, counts_, &R, 1);
  const double dmin = R.slackMin - cmin, dmax = R.slackMax - cmax;
  R.slackMin = smin + dmin, R.slackMax = smax + dmax;
  R.finiteMin = fmin, R.finiteMax = fmax;
  for (int k : marked) R.groupRows[static_cast<size_t>(k)] -= rows;
  if (st < 0 || st > 2 || R.entriesChanged) return st;
  if (st != 0) return 2;
  return R.repeat ? 1 : changed_ || R.changed;
}

}  // namespace

int gub_forced_group_fixing(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R) {
  return Forced(ctx, counts, R).run();
}
