// Bound propagation of the global optimiser on small atomic models: the backward step
// of single rows (operand domains, list operators, powers), integer rounding in the
// nonlinear propagation and not in the linear one, the probing of integer columns, the
// period windows, integer inference, and the tightening of columns over a linear
// relaxation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "prop_test_support.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

using kxinst::Code;
using kxinst::InstModel;
using kxprop::AtomicModel;

namespace {

constexpr double kPi = 3.141592653589793;

// x (column 0) and w (column 1) with a linear row x - 100 <= 0 and the atomic row
// w = op(x) (or w = x^c when c is given).
InstModel unary_model(int op, double xl, double xu, double wl, double wu) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {100};
  im.objective.var(1);
  im.rows.push_back(Code().var(0).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).op(op).var(1).op(EP_MINUS));
  im.rowTypes = "LE";
  im.lower = {xl, wl};
  im.upper = {xu, wu};
  return im;
}

InstModel power_model(double c, double xl, double xu) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {100, c};
  im.objective.var(1);
  im.rows.push_back(Code().var(0).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).num(1).op(EP_POWER).var(1).op(EP_MINUS));
  im.rowTypes = "LE";
  im.lower = {xl, 0};
  im.upper = {xu, 100};
  return im;
}

TEST(BackwardRow, LogarithmDomainFollowsTheSignOfTheEntry) {
  struct Case {
    int sign;
    double lo, hi;
  };
  // With a negative sign the negative part of x stays; with a positive one the domain
  // x >= 0 is imposed first.
  for (const Case &k : {Case{-1, -2.0, 1.0}, Case{1, 0.0, 1.0}}) {
    InstModel im = unary_model(EP_LN, -2, 5, -1e30, 0);
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_bwd_aux_row(a.m, k.sign * 1, 2, nullptr, nullptr, &inf), 0);
    EXPECT_EQ(inf, 0);
    EXPECT_DOUBLE_EQ(a.lo(0), k.lo) << k.sign;
    EXPECT_NEAR(a.up(0), k.hi, 1e-12) << k.sign;
  }
}

TEST(BackwardRow, PowerOperands) {
  {
    // A fractional power of a negative base has no value.
    InstModel im = power_model(0.5, -3, -1);
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_bwd_aux_row(a.m, -1, 2, nullptr, nullptr, &inf), 0);
    EXPECT_EQ(inf, 1);
  }
  {
    // A whole power goes to the routine with the negative range as it is.
    InstModel im = power_model(2, -3, -1);
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_bwd_aux_row(a.m, -1, 2, nullptr, nullptr, &inf), 0);
    EXPECT_EQ(inf, 0);
    EXPECT_DOUBLE_EQ(a.lo(0), -3);
    EXPECT_DOUBLE_EQ(a.up(0), -1);
  }
}

// w = MIN(x_0 .. x_{n-1}, c) over columns in [0, 20], w in [5, 10].
InstModel min_model(int n, double c) {
  InstModel im;
  im.nVars = n + 1;
  im.numbers = {c, 1000};
  im.objective.var(n);
  im.rows.push_back(Code().var(n).num(1).op(EP_MINUS));
  Code row;
  for (int j = 0; j < n; ++j) row.var(j);
  row.num(0).op(EP_MIN, n + 1).var(n).op(EP_MINUS);
  im.rows.push_back(row);
  im.rowTypes = "LE";
  im.lower.assign(n + 1, 0.0);
  im.upper.assign(n + 1, 20.0);
  im.lower[n] = 5;
  im.upper[n] = 10;
  return im;
}

TEST(BackwardRow, ListOperators) {
  {
    // The number operand 3 lies below every value w can take.
    InstModel im = min_model(3, 3);
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_bwd_aux_row(a.m, -1, 4, nullptr, nullptr, &inf), 0);
    EXPECT_EQ(inf, 1);
  }
  {
    // A list far longer than the instruction list's own work arrays.
    const int n = 150;
    InstModel im = min_model(n, 12);
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_bwd_aux_row(a.m, -1, n + 1, nullptr, nullptr, &inf), 0);
    EXPECT_EQ(inf, 0);
    for (int j = 0; j < n; ++j) ASSERT_DOUBLE_EQ(a.lo(j), 5.0) << j;
  }
}

