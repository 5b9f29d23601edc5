// Flow implication cuts ("FLOW", "FLOP") of a normalised row whose columns on one side
// are flows switched by binaries of one GUB (at most one of those literals is 1): the
// literal of the GUB that is on bounds what the other side can carry.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/implication.h"

using namespace sepimpl;

namespace {

struct Side {
  std::vector<int> entries;  // positions
  int groupRow = -1;         // the GUB of the side, -1 none
  bool ok = true;
};

struct Flow {
  const Env &E;
  const NormRow &R;
  std::vector<int> lit;   // literal code per entry
  std::vector<int> link;  // usable link per entry (0: the entry is its own 0-1 column)
  std::vector<double> cap;

  Flow(const Env &e, const NormRow &r) : E(e), R(r) {
    const int K = R.size();
    lit.assign(static_cast<size_t>(K), 0);
    link.assign(static_cast<size_t>(K), 0);
    cap.assign(static_cast<size_t>(K), 0.0);
    for (int k = 0; k < K; ++k) {
      const int j = R.col(k);
      const double a = std::fabs(R.a[static_cast<size_t>(k)]);
      const int t = E.link(j);
      if (t) {
        link[static_cast<size_t>(k)] = t;
        lit[static_cast<size_t>(k)] = t;
        cap[static_cast<size_t>(k)] = a * E.ub[j];
      } else if (E.binary(j)) {
        lit[static_cast<size_t>(k)] = j + 1;
        cap[static_cast<size_t>(k)] = a;
      }
    }
  }
  double y(int k) const { return E.lit_value(lit[static_cast<size_t>(k)]); }
  int bin(int k) const { return E.lit_col(lit[static_cast<size_t>(k)]); }

  // The GUB row of an entry's literal, -1 when it has none.
  int group_row(int k) const {
    const int t = lit[static_cast<size_t>(k)];
    if (t == 0 || !E.ctx->col_set_row) return -1;
    const int b = E.lit_col(t);
    const int g = E.ctx->col_set_row[b];
    if (E.lit_plain(t) && g > 0) return g - 1;
    if (!E.lit_plain(t) && g < 0) return -g - 1;
    return -1;
  }
  Side side(bool positive) const {
    Side s;
    for (int k = 0; k < R.size(); ++k) {
      if ((R.a[static_cast<size_t>(k)] > 0.0) != positive) continue;
      s.entries.push_back(k);
      const int g = group_row(k);
      if (g < 0 || (s.groupRow >= 0 && g != s.groupRow)) s.ok = false;
      else s.groupRow = g;
    }
    if (!s.ok || s.entries.empty()) s.groupRow = -1;
    return s;
  }
  // Every entry of the side has a binary of its own.
  bool own_binaries(const Side &s) const {
    std::vector<int> &use = E.ctx->sep_binary_use;
    bool ok = true;
    for (int k : s.entries)
      if (use[static_cast<size_t>(bin(k))]++ > 0) ok = false;
    for (int k : s.entries) use[static_cast<size_t>(bin(k))] = 0;
    return ok;
  }
  bool side_binary(const Side &s, int b) const {
    for (int k : s.entries)
      if (bin(k) == b) return true;
    return false;
  }
};

// Adds or offers the cut; false when the add-cut rules refused it.
bool put(ImplRowState &S, CutBuilder &cut, int sense, const char *tag, double viol, double dropTol) {
  const int got = emit(*S.E, cut, sense, tag, viol, S.sink, dropTol);
  if (S.sink.store) return true;
  if (got != CUT_ADD_ADDED) return false;
  if (S.added) ++*S.added;
  stat_add(S.sink.stats, STAT_FLOW, 1);
  return true;
}

// The level H of the capacities of the entries of one side (step 2a / 3c).
double capacity_level(const Flow &F, const Side &s, const ImplRowState &S) {
  const Env &E = F.E;
  double level = 0.0, second = 0.0;
  for (int k : s.entries) {
    const int j = F.R.col(k);
    if (!F.link[static_cast<size_t>(k)] || !(E.x[j] > S.sink.minViol)) continue;
    const double y = F.y(k), c = F.cap[static_cast<size_t>(k)];
    if (y * E.ub[j] > E.x[j] - S.f) {
      if (c > level) level = c;
    } else if (y < 1.0 - S.f) {
      second = std::max(second, c);
    }
  }
  return level > 0.0 ? level : second;
}

// The entry of the side with y > f and capacity below H - f of least (1 - y) capacity.
int choose_entry(const Flow &F, const Side &s, double H, double f) {
  int best = -1;
  double bv = 0.0;
  for (int k : s.entries) {
    const double y = F.y(k), c = F.cap[static_cast<size_t>(k)];
    if (!(y > f) || !(c < H - f)) continue;
    const double v = (1.0 - y) * c;
    if (best < 0 || v < bv) best = k, bv = v;
  }
  return best;
}

}  // namespace

