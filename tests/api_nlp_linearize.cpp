// Linearisation of nonsmooth operators on load: ABS, MIN, MAX, the comparisons and
// products with binaries become auxiliary variables and big-M rows whose values at the
// auxiliaries' defining values satisfy every new row, and a model written with them
// solves as a MIP.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

int count(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

// Rows from first on hold at x (each evaluated alone, 'E' within 1e-7).
void expect_rows_hold(KXmodel m, int first, const std::vector<double> &x) {
  const int rows = count(m, KX_IINFO_NUM_CONS);
  std::string types(rows + 1, '\0');
  ASSERT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, &types[0], nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  for (int i = first; i < rows; ++i) {
    double v = 0.0;
    const int rc = KXexecuteInstruct(m, 1, 1, i, 0, 0, 0, x.data(), nullptr, nullptr, &v,
                                     nullptr, nullptr, nullptr);
    ASSERT_EQ(rc, 0) << i;
    // The evaluator gives the function value; the linear form's right-hand side is
    // part of it.
    if (types[i] == 'E') {
      EXPECT_NEAR(v, 0.0, 1e-7) << "row " << i;
    } else if (types[i] == 'L') {
      EXPECT_LE(v, 1e-7) << "row " << i;
    } else if (types[i] == 'G') {
      EXPECT_GE(v, -1e-7) << "row " << i;
    }
  }
}

struct Loaded {
  EnvModel e;
  InstModel im;
  int rows0 = 0, vars0 = 0;
};

void load(Loaded &l, int linearz) {
  ASSERT_EQ(KXsetModelIntParameter(l.e.model, KX_IPARAM_NLP_LINEARZ, linearz), 0);
  ASSERT_EQ(l.im.load(l.e.model), 0);
  l.rows0 = static_cast<int>(l.im.rows.size());
  l.vars0 = l.im.nVars;
}

}  // namespace

TEST(NlpLinearize, AbsRowGetsItsFourRowsAtBothLevels) {
  for (const int linearz : {2, 3}) {
    SCOPED_TRACE(linearz);
    Loaded l;
    l.im.nVars = 2;
    l.im.numbers = {3.0};
    l.im.objective.var(0);
    l.im.rows.push_back(Code().var(0).var(1).op(EP_ABS).op(EP_PLUS).num(0).op(EP_MINUS));
    l.im.rowTypes = "L";
    l.im.lower = {-10, -10};
    l.im.upper = {10, 10};
    load(l, linearz);
    EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 5);
    EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 6);
    // Row 0 is now linear: x + a <= 3.
    kxinst::LpData d = kxinst::lp_data(l.e.model);
    EXPECT_DOUBLE_EQ(d.b[0], 3.0);
    // p, n, a, b at their defining values satisfy every row.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-9, 9);
    for (int k = 0; k < 200; ++k) {
      const double x = u(rng), y = u(rng);
      const std::vector<double> pt = {x, y, std::max(y, 0.0), std::max(-y, 0.0), std::fabs(y),
                                      y > 0 ? 1.0 : 0.0};
      expect_rows_hold(l.e.model, 1, pt);
      double v = 0;
      ASSERT_EQ(KXexecuteInstruct(l.e.model, 1, 1, 0, 0, 0, 0, pt.data(), nullptr, nullptr, &v,
                                  nullptr, nullptr, nullptr),
                0);
      EXPECT_NEAR(v, x + std::fabs(y) - 3.0, 1e-9);
    }
  }
}

TEST(NlpLinearize, MinOfAbsAndMaxSolvesAsMip) {
  // min |x - 3| + max(y, 2)  s.t.  x + y >= 4,  x, y in [0, 10]: optimum 2.
  Loaded l;
  l.im.nVars = 2;
  l.im.numbers = {3.0, 2.0, 4.0};
  l.im.objective.var(0).num(0).op(EP_MINUS).op(EP_ABS).var(1).num(1).op(EP_MAX, 2).op(EP_PLUS);
  l.im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
  l.im.rowTypes = "G";
  l.im.lower = {0, 0};
  l.im.upper = {10, 10};
  load(l, 3);
  // ABS adds four rows, MAX over two operands five.
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 10);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(l.e.model, &status), 0);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(l.e.model, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, 2.0, 1e-6);
}

