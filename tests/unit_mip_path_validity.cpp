// Path-flow, balance-row demand cover, "GLB" and "WH" cuts never cut off what they must
// keep.  Seeded small models: chains of two or three flow-balance rows linked by
// continuous flows on fixed-charge arcs from suppliers to customers (demand paths), and
// three-literal covering rows y_a + y_b + p >= 1 with private binaries p over shared
// binaries linked pairwise (or along a path or a cycle).  The optimum comes from
// enumerating the binaries and solving the flow LP of each binary point with
// KXoptimize.  After the root (cut level 2 | 4, no presolve, no heuristics) every pool
// row and the root bound hold at the LP-optimal completion of every binary point in the
// root bounds, and KXsolveMIP reaches the optimum with the bits on and off.
//
// The "WH" family (knapsack rows of binaries, binaries held by one locking row, a few
// continuous columns) checks the dominance cuts as they must hold: with cut level 0x20
// on and off the solves reach the enumerated optimum, and after the root at 0x20 every
// optimal point of the enumeration satisfies every "WH" row (they are built for columns
// with a cost only) while every other row holds everywhere.
//
// KAVOR_PATH_VALIDITY_MODELS sets the number of models of each family (default 40) and
// KAVOR_PATH_VALIDITY_SEED the first seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/path_flow.h"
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
using miptest::PoolRow;

struct Builder {
  Model m;
  int n = 0;
  std::vector<std::vector<double>> rows;
  std::string types;
  std::vector<double> rhs;
  int col(char type, double lo, double up, double cost) {
    m.lp.l.push_back(lo);
    m.lp.u.push_back(up);
    m.lp.c.push_back(cost);
    m.types += type;
    if (type == 'B') m.bins.push_back(n);
    return n++;
  }
  void row(const std::vector<std::pair<int, double>> &e, char t, double b) {
    std::vector<double> r;
    for (const auto &p : e) {
      if (static_cast<int>(r.size()) <= p.first) r.resize(static_cast<size_t>(p.first) + 1, 0.0);
      r[static_cast<size_t>(p.first)] += p.second;
    }
    rows.push_back(r);
    types += t;
    rhs.push_back(b);
  }
  Model done(int sense) {
    m.lp.sense = sense;
    for (auto &r : rows) r.resize(static_cast<size_t>(n), 0.0);
    m.lp.a = rows;
    m.lp.types = types;
    m.lp.b = rhs;
    return m;
  }
};

