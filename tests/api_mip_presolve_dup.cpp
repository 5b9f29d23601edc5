// Parallel columns and rows through KXsolveMIP: the 'dcp' and 'drp' lines of the
// presolve log, a generated model of duplicated columns and rows, contradicting
// parallel rows found in presolve, and a seeded family with planted parallel columns
// and rows whose optima agree with the solve without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using mipfam::feasible;
using mipfam::Lcg;
using mipfam::solve_at;
using mipfam::LogLine;

namespace {

// The change that the first line with the tag made to the line before it (rows,
// columns); false when there is no such line.
bool first_step(const std::vector<LogLine> &t, const char *tag, int *dRows, int *dCols) {
  for (size_t k = 1; k < t.size(); ++k)
    if (t[k].tag == tag) {
      *dRows = t[k - 1].rows - t[k].rows;
      *dCols = t[k - 1].cols - t[k].cols;
      return true;
    }
  return false;
}

bool optimal(int s) { return s == KX_STATUS_OPTIMAL; }

}  // namespace

// max x1 + x2 + 2z over x1 + x2 + z <= 4 written twice: 7 at z = 3, x1 + x2 = 1.
TEST(ApiMipPresolveDup, DuplicatedColumnsAndRowsOfTheHandModel) {
  const kxtest::DenseLp lp =
      mipfam::make(KX_MAX, {1, 1, 2}, {{1, 1, 1}, {1, 1, 1}}, {4, 4}, "LL", {0, 0, 0}, {3, 3, 3});
  const std::string types = "CCI";
  for (int level : {32, 0}) {
    SCOPED_TRACE(level);
    const mipapi::Result r = solve_at(lp, types, level, true);
    ASSERT_EQ(r.rc, 0);
    ASSERT_TRUE(optimal(r.status));
    EXPECT_NEAR(r.obj, 7.0, 1e-9);
    ASSERT_EQ(r.x.size(), 3u);
    EXPECT_TRUE(feasible(lp, types, r.x));
    EXPECT_NEAR(r.x[2], 3.0, 1e-9);
    EXPECT_NEAR(r.x[0] + r.x[1], 1.0, 1e-9);
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(r.x[j], -1e-9);
      EXPECT_LE(r.x[j], 3.0 + 1e-9);
    }
    if (level == 32) {
      const std::vector<LogLine> t = mipfam::log_table(mipfam::log_text());
      int dr = 0, dc = 0;
      ASSERT_TRUE(first_step(t, "dcp", &dr, &dc)) << mipfam::log_text();
      EXPECT_EQ(dc, 1);
      ASSERT_TRUE(first_step(t, "drp", &dr, &dc)) << mipfam::log_text();
      EXPECT_EQ(dr, 1);
    }
  }
}

