// Functions stored through the load: rewritten for the convex relaxation where the
// parameters ask for it (and evaluating as the copied originals do), expansions of the
// vector, lookup and data-fitting operators, and rows emptied because they can never be
// violated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "unit_reform_support.h"
#include "nlp/reform/rewrite.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;
using reformtest::close_rel;
using reformtest::eval;
using reformtest::number;
using reformtest::stored;

constexpr int kVars = 13;

// Rows, one per construct the rewriter handles; numbers: 0 -> 0.0, 1 -> 4.0, 2 -> -1.0,
// 3 -> 1.0, 4 -> 2.0, 5 -> 3.0, 6 -> 0.0 (a second zero), and the data of the fit.
InstModel rewrite_model() {
  InstModel im;
  im.nVars = kVars;
  im.numbers = {0.0, 4.0, -1.0, 1.0, 2.0, 3.0, 0.0, 1.0, 2.0, 2.0, 3.5, 3.0, 5.5};
  im.objective.var(0);
  auto row = [&](Code c) { im.rows.push_back(c); };
  row(Code().var(0).num(0).op(EP_PLUS));                                    // 0: x + 0
  row(Code().num(6).var(0).op(EP_MINUS));                                   // 1: 0 - x
  row(Code().var(0).var(1).op(EP_MULTIPLY).num(1).op(EP_DIVIDE));           // 2: (x y) / 4
  row(Code().var(0).num(2).op(EP_DIVIDE));                                  // 3: x / (-1)
  row(Code().var(2).var(3).op(EP_LOGB));                                    // 4: LOGB
  row(Code().var(0).var(1).var(2).op(EP_VMULT, 3));                         // 5: VMULT
  row(Code().var(0).var(1).var(2).var(3).op(EP_SUMPROD, 2).op(2));          // 6: SUMPROD
  row(Code().var(4).num(3).num(4).var(0).var(1).op(EP_SUMIF, 2));           // 7: SUMIF
  row(Code().var(4).num(3).num(4).var(0).var(1).op(EP_VLOOKUP, 2).op(0));   // 8: exact lookup
  row(Code().var(5).num(3).num(5).var(0).var(1).op(EP_VLOOKUP, 2).op(1));   // 9: ordered lookup
  row(Code().var(6).num(3).op(EP_TRUNC));                                   // 10: TRUNC(x, 1)
  row(Code().var(6).num(0).op(EP_ROUNDDOWN));                               // 11: ROUNDDOWN
  row(Code().var(6).num(0).op(EP_ROUND));                                   // 12: ROUND
  row(Code().var(6).num(0).op(EP_ROUNDUP));                                 // 13: ROUNDUP
  row(Code().var(7).var(8).op(EP_ATAN2));                                   // 14: ATAN2
  row(Code().var(9).var(0).op(EP_MULTIPLY));                                // 15: fixed x9 = 3
  // 16: least squares of x10·t + x11 over (t, y) = (1, 2), (2, 3.5), (3, 5.5), the
  // parameter t standing for x12.
  Code lsq;
  lsq.var(10).var(12).op(EP_MULTIPLY).var(11).op(EP_PLUS);
  lsq.op(EP_LSQ).op(1).op(3).op(12).op(7).op(8).op(9).op(10).op(11).op(12);
  row(lsq);
  im.rowTypes = std::string(im.rows.size(), 'E');
  im.lower.assign(kVars, 0.0);
  im.upper.assign(kVars, 1.0);
  for (int j : {0, 1, 2, 3}) im.lower[j] = 0.5, im.upper[j] = 3.0;
  im.upper[4] = 3.0;
  im.upper[5] = 4.0;
  im.lower[6] = -5.0, im.upper[6] = 5.0;
  for (int j : {7, 8}) im.lower[j] = -2.0, im.upper[j] = 2.0;
  im.lower[9] = im.upper[9] = 3.0;
  im.varTypes = "CCCCICCCCCCCC";
  return im;
}

