// Small convex mixed-integer nonlinear models through KXsolveMIP, loaded as instruction
// lists and, where the functions are quadratic, as quadratic data: the known optimum at
// a point that meets the functions as written.  The rows of an instruction-list model
// keep their constants in the lists, so the linear part that the row matrix holds
// (x0 <= 0 below) is no inequality of the model; no cut may be taken from it.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mip_support.h"

namespace {

using kxinst::Code;

struct Case {
  const char *name;
  std::function<kxinst::InstModel()> build;
  // The rows as written (each g_i(x), with the row type of the model) and the objective.
  std::function<std::vector<double>(const std::vector<double> &)> rows;
  std::function<double(const std::vector<double> &)> objective;
  double optimum;
};

// A quadratic model as a linear model with quadratic terms (1/2 x'Qx per row).
struct QuadData {
  kxtest::DenseLp lp;
  std::vector<int> row, c1, c2;
  std::vector<double> v;
};

// The instruction-list models with quadratic rows as quadratic data; empty lp.c for the
// others.
QuadData quad_data(const std::string &name) {
  QuadData q;
  if (name == "square row <=" || name == "square row, max") {
    q.lp.sense = name == "square row, max" ? KX_MAX : KX_MIN;
    q.lp.c = name == "square row, max" ? std::vector<double>{1, 1} : std::vector<double>{-1, -1};
    q.lp.a = {{1, 0}};
    q.lp.b = {2.5};
    q.lp.types = "L";
    q.row = {0};
    q.c1 = {1};
    q.c2 = {1};
    q.v = {2.0};
  } else if (name == "square row >=") {
    q.lp.c = {-1, -1};
    q.lp.a = {{-1, 0}};
    q.lp.b = {-2.5};
    q.lp.types = "G";
    q.row = {0};
    q.c1 = {1};
    q.c2 = {1};
    q.v = {-2.0};
  } else if (name == "two integers") {
    q.lp.c = {-1, -1, -1};
    q.lp.a = {{1, 2, 0}};
    q.lp.b = {3.5};
    q.lp.types = "L";
    q.row = {0};
    q.c1 = {2};
    q.c2 = {2};
    q.v = {2.0};
  }
  return q;
}

// x0 integer in [0, 3], x1 in [0, 3]:  min -x0 - x1,  x0 + x1^2 - 2.5 <= 0.
// Optimum -2 - sqrt(0.5) at (2, sqrt(0.5)); a cut x0 <= 0 leaves -sqrt(2.5).
kxinst::InstModel square_row(bool greater) {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {2.5};
  im.objective.var(0).op(EP_NEGATE).var(1).op(EP_MINUS);
  if (greater)  // 2.5 - x0 - x1^2 >= 0
    im.rows.push_back(Code().num(0).var(0).op(EP_MINUS).var(1).var(1).op(EP_MULTIPLY).op(EP_MINUS));
  else
    im.rows.push_back(Code().var(0).var(1).var(1).op(EP_MULTIPLY).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = greater ? "G" : "L";
  im.varTypes = "IC";
  im.lower = {0, 0};
  im.upper = {3, 3};
  im.start = {0.5, 0.5};
  return im;
}

// The same as a maximisation: max x0 + x1.
kxinst::InstModel square_row_max() {
  kxinst::InstModel im = square_row(false);
  im.sense = KX_MAX;
  im.objective = Code().var(0).var(1).op(EP_PLUS);
  return im;
}

// x0 integer in [0, 3], x1 in [0, 3]:  min -x0 - x1,  exp(x1) + x0 - 4 <= 0.
// Per x0 = k the best x1 is ln(4 - k); optimum -3 at (3, 0).
kxinst::InstModel exp_row() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {4.0};
  im.objective.var(0).op(EP_NEGATE).var(1).op(EP_MINUS);
  im.rows.push_back(Code().var(1).op(EP_EXP).var(0).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.varTypes = "IC";
  im.lower = {0, 0};
  im.upper = {3, 3};
  return im;
}

// x0, x1 integer in [0, 2], x2 in [0, 2]:  min -x0 - x1 - x2,  x0 + 2 x1 + x2^2 - 3.5 <= 0.
// Optimum -2 - sqrt(1.5) at (2, 0, sqrt(1.5)).
kxinst::InstModel two_integers() {
  kxinst::InstModel im;
  im.nVars = 3;
  im.numbers = {2.0, 3.5};
  im.objective.var(0).op(EP_NEGATE).var(1).op(EP_MINUS).var(2).op(EP_MINUS);
  im.rows.push_back(Code()
                        .var(0).num(0).var(1).op(EP_MULTIPLY).op(EP_PLUS)
                        .var(2).var(2).op(EP_MULTIPLY).op(EP_PLUS)
                        .num(1).op(EP_MINUS));
  im.rowTypes = "L";
  im.varTypes = "IIC";
  im.lower = {0, 0, 0};
  im.upper = {2, 2, 2};
  return im;
}

// x0 integer in [0, 3], x1 in [0, 5]:  min x1 - 2 x0,  ln(x1 + 1) + 0.5 - x0 >= 0.
// Per x0 = k the best x1 is exp(k - 0.5) - 1 (x0 = 3 needs x1 > 5); optimum
// exp(0.5) - 3 at (1, exp(0.5) - 1).
kxinst::InstModel log_row() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {1.0, 0.5, 2.0};
  im.objective.var(1).num(2).var(0).op(EP_MULTIPLY).op(EP_MINUS);
  im.rows.push_back(Code().var(1).num(0).op(EP_PLUS).op(EP_LN).num(1).op(EP_PLUS).var(0).op(EP_MINUS));
  im.rowTypes = "G";
  im.varTypes = "IC";
  im.lower = {0, 0};
  im.upper = {3, 5};
  return im;
}

// x0 integer in [-1, 2], x1 in [-3, 3]:  min 2 x0 - 1.5 x1 + 2 (x0 - 2)^2,
//   r0: -ln(x0 + 2.5) + 2 x0 + 0.5 x1 + c <= 0  (c = 2 + ln 1.5, so r0 is exactly 0 at (-1, 0)),
//   r1: d - exp(-x0 + 0.5) + 0.5 x0 + 2 x1 >= 0  (d = exp(1.5) + 1).
// Both rows are linear in x1 once x0 is fixed.  Enumeration over x0: -1 gives
// x1 in [-0.25, 0]; 0, 1 and 2 leave no x1.  Optimum 16 at (-1, 0); (-1, 2) breaks r0 by 1.
kxinst::InstModel fixed_zero_row() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, -1.5, 2.5, 0.5, -2.4054651081081646, 5.4816890703380645, -1.0, -0.5, -2.0};
  im.objective.num(0).var(0).op(EP_MULTIPLY).num(1).var(1).op(EP_MULTIPLY).op(EP_PLUS)
      .num(0).var(0).num(0).op(EP_MINUS).var(0).num(0).op(EP_MINUS).op(EP_MULTIPLY).op(EP_MULTIPLY)
      .op(EP_PLUS);
  im.rows.push_back(Code()
                        .var(0).num(2).op(EP_PLUS).op(EP_LN).op(EP_NEGATE)
                        .num(0).var(0).op(EP_MULTIPLY).num(3).var(1).op(EP_MULTIPLY).op(EP_PLUS)
                        .op(EP_PLUS).num(4).op(EP_MINUS));
  im.rows.push_back(Code()
                        .num(5)
                        .num(6).var(0).op(EP_MULTIPLY).num(3).op(EP_PLUS).op(EP_EXP)
                        .num(7).var(0).op(EP_MULTIPLY).op(EP_PLUS)
                        .num(8).var(1).op(EP_MULTIPLY).op(EP_PLUS)
                        .op(EP_MINUS));
  im.rowTypes = "LG";
  im.varTypes = "IC";
  im.lower = {-1, -3};
  im.upper = {2, 3};
  return im;
}