TEST(NlpLinearize, ComparisonsAndMinMaxHoldAtTheirDefiningValues) {
  // Row 0: (x <= y) + MIN(x, y, 1) + MAX(x, y) - 50 <= 0 at level 2.
  Loaded l;
  l.im.nVars = 2;
  l.im.numbers = {50.0, 1.0};
  l.im.objective.var(0);
  l.im.rows.push_back(Code().var(0).var(1).op(EP_LTOREQ).var(0).var(1).num(1).op(EP_MIN, 3)
                          .op(EP_PLUS).var(0).var(1).op(EP_MAX, 2).op(EP_PLUS).num(0)
                          .op(EP_MINUS));
  l.im.rowTypes = "L";
  l.im.lower = {-5, -5};
  l.im.upper = {5, 5};
  load(l, 3);
  // LTOREQ: b1, b2 and three rows; MIN over 3: z, b x3 and seven rows; MAX over 2: z,
  // b x2 and five rows.
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 1 + 3 + 7 + 5);
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 2 + 2 + 4 + 3);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-4.5, 4.5);
  for (int k = 0; k < 200; ++k) {
    const double x = u(rng), y = u(rng);
    std::vector<double> pt = {x, y};
    // b1 (x > y side), b2 (the result of x <= y).
    const bool le = x <= y;
    pt.push_back(le ? 0.0 : 1.0);
    pt.push_back(le ? 1.0 : 0.0);
    // MIN: z, then one binary per operand from the top down (1, y, x); the binary of
    // the operand that attains the minimum is 0.
    const double mn = std::min({x, y, 1.0});
    const double ops[3] = {1.0, y, x};
    int at = 0;
    for (int j = 0; j < 3; ++j)
      if (ops[j] == mn) at = j;
    pt.push_back(mn);
    for (int j = 0; j < 3; ++j) pt.push_back(j == at ? 0.0 : 1.0);
    const double mx = std::max(x, y);
    pt.push_back(mx);
    pt.push_back(y == mx ? 0.0 : 1.0);
    pt.push_back(y == mx ? 1.0 : 0.0);
    expect_rows_hold(l.e.model, 1, pt);
  }
}

TEST(NlpLinearize, ProductsWithBinariesAndComplementarity) {
  // Row 0: b x - 100 <= 0 with b binary, x in [-5, 20]; row 1: x y = 0; row 2:
  // b^2 - 1 <= 0.
  Loaded l;
  l.im.nVars = 3;
  l.im.numbers = {100.0, 2.0, 1.0};
  l.im.objective.var(1);
  l.im.rows.push_back(Code().var(2).var(0).op(EP_MULTIPLY).num(0).op(EP_MINUS));
  l.im.rows.push_back(Code().var(0).var(1).op(EP_MULTIPLY));
  l.im.rows.push_back(Code().var(2).num(1).op(EP_POWER).num(2).op(EP_MINUS));
  l.im.rowTypes = "LEL";
  l.im.varTypes = "CCB";
  l.im.lower = {-5, -5, 0};
  l.im.upper = {20, 20, 1};
  load(l, 2);
  // b x: w and four rows; x y = 0: w, b1, b2 and five rows; b^2: nothing.
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 3 + 4 + 5);
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 3 + 1 + 3);
  const kxinst::LpData d = kxinst::lp_data(l.e.model);
  EXPECT_DOUBLE_EQ(d.l[3], -5.0);
  EXPECT_DOUBLE_EQ(d.u[3], 20.0);
  // Row 2 is now linear: b - 1 <= 0.
  ASSERT_EQ(d.cols[2].size(), 1u + 4u);  // its own row and the four product rows
  bool inRow2 = false;
  for (const auto &[row, coef] : d.cols[2])
    if (row == 2) inRow2 = coef == 1.0;
  EXPECT_TRUE(inRow2);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-5, 20);
  for (int k = 0; k < 200; ++k) {
    const double x = u(rng), b = k % 2;
    // x y = 0: y = 0 with b1 = 1 (x free), b2 = 0.
    const std::vector<double> pt = {x, 0.0, b, b * x, 0.0, 1.0, 0.0};
    expect_rows_hold(l.e.model, 3, pt);
  }
}