// Suppliers feed a chain of transit nodes whose last one serves the customers; each arc
// is a flow x <= u y switched by its own binary (or a shared one, or none), and a
// switch may also supply part of a demand directly.  Then,
// with the binaries left, a structure of three-literal covering rows.
Model generate_paths(unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Builder B;
  const int nS = uni(1, 2), nT = uni(2, 3), nD = uni(1, 2);
  struct Arc {
    int from, to, x;
  };
  std::vector<Arc> arcs;
  int bins = 0;
  const int arcBinaries = uni(3, 6);
  int shared = -1;
  auto arc = [&](int from, int to) {
    const double u = uni(4, 15);
    const int x = B.col('C', 0.0, uni(0, 7) == 0 ? 1e30 : u, uni(1, 4));
    arcs.push_back({from, to, x});
    const int kind = uni(0, 9);
    int y = -1;
    if (kind < 6 && bins < arcBinaries) {
      y = B.col('B', 0.0, 1.0, uni(5, 25));
      ++bins;
    } else if (kind < 8) {
      if (shared < 0 && bins < arcBinaries) shared = B.col('B', 0.0, 1.0, uni(5, 25)), ++bins;
      y = shared;
    }
    if (y >= 0) B.row({{x, 1.0}, {y, -u}}, 'L', 0.0);
  };
  // Nodes: suppliers 0..nS-1, transit nS..nS+nT-1 (a chain), customers after.
  for (int s = 0; s < nS; ++s) {
    arc(s, nS);
    if (uni(0, 3) == 0) arc(s, nS + nT + uni(0, nD - 1));
  }
  for (int t = 0; t + 1 < nT; ++t) {
    arc(nS + t, nS + t + 1);
    if (uni(0, 2) == 0) arc(nS + t, nS + t + 1);
  }
  for (int d = 0; d < nD; ++d) arc(nS + nT - 1, nS + nT + d);
  for (int s = 0; s < nS; ++s) {
    std::vector<std::pair<int, double>> e;
    for (const Arc &a : arcs)
      if (a.from == s) e.emplace_back(a.x, 1.0);
    B.row(e, 'L', uni(10, 30));
  }
  for (int t = 0; t < nT; ++t) {
    std::vector<std::pair<int, double>> e;
    for (const Arc &a : arcs) {
      if (a.to == nS + t) e.emplace_back(a.x, 1.0);
      if (a.from == nS + t) e.emplace_back(a.x, -1.0);
    }
    B.row(e, 'E', 0.0);
  }
  for (int d = 0; d < nD; ++d) {
    std::vector<std::pair<int, double>> e;
    for (const Arc &a : arcs)
      if (a.to == nS + nT + d) e.emplace_back(a.x, 1.0);
    // Now and then a switch of an arc also supplies part of the demand itself, so that
    // a binary is a term of the balance rows beside its literal's share.
    if (!B.m.bins.empty() && uni(0, 2) == 0) e.emplace_back(B.m.bins[static_cast<size_t>(uni(0, static_cast<int>(B.m.bins.size()) - 1))], uni(1, 4));
    B.row(e, uni(0, 1) ? 'E' : 'G', uni(3, 12));
  }
  // Covering rows over q shared binaries: all pairs, a path or a cycle.
  const int room = 12 - bins;
  if (room >= 6 && uni(0, 2) != 0) {
    const int q = room >= 8 && uni(0, 2) == 0 ? 4 : 3;
    std::vector<int> sh;
    for (int k = 0; k < q; ++k) sh.push_back(B.col('B', 0.0, 1.0, uni(3, 9)));
    std::vector<std::pair<int, int>> pairs;
    const int shape = uni(0, 3);
    if (shape <= 1 || q == 3) {
      for (int a = 0; a < q; ++a)
        for (int b = a + 1; b < q; ++b) pairs.emplace_back(a, b);
    } else {
      for (int a = 0; a + 1 < q; ++a) pairs.emplace_back(a, a + 1);
      if (shape == 3) pairs.emplace_back(q - 1, 0);
    }
    std::vector<bool> comp(static_cast<size_t>(q));
    for (int k = 0; k < q; ++k) comp[static_cast<size_t>(k)] = uni(0, 4) == 0;
    for (const auto &pr : pairs) {
      if (B.m.bins.size() >= 12) break;
      const int p = B.col('B', 0.0, 1.0, uni(2, 8));
      double b = 1.0;
      std::vector<std::pair<int, double>> e{{p, 1.0}};
      for (int k : {pr.first, pr.second}) {
        if (comp[static_cast<size_t>(k)]) {
          e.emplace_back(sh[static_cast<size_t>(k)], -1.0);
          b -= 1.0;
        } else {
          e.emplace_back(sh[static_cast<size_t>(k)], 1.0);
        }
      }
      B.row(e, 'G', b);
    }
  }
  return B.done(KX_MIN);
}

// Knapsack rows of binaries that only that row needs, binaries in two rows, and a few
// continuous columns in the rows.
Model generate_wh(unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Builder B;
  const int nr = uni(1, 3);
  std::vector<std::vector<int>> members(static_cast<size_t>(nr));
  for (int r = 0; r < nr; ++r) {
    const int k = uni(2, 4);
    for (int q = 0; q < k && B.n < 11; ++q) members[static_cast<size_t>(r)].push_back(B.col('B', 0.0, 1.0, uni(1, 12)));
  }
  for (int r = 0; r < nr; ++r) {
    std::vector<std::pair<int, double>> e;
    double total = 0.0;
    for (int j : members[static_cast<size_t>(r)]) {
      const double w = uni(2, 9);
      e.emplace_back(j, w);
      total += w;
    }
    // Now and then a binary of another row, or a continuous column.
    if (r > 0 && uni(0, 2) == 0 && !members[0].empty()) {
      const double w = uni(2, 6);
      e.emplace_back(members[0][0], w);
      total += w;
    }
    if (uni(0, 3) == 0) {
      const int c = B.col('C', 0.0, uni(1, 4), uni(2, 10));
      e.emplace_back(c, uni(1, 3));
    }
    B.row(e, 'G', std::max(1.0, std::round(total * uni(30, 70) / 100.0)));
  }
  return B.done(KX_MIN);
}

struct Point {
  std::vector<double> y, x;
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
    if (pt.obj < e.optimum) e.optimum = pt.obj;
    e.feasible.push_back(pt);
  }
  return e;
}

double scale(const PoolRow &r) {
  double s = std::fabs(r.rhs);
  for (double a : r.val) s = std::max(s, std::fabs(a));
  return 1.0 + s;
}

std::string describe(const PoolRow &r) {
  std::string t;
  for (size_t k = 0; k < r.idx.size(); ++k) t += " " + std::to_string(r.val[k]) + "*x" + std::to_string(r.idx[k]);
  return t + " " + r.sense + " " + std::to_string(r.rhs) + " class " + std::to_string(r.cls);
}

bool in_bounds(const std::vector<double> &x, const std::vector<double> &lb, const std::vector<double> &ub) {
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] < lb[j] - 1e-7 || x[j] > ub[j] + 1e-7) return false;
  return true;
}

