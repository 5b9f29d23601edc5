// Flow cover cuts never cut off a solution.  A seeded family of small fixed-charge
// network models (suppliers, transit nodes and customers; arc flows x <= u y switched by
// their own binary, by a facility binary shared by several arcs, or by a complemented
// binary; supply rows, flow-balance rows at transit nodes (two-row paths), demand rows;
// now and then a set row over binaries and arcs without a finite bound) is solved by
// enumerating the binaries and solving the flow LP of each binary point with KXoptimize.
// After the root cut rounds with the flow bits (cut level 4 | 64 | 256, no presolve, no
// heuristics) every pool row and the root bound hold at the optimal point and at the
// LP-optimal completion of every binary point in the root bounds; KXsolveMIP reaches the
// enumerated optimum with the bits on and off.
//
// KAVOR_FLOW_VALIDITY_MODELS sets the number of models (default 40),
// KAVOR_FLOW_VALIDITY_SEED the first seed, KAVOR_FLOW_VALIDITY_BINARIES the largest
// binary count (default 8, at most 12), KAVOR_FLOW_VALIDITY_LEVEL the root's cut level,
// KAVOR_FLOW_VALIDITY_SOLVE (0) leaves the full solves out and
// KAVOR_FLOW_VALIDITY_FULL (1) checks every pool row against the whole flow polytope of
// every binary point (its largest left-hand side by LP).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "unit_mip_flow_support.h"
#include "unit_mip_support.h"

