// Capacity and staircase disaggregation cuts ("DISAGG").
//
// Capacity cuts: a row c1 x_k >= sum_j a_j x_j + c0 in which a capacity column x_k
// covers flows x_j <= u_j * literal_j whose literals lie in one GUB (at most one is on).
// On an equality row, with delta = u_k - c0 / c1 the room the flows have below u_k,
// x_k - sum_S (a_j / c1) x_j + delta * sum_S literal_j <= u_k holds for any subset S of
// the flows: with the literal of j0 in S on, x_k - (a_j0 / c1) x_j0 = c0 / c1.  Rows
// whose flows share one GUB and one capacity column give
// x_k >= sum_kept (a_j / c1) x_j + mu + sum_kept (c0 / c1 - mu) * literal_j over one
// flow per binary, mu the least c0 / c1 of the rows.
//
// Staircase cuts: a column with several variable lower bounds
// x_j >= tau_i * literal_i (from two-column rows and from single-binary rows) satisfies
// x_j >= sum_i (tau_i - tau_(i-1)) * literal_i over the bounds sorted by tau, since the
// sum stops growing at the last literal that is on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/col_access.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

struct LowerBound {
  int bin;
  bool plain;
  double tau;
};

// The variable lower bound x_j >= tau * literal that row r gives, when it gives one.
bool row_lower_bound(const Env &E, int r, int j, LowerBound *out) {
  const BbLpData &lp = E.ctx->lpdata;
  const int sense = lp.rowSense[static_cast<size_t>(r)];
  if (sense == BB_SENSE_N) return false;
  const int cls = lp.rowClass[static_cast<size_t>(r)];
  if (cls != 12 && cls != 8) return false;
  const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
  double s = sense == BB_SENSE_G ? 1.0 : -1.0;  // the row as sum s*a*x >= s*b
  double aj = 0.0;
  for (const BbEntry &e : row)
    if (e.index == j) aj = e.value;
  if (aj == 0.0) return false;
  if (s * aj < 0.0) {
    if (sense != BB_SENSE_E) return false;
    s = -s;
  }
  double beta = s * E.ctx->work_model->padB[r];
  int bin = -1, nz = 0;
  double c = 0.0;
  if (cls == 12) {
    if (sense == BB_SENSE_E) return false;
    for (const BbEntry &e : row) {
      if (e.value == 0.0) continue;
      ++nz;
      if (e.index != j) bin = e.index, c = s * e.value;
    }
    if (nz != 2 || bin < 0 || bin >= E.n || !E.binary(bin)) return false;
  } else {
    for (const BbEntry &e : row) {
      const int k = e.index;
      if (k < 0 || k >= E.n || e.value == 0.0) continue;
      if (E.fixed(k)) {
        beta -= s * e.value * E.lb[k];
        continue;
      }
      if (E.lb[k] < -1e6) return false;
      beta -= s * e.value * E.lb[k];
      if (E.binary(k)) {
        if (bin >= 0) return false;
        bin = k, c = s * e.value;
      } else if (s * e.value > 0.0 && k != j) {
        return false;
      }
    }
    if (bin < 0 || !(c < 0.0)) return false;
  }
  const double a = s * aj;
  if (c <= 0.0) {
    out->bin = bin, out->plain = true, out->tau = (beta - c) / a;
  } else {
    out->bin = bin, out->plain = false, out->tau = beta / a;
  }
  return true;
}

// A capacity record: row r read as c1 x_k >= sum_j s a_rj x_j + c0 (sign s), its flows'
// GUB row.
struct CapRecord {
  int k;
  int row;
  double s;
  int group;
  double c0, c1;
};

// The GUB row of literal code t (-1 none): the binary's set row with the literal's polarity.
int literal_group(const Env &E, int t) {
  if (!E.ctx->col_set_row || t == 0) return -1;
  const int g = E.ctx->col_set_row[E.lit_col(t)];
  if (E.lit_plain(t) && g > 0) return g - 1;
  if (!E.lit_plain(t) && g < 0) return -g - 1;
  return -1;
}

