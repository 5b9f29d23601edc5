// Implied-bound cuts ("IBOU") of a normalised row sum a_k x'_k <= r: the rounding cut of
// a two-column row with an integer column, the cuts of positive columns that share one
// binary literal through their variable upper bounds (lifted with columns that have a
// variable lower bound), and the per-entry cut of one candidate column against the
// negative columns with strengthened coefficients.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/sep/implication.h"

using namespace sepimpl;

namespace {

constexpr double kInf = 1e28;

// Counts an added implied-bound cut under its statistics counter.
void count_added(ImplRowState &S, int statIdx) {
  if (S.added) ++*S.added;
  stat_add(S.sink.stats, statIdx, 1);
}

}  // namespace

// The row reads x'_w <= d + c x'_z, and x'_w <= rangeW holds too. The two bounds cross between the
// integers k and k + 1, and the cut is the line through their values at these two points. With aw
// = 1, az = -4, r = 0 and rangeW = 10: d = 0, c = 4, k = 2 and rho = 2, so x'_w <= 4 + 2 x'_z,
// which gives 8 at 2 and 10 at 3. The point x'_z = 2.5, x'_w = 10 violates it by 1.
int sep_ibou_two_column(ImplRowState &S) {
  const Env &E = *S.E;
  const NormRow &R = *S.R;
  if (R.size() != 2 || !R.plain(0) || !R.plain(1)) return 0;
  int z = -1;
  if (E.integer_like(R.col(0))) z = 0;
  else if (E.integer_like(R.col(1))) z = 1;
  if (z < 0) return 0;
  const int w = 1 - z;
  const int jz = R.col(z), jw = R.col(w);
  const double az = R.a[static_cast<size_t>(z)], aw = R.a[static_cast<size_t>(w)];
  const double lz = E.lb[jz], lw = E.lb[jw], rangeW = E.ub[jw] - lw;
  if (!(lz > -1e8) || !(lw > -1e8) || !(rangeW < 1e8) || !(az < 0.0) || !(aw > 0.0)) return 0;
  // The integer column's lower bound must be integral for x_z - l_z to be integral.
  if (std::floor(lz) != lz) return 0;
  const double d = R.r / aw, c = -az / aw;
  if (!(rangeW - d > E.ctx->feas_tol)) return 0;
  const double zp = E.x[jz] - lz;
  const double k = std::trunc((rangeW - d) / c);
  // Outside this interval the cut is implied by the row and the upper bound of w, so only an x'_z
  // strictly between k and k + 1 is worth testing.
  if (!(k + S.f < zp && zp < k + 1.0 - S.f)) return 0;
  const double rho = (rangeW - d) - k * c;
  const double v = (E.x[jw] - lw - d - k * c) - (zp - k) * rho;
  if (!(v > S.sink.minViol)) return 0;
  CutBuilder cut(E.ctx);
  cut.add(jz, -rho);
  cut.add(jw, 1.0);
  cut.rhs = d + k * (c - rho) - rho * lz + lw;
  const int got = emit(E, cut, 1, "IBOU", v, S.sink, E.ctx->zero_tol);
  if (S.sink.store) return got == 1 ? 1 : 0;
  if (got == CUT_ADD_ADDED) count_added(S, STAT_PFLOW);
  return 1;
}

