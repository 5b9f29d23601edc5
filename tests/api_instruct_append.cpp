// Appending instruction lists to loaded models, and the rewrite of linear and quadratic
// data as instruction lists.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using Col = std::vector<std::pair<int, double>>;

// One call's appended material.
struct Append {
  int nVars = 0;
  // `numbers` is addressed by position from the lists of the same call: `num(0)` in a list means
  // `numbers[0]`, even when the model already holds numbers from an earlier append.
  std::vector<double> numbers, lower, upper;
  const char *varTypes = nullptr;
  bool objective = false;
  Code obj;
  std::vector<Code> cons;
  std::vector<int> conRows;  // empty: all new
  // One character per entry of `cons`, including entries that extend an existing row. It may stay
  // null when no entry creates a row.
  const char *conTypes = nullptr;
  const int *objSense = nullptr;

  // Packs the lists into the one code array that KXaddInstruct takes, objective first and rows
  // after it, with begin offsets and lengths telling them apart. Counts come from the vector sizes
  // and empty vectors go in as null, so a test that needs a count contradicting its array has to
  // call KXaddInstruct itself.
  int run(KXmodel m) {
    std::vector<int> code, objBeg{0}, objLen{0}, conBeg, conLen;
    if (objective) {
      code = obj.w;
      objLen[0] = static_cast<int>(obj.w.size());
    }
    for (const Code &c : cons) {
      // The offset is taken before the list is added, so it points at the first word of this row.
      // With a two-word objective and rows of 5 and 2 words, the begins are 2 and 7.
      conBeg.push_back(static_cast<int>(code.size()));
      conLen.push_back(static_cast<int>(c.w.size()));
      code.insert(code.end(), c.w.begin(), c.w.end());
    }
    return KXaddInstruct(m, static_cast<int>(cons.size()), objective ? 1 : 0, nVars,
                         static_cast<int>(numbers.size()), objSense, conTypes, varTypes,
                         code.empty() ? nullptr : code.data(), static_cast<int>(code.size()),
                         conRows.empty() ? nullptr : conRows.data(),
                         numbers.empty() ? nullptr : numbers.data(), nullptr, objBeg.data(),
                         objLen.data(), conBeg.empty() ? nullptr : conBeg.data(),
                         conLen.empty() ? nullptr : conLen.data(),
                         lower.empty() ? nullptr : lower.data(),
                         upper.empty() ? nullptr : upper.data());
  }
};

// x2 in [0, 10], the objective term x2 and the row x0 + x2 - 5 >= 0.
Append third_column() {
  Append a;
  a.nVars = 1;
  a.lower = {0.0};
  a.upper = {10.0};
  a.numbers = {5.0};
  a.objective = true;
  a.obj.var(2);
  // In postfix order this reads x0 + x2 - numbers[0]. The constant belongs to the function, and
  // the load moves it across, giving the row a right side of 5.
  a.cons = {Code().var(0).var(2).op(EP_PLUS).num(0).op(EP_MINUS)};
  a.conTypes = "G";
  return a;
}

// Each test starts from a freshly loaded model: min 2 x0 + 3 x1 with x0 + x1 >= 4, x0 - x1 <= 2
// and both variables in [0, 10]. Its optimum is 9 at (3, 1), the value the tests use to show that
// the model still works.
class InstructAppend : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kxtest::load(e.model, kxinst::small_lp_data()), 0); }
  EnvModel e;
};