bool near_opt(double v, double opt) { return std::fabs(v - opt) <= 1e-6 * (1.0 + std::fabs(opt)); }

struct RootCounts {
  int withCuts = 0, flop = 0, cofr = 0, glb = 0, wh = 0;
};

// The root cut rounds at cutLevel; every pool row but the "WH" ones holds at every
// enumerated point in the root bounds, and some optimal point satisfies every row.
void check_root(const Model &md, const Enumerated &e, unsigned seed, int cutLevel, RootCounts *counts) {
  miptest::MipWork t;
  bool open = false;
  t.open_cut_root(md.lp, md.types, seed, &open);
  if (!open) return;
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  int cuts = 0;
  pool_get_count(w, &cuts, nullptr);
  int added = 0, secondary = 0, status = 0, result = 0;
  // The enumeration heuristic's rows cut off enumerated points by design: the checks
  // below are about the cut separators.
  ctx->enum_heu_mode = 0;
  (void)cut_root_cut_driver(ctx, &added, &secondary, ctx->cut_row_cap - cuts, std::max(ctx->extra_nnz, 0),
                            ctx->max_cut_pass_top, cutLevel, 0, &status, 1, 1, &result);
  ASSERT_EQ(status, 0) << "seed " << seed;
  if (result != 0) {
    EXPECT_EQ(ctx->bnb_status, 3) << "seed " << seed << " result " << result;
    return;
  }
  EXPECT_LE(ctx->node_lp.objective, e.optimum + 1e-6 * (1.0 + std::fabs(e.optimum))) << "seed " << seed;
  const int n = md.lp.cols();
  std::vector<double> lb(w->padL, w->padL + n), ub(w->padU, w->padU + n);
  const std::vector<PoolRow> rows = miptest::read_pool_rows(w);
  if (!rows.empty()) ++counts->withCuts;
  for (const PoolRow &r : rows) {
    counts->flop += r.cls == CUT_CLASS_FLOP;
    counts->cofr += r.cls == CUT_CLASS_COFR;
    counts->glb += r.cls == CUT_CLASS_GLB;
    counts->wh += r.cls == CUT_CLASS_WH;
  }
  bool optimalKept = false;
  for (const Point &p : e.feasible) {
    const bool inside = in_bounds(p.x, lb, ub);
    bool all = inside;
    for (const PoolRow &r : rows) {
      const bool holds = miptest::pool_row_violation(r, p.x) <= 1e-6 * scale(r);
      if (!holds) all = false;
      if (r.cls == CUT_CLASS_WH || !inside) continue;
      EXPECT_TRUE(holds) << "seed " << seed << " cut" << describe(r) << " cuts off a point of cost " << p.obj;
    }
    if (all && near_opt(p.obj, e.optimum)) optimalKept = true;
    // The dominance cuts are built for columns with a cost: every optimum meets them.
    if (inside && near_opt(p.obj, e.optimum)) {
      for (const PoolRow &r : rows) {
        if (r.cls != CUT_CLASS_WH) continue;
        EXPECT_LE(miptest::pool_row_violation(r, p.x), 1e-6 * scale(r))
            << "seed " << seed << " dominance cut" << describe(r) << " cuts off an optimum";
      }
    }
  }
  EXPECT_TRUE(optimalKept || ctx->bnb_status == 3) << "seed " << seed << ": no optimal point survives the root";
}

// The model with continuous columns in no row added, so that its rows are short next to
// the column count (the driver leaves rows of n / 20 entries or more alone).
Model padded(const Model &md, int extra) {
  Model p = md;
  for (int k = 0; k < extra; ++k) {
    p.lp.c.push_back(0.0);
    p.lp.l.push_back(0.0);
    p.lp.u.push_back(1.0);
    p.types += 'C';
    for (auto &r : p.lp.a) r.push_back(0.0);
  }
  return p;
}