// A group gathers columns that one literal at 0 forces to 0, so their part of the row stays valid
// with r multiplied by the literal. With 3 x1 + 2 x2 <= 6, both columns at 0.8 and the literal at
// 0.5, the left side is 4 against 3, a violation of 1.
int sep_ibou_binary_groups(ImplRowState &S) {
  const Env &E = *S.E;
  const NormRow &R = *S.R;
  const int K = R.size();
  // Terms outside a group are dropped, which needs a row without negative entries. -1 sets apart a
  // row that has some but also has candidates at aggr 0 or below.
  if (R.negCount > 0) return !R.cand.empty() && S.aggr <= 0 ? -1 : 0;
  if (!(R.cand.size() >= 2 || S.aggr >= 2)) return 0;
  if (!(R.r > 1e-5) || S.aggr < 0) return 0;
  const double r = R.r, f = S.f;
  // Lower-bound candidates: plain entries with a variable lower bound, the 20 with the
  // largest literal values.
  struct Low {
    int k;
    double q;
  };
  std::vector<Low> low;
  for (int k = 0; k < K; ++k) {
    if (!R.plain(k)) continue;
    const int j = R.col(k);
    const int t = E.lower_link(j);
    if (!t || E.lb[j] != 0.0) continue;
    const double q = E.lit_value(t);
    if (!(q > f)) continue;
    if (low.size() < 20) {
      low.push_back({k, q});
      continue;
    }
    // A full list overwrites the first entry with a smaller value, not necessarily the smallest,
    // and drops the new one if there is none.
    for (Low &l : low)
      if (l.q < q) {
        l = {k, q};
        break;
      }
  }
  // Groups of the plain entries with a usable link (and a zero lower bound), in order of
  // first appearance.
  std::vector<int> &use = E.ctx->sep_binary_use;
  std::vector<int> lits, binaries;
  std::vector<int> entryGroup(static_cast<size_t>(K), -1);
  std::vector<double> S_g;
  for (int k = 0; k < K; ++k) {
    if (!R.plain(k)) continue;
    const int j = R.col(k);
    if (E.lb[j] != 0.0) continue;
    const int t = E.link(j);
    if (!t) continue;
    const int b = E.lit_col(t);
    const int dir = E.lit_plain(t) ? 1 : -1;
    // This scratch array is shared through the context and must be all zero on entry. The sign of
    // a counter keeps the polarity first seen for the binary, so a binary never gets groups for
    // both of its literals.
    int &u = use[static_cast<size_t>(b)];
    if (u != 0 && (u > 0) != (dir > 0)) continue;  // polarity clash: left out
    if (u == 0) {
      binaries.push_back(b);
      lits.push_back(t);
      S_g.push_back(0.0);
    }
    u += dir;
    const int g = static_cast<int>(std::find(lits.begin(), lits.end(), t) - lits.begin());
    entryGroup[static_cast<size_t>(k)] = g;
    S_g[static_cast<size_t>(g)] += R.a[static_cast<size_t>(k)] * E.x[j];
  }
  int added = 0;
  bool failed = false;
  for (size_t g = 0; g < lits.size() && !failed; ++g) {
    const int lam = lits[g];
    const int lamCol = E.lit_col(lam);
    const double y = E.lit_value(lam);
    const double e0 = S_g[g] - r * y;
    int groupSize = 0;
    for (int k = 0; k < K; ++k) groupSize += entryGroup[static_cast<size_t>(k)] == static_cast<int>(g);
    // Lifting with variable lower bounds.
    std::vector<int> lifted;
    // A column outside the group with x_j >= p t takes wgt = a_j p of the row when its literal t
    // is 1. The group sum is then at most (r - wgt) lam + wgt (1 - t), which changes the violation
    // by wgt (y - qbar). With r = 6, wgt = 2, y = 0.5, qbar = 0.1 and a group sum of 4, it grows
    // from 1 to 1.8.
    double rp = r, sumQw = 0.0;
    int single = -1;
    double singleViol = S.sink.minViol, singleW = 0.0;
    for (size_t i = 0; i < low.size(); ++i) {
      const int k = low[i].k;
      if (entryGroup[static_cast<size_t>(k)] == static_cast<int>(g)) continue;
      const int j = R.col(k);
      const int t = E.lower_link(j);
      if (!t || E.lit_col(t) == lamCol) continue;
      const double wgt = R.a[static_cast<size_t>(k)] * E.lower_coef(j);
      if (!(r - wgt > f)) continue;
      const double qbar = 1.0 - low[i].q;
      if (y - qbar > 0.001 && rp - wgt > f) {
        lifted.push_back(k);
        // Moves the column to the front so that later groups try it first. Positions after i stay
        // put, so the loop skips nothing, but low[i] now may hold another entry: k and qbar must
        // be read before.
        std::rotate(low.begin(), low.begin() + static_cast<long>(i), low.begin() + static_cast<long>(i) + 1);
        rp -= wgt;
        sumQw += qbar * wgt;
      }
      const double v1 = S_g[g] - y * (r - wgt) - qbar * wgt;
      if (v1 > singleViol && y - qbar > 0.0) {
        singleViol = v1;
        single = k;
        singleW = wgt;
      }
    }
    double viol = e0;
    std::vector<int> use_low;
    // rp still carries the reductions of the joint lifting, so the other two branches have to set
    // it again.
    if (lifted.size() >= 2 && S_g[g] - sumQw - y * rp > S.sink.minViol) {
      viol = S_g[g] - sumQw - y * rp;
      use_low = lifted;
    } else if (single >= 0) {
      rp = r - singleW;
      viol = singleViol;
      use_low.assign(1, single);
    } else {
      rp = r;
    }
    if (!(viol > S.sink.minViol || (S.aggr >= 2 && groupSize >= 2))) continue;
    CutBuilder cut(E.ctx);
    for (int k = 0; k < K; ++k)
      if (entryGroup[static_cast<size_t>(k)] == static_cast<int>(g)) cut.add(R.col(k), R.a[static_cast<size_t>(k)]);
    for (int k : use_low) {
      const int j = R.col(k);
      const int t = E.lower_link(j);
      const double wgt = R.a[static_cast<size_t>(k)] * E.lower_coef(j);
      // + w (1 - literal): the literal at 1 pushes x_j up by its lower bound.
      cut.add_literal(t, E.n, wgt);
      cut.rhs += wgt;
    }
    cut.add_literal(lam, E.n, -rp);
    // Emission rule.
    bool F = false;
    // P counts the group's columns that are clearly nonzero, Q those that could reach r on their
    // own; from aggr 1 on, pathA demands such a column.
    int P = 0, Q = 0;
    for (int k = 0; k < K; ++k) {
      if (entryGroup[static_cast<size_t>(k)] != static_cast<int>(g)) continue;
      const int j = R.col(k);
      if (E.done(j)) F = true;
      if (E.x[j] > f) ++P;
      if (R.a[static_cast<size_t>(k)] * E.ub[j] >= r) ++Q;
    }
    auto pathA = [&]() { return Q > 0 || S.aggr < 1; };
    bool go;
    if (!F || (!use_low.empty() && viol > S.sink.minViol)) {
      go = pathA();
    } else if (P < 2) {
      go = Q >= 1 && S.aggr <= 1 ? true : (!E.done(lamCol) && pathA());
    } else {
      go = S.aggr < 2 ? pathA() : (!E.done(lamCol) && pathA());
    }
    if (!go) continue;
    const int got = emit(E, cut, 1, "IBOU", viol, S.sink, E.ctx->zero_tol);
    if (S.sink.store) {
      if (got == 1)
        for (int j : cut.idx) E.mark_done(j);
      continue;
    }
    if (got != CUT_ADD_ADDED) {
      // A flag instead of a return, so that the reset of the scratch array after the loop still
      // runs.
      failed = true;
      continue;
    }
    for (int j : cut.idx) E.mark_done(j);
    ++added;
    count_added(S, STAT_DISAGG);
  }
  for (int b : binaries) use[static_cast<size_t>(b)] = 0;
  return added;
}

