// Disaggregation cuts on cardinality rows ("DISAGG"): a row sum y <= K' over binaries
// that switch flows (x_f <= U y_f), where a shared column c bounds the flows through
// rows x_f <= u_f c.  At most K' binaries are on, so
//   sum_f x_f <= S c,  S the sum of the K' largest u_f,
// and, with u_K the K'-th largest and t one record,
//   sum_{f != t} x_f + u_K ub_c y_t <= (S - u_K) c + u_K ub_c
// (with y_t on at most K' - 1 others remain).  A flow whose binary b is on carries at
// least nothing, so a record may also be replaced by u_K lb_c y_b when c has a positive
// lower bound.
//
// A cardinality row first gets the "FLOW" cut of the demand rows its flows serve
// (card_flow_cover.cpp); the disaggregation cuts follow when it gives none.
//
// The preparation learns which binary switches which flow (variable upper bounds and
// two-column rows x <= u y), the flow of largest value per switch, the unit rows over
// switches and the rows that tie a column to the flows it bounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/col_access.h"
#include "mip/sep/flow/card_flow.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

constexpr double kHuge = 1e30;

struct Prep {
  const Env &E;
  std::vector<int> pairLink;   // x -> y + 1 for x <= u y rows; y -> -1
  std::vector<int> bestFlow;   // y -> 1 + its flow of largest value
  std::vector<int> rowLink;    // -1 used, -2 unit row over switches, c + 1 tied to column c
  explicit Prep(const Env &e)
      : E(e), pairLink(static_cast<size_t>(e.n), 0), bestFlow(static_cast<size_t>(e.n), 0),
        rowLink(static_cast<size_t>(e.m), 0) {}

  const std::vector<BbEntry> &row(int r) const { return E.ctx->lpdata.rowMatrix[static_cast<size_t>(r)]; }
  int sense(int r) const { return E.ctx->lpdata.rowSense[static_cast<size_t>(r)]; }
  int cls(int r) const { return E.ctx->lpdata.rowClass[static_cast<size_t>(r)]; }
  int nz(int r) const {
    int k = 0;
    for (const BbEntry &e : row(r))
      if (e.value != 0.0 && e.index >= 0 && e.index < E.n) ++k;
    return k;
  }
  // The binary of a column's plain variable upper bound, -1 none.
  int vub(int j) const {
    const int t = E.link(j);
    return t >= 1 && t <= E.n ? t - 1 : -1;
  }
};

void prepare(Prep &P) {
  const Env &E = P.E;
  const double ztol = E.ctx->zero_tol;
  bool linked = false;
  // Two-column switching rows.
  for (int r = 0; r < E.m; ++r) {
    const int s = P.sense(r), c = P.cls(r);
    if ((s == BB_SENSE_L || s == BB_SENSE_G) && P.nz(r) == 2 && (c == 9 || c == 16 || c == 24) &&
        std::fabs(E.row_rhs(r)) <= ztol) {
      P.rowLink[static_cast<size_t>(r)] = -1;
      int cols[2], k = 0;
      double vals[2];
      bool leave = false;
      for (const BbEntry &e : P.row(r)) {
        const int j = e.index;
        if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
        if (P.vub(j) >= 0 || P.pairLink[static_cast<size_t>(j)] > 0 || k == 2) {
          leave = true;
          break;
        }
        cols[k] = j, vals[k] = s * e.value, ++k;
      }
      if (leave || k != 2 || !(vals[0] * vals[1] < 0.0)) continue;
      const int y = vals[0] < 0.0 ? cols[0] : cols[1], x = vals[0] < 0.0 ? cols[1] : cols[0];
      if (E.lb[y] != 0.0 || E.ub[y] != 1.0 || E.lb[x] != 0.0 || !(E.ub[x] < 1e8)) continue;
      if (P.pairLink[static_cast<size_t>(y)] > 0 || P.pairLink[static_cast<size_t>(x)] < 0) continue;
      P.pairLink[static_cast<size_t>(x)] = y + 1;
      P.pairLink[static_cast<size_t>(y)] = -1;
      linked = true;
    }
  }
  // The flow of largest value per switch.
  for (int j = 0; j < E.n; ++j) {
    if (E.lb[j] != 0.0 || E.fixed(j)) continue;
    int y = P.vub(j);
    if (y < 0 && P.pairLink[static_cast<size_t>(j)] > 0) y = P.pairLink[static_cast<size_t>(j)] - 1;
    if (y < 0) continue;
    int &b = P.bestFlow[static_cast<size_t>(y)];
    if (b == 0 || E.x[j] > E.x[b - 1]) b = j + 1;
  }
  // Unit rows over switches.
  if (linked)
    for (int r = 0; r < E.m; ++r) {
      const int s = P.sense(r);
      if (s < BB_SENSE_G || P.rowLink[static_cast<size_t>(r)] != 0 || P.cls(r) != 9) continue;
      int plus = 0, minus = 0, all = 0;
      bool unit = true, flows = true;
      for (const BbEntry &e : P.row(r)) {
        const int j = e.index;
        if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
        if (std::fabs(std::fabs(e.value) - 1.0) > ztol) {
          unit = false;
          break;
        }
        ++all;
        if (e.value > 0.0) ++plus;
        else ++minus;
        if (P.bestFlow[static_cast<size_t>(j)] == 0) flows = false;
      }
      if (unit && flows && all > 0 && ((plus == all && s >= 0) || (minus == all && s <= 0)))
        P.rowLink[static_cast<size_t>(r)] = -2;
    }
  // Rows that tie a column without a flow role to the columns they bound.
  const BbLpData &lp = E.ctx->lpdata;
  for (int j = 0; j < E.n; ++j) {
    if (P.bestFlow[static_cast<size_t>(j)] != 0 || P.vub(j) >= 0 || E.fixed(j)) continue;
    prop_for_column(&lp, j, [&](int q, double) {
      if (q >= static_cast<int>(lp.rowMatrix.size())) return;
      const int s = P.sense(q);
      if (s != BB_SENSE_L && s != BB_SENSE_G) return;
      if (P.rowLink[static_cast<size_t>(q)] != 0 || P.nz(q) >= 100) return;
      double aj = 0.0;
      for (const BbEntry &e : P.row(q))
        if (e.index == j) aj = e.value;
      if (!(aj * s < 0.0)) return;
      P.rowLink[static_cast<size_t>(q)] = -1;
      double res = s * E.row_rhs(q);
      for (const BbEntry &e : P.row(q)) {
        const int c = e.index;
        if (c == j || c < 0 || c >= E.n || e.value == 0.0 || E.fixed(c)) continue;
        const double a = s * e.value;
        if (E.lb[c] <= -kHuge || (a < 0.0 && E.ub[c] >= kHuge)) return;
        res -= a * E.lb[c];
        if (a < 0.0) res -= a * (E.ub[c] - E.lb[c]);
      }
      if (std::fabs(res) <= ztol) P.rowLink[static_cast<size_t>(q)] = j + 1;
    });
  }
}

