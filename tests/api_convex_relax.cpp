// The convex relaxation of instruction-list models: loading with
// KX_IPARAM_NLP_CONVEXRELAX makes the atomic model (kind 1) or its linear relaxation
// (kind 2); KXconvexrelaxModel runs single passes.  The validity table checks, for each
// relaxed operator over boxes of every shape, that the relaxation's minimum and maximum
// of f enclose the sampled values of f and that the graph of f lies in the relaxation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "relax_validity_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

// The instruction lists of a loaded model as KXgetInstruct gives them.
struct Lists {
  int sense = 0, nVars = 0, nCons = 0;
  std::string rowTypes, varTypes;
  std::vector<int> code, conBeg, conLen;
  int objBeg = 0, objLen = 0;
  std::vector<double> nums, lower, upper;
  std::vector<int> row(int i) const {
    return std::vector<int>(code.begin() + conBeg[i], code.begin() + conBeg[i] + conLen[i]);
  }
  std::vector<int> objective() const {
    return std::vector<int>(code.begin() + objBeg, code.begin() + objBeg + objLen);
  }
};

Lists read(KXmodel m) {
  Lists L;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &L.nVars), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &L.nCons), 0);
  L.rowTypes.assign(L.nCons + 1, ' ');
  L.varTypes.assign(L.nVars + 1, ' ');
  L.code.assign(20000, 0);
  L.nums.assign(5000, 0.0);
  L.lower.assign(L.nVars + 1, 0.0);
  L.upper.assign(L.nVars + 1, 0.0);
  L.conBeg.assign(L.nCons + 1, 0);
  L.conLen.assign(L.nCons + 1, 0);
  std::vector<double> start(L.nVars + 1);
  EXPECT_EQ(KXgetInstruct(m, &L.sense, &L.rowTypes[0], &L.varTypes[0], L.code.data(),
                          L.nums.data(), start.data(), &L.objBeg, &L.objLen, L.conBeg.data(),
                          L.conLen.data(), L.lower.data(), L.upper.data()),
            0);
  L.rowTypes.resize(L.nCons);
  L.varTypes.resize(L.nVars);
  return L;
}

struct Env {
  KXenv env = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() { KXdeleteEnv(&env); }
  KXmodel model(int relax) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, relax), 0);
    return m;
  }
};

struct ModelGuard {
  KXmodel m;
  ~ModelGuard() {
    if (m) KXdeleteModel(&m);
  }
};

}  // namespace

TEST(ConvexRelax, AtomicPassMakesOneColumnForRepeatedExp) {
  Env e;
  ModelGuard g{e.model(1)};
  InstModel im;
  im.nVars = 1;
  im.numbers = {10.0};
  im.objective.var(0);
  im.rows.push_back(Code().var(0).op(EP_EXP).var(0).op(EP_EXP).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0};
  im.upper = {2.0};
  im.start = {1.0};
  ASSERT_EQ(im.load(g.m), 0);
  const Lists L = read(g.m);
  ASSERT_EQ(L.nVars, 2);
  ASSERT_EQ(L.nCons, 2);
  // w + w - 10: both applications share the one column.
  const std::vector<int> r0 = L.row(0);
  ASSERT_EQ(r0.size(), 8u);
  EXPECT_EQ(r0, (std::vector<int>{EP_PUSH_VAR, 1, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM, r0[6],
                                  EP_MINUS}));
  EXPECT_EQ(L.nums[r0[6]], 10.0);
  EXPECT_EQ(L.row(1), (std::vector<int>{EP_PUSH_VAR, 0, EP_EXP, EP_PUSH_VAR, 1, EP_MINUS}));
  EXPECT_EQ(L.rowTypes[1], 'E');
  EXPECT_NEAR(L.lower[1], 1.0, 1e-12);
  EXPECT_NEAR(L.upper[1], std::exp(2.0), 1e-9);
}