// Twenty pairs of identical continuous columns and ten rows written twice over ten
// general integer columns; pairs p and p + 10 share their rows with other
// coefficients, so only the planted duplicates are parallel.
TEST(ApiMipPresolveDup, GeneratedDuplicatesLeaveThroughDcpAndDrp) {
  const int nz = 10, np = 20, nc = nz + 2 * np, nr = 10;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  std::string types;
  for (int i = 0; i < nz; ++i) {
    lp.c.push_back(1 + i % 3);
    lp.l.push_back(0);
    lp.u.push_back(5);
    types += 'I';
  }
  for (int p = 0; p < np; ++p)
    for (int t = 0; t < 2; ++t) {
      lp.c.push_back(0.5 + (p % 4) * 0.25);
      lp.l.push_back(0);
      lp.u.push_back(4);
      types += 'C';
    }
  std::vector<std::vector<double>> rows(nr, std::vector<double>(nc, 0.0));
  for (int i = 0; i < nr; ++i) {
    rows[i][i] = 1;
    rows[i][(i + 1) % nz] = 2;
  }
  for (int p = 0; p < np; ++p) {
    const int r1 = p % nr, r2 = (p + 3) % nr;
    for (int t = 0; t < 2; ++t) {
      rows[r1][nz + 2 * p + t] = 1 + p % 3;
      rows[r2][nz + 2 * p + t] = 4 + 3 * (p / 10);  // (a, 4) and (a2, 7): never parallel
    }
  }
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < nr; ++i) {
      lp.a.push_back(rows[i]);
      lp.b.push_back(9 + i % 4);
      lp.types += 'L';
    }
  const mipapi::Result r0 = solve_at(lp, types, 0, false);
  ASSERT_TRUE(optimal(r0.status));
  const mipapi::Result r = solve_at(lp, types, 32, true);
  ASSERT_TRUE(optimal(r.status));
  EXPECT_NEAR(r.obj, r0.obj, 1e-6 * (1 + std::fabs(r0.obj)));
  EXPECT_TRUE(feasible(lp, types, r.x));
  const std::vector<LogLine> t = mipfam::log_table(mipfam::log_text());
  int dr = 0, dc = 0;
  ASSERT_TRUE(first_step(t, "dcp", &dr, &dc)) << mipfam::log_text();
  EXPECT_EQ(dc, 20);
  ASSERT_TRUE(first_step(t, "drp", &dr, &dc)) << mipfam::log_text();
  EXPECT_GE(dr, 10);
  const mipapi::Result rd = solve_at(lp, types, -1, false);
  ASSERT_TRUE(optimal(rd.status));
  EXPECT_NEAR(rd.obj, r0.obj, 1e-6 * (1 + std::fabs(r0.obj)));
  EXPECT_TRUE(feasible(lp, types, rd.x));
}

// x + y <= 1 beside 2x + 2y >= 4: each row alone can be met within the bounds, the
// pair cannot; presolve finds it before any branch.
TEST(ApiMipPresolveDup, ContradictingParallelRowsAreInfeasibleInPresolve) {
  const kxtest::DenseLp lp = mipfam::make(KX_MIN, {1, 1, 1}, {{1, 1, 0}, {2, 2, 0}, {1, 0, 1}}, {1, 4, 1}, "LGG",
                                          {0, 0, 0}, {10, 10, 5});
  int branches = -1;
  const mipapi::Result r = solve_at(lp, "CCI", -1, false, &branches);
  EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(branches, 0);
}

namespace {

// A small mixed model with planted parallel columns (proportional or unequal costs,
// continuous and integer) and parallel rows (equal, opposite, scaled, with a column of
// its own).  Every bound is finite, so each solve ends optimal or infeasible.
mipfam::Family planted(uint64_t seed) {
  Lcg g(seed * 2654435761ULL + 17);
  mipfam::Family f;
  kxtest::DenseLp &lp = f.lp;
  const int n = g.next(2, 4), m = g.next(1, 3);
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    const bool isInt = g.next(0, 1) == 1;
    const int l = g.next(-2, 1);
    lp.l.push_back(l);
    lp.u.push_back(l + g.next(1, 5));
    lp.c.push_back(g.next(-4, 4));
    f.types += isInt ? 'I' : 'C';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (g.next(0, 3) > 0) row[j] = g.next(-3, 3);
    lp.a.push_back(row);
    lp.b.push_back(g.next(-3, 6));
    lp.types += "LGE"[g.next(0, 2) == 2 && g.next(0, 1) ? 2 : g.next(0, 1)];
  }
  // Parallel columns.
  const int nCopies = g.next(1, 3);
  for (int t = 0; t < nCopies; ++t) {
    const int j = g.next(0, n - 1);
    const bool isInt = f.types[j] == 'I';
    static const double contFactors[] = {1, 2, -1, 0.5, -3};
    const double fac = isInt ? (g.next(0, 1) ? 1.0 : -1.0) : contFactors[g.next(0, 4)];
    for (auto &row : lp.a) row.push_back(fac * row[j]);
    lp.c.push_back(g.next(0, 1) ? fac * lp.c[j] : g.next(-4, 4));
    const int l = g.next(-1, 1);
    lp.l.push_back(l);
    lp.u.push_back(l + g.next(1, 4));
    f.types += f.types[j];
  }
  // Parallel rows.
  const int nRows = g.next(1, 3);
  for (int t = 0; t < nRows; ++t) {
    const int i = g.next(0, static_cast<int>(lp.a.size()) - 1);
    static const double rowFactors[] = {1, -1, 2, -0.5};
    const double fac = rowFactors[g.next(0, 3)];
    std::vector<double> row = lp.a[i];
    for (double &v : row) v *= fac;
    double b = fac * lp.b[i] + g.next(-2, 2) * (g.next(0, 2) == 0 ? 1 : 0);
    char s = "LGE"[g.next(0, 2)];
    lp.a.push_back(row);
    lp.b.push_back(b);
    lp.types += s;
    if (g.next(0, 2) == 0) {
      // A column of its own in the new row.
      for (auto &r : lp.a) r.push_back(0.0);
      lp.a.back().back() = g.next(1, 2) * (g.next(0, 1) ? 1 : -1);
      lp.c.push_back(g.next(-3, 3));
      lp.l.push_back(0);
      lp.u.push_back(g.next(1, 4));
      f.types += g.next(0, 1) ? 'I' : 'C';
    }
  }
  return f;
}

}  // namespace

