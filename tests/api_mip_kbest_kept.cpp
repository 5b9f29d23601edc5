// What a K-best search leaves behind: the MIP solution the model holds afterwards (the
// first one with its own bound, or the best one found when the first was only
// feasible) and where the numbered solution files go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

int count_sols(KXmodel, void *data, double, double *) {
  ++*static_cast<int *>(data);
  return 0;
}

void expect_near(const std::vector<double> &a, const std::vector<double> &b, double tol,
                 const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t j = 0; j < a.size(); ++j) EXPECT_NEAR(a[j], b[j], tol) << what << " column " << j;
}

int rows_in(KXmodel m) {
  int rows = 0;
  KXgetDimensions(m, nullptr, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  return rows;
}

}  // namespace

// sense * (5x0 + 4x1 + 3x2 + 2x3) over binaries with x0 + x1 + x2 + x3 <= 2 has its
// optimum 9 at (1, 1, 0, 0).  Deleting the row leaves that point feasible only (status
// 5); the search then finds 14 (all ones), 12, 11, 10, ...: whatever the count, the
// model must end with 14, the best point found, and not with the last one.
TEST(ApiMipKBestKept, FeasibleFirstGivesWayToTheBestPointFound) {
  struct Case {
    int sense, nMaxSols;
  } cases[] = {{KX_MAX, 1}, {KX_MAX, 2}, {KX_MAX, 3}, {KX_MAX, 6}, {KX_MIN, 2}, {KX_MIN, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE("sense " + std::to_string(c.sense) + ", K " + std::to_string(c.nMaxSols));
    const double s = c.sense == KX_MAX ? 1.0 : -1.0;
    kxtest::DenseLp lp;
    lp.sense = c.sense;
    lp.c = {5 * s, 4 * s, 3 * s, 2 * s};
    lp.a = {{1, 1, 1, 1}};
    lp.b = {2};
    lp.types = "L";
    lp.l = {0, 0, 0, 0};
    lp.u = {1, 1, 1, 1};
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "BBBB"), 0);
    ASSERT_NEAR(solve(em.model).obj, 9 * s, 1e-9);
    const int row = 0;
    ASSERT_EQ(KXdeleteConstraints(em.model, 1, &row), 0);
    int status = -1;
    ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_FEASIBLE);
    int found = 0;
    ASSERT_EQ(KXgetKBestMIPSols(em.model, nullptr, count_sols, &found, c.nMaxSols), 0);
    EXPECT_EQ(found, c.nMaxSols);
    EXPECT_EQ(rows_in(em.model), 0);
    double obj = 0;
    std::vector<double> x(4);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, 14 * s, 1e-9);
    expect_near(x, {1, 1, 1, 1}, 1e-9, "best point found");
    // Only the search's own rows made it the best: nothing more than feasible is claimed.
    ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  }
}

// sense * (3x0 + 2x1 + 1.5y), x0 + x1 + y <= 1.5, x binary, y in [0, 1]: optimum 3.75
// at (1, 0, 0.5).  After the search the first solution is back with the bound and
// measures of its own solve, also when the search ran past the last assignment.
TEST(ApiMipKBestKept, RestoredFirstSolutionKeepsItsBound) {
  struct Case {
    int sense, nMaxSols;
  } cases[] = {{KX_MAX, 1}, {KX_MAX, 5}, {KX_MIN, 2}, {KX_MIN, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE("sense " + std::to_string(c.sense) + ", K " + std::to_string(c.nMaxSols));
    const double s = c.sense == KX_MAX ? 1.0 : -1.0;
    kxtest::DenseLp lp;
    lp.sense = c.sense;
    lp.c = {3 * s, 2 * s, 1.5 * s};
    lp.a = {{1, 1, 1}};
    lp.b = {1.5};
    lp.types = "L";
    lp.l = {0, 0, 0};
    lp.u = {1, 1, 1};
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "BBC"), 0);
    const Result first = solve(em.model);
    ASSERT_EQ(first.status, KX_STATUS_OPTIMAL);
    ASSERT_NEAR(first.obj, 3.75 * s, 1e-9);
    ASSERT_NEAR(first.bound, first.obj, 1e-6);
    double pfeas = -1, intPfeas = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_PFEAS, &pfeas), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_INTPFEAS, &intPfeas), 0);
    int found = 0;
    ASSERT_EQ(KXgetKBestMIPSols(em.model, nullptr, count_sols, &found, c.nMaxSols), 0);
    EXPECT_EQ(found, std::min(c.nMaxSols, 2));  // (0, 1) and (0, 0); (1, 1) is infeasible
    const Result after = held(em.model);
    EXPECT_EQ(after.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(after.obj, first.obj, 1e-9);
    expect_near(after.x, first.x, 1e-9, "restored point");
    EXPECT_NEAR(after.bound, first.bound, 1e-9);
    double v = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_PFEAS, &v), 0);
    EXPECT_EQ(v, pfeas);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_INTPFEAS, &v), 0);
    EXPECT_EQ(v, intPfeas);
  }
}

// The files are named from the file part of the name up to its first '.': dots in the
// directory part ("kb.dir", "./", "../") must not cut the name there.
TEST(ApiMipKBestKept, SolutionFilesStayInTheNamedDirectory) {
  namespace fs = std::filesystem;
  const fs::path top = fs::path(::testing::TempDir()) / ("kavor_kbest_" + std::to_string(::getpid()));
  const fs::path dir = top / "kb.dir";
  fs::remove_all(top);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string d = dir.string() + "/";
  struct Case {
    std::string name, first;
  } cases[] = {
      {d + "out.dat", d + "out_1.sol"},
      {d + "./a.b.c", d + "./a_1.sol"},
      {d + "../kb.dir/plain", d + "../kb.dir/plain_1.sol"},
  };
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, pick_one(), "BB"), 0);
  ASSERT_EQ(solve(em.model).status, KX_STATUS_OPTIMAL);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(KXgetKBestMIPSols(em.model, c.name.c_str(), nullptr, nullptr, 1), 0);
    EXPECT_TRUE(fs::exists(c.first));
  }
  // Nothing went next to the directory.
  int strays = 0;
  for (const fs::directory_entry &e : fs::directory_iterator(top))
    if (e.path() != dir) ++strays;
  EXPECT_EQ(strays, 0);
  fs::remove_all(top);
}