TEST(NlpLinearize, VectorPushesCannotBeWalked) {
  EnvModel e;
  // Loaded without linearisation, the vector push stays in the row's code.
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  InstModel im;
  im.nVars = 2;
  im.objective.var(0).var(1).op(EP_MULTIPLY);
  im.rows.push_back(Code().op(EP_VPUSH_VAR, 2).op(0).op(1).op(EP_SUM, 2).var(0).var(1)
                        .op(EP_MULTIPLY).op(EP_PLUS));
  im.rowTypes = "L";
  im.lower = {0, 0};
  im.upper = {1, 1};
  ASSERT_EQ(im.load(e.model), 0);
  EXPECT_EQ(KXlinearizeModel(e.model, 1), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  EXPECT_EQ(KXlinearizeModel(nullptr, 1), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel empty;
  EXPECT_EQ(KXlinearizeModel(empty.model, 1), KXERR_INSTRUCTION_LIST_NOT_LOADED);
}

namespace {

// One operator in a row "op(...) - 100 <= 0" over x, y in [-5, 5]: the rows it adds and
// the defining values of its auxiliaries, in the order they are created.
struct OpCase {
  const char *name;
  std::function<void(Code &)> code;
  int rowsAdded;
  std::function<std::vector<double>(double, double)> aux;
};

double ind(bool b) { return b ? 1.0 : 0.0; }

// u, w, s, s', t of one operand of AND and OR.
void and_or_operand(double g, std::vector<double> *u, std::vector<double> *s,
                    std::vector<double> *t) {
  u->push_back(std::max(g, 0.0));
  u->push_back(std::max(-g, 0.0));
  s->push_back(ind(g > 0));
  s->push_back(ind(g <= 0));
  t->push_back(ind(g != 0));
}

std::vector<double> and_or(double g1, double g2, bool isAnd) {
  std::vector<double> u, s, t;
  and_or_operand(g1, &u, &s, &t);
  and_or_operand(g2, &u, &s, &t);
  const double z = isAnd ? t[0] * t[1] : std::max(t[0], t[1]);
  std::vector<double> v = u;
  v.insert(v.end(), s.begin(), s.end());
  v.insert(v.end(), t.begin(), t.end());
  v.push_back(1 - z);
  v.push_back(z);
  return v;
}

}  // namespace

TEST(NlpLinearize, LogicalOperatorsHoldAtTheirDefiningValues) {
  const OpCase cases[] = {
      {"SIGN", [](Code &c) { c.var(0).op(EP_SIGN); }, 7,
       [](double x, double) {
         return std::vector<double>{ind(x < 0), ind(x > 0), ind(x == 0), ind(x > 0) - ind(x < 0),
                                    std::max(-x, 0.0), std::max(x, 0.0)};
       }},
      {"FLOOR", [](Code &c) { c.var(0).op(EP_FLOOR); }, 7,
       [](double x, double) {
         return std::vector<double>{std::trunc(x), ind(x < 0), ind(x >= 0)};
       }},
      {"NOT", [](Code &c) { c.var(0).op(EP_NOT); }, 4,
       [](double x, double) {
         return std::vector<double>{ind(x < 0), ind(x > 0), ind(x == 0), ind(x != 0)};
       }},
      {"EQUAL", [](Code &c) { c.var(0).var(1).op(EP_EQUAL); }, 4,
       [](double x, double y) {
         return std::vector<double>{ind(y > x), ind(y < x), ind(y != x), ind(y == x)};
       }},
      {"NOT_EQUAL", [](Code &c) { c.var(0).var(1).op(EP_NOT_EQUAL); }, 4,
       [](double x, double y) {
         return std::vector<double>{ind(y > x), ind(y < x), ind(y != x), ind(y == x)};
       }},
      {"GTHAN", [](Code &c) { c.var(0).var(1).op(EP_GTHAN); }, 3,
       [](double x, double y) { return std::vector<double>{ind(x > y), ind(x <= y)}; }},
      {"AND", [](Code &c) { c.var(0).var(1).op(EP_AND); }, 16,
       [](double x, double y) { return and_or(x, y, true); }},
      {"OR", [](Code &c) { c.var(0).var(1).op(EP_OR); }, 16,
       [](double x, double y) { return and_or(x, y, false); }},
      {"IF", [](Code &c) { c.var(0).var(1).num(1).op(EP_IF); }, 12,
       [](double x, double y) {
         const double ct = ind(x != 0);
         return std::vector<double>{ind(x > 0), ind(x < 0), 1 - ct, ct, ct * y, (1 - ct) * 2.0};
       }},
  };
  for (const OpCase &oc : cases) {
    SCOPED_TRACE(oc.name);
    Loaded l;
    l.im.nVars = 2;
    l.im.numbers = {100.0, 2.0};
    l.im.objective.var(0);
    Code row;
    oc.code(row);
    row.num(0).op(EP_MINUS);
    l.im.rows.push_back(row);
    l.im.rowTypes = "L";
    l.im.lower = {-5, -5};
    l.im.upper = {5, 5};
    load(l, 3);
    ASSERT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 1 + oc.rowsAdded);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int k = 0; k < 200; ++k) {
      // Some points on the boundaries where the operators switch.
      double x = u(rng), y = u(rng);
      if (k % 10 == 0) x = 0.0;
      if (k % 10 == 1) y = x;
      std::vector<double> pt = {x, y};
      const std::vector<double> a = oc.aux(x, y);
      pt.insert(pt.end(), a.begin(), a.end());
      ASSERT_EQ(static_cast<int>(pt.size()), count(l.e.model, KX_IINFO_NUM_VARS));
      expect_rows_hold(l.e.model, 1, pt);
    }
  }
}

