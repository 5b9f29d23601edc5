// FTRAN and BTRAN around primal simplex runs that have not reached a verdict: after a
// run stopped by the iteration limit, and inside the progress callback while the run
// goes on.  The primal method applies a pivot to the factor only at the start of the
// next iteration, so at both points the factor is that of the basis before the last
// pivot.  The solves returned 0 with results that missed the basis of the run (the one
// KXgetBasis reports after the limit, the one KXwriteBasis writes in the callback) by
// about 1 and up to 60 for e_k on these models.  They are refused (2009) there; a
// solve that runs to its optimum gives them back, and they then solve with its basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

// Solution of B z = e_k (or B' z = e_k) by Gaussian elimination with partial pivoting.
std::vector<double> dense_unit_solve(std::vector<std::vector<double>> B, int k, bool transpose) {
  const int m = static_cast<int>(B.size());
  if (transpose)
    for (int i = 0; i < m; ++i)
      for (int j = i + 1; j < m; ++j) std::swap(B[i][j], B[j][i]);
  std::vector<double> z(m, 0.0);
  z[k] = 1.0;
  for (int c = 0; c < m; ++c) {
    int piv = c;
    for (int i = c + 1; i < m; ++i)
      if (std::fabs(B[i][c]) > std::fabs(B[piv][c])) piv = i;
    std::swap(B[c], B[piv]);
    std::swap(z[c], z[piv]);
    for (int i = c + 1; i < m; ++i) {
      const double f = B[i][c] / B[c][c];
      for (int j = c; j < m; ++j) B[i][j] -= f * B[c][j];
      z[i] -= f * z[c];
    }
  }
  for (int c = m - 1; c >= 0; --c) {
    for (int j = c + 1; j < m; ++j) z[c] -= B[c][j] * z[j];
    z[c] /= B[c][c];
  }
  return z;
}

// Largest error of the host's FTRAN and BTRAN of every unit vector against the dense
// solves with the basis matrix of b, relative to the size of the solution; -1 when a
// solve is refused with 2009, -2 for any other failure.
double worst_error(KXmodel m, const Lp &lp, const Basis &b) {
  const int rows = lp.rows();
  const auto B = basis_matrix(lp, b);
  if (B.empty()) return -2.0;
  double worst = 0.0;
  std::vector<int> oi(rows);
  std::vector<double> ov(rows);
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < rows; ++k) {
      int count = 1, index = k, outCount = 0;
      double one = 1.0;
      const int rc = pass == 0 ? KXdoFTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data())
                               : KXdoBTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data());
      if (rc == KXERR_INFORMATION_NOT_AVAILABLE) return -1.0;
      if (rc != 0) return -2.0;
      std::vector<double> got(rows, 0.0);
      for (int q = 0; q < outCount; ++q) got[oi[q]] += ov[q];
      const std::vector<double> want = dense_unit_solve(B, k, pass == 1);
      double size = 1.0;
      for (double v : want) size = std::max(size, std::fabs(v));
      for (int i = 0; i < rows; ++i) worst = std::max(worst, std::fabs(got[i] - want[i]) / size);
    }
  }
  return worst;
}

struct Case {
  unsigned seed;
  const char *types;
  int n;
  int sense;
  double spread;
  int kindOffset;
  int scale;  // KX_IPARAM_LP_SCALE
};

// Models whose primal runs stop at the limits 1 to 3 on a factor without the last pivot.
const Case kLimitCases[] = {{40000, "LGEGELELEGL", 11, KX_MAX, 0.0, 7, 0},
                            {40003, "ELGLGEGLLE", 8, KX_MAX, 0.0, 10, 0},
                            {40004, "ELEGGEGLEE", 16, KX_MAX, 1.0, 7, 0}};
// Models whose primal runs call back on a factor without the last pivot.
const Case kCallbackCases[] = {{40017, "GEEEGGGEGL", 17, KX_MAX, 0.0, 2, 1},
                               {40023, "GGLLGGELELG", 11, KX_MIN, 1.0, 7, 0},
                               {40036, "LLLLGGEEL", 6, KX_MIN, 0.0, 1, 0}};

std::string case_name(const ::testing::TestParamInfo<Case> &info) {
  return "seed" + std::to_string(info.param.seed);
}

