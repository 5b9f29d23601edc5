// Coefficient strengthening of rows whose integer column was tightened from far-away
// bounds.  The models link general integers declared on +-1e3..1e5 to continuous columns
// fixed at small fractional values (w = trunc(x) written with big-M switch rows), read as
// instruction lists and fixed afterwards, as a caller that fixes a column of a relaxation
// does.  Root propagation brings the integers down to a few values; a strengthened row
// then gets a small coefficient, and rounding left in the row activities by the long
// bound moves used to put its right-hand side a hair past the optimum, so that the
// search ended infeasible.  Each case is solved with the default presolve and checked
// against its known optimum and optimal point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mpi_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Col {
  double lower, upper;
  char type;    // 'C', 'I' or 'B'
  double cost;
  double fixAt; // NAN: keep the range; otherwise fixed at this value after reading
};

struct Row {
  std::vector<std::pair<int, double>> terms;
  char sense;
  double rhs;
};

struct Case {
  const char *name;
  int objSense;  // KX_MIN or KX_MAX
  std::vector<Col> cols;
  std::vector<Row> rows;
  double optimum;
  std::vector<double> point;  // an optimal point
};

std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

std::string mpi_text(const Case &c) {
  std::string t = "BEGINMODEL fixedlink\nVARIABLES\n";
  for (size_t j = 0; j < c.cols.size(); ++j)
    t += "X" + std::to_string(j) + " " + num(c.cols[j].lower) + " " + num(std::max(c.cols[j].lower, 0.0)) +
         " " + num(c.cols[j].upper) + " " + c.cols[j].type + "\n";
  t += std::string("OBJECTIVES\nOBJ ") + (c.objSense == KX_MIN ? "MINIMIZE" : "MAXIMIZE") + "\n";
  bool first = true;
  for (size_t j = 0; j < c.cols.size(); ++j) {
    if (c.cols[j].cost == 0.0) continue;
    t += "EP_PUSH_NUM " + num(c.cols[j].cost) + "\nEP_PUSH_VAR X" + std::to_string(j) + "\nEP_MULTIPLY\n";
    if (!first) t += "EP_PLUS\n";
    first = false;
  }
  if (first) t += "EP_PUSH_NUM 0\n";
  t += "CONSTRAINTS\n";
  for (size_t i = 0; i < c.rows.size(); ++i) {
    t += "R" + std::to_string(i) + " " + c.rows[i].sense + "\n";
    bool head = true;
    for (const auto &e : c.rows[i].terms) {
      t += "EP_PUSH_NUM " + num(e.second) + "\nEP_PUSH_VAR X" + std::to_string(e.first) + "\nEP_MULTIPLY\n";
      if (!head) t += "EP_PLUS\n";
      head = false;
    }
    t += "EP_PUSH_NUM " + num(c.rows[i].rhs) + "\nEP_MINUS\n";
  }
  return t + "ENDMODEL\n";
}

// The linearised trunc: w = trunc(x) for x fixed at X (w integer on [-1e5, 1e5], p and q
// binaries with p + q = 1; p = 0 gives 0 <= w <= x, q = 0 gives x <= w <= 0), minimising w.
Case trunc_case(const char *name, double X) {
  const double M = 1e5;
  Case c{name, KX_MIN,
         {{0.0, 2 * X, 'C', 0.0, X}, {-1e5, 1e5, 'I', 1.0, NAN}, {0, 1, 'B', 0.0, NAN}, {0, 1, 'B', 0.0, NAN}},
         {{{{2, 1}, {3, 1}}, 'E', 1},
          {{{1, 1}, {0, -1}}, 'G', -1 + 1e-6},
          {{{1, 1}, {0, -1}}, 'L', 1 - 1e-6},
          {{{1, 1}, {2, M}}, 'G', 0},
          {{{1, 1}, {0, -1}, {2, -M}}, 'L', 0},
          {{{1, 1}, {3, -M}}, 'L', 0},
          {{{1, 1}, {0, -1}, {3, M}}, 'G', 0}},
         0.0,
         {X, 0, 0, 1}};
  return c;
}