// The path-flow driver called on its own over every row of the root, as the root runs it
// (depth 0) or as a tree node does (depth 1: the second look at rows refused for their
// class or length): the number of pool rows it added, each checked at every enumerated
// point in the root bounds.
int direct_driver(const Model &md0, const Enumerated &e, unsigned seed, int aggLimit, int depth = 0) {
  const Model md = padded(md0, 20 * md0.lp.cols());
  miptest::MipWork t;
  t.run_root(md.lp, md.types);
  if (::testing::Test::HasFatalFailure()) return 0;
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  CutWorkspace work;
  if (!cut_workspace_alloc(&work, ctx, 100)) {
    cut_workspace_free(&work);
    ADD_FAILURE() << "workspace";
    return 0;
  }
  (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
  cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
  const int n = md.lp.cols(), m = ctx->lpdata.nRows;
  std::vector<int> ci(static_cast<size_t>(n + m) + 8);
  std::vector<double> cv(ci.size());
  CutCandidate cand = CutCandidate();
  cand.indices = ci.data();
  cand.values = cv.data();
  int before = 0;
  pool_get_count(w, &before, nullptr);
  int count = 0, status = 0;
  const int savedDepth = ctx->cut_node_depth;
  ctx->cut_node_depth = depth;
  (void)sep_path_flow_cuts(ctx, 0, m, 100, &count, 0, 4, aggLimit, 1e-4, 1e-4, nullptr, &work, ctx->node_lp.x, &cand,
                           &status);
  ctx->cut_node_depth = savedDepth;
  EXPECT_EQ(status, 0);
  cut_workspace_free(&work);
  std::vector<double> lb(w->padL, w->padL + n), ub(w->padU, w->padU + n);
  const std::vector<PoolRow> rows = miptest::read_pool_rows(w);
  for (const Point &p0 : e.feasible) {
    Point p = p0;
    p.x.resize(static_cast<size_t>(n), 0.0);
    if (!in_bounds(p.x, lb, ub)) continue;
    for (size_t k = static_cast<size_t>(before); k < rows.size(); ++k)
      EXPECT_LE(miptest::pool_row_violation(rows[k], p.x), 1e-6 * scale(rows[k]))
          << "seed " << seed << " cut" << describe(rows[k]) << " cuts off a point of cost " << p.obj;
  }
  return static_cast<int>(rows.size()) - before;
}

}  // namespace

TEST(MipPathValidity, PathDriverCutsHoldAndLimitZeroGivesNone) {
  const int models = std::max(1, env_int("KAVOR_PATH_VALIDITY_MODELS", 40));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_PATH_VALIDITY_SEED", 7100));
  int tried = 0, added = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Model md = generate_paths(seed);
    FlowLp flp(md);
    const Enumerated e = enumerate(md, flp);
    if (e.feasible.empty()) continue;
    ++tried;
    added += direct_driver(md, e, seed, -1);
    (void)direct_driver(md, e, seed, 3, 1);
    EXPECT_EQ(direct_driver(md, e, seed, 0), 0) << "seed " << seed << ": aggregation limit 0";
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(added, 0) << "the driver adds no cut over " << tried << " models";
  if (env_int("KAVOR_PATH_VALIDITY_VERBOSE", 0)) printf("path driver: %d cuts over %d models\n", added, tried);
}

TEST(MipPathValidity, RootCutsHoldOnChainedBalanceRowsAndCoveringRows) {
  const int models = std::max(1, env_int("KAVOR_PATH_VALIDITY_MODELS", 40));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_PATH_VALIDITY_SEED", 7100));
  RootCounts counts;
  int tried = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Model md = generate_paths(seed);
    FlowLp flp(md);
    const Enumerated e = enumerate(md, flp);
    if (e.feasible.empty()) continue;
    ++tried;
    check_root(md, e, seed, 2 | 4, &counts);
    for (int lv : {0, 2 | 4, -1})
      EXPECT_NEAR(miptest::solve_plain_mip(md.lp, md.types, lv, seed), e.optimum, 1e-6 * (1.0 + std::fabs(e.optimum)))
          << "seed " << seed << " cut level " << lv;
    if (::testing::Test::HasFailure()) break;
  }
  // The family reaches the separators.
  EXPECT_GT(counts.withCuts, models / 10);
  EXPECT_GT(counts.glb + counts.flop + counts.cofr, 0);
  if (env_int("KAVOR_PATH_VALIDITY_VERBOSE", 0))
    printf("%d roots with cuts; FLOP %d, COFR %d, GLB %d\n", counts.withCuts, counts.flop, counts.cofr, counts.glb);
}

TEST(MipPathValidity, DominanceCutsKeepAnOptimum) {
  const int models = std::max(1, env_int("KAVOR_PATH_VALIDITY_MODELS", 40));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_PATH_VALIDITY_SEED", 7100));
  RootCounts counts;
  int tried = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Model md = generate_wh(seed);
    FlowLp flp(md);
    const Enumerated e = enumerate(md, flp);
    if (e.feasible.empty()) continue;
    ++tried;
    check_root(md, e, seed, 0x20, &counts);
    for (int lv : {0, 0x20})
      EXPECT_NEAR(miptest::solve_plain_mip(md.lp, md.types, lv, seed), e.optimum, 1e-6 * (1.0 + std::fabs(e.optimum)))
          << "seed " << seed << " cut level " << lv;
    if (::testing::Test::HasFailure()) break;
  }
  if (env_int("KAVOR_PATH_VALIDITY_VERBOSE", 0)) printf("%d roots with cuts; WH %d\n", counts.withCuts, counts.wh);
}
