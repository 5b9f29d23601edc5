// The count limit of a K-best search and the status output of a next-best solve that
// is refused or has nothing to exclude.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct Found {
  std::vector<double> objs;
};

int record_obj(KXmodel, void *data, double obj, double *) {
  static_cast<Found *>(data)->objs.push_back(obj);
  return 0;
}

int rows_in(KXmodel m) {
  int rows = 0;
  KXgetDimensions(m, nullptr, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  return rows;
}

// max 5x0 + 4x1 + 3x2 + 2x3 + y, x0 + x1 + x2 + x3 <= 2, x binary, y in [0, 1.5].  The
// eleven binary assignments, enumerated, score 10.5 (x0 = x1 = 1), 9.5, 8.5, 8.5, ...
kxtest::DenseLp pick_two() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4, 3, 2, 1};
  lp.a = {{1, 1, 1, 1, 0}};
  lp.b = {2};
  lp.types = "L";
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {1, 1, 1, 1, 1.5};
  return lp;
}

}  // namespace

// A search asked for no further solution (a count of zero or less) leaves the model as
// the first solve left it: no solve, no file, no callback.  A count of 1 still gives
// the second best assignment.
TEST(ApiMipKBestLimits, CountOfZeroOrLessSearchesNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("kavor_kbest_lim_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string name = (dir / "run.sol").string();
  const std::string firstFile = (dir / "run_1.sol").string();
  struct Case {
    int nMaxSols;
    std::vector<double> objs;
  } cases[] = {{0, {}}, {-1, {}}, {INT_MIN, {}}, {1, {9.5}}};
  for (const Case &c : cases) {
    SCOPED_TRACE("K " + std::to_string(c.nMaxSols));
    fs::remove(firstFile);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, pick_two(), "BBBBC"), 0);
    const Result first = solve(em.model);
    ASSERT_EQ(first.status, KX_STATUS_OPTIMAL);
    ASSERT_NEAR(first.obj, 10.5, 1e-9);
    Found found;
    ASSERT_EQ(KXgetKBestMIPSols(em.model, name.c_str(), record_obj, &found, c.nMaxSols), 0);
    EXPECT_EQ(found.objs.size(), c.objs.size());
    for (size_t k = 0; k < c.objs.size() && k < found.objs.size(); ++k)
      EXPECT_NEAR(found.objs[k], c.objs[k], 1e-9) << k;
    EXPECT_EQ(fs::exists(firstFile), !c.objs.empty());
    EXPECT_EQ(rows_in(em.model), 1);
    const Result after = held(em.model);
    EXPECT_EQ(after.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(after.obj, 10.5, 1e-9);
    ASSERT_EQ(after.x.size(), first.x.size());
    for (size_t j = 0; j < first.x.size(); ++j) EXPECT_NEAR(after.x[j], first.x[j], 1e-9) << j;
  }
  fs::remove_all(dir);
}

// The status output of a next-best solve reads "unknown" whenever no solve gives it a
// status: a model without data is refused, and one without [0, 1] integer columns has
// no assignment to exclude.  A value the caller left in it never survives the call.
TEST(ApiMipKBestLimits, NextBestStatusIsUnknownWithoutSolve) {
  struct Case {
    const char *what;
    bool load;
    int rc;
  } cases[] = {{"no data", false, KXERR_MODEL_DATA_NOT_LOADED}, {"general integers only", true, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    int rows = 0;
    if (c.load) {
      kxtest::DenseLp lp = pick_two();
      lp.u = {2, 2, 2, 2, 1.5};
      ASSERT_EQ(load_mip(em.model, lp, "IIIIC"), 0);
      ASSERT_EQ(solve(em.model).status, KX_STATUS_OPTIMAL);
      rows = 1;
    }
    int st = -7;
    EXPECT_EQ(KXgetNextBestMIPSol(em.model, &st), c.rc);
    EXPECT_EQ(st, KX_STATUS_UNKNOWN);
    EXPECT_EQ(rows_in(em.model), rows);
  }
}