namespace {

// One row of the validity table: an operator over an operand box.
struct Case {
  int op;
  double lo, hi;
  bool integer;
};

double f_of(int op, double x) {
  switch (op) {
    case EP_EXP: return std::exp(x);
    case EP_LOG: return std::log10(x);
    case EP_LN: return std::log(x);
    case EP_SQRT: return std::sqrt(x);
    case EP_LGM: return std::lgamma(x);
    case EP_LOGX: return x == 0.0 ? 0.0 : x * std::log10(x);
    case EP_LNX: return x == 0.0 ? 0.0 : x * std::log(x);
    case EP_ABS: return std::fabs(x);
    case EP_SQR: return x * x;
    case EP_SIN: return std::sin(x);
    case EP_COS: return std::cos(x);
    case EP_TAN: return std::tan(x);
    case EP_ASIN: return std::asin(x);
    case EP_ACOS: return std::acos(x);
    case EP_ATAN: return std::atan(x);
    default: return NAN;
  }
}

// The part of the box where the operator is defined.
void domain(int op, double *lo, double *hi) {
  if (op == EP_LOG || op == EP_LN || op == EP_SQRT || op == EP_LOGX || op == EP_LNX)
    *lo = std::fmax(*lo, 0.0);
  if (op == EP_LOG || op == EP_LN || op == EP_LGM) *lo = std::fmax(*lo, 1e-9);
  if (op == EP_ASIN || op == EP_ACOS) {
    *lo = std::fmax(*lo, -1.0);
    *hi = std::fmin(*hi, 1.0);
  }
}

// The relaxation (kind 2) of opt f(x) over the box.
KXmodel relaxation(Env &e, const Case &c, int sense) {
  KXmodel m = e.model(2);
  InstModel im;
  im.nVars = 1;
  im.sense = sense;
  im.objective.var(0).op(c.op);
  im.lower = {c.lo};
  im.upper = {c.hi};
  im.start = {0.5 * (c.lo + c.hi)};
  if (c.integer) im.varTypes = "I";
  EXPECT_EQ(im.load(m), 0) << c.op << " [" << c.lo << ", " << c.hi << "]";
  return m;
}

bool has_integers(KXmodel m) {
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  std::vector<char> t(n + 1, 'C');
  EXPECT_EQ(KXgetVarType(m, t.data()), 0);
  for (int j = 0; j < n; ++j)
    if (t[j] != 'C') return true;
  return false;
}

// The optimum of the relaxation; infinite when it is unbounded.
double solve_relaxation(KXmodel m, int sense, bool mip) {
  int status = 0;
  double obj = NAN;
  if (mip) {
    EXPECT_EQ(KXsolveMIP(m, &status), 0);
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
  } else {
    // The primal simplex: the dual one misreads the LN tangent at 1e-10 (slope 1e10) as
    // infeasible.
    EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  }
  if (status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) return sense == KX_MIN ? -INFINITY : INFINITY;
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
              status == KX_STATUS_LOCAL_OPTIMAL)
      << "status " << status;
  return obj;
}

}  // namespace