// The record of row r, when it reads as a capacity row over flows of one GUB.
bool capacity_record(const Env &E, int r, CapRecord *out) {
  const BbLpData &lp = E.ctx->lpdata;
  const int sense = lp.rowSense[static_cast<size_t>(r)];
  if (sense == BB_SENSE_N) return false;
  const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
  double s = sense == BB_SENSE_G ? -1.0 : 1.0;
  int P = 0, N = 0;
  for (const BbEntry &e : row) {
    if (e.index < 0 || e.index >= E.n || e.value == 0.0 || E.fixed(e.index)) continue;
    if (s * e.value > 0.0) ++P;
    else ++N;
  }
  if (P == 1 && sense == BB_SENSE_E && N >= 2) {
    s = -s;
    std::swap(P, N);
  }
  if (P < 2 || N != 1) return false;
  int k = -1, group = -1;
  double ak = 0.0;
  std::vector<int> lits;
  for (const BbEntry &e : row) {
    const int j = e.index;
    if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
    if (s * e.value <= 0.0) {
      k = j, ak = e.value;
      continue;
    }
    const int t = E.link(j);
    if (!t || E.lb[j] != 0.0) return false;
    const int g = literal_group(E, t);
    if (g < 0 || (group >= 0 && g != group)) return false;
    if (std::find(lits.begin(), lits.end(), t) != lits.end()) return false;
    lits.push_back(t);
    group = g;
  }
  if (k < 0 || !(-s * ak > 0.0)) return false;
  *out = CapRecord{k, r, s, group, -s * E.row_rhs(r), -s * ak};
  return true;
}

// Steps over one capacity column: the run's equality rows; the best row's cut.
// Returns the add-cut answer of the cut added (0 when none was tried).
int capacity_run_cut(const Env &E, const std::vector<CapRecord> &run, double minViol, int *count, int limit,
                     int *rowDone) {
  const BbLpData &lp = E.ctx->lpdata;
  const int k = run[0].k;
  const double uk = E.ub[k];
  if (!(uk < 1e8)) return 0;
  const CapRecord *best = nullptr;
  double bestTotal = 0.0, bestDelta = 0.0;
  int bestChosen = -1;
  for (const CapRecord &rc : run) {
    if (lp.rowSense[static_cast<size_t>(rc.row)] != BB_SENSE_E) continue;
    if (!(uk * rc.c1 - rc.c0 > 0.001)) continue;
    const double delta = uk - rc.c0 / rc.c1;
    int chosen = -1;
    double minScore = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rc.row)]) {
      const int j = e.index;
      if (j < 0 || j >= E.n || E.fixed(j) || !(rc.s * e.value > 0.0)) continue;
      const double y = E.lit_value(E.link(j));
      const double score = (rc.s * e.value / rc.c1) * E.x[j] + (1.0 - y) * delta;
      if (chosen < 0 || score < minScore) chosen = j, minScore = score;
    }
    if (chosen < 0) continue;
    double total = minScore;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rc.row)]) {
      const int j = e.index;
      if (j < 0 || j >= E.n || j == chosen || E.fixed(j) || !(rc.s * e.value > 0.0)) continue;
      const double term = (rc.s * e.value / rc.c1) * E.x[j] - E.lit_value(E.link(j)) * delta;
      if (term < -1e-5) total += term;
    }
    if (!best || total < bestTotal) best = &rc, bestTotal = total, bestDelta = delta, bestChosen = chosen;
  }
  if (!best || !(E.x[k] - bestTotal - best->c0 / best->c1 >= minViol)) return 0;
  CutBuilder cut(E.ctx);
  cut.add(k, best->c1);
  cut.rhs = uk * best->c1;
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(best->row)]) {
    const int j = e.index;
    if (j < 0 || j >= E.n || E.fixed(j) || !(best->s * e.value > 0.0)) continue;
    const int t = E.link(j);
    const double a = best->s * e.value;
    if (j != bestChosen && !((a / best->c1) * E.x[j] - E.lit_value(t) * bestDelta < -1e-5)) continue;
    cut.add(j, -a);
    cut.add_literal(t, E.n, bestDelta * best->c1);
  }
  if (!(cut.activity(E.x) - cut.rhs >= minViol)) return 0;
  const int got = cut_add_cut(E.ctx, limit, 1, E.ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                              count, 0, nullptr, 0, "DISAGG");
  if (got == CUT_ADD_ADDED && rowDone)
    for (const CapRecord &rc : run) rowDone[rc.row] = 1;
  return got;
}