// Loads the model with the relaxation kind 0 and stores every row again through the
// function loading under kind cr: the forms the rewriter gives a relaxation model,
// without the relaxation passes that loading with a nonzero kind runs afterwards (they
// split the rows into atomic rows and drop the emptied ones).
int load_rewritten(KXmodel m, InstModel &im, int cr) {
  // A nonzero kind keeps the instruction lists of a linear model too.
  int rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, 0);
  rc = rc ? rc : KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  rc = rc ? rc : im.load(m);
  rc = rc ? rc : KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, cr);
  for (size_t i = 0; !rc && i < im.rows.size(); ++i)
    rc = lin_linearize_function(m, static_cast<int>(i), 1, im.rows[i].w.data(), 0,
                                static_cast<int>(im.rows[i].w.size()), nullptr, nullptr);
  return rc;
}

struct Loaded {
  EnvModel em;
  int rc = -1;
  Loaded(int cr, int reform, int linearz) {
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CR_ALG_REFORM, reform), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, linearz), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    InstModel im = rewrite_model();
    rc = load_rewritten(em.model, im, cr);
  }
};

bool holds(const std::vector<int> &w, int code) {
  for (size_t p = 0; p < w.size(); ++p) {
    if (w[p] == code) return true;
    if (w[p] == EP_PUSH_NUM || w[p] == EP_PUSH_VAR) ++p;
  }
  return false;
}

TEST(ReformLoad, RewrittenFunctionsAreStoredInTheirSimplerForms) {
  Loaded r(1, 1, 1);
  ASSERT_EQ(r.rc, 0);
  KXmodel m = r.em.model;
  EXPECT_EQ(stored(m, 1, 0), (std::vector<int>{EP_PUSH_VAR, 0}));
  EXPECT_EQ(stored(m, 1, 1), (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_NUM, -7, EP_MULTIPLY}));
  const std::vector<int> quarter = stored(m, 1, 2);
  ASSERT_EQ(quarter.size(), 8u);
  EXPECT_EQ(std::vector<int>(quarter.begin(), quarter.begin() + 5),
            (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY}));
  EXPECT_EQ(quarter[5], EP_PUSH_NUM);
  EXPECT_EQ(quarter[6] >= 0 ? number(m, quarter[6]) : 0.0, 0.25);
  EXPECT_EQ(quarter[7], EP_MULTIPLY);
  EXPECT_EQ(stored(m, 1, 3), (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_NUM, -7, EP_MULTIPLY}));
  EXPECT_EQ(stored(m, 1, 4), (std::vector<int>{EP_PUSH_VAR, 2, EP_LOG, EP_PUSH_VAR, 3, EP_LOG,
                                                EP_DIVIDE}));
  EXPECT_EQ(stored(m, 1, 5), (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY,
                                                EP_PUSH_VAR, 2, EP_MULTIPLY}));
  EXPECT_EQ(stored(m, 1, 6), (std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 2, EP_MULTIPLY,
                                                EP_PUSH_VAR, 1, EP_PUSH_VAR, 3, EP_MULTIPLY,
                                                EP_PLUS}));
  for (int i : {7, 8, 9, 16}) {
    SCOPED_TRACE(i);
    const std::vector<int> w = stored(m, 1, i);
    for (int code : {EP_SUMIF, EP_VLOOKUP, EP_LSQ}) EXPECT_FALSE(holds(w, code));
  }
  EXPECT_TRUE(holds(stored(m, 1, 8), EP_IF));
  // Truncations go through the integer part; ROUND, ROUNDUP and ATAN2 stay.
  for (int i : {10, 11}) {
    const std::vector<int> w = stored(m, 1, i);
    EXPECT_TRUE(holds(w, EP_FLOOR) && !holds(w, EP_TRUNC) && !holds(w, EP_ROUNDDOWN)) << i;
  }
  EXPECT_EQ(stored(m, 1, 12).back(), EP_ROUND);
  EXPECT_EQ(stored(m, 1, 13).back(), EP_ROUNDUP);
  EXPECT_EQ(stored(m, 1, 14), (std::vector<int>{EP_PUSH_VAR, 7, EP_PUSH_VAR, 8, EP_ATAN2}));
  // The fixed variable is its value.
  const std::vector<int> fixed = stored(m, 1, 15);
  ASSERT_EQ(fixed.size(), 5u);
  EXPECT_EQ(fixed[0], EP_PUSH_NUM);
  EXPECT_EQ(number(m, fixed[1]), 3.0);
}