TEST(BackwardRow, UnknownOperatorIsRefused) {
  InstModel im = unary_model(EP_SIN, 0, 1, -1, 1);
  AtomicModel a(im, 1);
  // The atomic row's operator word becomes a vector push, which no step knows.
  CodeBlock *rows = a.m->pInstructList->pRows;
  rows->paiCode[rows->paiEnd[1] - 4] = EP_VMULT;
  int inf = 0;
  EXPECT_EQ(ia_bwd_aux_row(a.m, -1, 2, nullptr, nullptr, &inf), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
}

TEST(PropStack, FailedGrowthIsReported) {
  PropStack s;
  ASSERT_EQ(ia_stack_init(&s, 4), 0);
  int top = -1;
  for (int k = 0; k < 40; ++k) ASSERT_EQ(ia_stack_push(&s, &top, k), 0);
  EXPECT_EQ(top, 39);
  EXPECT_EQ(s.data[39], 39);
  // A stack whose next size would not fit an int cannot grow: the push fails with 2001
  // and leaves nothing to use.
  s.capacity = INT_MAX / 2 + 1;
  top = s.capacity - 2;
  EXPECT_EQ(ia_stack_push(&s, &top, 7), KXERR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.capacity, 0);
  ia_stack_free(&s);
}

// An integer x in [0, 5] with the rows x >= 2.3 and x <= 2.7.
InstModel narrow_integer_model() {
  InstModel im;
  im.nVars = 1;
  im.numbers = {2.3, 2.7};
  im.objective.var(0);
  im.rows.push_back(Code().var(0).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).num(1).op(EP_MINUS));
  im.rowTypes = "GL";
  im.varTypes = "I";
  im.lower = {0};
  im.upper = {5};
  return im;
}

TEST(Propagation, IntegerRangeWithoutIntegerIsEmptyOnlyInTheNonlinearPass) {
  {
    InstModel im = narrow_integer_model();
    AtomicModel a(im, 2);
    int inf = 0;
    ASSERT_EQ(ia_prop_nl_box(a.m, a.m, nullptr, 1, 1.0, nullptr, &inf, 0.0, tim_now(), 50, 0), 0);
    EXPECT_EQ(inf, 1);
  }
  {
    InstModel im = narrow_integer_model();
    AtomicModel a(im, 2);
    GopBox *box = kxprop::box_of(a.m, 1);
    const std::vector<double> c(a.m->padC, a.m->padC + 1), vals(a.m->padAcoef, a.m->padAcoef + a.m->nNonz);
    const double none = 1e30;
    int inf = 0;
    ASSERT_EQ(ia_cons_prop_lp(a.m, a.m, box, c.data(), vals.data(), 1.0, &none, &inf, 0.0, tim_now(), 0), 0);
    EXPECT_EQ(inf, 0);
    EXPECT_NEAR(box->lower[0], 2.3, 1e-12);
    EXPECT_NEAR(box->upper[0], 2.7, 1e-12);
    gop_boxpool_free(box);
  }
}

TEST(Propagation, ObjectiveCutoffNarrowsAndEmpties) {
  // min x + y over [0, 10]^2 with x - y >= 1: an incumbent 3 leaves x in [1, 3] and
  // y <= 2, one of 0.5 leaves nothing.
  InstModel im;
  im.nVars = 2;
  im.numbers = {1};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS).num(0).op(EP_MINUS));
  im.rowTypes = "G";
  im.lower = {0, 0};
  im.upper = {10, 10};
  for (double inc : {3.0, 0.5}) {
    AtomicModel a(im, 1);
    int inf = 0;
    ASSERT_EQ(ia_prop_nl_box(a.m, a.m, nullptr, 2, 1.0, &inc, &inf, 0.0, tim_now(), 50, 0), 0);
    if (inc == 3.0) {
      EXPECT_EQ(inf, 0);
      EXPECT_NEAR(a.up(0), 3.0, 1e-9);
      EXPECT_NEAR(a.lo(0), 1.0, 1e-9);
      // y <= 3 - x with x >= 1 (each row on its own).
      EXPECT_NEAR(a.up(1), 2.0, 1e-9);
    } else {
      EXPECT_EQ(inf, 1);
    }
  }
}

