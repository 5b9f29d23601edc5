// The shared instruction-list helpers: the number table's special operands, the
// tolerant truncations, the accepted statuses and errors, the operator classes, and the
// implied-integer test of equality rows loaded through KXloadInstruct.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/lin_services.h"

namespace {

// Small shared helpers are checked on their own, then the implied-integer test that works on a
// loaded row. Number operands come in two kinds: indices from 0 up name stored entries, while
// negative ones name built-in values that take no room in the table. The truncations, status sets
// and operator classes are plain functions of their arguments and need no model. The last test
// loads a new model for each row and calls the routine twice on it, so state left behind by the
// first call would show in the second.
TEST(ReformIlHelpers, NumberTableSpecialOperands) {
  EnvModel em;
  kxinst::InstModel im = kxinst::small_lp();
  ASSERT_EQ(im.load(em.model), 0);
  NumberTable *t = em.model->pInstructList->pNumbers;
  const int count = t->nCount, added = t->nAdded;
  int k = 0;
  const double specials[3] = {1.0, -1.0, 0.0};
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(lin_add_number(t, specials[s], &k), 0);
    // 1.0, -1.0 and 0.0 give operands -6, -7 and -8, and the checks after the loop show that
    // neither counter moved.
    EXPECT_EQ(k, -6 - s);
    EXPECT_EQ(lin_constant_value(em.model, k), specials[s]);
  }
  EXPECT_EQ(t->nCount, count);
  EXPECT_EQ(t->nAdded, added);
  // Without an index output they are stored like any other value; so is 2.5.
  ASSERT_EQ(lin_add_number(t, 1.0, nullptr), 0);
  ASSERT_EQ(lin_add_number(t, 2.5, &k), 0);
  // The 1.0 added without an index output took slot count, so 2.5 lands in the next one.
  EXPECT_EQ(k, count + 1);
  EXPECT_EQ(t->nCount, count + 2);
  EXPECT_EQ(t->nAdded, added + 2);
  EXPECT_GT(t->nCap, t->nCount);
  EXPECT_EQ(lin_constant_value(em.model, count), 1.0);
  EXPECT_EQ(lin_constant_value(em.model, k), 2.5);
  EXPECT_EQ(lin_constant_value(em.model, -5), 5e-15);
  EXPECT_EQ(lin_constant_value(em.model, -3), 1e30);
}

TEST(ReformIlHelpers, TruncationsAndClamp) {
  // A value just short of a whole number goes to that number, and anything else is cut toward
  // zero, so -2.5 gives -2. Values beyond the int range saturate and NaN gives 0, where a plain
  // cast would be undefined.
  EXPECT_EQ(lin_trunc_int(2.99999999999), 3);
  EXPECT_EQ(lin_trunc_int(2.5), 2);
  EXPECT_EQ(lin_trunc_int(3e9), 2147483647);
  EXPECT_EQ(lin_trunc_int(-2.5), -2);
  EXPECT_EQ(lin_trunc_int(-2.99999999999), -3);
  EXPECT_EQ(lin_trunc_int(std::nan("")), 0);
  // 4.9999995 is 5e-7 below 5, within the tolerance of 1e-6; 4.5 is not near a whole number and is
  // cut to 4.
  EXPECT_EQ(lin_trunc_tol(4.9999995, 1e-6), 5.0);
  EXPECT_EQ(lin_trunc_tol(4.5, 1e-6), 4.0);
  double v[3] = {1e31, -2e30, 5.0};
  for (double &x : v) lin_clamp_infinity(&x);
  EXPECT_EQ(v[0], 1e30);
  EXPECT_EQ(v[1], -1e30);
  EXPECT_EQ(v[2], 5.0);
  // A null pointer is accepted and ignored.
  lin_clamp_infinity(nullptr);
}