TEST(ReformLoad, GatesClosedCopyEveryWord) {
  Loaded r(0, 0, 1);
  ASSERT_EQ(r.rc, 0);
  InstModel im = rewrite_model();
  im.join();
  for (int i = 0; i < 16; ++i) {
    const std::vector<int> w = stored(r.em.model, 1, i);
    EXPECT_EQ(w, std::vector<int>(im.code.begin() + im.conBeg[i],
                                  im.code.begin() + im.conBeg[i] + im.conLen[i]))
        << i;
  }
  // Only the least-squares function is expanded, whatever the gates.
  EXPECT_FALSE(holds(stored(r.em.model, 1, 16), EP_LSQ));
}

TEST(ReformLoad, RewrittenFunctionsEvaluateAsTheOriginals) {
  Loaded a(1, 1, 1), b(0, 0, 1);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  const InstModel im = rewrite_model();
  std::mt19937 gen(42);
  std::vector<std::vector<double>> points;
  for (int k = 0; k < 100; ++k) {
    std::vector<double> x(kVars);
    for (int j = 0; j < kVars; ++j) {
      std::uniform_real_distribution<double> d(im.lower[j], im.upper[j]);
      x[j] = d(gen);
    }
    x[4] = std::floor(x[4] + 0.5);  // the lookup key hits its keys
    points.push_back(x);
  }
  // Rounding ties and the axes of ATAN2.
  const double ties[][3] = {{2.5, 0, 1}, {-2.5, 0, -1}, {0.5, 1, 0}, {-0.5, -1, 0},
                            {1.25, 0, 0}, {-1.35, 2, 2}, {3.0, -2, -2}, {4.5, 1, 1}};
  for (const auto &t : ties) {
    std::vector<double> x = points[0];
    x[6] = t[0], x[7] = t[1], x[8] = t[2];
    points.push_back(x);
  }
  std::vector<int> evaluated(17, 0);
  for (const auto &x0 : points) {
    std::vector<double> x = x0;
    x[9] = 3.0;
    for (int i = 0; i < 17; ++i) {
      int ra = 0, rb = 0;
      const double va = eval(a.em.model, 1, i, x, &ra), vb = eval(b.em.model, 1, i, x, &rb);
      EXPECT_EQ(ra, rb) << "row " << i;
      EXPECT_TRUE(close_rel(va, vb)) << "row " << i << ": " << va << " vs " << vb;
      evaluated[i] += ra == 0;
    }
  }
  // Every row was compared at points where it has a value.
  for (int i = 0; i < 17; ++i) EXPECT_GT(evaluated[i], 20) << "row " << i;
  // The fit by hand.
  const std::vector<double> &x = points[3];
  double sum = 0.0;
  for (const auto &ty : {std::pair<double, double>{1, 2}, {2, 3.5}, {3, 5.5}}) {
    const double r = x[10] * ty.first + x[11] - ty.second;
    sum += r * r;
  }
  EXPECT_TRUE(close_rel(eval(b.em.model, 1, 16, x), sum));
}

// Rows of one variable x in [0, 1] judged by their interval over the bounds.
struct RowCase {
  const char *what;
  char type;
  double shift;  // the row is x - shift (or the constant shift when constant)
  bool constant;
  bool emptied;
};

