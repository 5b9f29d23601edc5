// Edits of the linear data of models built from instruction lists (costs, the objective
// constant, right-hand sides, coefficients incl. new entries and entries set to 0, row
// types, bounds, column types), solved by each local nonlinear solver and by the global
// solver, which evaluate the lists: every answer must be the optimum of the edited model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

// min (x0 - 1)^2 + (x1 - 2)^2 + x2
//  r0: x0^2 + x1 - 2 <= 0,  r1: x0 + x1 + x2 - 3 >= 0,  x0, x1 in [-5, 5], x2 in [0, 5].
// The model is convex; optimum 1.0453326557 (x1 = 2 - x0^2, x2 = 1 - x0 + x0^2, and
// 4 x0^3 + 4 x0 - 3 = 0).
InstModel small_nlp() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {1.0, 2.0, 3.0};
  im.objective.var(0).num(0).op(EP_MINUS).var(0).num(0).op(EP_MINUS).op(EP_MULTIPLY);
  im.objective.var(1).num(1).op(EP_MINUS).var(1).num(1).op(EP_MINUS).op(EP_MULTIPLY);
  im.objective.op(EP_PLUS).var(2).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(0).op(EP_MULTIPLY).var(1).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rows.push_back(
      Code().var(0).var(1).op(EP_PLUS).var(2).op(EP_PLUS).num(2).op(EP_MINUS));
  im.rowTypes = "LG";
  im.lower = {-5.0, -5.0, 0.0};
  im.upper = {5.0, 5.0, 5.0};
  return im;
}

// min (x0 - 1)^2 + (x1 - 2)^2  s.t.  r0: x0 + x1 - 1 <= 0,  x in [-5, 5]; optimum 2 at (0, 1).
InstModel small_qp() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0, 2.0};
  im.objective.var(0).num(0).op(EP_MINUS).var(0).num(0).op(EP_MINUS).op(EP_MULTIPLY);
  im.objective.var(1).num(1).op(EP_MINUS).var(1).num(1).op(EP_MINUS).op(EP_MULTIPLY);
  im.objective.op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {-5.0, -5.0};
  im.upper = {5.0, 5.0};
  return im;
}

enum Kind { kNlp, kQp, kLp };

struct Edit {
  const char *label;
  Kind kind;
  std::function<int(KXmodel)> apply;
  double optimum;  // of the edited model
  bool global = true;  // also solved by the global solver (which takes the lists, and the
                       // lists do not carry right-hand sides and the objective constant)
};

int cost(KXmodel m, int j, double v) { return KXmodifyObjective(m, 1, &j, &v); }
int coef(KXmodel m, int i, int j, double v) { return KXmodifyAj(m, j, 1, &i, &v); }
int rhs(KXmodel m, int i, double v) { return KXmodifyRHS(m, 1, &i, &v); }

