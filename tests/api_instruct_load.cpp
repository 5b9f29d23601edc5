// Loading whole models as instruction lists: the linear form they give, the kept code,
// the nonlinear pattern and the quadratic form, malformed functions, bad arguments and
// the progress polls of a load.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// The odd start value shows up in the caller's comparison if the getter reports success without
// writing. A failed read is recorded but does not end the test, since this uses EXPECT and still
// returns a value.
int int_param(KXmodel m, int id) {
  int v = -12345;
  EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0);
  return v;
}

TEST(InstructLoad, LinearModelGivesTheLinearDataOfAnLpLoad) {
  EnvModel a, b;
  InstModel im = kxinst::small_lp();
  ASSERT_EQ(im.load(a.model), 0);
  const std::vector<int> codeBefore = im.code;
  ASSERT_EQ(kxtest::load(b.model, kxinst::small_lp_data()), 0);
  kxinst::expect_same_lp(kxinst::lp_data(a.model), kxinst::lp_data(b.model));
  // The load sets this parameter by what it finds in the functions: 1 here, where they are linear,
  // and 0 for the model with the product x*y further down.
  EXPECT_EQ(int_param(a.model, KX_IPARAM_NLP_LINEARITY), 1);
  EXPECT_EQ(im.code, codeBefore);
  // A linear model that nothing grew keeps no code.
  int sense = 0;
  EXPECT_EQ(KXgetInstruct(a.model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  std::vector<double> x;
  // The costs are 2 and 3, so the point (3, 1) gives 2*3 + 3*1 = 9.
  EXPECT_NEAR(kxinst::solve(a.model, &x), 9.0, 1e-9);
  EXPECT_NEAR(x[0], 3.0, 1e-9);
  EXPECT_NEAR(x[1], 1.0, 1e-9);
  // A second load into the loaded model is refused.
  EXPECT_EQ(im.load(a.model), KXERR_MODEL_ALREADY_LOADED);
}

TEST(InstructLoad, KeptCodeReadsBackAsLoaded) {
  EnvModel e;
  // This has to be set before the load. It makes the load keep the lists of a linear model, which
  // KXgetInstruct otherwise reports as not available, as in the test above.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel im = kxinst::small_lp();
  im.start = {1.0, 2.0};
  im.varTypes = "CI";
  ASSERT_EQ(im.load(e.model), 0);

  int sense = 0, objBeg = -1, objLen = -1;
  // The -1 fill makes any word the getter leaves unwritten differ from the loaded lists. The two
  // type buffers below have a third, zero character because they are compared as C strings.
  std::vector<int> code(im.code.size(), -1), conBeg(2, -1), conLen(2, -1);
  std::vector<double> nums(4), start(2), lo(2), up(2);
  char conType[3] = {0}, varType[3] = {0};
  ASSERT_EQ(KXgetInstruct(e.model, &sense, conType, varType, code.data(), nums.data(),
                          start.data(), &objBeg, &objLen, conBeg.data(), conLen.data(), lo.data(),
                          up.data()),
            0);
  EXPECT_EQ(sense, KX_MIN);
  // The code comes back word for word, not as an equivalent rewrite, so the starts and lengths
  // checked below still point at the same functions.
  EXPECT_EQ(code, im.code);
  EXPECT_EQ(nums, im.numbers);
  EXPECT_EQ(std::string(conType), "GL");
  EXPECT_EQ(std::string(varType), "CI");
  EXPECT_EQ(start, im.start);
  EXPECT_EQ(lo, im.lower);
  EXPECT_EQ(up, im.upper);
  EXPECT_EQ(objBeg, 0);
  EXPECT_EQ(objLen, im.objLen[0]);
  EXPECT_EQ(conBeg, im.conBeg);
  EXPECT_EQ(conLen, im.conLen);
  EXPECT_EQ(int_param(e.model, KX_IPARAM_NLP_LINEARITY), 1);
  // The start values became the model's start point.
  std::vector<double> x(2);
  EXPECT_EQ(KXgetVarStartPoint(e.model, x.data()), 0);
  EXPECT_EQ(x, im.start);
  // The model still solves as the LP it is (x1 integer-typed, its LP relaxation).
  EXPECT_NEAR(kxinst::solve(e.model, nullptr), 9.0, 1e-9);
}

// x*y + z - 4 <= 0 over x, y, z in [0, 10], objective x + y + z.
InstModel bilinear_row() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {4.0};
  im.objective.var(0).var(1).op(EP_PLUS).var(2).op(EP_PLUS);
  // Postfix order: push x, push y, multiply, push z, add, push number 0 of the table (the 4.0),
  // subtract. One value is left, and the row type compares it with 0.
  im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).var(2).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0, 0.0, 0.0};
  im.upper = {10.0, 10.0, 10.0};
  return im;
}

