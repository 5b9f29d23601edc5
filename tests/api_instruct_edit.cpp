// Instruction-list models as ordinary models: copies, added and deleted columns and
// rows, and bound and row-type edits, each kept in the instruction lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mpi_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// min x0*x1 + 2 x2  s.t.  exp(x0) + x2 - 4 <= 0,  x0 + 3 x1 >= 1 (numbers 2, 4, 3, 1).
InstModel nonlinear_model() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {2.0, 4.0, 3.0, 1.0};
  im.objective.var(0).var(1).op(EP_MULTIPLY).num(0).var(2).op(EP_MULTIPLY).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_EXP).var(2).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rows.push_back(Code().var(0).num(2).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(3).op(EP_MINUS));
  im.rowTypes = "LG";
  im.lower = {0.0, 0.0, 0.0};
  im.upper = {1.0, 2.0, 3.0};
  im.start = {0.5, 0.5, 0.5};
  return im;
}

kxmpi::Lists lists(KXmodel m) { return kxmpi::lists(m, 512, 64); }

std::vector<int> objective_words(const kxmpi::Lists &l) {
  return std::vector<int>(l.code.begin() + l.objBeg, l.code.begin() + l.objBeg + l.objLen);
}
std::vector<int> row_words(const kxmpi::Lists &l, int i) {
  return std::vector<int>(l.code.begin() + l.conBeg[i], l.code.begin() + l.conBeg[i] + l.conLen[i]);
}

