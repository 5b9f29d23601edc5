// Copies of models built from instruction lists after the host edited the linear data
// (right-hand sides, costs, the objective constant, linear coefficients): the edits
// live in the model's data, not in the lists, and a copy must keep them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Linear {
  double c0 = 0.0;
  std::vector<double> c, b;
  std::vector<std::vector<double>> dense;  // dense[i][j]
};

Linear linear_data(KXmodel m) {
  Linear d;
  int n = 0, rows = 0, nz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  d.c.resize(n);
  d.b.resize(rows);
  std::vector<int> beg(n + 1), len(n), idx(nz + 1);
  std::vector<double> a(nz + 1);
  EXPECT_EQ(KXgetLPData(m, nullptr, &d.c0, d.c.data(), d.b.data(), nullptr, beg.data(), len.data(),
                        a.data(), idx.data(), nullptr, nullptr),
            0);
  d.dense.assign(rows, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int k = beg[j]; k < beg[j] + len[j]; ++k) d.dense[idx[k]][j] = a[k];
  return d;
}

double solve_nlp(KXmodel m, int *status) {
  double obj = NAN;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_NLP, status), 0);
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  return obj;
}

bool optimal(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_LOCAL_OPTIMAL;
}

struct Edit {
  const char *label;
  std::function<int(KXmodel)> apply;
  double optimum;  // of the edited model; NAN: the data are compared only
};

TEST(ModelCopyListEdits, EditedLinearDataIsCopied) {
  const std::vector<Edit> cases = {
      // x0^2 + x1 <= 4 lets the centre (1, 2, 0) in: optimum 0.
      {"right-hand side of r0 to 2",
       [](KXmodel m) {
         int r = 0;
         double v = 2.0;
         return KXmodifyRHS(m, 1, &r, &v);
       },
       0.0},
      // The constant moves the unedited optimum 1.04533266 by 5.
      {"objective constant 5", [](KXmodel m) { return KXmodifyObjConstant(m, 5.0); },
       6.04533266},
      // x0 + x1 + 2 x2 >= 3 with r0 binding: the minimum over x0 of
      // (x0 - 1)^2 + x0^4 + (1 - x0 + x0^2) / 2, 0.66773519 near x0 = 0.577.
      {"coefficient of x2 in r1 to 2",
       [](KXmodel m) {
         int r = 1;
         double v = 2.0;
         return KXmodifyAj(m, 2, 1, &r, &v);
       },
       0.66773519},
      {"cost of x2 to 3",
       [](KXmodel m) {
         int j = 2;
         double v = 3.0;
         return KXmodifyObjective(m, 1, &j, &v);
       },
       NAN},
      {"new coefficient of x2 in r0",
       [](KXmodel m) {
         int r = 0;
         double v = -1.5;
         return KXmodifyAj(m, 2, 1, &r, &v);
       },
       NAN},
  };
  for (const Edit &t : cases) {
    SCOPED_TRACE(t.label);
    EnvModel em;
    ASSERT_EQ(kxinst::load_two_row_nlp(em.model), 0);
    ASSERT_EQ(t.apply(em.model), 0);
    const Linear src = linear_data(em.model);

    int err = -1;
    KXmodel copy = KXcopyModel(em.model, &err);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(err, 0);
    const Linear got = linear_data(copy);
    EXPECT_EQ(got.c0, src.c0);
    EXPECT_EQ(got.c, src.c);
    EXPECT_EQ(got.b, src.b);
    EXPECT_EQ(got.dense, src.dense);

    if (std::isnan(t.optimum)) {
      KXdeleteModel(&copy);
      continue;
    }
    int ss = -1, cs = -1;
    const double so = solve_nlp(em.model, &ss);
    EXPECT_TRUE(optimal(ss));
    EXPECT_NEAR(so, t.optimum, 1e-6);
    // The copy outlives its source and reaches the same optimum.
    ASSERT_EQ(KXdeleteModel(&em.model), 0);
    const double co = solve_nlp(copy, &cs);
    EXPECT_TRUE(optimal(cs));
    EXPECT_NEAR(co, t.optimum, 1e-6);
    KXdeleteModel(&copy);
  }
}

}  // namespace
