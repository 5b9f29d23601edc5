// The convex relaxation of instruction-list models: loading with
// KX_IPARAM_NLP_CONVEXRELAX makes the atomic model (kind 1) or its linear relaxation
// (kind 2); KXconvexrelaxModel runs single passes.  The validity table checks, for each
// relaxed operator over boxes of every shape, that the relaxation's minimum and maximum
// of f enclose the sampled values of f and that the graph of f lies in the relaxation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "relax_validity_support.h"

using kxinst::Code;
using kxinst::InstModel;

using kxvalid::Env;
using kxvalid::has_integers;
using kxvalid::ModelGuard;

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

// exp(x + y) <= 3 defines a column w for x + y; the atomic pass then reads x + y in
// exp(x) + (x + y) <= 4 as w, while y + x in exp(x) + (y + x) <= 4 (the other operand
// order) stays a sum.
TEST(ConvexRelax, AtomicPassReusesTheColumnOfADefinedSum) {
  Env e;
  ModelGuard g{e.model(1)};
  InstModel im;
  im.nVars = 2;
  im.numbers = {3.0, 4.0};
  im.objective.var(0);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).op(EP_EXP).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).op(EP_EXP).var(0).var(1).op(EP_PLUS).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rows.push_back(Code().var(0).op(EP_EXP).var(1).var(0).op(EP_PLUS).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rowTypes = "LLL";
  im.lower = {0.0, 0.0};
  im.upper = {1.0, 1.0};
  im.start = {0.5, 0.5};
  ASSERT_EQ(im.load(g.m), 0);
  const Lists L = read(g.m);
  int w = -1;
  for (int i = 3; i < L.nCons; ++i) {
    const std::vector<int> r = L.row(i);
    if (r.size() == 8 && std::vector<int>(r.begin(), r.begin() + 5) ==
                             std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS})
      w = r[6];
  }
  ASSERT_GE(w, 2) << "no defining row of x + y";
  auto holds = [](const std::vector<int> &row, const std::vector<int> &part) {
    return std::search(row.begin(), row.end(), part.begin(), part.end()) != row.end();
  };
  const std::vector<int> r1 = L.row(1), r2 = L.row(2);
  EXPECT_TRUE(holds(r1, {EP_PUSH_VAR, w, EP_PLUS}));
  EXPECT_FALSE(holds(r1, {EP_PUSH_VAR, 0}));
  EXPECT_TRUE(holds(r2, {EP_PUSH_VAR, 1, EP_PUSH_VAR, 0, EP_PLUS}));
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