TEST(ConvexRelax, RelaxationsEncloseEveryOperatorOverBoxesOfEveryShape) {
  const double pi = 3.141592653589793;
  const std::vector<Case> cases = {
      {EP_EXP, -2, 1, false},     {EP_EXP, -5, 3, false},      {EP_EXP, 0, 10, false},
      {EP_EXP, -3, 3, true},      {EP_LN, 0.5, 4, false},      {EP_LN, 0, 5, false},
      {EP_LN, -3, 4, false},      {EP_LN, 1, 6, true},         {EP_LOG, 1e-3, 10, false},
      {EP_LOG, 0, 2, false},      {EP_LOG, 1, 9, true},        {EP_SQRT, 0, 4, false},
      {EP_SQRT, 1, 9, false},     {EP_SQRT, -2, 5, false},     {EP_SQRT, 0, 9, true},
      {EP_LGM, 0.5, 5, false},    {EP_LGM, 0.1, 3, false},     {EP_LGM, 1, 8, true},
      {EP_LNX, 0, 3, false},      {EP_LNX, -2, 3, false},      {EP_LNX, 0.1, 2, false},
      {EP_LOGX, 0, 3, false},     {EP_LOGX, 1, 5, true},       {EP_ABS, -3, 5, false},
      {EP_ABS, 2, 7, false},      {EP_ABS, -4, -1, false},     {EP_ABS, -3, 5, true},
      {EP_ABS, -1, 1, true},      {EP_SQR, -2, 3, false},      {EP_SQR, 1, 4, false},
      {EP_SQR, -5, -1, false},    {EP_SQR, -3, 2, true},       {EP_SIN, 0.5, 2.5, false},
      {EP_SIN, 4, 5, false},      {EP_SIN, 1, 4, false},       {EP_SIN, -1, 7, false},
      {EP_SIN, -2 * pi, -2 * pi + 1, false}, {EP_SIN, -10, 10, false}, {EP_SIN, 2, 6, false},
      {EP_SIN, -3, 2, true},      {EP_COS, -1, 1, false},      {EP_COS, pi + 0.01, 2 * pi, false},
      {EP_COS, 0, 7, false},      {EP_COS, -8, 3, false},      {EP_COS, 2, 3, false},
      {EP_COS, 1, 5, false},      {EP_COS, -2, 4, true},       {EP_TAN, -1, 1, false},
      {EP_TAN, 2, 4, false},      {EP_TAN, 0.2, 1.4, false},   {EP_TAN, -1, 1, true},
      {EP_ASIN, -1, 1, false},    {EP_ASIN, 0.2, 0.9, false},  {EP_ASIN, -0.9, -0.2, false},
      {EP_ASIN, -2, 0.5, false},  {EP_ASIN, -1, 1, true},      {EP_ACOS, 0.1, 0.9, false},
      {EP_ACOS, -1, 1, false},    {EP_ACOS, -0.8, 3, false},   {EP_ATAN, -5, -1, false},
      {EP_ATAN, -1, 2, false},    {EP_ATAN, 0, 10, false},     {EP_ATAN, -20, 20, false},
      {EP_ATAN, -4, 6, true},
  };
  std::mt19937 rng(74);
  Env e;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "operator " << c.op << " on [" << c.lo << ", " << c.hi
                                    << "]" << (c.integer ? " integer" : ""));
    double dl = c.lo, du = c.hi;
    domain(c.op, &dl, &du);
    std::uniform_real_distribution<double> pick(dl, du);
    auto sample = [&]() {
      double x = pick(rng);
      if (c.integer) x = std::fmin(du, std::fmax(dl, std::round(x)));
      if (c.integer && (x < dl || x > du)) x = std::ceil(dl);
      return x;
    };
    double fmin = INFINITY, fmax = -INFINITY;
    for (int k = 0; k < 1000; ++k) {
      const double v = f_of(c.op, k == 0 ? dl : k == 1 ? du : sample());
      if (c.integer && k < 2) continue;
      fmin = std::fmin(fmin, v);
      fmax = std::fmax(fmax, v);
    }
    for (const int sense : {KX_MIN, KX_MAX}) {
      ModelGuard g{relaxation(e, c, sense)};
      if (!g.m) continue;
      const bool mip = has_integers(g.m);
      const double z = solve_relaxation(g.m, sense, mip);
      const double tol = 1e-9 * std::fmax(1.0, std::fabs(sense == KX_MIN ? fmin : fmax));
      if (sense == KX_MIN) EXPECT_LE(z, fmin + tol);
      else EXPECT_GE(z, fmax - tol);
      // The graph lies in the relaxation: with x fixed at a point, w reaches f(x).
      for (int k = 0; k < 50; ++k) {
        const double x = sample();
        const int j = 0;
        ASSERT_EQ(KXmodifyLowerBounds(g.m, 1, &j, &x), 0);
        ASSERT_EQ(KXmodifyUpperBounds(g.m, 1, &j, &x), 0);
        const double fx = f_of(c.op, x);
        const double zx = solve_relaxation(g.m, sense, mip);
        const double t = 1e-9 * std::fmax(1.0, std::fabs(fx));
        if (sense == KX_MIN) EXPECT_LE(zx, fx + t) << "x = " << x;
        else EXPECT_GE(zx, fx - t) << "x = " << x;
      }
    }
  }
}