// x integer in [-1, 1], y in [-1, 1], w = x y with w >= 1/2 and x + y >= 0: only x = 1
// is possible, which no interval step sees (both factors straddle zero).
InstModel probe_model() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {0.5};
  im.objective.var(2);
  im.rows.push_back(Code().var(2).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(1).var(0).op(EP_PLUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).var(2).op(EP_MINUS));
  im.rowTypes = "GGE";
  im.varTypes = "ICC";
  im.lower = {-1, -1, -1e30};
  im.upper = {1, 1, 1e30};
  return im;
}

TEST(Probing, IntegerColumnEndsAndInterior) {
  {
    InstModel im = probe_model();
    AtomicModel a(im, 2);
    int inf = 0;
    ASSERT_EQ(ia_prop_nl_box(a.m, a.m, nullptr, 2, 1.0, nullptr, &inf, 0.0, tim_now(), 50, 0), 0);
    EXPECT_EQ(inf, 0);
    EXPECT_EQ(a.lo(0), -1);
    EXPECT_EQ(a.up(0), 1);
  }
  for (int whole = 0; whole < 2; ++whole) {
    InstModel im = probe_model();
    AtomicModel a(im, 2);
    int inf = 0;
    // The lower end x = -1 is impossible, so x gains 1; the upper end is possible, the
    // interior [0, 0] is not.
    const int rc = whole ? ia_cons_prop_nl(a.m, a.m, nullptr, 2, 1.0, nullptr, &inf, 0.0, tim_now(), 1)
                         : ia_probe_int_columns(a.m, a.m, nullptr, 2, 1.0, nullptr, &inf, 0.0, tim_now(), 10, 1);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(inf, 0);
    EXPECT_EQ(a.lo(0), 1);
    EXPECT_EQ(a.up(0), 1);
    EXPECT_NEAR(a.lo(1), 0.5, 1e-9);
  }
}

// x (column 0) feeding one operator: w = op(x) (MOD with the modulus 3), objective w;
// withRow adds the linear row x - 50 <= 0.
InstModel window_model(int op, double xl, double xu, double start, bool withRow = false) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {3, 50};
  im.objective.var(1);
  if (withRow) im.rows.push_back(Code().var(0).num(1).op(EP_MINUS));
  Code row = Code().var(0);
  if (op == EP_MOD) row.num(0);
  row.op(op).var(1).op(EP_MINUS);
  im.rows.push_back(row);
  im.rowTypes = withRow ? "LE" : "E";
  im.lower = {xl, -1e30};
  im.upper = {xu, 1e30};
  im.start = {start, 0};
  return im;
}