std::vector<Case> cases() {
  auto sq = [](const std::vector<double> &x) { return std::vector<double>{x[0] + x[1] * x[1] - 2.5}; };
  auto sqG = [](const std::vector<double> &x) { return std::vector<double>{2.5 - x[0] - x[1] * x[1]}; };
  auto negSum2 = [](const std::vector<double> &x) { return -x[0] - x[1]; };
  return {
      {"square row <=", [] { return square_row(false); }, sq, negSum2, -2.0 - std::sqrt(0.5)},
      {"square row >=", [] { return square_row(true); }, sqG, negSum2, -2.0 - std::sqrt(0.5)},
      {"square row, max", square_row_max, sq, [](const std::vector<double> &x) { return x[0] + x[1]; },
       2.0 + std::sqrt(0.5)},
      {"exp row", exp_row, [](const std::vector<double> &x) { return std::vector<double>{std::exp(x[1]) + x[0] - 4}; },
       negSum2, -3.0},
      {"two integers", two_integers,
       [](const std::vector<double> &x) { return std::vector<double>{x[0] + 2 * x[1] + x[2] * x[2] - 3.5}; },
       [](const std::vector<double> &x) { return -x[0] - x[1] - x[2]; }, -2.0 - std::sqrt(1.5)},
      {"log row", log_row,
       [](const std::vector<double> &x) { return std::vector<double>{std::log(x[1] + 1) + 0.5 - x[0]}; },
       [](const std::vector<double> &x) { return x[1] - 2 * x[0]; }, std::exp(0.5) - 3.0},
      {"row zero at a fixed column", fixed_zero_row,
       [](const std::vector<double> &x) {
         return std::vector<double>{-std::log(x[0] + 2.5) + 2 * x[0] + 0.5 * x[1] + 2.4054651081081646,
                                    5.4816890703380645 - std::exp(-x[0] + 0.5) + 0.5 * x[0] + 2 * x[1]};
       },
       [](const std::vector<double> &x) { return 2 * x[0] - 1.5 * x[1] + 2 * (x[0] - 2) * (x[0] - 2); }, 16.0},
  };
}