TEST(ConvexRelax, PassesRefuseWhatTheyCannotRelax) {
  Env e;
  // ROUND has no relaxation: the load fails with the pass's code.
  {
    ModelGuard g{e.model(1)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {0.0};
    im.objective.var(0).num(0).op(EP_ROUND);
    im.lower = {0.0};
    im.upper = {2.0};
    EXPECT_EQ(im.load(g.m), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
  }
  // A model without instruction lists.
  {
    ModelGuard g{e.model(0)};
    EXPECT_EQ(KXconvexrelaxModel(g.m, 0), KXERR_INSTRUCTION_LIST_NOT_LOADED);
    EXPECT_EQ(KXconvexrelaxModel(g.m, 1), KXERR_INSTRUCTION_LIST_NOT_LOADED);
  }
}

TEST(ConvexRelax, RelaxationsSolveToValidBounds) {
  Env e;
  // min exp(x) - 2x on [0, 3]: the optimum is 2 - 2 ln 2 at ln 2; the relaxation's lies
  // at or below it.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    im.objective.var(0).op(EP_EXP).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
    im.lower = {0.0};
    im.upper = {3.0};
    im.start = {1.0};
    ASSERT_EQ(im.load(g.m), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(g.m, KX_METHOD_AUTO, &status), 0);
    double z = NAN;
    ASSERT_EQ(KXgetInfo(g.m, KX_DINFO_POBJ, &z), 0);
    EXPECT_GE(z, 0.0);
    EXPECT_LE(z, 2.0 - 2.0 * std::log(2.0) + 1e-9);
  }
  // min x s.t. |x| >= 2, x in [-1, 5]: the split of ABS is exact, so the MIP gives 2.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    im.objective.var(0);
    im.rows.push_back(Code().var(0).op(EP_ABS).num(0).op(EP_MINUS));
    im.rowTypes = "G";
    im.lower = {-1.0};
    im.upper = {5.0};
    ASSERT_EQ(im.load(g.m), 0);
    int status = 0;
    ASSERT_EQ(KXsolveMIP(g.m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double z = NAN;
    ASSERT_EQ(KXgetInfo(g.m, KX_DINFO_MIP_OBJ, &z), 0);
    EXPECT_NEAR(z, 2.0, 1e-7);
  }
}

// --- Composite operators over boxes of several columns --------------------------------

namespace {

using kxvalid::Box;

struct Composite {
  std::string name;
  Code objective;
  std::vector<double> numbers;
  Box box;
  kxvalid::Function f;
  int optMode = 1;
};

kxvalid::MakeRelaxation composite_relaxation(Env &e, const Composite &c) {
  return [&e, &c](int sense) {
    KXmodel m = e.model(2);
    if (c.optMode != 1) {
      EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_OPT_MODE, c.optMode), 0);
    }
    InstModel im;
    im.nVars = static_cast<int>(c.box.lo.size());
    im.sense = sense;
    im.objective = c.objective;
    im.numbers = c.numbers;
    im.lower = c.box.lo;
    im.upper = c.box.hi;
    im.varTypes = c.box.types;
    for (int j = 0; j < im.nVars; ++j) im.start.push_back(0.5 * (c.box.lo[j] + c.box.hi[j]));
    const int rc = im.load(m);
    EXPECT_EQ(rc, 0) << c.name;
    if (rc) KXdeleteModel(&m);
    return m;
  };
}

Code xy(int op) { return Code().var(0).var(1).op(op); }

double prod(const std::vector<double> &v) { return v[0] * v[1]; }
Code xn(int number) { return Code().var(0).num(number).op(EP_POWER); }
kxvalid::Function pw(double n) {
  return [n](const std::vector<double> &v) { return std::pow(v[0], n); };
}
double quot(const std::vector<double> &v) { return v[1] == 0 ? NAN : v[0] / v[1]; }

}  // namespace

