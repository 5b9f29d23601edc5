// A start-point file that carries basis tokens starts the simplex from that basis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

std::string data_file(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// The check is EXPECT because gtest's ASSERT macros need a function that returns void. Starting
// from -1 keeps an item that was left unwritten from passing for a count.
int info(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

TEST(ModelEditStart, StartPointFileWithBasisTokensStartsTheSimplex) {
  EnvModel f;
  ASSERT_EQ(KXreadMPSFile(f.model, data_file("afiro.mps").c_str(), 0), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0;
  ASSERT_EQ(KXgetInfo(f.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, -464.753142857, 1e-6);
  const int n = info(f.model, KX_IINFO_NUM_VARS), m = info(f.model, KX_IINFO_NUM_CONS);
  std::vector<int> cs(n), rs(m);
  std::vector<double> x(n);
  ASSERT_EQ(KXgetBasis(f.model, cs.data(), rs.data()), 0);
  ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
  // Indexed by the negated basis code, so the order matters: any code >= 0 means basic and takes
  // entry 0, while a code of -1 takes entry 1, KX_BASTYPE_ATLO.
  static const char *tokens[5] = {"KX_BASTYPE_BAS", "KX_BASTYPE_ATLO", "KX_BASTYPE_ATUP",
                                  "KX_BASTYPE_FNUL", "KX_BASTYPE_SBAS"};
  const std::string path = ::testing::TempDir() + "kavor_edit_start.sol";
  std::FILE *fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  char name[256];
  for (int j = 0; j < n; ++j) {
    ASSERT_EQ(KXgetVariableNamej(f.model, j, name), 0);
    // 17 significant digits bring a double back exactly, which the exact comparison of sp with x
    // below relies on.
    std::fprintf(fp, "%s %.17g 0 %s\n", name, x[j], tokens[cs[j] >= 0 ? 0 : -cs[j]]);
  }
  for (int i = 0; i < m; ++i) {
    ASSERT_EQ(KXgetConstraintNamei(f.model, i, name), 0);
    // Rows carry zeros for their numbers; what matters here is the basis token.
    std::fprintf(fp, "%s 0 0 %s\n", name, tokens[rs[i] >= 0 ? 0 : -rs[i]]);
  }
  std::fclose(fp);

  EnvModel g;
  // A fresh model that was never solved, so its basis can come from the file alone.
  ASSERT_EQ(KXreadMPSFile(g.model, data_file("afiro.mps").c_str(), 0), 0);
  ASSERT_EQ(KXreadVarStartPoint(g.model, path.c_str()), 0);
  EXPECT_EQ(info(g.model, KX_IINFO_BASIC_STATUS), KX_STATUS_LOADED);
  std::vector<double> sp(n);
  ASSERT_EQ(KXgetVarStartPoint(g.model, sp.data()), 0);
  EXPECT_EQ(sp, x);
  ASSERT_EQ(KXoptimize(g.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  double obj2 = 0;
  ASSERT_EQ(KXgetInfo(g.model, KX_DINFO_POBJ, &obj2), 0);
  EXPECT_NEAR(obj2, obj, 1e-7);
  // The objective would also match after a solve from scratch; the iteration count is what shows
  // that the basis was used.
  EXPECT_LE(info(g.model, KX_IINFO_SIM_ITER), 1);
  std::remove(path.c_str());
}

}  // namespace
