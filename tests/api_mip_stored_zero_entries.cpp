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

// Solves m with MIP and LP presolve off or left on and checks the common part of the
// answer: rc 0, optimal, the known optimum, every value finite and within its bounds,
// every row met.  The point and figures are left in *r for the case's own checks.
void solve_and_check(KXmodel m, const kxtest::DenseLp &lp, int presolve, double optimum,
                     const char *name, Result *r) {
  if (!presolve) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  *r = solve(m);
  ASSERT_EQ(r->rc, 0) << name;
  EXPECT_EQ(r->status, KX_STATUS_OPTIMAL) << name;
  EXPECT_NEAR(r->obj, optimum, 1e-7) << name;
  ASSERT_EQ(r->x.size(), static_cast<size_t>(lp.cols())) << name;
  for (int j = 0; j < lp.cols(); ++j) {
    EXPECT_TRUE(std::isfinite(r->x[j])) << name << " x" << j;
    EXPECT_GE(r->x[j], lp.l[j] - 1e-9) << name << " x" << j;
    EXPECT_LE(r->x[j], lp.u[j] + 1e-9) << name << " x" << j;
  }
  expect_rows_met(lp, r->x, name);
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
    Result r;
    solve_and_check(em.model, lp, c.presolve, kOptimum, c.name, &r);
    if (HasFatalFailure()) return;
    for (int j : {0, 1}) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-9) << c.name << " x" << j;
  }
}

namespace {

// min 3y + z,  0x + 3y = 0,  x in [-3, 0], y in [0, 3] continuous, z in [-1, 2] integer.
// The row forces y = 0, x is free of cost and of any real entry: optimum -1 at z = -1
// (Clp on every integer point agrees).  The continuous column x, whose one entry is a
// stored zero, must come back as a finite value in its bounds, in either column order.
const double kZeroColumnOptimum = -1.0;

struct ZeroColumnCase {
  const char *name;
  int source;  // 0 file, 1 loaded with x first, 2 loaded with y first, 3 KXmodifyAj to 0
  int presolve;
};

kxtest::DenseLp zero_column_model(bool yFirst, double xEntry) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.b = {0};
  lp.types = "E";
  if (yFirst) {
    lp.c = {3, 0, 1};
    lp.a = {{3, xEntry, 0}};
    lp.l = {0, -3, -1};
    lp.u = {3, 0, 2};
  } else {
    lp.c = {0, 3, 1};
    lp.a = {{xEntry, 3, 0}};
    lp.l = {-3, 0, -1};
    lp.u = {0, 3, 2};
  }
  return lp;
}

}  // namespace

TEST(ApiMipStoredZeroEntries, ContinuousColumnOfZerosStaysFinite) {
  const ZeroColumnCase cases[] = {
      {"file, presolve off", 0, 0},        {"file, presolve on", 0, 1},
      {"x first, presolve off", 1, 0},     {"x first, presolve on", 1, 1},
      {"y first, presolve off", 2, 0},     {"y first, presolve on", 2, 1},
      {"modifyAj 0, presolve off", 3, 0},  {"modifyAj 0, presolve on", 3, 1},
  };
  for (const ZeroColumnCase &c : cases) {
    const kxtest::DenseLp lp = zero_column_model(c.source == 2, 0.0);
    EnvModel em;
    if (c.source == 0) {
      ASSERT_EQ(KXreadMPSFile(em.model,
                              (std::string(KAVOR_TEST_DATA) + "/mip_zero_column_continuous.mps").c_str(), 0),
                0);
    } else if (c.source == 3) {
      // Loaded with 1 for x's entry, then set to a stored zero.
      ASSERT_EQ(load_mip(em.model, zero_column_model(false, 1.0), "CCI"), 0);
      const int row = 0;
      const double zero = 0.0;
      ASSERT_EQ(KXmodifyAj(em.model, 0, 1, &row, &zero), 0);
    } else {
      const int beg[] = {0, 1, 2, 2}, idx[] = {0, 0};
      const double val[] = {lp.a[0][0], lp.a[0][1]};
      ASSERT_EQ(KXloadLPData(em.model, 1, 3, lp.sense, 0.0, lp.c.data(), lp.b.data(), lp.types.c_str(), 2, beg,
                             nullptr, val, idx, lp.l.data(), lp.u.data()),
                0);
      ASSERT_EQ(KXloadVarType(em.model, "CCI"), 0);
    }
    Result r;
    solve_and_check(em.model, lp, c.presolve, kZeroColumnOptimum, c.name, &r);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(r.bound, kZeroColumnOptimum, 1e-6) << c.name;
    double atPoint = 0.0;
    for (int j = 0; j < 3; ++j) atPoint += lp.c[j] * r.x[j];
    EXPECT_NEAR(r.obj, atPoint, 1e-9) << c.name;
    EXPECT_NEAR(r.x[2], std::round(r.x[2]), 1e-9) << c.name;
  }
}