// The point meets the model: bounds, integrality and every row by its type.
::testing::AssertionResult meets(const kxinst::InstModel &im, const Case &c, const std::vector<double> &x) {
  const double t = 1e-6;
  for (int j = 0; j < im.nVars; ++j) {
    if (x[j] < im.lower[j] - t || x[j] > im.upper[j] + t) return ::testing::AssertionFailure() << "bound of " << j;
    if (im.varTypes[j] == 'I' && std::fabs(x[j] - std::round(x[j])) > t)
      return ::testing::AssertionFailure() << "column " << j << " not integral: " << x[j];
  }
  const std::vector<double> g = c.rows(x);
  for (size_t i = 0; i < g.size(); ++i)
    if ((im.rowTypes[i] == 'L' && g[i] > t) || (im.rowTypes[i] == 'G' && g[i] < -t))
      return ::testing::AssertionFailure() << "row " << i << ": " << g[i];
  return ::testing::AssertionSuccess();
}

}  // namespace

// With the heuristics on and off (with them off the search alone must reach the
// optimum), at the default cut level; a quadratic model loaded as quadratic data
// reaches the same optimum.
TEST(ApiMinlpInstructRows, ConvexModelsReachTheirOptima) {
  for (const Case &c : cases())
    for (int heu : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (heu == 0 ? ", heuristics off" : ""));
      ::EnvModel em;
      kxinst::InstModel im = c.build();
      ASSERT_EQ(im.load(em.model), 0);
      if (heu == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, c.optimum, 1e-5);
      ASSERT_EQ(r.x.size(), static_cast<size_t>(im.nVars));
      EXPECT_TRUE(meets(im, c, r.x));
      EXPECT_NEAR(c.objective(r.x), r.obj, 1e-6);
      QuadData q = quad_data(c.name);
      if (q.lp.c.empty()) continue;
      q.lp.l = im.lower;
      q.lp.u = im.upper;
      ::EnvModel qm;
      ASSERT_EQ(mipapi::load_mip(qm.model, q.lp, im.varTypes), 0);
      ASSERT_EQ(KXloadQCData(qm.model, static_cast<int>(q.v.size()), q.row.data(), q.c1.data(), q.c2.data(),
                             q.v.data()),
                0);
      if (heu == 0) {
        ASSERT_EQ(KXsetModelIntParameter(qm.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      }
      const mipapi::Result rq = mipapi::solve(qm.model);
      ASSERT_EQ(rq.rc, 0);
      ASSERT_EQ(rq.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(rq.obj, r.obj, 1e-5);
    }
}