class UnfinishedRun : public ::testing::TestWithParam<Case> {
 protected:
  Lp lp;
  Session s;
  void SetUp() override {
    const Case c = GetParam();
    lp = random_lp(c.seed, c.types, c.n, c.sense, c.spread, c.kindOffset);
    ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_SCALE, c.scale), 0);
    ASSERT_EQ(load(s.model, lp), 0);
  }
  // The optimum by a fresh dual run in a model of its own.
  double reference() { return optimum(s, lp); }
  void expect_solves_after_a_full_run() {
    const double want = reference();
    ASSERT_FALSE(std::isnan(want));
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, want, 1e-7));
    const double e = worst_error(s.model, lp, basis_of(s.model, lp.cols(), lp.rows()));
    EXPECT_GE(e, 0.0);
    EXPECT_LE(e, 1e-9);
  }
};

class LimitedRuns : public UnfinishedRun {};
class CalledBackRuns : public UnfinishedRun {};

TEST_P(LimitedRuns, RefuseTheSolvesAfterTheIterationLimit) {
  for (int limit = 1; limit <= 3; ++limit) {
    SCOPED_TRACE("iteration limit " + std::to_string(limit));
    ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_ITRLMT, limit), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(s.model, KX_METHOD_PRIMAL_SIMPLEX, &status),
              KXERR_ITERATION_LIMIT_REACHED);
    const Basis b = basis_of(s.model, lp.cols(), lp.rows());
    ASSERT_EQ(b.basic, lp.rows());
    EXPECT_EQ(worst_error(s.model, lp, b), -1.0);
    KXfreeSolverMemory(s.model);
  }
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_ITRLMT, -1), 0);
  expect_solves_after_a_full_run();
}

// At every callback of the primal run: the basis the run holds (KXwriteBasis with a
// negative format writes it) and the solves' answer against it.
struct CallbackLog {
  const Lp *lp = nullptr;
  std::string file;
  int calls = 0, refused = 0, solved = 0;
  double worst = 0.0;
};

int check_in_callback(KXmodel m, int location, void *data) {
  auto *log = static_cast<CallbackLog *>(data);
  if (location != KX_LOC_PRIMAL) return 0;
  ++log->calls;
  const int n = log->lp->cols(), rows = log->lp->rows();
  if (KXwriteBasis(m, log->file.c_str(), -1) != 0) return 0;
  Basis b;
  b.cs.assign(n, 0);
  b.rs.assign(rows, 0);
  std::FILE *fp = std::fopen(log->file.c_str(), "rb");
  if (!fp) return 0;
  const bool read = std::fread(b.cs.data(), 4, n, fp) == static_cast<std::size_t>(n) &&
                    std::fread(b.rs.data(), 4, rows, fp) == static_cast<std::size_t>(rows);
  std::fclose(fp);
  if (!read) return 0;
  const double e = worst_error(m, *log->lp, b);
  if (e == -1.0) {
    ++log->refused;
  } else {
    ++log->solved;
    log->worst = e < 0.0 ? 1e30 : std::max(log->worst, e);
  }
  return 0;
}

TEST_P(CalledBackRuns, RefuseTheSolvesInsideTheCallback) {
  CallbackLog log;
  log.lp = &lp;
  log.file = ::testing::TempDir() + "kavor_unfinished_" + std::to_string(GetParam().seed) + ".bas";
  // A loaded slack basis gives the record a basis, which KXwriteBasis needs, from the
  // first callback on.
  std::vector<int> cs(lp.cols()), rs(lp.rows());
  for (int j = 0; j < lp.cols(); ++j)
    cs[j] = lp.l[j] > -kInf ? KX_BASTYPE_ATLO : (lp.u[j] < kInf ? KX_BASTYPE_ATUP : KX_BASTYPE_FNUL);
  for (int i = 0; i < lp.rows(); ++i) rs[i] = i;
  ASSERT_EQ(KXloadBasis(s.model, cs.data(), rs.data()), 0);
  ASSERT_EQ(KXsetCallback(s.model, check_in_callback, &log), 0);
  ASSERT_EQ(KXsetModelDouParameter(s.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  // Callbacks between iterations are refused; one that comes once the run has its
  // verdict solves with the final basis.
  EXPECT_GT(log.calls, 1);
  EXPECT_GE(log.refused, log.calls - 2);
  EXPECT_LE(log.worst, 1e-9);
  std::remove(log.file.c_str());
  ASSERT_EQ(KXsetCallback(s.model, nullptr, nullptr), 0);
  KXfreeSolverMemory(s.model);
  expect_solves_after_a_full_run();
}

INSTANTIATE_TEST_SUITE_P(Models, LimitedRuns, ::testing::ValuesIn(kLimitCases), case_name);
INSTANTIATE_TEST_SUITE_P(Models, CalledBackRuns, ::testing::ValuesIn(kCallbackCases), case_name);

}  // namespace