TEST(InstructEdit, CopiesHoldTheSameListsAndOptimum) {
  EnvModel e;
  InstModel im = nonlinear_model();
  ASSERT_EQ(im.load(e.model), 0);
  int err = -1;
  KXmodel copy = KXcopyModel(e.model, &err);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(err, 0);
  kxmpi::expect_same_lists(lists(e.model), lists(copy));
  KXdeleteModel(&copy);

  // A linear model kept as instruction lists copies into the same LP.
  EnvModel l;
  ASSERT_EQ(KXsetModelIntParameter(l.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel lp = kxinst::small_lp();
  ASSERT_EQ(lp.load(l.model), 0);
  copy = KXcopyModel(l.model, &err);
  ASSERT_NE(copy, nullptr);
  kxmpi::expect_same_lists(lists(l.model), lists(copy));
  kxinst::expect_same_lp(kxinst::lp_data(l.model), kxinst::lp_data(copy));
  EXPECT_NEAR(kxinst::solve(copy, nullptr), 9.0, 1e-9);
  EXPECT_NEAR(kxinst::solve(l.model, nullptr), 9.0, 1e-9);
  KXdeleteModel(&copy);
}

TEST(InstructEdit, AddedColumnsBecomeTermsOfTheObjectiveAndRows) {
  EnvModel e;
  InstModel im = nonlinear_model();
  ASSERT_EQ(im.load(e.model), 0);
  const kxmpi::Lists before = lists(e.model);
  const double cost = 3.5, coef[1] = {6.0};
  const int starts[2] = {0, 1}, rows[1] = {1};
  ASSERT_EQ(KXaddVariables(e.model, 1, nullptr, nullptr, starts, nullptr, coef, rows, &cost,
                           nullptr, nullptr),
            0);
  const kxmpi::Lists after = lists(e.model);
  ASSERT_EQ(after.rc, 0);
  const int q = 4;  // the fifth number
  std::vector<int> obj = objective_words(before);
  obj.insert(obj.end(), {1062, q, 1063, 3, 1003, 1001});
  EXPECT_EQ(objective_words(after), obj);
  EXPECT_EQ(after.numbers[4], 3.5);
  EXPECT_EQ(after.numbers[5], 6.0);
  std::vector<int> row1 = row_words(before, 1);
  row1.insert(row1.end(), {1062, q + 1, 1063, 3, 1003, 1001});
  EXPECT_EQ(row_words(after, 1), row1);
  EXPECT_EQ(row_words(after, 0), row_words(before, 0));
  // The new variable: lower 0, the lists' own infinity above, type 'C'.
  ASSERT_EQ(after.upper.size(), 4u);
  EXPECT_EQ(after.lower[3], 0.0);
  EXPECT_EQ(after.upper[3], 1e31);
  EXPECT_EQ(after.varTypes, "CCCC");
  int n = 0;
  EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(n, 4);

  // Deleting the linear column takes its terms with it; the columns that occur
  // nonlinearly (x0, x1 in the objective) are kept.
  const int gone[3] = {0, 1, 3};
  ASSERT_EQ(KXdeleteVariables(e.model, 3, gone), 0);
  EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(n, 3);
  const kxmpi::Lists back = lists(e.model);
  EXPECT_EQ(objective_words(back), objective_words(before));
  EXPECT_EQ(row_words(back, 1), row_words(before, 1));
  EXPECT_EQ(back.upper, before.upper);
}

TEST(InstructEdit, DeletedLinearColumnsLeaveTheCode) {
  EnvModel e;
  InstModel im = nonlinear_model();
  ASSERT_EQ(im.load(e.model), 0);
  const int gone[1] = {2};  // x2 occurs linearly only
  ASSERT_EQ(KXdeleteVariables(e.model, 1, gone), 0);
  const kxmpi::Lists l = lists(e.model);
  ASSERT_EQ(l.rc, 0);
  EXPECT_EQ(l.upper, (std::vector<double>{1.0, 2.0}));
  // Its pushes became the constant 0; a trailing term (number) x 0 leaves the function.
  EXPECT_EQ(objective_words(l), (std::vector<int>{1063, 0, 1063, 1, 1003}));
  EXPECT_EQ(row_words(l, 0), (std::vector<int>{1063, 0, 1030, 1062, -8, 1001, 1062, 1, 1002}));
}

TEST(InstructEdit, BoundsRowTypesAndDeletedRowsReachTheLists) {
  EnvModel e;
  InstModel im = nonlinear_model();
  ASSERT_EQ(im.load(e.model), 0);
  const int col = 2, row = 1;
  const double up = 2.5, lo = -1e35;
  ASSERT_EQ(KXmodifyUpperBounds(e.model, 1, &col, &up), 0);
  ASSERT_EQ(KXmodifyLowerBounds(e.model, 1, &col, &lo), 0);
  const char type = 'E';
  ASSERT_EQ(KXmodifyConstraintType(e.model, 1, &row, &type), 0);
  kxmpi::Lists l = lists(e.model);
  EXPECT_EQ(l.upper[2], 2.5);
  EXPECT_EQ(l.lower[2], -1e35);  // the lists keep the bound unclamped
  EXPECT_EQ(l.conTypes, "LE");

  // A deleted row takes its function with it: the other row keeps its own.
  const kxmpi::Lists before = lists(e.model);
  const int first = 0;
  ASSERT_EQ(KXdeleteConstraints(e.model, 1, &first), 0);
  l = lists(e.model);
  ASSERT_EQ(l.rc, 0);
  ASSERT_EQ(l.conBeg.size(), 1u);
  EXPECT_EQ(l.conTypes, "E");
  EXPECT_EQ(row_words(l, 0), row_words(before, 1));
  // Rows added beside the lists (as the infeasibility analysis does) leave them alone.
  const int starts[2] = {0, 1}, cols[1] = {0};
  const double val[1] = {1.0}, rhs = 0.5;
  ASSERT_EQ(KXaddConstraints(e.model, 1, "L", nullptr, starts, val, cols, &rhs), 0);
  const int added = 1;
  ASSERT_EQ(KXdeleteConstraints(e.model, 1, &added), 0);
  kxmpi::expect_same_lists(l, lists(e.model));
}

// Column types set after the load are those of the copy too (the copy is loaded from
// the lists, which keep the types they were loaded with), so that the copy is the same
// MIP: min -x0 - 2 x1 s.t. 2 x0 + 2 x1 <= 5, x in [0, 10] has the optimum -5 as an LP
// and -4.5 with x1 integer (x1 = 2, x0 = 0.5).
TEST(InstructEdit, CopiesTakeTheColumnTypesSetAfterTheLoad) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 5.0};
  im.objective.var(0).op(EP_NEGATE).num(0).var(1).op(EP_MULTIPLY).op(EP_MINUS);
  im.rows.push_back(Code().num(0).var(0).op(EP_MULTIPLY).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS)
                        .num(1).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  struct Case {
    const char *loaded, *edit, *types;
    double upper1, mipObj;  // x1's upper bound and the MIP optimum afterwards
  };
  const std::vector<Case> cases = {
      {"CC", "modify x1 to I", "CI", 10.0, -4.5},
      {"CC", "load types CI", "CI", 10.0, -4.5},
      {"CC", "load types CB", "CB", 1.0, -3.5},  // binary x1: x1 = 1, x0 = 1.5
      {"CI", "modify x1 to C", "CC", 10.0, -5.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.edit);
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    im.varTypes = k.loaded;
    ASSERT_EQ(im.load(e.model), 0);
    const int col = 1;
    const std::string edit = k.edit;
    if (edit == "modify x1 to I") {
      ASSERT_EQ(KXmodifyVariableType(e.model, 1, &col, "I"), 0);
    } else if (edit == "modify x1 to C") {
      ASSERT_EQ(KXmodifyVariableType(e.model, 1, &col, "C"), 0);
    } else {
      ASSERT_EQ(KXloadVarType(e.model, edit == "load types CI" ? "CI" : "CB"), 0);
    }
    int err = -1;
    KXmodel copy = KXcopyModel(e.model, &err);
    ASSERT_NE(copy, nullptr);
    for (KXmodel m : {e.model, copy}) {
      SCOPED_TRACE(m == copy ? "copy" : "source");
      char types[3] = {0, 0, 0};
      ASSERT_EQ(KXgetVarType(m, types), 0);
      EXPECT_EQ(std::string(types, 2), k.types);
      double lo[2] = {-1, -1}, up[2] = {-1, -1};
      ASSERT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, lo, up),
                0);
      EXPECT_EQ(up[1], k.upper1);
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(kxinst::dinfo(m, KX_DINFO_MIP_OBJ), k.mipObj, 1e-7);
    }
    KXdeleteModel(&copy);
  }
}