TEST(ReformLoad, RowsThatCanNeverBeViolatedAreEmptied) {
  const RowCase cases[] = {
      {"L, upper end -1e-9", 'L', 1.0 + 1e-9, false, true},
      {"L, upper end -1e-11", 'L', 1.0 + 1e-11, false, false},
      {"E, constant 5", 'E', 5.0, true, false},
      {"E, constant 0", 'E', 0.0, true, true},
      {"G, lower end 1e-9", 'G', -1e-9, false, true},
  };
  EnvModel em;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_SUBOUT_MODE, 1), 0);
  InstModel im;
  im.nVars = 1;
  im.objective.var(0);
  for (const RowCase &c : cases) {
    im.numbers.push_back(c.shift);
    const int k = static_cast<int>(im.numbers.size()) - 1;
    im.rows.push_back(c.constant ? Code().num(k) : Code().var(0).num(k).op(EP_MINUS));
    im.rowTypes += c.type;
  }
  im.lower = {0.0};
  im.upper = {1.0};
  ASSERT_EQ(load_rewritten(em.model, im, 1), 0);
  KXmodel m = em.model;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const int len = m->pInstructList->pRows->panLength[i];
    EXPECT_EQ(len == 0, cases[i].emptied);
  }
  // An emptied row evaluates as the constant 0.
  int rc = -1;
  EXPECT_EQ(eval(m, 1, 0, {0.5}, &rc), 0.0);
  EXPECT_EQ(rc, 0);
  // A later append keeps the emptied rows as they are.
  {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, 0), 0);
    const int code[2] = {EP_PUSH_VAR, 0}, beg[1] = {0}, len[1] = {2}, objBeg[1] = {0},
              objLen[1] = {0};
    ASSERT_EQ(KXaddInstruct(m, 1, 0, 0, 0, nullptr, "L", nullptr, code, 2, nullptr, nullptr,
                            nullptr, objBeg, objLen, beg, len, nullptr, nullptr),
              0);
    int n = 0;
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &n), 0);
    EXPECT_EQ(n, static_cast<int>(std::size(cases)) + 1);
    EXPECT_EQ(eval(m, 1, n - 1, {0.25}), 0.25);
  }
  // Without the parameter nothing is emptied.
  EnvModel kept;
  ASSERT_EQ(KXsetModelIntParameter(kept.model, KX_IPARAM_GOP_SUBOUT_MODE, 0), 0);
  ASSERT_EQ(load_rewritten(kept.model, im, 1), 0);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_GT(kept.model->pInstructList->pRows->panLength[i], 0) << cases[i].what;
}

TEST(ReformLoad, AppendedRowsPassThroughTheFunctionLoading) {
  // Linear functions: appending with a nonzero relaxation kind runs the relaxation
  // passes over every function, and the rewriter's form is what stays of linear ones.
  EnvModel em;
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CR_ALG_REFORM, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel im;
  im.nVars = 2;
  im.objective.var(0).var(1).op(EP_MINUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS));
  im.rowTypes = "E";
  im.lower = {0.0, 0.0};
  im.upper = {2.0, 2.0};
  ASSERT_EQ(im.load(em.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CONVEXRELAX, 1), 0);
  // x0 - x1 + 0 appended: stored without the zero term.
  const int code[7] = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MINUS, EP_PUSH_NUM, -8};
  const int full[8] = {code[0], code[1], code[2], code[3], code[4], code[5], code[6], EP_PLUS};
  const int beg[1] = {0}, len[1] = {8}, objBeg[1] = {0}, objLen[1] = {0};
  ASSERT_EQ(KXaddInstruct(em.model, 1, 0, 0, 0, nullptr, "E", nullptr, full, 8, nullptr, nullptr,
                          nullptr, objBeg, objLen, beg, len, nullptr, nullptr),
            0);
  const std::vector<int> w = stored(em.model, 1, 1);
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(std::vector<int>(w.end() - 5, w.end()), std::vector<int>(code, code + 5));
  EXPECT_FALSE(holds(w, EP_PLUS));
  EXPECT_EQ(eval(em.model, 1, 1, {1.5, 2.0}), -0.5);
}

TEST(ReformLoad, TwelveVariablesOpenTheAnalysisThirteenDoNot) {
  // x + 0 is only rewritten when the analysis runs and the reformulation is on; with
  // linearisation 0 the count of variables decides.
  for (const int n : {12, 13}) {
    EnvModel em;
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    InstModel im;
    im.nVars = n;
    im.numbers = {2.0};
    im.objective.var(0);
    // SUMPROD is expanded whenever the analysis runs.
    im.rows.push_back(Code().var(0).var(1).op(EP_SUMPROD, 1).op(2).num(0).op(EP_MINUS));
    im.rowTypes = "L";
    im.lower.assign(n, 0.0);
    im.upper.assign(n, 1.0);
    ASSERT_EQ(im.load(em.model), 0);
    EXPECT_EQ(holds(stored(em.model, 1, 0), EP_SUMPROD), n == 13) << n;
  }
}

// One row stored under the given convex-relaxation and reformulation settings.
struct RuleCase {
  const char *what;
  int cr, ref;
  std::vector<int> code, expected;
};

constexpr int V = EP_PUSH_VAR, N = EP_PUSH_NUM, MUL = EP_MULTIPLY;