TEST_F(InstructAppend, VariableObjectiveTermAndRowOnALinearModel) {
  const kxinst::LpData before = kxinst::lp_data(e.model);
  Append a = third_column();
  ASSERT_EQ(a.run(e.model), 0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.c, (std::vector<double>{2.0, 3.0, 1.0}));
  EXPECT_EQ(d.types, "GLG");
  EXPECT_EQ(d.b, (std::vector<double>{4.0, 2.0, 5.0}));
  // Column 0 gains an entry in the new row 2, while column 1, absent from that row, must come
  // through the rebuild identical.
  EXPECT_EQ(d.cols[0], (Col{{0, 1.0}, {1, 1.0}, {2, 1.0}}));
  EXPECT_EQ(d.cols[1], before.cols[1]);
  EXPECT_EQ(d.cols[2], (Col{{2, 1.0}}));
  EXPECT_EQ(d.l, (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(d.u, (std::vector<double>{10.0, 10.0, 10.0}));
  std::vector<double> x;
  // The old optimum (3, 1) stays best, and x0 + x2 >= 5 then forces x2 = 2, so the cost is 2*3 +
  // 3*1 + 1*2 = 11.
  EXPECT_NEAR(kxinst::solve(e.model, &x), 11.0, 1e-9);
  EXPECT_NEAR(x[0], 3.0, 1e-9);
  EXPECT_NEAR(x[1], 1.0, 1e-9);
  EXPECT_NEAR(x[2], 2.0, 1e-9);
  // The instruction lists are the model's master copy now.
  int len = -1;
  EXPECT_EQ(KXgetInstruct(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &len, nullptr, nullptr, nullptr, nullptr),
            0);
}

// Every case runs against the same model, so anything a refused call left behind would also show
// in the cases after it.
TEST_F(InstructAppend, RefusedArgumentsLeaveTheModelAsItWas) {
  const kxinst::LpData before = kxinst::lp_data(e.model);
  const int badSense[1] = {0};
  struct Case {
    const char *what;
    int expected;
    // Breaks one thing in an otherwise valid append, so that the expected code can only come from
    // that change.
    void (*edit)(Append &);
  };
  // The model has rows 0 and 1, and -1 asks for a new row, which makes 2 and -2 the nearest
  // invalid indices. With one column appended the variables are 0 to 2, so variable 3 is the first
  // one out of range. The syntax case pushes two operands and no operator to join them.
  const Case cases[] = {
      {"row index equal to the row count", KXERR_INDEX_OUT_OF_RANGE,
       [](Append &a) { a.conRows = {2}; }},
      {"row index below -1", KXERR_INDEX_OUT_OF_RANGE, [](Append &a) { a.conRows = {-2}; }},
      {"new row without types", KXERR_ILLEGAL_NULL_POINTER, [](Append &a) { a.conTypes = nullptr; }},
      {"numbers without values", KXERR_ILLEGAL_NULL_POINTER, [](Append &) {}},
      {"invalid row type", KXERR_INVALID_CONSTRAINT_TYPE, [](Append &a) { a.conTypes = "X"; }},
      {"invalid variable type", KXERR_INVALID_VARIABLE_TYPE, [](Append &a) { a.varTypes = "Z"; }},
      {"syntax error in the row", KXERR_INSTRUCTION_LIST_SYNTAX_ERROR,
       [](Append &a) { a.cons = {Code().var(0).var(2)}; }},
      {"variable past the new ones", KXERR_INSTRUCTION_LIST_SYNTAX_ERROR,
       [](Append &a) { a.obj = Code().var(3); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Append a = third_column();
    c.edit(a);
    // `run` takes the number count from the vector and cannot announce a number while passing
    // null, so this case calls the API directly with a count of 1 and a null array.
    if (std::string(c.what) == "numbers without values") {
      const int code[2] = {EP_PUSH_VAR, 0};
      const int beg[1] = {0}, len[1] = {2};
      EXPECT_EQ(KXaddInstruct(e.model, 0, 1, 0, 1, nullptr, nullptr, nullptr, code, 2, nullptr,
                              nullptr, nullptr, beg, len, nullptr, nullptr, nullptr, nullptr),
                c.expected);
    } else {
      EXPECT_EQ(a.run(e.model), c.expected);
    }
    kxinst::expect_same_lp(kxinst::lp_data(e.model), before);
    // Solving as well as comparing shows that the model is still usable, not just that its data
    // reads back equal.
    EXPECT_NEAR(kxinst::solve(e.model, nullptr), 9.0, 1e-9);
  }
  // The failing row of a refused function is reported: new rows follow the old ones.
  Append bad = third_column();
  // The broken list would have become row 2, after the existing rows 0 and 1, and that is the
  // index reported.
  bad.cons = {Code().var(0).var(2)};
  ASSERT_EQ(bad.run(e.model), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  int row = -9;
  EXPECT_EQ(KXgetErrorRowIndex(e.model, &row), 0);
  EXPECT_EQ(row, 2);
  Append sense = third_column();
  sense.objSense = badSense;
  EXPECT_EQ(sense.run(e.model), KXERR_INVALID_OBJECTIVE_SENSE);
  // With no variables, lists or numbers the call succeeds and changes nothing.
  Append nothing;
  EXPECT_EQ(nothing.run(e.model), 0);
  kxinst::expect_same_lp(kxinst::lp_data(e.model), before);
}

TEST_F(InstructAppend, ARowExtendedTwiceCarriesBothTerms) {
  Append a;
  // Both entries target row 0, whose x1 coefficient starts at 1, so it ends as 1 + 1 + 1*1 = 3. No
  // row types are given because no row is created.
  a.cons = {Code().var(1), Code().var(1).num(-6).op(EP_MULTIPLY)};
  a.conRows = {0, 0};
  ASSERT_EQ(a.run(e.model), 0);
  const kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.cols[1], (Col{{0, 3.0}, {1, -1.0}}));
  EXPECT_EQ(d.cols[0], (Col{{0, 1.0}, {1, 1.0}}));
  // The appended terms have no constant part, so the right sides stay as they were.
  EXPECT_EQ(d.b, (std::vector<double>{4.0, 2.0}));
  EXPECT_EQ(d.types, "GL");
}

TEST_F(InstructAppend, SecondAppendOffsetsItsNumbersAndKeepsTheListsOnARefusal) {
  Append first = third_column();
  ASSERT_EQ(first.run(e.model), 0);
  // The new number 0 is this call's 7, whatever the table held; -6 still means 1.0.
  // Row 1 gains 1.0 * x2 and a new row x1 - 7 <= 0 appears.
  Append second;
  second.numbers = {7.0};
  // The first list extends row 1 and the second creates row 3, after the row 2 that the first
  // append added.
  second.cons = {Code().var(2).num(-6).op(EP_MULTIPLY), Code().var(1).num(0).op(EP_MINUS)};
  second.conRows = {1, -1};
  second.conTypes = "LL";
  ASSERT_EQ(second.run(e.model), 0);
  kxinst::LpData d = kxinst::lp_data(e.model);
  EXPECT_EQ(d.b, (std::vector<double>{4.0, 2.0, 5.0, 7.0}));
  EXPECT_EQ(d.types, "GLGL");
  // The entry in row 2 dates from the first append and the one in row 1 from this call, so the
  // second rebuild has to carry both.
  EXPECT_EQ(d.cols[2], (Col{{1, 1.0}, {2, 1.0}}));
  EXPECT_EQ(d.cols[1], (Col{{0, 1.0}, {1, -1.0}, {3, 1.0}}));

  // A refused third call keeps all of that.
  Append third;
  // A sum over zero operands is a syntax error, found only after two good appends have built up
  // lists worth losing.
  third.cons = {Code().op(EP_SUM, 0)};
  third.conTypes = "L";
  ASSERT_EQ(third.run(e.model), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  kxinst::expect_same_lp(kxinst::lp_data(e.model), d);
  int len = -1;
  // Succeeding here shows that the instruction lists themselves survived the refusal, not only the
  // linear data derived from them.
  EXPECT_EQ(KXgetInstruct(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &len, nullptr, nullptr, nullptr, nullptr),
            0);
}

TEST_F(InstructAppend, NamesStayAndNewRowsAndColumnsHaveNone) {
  char r0[] = "cap", r1[] = "bal", c0[] = "x", c1[] = "y";
  char *rows[] = {r0, r1}, *cols[] = {c0, c1};
  ASSERT_EQ(KXloadNameData(e.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr),
            0);
  Append a = third_column();
  ASSERT_EQ(a.run(e.model), 0);
  // The buffer holds text before each read that expects an empty name, so an empty result must
  // have been written by the call.
  char name[256] = "?";
  EXPECT_EQ(KXgetConstraintNamei(e.model, 1, name), 0);
  EXPECT_STREQ(name, "bal");
  EXPECT_EQ(KXgetConstraintNamei(e.model, 2, name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(KXgetVariableNamej(e.model, 0, name), 0);
  EXPECT_STREQ(name, "x");
  EXPECT_EQ(KXgetVariableNamej(e.model, 2, name), 0);
  EXPECT_STREQ(name, "");
}

// A nonzero return interrupts the running call. The location is read through the pointer each
// time, so a test can move the stop by changing its own variable without registering again; that
// variable has to outlive the registration.
int stop_at(KXmodel, int loc, void *data) { return loc == *static_cast<int *>(data) ? 1 : 0; }

TEST_F(InstructAppend, AStopBeforeTheRebuildKeepsTheModelALaterOneCostsItsData) {
  const kxinst::LpData before = kxinst::lp_data(e.model);
  int stop = KX_LOC_INSTR_LOAD_BEGIN;
  ASSERT_EQ(KXsetCallback(e.model, stop_at, &stop), 0);
  Append a = third_column();
  EXPECT_EQ(a.run(e.model), KXERR_USER_INTERRUPT);
  kxinst::expect_same_lp(kxinst::lp_data(e.model), before);
  // Stopped while the lists are analysed, the model is left without data.
  stop = KX_LOC_LRW_BUILD;
  EXPECT_EQ(a.run(e.model), KXERR_USER_INTERRUPT);
  EXPECT_EQ(kxinst::columns(e.model), 0);
  // The callback is removed first so that the reload and the solve cannot be interrupted. They
  // then show that a model left without data accepts a new load.
  ASSERT_EQ(KXsetCallback(e.model, nullptr, nullptr), 0);
  ASSERT_EQ(kxtest::load(e.model, kxinst::small_lp_data()), 0);
  EXPECT_NEAR(kxinst::solve(e.model, nullptr), 9.0, 1e-9);
}

// The single row is 2 x0 - x3 + x5 >= 4 over six variables; the zero coefficients must leave no
// trace in its list.
TEST(InstructRewrite, LinearDataBecomesInstructionLists) {
  EnvModel e;
  kxtest::DenseLp lp;
  lp.c.assign(6, 0.0);
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  lp.b = {4.0};
  lp.types = "G";
  lp.a = {{2.0, 0.0, 0.0, -1.0, 0.0, 1.0}};
  ASSERT_EQ(kxtest::load(e.model, lp), 0);
  const kxinst::LpData before = kxinst::lp_data(e.model);
  ASSERT_EQ(KXloadData2Inst(e.model), 0);
  ASSERT_EQ(KXloadData2Inst(e.model), 0);  // a second call replaces the first lists

  int objLen = 0, conLen = 0, conBeg = 0, sense = 0;
  // KXgetInstruct is given no buffer sizes, so these must be large enough beforehand. The lists
  // need 2 words for the objective and 14 for the row.
  std::vector<int> code(64);
  std::vector<double> nums(8);
  char type[2] = {0};
  ASSERT_EQ(KXgetInstruct(e.model, &sense, type, nullptr, code.data(), nums.data(), nullptr,
                          nullptr, &objLen, &conBeg, &conLen, nullptr, nullptr),
            0);
  // An objective without any costs still gets a list of its own, a single push.
  EXPECT_EQ(std::vector<int>(code.begin(), code.begin() + objLen),
            (std::vector<int>{EP_PUSH_NUM, -8}));
  const std::vector<int> row(code.begin() + conBeg, code.begin() + conBeg + conLen);
  ASSERT_EQ(row.size(), 14u);
  // Where a value lands in the number table is not fixed by the test, so the positions are read
  // from the list and the values behind them checked below. The size assertion above keeps both
  // reads in range.
  const int n = row[3], m = row[12];
  // Only the coefficient 2 needs a number and a multiply. Coefficients of -1 and 1 become a bare
  // EP_MINUS or EP_PLUS, and the right side is subtracted last.
  EXPECT_EQ(row, (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_NUM, n, EP_MULTIPLY, EP_PUSH_VAR, 3,
                                   EP_MINUS, EP_PUSH_VAR, 5, EP_PLUS, EP_PUSH_NUM, m, EP_MINUS}));
  EXPECT_EQ(nums[n], 2.0);
  EXPECT_EQ(nums[m], 4.0);
  EXPECT_EQ(type[0], 'G');
  EXPECT_EQ(sense, KX_MIN);
  // The linear form is untouched.
  kxinst::expect_same_lp(kxinst::lp_data(e.model), before);
}

TEST(InstructRewrite, QuadraticTermsAreWrittenAndReadBack) {
  // min 2 x0^2 + x0 x1 + x1 s.t. x0 + x1 >= 1; appending nothing but a variable
  // rebuilds the model through the lists, with the quadratic check on.
  EnvModel e;
  kxtest::DenseLp lp;
  lp.c = {0.0, 1.0};
  lp.l = {0.0, 0.0};
  lp.u = {10.0, 10.0};
  lp.b = {1.0};
  lp.types = "G";
  lp.a = {{1.0, 1.0}};
  ASSERT_EQ(kxtest::load(e.model, lp), 0);
  const int rows[2] = {-1, -1}, c1[2] = {0, 0}, c2[2] = {0, 1};
  // A squared term is given as twice its coefficient, so 2 x0^2 is entered as 4, while the product
  // x0 x1 keeps its coefficient 1. Row -1 stands for the objective.
  const double q[2] = {4.0, 1.0};
  ASSERT_EQ(KXloadQCData(e.model, 2, rows, c1, c2, q), 0);
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_QUADCHK, 1), 0);
  Append a;
  a.nVars = 1;
  a.lower = {0.0};
  a.upper = {1.0};
  ASSERT_EQ(a.run(e.model), 0);
  int nq = 0;
  ASSERT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_QC_NONZ, &nq), 0);
  // This has to stop the test on a mismatch, because the arrays read next have room for exactly
  // two terms.
  ASSERT_EQ(nq, 2);
  std::vector<int> r(2), i(2), j(2);
  std::vector<double> v(2);
  ASSERT_EQ(KXgetQCData(e.model, r.data(), i.data(), j.data(), v.data()), 0);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(r[t], -1);
    // Neither the order of the two terms nor that of the variables within the product is assumed;
    // the diagonal term is recognised by its equal indices.
    if (i[t] == j[t]) {
      EXPECT_EQ(i[t], 0);
      EXPECT_EQ(v[t], 4.0);
    } else {
      EXPECT_EQ(std::min(i[t], j[t]) + std::max(i[t], j[t]), 1);
      EXPECT_EQ(v[t], 1.0);
    }
  }
  const kxinst::LpData d = kxinst::lp_data(e.model);
  // The linear cost of x1 stays apart from the quadratic terms, and the appended variable, named
  // in no list, gets cost 0.
  EXPECT_EQ(d.c, (std::vector<double>{0.0, 1.0, 0.0}));
}

}  // namespace