namespace {

int env_int(const char *name, int fallback) {
  const char *v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

using flowtest::FlowLp;
using flowtest::Model;

Model generate(unsigned seed, int maxBinaries) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int nS = uni(1, 3), nT = uni(0, 2), nD = uni(1, 3);
  struct Arc {
    int from, to;  // nodes: suppliers 0..nS-1, transit nS.., customers nS+nT..
    double u;
    int sw;        // switching binary (index among binaries), -1 none
    bool comp;     // x <= u (1 - y)
  };
  std::vector<Arc> arcs;
  for (int s = 0; s < nS; ++s) {
    for (int d = 0; d < nD; ++d)
      if (uni(0, 9) < 7) arcs.push_back({s, nS + nT + d, static_cast<double>(uni(3, 15)), -1, false});
    for (int t = 0; t < nT; ++t)
      if (uni(0, 9) < 6) arcs.push_back({s, nS + t, static_cast<double>(uni(3, 15)), -1, false});
  }
  for (int t = 0; t < nT; ++t)
    for (int d = 0; d < nD; ++d)
      if (uni(0, 9) < 6) arcs.push_back({nS + t, nS + nT + d, static_cast<double>(uni(3, 15)), -1, false});
  if (arcs.empty()) arcs.push_back({0, nS + nT, 10.0, -1, false});
  // Switches: an own binary, a facility binary shared by the arcs of one tail, a
  // complemented binary, or none.
  int nb = 0;
  std::vector<int> facility(static_cast<size_t>(nS + nT), -1);
  for (Arc &a : arcs) {
    const int kind = uni(0, 9);
    if (kind < 5 && nb < maxBinaries) {
      a.sw = nb++;
      a.comp = uni(0, 7) == 0;
    } else if (kind < 8) {
      int &f = facility[static_cast<size_t>(a.from)];
      if (f < 0 && nb < maxBinaries) f = nb++;
      a.sw = f;
    }
  }
  const int nx = static_cast<int>(arcs.size());
  const int n = nx + nb;
  Model m;
  kxtest::DenseLp &lp = m.lp;
  lp.sense = KX_MIN;
  lp.c.assign(static_cast<size_t>(n), 0.0);
  lp.l.assign(static_cast<size_t>(n), 0.0);
  lp.u.assign(static_cast<size_t>(n), 1.0);
  for (int k = 0; k < nx; ++k) {
    lp.c[static_cast<size_t>(k)] = uni(1, 5);
    lp.u[static_cast<size_t>(k)] = uni(0, 9) == 0 ? 1e30 : arcs[static_cast<size_t>(k)].u;
  }
  for (int b = 0; b < nb; ++b) lp.c[static_cast<size_t>(nx + b)] = uni(4, 30);
  m.types = std::string(static_cast<size_t>(nx), 'C') + std::string(static_cast<size_t>(nb), 'B');
  for (int b = 0; b < nb; ++b) m.bins.push_back(nx + b);
  auto add_row = [&](const std::vector<double> &row, char type, double rhs) {
    lp.a.push_back(row);
    lp.types += type;
    lp.b.push_back(rhs);
  };
  const std::vector<double> zero(static_cast<size_t>(n), 0.0);
  // Supply rows.
  for (int s = 0; s < nS; ++s) {
    std::vector<double> row = zero;
    for (int k = 0; k < nx; ++k)
      if (arcs[static_cast<size_t>(k)].from == s) row[static_cast<size_t>(k)] = 1.0;
    add_row(row, 'L', uni(6, 25));
  }
  // Transit rows: what comes in goes out.
  for (int t = 0; t < nT; ++t) {
    std::vector<double> row = zero;
    for (int k = 0; k < nx; ++k) {
      if (arcs[static_cast<size_t>(k)].to == nS + t) row[static_cast<size_t>(k)] = 1.0;
      if (arcs[static_cast<size_t>(k)].from == nS + t) row[static_cast<size_t>(k)] = -1.0;
    }
    add_row(row, uni(0, 3) == 0 ? 'G' : 'E', 0.0);
  }
  // Demand rows.
  for (int d = 0; d < nD; ++d) {
    std::vector<double> row = zero;
    for (int k = 0; k < nx; ++k)
      if (arcs[static_cast<size_t>(k)].to == nS + nT + d) row[static_cast<size_t>(k)] = 1.0;
    add_row(row, uni(0, 2) == 0 ? 'E' : 'G', uni(2, 12));
  }
  // Switching rows.
  for (int k = 0; k < nx; ++k) {
    const Arc &a = arcs[static_cast<size_t>(k)];
    if (a.sw < 0) continue;
    std::vector<double> row = zero;
    row[static_cast<size_t>(k)] = 1.0;
    if (a.comp) {
      row[static_cast<size_t>(nx + a.sw)] = a.u;
      add_row(row, 'L', a.u);
    } else {
      row[static_cast<size_t>(nx + a.sw)] = -a.u;
      add_row(row, 'L', 0.0);
    }
  }
  // A set row over binaries.
  if (nb >= 2 && uni(0, 3) == 0) {
    std::vector<double> row = zero;
    const int b1 = uni(0, nb - 1), b2 = (b1 + uni(1, nb - 1)) % nb;
    row[static_cast<size_t>(nx + b1)] = row[static_cast<size_t>(nx + b2)] = 1.0;
    add_row(row, 'L', 1.0);
  }
  return m;
}

// Single-node flow sets: one or two rows sum a_j x_j + sum d_k y_k (<=, >= or =) b over
// flows with their switches (own, shared, complemented, or a coefficient bound below the
// column's bound), columns with a negative or positive lower bound, binaries in the row,
// and now and then a set row over the binaries.
Model generate_snf(unsigned seed, int maxBinaries) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int nx = uni(2, 7);
  int nb = std::min(maxBinaries, uni(1, nx + 1));
  const int n = nx + nb;
  Model m;
  kxtest::DenseLp &lp = m.lp;
  // A capacity set (maximise what the flows earn less the switches) or a demand set
  // (meet a demand at least cost).
  const bool capacity = uni(0, 1) == 1;
  lp.sense = capacity ? KX_MAX : KX_MIN;
  lp.c.assign(static_cast<size_t>(n), 0.0);
  lp.l.assign(static_cast<size_t>(n), 0.0);
  lp.u.assign(static_cast<size_t>(n), 1.0);
  m.types = std::string(static_cast<size_t>(nx), 'C') + std::string(static_cast<size_t>(nb), 'B');
  for (int b = 0; b < nb; ++b) m.bins.push_back(nx + b);
  auto add_row = [&](const std::vector<double> &row, char type, double rhs) {
    lp.a.push_back(row);
    lp.types += type;
    lp.b.push_back(rhs);
  };
  const std::vector<double> zero(static_cast<size_t>(n), 0.0);
  for (int j = 0; j < nx; ++j) {
    const double u = uni(2, 12);
    lp.u[static_cast<size_t>(j)] = u;
    const int kind = uni(0, 9);
    if (kind < 7) {
      const int y = uni(0, nb - 1);
      std::vector<double> row = zero;
      row[static_cast<size_t>(j)] = 1.0;
      const double c = uni(0, 3) == 0 ? std::max(1.0, u - uni(1, 3)) : u;
      if (uni(0, 6) == 0) {
        row[static_cast<size_t>(nx + y)] = c;
        add_row(row, 'L', c);
      } else {
        row[static_cast<size_t>(nx + y)] = -c;
        add_row(row, 'L', 0.0);
      }
    } else if (kind < 9) {
      lp.l[static_cast<size_t>(j)] = uni(0, 1) ? -uni(1, 3) : uni(1, 2);
    }
    lp.c[static_cast<size_t>(j)] = capacity ? uni(1, 6) : uni(0, 3);
  }
  for (int b = 0; b < nb; ++b) lp.c[static_cast<size_t>(nx + b)] = (capacity ? -1 : 1) * uni(2, 20);
  const int rowsWanted = uni(1, 2);
  for (int q = 0; q < rowsWanted; ++q) {
    std::vector<double> row = zero;
    double in = 0.0;
    for (int j = 0; j < nx; ++j) {
      if (uni(0, 4) == 0) continue;
      double a = uni(1, 9);
      if (uni(0, 5) == 0) a += 0.5;
      // A few outflows against the inflows.
      if (uni(0, 4) == 0) a = -a;
      else in += a * lp.u[static_cast<size_t>(j)];
      row[static_cast<size_t>(j)] = a;
    }
    for (int b = 0; b < nb; ++b)
      if (uni(0, 5) == 0) row[static_cast<size_t>(nx + b)] = uni(0, 1) ? uni(1, 6) : -uni(1, 6);
    const double rhs = std::round((uni(25, 80) / 100.0) * in);
    if (capacity) add_row(row, uni(0, 4) ? 'L' : 'E', rhs);
    else add_row(row, uni(0, 4) ? 'G' : 'E', rhs);
  }
  if (nb >= 2 && uni(0, 2) == 0) {
    std::vector<double> row = zero;
    const int b1 = uni(0, nb - 1), b2 = (b1 + uni(1, nb - 1)) % nb;
    row[static_cast<size_t>(nx + b1)] = row[static_cast<size_t>(nx + b2)] = 1.0;
    add_row(row, 'L', 1.0);
  }
  return m;
}