// Row q read as sum_{j != c} a_j x_j <= -alpha x_c (s_q orientation, alpha < 0): true when
// the other columns at their least activity leave no room, so that every column of
// positive coefficient and lower bound 0 satisfies a_j x_j <= -alpha x_c.
bool ties_column(const Prep &P, int q, int c, double *alpha) {
  const Env &E = P.E;
  const int s = P.sense(q);
  if (s != BB_SENSE_L && s != BB_SENSE_G) return false;
  double a = 0.0, least = 0.0;
  for (const BbEntry &e : P.row(q)) {
    const int j = e.index;
    if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
    const double v = s * e.value;
    if (j == c) {
      a = v;
      continue;
    }
    const double bnd = v > 0.0 ? E.lb[j] : E.ub[j];
    if (!(std::fabs(bnd) < 1e28)) return false;
    least += v * bnd;
  }
  if (!(a < 0.0)) return false;
  *alpha = a;
  return s * E.row_rhs(q) - least <= E.ctx->zero_tol;
}

struct Record {
  int flow, bin;
  double u;   // the flow's bound per unit of the shared column
  double v;   // the values of the flow and of the flows merged with it
  std::vector<int> extra;
  int mark = 1;  // 1 usable for the refinements, -1 replaced by its binary
};

// The cuts over one shared column c of the row's flows: 1 added, 0 none, -1 refused.
int shared_column_cut(const Prep &P, int c, int Kp, const std::vector<int> &flows, double minViol, int *count,
                      int limit, int *rowDone) {
  const Env &E = P.E;
  const BbLpData &lp = E.ctx->lpdata;
  const double ztol = E.ctx->zero_tol;
  std::vector<char> handled(flows.size(), 0);
  std::vector<Record> recs;
  std::vector<int> rowsOfC;
  std::vector<char> taken(static_cast<size_t>(E.n), 0);
  for (int f : flows) taken[static_cast<size_t>(f)] = 1;
  prop_for_column(&lp, c, [&](int q, double) {
    if (q >= static_cast<int>(lp.rowMatrix.size()) || P.rowLink[static_cast<size_t>(q)] != c + 1) return;
    double alpha = 0.0;
    if (!ties_column(P, q, c, &alpha)) return;
    const int s = P.sense(q);
    rowsOfC.push_back(q);
    int got = 0, last = -1;
    double ct = 0.0;
    for (const BbEntry &e : P.row(q)) {
      const int j = e.index;
      if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j) || !(s * e.value > 0.0)) continue;
      auto it = std::find(flows.begin(), flows.end(), j);
      if (it == flows.end() || handled[static_cast<size_t>(it - flows.begin())]) continue;
      const int b = P.vub(j);
      if (b < 0 || E.lb[j] != 0.0) continue;  // flows of other switches take no part here
      handled[static_cast<size_t>(it - flows.begin())] = 1;
      recs.push_back(Record{j, b, -alpha / (s * e.value), E.x[j], {}});
      ++got;
      last = static_cast<int>(recs.size()) - 1;
      ct = s * e.value;
    }
    if (got != 1) return;
    // Further flows of the same switch in this row share the record's bound.
    Record &rc = recs[static_cast<size_t>(last)];
    for (const BbEntry &e : P.row(q)) {
      const int j = e.index;
      if (j < 0 || j >= E.n || j == rc.flow || e.value == 0.0 || E.fixed(j) || taken[static_cast<size_t>(j)]) continue;
      const double a = s * e.value;
      if (!(a > 0.0) || a < ct - ztol || P.vub(j) != rc.bin || E.lb[j] != 0.0) continue;
      taken[static_cast<size_t>(j)] = 1;
      rc.extra.push_back(j);
      rc.v += E.x[j];
    }
  });
  size_t extras = 0;
  for (const Record &rc : recs) extras += rc.extra.size();
  if (recs.empty() || recs.size() + extras < 2) return 0;
  std::stable_sort(recs.begin(), recs.end(), [](const Record &p, const Record &q) { return p.u > q.u; });
  double S = 0.0, uK = 0.0;
  if (Kp >= 1) {
    if (static_cast<int>(recs.size()) <= Kp) return 0;  // the rows alone imply the sum
    for (int q = 0; q < Kp; ++q) S += recs[static_cast<size_t>(q)].u;
    uK = recs[static_cast<size_t>(Kp - 1)].u;
  }
  const double lbc = E.lb[c], ubc = E.ub[c];
  CutBuilder cut(E.ctx);
  std::vector<double> coef(recs.size(), 1.0);
  std::vector<double> binTerm(recs.size(), 0.0);
  if (lbc > 0.001)
    for (size_t q = 0; q < recs.size(); ++q) {
      Record &rc = recs[q];
      if (lbc * uK * E.x[rc.bin] - rc.v > 1e-5) {
        coef[q] = 0.0;
        binTerm[q] = uK * lbc;
        rc.mark = -1;
      }
    }
  double cCoef = -S, rhs = 0.0;
  int best = -1;
  if (ubc < 1e8) {
    double g0 = 0.0;
    for (size_t q = 0; q < recs.size(); ++q) {
      const Record &rc = recs[q];
      if (rc.mark < 0) continue;
      const double g = uK * E.x[c] - uK * ubc * (1.0 - E.x[rc.bin]) - rc.v;
      if (g > g0 + 1e-4) g0 = g, best = static_cast<int>(q);
    }
  }
  if (best >= 0) {
    coef[static_cast<size_t>(best)] = 0.0;
    cCoef = -(S - uK);
    binTerm[static_cast<size_t>(best)] += uK * ubc;
    rhs = uK * ubc;
  }
  for (size_t q = 0; q < recs.size(); ++q) {
    const Record &rc = recs[q];
    if (coef[q] != 0.0) {
      cut.add(rc.flow, 1.0);
      for (int j : rc.extra) cut.add(j, 1.0);
    }
    if (binTerm[q] != 0.0) cut.add(rc.bin, binTerm[q]);
  }
  if (cCoef != 0.0) cut.add(c, cCoef);
  cut.rhs = rhs;
  if (cut.size() == 0 || !(cut.activity(E.x) - cut.rhs > minViol)) return 0;
  const int got = cut_add_cut(E.ctx, limit, 1, ztol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(), count, 0,
                              nullptr, 0, "DISAGG");
  if (got == CUT_ADD_REFUSED) return -1;
  if (got != CUT_ADD_ADDED) return 0;
  for (const Record &rc : recs) {
    E.mark_done(rc.flow);
    for (int j : rc.extra) E.mark_done(j);
  }
  if (rowDone)
    for (int q : rowsOfC) rowDone[q] = 1;
  return 1;
}