TEST(PeriodWindows, OperandRangeCutToOneWindow) {
  struct Case {
    const char *name;
    int op;
    double xl, xu, start;
    bool withRow;
    double lo, up;
  };
  const Case cases[] = {
      {"sin, range holding [0, 2pi]", EP_SIN, -100, 100, 3, false, 0, 2 * kPi},
      {"sin around the start", EP_SIN, 1, 100, 50, false, 50 - kPi, 50 + kPi},
      {"sin with a linear row", EP_SIN, -100, 100, 3, true, -100, 100},
      {"sign", EP_SIGN, -5, 7, 0, false, -1, 1},
      {"sign off zero", EP_SIGN, 2, 7, 3, false, 2, 7},
      {"psn", EP_PSN, -20, 3, 0, false, -8, 3},
      // The linear loss grows without bound below -8 and is flat above 8.
      {"psl below", EP_PSL, -20, 3, 0, false, -20, 3},
      {"psl above", EP_PSL, -3, 20, 0, false, -3, 8},
      // MOD changes sign with x: a period on each side of zero stays.
      {"mod across zero", EP_MOD, -10, 10, 5, false, -3, 3},
      {"mod from zero", EP_MOD, 0, 10, 5, false, 0, 3},
      {"mod above zero", EP_MOD, 1, 10, 5, false, 3.5, 6.5},
      {"mod narrower than its modulus", EP_MOD, 0, 2, 1, false, 0, 2},
  };
  for (const Case &k : cases) {
    InstModel im = window_model(k.op, k.xl, k.xu, k.start, k.withRow);
    AtomicModel a(im, k.withRow ? 1 : 0);
    ASSERT_EQ(ia_find_period_shifts(a.m, a.m, nullptr, 1, tim_now()), 0) << k.name;
    EXPECT_NEAR(a.lo(0), k.lo, 1e-12) << k.name;
    EXPECT_NEAR(a.up(0), k.up, 1e-12) << k.name;
    EXPECT_EQ(a.m->padL[0], a.lo(0)) << k.name;
  }
}

TEST(PeriodWindows, IntegerOperandsKeepTheirPeriodicRange) {
  // An integer operand takes only some points of each period, so no window of one
  // period holds all the values it gives: sin(x) over the integers of [-5, 5] is least
  // at 5 (-0.9589), which the window [-pi, pi] around the start 0 would cut away, and
  // mod(x, 2.5) over the integers of [0, 10] takes 0.5 only at 3 and 8, outside the
  // window [0, 2.5]. The sign window keeps every value of an integer too.
  struct Case {
    const char *name;
    int op;
    double xl, xu, start;
    double lo, up;
  };
  const Case cases[] = {
      {"sin", EP_SIN, -5, 5, 0, -5, 5},
      {"cos", EP_COS, -10, 10, 1, -10, 10},
      {"mod", EP_MOD, 0, 10, 5, 0, 10},
      {"sign", EP_SIGN, -5, 7, 0, -1, 1},
  };
  for (const Case &k : cases) {
    InstModel im = window_model(k.op, k.xl, k.xu, k.start);
    im.numbers[0] = 2.5;
    im.varTypes = "IC";
    AtomicModel a(im, 0);
    ASSERT_EQ(ia_find_period_shifts(a.m, a.m, nullptr, 1, tim_now()), 0) << k.name;
    EXPECT_EQ(a.lo(0), k.lo) << k.name;
    EXPECT_EQ(a.up(0), k.up) << k.name;
  }
  {
    // t = 2 y with y integer feeds sin: t takes only the even integers.
    InstModel im;
    im.nVars = 3;
    im.numbers = {2};
    im.varTypes = "ICC";
    im.objective.var(2);
    im.rows.push_back(Code().num(0).var(0).op(EP_MULTIPLY).var(1).op(EP_MINUS));
    im.rows.push_back(Code().var(1).op(EP_SIN).var(2).op(EP_MINUS));
    im.rowTypes = "EE";
    im.lower = {-10, -20, -1e30};
    im.upper = {10, 20, 1e30};
    im.start = {0, 0, 0};
    AtomicModel a(im, 0);
    ASSERT_EQ(ia_find_period_shifts(a.m, a.m, nullptr, 1, tim_now()), 0);
    EXPECT_EQ(a.lo(1), -20);
    EXPECT_EQ(a.up(1), 20);
  }
}

TEST(PeriodWindows, OperandBuiltFromARepeatedColumnKeepsItsRange) {
  // t = x * x feeds sin: the interval of t may hold values t cannot take.
  InstModel im;
  im.nVars = 3;
  im.objective.var(2);
  im.rows.push_back(Code().var(0).var(0).op(EP_MULTIPLY).var(1).op(EP_MINUS));
  im.rows.push_back(Code().var(1).op(EP_SIN).var(2).op(EP_MINUS));
  im.rowTypes = "EE";
  im.lower = {-10, 0, -1e30};
  im.upper = {10, 100, 1e30};
  im.start = {1, 1, 0};
  AtomicModel a(im, 0);
  ASSERT_EQ(ia_find_period_shifts(a.m, a.m, nullptr, 1, tim_now()), 0);
  EXPECT_EQ(a.lo(1), 0);
  EXPECT_EQ(a.up(1), 100);
}