TEST(NlpLinearize, VandOverThreeOperandsMakesTwoPairs) {
  Loaded l;
  l.im.nVars = 3;
  l.im.numbers = {100.0};
  l.im.objective.var(0);
  l.im.rows.push_back(Code().var(0).var(1).var(2).op(EP_VAND, 3).num(0).op(EP_MINUS));
  l.im.rowTypes = "L";
  l.im.lower = {-5, -5, -5};
  l.im.upper = {5, 5, 5};
  load(l, 3);
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 1 + 2 * 16);
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 3 + 2 * 12);
  // The pairs combine y AND z first, then x with that result.
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int k = 0; k < 200; ++k) {
    const double x = k % 7 == 0 ? 0.0 : u(rng), y = u(rng), z = k % 5 == 0 ? 0.0 : u(rng);
    std::vector<double> pt = {x, y, z};
    const std::vector<double> first = and_or(y, z, true);
    pt.insert(pt.end(), first.begin(), first.end());
    const std::vector<double> second = and_or(x, first.back(), true);
    pt.insert(pt.end(), second.begin(), second.end());
    expect_rows_hold(l.e.model, 1, pt);
  }
}

TEST(NlpLinearize, ProductChainsPutBinariesLastAndSumsAreMultipliedOut) {
  // Row 0: 3·b·x·c <= 7 (b, c binary, x in [-5, 20]); row 1: b·(x + y) <= 5.
  Loaded l;
  l.im.nVars = 4;
  l.im.numbers = {3.0, 7.0, 5.0};
  l.im.objective.var(1);
  l.im.rows.push_back(
      Code().num(0).var(2).op(EP_MULTIPLY).var(0).op(EP_MULTIPLY).var(3).op(EP_MULTIPLY).num(1).op(EP_MINUS));
  l.im.rows.push_back(Code().var(2).var(0).var(1).op(EP_PLUS).op(EP_MULTIPLY).num(2).op(EP_MINUS));
  l.im.rowTypes = "LL";
  l.im.varTypes = "CCBB";
  l.im.lower = {-5, -2, 0, 0};
  l.im.upper = {20, 4, 1, 1};
  load(l, 2);
  // The chain: x·b = w1 (bounds from x), w1·c = w2, 3·w2 linear.  The sum: b·x and b·y,
  // one product each.
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 4 + 2 + 2);
  EXPECT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 2 + 4 * 4);
  const kxinst::LpData d = kxinst::lp_data(l.e.model);
  EXPECT_DOUBLE_EQ(d.l[4], -5.0);
  EXPECT_DOUBLE_EQ(d.u[4], 20.0);
  // Both rows are linear now, and at the auxiliaries' defining values every row holds
  // and the two rows keep their values.
  std::mt19937 rng(113);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 200; ++k) {
    const double x = -5 + 25 * u(rng), y = -2 + 6 * u(rng), b = k % 2, c = (k / 2) % 2;
    const double w1 = x * b, w2 = w1 * c;
    // Which auxiliary the sum's products got: b·x and b·y in order after the chain's.
    const std::vector<double> pt = {x, y, b, c, w1, w2, b * x, b * y};
    expect_rows_hold(l.e.model, 2, pt);
    double v0 = 0.0, v1 = 0.0;
    ASSERT_EQ(KXexecuteInstruct(l.e.model, 1, 1, 0, 0, 0, 0, pt.data(), nullptr, nullptr, &v0, nullptr,
                                nullptr, nullptr),
              0);
    ASSERT_EQ(KXexecuteInstruct(l.e.model, 1, 1, 1, 0, 0, 0, pt.data(), nullptr, nullptr, &v1, nullptr,
                                nullptr, nullptr),
              0);
    EXPECT_NEAR(v0, 3 * b * x * c - 7, 1e-9);
    EXPECT_NEAR(v1, b * (x + y) - 5, 1e-9);
  }
}