namespace {

// Seeds of a family in CI; KAVOR_FAMILY_SEEDS lengthens the run.
uint64_t family_seeds() { return mipfam::family_seeds(200); }

// f solved without presolve, at level 32 and at the default level: the optima agree
// and every point is feasible in the model as loaded (KAVOR_FAMILY_DUMP writes the
// logs and points).  Whether the model has an optimum.
bool agrees_with_level0(const mipfam::Family &f) {
  const bool dump = std::getenv("KAVOR_FAMILY_DUMP") != nullptr;
  const mipapi::Result r0 = solve_at(f.lp, f.types, 0, false);
  EXPECT_EQ(r0.rc, 0);
  if (r0.rc != 0) return false;
  for (int level : {32, -1}) {
    SCOPED_TRACE(level);
    const mipapi::Result r = solve_at(f.lp, f.types, level, dump);
    if (dump) {
      std::fprintf(stderr, "%s\nstatus %d point", mipfam::log_text().c_str(), r.status);
      for (double v : r.x) std::fprintf(stderr, " %.9g", v);
      std::fprintf(stderr, " feasible %d\n", static_cast<int>(static_cast<bool>(feasible(f.lp, f.types, r.x))));
    }
    EXPECT_EQ(r.rc, 0);
    if (optimal(r0.status)) {
      EXPECT_TRUE(optimal(r.status)) << r.status;
      if (!optimal(r.status)) continue;
      EXPECT_NEAR(r.obj, r0.obj, 1e-6 * (1 + std::fabs(r0.obj)));
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    } else {
      EXPECT_EQ(r0.status, KX_STATUS_INFEASIBLE);
      EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_INFORUNB) << r.status;
    }
  }
  return optimal(r0.status);
}

// agrees_with_level0 over the family's seeds from KAVOR_FAMILY_FIRST (default 1) to
// family_seeds(), then, when no first seed is given, the extra ones; one in share of
// the range must have an optimum.
void run_family(mipfam::Family (*gen)(uint64_t), std::initializer_list<uint64_t> extra, int share) {
  const uint64_t seeds = family_seeds();
  const char *first = std::getenv("KAVOR_FAMILY_FIRST");
  std::vector<uint64_t> list;
  for (uint64_t seed = first ? std::strtoull(first, nullptr, 10) : 1; seed <= seeds; ++seed) list.push_back(seed);
  if (!first) list.insert(list.end(), extra);
  int solved = 0;
  for (uint64_t seed : list) {
    SCOPED_TRACE(seed);
    const mipfam::Family f = gen(seed);
    mipfam::dump_if_asked(f, seed);
    solved += agrees_with_level0(f);
  }
  if (!first) {
    EXPECT_GT(solved, static_cast<int>(seeds) / share);
  }
}

}  // namespace