TEST(IntegerInference, RowsMakeColumnsInteger) {
  {
    // w = a + b with a and w integer: b is integer.
    InstModel im;
    im.nVars = 3;
    im.objective.var(2);
    im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS));
    im.rowTypes = "E";
    im.varTypes = "ICI";
    im.lower = {0, 0, 0};
    im.upper = {5, 5, 10};
    AtomicModel a(im, 0);
    const int before = a.vars()->nIntCount;
    ASSERT_EQ(ia_infer_int_columns(a.m), 0);
    EXPECT_EQ(a.type(1), 'I');
    EXPECT_EQ(a.vars()->nIntCount, before + 1);
  }
  {
    // w = IF(c, 1, 0): w is integer; a continuous condition keeps its values, an integer
    // one within [0, 1] is binary.
    for (const char *types : {"CC", "IC"}) {
      InstModel im;
      im.nVars = 2;
      im.numbers = {1, 0};
      im.objective.var(1);
      im.rows.push_back(Code().var(0).num(0).num(1).op(EP_IF).var(1).op(EP_MINUS));
      im.rowTypes = "E";
      im.varTypes = types;
      im.lower = {0, 0};
      im.upper = {types[0] == 'I' ? 1.0 : 5.0, 1};
      AtomicModel a(im, 0);
      ASSERT_EQ(ia_infer_int_columns(a.m), 0);
      EXPECT_EQ(a.type(1), 'I') << types;
      EXPECT_EQ(a.type(0), types[0] == 'I' ? 'B' : 'C') << types;
    }
  }
}

TEST(IntegerInference, RowsThatDefineNothingAreSkipped) {
  // Columns a, b (integer) and w (continuous, the last column); number 1 is whole.
  struct Case {
    const char *name;
    Code row;
    const char *rowType;
    char w;
  };
  const Case cases[] = {
      // w = b and w = 7 are copies: the word before EP_PUSH_VAR w is an index.
      {"copy of a column", Code().var(1).var(2).op(EP_MINUS), "E", 'C'},
      {"copy of a number", Code().num(1).var(2).op(EP_MINUS), "E", 'C'},
      // a + b <= w and a + b >= w bound w, they do not make it whole.
      {"sum below w", Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS), "L", 'C'},
      {"sum above w", Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS), "G", 'C'},
      {"sum equal to w", Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_MINUS), "E", 'I'},
  };
  for (const Case &k : cases) {
    InstModel im;
    im.nVars = 3;
    im.numbers = {0.5, 7};
    im.objective.var(2);
    im.rows.push_back(k.row);
    im.rowTypes = k.rowType;
    im.varTypes = "IIC";
    im.lower = {0, 0, -20};
    im.upper = {5, 5, 20};
    AtomicModel a(im, 0);
    EXPECT_EQ(ia_infer_int_columns(a.m), 0) << k.name;
    EXPECT_EQ(a.type(2), k.w) << k.name;
  }
}

// The relaxation x + y <= 3.5, x - y <= 1 over [0, 10]^2 (x integer), or with the
// nonlinear row x y <= 3 instead of the first.
InstModel relaxation(bool nonlinear) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {3.5, 1, 3};
  im.objective.var(0).var(1).op(EP_PLUS);
  if (nonlinear) im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY).num(2).op(EP_MINUS));
  else im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS).num(1).op(EP_MINUS));
  im.rowTypes = "LL";
  im.varTypes = "IC";
  im.lower = {0, 0};
  im.upper = {10, 10};
  return im;
}

struct MinmaxResult {
  int rc = -1, inf = -1;
  double lo[2] = {0, 0}, up[2] = {0, 0};
  double lps = 0;
};

