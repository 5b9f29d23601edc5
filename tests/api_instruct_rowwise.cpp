// Row-wise loading of linear models given as instruction lists, one function a call,
// and the row properties and linearisation report of instruction-list models.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

int add_row(KXmodel m, char type, const Code &c, int *index = nullptr) {
  return KXaddLRWconstraint(m, type, static_cast<int>(c.w.size()), c.w.data(), index);
}
int add_obj(KXmodel m, int sense, const Code &c, int *index = nullptr) {
  return KXaddLRWobjective(m, sense, static_cast<int>(c.w.size()), c.w.data(), index);
}

// The small LP of the loader tests, min 2 x0 + 3 x1 over two rows, set up row by row.
int small_lp_rowwise(KXmodel m, const char *types = nullptr, const double *start = nullptr) {
  const double lo[2] = {0.0, 0.0}, up[2] = {10.0, 10.0};
  int rc = KXloadLPInstRowWise(m, 2, 1, 2, types, nullptr, start, lo, up);
  if (rc) return rc;
  const double nums[4] = {2.0, 3.0, 4.0, 2.0};
  int idx[4] = {-1, -1, -1, -1};
  rc = KXaddLRWNumbers(m, 4, nums, idx);
  if (rc) return rc;
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[3], 3);
  const kxinst::InstModel im = kxinst::small_lp();
  int slot = -1;
  // Rows first, the objective between them: the order of the calls is free.
  rc = add_row(m, 'G', im.rows[0], &slot);
  if (rc) return rc;
  EXPECT_EQ(slot, 0);
  rc = add_obj(m, KX_MIN, im.objective, &slot);
  if (rc) return rc;
  EXPECT_EQ(slot, 0);
  rc = add_row(m, 'L', im.rows[1], &slot);
  if (rc) return rc;
  EXPECT_EQ(slot, 1);
  return 0;
}

