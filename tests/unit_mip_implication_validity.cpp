// Implication-family cuts never cut off a solution.  A seeded family of small mixed
// models (at most 10 binaries, six or more beside continuous flows: plants serving customers, rows
// bounded by several binaries, demand rows over flows with variable upper bounds,
// cardinality rows over the switches of flows, columns with several variable lower
// bounds, rows of flows beside binaries with large coefficients) is solved by enumerating the binaries
// and solving the continuous LP of each point with KXoptimize.  After the root cut
// rounds with cut level 4 | 0x20 | 0x200 (no heuristics, no presolve), every pool row
// and the root bounds hold at an optimal point and at the LP-optimal completion of
// every feasible binary point in the root bounds; KXsolveMIP reaches the enumerated
// optimum with the bits on and off.  KAVOR_IMPL_VALIDITY_MODELS sets the number of
// models (default 100), KAVOR_IMPL_VALIDITY_SEED the first seed.  Two more kinds: a
// capacity column covering flows whose switches lie in one GUB, and a cardinality row over
// switches of flows that an integer column bounds (x <= u c), and a cardinality row over
// switches of flows that serve demands beside other supply (equality demands also
// written negated), and rows in which a
// binary's costly value needs several columns to give up room together.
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
#include "mip/cuts/cut_rounds.h"
#include "unit_mip_support.h"

