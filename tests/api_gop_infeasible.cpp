// Infeasible nonconvex models given to the global solver: each must end with return 0
// and status infeasible, whether it comes as linear and quadratic data or as an
// instruction list.  The models reach the box loop of a nested run (the good-point
// search of the first pass) with a box whose bounds cross, which holds no point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "api_qcqp_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::iinfo;
using kxinst::InstModel;

namespace {

using kxqcqp::Term;

struct QcqpCase {
  const char *name;
  int sense;
  std::vector<Term> terms;
  std::string rowTypes;
  std::vector<double> rhs, lower, upper;
};

int load_data(KXmodel m, const QcqpCase &k) {
  return kxqcqp::load_terms(m, k.sense, k.terms, k.rowTypes, k.rhs, k.lower, k.upper);
}

// The same model as postfix code; squares are written with EP_SQR.
InstModel as_instructions(const QcqpCase &k) {
  InstModel im;
  im.sense = k.sense;
  im.nVars = static_cast<int>(k.lower.size());
  im.lower = k.lower;
  im.upper = k.upper;
  im.rowTypes = k.rowTypes;
  auto function = [&](int row, double rhs) {
    Code f;
    bool first = true;
    for (const Term &t : k.terms) {
      if (t.row != row) continue;
      f.num(static_cast<int>(im.numbers.size()));
      im.numbers.push_back(t.c);
      if (t.j < 0) f.var(t.i);
      else if (t.i == t.j) f.var(t.i).op(EP_SQR);
      else f.var(t.i).var(t.j).op(EP_MULTIPLY);
      f.op(EP_MULTIPLY);
      if (!first) f.op(EP_PLUS);
      first = false;
    }
    f.num(static_cast<int>(im.numbers.size()));
    im.numbers.push_back(rhs);
    f.op(EP_MINUS);
    return f;
  };
  im.objective = function(-1, 0.0);
  for (int i = 0; i < static_cast<int>(k.rhs.size()); ++i) im.rows.push_back(function(i, k.rhs[i]));
  return im;
}

std::vector<QcqpCase> cases() {
  return {
      // x4 (x2 - 1) = 0 with x4 >= 1 and x2 <= -2.
      {"bilinear row",
       KX_MAX,
       {{-1, 1, 4, 3},
        {-1, 2, 3, -3},
        {0, 0, -1, 1},
        {0, 1, -1, 1},
        {0, 2, -1, 1},
        {0, 3, -1, 1},
        {0, 4, -1, 1},
        {1, 2, 4, 1},
        {1, 4, -1, -1}},
       "LE",
       {-1, 0},
       {0, 1, -3, 0, 1},
       {3, 3, -2, 4, 2}},
      // x2 - x1 >= 1 leaves only (x1, x2) = (-3, -2), off the circle x1^2 + x2^2 = 3.
      {"circle and a line",
       KX_MAX,
       {{-1, 0, -1, -1.5},
        {-1, 0, 0, -0.5},
        {-1, 0, 1, 2.5},
        {-1, 0, 2, 2.5},
        {-1, 2, 3, -1},
        {-1, 3, -1, -2.5},
        {0, 2, 2, 1},
        {0, 1, 1, 1},
        {1, 2, -1, 1},
        {1, 1, -1, -1}},
       "EG",
       {3, 1},
       {-1, -3, -3, -1},
       {1, 0, -2, 3}},
      // x3 - x2 >= -1 with x3 <= -2 forces x2 <= -1, so x2 = -1 and x3 = -2, off the
      // circle x2^2 + x3^2 = 3.
      {"circle in a corner",
       KX_MAX,
       {{-1, 0, 0, -0.5},
        {-1, 1, 1, 1},
        {-1, 2, -1, -1.5},
        {-1, 2, 2, -0.5},
        {-1, 3, -1, -3},
        {0, 3, 3, 1},
        {0, 2, 2, 1},
        {1, 3, -1, 1},
        {1, 2, -1, -1}},
       "EG",
       {3, -1},
       {-3, 0, -1, -3},
       {-2, 2, 2, -2}},
  };
}

}  // namespace

TEST(GopInfeasible, NonconvexModelsAreProvenInfeasible) {
  for (const QcqpCase &k : cases()) {
    for (const bool instructions : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (instructions ? ", instruction list" : ", quadratic data"));
      EnvModel e;
      InstModel im = as_instructions(k);
      ASSERT_EQ(instructions ? im.load(e.model) : load_data(e.model, k), 0);
      int status = -1;
      EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_INFEASIBLE);
    }
  }
}