// Optima of the edited small NLP: convex problems, solved by hand as above (the active
// rows eliminate x1 and x2) and checked by a nested line search of an exact penalty.
const std::vector<Edit> &cases() {
  static const std::vector<Edit> table = {
      {"nlp unchanged", kNlp, [](KXmodel) { return 0; }, 1.0453326557},
      {"nlp cost of x2 (linear in the objective) 1 -> 3", kNlp,
       [](KXmodel m) { return cost(m, 2, 3.0); }, 2.5513214086},
      {"nlp new entry -1.5 x2 in nonlinear r0", kNlp,
       [](KXmodel m) { return coef(m, 0, 2, -1.5); }, 0.3918920226},
      {"nlp new entry -0.5 x2 in nonlinear r0", kNlp,
       [](KXmodel m) { return coef(m, 0, 2, -0.5); }, 0.6639182095},
      {"nlp x1 in nonlinear r0 1 -> 2", kNlp, [](KXmodel m) { return coef(m, 0, 1, 2.0); },
       3.1285362367},
      {"nlp x1 in nonlinear r0 1 -> 0", kNlp, [](KXmodel m) { return coef(m, 0, 1, 0.0); }, 0.0},
      {"nlp x1 deleted from nonlinear r0", kNlp,
       [](KXmodel m) {
         int r = 0;
         return KXdeleteAj(m, 1, 1, &r);
       },
       0.0},
      {"nlp x1 in linear r1 1 -> 0.5", kNlp, [](KXmodel m) { return coef(m, 1, 1, 0.5); },
       1.8621099416},
      {"nlp x0 in linear r1 1 -> 0", kNlp, [](KXmodel m) { return coef(m, 1, 0, 0.0); },
       1.5438713444},
      {"nlp rhs of linear r1 3 -> 3.5", kNlp, [](KXmodel m) { return rhs(m, 1, 3.5); },
       1.5453326557, false},
      {"nlp rhs of nonlinear r0 0 -> 1 (x0^2 + x1 <= 3)", kNlp,
       [](KXmodel m) { return rhs(m, 0, 1.0); }, 0.0, false},
      {"nlp objective constant 5", kNlp, [](KXmodel m) { return KXmodifyObjConstant(m, 5.0); },
       6.0453326557, false},
      {"nlp r1 made an equation", kNlp,
       [](KXmodel m) {
         int r = 1;
         return KXmodifyConstraintType(m, 1, &r, "E");
       },
       1.0453326557},
      // x2 = 1.5 leaves r1 slack: x1 = 2 - x0^2 and 2 x0^3 + x0 - 1 = 0.
      {"nlp x2 at least 1.5", kNlp,
       [](KXmodel m) {
         int j = 2;
         double v = 1.5;
         return KXmodifyLowerBounds(m, 1, &j, &v);
       },
       1.7892734239},
      // x0 = 0.25, x1 = 1.9375, x2 = 0.8125.
      {"nlp x0 at most 0.25", kNlp,
       [](KXmodel m) {
         int j = 0;
         double v = 0.25;
         return KXmodifyUpperBounds(m, 1, &j, &v);
       },
       1.37890625},
      {"qp x1 in r0 1 -> 2", kQp, [](KXmodel m) { return coef(m, 0, 1, 2.0); }, 3.2},
      {"qp rhs of r0 1 -> 2", kQp, [](KXmodel m) { return rhs(m, 0, 2.0); }, 0.5, false},
      {"lp cost of x1 3 -> 1", kLp, [](KXmodel m) { return cost(m, 1, 1.0); }, 4.0},
      {"lp x0 in r0 1 -> 2", kLp, [](KXmodel m) { return coef(m, 0, 0, 2.0); }, 4.0},
      {"lp x1 in r1 -1 -> 0", kLp, [](KXmodel m) { return coef(m, 1, 1, 0.0); }, 10.0},
      {"lp rhs of r0 4 -> 6", kLp, [](KXmodel m) { return rhs(m, 0, 6.0); }, 14.0},
      {"lp objective constant 5", kLp, [](KXmodel m) { return KXmodifyObjConstant(m, 5.0); },
       14.0},
      {"lp r1 made >=", kLp,
       [](KXmodel m) {
         int r = 1;
         return KXmodifyConstraintType(m, 1, &r, "G");
       },
       8.0},
      {"lp x1 at least 2", kLp,
       [](KXmodel m) {
         int j = 1;
         double v = 2.0;
         return KXmodifyLowerBounds(m, 1, &j, &v);
       },
       10.0},
  };
  return table;
}

InstModel model_of(Kind k) {
  return k == kNlp ? small_nlp() : k == kQp ? small_qp() : kxinst::small_lp();
}

double objective(KXmodel m) {
  double obj = NAN;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  return obj;
}

bool usable(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_LOCAL_OPTIMAL;
}

void expect_optimum(KXmodel m, double optimum) {
  EXPECT_NEAR(objective(m), optimum, 1e-5 * (1.0 + std::fabs(optimum)));
}

TEST(InstructLinearEdits, LocalSolversSolveTheEditedModel) {
  for (const Edit &e : cases()) {
    for (int solver : {4, 7, 9}) {
      SCOPED_TRACE(std::string(e.label) + ", solver " + std::to_string(solver));
      EnvModel em;
      InstModel im = model_of(e.kind);
      ASSERT_EQ(im.load(em.model), 0);
      ASSERT_EQ(e.apply(em.model), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, solver), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, e.kind == kLp ? KX_METHOD_AUTO : KX_METHOD_NLP, &status), 0);
      EXPECT_TRUE(usable(status)) << status;
      expect_optimum(em.model, e.optimum);
    }
  }
}

TEST(InstructLinearEdits, CopiesSolveTheEditedModel) {
  for (const Edit &e : cases()) {
    SCOPED_TRACE(e.label);
    EnvModel em;
    InstModel im = model_of(e.kind);
    ASSERT_EQ(im.load(em.model), 0);
    ASSERT_EQ(e.apply(em.model), 0);
    int err = -1;
    KXmodel copy = KXcopyModel(em.model, &err);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(err, 0);
    int status = -1;
    EXPECT_EQ(KXoptimize(copy, e.kind == kLp ? KX_METHOD_AUTO : KX_METHOD_NLP, &status), 0);
    EXPECT_TRUE(usable(status)) << status;
    expect_optimum(copy, e.optimum);
    KXdeleteModel(&copy);
  }
}

TEST(InstructLinearEdits, GlobalSolverSolvesTheEditedModel) {
  for (const Edit &e : cases()) {
    if (!e.global) continue;
    SCOPED_TRACE(e.label);
    EnvModel em;
    InstModel im = model_of(e.kind);
    ASSERT_EQ(im.load(em.model), 0);
    ASSERT_EQ(e.apply(em.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_TRUE(usable(status)) << status;
    expect_optimum(em.model, e.optimum);
  }
}

}  // namespace