// The record moved to the column c of a two-column row x_k <= (b + beta x_c) / alpha,
// when column k occurs in such a row.
void move_to_neighbour(const Env &E, CapRecord *rc) {
  const BbLpData &lp = E.ctx->lpdata;
  const int k = rc->k;
  prop_for_column(&lp, k, [&](int r2, double) {
    if (rc->k != k || r2 >= static_cast<int>(lp.rowMatrix.size())) return;
    const int sense = lp.rowSense[static_cast<size_t>(r2)];
    if (sense != BB_SENSE_L && sense != BB_SENSE_G) return;
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r2)];
    int nz = 0, c = -1;
    double ak = 0.0, ac = 0.0;
    for (const BbEntry &e : row) {
      if (e.value == 0.0 || e.index < 0 || e.index >= E.n) continue;
      ++nz;
      if (e.index == k) ak = e.value;
      else c = e.index, ac = e.value;
    }
    const double sg = sense == BB_SENSE_L ? 1.0 : -1.0;
    if (nz != 2 || c < 0 || E.fixed(c) || !(sg * ak > 0.0) || !(sg * ac < 0.0)) return;
    const double alpha = std::fabs(ak);
    rc->c0 -= (E.row_rhs(r2) * sg / alpha) * rc->c1;
    rc->c1 *= -ac * sg / alpha;
    rc->k = c;
  });
}

// The cut of records over one GUB and one capacity column: 1 added, 0 none, -1 refused.
int group_cut(const Env &E, const std::vector<CapRecord> &sub, double minViol, int *count, int limit, int *rowDone) {
  const BbLpData &lp = E.ctx->lpdata;
  double mu = 0.0;
  for (size_t q = 0; q < sub.size(); ++q) mu = q == 0 ? sub[q].c0 / sub[q].c1 : std::min(mu, sub[q].c0 / sub[q].c1);
  struct Kept {
    int col, lit;
    double coef, score, step;
  };
  std::vector<Kept> kept;
  std::vector<int> &slot = E.ctx->sep_binary_use;  // binary -> kept entry + 1
  for (const CapRecord &rc : sub) {
    const double step = rc.c0 / rc.c1 - mu;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rc.row)]) {
      const int j = e.index;
      if (j < 0 || j >= E.n || E.fixed(j) || !(rc.s * e.value > 0.0)) continue;
      const int t = E.link(j);
      if (!t) continue;
      const double coef = rc.s * e.value / rc.c1;
      const double score = coef * E.x[j] + std::max(0.0, step) * E.lit_value(t);
      int &p = slot[static_cast<size_t>(E.lit_col(t))];
      if (p == 0) {
        kept.push_back(Kept{j, t, coef, score, step});
        p = static_cast<int>(kept.size());
      } else if (score > kept[static_cast<size_t>(p - 1)].score) {
        kept[static_cast<size_t>(p - 1)] = Kept{j, t, coef, score, step};
      }
    }
  }
  for (const Kept &q : kept) slot[static_cast<size_t>(E.lit_col(q.lit))] = 0;
  CutBuilder cut(E.ctx);
  for (const Kept &q : kept) cut.add(q.col, q.coef);
  for (const Kept &q : kept)
    if (q.step > 1e-5) cut.add_literal(q.lit, E.n, q.step);
  cut.add(sub[0].k, -1.0);
  cut.rhs += -mu;
  if (!(cut.activity(E.x) - cut.rhs > minViol)) return 0;
  const int got = cut_add_cut(E.ctx, limit, 1, E.ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                              count, 0, nullptr, 0, "DISAGG");
  if (got == CUT_ADD_REFUSED) return -1;
  if (got != CUT_ADD_ADDED) return 0;
  if (rowDone)
    for (const CapRecord &rc : sub) rowDone[rc.row] = 1;
  return 1;
}

}  // namespace

