// "FLOW" cuts of a cardinality row sum y <= K over binaries whose flows x_i <= U y_i
// serve demand rows sum c x >= d.  With D_i the demand of flow i's row left at the lower
// bounds and T_i an expression of the row's other columns with T_i >= D_i (1 - y_i)
// (while y_i is off the flow is 0 and the others carry the demand), at most K binaries
// on give
//   sum_i T_i + sum_i min(D_i, u*) y_i >= sum_{i < T-K} D_i + K u*
// over the records sorted by D, u* the K-th largest D; with u* times the cardinality
// row taken off:
//   sum_i T_i - sum_{D_i < u*} (u* - D_i) y_i - u* sum_{plain y} y >= sum_{i < T-K} D_i.
// T_i is the row's other columns of positive coefficient, the whole row, or the row's
// other columns plus (c_i u_i - D_i) y_i, as the point suggests; a small record may also
// stand for its bound D_i - u* y_i.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/flow/card_flow.h"
#include "mip/sep/implication.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

int vub_binary(const Env &E, int j) {
  const int t = E.link(j);
  return t >= 1 && t <= E.n ? t - 1 : -1;
}

int ref_row(int ref, int m) {
  if (ref > 0) return ref - 1;
  if (ref >= -m) return -ref - 1;
  return -ref - m - 1;
}

// The orientation m_q of demand row q: sum m_q a x >= m_q b.  An equality row whose
// demand lies on its negative side (a negative residual) is read negated.
double demand_sign(const Env &E, const CardCapacityRefs &C, int q) {
  const int s = E.row_sense(q);
  if (s == BB_SENSE_E) return C.residual[static_cast<size_t>(q)] < 0.0 ? -1.0 : 1.0;
  return -static_cast<double>(s);
}

}  // namespace

void card_capacity_refs(const Env &E, CardCapacityRefs &C) {
  const BbLpData &lp = E.ctx->lpdata;
  C.ref.assign(static_cast<size_t>(E.n), 0);
  C.slack.assign(static_cast<size_t>(E.n), 0.0);
  C.residual.assign(static_cast<size_t>(E.m), 0.0);
  std::vector<int> list;
  for (int r = 0; r < E.m; ++r) {
    const int s = E.row_sense(r), cls = lp.rowClass[static_cast<size_t>(r)];
    if (s == BB_SENSE_N || (cls != 16 && cls != 24)) continue;
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    if (row.size() > 100) continue;
    // An equality row serves a demand on either side: read as it stands first, then
    // negated when its positive side holds no demand.
    const double sides[2] = {s == BB_SENSE_E ? 1.0 : -static_cast<double>(s), -1.0};
    for (int side = 0; side < (s == BB_SENSE_E ? 2 : 1); ++side) {
      const double mr = sides[side];
      double D = mr * E.ctx->work_model->padB[r], P = 0.0, N = 0.0;
      bool ok = true;
      list.clear();
      for (const BbEntry &e : row) {
        const int j = e.index;
        if (j < 0 || j >= E.n || e.value == 0.0) continue;
        const double c = mr * e.value;
        if (!E.fixed(j) && E.lb[j] < -1e8) {
          ok = false;
          break;
        }
        D -= c * E.lb[j];
        if (E.fixed(j)) continue;
        if (c > 0.0) {
          P += c * (E.x[j] - E.lb[j]);
          if (vub_binary(E, j) >= 0 && E.x[j] > 0.001 && E.lb[j] == 0.0) list.push_back(j);
        } else {
          N -= c * (E.x[j] - E.lb[j]);
        }
      }
      if (!ok) break;
      if (!(D > 0.001) || list.empty()) continue;
      // The residual keeps the side: negative for an equality row read negated.
      C.residual[static_cast<size_t>(r)] = mr < 0.0 && s == BB_SENSE_E ? -D : D;
      for (int j : list) {
        int &ref = C.ref[static_cast<size_t>(j)];
        if (ref != 0 && std::fabs(C.residual[static_cast<size_t>(ref_row(ref, E.m))]) <= D) continue;
        double c = 0.0;
        for (const BbEntry &e : row)
          if (e.index == j) c = mr * e.value;
        double &F = C.slack[static_cast<size_t>(j)];
        if (c * E.x[j] < N + 0.001) ref = -(r + 1), F = P - N;
        else ref = r + 1, F = P - c * E.x[j];
        const double t = (c * E.ub[j] - D) * E.x[vub_binary(E, j)];
        if (c * E.x[j] - 0.001 > t && N - 0.001 > t) ref = -(E.m + 1 + r), F = t - N + P;
      }
      break;
    }
  }
}