// The disaggregation cuts of one cardinality row: 1 added, 0 none, -1 refused.
int cardinality_row_cuts(Prep &P, int r, double minViol, int *count, int limit, int *rowDone) {
  const Env &E = P.E;
  const BbLpData &lp = E.ctx->lpdata;
  const int s = P.sense(r);
  if (s < BB_SENSE_G) return 0;
  if (P.cls(r) != 1 && P.rowLink[static_cast<size_t>(r)] != -2) return 0;
  double mu = s == BB_SENSE_E ? 0.0 : s;
  std::vector<int> flows;
  int free = 0;
  for (const BbEntry &e : P.row(r)) {
    const int j = e.index;
    if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
    if (mu == 0.0) mu = e.value < 0.0 ? -1.0 : 1.0;
    // Unit entries over columns in [0, 1]: the row counts its switches that are on.
    if (std::fabs(mu * e.value - 1.0) > E.ctx->zero_tol || E.lb[j] < 0.0) return 0;
    const int f = P.bestFlow[static_cast<size_t>(j)];
    if (f == 0) return 0;
    ++free;
    if (std::find(flows.begin(), flows.end(), f - 1) == flows.end()) flows.push_back(f - 1);
  }
  if (free < 2) return 0;
  const double k = mu * E.row_rhs(r);
  if (k < -1e-9) return 0;
  const int Kp = static_cast<int>(std::floor(k + 1e-4));
  // The shared columns: columns that bound two or more of the row's flows through rows.
  std::vector<int> shared, bound(static_cast<size_t>(E.n), 0);
  std::vector<char> isFlow(static_cast<size_t>(E.n), 0);
  for (int f : flows) isFlow[static_cast<size_t>(f)] = 1;
  for (int f : flows)
    prop_for_column(&lp, f, [&](int q, double) {
      if (q >= static_cast<int>(lp.rowMatrix.size())) return;
      const int sq = P.sense(q), cq = P.cls(q);
      if (sq != BB_SENSE_L && sq != BB_SENSE_G) return;
      if ((lp.rowFlags[static_cast<size_t>(q)] & BB_ROW_NONLINEAR) || cq == 7 || cq == 12 || cq == 19 || cq == 27) return;
      int link = P.rowLink[static_cast<size_t>(q)];
      if (link < 0) return;
      double af = 0.0;
      int other = -1;
      for (const BbEntry &e : P.row(q)) {
        if (e.index == f) af = e.value;
        else if (other < 0 && e.value != 0.0 && e.index >= 0 && e.index < E.n) other = e.index;
      }
      if (!(af * sq > 0.0)) return;
      int c = -1;
      if (link > 0) c = link - 1;
      else if (P.nz(q) == 2) c = other;
      if (c < 0 || E.fixed(c) || isFlow[static_cast<size_t>(c)]) return;
      // Each row counts once per column it ties.
      if (link == 0) P.rowLink[static_cast<size_t>(q)] = c + 1;
      else if (link != c + 1) return;
      int &bc = bound[static_cast<size_t>(c)];
      if (bc == 0) shared.push_back(c);
      ++bc;
    });
  int result = 0;
  for (int c : shared) {
    if (bound[static_cast<size_t>(c)] < 2) continue;
    const int got = shared_column_cut(P, c, Kp, flows, minViol, count, limit, rowDone);
    if (got < 0) return result ? 1 : -1;
    if (got > 0) result = 1;
  }
  return result;
}

}  // namespace