int sep_disagg_capacity_cuts(BnbContext *ctx, CutWorkspace *work, int *count, int limit, double minViol,
                             const double *x, int *rowDone) {
  if (!ctx || !work || !x || !count || !ctx->col_set_row || !maps_ready(ctx)) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->work_model) return 0;
  Env E(ctx, work, x);
  if (!E.ok()) return 0;
  std::vector<CapRecord> recs;
  for (int r = 0; r < E.m; ++r) {
    if (!(lp.rowFlags[static_cast<size_t>(r)] & SEP_ROW_FLOW_CANDIDATE) || lp.rowClass[static_cast<size_t>(r)] == 10)
      continue;
    CapRecord rc;
    if (capacity_record(E, r, &rc)) recs.push_back(rc);
  }
  if (recs.empty()) return 0;
  int result = 0;
  auto done = [&](int r) { return rowDone && rowDone[r] != 0; };
  // Per capacity column.
  std::stable_sort(recs.begin(), recs.end(), [](const CapRecord &p, const CapRecord &q) { return p.k < q.k; });
  for (size_t a = 0; a < recs.size();) {
    size_t b = a;
    while (b < recs.size() && recs[b].k == recs[a].k) ++b;
    const std::vector<CapRecord> run(recs.begin() + static_cast<long>(a), recs.begin() + static_cast<long>(b));
    a = b;
    if (!(x[run[0].k] > 0.001)) continue;
    if (std::any_of(run.begin(), run.end(), [&](const CapRecord &rc) { return done(rc.row); })) continue;
    const int got = capacity_run_cut(E, run, minViol, count, limit, rowDone);
    if (got == CUT_ADD_REFUSED) break;
    if (got == CUT_ADD_ADDED) result = 1;
  }
  // Per GUB: the rows whose flows share it, over one capacity column each.
  std::stable_sort(recs.begin(), recs.end(),
                   [](const CapRecord &p, const CapRecord &q) { return p.group < q.group; });
  for (size_t a = 0; a < recs.size();) {
    size_t b = a;
    while (b < recs.size() && recs[b].group == recs[a].group) ++b;
    std::vector<CapRecord> run(recs.begin() + static_cast<long>(a), recs.begin() + static_cast<long>(b));
    a = b;
    if (run.size() < 2) continue;
    std::vector<int> &use = ctx->sep_binary_use;
    for (const CapRecord &rc : run) ++use[static_cast<size_t>(rc.k)];
    std::vector<int> alone;
    for (size_t q = 0; q < run.size(); ++q)
      if (use[static_cast<size_t>(run[q].k)] == 1) alone.push_back(static_cast<int>(q));
    for (const CapRecord &rc : run) use[static_cast<size_t>(rc.k)] = 0;
    for (int q : alone) move_to_neighbour(E, &run[static_cast<size_t>(q)]);
    std::stable_sort(run.begin(), run.end(), [](const CapRecord &p, const CapRecord &q) { return p.k < q.k; });
    for (size_t c = 0; c < run.size();) {
      size_t d = c;
      while (d < run.size() && run[d].k == run[c].k) ++d;
      const std::vector<CapRecord> sub(run.begin() + static_cast<long>(c), run.begin() + static_cast<long>(d));
      c = d;
      if (sub.size() < 2) continue;
      if (std::any_of(sub.begin(), sub.end(), [&](const CapRecord &rc) { return done(rc.row); })) continue;
      const int got = group_cut(E, sub, minViol, count, limit, rowDone);
      if (got < 0) break;
      if (got > 0) result = 1;
    }
  }
  return result;
}