TEST(InstructRowWise, SmallLpGivesTheLinearDataOfAnLpLoad) {
  EnvModel a, b;
  ASSERT_EQ(small_lp_rowwise(a.model), 0);
  ASSERT_EQ(KXbuildLRWModel(a.model), 0);
  ASSERT_EQ(kxtest::load(b.model, kxinst::small_lp_data()), 0);
  kxinst::expect_same_lp(kxinst::lp_data(a.model), kxinst::lp_data(b.model));
  EXPECT_NEAR(kxinst::solve(a.model, nullptr), 9.0, 1e-9);
  // The model keeps no code and is not an instruction-list model.
  EXPECT_EQ(KXgetInstruct(a.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  // Every call of the family now meets a loaded model.
  const double one = 1.0;
  EXPECT_EQ(KXaddLRWNumbers(a.model, 1, &one, nullptr), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(KXbuildLRWModel(a.model), KXERR_MODEL_ALREADY_LOADED);
}

TEST(InstructRowWise, ConstantsReservedNumbersAndBinaryBounds) {
  EnvModel e;
  // x0 - 1 <= 0 through the reserved 1.0; an objective that is a constant only.
  const double lo[2] = {0.0, 0.0}, up[2] = {5.0, 1.0};
  ASSERT_EQ(KXloadLPInstRowWise(e.model, 1, 1, 2, "BB", nullptr, nullptr, lo, up), 0);
  const double seven = 7.0;
  int k = -1;
  ASSERT_EQ(KXaddLRWNumbers(e.model, 1, &seven, &k), 0);
  ASSERT_EQ(add_obj(e.model, KX_MAX, Code().num(k)), 0);
  ASSERT_EQ(add_row(e.model, 'L', Code().var(0).num(-6).op(EP_MINUS)), 0);
  ASSERT_EQ(KXbuildLRWModel(e.model), 0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.sense, KX_MAX);
  EXPECT_EQ(d.objConst, 7.0);
  EXPECT_EQ(d.c, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(d.b, (std::vector<double>{1.0}));
  EXPECT_EQ(d.types, "L");
  ASSERT_EQ(d.cols[0].size(), 1u);
  EXPECT_EQ(d.cols[0][0], std::make_pair(0, 1.0));
  // The 'B' column with bounds [0, 5] is integer; the one in [0, 1] stays binary.
  char type = 0;
  ASSERT_EQ(KXgetLPVariableDataj(e.model, 0, &type, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr),
            0);
  EXPECT_EQ(type, 'I');
  ASSERT_EQ(KXgetLPVariableDataj(e.model, 1, &type, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr),
            0);
  EXPECT_EQ(type, 'B');
}

TEST(InstructRowWise, NonlinearRowIsRefusedAndTheBuildFails) {
  EnvModel e;
  const double lo[1] = {0.0}, up[1] = {1.0};
  ASSERT_EQ(KXloadLPInstRowWise(e.model, 2, 1, 1, nullptr, nullptr, nullptr, lo, up), 0);
  ASSERT_EQ(add_obj(e.model, KX_MIN, Code().var(0)), 0);
  EXPECT_EQ(add_row(e.model, 'L', Code().var(0).op(EP_EXP)), KXERR_MODEL_NOT_LINEAR);
  // The refusal is remembered: a linear row after it is refused as well.
  EXPECT_EQ(add_row(e.model, 'L', Code().var(0)), KXERR_MODEL_NOT_LINEAR);
  EXPECT_EQ(KXbuildLRWModel(e.model), KXERR_MODEL_DATA_INCONSISTENT);
  // The failed build left the model empty: a new set-up starts again.
  EXPECT_EQ(kxinst::columns(e.model), 0);
  EXPECT_EQ(KXaddLRWobjective(e.model, KX_MIN, 1, nullptr, nullptr), KXERR_MODEL_DATA_NOT_LOADED);
  ASSERT_EQ(KXloadLPInstRowWise(e.model, 1, 1, 1, nullptr, nullptr, nullptr, lo, up), 0);
  ASSERT_EQ(add_obj(e.model, KX_MIN, Code().var(0)), 0);
  ASSERT_EQ(add_row(e.model, 'L', Code().var(0)), 0);
  EXPECT_EQ(KXbuildLRWModel(e.model), 0);
  EXPECT_EQ(kxinst::columns(e.model), 1);
}

TEST(InstructRowWise, ArgumentsAndCallingOrder) {
  EnvModel e;
  const double one = 1.0;
  const Code x0 = Code().var(0);
  // Nothing set up yet.
  EXPECT_EQ(KXaddLRWNumbers(e.model, 1, &one, nullptr), KXERR_MODEL_DATA_NOT_LOADED);
  EXPECT_EQ(KXbuildLRWModel(e.model), KXERR_MODEL_DATA_NOT_LOADED);
  EXPECT_EQ(KXloadLPInstRowWise(nullptr, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  struct SetUp {
    int cons, objs, vars;
  };
  for (const SetUp &s : {SetUp{1, 2, 1}, SetUp{0, 1, 1}, SetUp{1, 1, 0}})
    EXPECT_EQ(KXloadLPInstRowWise(e.model, s.cons, s.objs, s.vars, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
              KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  const double lo[1] = {2.0}, up[1] = {1.0};
  EXPECT_EQ(KXloadLPInstRowWise(e.model, 1, 1, 1, nullptr, nullptr, nullptr, lo, up),
            KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS);
  EXPECT_EQ(KXaddLRWNumbers(e.model, 1, &one, nullptr), KXERR_MODEL_DATA_NOT_LOADED);

  ASSERT_EQ(KXloadLPInstRowWise(e.model, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KXaddLRWNumbers(e.model, 0, &one, nullptr), KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  EXPECT_EQ(KXaddLRWNumbers(e.model, 1, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXaddLRWobjective(e.model, 0, 2, x0.w.data(), nullptr), KXERR_INVALID_OBJECTIVE_SENSE);
  EXPECT_EQ(KXaddLRWobjective(e.model, KX_MIN, 0, x0.w.data(), nullptr),
            KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  EXPECT_EQ(KXaddLRWobjective(e.model, KX_MIN, 2, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(add_row(e.model, 'X', x0), KXERR_INVALID_CONSTRAINT_TYPE);
  // A build with the row missing is refused; rejected types left the slots free.
  ASSERT_EQ(add_obj(e.model, KX_MIN, x0), 0);
  EXPECT_EQ(add_obj(e.model, KX_MIN, x0), KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  ASSERT_EQ(add_row(e.model, 'N', x0), 0);
  EXPECT_EQ(add_row(e.model, 'N', x0), KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  EXPECT_EQ(KXbuildLRWModel(e.model), 0);

  EnvModel f;
  ASSERT_EQ(KXloadLPInstRowWise(f.model, 2, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(add_obj(f.model, KX_MIN, x0), 0);
  ASSERT_EQ(add_row(f.model, 'E', x0), 0);
  EXPECT_EQ(KXbuildLRWModel(f.model), KXERR_MODEL_DATA_INCONSISTENT);
}

// A function that fails its check keeps its slot, and the build refuses the model
// rather than loading the row as empty.
TEST(InstructRowWise, MalformedRowIsReportedAndBlocksTheBuild) {
  EnvModel e;
  ASSERT_EQ(KXloadLPInstRowWise(e.model, 2, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(add_obj(e.model, KX_MIN, Code().var(0)), 0);
  ASSERT_EQ(add_row(e.model, 'L', Code().var(0)), 0);
  // EP_PLUS with one operand on the stack.
  EXPECT_EQ(add_row(e.model, 'L', Code().var(1).op(EP_PLUS)), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  int row = -5;
  EXPECT_EQ(KXgetErrorRowIndex(e.model, &row), 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(add_row(e.model, 'L', Code().var(0)), KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS);
  EXPECT_EQ(KXbuildLRWModel(e.model), KXERR_MODEL_DATA_INCONSISTENT);
  EXPECT_EQ(kxinst::columns(e.model), 0);
}

TEST(InstructRowWise, StartValuesBecomeTheStartPointOfContinuousModels) {
  const double start[2] = {1.5, 2.5};
  EnvModel a;
  ASSERT_EQ(small_lp_rowwise(a.model, nullptr, start), 0);
  ASSERT_EQ(KXbuildLRWModel(a.model), 0);
  std::vector<double> x(2, 0.0);
  ASSERT_EQ(KXgetVarStartPoint(a.model, x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1.5, 2.5}));
  // With an integer column the start values are not loaded.
  EnvModel b;
  ASSERT_EQ(small_lp_rowwise(b.model, "CI", start), 0);
  ASSERT_EQ(KXbuildLRWModel(b.model), 0);
  EXPECT_EQ(KXgetVarStartPoint(b.model, x.data()), KXERR_INFORMATION_NOT_AVAILABLE);
}

// A set-up that fails, a build that fails and a set-up that replaces an unbuilt one
// release the work record and the string table in it: the model then has no string
// list and takes strings again.
TEST(InstructRowWise, DroppedRecordTakesTheStringListWithIt) {
  struct Case {
    const char *what;
    bool (*drop)(KXmodel);
  };
  const Case cases[] = {
      {"failed set-up",
       [](KXmodel m) {
         const double lo[1] = {2.0}, up[1] = {1.0};
         return KXloadLPInstRowWise(m, 1, 1, 1, nullptr, nullptr, nullptr, lo, up) ==
                KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS;
       }},
      {"failed build",
       [](KXmodel m) {
         return KXloadLPInstRowWise(m, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
                add_obj(m, KX_MIN, Code().var(0)) == 0 &&
                KXbuildLRWModel(m) == KXERR_MODEL_DATA_INCONSISTENT;
       }},
      {"second set-up",
       [](KXmodel m) {
         return KXloadLPInstRowWise(m, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
                KXloadLPInstRowWise(m, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
       }},
  };
  const char *strings[] = {"b", "a"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel e;
    ASSERT_EQ(KXloadStringData(e.model, 2, strings), 0);
    ASSERT_TRUE(c.drop(e.model));
    double v = 0.0;
    EXPECT_EQ(KXgetStringValue(e.model, 0, &v), KXERR_STRING_LIST_NOT_LOADED);
    ASSERT_EQ(KXloadStringData(e.model, 2, strings), 0);
    ASSERT_EQ(KXgetStringValue(e.model, 0, &v), 0);
    EXPECT_EQ(v, 2.0);
  }
}

// --- Row properties and the linearisation report --------------------------------------

class InstructProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    kxinst::InstModel im;
    im.nVars = 2;
    im.objective.var(0).var(1).op(EP_PLUS);
    for (int i = 0; i < 4; ++i) im.rows.push_back(Code().var(i % 2).num(-6).op(EP_MINUS));
    im.rowTypes = "LLLL";
    im.lower = {0.0, 0.0};
    im.upper = {1.0, 1.0};
    ASSERT_EQ(im.load(e.model), 0);
  }
  int property(int i) {
    int p = -1;
    EXPECT_EQ(KXgetConstraintProperty(e.model, i, &p), 0);
    return p;
  }
  EnvModel e;
};

TEST_F(InstructProperties, SetAndUpdateProperties) {
  EXPECT_EQ(KXsetConstraintProperty(e.model, 3, 2), 0);
  EXPECT_EQ(KXsetConstraintProperty(e.model, 3, 3), 0);
  EXPECT_EQ(property(3), 3);
  EXPECT_EQ(KXsetConstraintProperty(e.model, -1, 1), 0);
  EXPECT_EQ(property(-1), 1);
  EXPECT_EQ(property(0), 0);
  EXPECT_EQ(KXsetConstraintProperty(e.model, 4, 1), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXsetConstraintProperty(e.model, -2, 1), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXsetConstraintProperty(e.model, 0, 6), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetConstraintProperty(e.model, 0, -1), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetConstraintProperty(nullptr, 0, 1), KXERR_ILLEGAL_NULL_POINTER);
  // Many additions grow the change list past its first room.
  for (int k = 0; k < 45; ++k) ASSERT_EQ(KXsetConstraintProperty(e.model, k % 4, 1 + k % 5), 0);
  EXPECT_EQ(property(0), 1 + 44 % 5);
  EnvModel empty;
  EXPECT_EQ(KXsetConstraintProperty(empty.model, 0, 1), KXERR_ILLEGAL_NULL_POINTER);
}

TEST_F(InstructProperties, LinearisationReportNeedsALinearisation) {
  int rows = -1;
  EXPECT_EQ(KXgetLnzInfo(e.model, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetLnzInfo(nullptr, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  // A small nonlinear model is linearised at load by default: its sizes before are
  // reported.
  EnvModel n;
  kxinst::InstModel im;
  im.nVars = 2;
  im.objective.var(0).var(1).op(EP_MULTIPLY);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS));
  im.rowTypes = "L";
  im.lower = {0.0, 0.0};
  im.upper = {1.0, 1.0};
  ASSERT_EQ(im.load(n.model), 0);
  int vars = -1, added = -1, objList = -1, conList = -1;
  ASSERT_EQ(KXgetLnzInfo(n.model, &rows, &vars, nullptr, &added, nullptr, nullptr, &objList,
                         &conList, nullptr, nullptr),
            0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(vars, 2);
  EXPECT_GE(added, 0);
  EXPECT_GE(objList, 0);
  EXPECT_GE(conList, 0);
}

}  // namespace