int card_flow_cut(const Env &E, const CardCapacityRefs &C, int r, double mu, double minViol, int *count, int limit,
                  int *rowDone) {
  const BbLpData &lp = E.ctx->lpdata;
  const double ztol = E.ctx->zero_tol;
  const double k = mu * E.row_rhs(r);
  // The row must count its binaries: unit entries, and -1 entries on columns in [0, 1]
  // (each lets one more binary on).
  std::vector<int> ys;
  int nneg = 0;
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
    const int j = e.index;
    if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
    const double c = mu * e.value;
    if (c > 0.0) {
      if (std::fabs(c - 1.0) > ztol || !E.binary(j)) return 0;
      ys.push_back(j);
    } else {
      if (std::fabs(c + 1.0) > ztol || E.lb[j] < 0.0 || E.ub[j] > 1.0) return 0;
      ++nneg;
    }
  }
  // The flows switched by each binary of the row.
  std::vector<int> &pos = E.ctx->sep_col_mark;  // binary -> position in ys + 1
  for (size_t q = 0; q < ys.size(); ++q) pos[static_cast<size_t>(ys[q])] = static_cast<int>(q) + 1;
  std::vector<std::vector<int>> flows(ys.size());
  for (int j = 0; j < E.n; ++j) {
    if (E.fixed(j) || E.lb[j] != 0.0) continue;
    const int b = vub_binary(E, j);
    if (b >= 0 && pos[static_cast<size_t>(b)] > 0) flows[static_cast<size_t>(pos[static_cast<size_t>(b)] - 1)].push_back(j);
  }
  for (int y : ys) pos[static_cast<size_t>(y)] = 0;
  int cand = 0;
  for (const auto &f : flows) cand += f.empty() ? 0 : 1;
  if (cand < 3 || k + nneg < 1.0 || !(k + nneg < cand - 2)) return 0;
  const int K = static_cast<int>(std::floor(k + 1e-4 + nneg));
  struct Rec {
    int x, y, ref;
    double U, F, c;
  };
  std::vector<Rec> recs;
  std::vector<int> plain;
  for (size_t q = 0; q < ys.size(); ++q) {
    int best = -1;
    double bestGap = 0.0;
    for (int x : flows[q]) {
      const int ref = C.ref[static_cast<size_t>(x)];
      if (ref == 0) continue;
      if (std::any_of(recs.begin(), recs.end(), [&](const Rec &rc) { return rc.x == x; })) continue;
      const double U = std::fabs(C.residual[static_cast<size_t>(ref_row(ref, E.m))]), F = C.slack[static_cast<size_t>(x)];
      if (!(F < U - 0.001)) continue;
      if (best < 0 || U - F > bestGap) best = x, bestGap = U - F;
    }
    if (best < 0) {
      plain.push_back(ys[q]);
      continue;
    }
    const int ref = C.ref[static_cast<size_t>(best)], qrow = ref_row(ref, E.m);
    double c = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(qrow)])
      if (e.index == best) c = demand_sign(E, C, qrow) * e.value;
    recs.push_back(Rec{best, ys[q], ref, std::fabs(C.residual[static_cast<size_t>(qrow)]), C.slack[static_cast<size_t>(best)], c});
  }
  const int T = static_cast<int>(recs.size());
  if (T <= K) return 0;
  std::stable_sort(recs.begin(), recs.end(), [](const Rec &p, const Rec &q) { return p.U < q.U; });
  // Among records of equal capacity the later positions take the smaller flow slacks:
  // each record from position K on changes places with the lowest-placed record of its
  // run of ties before it that has a smaller slack.  Whole records move, so every flow
  // keeps its own capacity.
  for (int p = K; p < T; ++p) {
    int low = -1;
    for (int q = p - 1; q >= 0 && std::fabs(recs[static_cast<size_t>(q)].U - recs[static_cast<size_t>(p)].U) <= ztol;
         --q)
      if (recs[static_cast<size_t>(q)].F < recs[static_cast<size_t>(p)].F) low = q;
    if (low >= 0) std::swap(recs[static_cast<size_t>(low)], recs[static_cast<size_t>(p)]);
  }
  const double ustar = recs[static_cast<size_t>(T - K)].U;
  CutBuilder cut(E.ctx);
  double rhs = 0.0;
  for (int p = 0; p < T - K; ++p) rhs += recs[static_cast<size_t>(p)].U;
  for (int p = 0; p < T; ++p) {
    const Rec &rc = recs[static_cast<size_t>(p)];
    double yc = 0.0;
    bool expand = true;
    if (p < T - K && rc.U <= ustar - 0.001) {
      if (rc.U * E.x[rc.y] < rc.U - rc.F) {
        yc = -(ustar - rc.U);
      } else {
        rhs -= rc.U;
        yc = -ustar;
        expand = false;
      }
    }
    if (expand) {
      const int q = ref_row(rc.ref, E.m);
      const double mq = demand_sign(E, C, q);
      for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(q)]) {
        const int j = e.index;
        if (j < 0 || j >= E.n || j == rc.x || e.value == 0.0 || E.fixed(j)) continue;
        const double cj = mq * e.value;
        if (cj > 0.0 || rc.ref < 0) {
          cut.add(j, cj);
          rhs += cj * E.lb[j];
        }
      }
      if (rc.ref < -E.m && rc.c * E.ub[rc.x] - rc.U > ztol) yc += rc.c * E.ub[rc.x] - rc.U;
      if (rc.ref < 0 && rc.ref >= -E.m) cut.add(rc.x, rc.c);
    }
    if (yc != 0.0) cut.add(rc.y, yc);
  }
  for (int y : plain) cut.add(y, -ustar);
  cut.rhs = rhs;
  if (cut.size() == 0 || !(cut.rhs - cut.activity(E.x) > minViol)) return 0;
  const int got = cut_add_cut(E.ctx, limit, -1, ztol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(), count, 0,
                              nullptr, 0, "FLOW");
  if (got == CUT_ADD_REFUSED) return -1;
  if (got != CUT_ADD_ADDED) return 0;
  if (rowDone) {
    rowDone[r] = 1;
    for (const Rec &rc : recs) rowDone[ref_row(rc.ref, E.m)] = 1;
  }
  return 1;
}