TEST(ConvexRelax, CompositeRelaxationsEncloseTheirOperatorsOverBoxes) {
  const std::vector<Composite> cases = {
      {"x*y mixed signs", xy(EP_MULTIPLY), {}, {{-1, -2}, {2, 3}, ""}, prod},
      {"x*y positive", xy(EP_MULTIPLY), {}, {{1, 2}, {3, 5}, ""}, prod},
      {"x*y negative by positive", xy(EP_MULTIPLY), {}, {{-4, 0.5}, {-1, 6}, ""}, prod},
      {"binary*y", xy(EP_MULTIPLY), {}, {{0, -2}, {1, 3}, "BC"}, prod},
      {"binary*binary", xy(EP_MULTIPLY), {}, {{0, 0}, {1, 1}, "BB"}, prod},
      {"integer range 5 * y", xy(EP_MULTIPLY), {}, {{0, -2}, {5, 3}, "IC"}, prod},
      {"integer * integer", xy(EP_MULTIPLY), {}, {{-2, 1}, {3, 4}, "II"}, prod},
      {"huge factor, scaled", xy(EP_MULTIPLY), {}, {{0, -1}, {1e12, 2}, ""}, prod},
      {"huge factor, mode 2", xy(EP_MULTIPLY), {}, {{0, -1}, {1e15, 2}, ""}, prod, 2},
      {"huge product, no rows", xy(EP_MULTIPLY), {}, {{0, -1}, {1e25, 2}, ""}, prod},
      {"(x+y)*(x-y)", Code().var(0).var(1).op(EP_PLUS).var(0).var(1).op(EP_MINUS).op(EP_MULTIPLY),
       {}, {{-1, 0}, {2, 3}, ""},
       [](const std::vector<double> &v) { return (v[0] + v[1]) * (v[0] - v[1]); }},
      {"max(x, 2 - x)", Code().var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2), {2.0},
       {{0}, {3}, ""}, [](const std::vector<double> &v) { return std::fmax(v[0], 2 - v[0]); }},
      {"max(x, y)", Code().var(0).var(1).op(EP_MAX, 2), {}, {{0, 2}, {10, 4}, ""},
       [](const std::vector<double> &v) { return std::fmax(v[0], v[1]); }},
      {"max(x, y, z)", Code().var(0).var(1).var(2).op(EP_MAX, 3), {}, {{-1, 0, -3}, {2, 1, 3}, ""},
       [](const std::vector<double> &v) { return std::fmax(std::fmax(v[0], v[1]), v[2]); }},
      {"max(x, 3, pi)", Code().var(0).num(0).op(EP_PI).op(EP_MAX, 3), {3.0}, {{1}, {8}, ""},
       [](const std::vector<double> &v) { return std::fmax(v[0], 3.141592653589793); }},
      {"min(x, y)", Code().var(0).var(1).op(EP_MIN, 2), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return std::fmin(v[0], v[1]); }},
      {"min(x, y, z) integer", Code().var(0).var(1).var(2).op(EP_MIN, 3), {},
       {{-2, 0, -1}, {3, 4, 2}, "IIC"},
       [](const std::vector<double> &v) { return std::fmin(std::fmin(v[0], v[1]), v[2]); }},
      {"min(x*y, x + 1)", Code().var(0).var(1).op(EP_MULTIPLY).var(0).num(0).op(EP_PLUS).op(EP_MIN, 2),
       {1.0}, {{-1, -1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return std::fmin(v[0] * v[1], v[0] + 1); }},
      {"x AND y", xy(EP_AND), {}, {{-2, 0}, {3, 1}, "CB"},
       [](const std::vector<double> &v) { return double(v[0] != 0 && v[1] != 0); }},
      {"x OR y", xy(EP_OR), {}, {{0, -2}, {1, 3}, "IC"},
       [](const std::vector<double> &v) { return double(v[0] != 0 || v[1] != 0); }},
      {"VAND(x, y, z)", Code().var(0).var(1).var(2).op(EP_VAND, 3), {}, {{0, 0, 0}, {1, 1, 1}, "BBB"},
       [](const std::vector<double> &v) { return double(v[0] != 0 && v[1] != 0 && v[2] != 0); }},
      {"VOR(x, y, z)", Code().var(0).var(1).var(2).op(EP_VOR, 3), {}, {{0, 0, -1}, {1, 1, 1}, "BBI"},
       [](const std::vector<double> &v) { return double(v[0] != 0 || v[1] != 0 || v[2] != 0); }},
      {"IF(p, x, y)", Code().var(0).var(1).var(2).op(EP_IF), {}, {{-3, 0, -1}, {5, 2, 1}, ""},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] : v[2]; }},
      {"IF(b, x, y)", Code().var(0).var(1).var(2).op(EP_IF), {}, {{0, -4, -1}, {1, 2, 3}, "BCC"},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] : v[2]; }},
      {"IF(b, x*y, 2)", Code().var(0).var(1).var(2).op(EP_MULTIPLY).num(0).op(EP_IF), {2.0},
       {{0, -1, 1}, {1, 2, 3}, "BCC"},
       [](const std::vector<double> &v) { return v[0] != 0 ? v[1] * v[2] : 2.0; }},
      {"x = y", xy(EP_EQUAL), {}, {{0, 1}, {3, 4}, "II"},
       [](const std::vector<double> &v) { return double(v[0] == v[1]); }},
      {"x <> y", xy(EP_NOT_EQUAL), {}, {{-1, 0}, {2, 2}, "II"},
       [](const std::vector<double> &v) { return double(v[0] != v[1]); }},
      {"x = y continuous", xy(EP_EQUAL), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] == v[1]); }},
      {"x <= y", xy(EP_LTOREQ), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] <= v[1]); }},
      {"x >= y", xy(EP_GTOREQ), {}, {{-1, 0}, {3, 2}, "IC"},
       [](const std::vector<double> &v) { return double(v[0] >= v[1]); }},
      {"x < y", xy(EP_LTHAN), {}, {{10, 12}, {20, 30}, "CI"},
       [](const std::vector<double> &v) { return double(v[0] < v[1]); }},
      {"x > y", xy(EP_GTHAN), {}, {{-1, 0}, {3, 2}, ""},
       [](const std::vector<double> &v) { return double(v[0] > v[1]); }},
      {"x < y integer", xy(EP_LTHAN), {}, {{-2, -1}, {2, 3}, "II"},
       [](const std::vector<double> &v) { return double(v[0] < v[1]); }},
      {"NOT x", Code().var(0).op(EP_NOT), {}, {{-1}, {1}, ""},
       [](const std::vector<double> &v) { return double(v[0] == 0); }},
      {"NOT x integer", Code().var(0).op(EP_NOT), {}, {{-2}, {2}, "I"},
       [](const std::vector<double> &v) { return double(v[0] == 0); }},
      {"IF(x > 1, x, y)", Code().var(0).num(0).op(EP_GTHAN).var(0).var(1).op(EP_IF), {1.0},
       {{0, -2}, {3, 2}, ""}, [](const std::vector<double> &v) { return v[0] > 1 ? v[0] : v[1]; }},
      {"SIGN x", Code().var(0).op(EP_SIGN), {}, {{-3}, {4}, ""},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"SIGN x from 0", Code().var(0).op(EP_SIGN), {}, {{0}, {4}, "I"},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"SIGN x integer", Code().var(0).op(EP_SIGN), {}, {{-2}, {2}, "I"},
       [](const std::vector<double> &v) { return double((v[0] > 0) - (v[0] < 0)); }},
      {"FLOOR x", Code().var(0).op(EP_FLOOR), {}, {{0.5}, {4.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"FLOOR x negative", Code().var(0).op(EP_FLOOR), {}, {{-3.5}, {-0.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"FLOOR x spanning 0", Code().var(0).op(EP_FLOOR), {}, {{-2.5}, {3.5}, ""},
       [](const std::vector<double> &v) { return std::trunc(v[0]); }},
      {"INT x", Code().var(0).op(EP_INT), {}, {{-2.5}, {3.5}, ""},
       [](const std::vector<double> &v) { return std::floor(v[0]); }},
      {"INT(x*y)", Code().var(0).var(1).op(EP_MULTIPLY).op(EP_INT), {}, {{-1, 0}, {2, 3}, ""},
       [](const std::vector<double> &v) { return std::floor(v[0] * v[1]); }},
      {"x/y positive", xy(EP_DIVIDE), {}, {{1, 1}, {2, 4}, ""}, quot},
      {"x/y negative", xy(EP_DIVIDE), {}, {{-3, -4}, {-1, -1}, ""}, quot},
      {"x/y numerator across 0", xy(EP_DIVIDE), {}, {{-2, 1}, {3, 2}, ""}, quot},
      {"x/y divisor touching 0", xy(EP_DIVIDE), {}, {{1, 0}, {2, 4}, ""}, quot},
      {"x/y divisor around 0", xy(EP_DIVIDE), {}, {{1, -2}, {2, 3}, ""}, quot},
      {"x/y divisor negative, x positive", xy(EP_DIVIDE), {}, {{0.5, -3}, {2, -0.5}, ""}, quot},
      {"3/y", Code().num(0).var(0).op(EP_DIVIDE), {3.0}, {{1}, {4}, ""},
       [](const std::vector<double> &v) { return 3 / v[0]; }},
      {"-2/y", Code().num(0).var(0).op(EP_DIVIDE), {-2.0}, {{-5}, {-0.5}, ""},
       [](const std::vector<double> &v) { return -2 / v[0]; }},
      {"(2x + 1)/(x + 3)",
       Code().num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_PLUS).var(0).num(2).op(EP_PLUS).op(EP_DIVIDE),
       {2.0, 1.0, 3.0}, {{0}, {1}, ""},
       [](const std::vector<double> &v) { return (2 * v[0] + 1) / (v[0] + 3); }},
      {"x MOD 3", Code().var(0).num(0).op(EP_MOD), {3.0}, {{0}, {10}, ""},
       [](const std::vector<double> &v) { return std::fmod(v[0], 3.0); }},
      {"x MOD 3 integer", Code().var(0).num(0).op(EP_MOD), {3.0}, {{-4}, {10}, "I"},
       [](const std::vector<double> &v) { return std::fmod(v[0], 3.0); }},
      {"x MOD y", xy(EP_MOD), {}, {{1, 2}, {10, 4}, ""},
       [](const std::vector<double> &v) { return std::fmod(v[0], v[1]); }},
      {"WRAP(x, 12)", Code().var(0).num(0).op(EP_WRAP), {12.0}, {{1}, {30}, "I"},
       [](const std::vector<double> &v) { return v[0] - 12 * std::trunc((v[0] - 1) / 12); }},
      {"WRAP(x, y)", xy(EP_WRAP), {}, {{1, 2}, {9, 3}, ""},
       [](const std::vector<double> &v) { return v[0] - v[1] * std::trunc((v[0] - 1) / v[1]); }},
      {"x*x", Code().var(0).var(0).op(EP_MULTIPLY), {}, {{-2}, {3}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0]; }},
      {"x/(y*y)", Code().var(0).var(1).var(1).op(EP_MULTIPLY).op(EP_DIVIDE), {}, {{-1, 1}, {2, 3}, ""},
       [](const std::vector<double> &v) { return v[0] / (v[1] * v[1]); }},
      {"x^2", xn(0), {2.0}, {{-3}, {2}, ""}, pw(2.0)},
      {"x^3 across 0", xn(0), {3.0}, {{-2}, {2}, ""}, pw(3.0)},
      {"x^3 negative", xn(0), {3.0}, {{-2}, {-1}, ""}, pw(3.0)},
      {"x^3 positive", xn(0), {3.0}, {{0.5}, {3}, ""}, pw(3.0)},
      {"x^4 integer", xn(0), {4.0}, {{-2}, {3}, "I"}, pw(4.0)},
      {"x^0.5", xn(0), {0.5}, {{0}, {4}, ""}, pw(0.5)},
      {"x^0.5 from below 0", xn(0), {0.5}, {{-1}, {4}, ""}, pw(0.5)},
      {"x^1.5", xn(0), {1.5}, {{0.5}, {3}, ""}, pw(1.5)},
      {"x^-2", xn(0), {-2.0}, {{0.5}, {4}, ""}, pw(-2.0)},
      {"x^-1 negative", xn(0), {-1.0}, {{-3}, {-1}, ""}, pw(-1.0)},
      {"x^-3 positive", xn(0), {-3.0}, {{1}, {2}, ""}, pw(-3.0)},
      {"x^-2 across 0", xn(0), {-2.0}, {{-1}, {2}, ""}, pw(-2.0)},
      {"2^y", Code().num(0).var(0).op(EP_POWER), {2.0}, {{-1}, {3}, ""},
       [](const std::vector<double> &v) { return std::pow(2.0, v[0]); }},
      {"0.5^y", Code().num(0).var(0).op(EP_POWER), {0.5}, {{-2}, {4}, ""},
       [](const std::vector<double> &v) { return std::pow(0.5, v[0]); }},
      {"x^y", xy(EP_POWER), {}, {{0.5, -1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^y negative base", xy(EP_POWER), {}, {{-2, 1}, {-1, 3}, "CI"},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^y base across 0", xy(EP_POWER), {}, {{-1, 1}, {2, 2}, "CI"},
       [](const std::vector<double> &v) { return std::pow(v[0], v[1]); }},
      {"x^2*y^3", Code().var(0).num(0).op(EP_POWER).var(1).num(1).op(EP_POWER).op(EP_MULTIPLY),
       {2.0, 3.0}, {{0.5, 1}, {2, 2}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0] * v[1] * v[1] * v[1]; }},
      {"x^2*y^3 base from 0", Code().var(0).num(0).op(EP_POWER).var(1).num(1).op(EP_POWER).op(EP_MULTIPLY),
       {2.0, 3.0}, {{-1, 0}, {2, 2}, ""},
       [](const std::vector<double> &v) { return v[0] * v[0] * v[1] * v[1] * v[1]; }},
      {"x^3 - 3x", Code().var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS),
       {3.0}, {{-2}, {2}, ""}, [](const std::vector<double> &v) { return std::pow(v[0], 3) - 3 * v[0]; }},
  };
  Env e;
  for (const Composite &c : cases) {
    SCOPED_TRACE(c.name);
    kxvalid::check(composite_relaxation(e, c), c.box, c.f);
  }
}