TEST(ReformLoad, RewriteRules) {
  // x0, x1 in [-2, 3]; x2 integer in [0, 5]; x3 fixed at 3.  Numbers 2, 3, 6, 4.
  const std::vector<int> lin1 = {V, 0, N, 0, V, 1, MUL, EP_PLUS};  // x + 2y
  const std::vector<int> lin3 = {N, 1, V, 0, MUL, N, 2, V, 1, MUL, EP_PLUS};  // 3x + 6y
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> w;
    for (const auto &p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
  };
  const RuleCase cases[] = {
      {"square of a linear form", 1, 1, join({lin1, lin1, {MUL}}), join({lin1, {EP_SQR}})},
      // The scan looks for equal factors only; the added zero makes the rewriter run.
      {"proportional forms", 1, 1, join({lin1, lin3, {MUL, N, -8, EP_PLUS}}),
       join({lin1, {EP_SQR, N, 4, MUL}})},
      {"forms not proportional", 1, 1, join({lin1, {V, 0, V, 1, EP_PLUS, MUL}}),
       join({lin1, {V, 0, V, 1, EP_PLUS, MUL}})},
      {"x times x", 1, 1, {V, 0, V, 0, MUL}, {V, 0, V, 0, MUL}},
      {"x log x", 1, 0, {V, 0, V, 0, EP_LOG, MUL}, {V, 0, EP_LOGX}},
      {"ln x times x", 1, 0, {V, 0, EP_LN, V, 0, MUL}, {V, 0, EP_LNX}},
      {"double negation", 1, 0, {V, 0, EP_NOT, EP_NOT}, {V, 0}},
      {"negated comparison", 1, 0, {V, 0, V, 1, EP_LTHAN, EP_NOT}, {V, 0, V, 1, EP_GTOREQ}},
      {"negation as a product", 1, 1, {V, 0, EP_NEGATE}, {V, 0, N, -7, MUL}},
      {"negation without reformulation", 1, 0, {V, 0, EP_NEGATE}, {V, 0, EP_NEGATE}},
      {"division of a signed variable", 1, 1, {V, 0, EP_POSATE, N, -7, EP_DIVIDE},
       {V, 0, EP_POSATE, N, -7, MUL}},
      {"4 / x", 1, 1, {N, 3, V, 0, EP_DIVIDE}, {N, 3, V, 0, EP_DIVIDE}},
      {"TRUNC of an integer", 1, 0, {V, 2, N, 0, EP_TRUNC}, {V, 2}},
      {"ROUND of an integer", 1, 0, {V, 2, N, 0, EP_ROUND}, {V, 2, N, 0, EP_ROUND}},
      {"fixed variable with CR 2", 2, 0, {V, 3, V, 0, MUL}, {V, 3, V, 0, MUL}},
      {"zero term with CR 0", 0, 1, {V, 0, N, -8, EP_PLUS}, {V, 0, N, -8, EP_PLUS}},
      {"one-key lookup with CR 0", 0, 0, {V, 2, N, 1, V, 0, EP_VLOOKUP, 1, 0},
       {V, 2, N, 1, EP_EQUAL, V, 0, N, -3, EP_IF}},
  };
  for (const RuleCase &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_CR_ALG_REFORM, c.ref), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    // The rewriter's analysis stays on as by default, while the linearisation that
    // follows it on load is kept to the lowest level: the lookup's IF and EQUAL stay as
    // the rewriter wrote them.  A product in an equality row would still become a
    // disjunction there, so such rows are loaded without linearisation.
    const bool product = std::find(c.code.begin(), c.code.end(), MUL) != c.code.end();
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, product ? 1 : 2), 0);
    InstModel im;
    im.nVars = 4;
    im.varTypes = "CCIC";
    im.numbers = {2.0, 3.0, 6.0, 4.0};
    im.objective.var(0);
    Code row;
    row.w = c.code;
    im.rows = {row};
    im.rowTypes = "E";
    im.lower = {-2.0, -2.0, 0.0, 3.0};
    im.upper = {3.0, 3.0, 5.0, 3.0};
    ASSERT_EQ(load_rewritten(em.model, im, c.cr), 0);
    std::vector<int> got = stored(em.model, 1, 0);
    // A new number is compared by its value.
    if (std::string(c.what) == "proportional forms" && got.size() == c.expected.size()) {
      EXPECT_EQ(number(em.model, got[got.size() - 2]), 3.0);
      got[got.size() - 2] = 4;
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