TEST(ApiMipPresolveDup, PlantedParallelColumnsAndRowsKeepTheOptimum) {
  // Beyond the range: models on which the search without presolve once called a feasible
  // model infeasible or missed its optimum (row-chain cuts over integer columns with a
  // negative lower bound).
  run_family(planted, {22431u, 24977u, 38032u, 75587u}, 3);
}

namespace {

// The planted family with three more plantings, drawn from a generator of their own:
// continuous singletons of one inequality row with costs that gain from the row (the
// row dual fixing), two continuous singletons of an equality row with costs in the
// ratio of their coefficients (merged, then left free by the row), two inequalities
// over the same two columns that hold an integer between two lines in the other
// column, and a continuous column of an equality row over integers whose coefficient p
// and bound k / p rescale it to an integer column with the bound k up to rounding, two
// identical continuous columns of a wide range, two binaries of one pattern that a row
// may keep from being 1 (or 0) together, or two parallel continuous columns in ratio 2 or
// -1.
mipfam::Family planted_more(uint64_t seed) {
  mipfam::Family f = planted(seed);
  kxtest::DenseLp &lp = f.lp;
  Lcg g(seed * 40503ULL + 7);
  const double dir = lp.sense == KX_MIN ? 1.0 : -1.0;  // a cost of dir * c is minimised
  auto add_col = [&](double c, double l, double u, char type) {
    for (auto &r : lp.a) r.push_back(0.0);
    lp.c.push_back(c);
    lp.l.push_back(l);
    lp.u.push_back(u);
    f.types += type;
    return lp.cols() - 1;
  };
  const int n0 = lp.cols();
  const int kind = g.next(0, 6);
  if (kind == 0) {
    // Singletons of an inequality row.
    int i = -1;
    for (int t = 0; t < lp.rows(); ++t)
      if (lp.types[t] != 'E') i = t;
    if (i < 0) return f;
    const int k = g.next(2, 4);
    for (int t = 0; t < k; ++t) {
      const double a = g.next(1, 3) * (g.next(0, 1) ? 1 : -1);
      const int into = (lp.types[i] == 'L') == (a > 0) ? 1 : -1;  // +1: raising x uses the row
      const double c = dir * (g.next(0, 3) ? -into : into) * g.next(0, 4) * 0.5;
      const int j = add_col(c, g.next(-1, 0), g.next(1, 3), 'C');
      lp.a[i][j] = a;
    }
  } else if (kind == 1) {
    // Proportional singletons of an equality row over an integer column.
    std::vector<double> row(n0, 0.0);
    const int z = g.next(0, n0 - 1);
    row[z] = g.next(1, 2);
    lp.a.push_back(row);
    lp.b.push_back(g.next(0, 4));
    lp.types += 'E';
    const double a1 = g.next(1, 2), a2 = (g.next(0, 1) ? 1 : -1) * g.next(1, 3), unit = g.next(-2, 2);
    const int j1 = add_col(unit * a1, 0, g.next(2, 8), 'C');
    const int j2 = add_col(unit * a2, 0, g.next(2, 8), 'C');
    lp.a.back()[j1] = a1;
    lp.a.back()[j2] = a2;
  } else if (kind == 6) {
    // Two parallel continuous columns in ratio 2 or -1 in two new rows over two of the
    // model's columns, costs in another ratio.
    const double r = g.next(0, 1) ? 2.0 : -1.0;
    const int x1 = add_col(dir * g.next(-3, 3), g.next(-1, 0), g.next(1, 6), 'C');
    const int x2 = add_col(dir * g.next(-3, 3), g.next(-1, 0), g.next(1, 6), 'C');
    for (int t = 0; t < 2; ++t) {
      std::vector<double> row(lp.cols(), 0.0);
      row[x1] = (t + 1) * (g.next(0, 1) ? 1 : -1);
      row[x2] = r * row[x1];
      row[g.next(0, n0 - 1)] = g.next(-2, 2);
      lp.a.push_back(row);
      lp.b.push_back(g.next(-2, 8));
      lp.types += "LGE"[g.next(0, 2)];
    }
  } else if (kind == 5) {
    // Two binaries of one pattern, parallel or not: a row over the two alone and a row
    // with one of the model's columns.
    const int b1 = add_col(dir * g.next(-4, 4), 0, 1, 'I');
    const int b2 = add_col(dir * g.next(-4, 4), 0, 1, 'I');
    std::vector<double> r1(lp.cols(), 0.0), r2(lp.cols(), 0.0);
    r1[b1] = r1[b2] = 1;
    r2[b1] = g.next(1, 4);
    r2[b2] = g.next(0, 1) ? r2[b1] : g.next(1, 4);  // parallel or not
    r2[g.next(0, n0 - 1)] = g.next(-2, 2);
    lp.a.push_back(r1);
    lp.a.push_back(r2);
    lp.b.push_back(g.next(1, 2));
    lp.b.push_back(g.next(1, 6));
    lp.types += "LGE"[g.next(0, 1)];
    lp.types += "LG"[g.next(0, 1)];
  } else if (kind == 4) {
    // Two identical continuous columns of a wide range in two new rows over two of the
    // model's columns: too wide for the greedy moves of the class bounds.
    const int x1 = add_col(dir * g.next(-2, 2), 0, 1e7, 'C');
    const int x2 = add_col(dir * g.next(-2, 2), 0, 1e7, 'C');
    for (int t = 0; t < 2; ++t) {
      std::vector<double> row(lp.cols(), 0.0);
      row[x1] = row[x2] = t + 1;
      row[g.next(0, n0 - 1)] = g.next(-2, 2);
      lp.a.push_back(row);
      lp.b.push_back(g.next(2, 12));
      lp.types += 'L';
    }
  } else if (kind == 3) {
    // Two rows over x and an integer m that hold m between two lines in x meeting at
    // x = 0 at a fractional value h: x must move up until a line reaches an integer.
    const int am = g.next(1, 3), bm = -g.next(1, 3), sk = g.next(0, 3) ? -1 : 1;
    const int ak = sk * g.next(1, 3), bk = sk * g.next(1, 3);
    const double h = 0.5 + g.next(0, 2);
    const int x = add_col(dir * g.next(-3, 3), 0, g.next(1, 6), g.next(0, 2) ? 'C' : 'I');
    const int mcol = add_col(dir * g.next(-3, 3), -1, g.next(1, 4), 'I');
    std::vector<double> r1(lp.cols(), 0.0), r2(lp.cols(), 0.0);
    r1[x] = ak, r1[mcol] = am;
    r2[x] = bk, r2[mcol] = bm;
    double b1 = am * h + g.next(0, 1) * 0.5, b2 = bm * h;
    if (g.next(0, 1)) {
      for (double &v : r2) v = -v;
      b2 = -b2;
      lp.types += "LG";
    } else {
      lp.types += "LL";
    }
    lp.a.push_back(r1);
    lp.a.push_back(r2);
    lp.b.push_back(b1);
    lp.b.push_back(b2);
  } else {
    // z1 + 2 z2 + p x = b over integers z1, z2: x rescales to p x, whose bound k comes
    // out of the division as k - 2^-52 k.
    static const double ps[] = {5, 0.9, 10, 11, 1.8, 2.5, 2.7, 3.6};
    const double p = ps[g.next(0, 7)];
    const int k = g.next(1, 3);
    const int z1 = add_col(dir * g.next(-2, 2), 0, g.next(1, 4), 'I');
    const int z2 = add_col(dir * g.next(-2, 2), 0, g.next(1, 3), 'I');
    const int x = add_col(-dir * g.next(1, 3), 0, k / p, 'C');
    std::vector<double> row(lp.cols(), 0.0);
    row[z1] = 1;
    row[z2] = 2;
    row[x] = p;
    lp.a.push_back(row);
    lp.b.push_back(g.next(k, k + 6));
    lp.types += 'E';
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveDup, PlantedSingletonsAndRescaledColumnsKeepTheOptimum) {
  // Beyond the range: models whose rescaled column once kept the bound k - 2^-52 k.
  run_family(planted_more, {227u, 1199u, 1220u, 1403u}, 4);
}

namespace {

// Binaries in set rows written twice (the same, doubled, negated, or as an equality
// beside the inequality), with a knapsack row over them.
mipfam::Family duplicate_sets(uint64_t seed) {
  Lcg g(seed * 97531ULL + 3);
  mipfam::Family f;
  kxtest::DenseLp &lp = f.lp;
  const int n = g.next(4, 7);
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    lp.c.push_back(g.next(-3, 6));
    lp.l.push_back(0);
    lp.u.push_back(1);
    f.types += 'I';
  }
  const int sets = g.next(1, 3);
  for (int t = 0; t < sets; ++t) {
    std::vector<double> row(n, 0.0);
    int members = 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) == 0) row[j] = 1, ++members;
    if (members < 2) row[0] = row[1] = 1;
    const bool eq = g.next(0, 3) == 0;
    lp.a.push_back(row);
    lp.b.push_back(1);
    lp.types += eq ? 'E' : 'L';
    const int copy = g.next(0, 3);
    const double fac = copy == 1 ? 2.0 : copy == 2 ? -1.0 : 1.0;
    for (double &v : row) v *= fac;
    lp.a.push_back(row);
    lp.b.push_back(fac);
    lp.types += copy == 2 ? 'G' : copy == 3 ? (eq ? 'L' : 'E') : (eq ? 'E' : 'L');
  }
  std::vector<double> knap(n, 0.0);
  for (int j = 0; j < n; ++j) knap[j] = g.next(0, 4);
  lp.a.push_back(knap);
  lp.b.push_back(g.next(2, 8));
  lp.types += 'L';
  return f;
}

}  // namespace

