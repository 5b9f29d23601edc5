// Smooth convex models (instruction lists, so the local solve runs with a limited-memory
// Hessian) in which some columns carry a scale of 1e-4: such a column enters every term
// as x / 1e-4, and its bound takes a multiplier near 1e4.  The solver's scaled optimality
// error divides the complementarity of every bound by the size of the multipliers, so
// products of 5e-5 left at the other active bounds passed as converged and the run
// stopped as locally optimal 1e-4 of the objective short.  The optima were computed
// independently by an interior-point solve with exact second derivatives at tolerance
// 1e-11 (no bound relaxation); each model is convex, so that optimum is the only one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

enum Kind { kExp, kXlnx, kSqr, kPow4, kLse, kLin, kNegLn, kRosen };

// c * f(...) of the columns' scaled values z = x / scale:
// exp: c e^(a z_i + b); xlnx: c z_i ln z_i; sqr: c (z_i - a)^2; pow4: c (z_i - a)^4;
// lse: c ln(e^z_i + e^z_k); lin: c z_i; negln: -c ln z_i;
// rosen: c (100 (z_k - z_i^2)^2 + (1 - z_i)^2).
struct Term {
  Kind kind;
  int i, k;
  double c, a, b;
};

struct Fn {
  std::vector<Term> terms;
  double constant;
};

struct Case {
  const char *what;
  int sense;
  std::vector<double> scale, lo, up, start;
  Fn obj;
  std::vector<Fn> rows;
  std::string rowTypes;
  double optimum;
  double tol = 2e-6;  // relative
};

const double kInf = 1e30;

double fn_value(const Fn &f, const Case &c, const double *x) {
  auto z = [&](int j) { return x[j] / c.scale[j]; };
  double v = f.constant;
  for (const Term &t : f.terms) {
    switch (t.kind) {
      case kExp: v += t.c * std::exp(t.a * z(t.i) + t.b); break;
      case kXlnx: v += t.c * z(t.i) * std::log(z(t.i)); break;
      case kSqr: v += t.c * (z(t.i) - t.a) * (z(t.i) - t.a); break;
      case kPow4: v += t.c * std::pow(z(t.i) - t.a, 4); break;
      case kLse: v += t.c * std::log(std::exp(z(t.i)) + std::exp(z(t.k))); break;
      case kLin: v += t.c * z(t.i); break;
      case kNegLn: v -= t.c * std::log(z(t.i)); break;
      case kRosen: {
        const double u = z(t.k) - z(t.i) * z(t.i), w = 1 - z(t.i);
        v += t.c * (100 * u * u + w * w);
        break;
      }
    }
  }
  return v;
}

struct Coder {
  const Case &c;
  std::vector<int> code;
  std::vector<double> nums;
  void num(double v) {
    code.push_back(EP_PUSH_NUM);
    code.push_back(static_cast<int>(nums.size()));
    nums.push_back(v);
  }
  void var(int j) {
    code.push_back(EP_PUSH_VAR);
    code.push_back(j);
    if (c.scale[j] != 1.0) {
      num(c.scale[j]);
      code.push_back(EP_DIVIDE);
    }
  }
  void op(int o) { code.push_back(o); }
  void term(const Term &t) {
    num(t.kind == kNegLn ? -t.c : t.c);
    switch (t.kind) {
      case kExp: num(t.a); var(t.i); op(EP_MULTIPLY); num(t.b); op(EP_PLUS); op(EP_EXP); break;
      case kXlnx: var(t.i); var(t.i); op(EP_LN); op(EP_MULTIPLY); break;
      case kSqr: var(t.i); num(t.a); op(EP_MINUS); op(EP_SQR); break;
      case kPow4: var(t.i); num(t.a); op(EP_MINUS); num(4); op(EP_POWER); break;
      case kLse: var(t.i); op(EP_EXP); var(t.k); op(EP_EXP); op(EP_PLUS); op(EP_LN); break;
      case kLin: var(t.i); break;
      case kNegLn: var(t.i); op(EP_LN); break;
      case kRosen:
        num(100); var(t.k); var(t.i); op(EP_SQR); op(EP_MINUS); op(EP_SQR); op(EP_MULTIPLY);
        num(1); var(t.i); op(EP_MINUS); op(EP_SQR); op(EP_PLUS);
        break;
    }
    op(EP_MULTIPLY);
  }
  void fn(const Fn &f) {
    for (const Term &t : f.terms) {
      const bool first = &t == &f.terms.front();
      term(t);
      if (!first) op(EP_PLUS);
    }
    num(f.constant);
    op(EP_PLUS);
  }
};