TEST(InstructLoad, NonlinearRowGivesItsPatternAndZeroEntries) {
  EnvModel e;
  InstModel im = bilinear_row();
  ASSERT_EQ(im.load(e.model), 0);
  EXPECT_EQ(int_param(e.model, KX_IPARAM_NLP_LINEARITY), 0);

  const kxinst::LpData d = kxinst::lp_data(e.model);
  using Col = std::vector<std::pair<int, double>>;
  // Each pair is (row, coefficient). x and y occur only in the product, so their entries mark a
  // place in the matrix with value 0, while z is linear and carries its true coefficient 1.
  EXPECT_EQ(d.cols[0], (Col{{0, 0.0}}));
  EXPECT_EQ(d.cols[1], (Col{{0, 0.0}}));
  EXPECT_EQ(d.cols[2], (Col{{0, 1.0}}));
  // The constant 4 stays inside the row's code, so the right-hand side is 0. With the quadratic
  // check in the next test the same constant moves to the right-hand side instead.
  EXPECT_EQ(d.b, std::vector<double>{0.0});
  EXPECT_EQ(d.c, (std::vector<double>{1.0, 1.0, 1.0}));

  std::vector<int> starts(4), lens(3), rows(4);
  int nObj = -1;
  ASSERT_EQ(KXgetNLPData(e.model, starts.data(), lens.data(), nullptr, rows.data(), &nObj, nullptr,
                         nullptr, nullptr),
            0);
  // The lengths count nonlinear occurrences per column: x and y have one each, in row 0, and z has
  // none. The objective x + y + z is linear, so its own count is 0.
  EXPECT_EQ(lens, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(rows[starts[0]], 0);
  EXPECT_EQ(rows[starts[1]], 0);
  EXPECT_EQ(nObj, 0);
  // The code is kept for the evaluator.
  int len = -1;
  EXPECT_EQ(KXgetInstruct(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &len, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(len, im.objLen[0]);
}

TEST(InstructLoad, QuadraticCheckGivesTheQuadraticForm) {
  EnvModel e;
  // Set before the load, which then recognises x*y as a quadratic term. The row becomes x*y + z <=
  // 4 in data form: one quadratic entry, one matrix entry for z and right-hand side 4.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_QUADCHK, 1), 0);
  InstModel im = bilinear_row();
  ASSERT_EQ(im.load(e.model), 0);
  int nq = -1;
  ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_QC_NONZ, &nq), 0);
  ASSERT_EQ(nq, 1);
  int row = -9, c1 = -1, c2 = -1;
  double q = 0.0;
  ASSERT_EQ(KXgetQCData(e.model, &row, &c1, &c2, &q), 0);
  EXPECT_EQ(row, 0);
  // Either order of the two columns is accepted, hence the minimum and maximum. The pair is
  // reported once, so its value is the whole coefficient of x*y, which is 1.
  EXPECT_EQ(std::min(c1, c2), 0);
  EXPECT_EQ(std::max(c1, c2), 1);
  EXPECT_EQ(q, 1.0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.b, std::vector<double>{4.0});
  using Col = std::vector<std::pair<int, double>>;
  // Unlike the plain load above, x and y have no zero placeholders here, because the quadratic
  // entry already holds their product.
  EXPECT_EQ(d.cols[0], Col{});
  EXPECT_EQ(d.cols[1], Col{});
  EXPECT_EQ(d.cols[2], (Col{{0, 1.0}}));
}

// One faulty variant of the small LP. The two rows are always given, the objective only when it is
// the part at fault.
struct Malformed {
  const char *what;
  int row;        // the function that fails, -1 the objective
  Code objective;  // empty: the small LP's
  Code row0, row1;
  // Only the length passed to the load is shortened; the words themselves stay in the code, so the
  // fault lies in the range and not in the text.
  int cutRow1 = 0;  // words cut from the end of row 1's range
};

TEST(InstructLoad, MalformedFunctionsAreRefusedWithTheirRow) {
  const InstModel good = kxinst::small_lp();
  // The indices sit just past their limits: with 2 variables the valid ones are 0 and 1, so var(2)
  // fails, and with 4 numbers num(4) fails. Two pushes with no operator fail because a function
  // must leave exactly one value.
  const Malformed cases[] = {
      {"two entries left", 1, {}, good.rows[0], Code().var(0).var(1)},
      {"variable index equal to the count", -1, Code().var(2), good.rows[0], good.rows[1]},
      {"number index past the table", 0, {}, Code().var(0).num(4).op(EP_MINUS), good.rows[1]},
      {"EP_SUM with count 0", 0, {}, Code().var(0).op(EP_SUM, 0), good.rows[1]},
      {"EP_SUM with count -5", 1, {}, good.rows[0], Code().var(0).op(EP_SUM, -5)},
      {"a range cut inside an operator", 1, {}, good.rows[0], good.rows[1], 2},
      // An append marker before the fault: the caller's words stay as they are.
      {"marker before the fault", 0, {}, Code().op(EP_USRCOD, 49152).var(0).var(1), good.rows[1]},
  };
  for (const Malformed &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel e;
    InstModel im = good;
    if (!c.objective.w.empty()) im.objective = c.objective;
    im.rows = {c.row0, c.row1};
    // Joining lays the functions out as one code array with starts and lengths, so it must follow
    // the replacements above. The cut is then made on a copy of the lengths.
    im.join();
    std::vector<int> code = im.code, conLen = im.conLen;
    conLen[1] -= c.cutRow1;
    // Taken after the cut, so the comparisons below show whether the load wrote to the arrays it
    // was given.
    const std::vector<int> codeCopy = code, lenCopy = conLen, begCopy = im.conBeg;
    const std::vector<double> numCopy = im.numbers;
    const int senses[1] = {KX_MIN};
    ASSERT_EQ(KXloadInstruct(e.model, 2, 1, 2, 4, senses, "GL", nullptr, code.data(),
                             static_cast<int>(code.size()), nullptr, im.numbers.data(), nullptr,
                             im.objBeg.data(), im.objLen.data(), im.conBeg.data(), conLen.data(),
                             im.lower.data(), im.upper.data()),
              KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
    // The start value cannot be -1, because -1 is a real answer here: it names the objective.
    int row = -9;
    EXPECT_EQ(KXgetErrorRowIndex(e.model, &row), 0);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(code, codeCopy);
    EXPECT_EQ(conLen, lenCopy);
    EXPECT_EQ(im.conBeg, begCopy);
    EXPECT_EQ(im.numbers, numCopy);
    // A refused load must leave the model empty. Otherwise the correct load that follows would be
    // turned away as a second load.
    EXPECT_EQ(kxinst::columns(e.model), 0);
    // The model takes a correct load afterwards.
    InstModel ok = good;
    ASSERT_EQ(ok.load(e.model), 0);
    EXPECT_NEAR(kxinst::solve(e.model, nullptr), 9.0, 1e-9);
  }
}

TEST(InstructLoad, LongVectorPushFitsTheStack) {
  EnvModel e;
  InstModel im;
  im.nVars = 500;
  // The vector push is followed by its 500 variable indices as plain words, and EP_SUM then folds
  // the 500 stacked values into one. The stack is therefore 500 deep just before the sum, although
  // the result is only a linear objective with each cost 1.
  im.objective.op(EP_VPUSH_VAR, 500);
  for (int j = 0; j < 500; ++j) im.objective.w.push_back(j);
  im.objective.op(EP_SUM, 500);
  ASSERT_EQ(im.load(e.model), 0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.c, std::vector<double>(500, 1.0));
  EXPECT_EQ(int_param(e.model, KX_IPARAM_NLP_LINEARITY), 1);
}

TEST(InstructLoad, BadArgumentsAreRefusedBeforeAnyChange) {
  // Each edit breaks one thing in a fresh small LP. The number of objectives is kept beside it
  // because it is passed straight to the load and is not part of the InstModel.
  struct Case {
    const char *what;
    int expected;
    void (*edit)(InstModel &);
    int nObjs;
  };
  const Case cases[] = {
      {"two objectives", KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS, [](InstModel &) {}, 2},
      {"no variables", KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS, [](InstModel &m) { m.nVars = 0; }, 1},
      {"lower above upper", KXERR_INSTRUCTION_LIST_CONFLICTED_BOUNDS,
       [](InstModel &m) { m.lower[1] = 11.0; }, 1},
      {"binary outside [0, 1]", KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE,
       [](InstModel &m) {
         m.varTypes = "BC";
         m.lower[0] = 2.0;
         m.upper[0] = 3.0;
       },
       1},
      {"objective sense 0", KXERR_INVALID_OBJECTIVE_SENSE, [](InstModel &m) { m.sense = 0; }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel e;
    InstModel im = kxinst::small_lp();
    c.edit(im);
    im.join();
    // Two entries, so that the case with two objectives has a sense for each and is refused for
    // the count alone.
    const int senses[2] = {im.sense, im.sense};
    EXPECT_EQ(KXloadInstruct(e.model, 2, c.nObjs, im.nVars, 4, senses, "GL",
                             im.varTypes.empty() ? nullptr : im.varTypes.c_str(), im.code.data(),
                             static_cast<int>(im.code.size()), nullptr, im.numbers.data(), nullptr,
                             im.objBeg.data(), im.objLen.data(), im.conBeg.data(),
                             im.conLen.data(), im.lower.data(), im.upper.data()),
              c.expected);
    EXPECT_EQ(kxinst::columns(e.model), 0);
  }
  // Lengths that do not fit the code, and a missing array.
  EnvModel e;
  InstModel im = kxinst::small_lp();
  im.join();
  const int senses[1] = {KX_MIN};
  // The code length is given as one word less than the functions need, so the ranges no longer fit
  // in it.
  EXPECT_EQ(KXloadInstruct(e.model, 2, 1, 2, 4, senses, "GL", nullptr, im.code.data(),
                           static_cast<int>(im.code.size()) - 1, nullptr, im.numbers.data(),
                           nullptr, im.objBeg.data(), im.objLen.data(), im.conBeg.data(),
                           im.conLen.data(), nullptr, nullptr),
            KXERR_INSTRUCTION_LIST_TOO_SHORT);
  EXPECT_EQ(KXloadInstruct(e.model, 2, 1, 2, 4, nullptr, "GL", nullptr, im.code.data(),
                           static_cast<int>(im.code.size()), nullptr, im.numbers.data(), nullptr,
                           im.objBeg.data(), im.objLen.data(), im.conBeg.data(), im.conLen.data(),
                           nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  // A binary with bounds [-1, 2] is taken as [0, 1].
  im.varTypes = "BC";
  // This range contains [0, 1] and is narrowed to it, whereas [2, 3] in the table above shares no
  // point with it and is refused. The load goes into the same model as the two refused calls,
  // which shows that they left it empty.
  im.lower[0] = -1.0;
  im.upper[0] = 2.0;
  ASSERT_EQ(im.load(e.model), 0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.l[0], 0.0);
  EXPECT_EQ(d.u[0], 1.0);
}

TEST(InstructLoad, EqualityRowMakesItsContinuousColumnIntegral) {
  // x + i - j = 3 with i, j integer; with KX_IPARAM_NLP_CONVEXRELAX -1 x becomes 'I',
  // while x + 2i + j = 3 leaves it continuous.
  for (const bool unit : {true, false}) {
    SCOPED_TRACE(unit ? "coefficients 1" : "coefficient 2");
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_CONVEXRELAX, -1), 0);
    InstModel im;
    im.nVars = 3;
    im.numbers = {3.0, 2.0};
    im.varTypes = "CII";
    im.objective.var(0);
    Code row;
    row.var(0).var(1);
    if (!unit) row.num(1).op(EP_MULTIPLY);
    // With unit coefficients the row is x + i - j - 3, so x = 3 - i + j. Otherwise it is x + 2i +
    // j - 3, where x = 3 - 2i - j would be integral as well, yet the type stays 'C': the
    // coefficient 2 decides, not the values x can take.
    row.op(EP_PLUS).var(2).op(unit ? EP_MINUS : EP_PLUS).num(0).op(EP_MINUS);
    im.rows = {row};
    im.rowTypes = "E";
    im.lower = {0.0, 0.0, 0.0};
    im.upper = {10.0, 10.0, 10.0};
    ASSERT_EQ(im.load(e.model), 0);
    char type = 0;
    double cost = 0, lo = 0, up = 0;
    int nnz = 0;
    ASSERT_EQ(KXgetLPVariableDataj(e.model, 0, &type, &cost, &lo, &up, &nnz, nullptr, nullptr), 0);
    EXPECT_EQ(type, unit ? 'I' : 'C');
  }
}

// Shared with the callback through its data pointer. The default -1 for stopAt is meant to match
// no location, and a percentage still at -1 means that the end poll never came.
struct Polls {
  std::vector<int> locations;
  int stopAt = -1;
  double percentAtEnd = -1.0;
};

// A nonzero return asks the load to stop, so it stops at the chosen location and runs on at the
// others. The percentage is read inside the callback, at the end poll only.
int record_poll(KXmodel m, int loc, void *data) {
  Polls *p = static_cast<Polls *>(data);
  p->locations.push_back(loc);
  if (loc == KX_LOC_INSTR_LOAD_END) KXgetCallbackInfo(m, loc, KX_DINFO_GEN_PERCENT, &p->percentAtEnd);
  return loc == p->stopAt ? 1 : 0;
}

TEST(InstructLoad, ProgressPollsAndAStop) {
  EnvModel e;
  Polls polls;
  // Stops the load partway, at a location that the full run below also passes. The load must then
  // report the interrupt and leave no columns behind.
  polls.stopAt = KX_LOC_LRW_BUILD;
  ASSERT_EQ(KXsetCallback(e.model, record_poll, &polls), 0);
  InstModel im = kxinst::small_lp();
  EXPECT_EQ(im.load(e.model), KXERR_USER_INTERRUPT);
  EXPECT_EQ(kxinst::columns(e.model), 0);

  // The callback still holds the address of this object, so it is reset in place. That clears the
  // recorded locations and the stop, and the same model can then load to the end.
  polls = Polls{};
  ASSERT_EQ(im.load(e.model), 0);
  ASSERT_FALSE(polls.locations.empty());
  EXPECT_EQ(polls.locations.front(), KX_LOC_INSTR_LOAD_BEGIN);
  EXPECT_EQ(polls.locations.back(), KX_LOC_INSTR_LOAD_END);
  EXPECT_NE(std::find(polls.locations.begin(), polls.locations.end(), KX_LOC_LRW_BUILD),
            polls.locations.end());
  EXPECT_DOUBLE_EQ(polls.percentAtEnd, 100.0);
}

}  // namespace