int flow_disagg_flow_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count || !call->work || !call->x || !ctx->bin_link) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->work_model) return 0;
  if (!maps_ready(ctx)) return 0;
  Env E(ctx, call->work, call->x);
  if (!E.ok() || !call->work->vubLiteral) return 0;
  Prep P(E);
  prepare(P);
  bool any = false;
  for (int r = 0; r < E.m && !any; ++r) any = P.cls(r) == 1 || P.rowLink[static_cast<size_t>(r)] == -2;
  if (!any) return 0;
  int *rowDone = call->work->rowUsed;
  // The demand rows of the flows, unless the caller leaves no room for them (mode -1):
  // then only the disaggregation cuts are separated.
  const bool flowCuts = call->mode != -1;
  CardCapacityRefs C;
  if (flowCuts) card_capacity_refs(E, C);
  int result = 0;
  for (int r = 0; r < E.m; ++r) {
    if (rowDone && rowDone[r]) continue;
    const int s = P.sense(r);
    if (flowCuts && P.cls(r) == 1 && s >= BB_SENSE_G) {
      int flow = card_flow_cut(E, C, r, s == BB_SENSE_E ? 1.0 : s, call->tol, call->count, call->limit, rowDone);
      if (flow >= 0 && s == BB_SENSE_E) {
        const int second = card_flow_cut(E, C, r, -1.0, call->tol, call->count, call->limit, rowDone);
        flow = second < 0 ? -1 : std::max(flow, second);
      }
      if (flow < 0) break;
      if (flow > 0) {
        stat_add(call->stats, STAT_FLOW, 1);
        continue;
      }
    }
    const int got = cardinality_row_cuts(P, r, call->tol, call->count, call->limit, rowDone);
    if (got < 0) break;
    if (got > 0) result = 1;
  }
  return result;
}