struct Point {
  std::vector<double> y;  // binary values
  std::vector<double> x;  // an LP-optimal completion
  double obj;
};

struct Enumerated {
  std::vector<Point> feasible;
  double optimum = 1e300;
};

Enumerated enumerate(const Model &md, FlowLp &flp) {
  Enumerated e;
  const int nb = static_cast<int>(md.bins.size());
  for (long p = 0; p < (1L << nb); ++p) {
    Point pt;
    pt.y.resize(static_cast<size_t>(nb));
    for (int b = 0; b < nb; ++b) pt.y[static_cast<size_t>(b)] = (p >> b) & 1;
    if (!flp.solve(pt.y, md.lp.c, md.lp.sense, &pt.obj, &pt.x)) continue;
    if (e.feasible.empty() || (md.lp.sense == KX_MAX ? pt.obj > e.optimum : pt.obj < e.optimum)) e.optimum = pt.obj;
    e.feasible.push_back(pt);
  }
  return e;
}

using miptest::PoolRow;

double scale(const PoolRow &r) {
  double s = std::fabs(r.rhs);
  for (double a : r.val) s = std::max(s, std::fabs(a));
  return 1.0 + s;
}

std::string describe(const PoolRow &r) {
  std::string t;
  for (size_t k = 0; k < r.idx.size(); ++k) t += " " + std::to_string(r.val[k]) + "*x" + std::to_string(r.idx[k]);
  return t + " " + r.sense + " " + std::to_string(r.rhs);
}

bool in_bounds(const Model &md, const std::vector<double> &x, const std::vector<double> &lb,
               const std::vector<double> &ub) {
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] < lb[j] - 1e-7 || x[j] > ub[j] + 1e-7) return false;
  (void)md;
  return true;
}

// A cut in less-or-equal or greater-or-equal form holds on the flow polytope of every
// binary point in the bounds.
void expect_valid(const Model &md, const Enumerated &e, FlowLp &flp, const PoolRow &r, const std::vector<double> &lb,
                  const std::vector<double> &ub, unsigned seed, const char *what) {
  const int n = md.lp.cols();
  std::vector<double> c(static_cast<size_t>(n), 0.0);
  for (size_t k = 0; k < r.idx.size(); ++k) c[static_cast<size_t>(r.idx[k])] += r.val[k];
  for (const Point &p : e.feasible) {
    if (!in_bounds(md, p.x, lb, ub)) continue;
    double best = 0.0;
    if (!flp.solve(p.y, c, r.sense == 'G' ? KX_MIN : KX_MAX, &best, nullptr)) continue;
    const double v = r.sense == 'G' ? r.rhs - best : best - r.rhs;
    if (v > 1e-6 * scale(r)) {
      ADD_FAILURE() << "seed " << seed << " " << what << " cut" << describe(r) << " cuts off part of a flow polytope";
      return;
    }
  }
}