// Two integers, each tied to a continuous column by |w - x| < 1 and by trunc rows with
// mixed big-M coefficients; the fixed column is one of the two.
Case two_links_min() {
  const double x1 = 1.7004495245117589e-05, l0 = -1.1958994409149931e-06;
  Case c{"two_links_min", KX_MIN,
         {{l0, 3.2397274995221945, 'C', 1.0, NAN},
          {0.0, 2 * x1, 'C', -1.0, x1},
          {-1e4, 1e4, 'I', -2.0, NAN},
          {-1e5, 1e5, 'I', 3.0, NAN},
          {0, 1, 'B', 2.0, NAN},
          {0, 1, 'B', -1.0, NAN}},
         {{{{1, -1}, {2, 1}}, 'G', -0.99},
          {{{1, -1}, {2, 1}}, 'L', 0.99},
          {{{0, -1}, {3, 1}}, 'G', -0.9999},
          {{{0, -1}, {3, 1}}, 'L', 0.9999},
          {{{4, 1}, {5, 1}}, 'E', 1},
          {{{2, 1}, {5, 8151503}}, 'G', 0},
          {{{1, -1}, {2, 1}, {5, -3634299.4205840314}}, 'L', 0},
          {{{2, 1}, {4, -4680121.9779628655}}, 'L', 0},
          {{{1, -1}, {2, 1}, {4, 10865}}, 'G', 0},
          {{{3, 1}, {4, 38116.360045620626}}, 'G', 0},
          {{{0, -1}, {3, 1}, {4, -77141.098993422027}}, 'L', 0},
          {{{3, 1}, {5, -2499562}}, 'L', 0},
          {{{0, -1}, {3, 1}, {5, 971857.28693357296}}, 'G', 0}},
         l0 - x1 + 2.0,
         {l0, x1, 0, 0, 1, 0}};
  return c;
}

Case two_links_max() {
  const double x0 = -0.0031554394749964813;
  Case c{"two_links_max", KX_MAX,
         {{2 * x0, 0.0, 'C', -2.0, x0},
          {-1e3, 1e3, 'I', -2.0, NAN},
          {-1e5, 1e5, 'I', 2.0, NAN},
          {0, 1, 'B', -2.0, NAN},
          {0, 1, 'B', -1.0, NAN},
          {0, 1, 'B', -2.0, NAN},
          {0, 1, 'B', 2.0, NAN}},
         {{{{0, -1}, {1, 1}}, 'G', -0.99},
          {{{0, -1}, {1, 1}}, 'L', 0.99},
          {{{0, -1}, {2, 1}}, 'G', -0.9999},
          {{{0, -1}, {2, 1}}, 'L', 0.9999},
          {{{3, 1}, {4, 1}}, 'L', 1},
          {{{3, 1}, {6, 1}}, 'E', 1},
          {{{1, 1}, {3, 26332.560179975957}}, 'G', 0},
          {{{0, -1}, {1, 1}, {3, -2965}}, 'L', 0},
          {{{1, 1}, {6, -6069516.5549170282}}, 'L', 0},
          {{{0, -1}, {1, 1}, {6, 37769.035189316259}}, 'G', 0},
          {{{3, 1}, {6, 1}}, 'E', 1},
          {{{2, 1}, {3, 13027}}, 'G', 0},
          {{{0, -1}, {2, 1}, {3, -79865}}, 'L', 0},
          {{{2, 1}, {6, -1622}}, 'L', 0},
          {{{0, -1}, {2, 1}, {6, 1096913}}, 'G', 0}},
         -2.0 * x0 - 2.0,
         {x0, 0, 0, 1, 0, 0, 0}};
  return c;
}