// The row is relaxed to a x'_j - sum c_i x'_i <= r over the negative entries, and an integer
// column needs no coefficient above d, the excess of a x'_j over r at its upper bound. With a = 1,
// range 10, r = 4 and c = 9, d is 6: one unit of the integer column already allows 4 + 6 = 10, the
// whole range.
void sep_ibou_per_entry(ImplRowState &S) {
  const Env &E = *S.E;
  NormRow &R = *S.R;
  const int K = R.size();
  const double minEff = S.minEff;
  // Copy: single disaggregation cuts do not change the list.
  const std::vector<int> cand = R.cand;
  for (int k : cand) {
    const int j = R.col(k);
    const double a = R.a[static_cast<size_t>(k)];
    if (!(a > 0.0)) continue;
    const double Rk = R.range(E, k);
    if (!(Rk < kInf)) continue;
    const double s = (Rk >= 1.0 && Rk <= 10000.0) ? std::fabs(a) : 1.0;
    const double d = a * Rk - R.r;
    const int link = R.plain(k) && E.lb[j] == 0.0 ? E.link(j) : 0;
    if (link) {
      const double y = E.lit_value(link);
      // When x_j exceeds its range times the literal, that simpler cut is tried instead and the
      // candidate is finished. Below aggr -1 no violation is asked for.
      if ((E.x[j] > S.sink.minViol + y * Rk || S.aggr < -1) && !E.done(j)) {
        const int got = sep_disagg_single_vub(S, j, link, S.aggr >= -1, false);
        if (!S.sink.store && got == CUT_ADD_REFUSED) return;
        continue;
      }
    }
    if (!(d > minEff)) continue;
    CutBuilder cut(E.ctx);
    if (R.plain(k)) {
      cut.add(j, a);
      cut.rhs = R.r + a * E.lb[j];
    } else {
      cut.add(j, -a);
      cut.rhs = R.r - a * Rk - a * E.lb[j];
    }
    int strengthened = 0;
    std::vector<int> raised;
    for (int k2 = 0; k2 < K; ++k2) {
      // Positive terms are dropped, which only weakens the row because shifted values are not
      // negative.
      if (k2 == k || !(R.a[static_cast<size_t>(k2)] < 0.0)) continue;
      const int j2 = R.col(k2);
      const double c = -R.a[static_cast<size_t>(k2)];
      const double R2 = R.range(E, k2), h = R.value(E, k2);
      const int mu = R.group[static_cast<size_t>(k2)];
      const bool intCol = E.integer_like(j2) && std::floor(E.lb[j2]) == E.lb[j2];
      // min(c, d) is valid for an integer column (its shifted value is 0 or at least
      // 1); a continuous column keeps its coefficient.
      const double m = intCol ? std::min(c, d) : c;
      if (R.plain(k2)) {
        double coef = -m;
        if (intCol && m < c - minEff && h > 0.0) ++strengthened;
        const int link2 = E.link(j2);
        const bool revise = !link2 || E.lb[j2] != 0.0 || (mu != 1 && mu != -1 && h <= minEff);
        if (revise && E.lb[j2] == 0.0) {
          // A group value of size 2 or more points to entry |mu| - 2. If that entry was raised
          // earlier in this loop, it stands for this one too and the term disappears.
          const int first = std::abs(mu) >= 2 ? std::abs(mu) - 2 : -1;
          const int lowLit = E.lower_link(j2);
          if (first >= 0 && first < K && std::abs(R.group[static_cast<size_t>(first)]) == E.n + 3) {
            coef = 0.0;
          } else if (link2 && lowLit == link2 && E.lower_coef(j2) > 1.0) {
            // x_j2 is 0 or at least p: d / p suffices.
            const double M = E.lower_coef(j2);
            // With d = 6, M = 3 and c = 5 the coefficient drops to 2: the smallest nonzero value 3
            // still contributes 6.
            if (c * M > d) coef = -d / M;
          } else if (mu == 1 && !link2 && intCol && E.binary(j2)) {
            if (R.groupTotal[static_cast<size_t>(k2)] > h * d + minEff && R2 * c > d) {
              coef = -d;
              R.group[static_cast<size_t>(k2)] = E.n + 3;
              raised.push_back(k2);
              ++strengthened;
            }
          }
        }
        if (coef != 0.0) {
          cut.add(j2, coef);
          if (E.lb[j2] != 0.0) cut.rhs += coef * E.lb[j2];
        }
      } else {
        double coef = m;
        if (intCol && m < c - minEff && h > 0.0) ++strengthened;
        if (mu == -1 && !E.link(j2) && intCol && E.binary(j2)) {
          if (h * d < R.groupTotal[static_cast<size_t>(k2)] + minEff || d < m * R2) {
            coef = d;
            R.group[static_cast<size_t>(k2)] = -(E.n + 3);
            raised.push_back(k2);
            ++strengthened;
          }
        }
        cut.add(j2, coef);
        cut.rhs += coef * E.ub[j2];
      }
    }
    // n + 3 is a marker for this one cut. Only entries with group 1 or -1 are raised, so the sign
    // is enough to restore them. This has to come before the exits below, because the next
    // candidate reads the groups again.
    for (int k2 : raised) R.group[static_cast<size_t>(k2)] = R.group[static_cast<size_t>(k2)] > 0 ? 1 : -1;
    if (R.plain(k) && E.lb[j] == 0.0 && d > minEff && link) {
      const int b = E.lit_col(link);
      if (E.lb[b] == 0.0 && E.ub[b] == 1.0) {
        // The cut holds with rhs r when the literal is 1 and forces x_j to 0 otherwise.
        if (E.lit_plain(link)) {
          cut.add(b, -R.r);
          cut.rhs -= R.r;
        } else {
          cut.add(b, R.r);
        }
        if (E.lit_value(link) < 1.0 - minEff) ++strengthened;
      }
    }
    cut.scale(s);
    if (strengthened == 0) continue;
    double rhs = cut.rhs;
    (void)cut_strengthen_cut(cut.size(), cut.val.data(), E.x, nullptr, nullptr, &rhs, cut.idx.data(), 1, minEff,
                             "IBOU", E.ctx, E.work, 0);
    cut.rhs = rhs;
    const double viol = sep_scaled_violation(cut.size(), cut.val.data(), cut.rhs, E.x, E.lb, E.ub, cut.idx.data());
    if (!(viol > S.sink.minViol || S.aggr < -1)) continue;
    const int got = emit(E, cut, 1, "IBOU", viol, S.sink, E.ctx->zero_tol);
    if (S.sink.store) {
      if (got == 1) E.mark_done(j);
      continue;
    }
    // Without a store, a cut that is not added ends the whole pass, and its column stays unmarked.
    if (got != CUT_ADD_ADDED) return;
    E.mark_done(j);
    count_added(S, STAT_DISAGG);
  }
}