// The flow cuts of every model row on its own (both orientations of an equality) at the
// root point, each checked against every flow polytope; the number of cuts found.
int check_rows(BnbContext *ctx, const Model &md, const Enumerated &e, FlowLp &flp, unsigned seed) {
  const int n = md.lp.cols(), m = ctx->lpdata.nRows;
  KXmodel w = ctx->work_model;
  CutWorkspace work;
  if (!cut_workspace_alloc(&work, ctx, 100)) {
    cut_workspace_free(&work);
    ADD_FAILURE() << "workspace";
    return 0;
  }
  (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
  cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
  std::vector<double> lb(w->padL, w->padL + n), ub(w->padU, w->padU + n);
  std::vector<int> ci(static_cast<size_t>(n + m) + 8);
  std::vector<double> cv(ci.size());
  int found = 0;
  for (int r = 0; r < m; ++r) {
    const int sense = ctx->lpdata.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) continue;
    for (double s : {1.0, -1.0}) {
      if ((sense == BB_SENSE_L && s < 0) || (sense == BB_SENSE_G && s > 0)) continue;
      std::vector<int> idx;
      std::vector<double> val;
      for (const BbEntry &en : ctx->lpdata.rowMatrix[static_cast<size_t>(r)])
        if (lb[static_cast<size_t>(en.index)] != ub[static_cast<size_t>(en.index)]) {
          idx.push_back(en.index);
          val.push_back(s * en.value);
        }
      if (idx.empty()) continue;
      CutCandidate cand = CutCandidate();
      cand.indices = ci.data();
      cand.values = cv.data();
      int count = 0;
      FlowRowCall call{};
      call.row = r;
      call.cutLimit = 100;
      call.cutCount = &count;
      call.x = ctx->node_lp.x;
      call.work = &work;
      call.rhs = s * work.rhs[r];
      call.sense = 1;
      call.nnz = static_cast<int>(idx.size());
      call.idx = idx.data();
      call.val = val.data();
      call.minViolation = 1e-5;
      call.families = 4 | 64 | 256;
      call.slackRound = 1;
      call.cand = &cand;
      call.netRhs = 1;
      (void)flow_basis_flow_row(ctx, call);
      if (cand.sense == 0 || cand.nnz == 0) continue;
      ++found;
      PoolRow pr;
      pr.idx.assign(cand.indices, cand.indices + cand.nnz);
      pr.val.assign(cand.values, cand.values + cand.nnz);
      pr.sense = cand.sense < 0 ? 'G' : 'L';
      pr.rhs = cand.rhs;
      for (int j : pr.idx) EXPECT_LT(j, n) << "seed " << seed << ": a slack term left in the candidate";
      expect_valid(md, e, flp, pr, lb, ub, seed, cand.tag);
    }
  }
  cut_workspace_free(&work);
  return found;
}