// The search with the pre-relaxation heuristics at their default, at every presolve
// level, against the enumerated optimum.
TEST(ApiMipPresolveDup, DuplicateSetRowsKeepTheOptimum) {
  const uint64_t seeds = family_seeds();
  for (uint64_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    const mipfam::Family f = duplicate_sets(seed);
    mipfam::dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = mipfam::enumerate(f, &best);
    for (int level : {0, 32, -1}) {
      SCOPED_TRACE(level);
      const mipapi::Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_INFORUNB) << r.status;
        continue;
      }
      ASSERT_TRUE(optimal(r.status)) << r.status;
      EXPECT_NEAR(r.obj, best, 1e-6 * (1 + std::fabs(best)));
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
  }
}

// min x0 over 0 <= x0 + x1 <= 10 with x0 free and x1 >= 0 unbounded above, beside an
// integer column: the parallel pair moves without limit.  The model is unbounded, and
// presolve must not call it infeasible.
TEST(ApiMipPresolveDup, UnboundedParallelPairIsNotInfeasible) {
  const kxtest::DenseLp lp = mipfam::make(KX_MIN, {1, 0, 1}, {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, {0, 10, 1}, "GLG",
                                          {-1e30, 0, 0}, {1e30, 1e30, 5});
  for (int level : {32, -1, 0}) {
    SCOPED_TRACE(level);
    const mipapi::Result r = solve_at(lp, "CCI", level, false);
    EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB) << r.status;
  }
}