TEST(ConvexRelax, CompositeRelaxationsSolveToValidBounds) {
  Env e;
  // min max(x, 2 - x) on [0, 3] is 1 at x = 1.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    im.objective.var(0).num(0).var(0).op(EP_MINUS).op(EP_MAX, 2);
    im.lower = {0.0};
    im.upper = {3.0};
    im.start = {2.0};
    ASSERT_EQ(im.load(g.m), 0);
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), 1.0 + 1e-9);
  }
  // min x/y on [1, 2] x [1, 4] is 0.25.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 2;
    im.objective = xy(EP_DIVIDE);
    im.lower = {1.0, 1.0};
    im.upper = {2.0, 4.0};
    im.start = {1.5, 2.0};
    ASSERT_EQ(im.load(g.m), 0);
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), 0.25 + 1e-9);
  }
  // min x^3 - 3x on [-2, 2] is -2, at x = 1 and x = -2.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {3.0};
    im.objective.var(0).num(0).op(EP_POWER).num(0).var(0).op(EP_MULTIPLY).op(EP_MINUS);
    im.lower = {-2.0};
    im.upper = {2.0};
    im.start = {0.0};
    ASSERT_EQ(im.load(g.m), 0);
    EXPECT_LE(kxvalid::solve(g.m, KX_MIN, kxvalid::has_integers(g.m)), -2.0 + 1e-9);
  }
  // min x s.t. floor(x) >= 2, x in [0, 5]: w integer with x - 1 < w <= x gives 2.
  {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 1;
    im.numbers = {2.0};
    im.objective.var(0);
    im.rows.push_back(Code().var(0).op(EP_FLOOR).num(0).op(EP_MINUS));
    im.rowTypes = "G";
    im.lower = {0.0};
    im.upper = {5.0};
    im.start = {1.0};
    ASSERT_EQ(im.load(g.m), 0);
    EXPECT_NEAR(kxvalid::solve(g.m, KX_MIN, true), 2.0, 1e-7);
  }
}

TEST(ConvexRelax, ProductRelaxationMeetsTheBilinearOptimaAtTheVertices) {
  Env e;
  for (const int sense : {KX_MIN, KX_MAX}) {
    ModelGuard g{e.model(2)};
    InstModel im;
    im.nVars = 2;
    im.sense = sense;
    im.objective = xy(EP_MULTIPLY);
    im.lower = {-1.0, -2.0};
    im.upper = {2.0, 3.0};
    im.start = {0.5, 0.5};
    ASSERT_EQ(im.load(g.m), 0);
    const double z = kxvalid::solve(g.m, sense, false);
    EXPECT_NEAR(z, sense == KX_MIN ? -4.0 : 6.0, 1e-9);
  }
}