TEST(NlpLinearize, ComplementarityWithASlackStatesTheProductsSign) {
  // Row 0: -(x·y - 0) + z = 0 with z in [0, 10]: x·y = z >= 0.  Row 1: -(0 - u·v) + s = 0
  // with s in [0, 10]: u·v = -s <= 0.
  Loaded l;
  l.im.nVars = 6;
  l.im.numbers = {0.0};
  l.im.objective.var(2);
  l.im.rows.push_back(
      Code().var(0).var(1).op(EP_MULTIPLY).num(0).op(EP_MINUS).op(EP_NEGATE).var(2).op(EP_PLUS));
  l.im.rows.push_back(
      Code().num(0).var(3).var(4).op(EP_MULTIPLY).op(EP_MINUS).op(EP_NEGATE).var(5).op(EP_PLUS));
  l.im.rowTypes = "EE";
  l.im.lower = {-5, -5, 0, -5, -5, 0};
  l.im.upper = {5, 5, 10, 5, 5, 10};
  load(l, 2);
  // Each product: w, b1, b2 and five rows.
  ASSERT_EQ(count(l.e.model, KX_IINFO_NUM_VARS), 6 + 3 + 3);
  ASSERT_EQ(count(l.e.model, KX_IINFO_NUM_CONS), 2 + 5 + 5);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 2);
  for (int k = 0; k < 200; ++k) {
    // x·y >= 0 from same signs; u·v <= 0 from opposite signs.
    const double sx = k % 2 ? 1.0 : -1.0, su = (k / 2) % 2 ? 1.0 : -1.0;
    const double x = sx * u(rng), y = sx * u(rng), p = su * u(rng), q = -su * u(rng);
    const double z = x * y, s = -p * q;
    // Row 0's pair: x, y >= 0 takes b1 = 1; row 1's: u >= 0 >= v takes b1 = 1.
    const double b1 = sx > 0 ? 1 : 0, c1 = su > 0 ? 1 : 0;
    const std::vector<double> pt = {x, y, z, p, q, s, z, b1, 1 - b1, -s, c1, 1 - c1};
    expect_rows_hold(l.e.model, 0, pt);
  }
}