void check_root(const Model &md, const Enumerated &e, FlowLp &flp, unsigned seed, int cutLevel, bool full,
                int *withCuts, int *rowCuts) {
  miptest::MipWork t;
  bool open = false;
  t.open_cut_root(md.lp, md.types, seed, &open);
  if (!open) return;
  BnbContext *ctx = t.ctx;
  *rowCuts += check_rows(ctx, md, e, flp, seed);
  KXmodel w = ctx->work_model;
  int cuts = 0;
  pool_get_count(w, &cuts, nullptr);
  const double lp0 = ctx->node_lp.objective;
  int added = 0, secondary = 0, status = 0, result = 0;
  (void)cut_root_cut_driver(ctx, &added, &secondary, ctx->cut_row_cap - cuts, std::max(ctx->extra_nnz, 0),
                            ctx->max_cut_pass_top, cutLevel, 0, &status, 1, 1, &result);
  ASSERT_EQ(status, 0) << "seed " << seed;
  if (result != 0) {
    EXPECT_EQ(ctx->bnb_status, 3) << "seed " << seed << " result " << result;
    return;
  }
  const int n = md.lp.cols();
  // The root bound.
  if (md.lp.sense == KX_MAX)
    EXPECT_GE(ctx->node_lp.objective, e.optimum - 1e-6 * (1.0 + std::fabs(e.optimum))) << "seed " << seed;
  else
    EXPECT_LE(ctx->node_lp.objective, e.optimum + 1e-6 * (1.0 + std::fabs(e.optimum))) << "seed " << seed;
  std::vector<double> lb(w->padL, w->padL + n), ub(w->padU, w->padU + n);
  const std::vector<PoolRow> rows = miptest::read_pool_rows(w);
  if (!rows.empty()) *withCuts += 1;
  if (env_int("KAVOR_FLOW_VALIDITY_VERBOSE", 0) > 1) {
    for (int i = 0; i < md.lp.rows(); ++i) {
      std::string t;
      for (int j = 0; j < n; ++j)
        if (md.lp.a[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0.0)
          t += " " + std::to_string(md.lp.a[static_cast<size_t>(i)][static_cast<size_t>(j)]) + "*x" + std::to_string(j);
      printf("row %d:%s %c %g  class %d\n", i, t.c_str(), md.lp.types[static_cast<size_t>(i)], md.lp.b[static_cast<size_t>(i)],
             ctx->lpdata.rowClass[static_cast<size_t>(i)]);
    }
    for (int j = 0; j < n; ++j)
      printf("x%d %c [%g,%g] c=%g lp=%g\n", j, md.types[static_cast<size_t>(j)], md.lp.l[static_cast<size_t>(j)],
             md.lp.u[static_cast<size_t>(j)], md.lp.c[static_cast<size_t>(j)], ctx->node_lp.x[j]);
  }
  if (env_int("KAVOR_FLOW_VALIDITY_VERBOSE", 0))
    printf("seed %u: root %g -> %g, optimum %g, %d pool rows\n", seed, lp0, ctx->node_lp.objective, e.optimum, static_cast<int>(rows.size()));
  bool optimalKept = false;
  for (const Point &p : e.feasible) {
    if (!in_bounds(md, p.x, lb, ub)) continue;
    if (std::fabs(p.obj - e.optimum) <= 1e-6 * (1.0 + std::fabs(e.optimum))) optimalKept = true;
    for (const PoolRow &r : rows) {
      EXPECT_LE(miptest::pool_row_violation(r, p.x), 1e-6 * scale(r))
          << "seed " << seed << " cut" << describe(r) << " cuts off a flow point of cost " << p.obj;
      if (!full) continue;
      // The largest left-hand side over the flow polytope of the binary point.
      std::vector<double> c(static_cast<size_t>(n), 0.0);
      for (size_t k = 0; k < r.idx.size(); ++k) c[static_cast<size_t>(r.idx[k])] += r.val[k];
      double best = 0.0;
      if (!flp.solve(p.y, c, r.sense == 'G' ? KX_MIN : KX_MAX, &best, nullptr)) continue;
      const double v = r.sense == 'G' ? r.rhs - best : best - r.rhs;
      EXPECT_LE(v, 1e-6 * scale(r)) << "seed " << seed << " cut" << describe(r) << " cuts off part of the flow polytope";
    }
  }
  EXPECT_TRUE(optimalKept || ctx->bnb_status == 3) << "seed " << seed << ": no optimal point survives the root";
}

double solve_with(const Model &md, int cutLevel, unsigned seed) {
  return miptest::solve_plain_mip(md.lp, md.types, cutLevel, seed);
}

}  // namespace

TEST(MipFlowValidity, RootFlowCutsHoldAtEveryFlowPointAndSolvesReachTheOptimum) {
  const int models = std::max(1, env_int("KAVOR_FLOW_VALIDITY_MODELS", 40));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_FLOW_VALIDITY_SEED", 5700));
  const int maxB = std::min(12, std::max(2, env_int("KAVOR_FLOW_VALIDITY_BINARIES", 8)));
  const int level = env_int("KAVOR_FLOW_VALIDITY_LEVEL", 4 | 64 | 256);
  const bool full = env_int("KAVOR_FLOW_VALIDITY_FULL", 0) != 0;
  int tried = 0, withCuts = 0, rowCuts = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Model md = seed % 2 ? generate_snf(seed, maxB) : generate(seed, maxB);
    FlowLp flp(md);
    const Enumerated e = enumerate(md, flp);
    if (e.feasible.empty()) continue;
    ++tried;
    check_root(md, e, flp, seed, level, full, &withCuts, &rowCuts);
    if (env_int("KAVOR_FLOW_VALIDITY_SOLVE", 1)) {
      for (int lv : {0, 4 | 64 | 256, -1})
        EXPECT_NEAR(solve_with(md, lv, seed), e.optimum, 1e-6 * (1.0 + std::fabs(e.optimum)))
            << "seed " << seed << " cut level " << lv;
    }
    if (::testing::Test::HasFailure()) break;
  }
  // The family must exercise the cuts: some roots end with pool rows, and the rows on
  // their own give flow cuts.
  EXPECT_GT(withCuts, models / 20) << withCuts << " of " << models;
  EXPECT_GT(rowCuts, models / 2) << rowCuts << " row cuts";
  if (env_int("KAVOR_FLOW_VALIDITY_VERBOSE", 0)) printf("%d of %d roots with cuts, %d row cuts\n", withCuts, models, rowCuts);
}