// Quadratic terms loaded into a linear model kept as lists are the copy's too:
// min 2 x0 + 3 x1 + x0^2 over the small model has the optimum 11.75 at (0.5, 3.5),
// against 9 without the term.
TEST(InstructEdit, CopiesTakeTheQuadraticTerms) {
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel lp = kxinst::small_lp();
  ASSERT_EQ(lp.load(e.model), 0);
  const int row = -1, col = 0;
  const double q = 2.0;  // the objective holds 1/2 q x0^2
  ASSERT_EQ(KXloadQCData(e.model, 1, &row, &col, &col, &q), 0);
  int err = -1;
  KXmodel copy = KXcopyModel(e.model, &err);
  ASSERT_NE(copy, nullptr);
  for (KXmodel m : {e.model, copy}) {
    SCOPED_TRACE(m == copy ? "copy" : "source");
    int nq = -1, c1 = -1, c2 = -1;
    double v = 0;
    ASSERT_EQ(KXgetQCDatai(m, -1, &nq, &c1, &c2, &v), 0);
    EXPECT_EQ(nq, 1);
    EXPECT_EQ(v, 2.0);
    std::vector<double> x;
    EXPECT_NEAR(kxinst::solve(m, &x), 11.75, 1e-6);
    EXPECT_NEAR(x[0], 0.5, 1e-5);
  }
  KXdeleteModel(&copy);
}

// A column named in a vector operand cannot leave the code, so it stays in the model;
// a copy of a model with string operands names the same strings.
TEST(InstructEdit, VectorOperandsAndStringsSurviveEdits) {
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  // Without linearisation the load keeps the vector push as given (a small model is
  // otherwise analysed and its vector operands stored as single pushes).
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  const char *strings[2] = {"ab", "cd"};
  ASSERT_EQ(KXloadStringData(e.model, 2, strings), 0);
  InstModel im;
  im.nVars = 3;
  im.numbers = {1.0};
  im.objective.op(EP_VPUSH_VAR, 2).op(0).op(1).op(EP_SUM, 2).var(2).op(EP_PLUS);
  im.rows.push_back(Code().var(2).op(EP_PUSH_STR, 0).op(EP_PUSH_STR, 1).op(EP_LTHAN)
                        .op(EP_MULTIPLY).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0, 0.0, 0.0};
  im.upper = {1.0, 1.0, 1.0};
  ASSERT_EQ(im.load(e.model), 0);
  int err = -1;
  KXmodel copy = KXcopyModel(e.model, &err);
  ASSERT_NE(copy, nullptr) << err;
  kxmpi::expect_same_lists(lists(e.model), lists(copy));
  KXdeleteModel(&copy);

  const int gone[1] = {1};
  ASSERT_EQ(KXdeleteVariables(e.model, 1, gone), 0);
  int n = 0;
  EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(objective_words(lists(e.model)), im.objective.w);
}

}  // namespace