namespace {

constexpr int kLevel = 4 | 0x20 | 0x200;

int env_int(const char *name, int fallback) {
  const char *v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

struct Family {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<int> bins;  // the integer columns (binaries and small general integers)
};

Family generate(unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Family f;
  kxtest::DenseLp &lp = f.lp;
  lp.sense = KX_MIN;
  auto col = [&](char type, double lo, double up, double cost) {
    const int j = static_cast<int>(lp.c.size());
    lp.c.push_back(cost);
    lp.l.push_back(lo);
    lp.u.push_back(up);
    f.types += type;
    for (auto &row : lp.a) row.push_back(0.0);
    if (type == 'B' || type == 'I') f.bins.push_back(j);
    return j;
  };
  auto row = [&](char type, double rhs) {
    lp.a.emplace_back(lp.c.size(), 0.0);
    lp.types += type;
    lp.b.push_back(rhs);
    return static_cast<int>(lp.a.size()) - 1;
  };
  auto set = [&](int r, int j, double v) { lp.a[static_cast<size_t>(r)][static_cast<size_t>(j)] = v; };
  switch (uni(0, 9)) {
    case 0: {  // plants serving customers, capacity rows sum_j d_j x_ij <= K_i y_i
      const int P = uni(2, 4), C = uni(2, 4);
      std::vector<int> y(static_cast<size_t>(P));
      for (int i = 0; i < P; ++i) y[static_cast<size_t>(i)] = col('B', 0, 1, uni(5, 20));
      std::vector<std::vector<int>> x(static_cast<size_t>(P), std::vector<int>(static_cast<size_t>(C)));
      for (int i = 0; i < P; ++i)
        for (int j = 0; j < C; ++j) x[static_cast<size_t>(i)][static_cast<size_t>(j)] = col('C', 0, 1, uni(1, 9));
      std::vector<int> d(static_cast<size_t>(C));
      for (int j = 0; j < C; ++j) {
        d[static_cast<size_t>(j)] = uni(1, 4);
        const int r = row(uni(0, 2) ? 'E' : 'G', 1.0);
        for (int i = 0; i < P; ++i) set(r, x[static_cast<size_t>(i)][static_cast<size_t>(j)], 1.0);
      }
      const bool unit = uni(0, 1);
      for (int i = 0; i < P; ++i) {
        int total = 0;
        const int r = row('L', 0.0);
        for (int j = 0; j < C; ++j) {
          const int w = unit ? 1 : d[static_cast<size_t>(j)];
          set(r, x[static_cast<size_t>(i)][static_cast<size_t>(j)], w);
          total += w;
        }
        set(r, y[static_cast<size_t>(i)], -uni(std::max(1, total / 2), total));
      }
      break;
    }
    case 1: {  // flows bounded by several binaries: sum x <= sum_k u_k y_k, demand sum x >= D
      const int K = uni(2, 5), F = uni(2, 4);
      std::vector<int> y, x;
      for (int k = 0; k < K; ++k) y.push_back(col('B', 0, 1, uni(3, 12)));
      for (int q = 0; q < F; ++q) x.push_back(col('C', 0, uni(2, 6), uni(0, 3)));
      const int r = row('L', 0.0);
      for (int q : x) set(r, q, 1.0);
      for (int k : y) set(r, k, -uni(1, 5));
      const int dr = row('G', uni(2, 6));
      for (int q : x) set(dr, q, 1.0);
      if (uni(0, 1)) {  // a pair of the binaries that may not both be on
        const int p = row('L', 1.0);
        set(p, y[0], 1.0), set(p, y[1], 1.0);
      }
      break;
    }
    case 2: {  // demand rows over flows with variable upper bounds x_j <= u_j y_j
      const int F = uni(3, 7);
      std::vector<int> y, x;
      for (int q = 0; q < F; ++q) {
        y.push_back(col('B', 0, 1, uni(2, 10)));
        x.push_back(col('C', 0, uni(1, 6), uni(0, 4)));
        const int vb = row('L', 0.0);
        set(vb, x.back(), 1.0);
        set(vb, y.back(), -lp.u[static_cast<size_t>(x.back())]);
      }
      double cap = 0.0;
      for (int q : x) cap += lp.u[static_cast<size_t>(q)];
      const int dr = row(uni(0, 2) ? 'G' : 'E', std::floor(cap * uni(30, 70) / 100.0));
      for (int q : x) set(dr, q, 1.0);
      if (uni(0, 1) && F > 3) {  // a second demand over some flows
        const int d2 = row('G', uni(1, 3));
        for (int q = 0; q < F; q += 2) set(d2, x[static_cast<size_t>(q)], 1.0);
      }
      break;
    }
    case 4: {  // columns with several variable lower bounds x >= tau_i y_i
      const int X = uni(1, 2);
      std::vector<int> y;
      for (int k = 0; k < uni(3, 5); ++k) y.push_back(col('B', 0, 1, -uni(1, 8)));
      for (int q = 0; q < X; ++q) {
        const int x = col('C', 0, 10, uni(1, 3));
        for (int k : y) {
          if (uni(0, 3) == 0) continue;
          const int r = row('G', 0.0);
          set(r, x, 1.0);
          set(r, k, -uni(1, 9));
        }
      }
      const int cover = row('G', 1.0);
      for (int k : y) set(cover, k, 1.0);
      break;
    }
    case 5: {  // rows of flows beside binaries with large coefficients
      std::vector<int> y, x;
      for (int k = 0; k < uni(2, 4); ++k) y.push_back(col('B', 0, 1, -uni(2, 9)));
      for (int q = 0; q < uni(1, 3); ++q) x.push_back(col('C', 0, uni(2, 6), -uni(1, 4)));
      for (int rr = uni(1, 2); rr > 0; --rr) {
        double cap = 0.0;
        const int r = row('L', 0.0);
        for (int q : x) {
          const double a = uni(1, 3) * (uni(0, 4) == 0 ? -1.0 : 1.0);
          set(r, q, a);
          if (a > 0) cap += a * lp.u[static_cast<size_t>(q)];
        }
        for (int k : y) set(r, k, uni(0, 2) == 0 ? 0.0 : uni(3, 12));
        lp.b[static_cast<size_t>(r)] = std::floor(cap * uni(40, 90) / 100.0) + uni(2, 8);
      }
      break;
    }
    case 6: {  // a capacity column covering flows whose switches lie in one GUB
      const int F = uni(3, 5);
      std::vector<int> y, x;
      const double capUp = uni(3, 10);
      const int capCol = col('C', 0, capUp, uni(1, 3));
      for (int q = 0; q < F; ++q) {
        y.push_back(col('B', 0, 1, -uni(1, 6)));
        x.push_back(col('C', 0, uni(2, 8), -uni(1, 4)));
        const int vb = row('L', 0.0);
        set(vb, x.back(), 1.0);
        set(vb, y.back(), -lp.u[static_cast<size_t>(x.back())]);
      }
      const int gub = row('L', 1.0);
      for (int k : y) set(gub, k, 1.0);
      // The capacity is the flows' sum (plus a constant), or bounds it from above.
      const int cap = row(uni(0, 2) ? 'E' : 'L', -uni(0, 2));
      for (int q : x) set(cap, q, uni(1, 2));
      set(cap, capCol, -1.0);
      if (uni(0, 1)) {  // a second row over the same capacity column
        const int c2 = row('L', -uni(0, 3));
        for (int q = 0; q < F; q += 2) set(c2, x[static_cast<size_t>(q)], 1.0);
        set(c2, capCol, -1.0);
      }
      break;
    }
    case 7: {  // a cardinality row over switches of flows that an integer column bounds
      const int F = uni(4, 7);
      std::vector<int> y, x;
      const int cCol = col('I', 0, uni(1, 3), uni(1, 4));
      for (int q = 0; q < F; ++q) {
        y.push_back(col('B', 0, 1, uni(0, 4)));
        x.push_back(col('C', 0, uni(3, 10), -uni(1, 5)));
        const int vb = row('L', 0.0);
        set(vb, x.back(), 1.0);
        set(vb, y.back(), -lp.u[static_cast<size_t>(x.back())]);
        const int tie = row('L', 0.0);  // x <= u c
        set(tie, x.back(), 1.0);
        set(tie, cCol, -uni(1, 5));
      }
      const int card = row('L', uni(2, F - 2));
      for (int k : y) set(card, k, 1.0);
      break;
    }
    case 8: {  // a cardinality row over switches of flows that serve demands beside other supply
      const int F = uni(5, 7);
      std::vector<int> y;
      for (int q = 0; q < F; ++q) {
        y.push_back(col('B', 0, 1, uni(1, 6)));
        const int x = col('C', 0, uni(3, 10), uni(0, 2));
        const int z = col('C', 0, uni(5, 12), uni(3, 9));
        const int vb = row('L', 0.0);
        set(vb, x, 1.0);
        set(vb, y.back(), -lp.u[static_cast<size_t>(x)]);
        const int dem = row(uni(0, 3) ? 'G' : 'E', uni(2, 5));
        set(dem, x, uni(1, 2));
        set(dem, z, 1.0);
      }
      const int card = row('L', uni(2, F - 3));
      for (int k : y) set(card, k, 1.0);
      if (uni(0, 1))  // equality demands written on their negative side: -(a x + z) = -d
        for (size_t r = 0; r < lp.types.size(); ++r)
          if (lp.types[r] == 'E') {
            for (double &a : lp.a[r]) a = -a;
            lp.b[r] = -lp.b[r];
          }
      break;
    }
    case 9: {  // rows in which a binary's costly value needs several columns to give room
      std::vector<int> y, x;
      for (int k = 0; k < uni(2, 4); ++k) y.push_back(col('B', 0, 1, -uni(4, 12)));
      for (int q = 0; q < uni(2, 4); ++q) x.push_back(col('C', 0, uni(1, 4), uni(1, 3)));
      for (int rr = uni(1, 2); rr > 0; --rr) {
        double room = 0.0;
        const int r = row('L', 0.0);
        for (int q : x) {
          const double a = -uni(1, 2);
          set(r, q, a);
          room -= a * lp.u[static_cast<size_t>(q)];
        }
        int big = 0;
        for (int k : y)
          if (uni(0, 2)) set(r, k, uni(2, 3 + static_cast<int>(room))), ++big;
        if (big == 0) set(r, y[0], uni(2, 3 + static_cast<int>(room)));
        lp.b[static_cast<size_t>(r)] = uni(0, 2);
      }
      break;
    }
    default: {  // cardinality rows over switches of flows, a capacity column covering them
      const int F = uni(3, 8);
      std::vector<int> y, x;
      const int capCol = col('C', 0, uni(4, 12), uni(1, 3));
      for (int q = 0; q < F; ++q) {
        y.push_back(col('B', 0, 1, uni(1, 6)));
        x.push_back(col('C', 0, uni(1, 5), -uni(1, 5)));
        const int vb = row('L', 0.0);
        set(vb, x.back(), 1.0);
        set(vb, y.back(), -lp.u[static_cast<size_t>(x.back())]);
      }
      const int card = row('L', uni(1, F - 1));
      for (int k : y) set(card, k, 1.0);
      const int cover = row('L', 0.0);  // sum x <= capacity column
      for (int q : x) set(cover, q, 1.0);
      set(cover, capCol, -1.0);
      if (uni(0, 1)) {
        const int c2 = row('G', 1.0);
        for (int q = 0; q < F; q += 2) set(c2, y[static_cast<size_t>(q)], 1.0);
      }
      break;
    }
  }
  // The solve runs no cut rounds on models of at most five binaries: binaries of cost 1
  // in no row fill the model up to six.
  while (std::count(f.types.begin(), f.types.end(), 'B') < 6) col('B', 0, 1, 1.0);
  return f;
}

struct Point {
  std::vector<double> x;
  double obj = 0.0;
};

struct Enumerated {
  std::vector<Point> feasible;  // LP-optimal completion of every feasible binary point
  double optimum = 1e300;
};

// The continuous LP of one binary point (binaries moved into the right-hand sides),
// solved from scratch: false when it is infeasible.
bool complete(KXenv env, const Family &f, const std::vector<double> &bin, Point *pt) {
  const kxtest::DenseLp &lp = f.lp;
  const int n = lp.cols();
  std::vector<int> isBin(static_cast<size_t>(n), -1);
  for (size_t k = 0; k < f.bins.size(); ++k) isBin[static_cast<size_t>(f.bins[k])] = static_cast<int>(k);
  kxtest::DenseLp sub;
  sub.sense = lp.sense;
  std::vector<int> cont;
  double fixedCost = 0.0;
  for (int j = 0; j < n; ++j) {
    if (isBin[static_cast<size_t>(j)] >= 0) {
      fixedCost += lp.c[static_cast<size_t>(j)] * bin[static_cast<size_t>(isBin[static_cast<size_t>(j)])];
      continue;
    }
    cont.push_back(j);
    sub.c.push_back(lp.c[static_cast<size_t>(j)]);
    sub.l.push_back(lp.l[static_cast<size_t>(j)]);
    sub.u.push_back(lp.u[static_cast<size_t>(j)]);
  }
  for (int i = 0; i < lp.rows(); ++i) {
    double b = lp.b[static_cast<size_t>(i)];
    std::vector<double> row;
    for (int j = 0; j < n; ++j) {
      const double a = lp.a[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (isBin[static_cast<size_t>(j)] >= 0) b -= a * bin[static_cast<size_t>(isBin[static_cast<size_t>(j)])];
      else row.push_back(a);
    }
    sub.a.push_back(row);
    sub.b.push_back(b);
    sub.types += lp.types[static_cast<size_t>(i)];
  }
  int err = 0;
  KXmodel model = KXcreateModel(env, &err);
  EXPECT_NE(model, nullptr);
  if (!model) return false;
  EXPECT_EQ(kxtest::load(model, sub), 0);
  int status = 0;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  std::vector<double> xc(cont.size());
  const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
  if (optimal) {
    EXPECT_EQ(KXgetPrimalSolution(model, xc.data()), 0);
    EXPECT_EQ(KXgetObjective(model, &pt->obj), 0);
  }
  KXdeleteModel(&model);
  if (!optimal) return false;
  pt->obj += fixedCost;
  pt->x.assign(static_cast<size_t>(n), 0.0);
  for (size_t q = 0; q < cont.size(); ++q) pt->x[static_cast<size_t>(cont[q])] = xc[q];
  for (size_t k = 0; k < f.bins.size(); ++k) pt->x[static_cast<size_t>(f.bins[k])] = bin[k];
  return true;
}

Enumerated enumerate(const Family &f) {
  Enumerated e;
  ::EnvModel em;
  // Every point of the integer columns' box (binaries and small general integers).
  const int B = static_cast<int>(f.bins.size());
  std::vector<double> bin(static_cast<size_t>(B));
  long points = 1;
  for (int k = 0; k < B; ++k) {
    const size_t j = static_cast<size_t>(f.bins[static_cast<size_t>(k)]);
    points *= static_cast<long>(f.lp.u[j] - f.lp.l[j]) + 1;
  }
  for (long p = 0; p < points; ++p) {
    long q = p;
    for (int k = 0; k < B; ++k) {
      const size_t j = static_cast<size_t>(f.bins[static_cast<size_t>(k)]);
      const long span = static_cast<long>(f.lp.u[j] - f.lp.l[j]) + 1;
      bin[static_cast<size_t>(k)] = f.lp.l[j] + static_cast<double>(q % span);
      q /= span;
    }
    Point pt;
    if (!complete(em.env, f, bin, &pt)) continue;
    e.optimum = std::min(e.optimum, pt.obj);
    e.feasible.push_back(pt);
  }
  return e;
}

using miptest::PoolRow;

std::string describe(const PoolRow &r, const std::vector<double> &x) {
  std::string t;
  for (size_t k = 0; k < r.idx.size(); ++k) t += " " + std::to_string(r.val[k]) + "*x" + std::to_string(r.idx[k]);
  t += std::string(" ") + r.sense + " " + std::to_string(r.rhs) + " at";
  for (double v : x) t += " " + std::to_string(v);
  return t;
}

bool in_bounds(const std::vector<double> &x, const double *lb, const double *ub) {
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] < lb[j] - 1e-6 || x[j] > ub[j] + 1e-6) return false;
  return true;
}

// The root with its cut rounds as the MIP driver runs it; then the checks of the pool
// and the root bounds.
void check_root(const Family &f, const Enumerated &e, unsigned seed, int *withCuts) {
  miptest::MipWork t;
  bool open = false;
  t.open_cut_root(f.lp, f.types, seed, &open);
  if (!open) return;
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  int cuts = 0;
  pool_get_count(w, &cuts, nullptr);
  const int room = ctx->cut_row_cap - cuts;
  int added = 0, secondary = 0, status = 0, result = 0;
  // The enumeration heuristic's rows cut off enumerated points by design: the checks
  // below are about the cut separators.
  ctx->enum_heu_mode = 0;
  (void)cut_root_cut_driver(ctx, &added, &secondary, room, std::max(ctx->extra_nnz, 0), ctx->max_cut_pass_top,
                            kLevel, 0, &status, 1, 1, &result);
  ASSERT_EQ(status, 0) << "seed " << seed;
  if (result != 0) {
    EXPECT_TRUE(ctx->bnb_status == 3 && std::fabs(ctx->incumbent_obj - e.optimum) <= 1e-6)
        << "seed " << seed << " result " << result;
    return;
  }
  const std::vector<PoolRow> rows = miptest::read_pool_rows(w);
  if (!rows.empty()) *withCuts += 1;
  const double *lb = w->padL, *ub = w->padU;
  bool optimumKept = false;
  for (const Point &p : e.feasible) {
    const bool optimal = p.obj <= e.optimum + 1e-6;
    const bool inside = in_bounds(p.x, lb, ub);
    // An optimal point lies in the root bounds; any point there satisfies every cut
    // outside the objective class and the dominance ("WH") class, which hold for the
    // optimisation problem only: some optimal point must meet those.
    bool all = inside;
    for (size_t k = 0; k < rows.size() && inside; ++k) {
      const double v = miptest::pool_row_violation(rows[k], p.x);
      if (rows[k].cls == CUT_CLASS_OBJ || rows[k].cls == CUT_CLASS_WH) {
        all = all && v <= 1e-6;
        continue;
      }
      EXPECT_LE(v, 1e-6) << "seed " << seed << " cut " << k << " class " << rows[k].cls
                         << " cuts off a feasible point:" << describe(rows[k], p.x);
      all = all && v <= 1e-6;
    }
    if (optimal && all) optimumKept = true;
  }
  EXPECT_TRUE(optimumKept) << "seed " << seed << ": no optimal point survives the root";
}

double solve_with(const Family &f, int cutLevel, unsigned seed) {
  return miptest::solve_plain_mip(f.lp, f.types, cutLevel, seed);
}

}  // namespace

TEST(MipImplicationValidity, RootCutsHoldAtEveryCompletionAndSolvesReachTheOptimum) {
  const int models = std::max(1, env_int("KAVOR_IMPL_VALIDITY_MODELS", 100));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_IMPL_VALIDITY_SEED", 6400));
  int tried = 0, withCuts = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Family f = generate(seed);
    const Enumerated e = enumerate(f);
    if (e.feasible.empty()) continue;
    ++tried;
    check_root(f, e, seed, &withCuts);
    for (int level : {0, kLevel, -1})
      EXPECT_NEAR(solve_with(f, level, seed), e.optimum, 1e-6) << "seed " << seed << " cut level " << level;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(withCuts, models / 10) << withCuts << " of " << models;
}