int load(KXmodel m, const Case &c) {
  Coder k{c, {}, {}};
  k.fn(c.obj);
  int ob = 0, ol = static_cast<int>(k.code.size()), sense = c.sense;
  std::vector<int> rb, rl;
  for (const Fn &r : c.rows) {
    rb.push_back(static_cast<int>(k.code.size()));
    k.fn(r);
    rl.push_back(static_cast<int>(k.code.size()) - rb.back());
  }
  const int n = static_cast<int>(c.lo.size()), nr = static_cast<int>(c.rows.size());
  std::string vt(static_cast<size_t>(n), 'C'), rt = c.rowTypes;
  std::vector<double> lo = c.lo, up = c.up, x0 = c.start;
  return KXloadInstruct(m, nr, 1, n, static_cast<int>(k.nums.size()), &sense, &rt[0], &vt[0],
                        k.code.data(), static_cast<int>(k.code.size()), nullptr, k.nums.data(),
                        x0.data(), &ob, &ol, rb.data(), rl.data(), lo.data(), up.data());
}

std::vector<Case> cases() {
  std::vector<Case> t;
  t.push_back({"eleven columns, four of them scaled, one equality row", KX_MIN,
               {1000, 0.0001, 1, 1, 0.0001, 1, 0.0001, 1000, 1, 1, 100},
               {-2829.422198746111, -0.00013714563900091531, -2.1677726532520012,
                0.79960808549461548, 3.7775941410904056e-05, -kInf, -kInf, 27.763333106808822,
                -1.8523026320018998, 0.52309200489829522, 0.11435920816373782},
               {381.41513709722028, 5.0342282945859524e-06, 0.33674379456197379,
                2.1254062625583772, kInf, kInf, 0.00010263969393870427, 2859.7812446964222,
                0.076102294637325096, 1.7171680776517328, 217.78875022801648},
               {-1224.0035308244455, -6.6055705353164674e-05, -0.9155144293450137,
                0.79960808549461548, 0.00013777594141090407, 0, 2.6396939387042687e-06,
                1443.7722889016156, -0.88810016868228736, 0.52309200489829522,
                108.95155471809011},
               {{{kSqr, 4, 2, 0.61054391703267274, 1.8010633761290382, 0},
                 {kExp, 5, 1, 0.57649064240861336, -0.40049839919986863, -0.27217777192355752},
                 {kNegLn, 10, 1, 2.2166779283200393, 0, 0},
                 {kLin, 0, 5, -0.80972524383526734, 0, 0},
                 {kLse, 9, 3, 1.9704697097941821, 0, 0},
                 {kLin, 8, 2, 0.46635113538684214, 0, 0},
                 {kPow4, 6, 1, 0.23041085568032885, 1.1799814338669816, 0},
                 {kLin, 6, 4, 1.125364824504917, 0, 0},
                 {kPow4, 5, 7, 2.8915066180660483, 0.69132691270940549, 0},
                 {kXlnx, 7, 4, 0.53971179911392908, 0, 0},
                 {kSqr, 2, 1, 2.7287586096881822, -1.1532951365620046, 0}},
                1.684639515361698},
               {{{{kLin, 0, 0, 0.36656790040021159, 0, 0},
                  {kLin, 2, 2, -1.2068479085551305, 0, 0},
                  {kLin, 3, 3, 0.34218152509240696, 0, 0},
                  {kLin, 4, 4, 1.9530510643694616, 0, 0},
                  {kLin, 6, 6, -0.65410475948811864, 0, 0},
                  {kLin, 7, 7, -0.93270412814745818, 0, 0},
                  {kLin, 8, 8, 0.15102874710153191, 0, 0}},
                 -2.6552291659814751}},
               "E", 2.46363436122});
  t.push_back({"maximisation, two scaled columns, a convex row and two equalities", KX_MAX,
               {1, 1, 0.0001, 1, 0.0001},
               {-1.5236903809451119, 0.3744811527542331, -4.6655186359543424e-05, -kInf,
                -0.0001138130512603919},
               {kInf, 3.2967026408576983, 0.00020781744040106995, kInf, kInf},
               {-0.52369038094511189, 1.8355918968059657, 8.0581127020763258e-05, 0,
                -1.3813051260391896e-05},
               {{{kLse, 2, 0, -1.0217115090736031, 0, 0},
                 {kExp, 0, 1, -2.0972919217125598, -1.2975150748741264, 0.23121792367666516},
                 {kExp, 1, 3, -2.2927326063542526, -0.40242272233868648, 0.31257695434535115},
                 {kLse, 0, 1, -2.6690514487103498, 0, 0},
                 {kLse, 1, 3, -0.79139875203903709, 0, 0},
                 {kPow4, 0, 4, -2.6755442684773008, -1.1183315756007437, 0},
                 {kPow4, 4, 1, -1.2564316631192138, -0.67874950824156244, 0},
                 {kSqr, 4, 0, -1.1002562417832225, 1.9825570992867232, 0},
                 {kSqr, 3, 1, -2.5981914135503845, -0.81076498586742596, 0}},
                -0.67606232191388926},
               {{{{kPow4, 0, 3, 0.014447539938466765, 0.77318352753215391, 0},
                  {kLin, 0, 3, 0.0028779297038315742, 0, 0}},
                 -0.014049175528423179},
                {{{kLin, 2, 2, 0.017611700082828415, 0, 0},
                  {kLin, 3, 3, 0.0054540394531341057, 0, 0},
                  {kLin, 4, 4, 0.0091109497208194858, 0, 0}},
                 -0.0093492796205870369},
                {{{kLin, 3, 3, 0.64143786058063235, 0, 0},
                  {kLin, 4, 4, 0.18189360401593557, 0, 0}},
                 -0.26608029895757546}},
               "LEE", -19.9627099677});
  return t;
}

}  // namespace

TEST(NlpScaledColumnBounds, LocalOptimumReachesTheOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    EnvModel em;
    ASSERT_EQ(load(em.model, c), 0);
    int st = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &st), 0);
    EXPECT_EQ(st, KX_STATUS_LOCAL_OPTIMAL);
    std::vector<double> x(c.lo.size());
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    for (size_t j = 0; j < x.size(); ++j) {
      EXPECT_GE(x[j], c.lo[j]) << "column " << j;
      EXPECT_LE(x[j], c.up[j]) << "column " << j;
    }
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const double g = fn_value(c.rows[i], c, x.data());
      if (c.rowTypes[i] == 'E') {
        EXPECT_NEAR(g, 0.0, 1e-6) << "row " << i;
      } else {
        EXPECT_LE(g, 1e-6) << "row " << i;
      }
    }
    // A local optimum of a convex model is its optimum (the stops before were 1e-4,
    // 5e-6, 1.07 and 1.6e-2 of the objective short).
    const double f = fn_value(c.obj, c, x.data());
    EXPECT_NEAR(f, c.optimum, c.tol * std::fabs(c.optimum));
  }
}