// A binary's big-M coefficient (11668) in a row with a fractional fixed column: the new
// right-hand side comes out of a step that cancels numbers of that size.
Case big_step_rhs() {
  const double x0 = -0.29778193864728336, x1 = 2.5562153589646225e-06, l2 = -0.99999718189317099;
  Case c{"big_step_rhs", KX_MIN,
         {{2 * x0, 0.0, 'C', 1.0, x0},
          {0.0, 2 * x1, 'C', 0.0, x1},
          {l2, -0.47087347297306803, 'C', 0.0, NAN},
          {-1e4, 1e4, 'I', 2.0, NAN},
          {-1e5, 1e5, 'I', 1.0, NAN},
          {0, 1, 'B', -1.0, NAN},
          {0, 1, 'B', 0.0, NAN}},
         {{{{1, -1}, {3, 1}}, 'G', -0.99},
          {{{1, -1}, {3, 1}}, 'L', 0.99},
          {{{0, -1}, {4, 1}}, 'G', -0.9999},
          {{{0, -1}, {4, 1}}, 'L', 0.9999},
          {{{5, 1}, {6, 1}}, 'E', 1},
          {{{5, 1}, {6, 1}}, 'E', 1},
          {{{3, 1}, {5, 2573144}}, 'G', 0},
          {{{1, -1}, {3, 1}, {5, -1670041.5075798167}}, 'L', 0},
          {{{3, 1}, {6, -67584}}, 'L', 0},
          {{{1, -1}, {3, 1}, {6, 46372}}, 'G', 0},
          {{{1, -1}, {3, 1}, {5, -11668}}, 'G', -11666},
          {{{0, -1}, {2, 1}, {4, 1}, {6, 188862}}, 'G', 2}},
         x0 - 1.0,
         {x0, x1, l2, 0, -1, 0, 1}};
  return c;
}

// Largest violation of the rows, bounds and integrality at point x.
double miss(const Case &c, const std::vector<double> &x) {
  double worst = 0.0;
  for (const Row &r : c.rows) {
    double act = 0.0;
    for (const auto &e : r.terms) act += e.second * x[static_cast<size_t>(e.first)];
    const double v = r.sense == 'L' ? act - r.rhs : r.sense == 'G' ? r.rhs - act : std::fabs(act - r.rhs);
    worst = std::max(worst, v);
  }
  for (size_t j = 0; j < c.cols.size(); ++j) {
    const Col &k = c.cols[j];
    const double lo = std::isnan(k.fixAt) ? k.lower : k.fixAt, up = std::isnan(k.fixAt) ? k.upper : k.fixAt;
    worst = std::max({worst, lo - x[j], x[j] - up});
    if (k.type != 'C') worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
  }
  return worst;
}

TEST(MipStrengthenFarBounds, FixedLinkModelsReachTheirOptimum) {
  const std::vector<Case> cases = {trunc_case("trunc_4.07e-5", 4.0728916856988301e-05),
                                   trunc_case("trunc_1e-5", 1e-5), trunc_case("trunc_2.5e-5", 2.5e-5),
                                   two_links_min(), two_links_max(), big_step_rhs()};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The known optimal point meets every row.
    ASSERT_LE(miss(c, c.point), 1e-12);
    double pointObj = 0.0;
    for (size_t j = 0; j < c.cols.size(); ++j) pointObj += c.cols[j].cost * c.point[j];
    ASSERT_NEAR(pointObj, c.optimum, 1e-12);

    kxmpi::ScratchFile file("fixed_link.mpi", mpi_text(c));
    EnvModel e;
    ASSERT_EQ(KXreadMPIFile(e.model, file.path.c_str()), 0);
    for (int j = 0; j < static_cast<int>(c.cols.size()); ++j) {
      if (std::isnan(c.cols[j].fixAt)) continue;
      double v = c.cols[j].fixAt;
      ASSERT_EQ(KXmodifyLowerBounds(e.model, 1, &j, &v), 0);
      ASSERT_EQ(KXmodifyUpperBounds(e.model, 1, &j, &v), 0);
    }
    int status = -1;
    ASSERT_EQ(KXsolveMIP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    if (status != KX_STATUS_OPTIMAL) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)));
    std::vector<double> x(c.cols.size(), NAN);
    ASSERT_EQ(KXgetMIPPrimalSolution(e.model, x.data()), 0);
    EXPECT_LE(miss(c, x), 1e-6);
  }
}

}  // namespace
