// KXsolveMIP on a model whose integer column holds only a stored zero coefficient.  The
// zero links the column to nothing: the model splits into independent parts at the root,
// and the part of that column alone must not take the row the zero sits in (its
// right-hand side would read as 0 = 4).  With MIP presolve on or off the optimum is the
// same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

using namespace mipapi;

namespace {

// min -4x0 - 3x2 - 2x3 + x4,  -3x0 + 0x1 + x2 - 3x3 = 4,  -3x0 + 2x3 - 3x4 >= -1,
// x0 in [-3, 1] and x1 in [1, 3] integer, x2 in [-2, 1], x3 in [-1, 0], x4 = -2.  Every
// integer point with the continuous rest solved by Clp: optimum -3 at x0 = 0, x2 = 1,
// x3 = -1 (x1 anywhere in [1, 3]).
kxtest::DenseLp small_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-4, 0, -3, -2, 1};
  lp.a = {{-3, 0, 1, -3, 0}, {-3, 0, 0, 2, -3}};
  lp.b = {4, -1};
  lp.types = "EG";
  lp.l = {-3, 1, -2, -1, -2};
  lp.u = {1, 3, 1, 0, -2};
  return lp;
}
const double kOptimum = -3.0;

enum class Source { File, ModifyAjZero, LoadedZero };

struct Case {
  const char *name;
  Source source;
  int presolve;
};

int load(KXmodel m, Source s) {
  if (s == Source::File)
    return KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/mip_stored_zero_column.mps").c_str(), 0);
  const kxtest::DenseLp lp = small_model();
  if (s == Source::ModifyAjZero) {
    // Loaded with 1 at (0, 1), then set to a stored zero.
    kxtest::DenseLp one = lp;
    one.a[0][1] = 1.0;
    const int rc = load_mip(m, one, "IICCC");
    if (rc) return rc;
    const int row = 0;
    const double zero = 0.0;
    return KXmodifyAj(m, 1, 1, &row, &zero);
  }
  // Loaded with the zero as an entry of the column lists.
  const int beg[] = {0, 2, 3, 4, 6, 7}, idx[] = {0, 1, 0, 0, 0, 1, 1};
  const double val[] = {-3, -3, 0, 1, -3, 2, -3};
  const int rc = KXloadLPData(m, lp.rows(), lp.cols(), lp.sense, 0.0, lp.c.data(), lp.b.data(),
                              lp.types.c_str(), 7, beg, nullptr, val, idx, lp.l.data(), lp.u.data());
  return rc ? rc : KXloadVarType(m, "IICCC");
}

}  // namespace

TEST(ApiMipStoredZeroEntries, ColumnOfZerosSplitsOffFeasibly) {
  const Case cases[] = {
      {"file, presolve off", Source::File, 0},          {"file, presolve on", Source::File, 1},
      {"modifyAj 0, presolve off", Source::ModifyAjZero, 0}, {"modifyAj 0, presolve on", Source::ModifyAjZero, 1},
      {"loaded 0, presolve off", Source::LoadedZero, 0}, {"loaded 0, presolve on", Source::LoadedZero, 1},
  };
  const kxtest::DenseLp lp = small_model();
  for (const Case &c : cases) {
    EnvModel em;
    ASSERT_EQ(load(em.model, c.source), 0) << c.name;
    if (!c.presolve) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << c.name;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name;
    EXPECT_NEAR(r.obj, kOptimum, 1e-7) << c.name;
    ASSERT_EQ(r.x.size(), 5u) << c.name;
    expect_rows_met(lp, r.x, c.name);
    for (int j = 0; j < 5; ++j) {
      EXPECT_GE(r.x[j], lp.l[j] - 1e-9) << c.name << " x" << j;
      EXPECT_LE(r.x[j], lp.u[j] + 1e-9) << c.name << " x" << j;
    }
    for (int j : {0, 1}) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-9) << c.name << " x" << j;
  }
}