MinmaxResult run_minmax(bool nonlinear, int n, int inBox, const double *incumbent) {
  InstModel im = relaxation(nonlinear);
  AtomicModel a(im, 2);
  MinmaxResult out;
  GopBox *box = kxprop::box_of(a.m, 2);
  const int nl[2] = {1, 1};
  double lp = 0, nlp = 0, mip = 0, sim = 0, ipm = 0, nit = 0, br = 0;
  int ok = 0, stb = 0, tot = 0;
  out.rc = var_minmax(a.m, a.m, box, &out.inf, n, 0, nl, "IC", 0, 1e30, nullptr, 0, 1.0, &lp, &nlp, &mip, &sim,
                      &ipm, &nit, &br, &ok, &stb, &tot, tim_now(), inBox, incumbent, inBox, -1, 0, nullptr);
  for (int j = 0; j < 2; ++j) {
    out.lo[j] = box->lower[j];
    out.up[j] = box->upper[j];
  }
  out.lps = lp;
  gop_boxpool_free(box);
  return out;
}

TEST(VarMinmax, BoundsMoveToTheRelaxationsOptima) {
  const MinmaxResult r = run_minmax(false, 2, 0, nullptr);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.inf, 0);
  // max x = 2.25 rounded down for the integer column; max y = 3.5; the lower ends are
  // attained already.
  EXPECT_EQ(r.up[0], 2.0);
  EXPECT_NEAR(r.up[1], 3.5, 1e-7);
  EXPECT_EQ(r.lo[0], 0.0);
  EXPECT_EQ(r.lo[1], 0.0);
  EXPECT_GT(r.lps, 0);
}

TEST(VarMinmax, BoundsNeverPassTheIncumbent) {
  // The incumbent's y = 5 lies above the relaxation's maximum 3.5.
  const double x[2] = {0, 5};
  const MinmaxResult r = run_minmax(false, 2, 1, x);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.up[1], 5.0);
  EXPECT_EQ(r.up[0], 2.0);
}

TEST(VarMinmax, NothingToDo) {
  for (int which = 0; which < 2; ++which) {
    // No column, or a relaxation with a nonlinear row: no solve, the box as it was.
    const MinmaxResult r = which == 0 ? run_minmax(false, 0, 0, nullptr) : run_minmax(true, 2, 0, nullptr);
    ASSERT_EQ(r.rc, 0) << which;
    EXPECT_EQ(r.inf, 0);
    EXPECT_EQ(r.lps, 0);
    EXPECT_EQ(r.up[0], 10);
    EXPECT_EQ(r.up[1], 10);
  }
}

}  // namespace

namespace {

// -sin(x) on [-100, 100] as the global solve derives it: on the first box the period
// window cuts x to [0, 2 pi], since x occurs nowhere else.
TEST(PeriodWindows, FirstBoxOfMinusSine) {
  InstModel im;
  im.nVars = 1;
  im.objective.var(0).op(EP_SIN).op(EP_NEGATE);
  im.lower = {-100};
  im.upper = {100};
  im.start = {3};
  AtomicModel I(im, 0);
  I.m->relax_atomic_mark = 0;
  KXmodel O = nullptr, A = nullptr;
  ASSERT_EQ(gop_derive(&O, I.m, -1), 0);
  ASSERT_EQ(gop_derive(&A, O, 1), 0);
  GopBox *box = kxprop::box_of(O, O->nVars);
  ASSERT_EQ(gop_load_box(A, box, nullptr, -1, 1), 0);
  ASSERT_EQ(gop_eval_defined_bounds(A, O->nVars, 1), 0);
  ASSERT_EQ(ia_find_period_shifts(A, I.m, box, O->nVars, tim_now()), 0);
  EXPECT_NEAR(box->lower[0], 0, 1e-12);
  EXPECT_NEAR(box->upper[0], 2 * kPi, 1e-12);
  gop_boxpool_free(box);
  KXdeleteModel(&A);
  KXdeleteModel(&O);
}

}  // namespace
