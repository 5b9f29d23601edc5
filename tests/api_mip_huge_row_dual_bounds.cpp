// Small MILPs with a pair of rows whose terms reach 1e14 to 1e17 next to ordinary rows,
// solved without MIP presolve so that the node reductions meet the huge rows as they
// are.  A column whose objective pull only such a row resists was once bounded at the
// double nearest the value where the row stops resisting; the double lay a hair
// inside it, the row then missed by up to 0.1 at every point of the node, and the
// search called the model infeasible or, once node probing read the miss as a forced
// integer step, returned a worse point.  The optima come from enumerating the integer
// columns with an LP (Clp) over the continuous ones, confirmed by Clp's relaxation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct HugeRowCase {
  const char *file;
  double optimum;
  int preheu;  // pre-relaxation heuristic level; -1 leaves the default
};

// The point's largest miss of a row or a bound, relative to the row's terms, and its
// largest distance from an integer over the integer columns.
void check_point(KXmodel m, const std::vector<double> &x, double obj, double *rowMiss, double *intMiss,
                 double *objMiss) {
  int n = 0, rows = 0, nz = 0, sense = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_NONZ, &nz), 0);
  const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(rows);
  std::vector<double> c(un), l(un), u(un), b(um), val(static_cast<size_t>(nz));
  std::vector<int> begin(un + 1), count(un), index(static_cast<size_t>(nz));
  std::string types(um, ' '), vtypes(un, ' ');
  double constant = 0.0;
  ASSERT_EQ(KXgetLPData(m, &sense, &constant, c.data(), b.data(), &types[0], begin.data(), count.data(),
                        val.data(), index.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXgetVarType(m, &vtypes[0]), 0);
  std::vector<double> act(um, 0.0), size(um, 0.0);
  double cx = constant;
  *rowMiss = *intMiss = 0.0;
  for (int j = 0; j < n; ++j) {
    cx += c[j] * x[j];
    *rowMiss = std::max({*rowMiss, l[j] - x[j], x[j] - u[j]});
    if (vtypes[j] != 'C') *intMiss = std::max(*intMiss, std::fabs(x[j] - std::round(x[j])));
    for (int p = begin[j]; p < begin[j] + count[j]; ++p) {
      act[index[p]] += val[p] * x[j];
      size[index[p]] += std::fabs(val[p] * x[j]);
    }
  }
  for (int i = 0; i < rows; ++i) {
    const double d = act[i] - b[i], scale = 1.0 + std::fabs(b[i]) + size[i];
    const double miss = types[i] == 'L' ? d : types[i] == 'G' ? -d : std::fabs(d);
    *rowMiss = std::max(*rowMiss, miss / scale);
  }
  *objMiss = std::fabs(cx - obj);
}

// Solves one case without MIP presolve and checks its optimum and point.
void solve_case(const HugeRowCase &t) {
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + t.file;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  if (t.preheu >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, t.preheu), 0);
  }
  int status = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  int n = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
  std::vector<double> x(static_cast<size_t>(n));
  double obj = 0.0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
  EXPECT_NEAR(obj, t.optimum, 1e-6 * (1.0 + std::fabs(t.optimum)));
  double rowMiss = 0.0, intMiss = 0.0, objMiss = 0.0;
  check_point(em.model, x, obj, &rowMiss, &intMiss, &objMiss);
  EXPECT_LE(rowMiss, 1e-9);
  EXPECT_LE(intMiss, 1e-6);
  EXPECT_LE(objMiss, 1e-6 * (1.0 + std::fabs(t.optimum)));
}

}  // namespace

TEST(MipHugeRowDualBounds, NodeReductionsKeepThePointsAHugeRowAllows) {
  const std::vector<HugeRowCase> cases = {
      {"mip_huge_row_s4258.mps", 8.0, 0},         {"mip_huge_row_m19627.mps", -1757.0, -1},
      {"mip_huge_row_s3562.mps", 171958.0, -1},   {"mip_huge_row_s7368.mps", 86356.59375, -1},
      {"mip_huge_row_s12848.mps", 60757.875, -1}, {"mip_huge_row_m52956.mps", 17985.0, -1},
  };
  for (const HugeRowCase &t : cases) {
    SCOPED_TRACE(t.file);
    solve_case(t);
  }
}
