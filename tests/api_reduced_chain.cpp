// A reduced model made from a reduced model: the second one is derived from the first
// and has the first one's source as its root.  The host may delete the two sources in
// either order and keep solving the last model; nothing of it may reach a deleted
// source, whose record a model made afterwards may take.
#include <gtest/gtest.h>

#include <string>

#include "kavor.h"

namespace {

std::string demo_path() { return std::string(KAVOR_TEST_DATA) + "/mpi/demo.mpi"; }

// min x0^2 + x1 subject to x0 + x1 >= 1, x1 integer in [0, 10]: the best point has
// x1 = 0, x0 = 1 or x1 = 1, x0 = 0, both of objective 1.
constexpr double kDemoOptimum = 1.0;

// The information item that answers a model's parent (the model it was derived from).
constexpr int kParentModelItem = -99999;

struct Lines {
  int count = 0;
};

void count_line(KXmodel, const char *, void *data) { ++static_cast<Lines *>(data)->count; }

struct DeleteOrder {
  const char *name;
  bool sourceFirst;  // the first source before the middle model, or the other way
};

class ReducedChain : public ::testing::TestWithParam<DeleteOrder> {};

TEST_P(ReducedChain, SolvedAfterItsSourcesAreDeleted) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel src = KXcreateModel(env, &err);
  ASSERT_NE(src, nullptr);
  ASSERT_EQ(KXreadMPIFile(src, demo_path().c_str()), 0);
  Lines ownLines;
  ASSERT_EQ(KXsetModelLogfunc(src, count_line, &ownLines), 0);
  ASSERT_EQ(KXsetModelIntParameter(src, KX_IPARAM_GOP_PRINTLEVEL, 2), 0);
  KXmodel mid = nullptr, last = nullptr;
  int status = -1;
  ASSERT_EQ(KXmodelReduction(&mid, src, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  ASSERT_EQ(KXmodelReduction(&last, mid, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  KXmodel parent = nullptr;
  ASSERT_EQ(KXgetInfo(last, kParentModelItem, &parent), 0);
  EXPECT_EQ(parent, mid);

  if (GetParam().sourceFirst) {
    EXPECT_EQ(KXdeleteModel(&src), 0);
    EXPECT_EQ(KXdeleteModel(&mid), 0);
  } else {
    EXPECT_EQ(KXdeleteModel(&mid), 0);
    EXPECT_EQ(KXdeleteModel(&src), 0);
  }
  ASSERT_EQ(KXgetInfo(last, kParentModelItem, &parent), 0);
  EXPECT_EQ(parent, nullptr);

  // Models made now may take the freed records' places, each with a log function of
  // its own: the global solve of the last model writes to none of them.
  Lines strangerLines;
  KXmodel strangers[2] = {KXcreateModel(env, &err), KXcreateModel(env, &err)};
  for (KXmodel s : strangers) {
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(KXsetModelLogfunc(s, count_line, &strangerLines), 0);
  }
  ownLines.count = 0;
  status = -1;
  ASSERT_EQ(KXsolveGOP(last, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(last, KX_DINFO_GOP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, kDemoOptimum, 1e-6);
  EXPECT_EQ(strangerLines.count, 0);
  EXPECT_GT(ownLines.count, 0);  // the last model took the source's log function

  EXPECT_EQ(KXdeleteModel(&last), 0);
  for (KXmodel &s : strangers) EXPECT_EQ(KXdeleteModel(&s), 0);
  int count = -1;
  EXPECT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, ReducedChain,
                         ::testing::Values(DeleteOrder{"source_first", true},
                                           DeleteOrder{"middle_first", false}),
                         [](const ::testing::TestParamInfo<DeleteOrder> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