void sep_flow_implication_cuts(ImplRowState &S) {
  const Env &E = *S.E;
  const NormRow &R = *S.R;
  if (!E.ctx->col_set_row) return;
  // Flows start at zero: the row's shifted values are its values.
  for (int k = 0; k < R.size(); ++k)
    if (!R.plain(k) || E.lb[R.col(k)] != 0.0) return;
  Flow F(E, R);
  const Side pos = F.side(true), neg = F.side(false);
  if (pos.groupRow < 0 && neg.groupRow < 0) return;
  if (pos.groupRow >= 0 && pos.groupRow == neg.groupRow) return;
  const double r = R.r, f = S.f;
  if (pos.groupRow >= 0) {
    // The row read the other way round: the positive side's single open literal bounds
    // the flows of the negative side.
    if (!S.twoSided || !F.own_binaries(pos)) return;
    const double H = capacity_level(F, neg, S);
    if (!(H > 0.0)) return;
    const int t = choose_entry(F, pos, H, f);
    if (t < 0) return;
    const double K = F.cap[static_cast<size_t>(t)], Y = F.y(t);
    for (int k : neg.entries) {
      const int j = R.col(k);
      const int tk = F.link[static_cast<size_t>(k)];
      if (!tk || !(E.x[j] > E.ctx->feas_tol) || !(F.cap[static_cast<size_t>(k)] > K + f)) continue;
      const double ak = std::fabs(R.a[static_cast<size_t>(k)]), uk = E.ub[j];
      const double lambda = (K - r) / ak;
      const double yk = F.y(k);
      const double v = E.x[j] - (1.0 - Y) * (uk - lambda) - yk * lambda;
      if (!(v > S.sink.minViol) || !(lambda > 0.0) || !(lambda <= uk) || F.side_binary(pos, E.lit_col(tk))) continue;
      E.mark_done(j);
      CutBuilder cut(E.ctx);
      cut.rhs = uk - lambda;
      cut.add(j, 1.0);
      cut.add_literal(tk, E.n, -lambda);
      cut.add_literal(F.lit[static_cast<size_t>(t)], E.n, uk - lambda);
      if (!put(S, cut, 1, "FLOW", v, E.ctx->zero_tol)) return;
    }
    return;
  }
  // Negative side grouped.
  if (neg.entries.size() < 2 || !F.own_binaries(neg)) return;
  bool any = false;
  if (r < -f) {
    for (int k : neg.entries) {
      const int j = R.col(k);
      const int tk = F.link[static_cast<size_t>(k)];
      if (!tk) continue;
      const double c = std::fabs(R.a[static_cast<size_t>(k)]), yk = F.y(k);
      const double e = -c * E.x[j] - r * yk;
      if (!(e > S.sink.minViol)) continue;
      // c x_k >= -r * literal: the one open literal of the GUB carries the demand.
      CutBuilder cut(E.ctx);
      const int b = E.lit_col(tk);
      if (j < b) cut.add(j, c), cut.add_literal(tk, E.n, r);
      else cut.add_literal(tk, E.n, r), cut.add(j, c);
      any = true;
      if (!put(S, cut, -1, "FLOP", e, 0.0)) return;
    }
    if (any) return;
  }
  const double H = capacity_level(F, pos, S);
  if (!(H > 0.0)) return;
  const int t = choose_entry(F, neg, H, f);
  if (t < 0) return;
  const double K = F.cap[static_cast<size_t>(t)];
  std::vector<int> set;
  double Y = 0.0;
  for (int k : neg.entries)
    if (k == t || F.cap[static_cast<size_t>(k)] <= K) {
      set.push_back(k);
      Y += F.y(k);
    }
  for (int k : pos.entries) {
    const int j = R.col(k);
    const int tj = F.link[static_cast<size_t>(k)];
    if (!tj || !(E.x[j] > E.ctx->feas_tol) || !(F.cap[static_cast<size_t>(k)] > K + f)) continue;
    const double aj = R.a[static_cast<size_t>(k)], uj = E.ub[j];
    const double lambda = (r + K) / aj;
    const double yj = F.y(k);
    const double v = E.x[j] - yj * lambda - (1.0 - Y) * (uj - lambda);
    if (!(v > S.sink.minViol) || !(lambda > 0.0) || !(lambda <= uj) || F.side_binary(neg, E.lit_col(tj))) continue;
    E.mark_done(j);
    CutBuilder cut(E.ctx);
    cut.rhs = uj - lambda;
    cut.add(j, 1.0);
    cut.add_literal(tj, E.n, -lambda);
    for (int s : set) cut.add_literal(F.lit[static_cast<size_t>(s)], E.n, uj - lambda);
    if (!put(S, cut, 1, "FLOW", v, E.ctx->zero_tol)) return;
  }
}
