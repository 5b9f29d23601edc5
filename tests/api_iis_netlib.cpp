// KXfindIIS on two netlib models made infeasible by one row: the right-hand side of an
// 'L' row is set 1 below the row's least activity over the other rows and the bounds.
// The IIS holds that row, at least one other, and is irreducible: by the deletion
// filter under the default norm and under the bound norm, whose sub-solves end
// infeasible (their prices must not drop members), and by the two binary searches and
// the fast scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_iis_support.h"

#ifndef KAVOR_TEST_DATA
#define KAVOR_TEST_DATA "tests/data"
#endif

namespace {

using namespace iis_test;

// The index of the row whose name, without the blanks that pad it, is name.
int find_row(KXmodel m, const std::string &name) {
  int rows = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  std::vector<char> buf(1024);
  for (int i = 0; i < rows; ++i) {
    EXPECT_EQ(KXgetConstraintNamei(m, i, buf.data()), 0);
    std::string s = buf.data();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s == name) return i;
  }
  return -1;
}

// The least activity of row `row` over the other rows and the bounds.
double least_activity(KXenv env, const kxtest::DenseLp &lp, int row) {
  kxtest::DenseLp q = lp;
  q.sense = KX_MIN;
  q.objConst = 0.0;
  q.c = lp.a[row];
  q.types[row] = 'N';
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_EQ(kxtest::load(m, q), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(m, 0, &status), 0);
  EXPECT_TRUE(feasible(status));
  double obj = 0.0;
  EXPECT_EQ(KXgetObjective(m, &obj), 0);
  KXdeleteModel(&m);
  return obj;
}

struct NetlibCase {
  const char *file;
  const char *row;
  double least;  // the least activity, as a check of the set-up
};

const NetlibCase kNetlib[] = {{"afiro.mps", "X21", -77.375}, {"sc50b.mps", "ROW00044", -648.148}};

TEST(IisNetlib, RowBelowItsLeastActivity) {
  for (const NetlibCase &c : kNetlib) {
    const struct {
      int method, norm, level;
    } runs[] = {{0, 0, 1}, {0, 0, 3}, {0, 4, 1}, {0, 4, 3}, {3, 0, 1}, {3, 1, 3},
                {4, 0, 3}, {4, 1, 1}, {4, 3, 3}, {5, 0, 1}, {5, 0, 3}};
    for (const auto &run : runs) {
      const int norm = run.norm, level = run.level;
      SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(run.method) + " norm " +
                   std::to_string(norm) + " level " + std::to_string(level));
      EnvModel em;
      const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 1), 0);
      const int row = find_row(em.model, c.row);
      ASSERT_GE(row, 0);
      const kxtest::DenseLp lp0 = read_lp(em.model);
      ASSERT_EQ(lp0.types[row], 'L');
      const double least = least_activity(em.env, lp0, row);
      EXPECT_NEAR(least, c.least, 1e-3);
      const double b = least - 1.0;
      ASSERT_EQ(KXmodifyRHS(em.model, 1, &row, &b), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, 0, &status), 0);
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      const kxtest::DenseLp lp = read_lp(em.model);

      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, run.method), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
      ASSERT_EQ(KXfindIIS(em.model, level), 0);
      const Iis iis = get_iis(em.model);
      const std::vector<int> rows = iis.sorted_rows();
      EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), row));
      EXPECT_GE(iis.rowsN, 2);
      expect_irreducible(em.env, lp, iis, (level & 2) != 0);
      // The caller's model is back as it was.
      const kxtest::DenseLp after = read_lp(em.model);
      EXPECT_EQ(after.c, lp.c);
      EXPECT_EQ(after.l, lp.l);
      EXPECT_EQ(after.u, lp.u);
      EXPECT_EQ(after.b, lp.b);
      EXPECT_EQ(after.types, lp.types);
    }
  }
}

}  // namespace