int sep_disagg_staircase_cuts(BnbContext *ctx, CutWorkspace *work, int *count, int limit, double minViol,
                              const double *x, int *rowDone) {
  if (!ctx || !work || !work->vlbLiteral || !x || !count || !maps_ready(ctx)) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->work_model) return 0;
  Env E(ctx, work, x);
  if (!E.ok()) return 0;
  std::vector<int> &mark = ctx->sep_col_mark;
  std::vector<LowerBound> recs;
  int result = 0;
  for (int j = 0; j < E.n; ++j) {
    // The staircase sum needs x_j >= 0 when every literal is off.
    if (!(x[j] > 0.001) || work->vlbLiteral[j] <= 0 || E.fixed(j) || E.lb[j] != 0.0) continue;
    recs.clear();
    prop_for_column(&lp, j, [&](int r, double) {
      if (r >= static_cast<int>(lp.rowMatrix.size())) return;
      LowerBound lbnd;
      if (!row_lower_bound(E, r, j, &lbnd) || !(lbnd.tau > 1e-5)) return;
      int &mk = mark[static_cast<size_t>(lbnd.bin)];
      if (mk) return;
      mk = 1;
      recs.push_back(lbnd);
    });
    for (const LowerBound &b : recs) mark[static_cast<size_t>(b.bin)] = 0;
    if (recs.size() < 2) continue;
    std::stable_sort(recs.begin(), recs.end(), [](const LowerBound &p, const LowerBound &q) { return p.tau < q.tau; });
    CutBuilder cut(ctx);
    std::vector<std::pair<int, double>> terms;  // (literal code, step)
    double tau0 = 0.0, A = 0.0;
    for (const LowerBound &b : recs) {
      const int code = b.plain ? b.bin + 1 : E.n + b.bin + 1;
      const double y = E.lit_value(code);
      double d = b.tau - tau0;
      if (tau0 != 0.0 && A + 0.001 + y * d < y * b.tau) {
        terms.clear();
        tau0 = 0.0;
        d = b.tau;
      }
      const double need = tau0 == 0.0 ? 0.1 * x[j] : 0.001 * x[j];
      if (b.tau > tau0 + (tau0 + 1.0) * 0.001 && y * d > need) {
        terms.emplace_back(code, d);
        A += y * d;
        tau0 = b.tau;
      }
    }
    if (terms.empty()) continue;
    cut.add(j, -1.0);
    for (const auto &t : terms) cut.add_literal(t.first, E.n, t.second);
    const double viol = cut.activity(x) - cut.rhs;
    if (!(viol > minViol)) continue;
    const int got = cut_add_cut(ctx, limit, 1, ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                                count, 0, nullptr, 0, "DISAGG");
    if (got == CUT_ADD_REFUSED) break;
    if (got != CUT_ADD_ADDED) continue;
    result = 1;
    if (rowDone)
      prop_for_column(&lp, j, [&](int r, double a) {
        if (lp.rowClass[static_cast<size_t>(r)] == 12 && lp.rowSense[static_cast<size_t>(r)] != BB_SENSE_E &&
            -lp.rowSense[static_cast<size_t>(r)] * a > 0.0)
          rowDone[r] = 1;
      });
  }
  return result;
}

int sep_disagg_cuts4(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call) return 0;
  return sep_disagg_capacity_cuts(ctx, call->work, call->count, call->limit, call->tol, call->x,
                                  call->work ? call->work->rowUsed : nullptr);
}

int sep_disagg_cuts3(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call) return 0;
  return sep_disagg_staircase_cuts(ctx, call->work, call->count, call->limit, call->tol, call->x,
                                   call->work ? call->work->rowUsed : nullptr);
}