TEST(ReformIlHelpers, StatusErrorAndOperatorSets) {
  for (int s : {1, 2, 5, 7, 8}) EXPECT_TRUE(lin_status_has_solution(s) && lin_status_is_solved(s)) << s;
  // Solved is the wider set: 3 and 9 count as solved although they carry no solution, so a caller
  // about to read values has to ask lin_status_has_solution.
  for (int s : {3, 9}) EXPECT_TRUE(!lin_status_has_solution(s) && lin_status_is_solved(s)) << s;
  for (int s : {4, 6, 0, -1, 64, 65}) {
    EXPECT_FALSE(lin_status_has_solution(s) || lin_status_is_1_or_2(s) || lin_status_is_solved(s)) << s;
  }
  EXPECT_TRUE(lin_status_is_1_or_2(1) && lin_status_is_1_or_2(2) && !lin_status_is_1_or_2(8));
  for (int e : {0, 2016, 2017, 2018, 2019, 2021, 2037, 2038, 2039}) EXPECT_TRUE(lin_is_tolerated_error(e)) << e;
  // 2023 is what a callback's request to stop returns; tolerating it would let the work run on.
  for (int e : {2023, 2001, 2010}) EXPECT_FALSE(lin_is_tolerated_error(e)) << e;
  int nonlinear = 0, logical = 0, discontinuous = 0, queue = 0, periodic = 0;
  // Each predicate adds 0 or 1 per opcode, so the totals below pin the size of each class. An
  // opcode added to a class in this range changes its total.
  for (int c = 1001; c <= 1166; ++c) {
    nonlinear += lin_is_nonlinear_op(c);
    logical += lin_is_logical_op(c);
    discontinuous += lin_is_discontinuous_op(c);
    queue += lin_is_queue_op(c);
    periodic += lin_is_periodic_op(c);
  }
  EXPECT_EQ(nonlinear, 122);
  EXPECT_EQ(logical, 18);
  EXPECT_EQ(discontinuous, 19);
  EXPECT_EQ(queue, 5);
  EXPECT_EQ(periodic, 11);
  EXPECT_TRUE(lin_is_logical_op(-EP_MULTIPLY));
  // The class is narrower than its name: EP_EXP is not in it, though EP_FLOOR is.
  EXPECT_FALSE(lin_is_nonlinear_op(EP_EXP));
  EXPECT_TRUE(lin_is_nonlinear_op(EP_FLOOR) && lin_is_nonlinear_op(EP_MLTNMINV));
  EXPECT_TRUE(lin_is_discontinuous_op(EP_PEB) && !lin_is_discontinuous_op(EP_ABS));
  EXPECT_TRUE(lin_is_integer_type('I') && lin_is_integer_type('B') && !lin_is_integer_type('C'));
}

// Rows over x (0, continuous), y, z (1, 2, integer) and w (3, continuous); numbers
// 2, 3, 4, 0.5.
struct RowCase {
  std::string name;
  kxinst::Code code;
  char type;
  // The lower bound of x is 0 in each case, so 1.0 here makes its range [0, 1] and the expected
  // type 'B' instead of 'I'.
  double xUpper;
  int result;
  // Compared only when result is 1; the other cases leave it 0.
  char kind;
};

// The main row says x = 2y + 3z - 4, which is whole whenever y and z are, so the continuous x can
// be treated as integer. Each refused case breaks one condition: with x = 0.5y, y = 1 gives x =
// 0.5; w is a second continuous column; a constant of 0.5 shifts x off the whole numbers; an 'L'
// row does not fix x; and y·z is refused as nonlinear even though its value would be whole.
TEST(ReformIlHelpers, ImpliedIntegerColumnOfEqualityRows) {
  using kxinst::Code;
  // x - 2y - 3z + 4
  const Code main =
      Code().var(0).num(0).var(1).op(EP_MULTIPLY).op(EP_MINUS).num(1).var(2).op(EP_MULTIPLY).op(EP_MINUS).num(2).op(EP_PLUS);
  const std::vector<RowCase> cases = {
      {"x - 2y - 3z + 4", main, 'E', 10.0, 1, 'I'},
      {"x in [0, 1]", main, 'E', 1.0, 1, 'B'},
      {"x - 0.5y", Code().var(0).num(3).var(1).op(EP_MULTIPLY).op(EP_MINUS), 'E', 10.0, 0, 0},
      {"x + w - y", Code().var(0).var(3).op(EP_PLUS).var(1).op(EP_MINUS), 'E', 10.0, 0, 0},
      {"x - y + 0.5", Code().var(0).var(1).op(EP_MINUS).num(3).op(EP_PLUS), 'E', 10.0, 0, 0},
      {"L row", main, 'L', 10.0, 0, 0},
      {"x - y*z", Code().var(0).var(1).var(2).op(EP_MULTIPLY).op(EP_MINUS), 'E', 10.0, 0, 0},
  };
  for (const RowCase &rc : cases) {
    SCOPED_TRACE(rc.name);
    EnvModel em;
    kxinst::InstModel im;
    im.nVars = 4;
    im.numbers = {2.0, 3.0, 4.0, 0.5};
    im.objective = Code().var(0);
    im.rows = {rc.code};
    im.rowTypes = std::string(1, rc.type);
    im.varTypes = "CIIC";
    im.lower = {0, 0, 0, 0};
    im.upper = {rc.xUpper, 10, 10, 10};
    im.start = {0, 0, 0, 0};
    // Linear rows keep their code.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(im.load(em.model), 0);
    // Neither start value is a valid answer, so an output left unwritten fails the checks below.
    int column = -9;
    char type = '?';
    EXPECT_EQ(lin_eval_subexpression(em.model, 0, &column, &type), rc.result);
    if (rc.result) {
      EXPECT_EQ(column, 0);
      EXPECT_EQ(type, rc.kind);
    }
    // The routine must leave this list head at -1 again, since the list lives in the model and is
    // there for the next call.
    EXPECT_EQ(em.model->pInstructList->evVarListHead.pData[0], -1);
    // Both outputs are optional, and the repeated call must reach the same answer.
    EXPECT_EQ(lin_eval_subexpression(em.model, 0, nullptr, nullptr), rc.result);
  }
}

}  // namespace
