// KXsolveMIP on models whose root decomposition leaves two or more blocks unsolved, so
// that the tree search runs one tree per block: the point handed back must be the
// optimum of the whole model and meet every row and bound of the model as loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Block A: min -2a0 + 5a1 + 8a2 - a3 - 3a4 + 4a5, 3a0 + 7a1 + a2 + 6a3 + 8a4 + a5 <= -6,
//   a0, a1 in [0, 1], a2 in [-1, 1], a3 in [-1, 2], a4 in [-2, 2], a5 in [-1, 2];
//   optimum -11 (by enumeration of its 1350 points).
// Block B: min -6b0 + 8b1 + 6b2 - 6b3 + 8b4 + 4b5, 7b0 + 2b1 + 7b2 + 5b3 - 6b4 + 8b5 = -5,
//   b0 in [-1, 0], b1 in [-2, -1], b2 in [1, 2], b3 in [0, 3], b4 in [1, 2], b5 in [0, 2];
//   optimum -2.
// Neither block is small enough for the exact methods of the root, so both get a tree.
// With two columns in no row, e0 (cost 4, [-2, 0]) and e1 (cost 3, [-1, 3]), the optimum
// drops by 8 + 3.  All columns are integer.
struct Fixture {
  const char *name;
  int sense;
  bool emptyColumns;
  double optimum;
};

kxtest::DenseLp blocks(const Fixture &f) {
  const double flip = f.sense == KX_MAX ? -1.0 : 1.0;
  std::vector<double> c = {-2, 5, 8, -1, -3, 4, -6, 8, 6, -6, 8, 4};
  std::vector<double> l = {0, 0, -1, -1, -2, -1, -1, -2, 1, 0, 1, 0};
  std::vector<double> u = {1, 1, 1, 2, 2, 2, 0, -1, 2, 3, 2, 2};
  std::vector<std::vector<double>> a = {{3, 7, 1, 6, 8, 1, 0, 0, 0, 0, 0, 0},
                                        {0, 0, 0, 0, 0, 0, 7, 2, 7, 5, -6, 8}};
  if (f.emptyColumns) {
    c.insert(c.end(), {4, 3});
    l.insert(l.end(), {-2, -1});
    u.insert(u.end(), {0, 3});
    for (auto &row : a) row.insert(row.end(), {0, 0});
  }
  for (double &v : c) v *= flip;
  return kxtest::dense_lp(f.sense, c, a, {-6, -5}, "LE", l, u);
}

struct Setting {
  const char *name;
  int preLevel, heuLevel, cutLevel;  // -1 keeps the default
};

void apply(KXmodel m, const Setting &s) {
  if (s.preLevel >= 0) {
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, s.preLevel));
  }
  if (s.heuLevel >= 0) {
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, s.heuLevel));
  }
  if (s.cutLevel >= 0) {
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutLevel));
  }
}

}  // namespace

TEST(ApiMipComponentTrees, PointOfTheTreesMeetsTheModel) {
  const Fixture fixtures[] = {
      {"two blocks", KX_MIN, false, -13.0},
      {"two blocks, maximised", KX_MAX, false, 13.0},
      {"two blocks and empty columns", KX_MIN, true, -24.0},
      {"two blocks and empty columns, maximised", KX_MAX, true, 24.0},
  };
  const Setting settings[] = {
      {"default", -1, -1, -1},
      {"no presolve", 0, -1, -1},
      {"no presolve, heuristics or top cuts", 0, 0, 0},
  };
  for (const Fixture &f : fixtures) {
    for (const Setting &s : settings) {
      SCOPED_TRACE(std::string(f.name) + " / " + s.name);
      const kxtest::DenseLp lp = blocks(f);
      EnvModel em;
      ASSERT_EQ(0, kxtest::load(em.model, lp));
      ASSERT_EQ(0, KXloadVarType(em.model, std::string(lp.c.size(), 'I').c_str()));
      apply(em.model, s);
      int status = -1;
      ASSERT_EQ(0, KXsolveMIP(em.model, &status));
      EXPECT_EQ(KX_STATUS_OPTIMAL, status);
      double obj = NAN;
      ASSERT_EQ(0, KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj));
      EXPECT_NEAR(f.optimum, obj, 1e-6);
      std::vector<double> x(lp.c.size(), NAN);
      ASSERT_EQ(0, KXgetMIPPrimalSolution(em.model, x.data()));
      double value = 0.0;
      for (int j = 0; j < lp.cols(); ++j) {
        EXPECT_GE(x[j], lp.l[j] - 1e-6) << "column " << j;
        EXPECT_LE(x[j], lp.u[j] + 1e-6) << "column " << j;
        EXPECT_NEAR(std::round(x[j]), x[j], 1e-6) << "column " << j;
        value += lp.c[j] * x[j];
      }
      EXPECT_NEAR(f.optimum, value, 1e-6);
      for (int i = 0; i < lp.rows(); ++i) {
        double act = 0.0;
        for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
        if (lp.types[i] == 'L') {
          EXPECT_LE(act, lp.b[i] + 1e-6) << "row " << i;
        } else {
          EXPECT_NEAR(lp.b[i], act, 1e-6) << "row " << i;
        }
      }
    }
  }
}
