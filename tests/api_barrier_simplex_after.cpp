// KXoptimize with KX_METHOD_BARRIER on small badly scaled LPs (random models with
// entries from 1e-10 to 1e10) where the barrier stalls and neither its certificates nor
// the simplex after it give an answer.  The primal simplex on the full model answers
// them, so the barrier solve must too: the optimum (exact rational value of the vertex,
// the objective within 1e-6 relative and the rows met within the feasibility tolerance
// measured against the rows' terms), or "unbounded" on the two models with a ray.  With
// and without presolve (which removes nothing or ends without a verdict on them).  On
// the last model, unbounded, the primal simplex ends "optimal" at -6.8e12 with a row
// dual of the wrong sign: that end is no answer the barrier solve may take over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

enum class Want { kOptimum, kUnbounded, kNoOptimum };

struct NoAnswerCase {
  const char *file;
  Want want;
  double optimum;  // exact optimum (kOptimum only)
};

// The largest miss of a row by the point, over 1 + |b| + the sum of the row's |terms|,
// or of a bound, over 1 + |bound|.
double worst_row_miss(KXmodel m, const std::vector<double> &x) {
  int n = 0, rows = 0, nz = 0, sense = 0;
  KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  KXgetInfo(m, KX_IINFO_NUM_NONZ, &nz);
  std::vector<double> c(n), l(n), u(n), b(rows), val(nz);
  std::vector<int> beg(n + 1), cnt(n), idx(nz);
  std::vector<char> types(rows + 1);
  double cst = 0.0;
  if (KXgetLPData(m, &sense, &cst, c.data(), b.data(), types.data(), beg.data(), cnt.data(),
                  val.data(), idx.data(), l.data(), u.data()) != 0)
    return HUGE_VAL;
  std::vector<double> act(rows, 0.0), size(rows, 0.0);
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    // Bounds of 1e30 and beyond are infinite.
    if (l[j] > -1e30 && x[j] < l[j]) worst = std::fmax(worst, (l[j] - x[j]) / (1.0 + std::fabs(l[j])));
    if (u[j] < 1e30 && x[j] > u[j]) worst = std::fmax(worst, (x[j] - u[j]) / (1.0 + std::fabs(u[j])));
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k) {
      act[idx[k]] += val[k] * x[j];
      size[idx[k]] += std::fabs(val[k] * x[j]);
    }
  }
  for (int i = 0; i < rows; ++i) {
    double miss = 0.0;
    if ((types[i] == 'L' || types[i] == 'E') && act[i] > b[i]) miss = act[i] - b[i];
    if ((types[i] == 'G' || types[i] == 'E') && act[i] < b[i]) miss = b[i] - act[i];
    worst = std::fmax(worst, miss / (1.0 + std::fabs(b[i]) + size[i]));
  }
  return worst;
}

TEST(BarrierSimplexAfter, AnswersWhereThePrimalSimplexDoes) {
  const NoAnswerCase cases[] = {
      {"lp_barnoans_opt1.mps", Want::kOptimum, -184901410453.35318},
      {"lp_barnoans_opt2.mps", Want::kOptimum, 261454797532875.66},
      {"lp_barnoans_opt3.mps", Want::kOptimum, -3.371109035654143e+31},
      {"lp_barnoans_opt4.mps", Want::kOptimum, -5.277275336131164e+22},
      // Optimal; its reduced costs miss their signs by 3.2 at the rounding of terms of
      // 1e19, which says nothing of the optimum.
      {"lp_barnoans_opt5.mps", Want::kOptimum, 2.912996127816864e+19},
      {"lp_barnoans_unb1.mps", Want::kUnbounded, 0.0},
      {"lp_barnoans_unb2.mps", Want::kUnbounded, 0.0},
      {"lp_barnoans_falseopt.mps", Want::kNoOptimum, 0.0},
  };
  for (const NoAnswerCase &c : cases) {
    for (int pre : {0, 126}) {
      SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(pre));
      const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
      int status = -1;
      const int rc = KXoptimize(em.model, KX_METHOD_BARRIER, &status);
      if (c.want == Want::kNoOptimum) {
        // Unbounded, or no answer; never an optimum.
        if (rc == 0) EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
        else EXPECT_EQ(rc, KXERR_NUMERICAL_INSTABILITY);
        continue;
      }
      EXPECT_EQ(rc, 0);
      if (rc != 0) continue;
      if (c.want == Want::kUnbounded) {
        EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
        continue;
      }
      ASSERT_TRUE(status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
      int n = 0;
      KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n);
      std::vector<double> x(n);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
      EXPECT_LE(worst_row_miss(em.model, x), 1e-7);
    }
  }
}

}  // namespace