TEST(NlpLinearize, BigMReachesOperandsBeyondTheParameter) {
  // Each model has an operand that reaches beyond the big-M parameter (1e5) inside its
  // column bounds; the linearised MIP must still reach the optimum the operator gives.
  // Variables: x in [0, 1e6] (or [1, 1e6]), y in [0, 4e5], b binary.
  struct Case {
    const char *name;
    int sense;
    std::function<void(Code &, Code &)> code;  // objective, row (empty: no row)
    double optimum;
  };
  const Case cases[] = {
      {"max ABS", KX_MAX, [](Code &o, Code &) { o.var(0).op(EP_ABS); }, 1e6},
      {"min -ABS(-x)", KX_MIN, [](Code &o, Code &) { o.var(0).op(EP_NEGATE).op(EP_ABS).op(EP_NEGATE); },
       -1e6},
      {"max MIN", KX_MAX, [](Code &o, Code &) { o.var(0).var(1).op(EP_MIN, 2); }, 4e5},
      {"max MAX", KX_MAX, [](Code &o, Code &) { o.var(0).var(1).op(EP_MAX, 2); }, 1e6},
      {"min MIN", KX_MIN, [](Code &o, Code &) { o.var(1).op(EP_NEGATE).var(0).op(EP_MIN, 2); }, -4e5},
      {"max b x", KX_MAX, [](Code &o, Code &) { o.var(2).var(0).op(EP_MULTIPLY); }, 1e6},
      {"max b (x + y)", KX_MAX,
       [](Code &o, Code &) { o.var(2).var(0).var(1).op(EP_PLUS).op(EP_MULTIPLY); }, 1.4e6},
      {"max IF(b, x, y)", KX_MAX, [](Code &o, Code &) { o.var(2).var(0).var(1).op(EP_IF); }, 1e6},
      {"max IF(x - 5e5, y, 0)", KX_MAX,
       [](Code &o, Code &) { o.var(0).num(0).op(EP_MINUS).var(1).num(1).op(EP_IF); }, 4e5},
      {"max FLOOR", KX_MAX, [](Code &o, Code &) { o.var(0).op(EP_FLOOR); }, 1e6},
      {"max x, SIGN(x) <= 1", KX_MAX,
       [](Code &o, Code &r) {
         o.var(0);
         r.var(0).op(EP_SIGN).num(2).op(EP_MINUS);
       },
       1e6},
      {"max x, (x >= 5) >= 1", KX_MAX,
       [](Code &o, Code &r) {
         o.var(0);
         r.var(0).num(3).op(EP_GTOREQ).num(2).op(EP_MINUS);
       },
       1e6},
      {"max x, (x = 0) <= 0", KX_MAX,
       [](Code &o, Code &r) {
         o.var(0);
         r.var(0).num(1).op(EP_EQUAL);
       },
       1e6},
      {"max x, NOT(x) <= 0", KX_MAX,
       [](Code &o, Code &r) {
         o.var(0);
         r.var(0).op(EP_NOT);
       },
       1e6},
      {"max x, (x AND y) >= 1", KX_MAX,
       [](Code &o, Code &r) {
         o.var(0).var(1).op(EP_PLUS);
         r.var(0).var(1).op(EP_AND).num(2).op(EP_MINUS);
       },
       1.4e6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    l.im.sense = c.sense;
    l.im.nVars = 3;
    l.im.numbers = {5e5, 0.0, 1.0, 5.0};
    Code row;
    c.code(l.im.objective, row);
    if (!row.w.empty()) {
      l.im.rows.push_back(row);
      l.im.rowTypes = "G";
      // The rows written "<=" are upper limits.
      if (std::string(c.name).find("<=") != std::string::npos) l.im.rowTypes = "L";
    }
    l.im.varTypes = "CCB";
    l.im.lower = {1, 0, 0};
    l.im.upper = {1e6, 4e5, 1};
    load(l, 3);
    double bigM = 0;
    ASSERT_EQ(KXgetModelDouParameter(l.e.model, KX_DPARAM_MIP_LBIGM, &bigM), 0);
    ASSERT_EQ(bigM, 1e5);
    ASSERT_GT(count(l.e.model, KX_IINFO_NUM_VARS), 3);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(l.e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(l.e.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::fabs(c.optimum));
  }
}
