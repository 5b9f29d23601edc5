// KXoptimize with KX_METHOD_BARRIER on small LPs (random models of a sweep; optima of an
// exact rational simplex) where the barrier's iterates reach the optimum, and the
// crossover's simplex ended "optimal" at a vertex far from it.  From that vertex one
// more simplex step still gains: on the first model a row dual of -5e-11, of the wrong
// sign but within every tolerance, moves a basic column with bounds of 3e11 by 3.6e19
// before it meets one, and the step lowers the objective from -0.65 to -1.786e9.  Such
// an end is no optimum; the answer is the barrier's point or a basis that is optimal.
//
// On the models of the second table the barrier's own point, accepted by its measures,
// is no optimum either: the gaining step from the simplex's vertex reaches an objective
// below it (the first: the barrier stopped at -1.27e7, the optimum is -2.96e9).  An
// optimum claimed there must be the true one; the solve may also end without an answer.
// On the last two the simplex rounded the duals that allow the step (-1.3e-13 before a
// step of 2.6e19) to 0: the check prices with the basis's own duals.
//
// On the models of the third table the simplex, run again from the slack basis, ends on
// such a vertex as well; the crossover then takes the gaining step itself and goes on by
// the primal simplex from the vertex it reaches, which ends at the optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct GainCase {
  const char *file;
  double optimum;
};

// The objective of the last solve of em's model, reported and as c.x of its point,
// within 1e-7 of max(1, |optimum|).
void expect_objective(EnvModel &em, double optimum) {
  // The barrier's point carries the optimum to its accuracy, about 1e-8 of it.
  const double tol = 1e-7 * (1.0 + std::fabs(optimum));
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, optimum, tol);
  int n = 0, rows = 0, nz = 0, sense = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &rows), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_NONZ, &nz), 0);
  const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(rows);
  std::vector<double> x(un), c(un), l(un), u(un), b(um), val(static_cast<size_t>(nz));
  std::vector<int> begin(un + 1), count(un), index(static_cast<size_t>(nz));
  std::string types(um, ' ');
  double constant = 0.0;
  ASSERT_EQ(KXgetLPData(em.model, &sense, &constant, c.data(), b.data(), &types[0], begin.data(),
                        count.data(), val.data(), index.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  double cx = constant;
  for (int j = 0; j < n; ++j) cx += c[j] * x[j];
  EXPECT_NEAR(cx, optimum, tol);
}

// Reads file from the test data into em's model and solves it by the barrier at
// presolve level; returns KXoptimize's code, the status in *status.
int solve_by_barrier(EnvModel &em, const char *file, int level, int *status) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  if (!em.model || KXreadMPSFile(em.model, path.c_str(), 0) != 0 ||
      KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level) != 0) {
    ADD_FAILURE() << "the model could not be set up";
    return -1;
  }
  return KXoptimize(em.model, KX_METHOD_BARRIER, status);
}

TEST(BarrierCrossoverGain, AVertexOneStepFromALargeGainIsNoOptimum) {
  const std::vector<GainCase> cases = {
      {"lp_crossover_gain_m1743.mps", -1786100740.522318},
      {"lp_crossover_gain_m1406.mps", -569920880.5149703},
      {"lp_crossover_gain_m8158.mps", -726252.357130699},
      {"lp_crossover_gain_m11037.mps", -0.24150510111757365},
      {"lp_crossover_gain_m22028.mps", -345.5897904701677},
      {"lp_crossover_gain_m41287.mps", -461605999.68852204},
      {"lp_crossover_gain_m105786.mps", -160627502.96442413},
      {"lp_crossover_gain_m108593.mps", -16128.202396035042},
  };
  for (const GainCase &gc : cases) {
    for (int level : {0, 126}) {
      SCOPED_TRACE(std::string(gc.file) + " presolve " + std::to_string(level));
      EnvModel em;
      int status = -1;
      ASSERT_EQ(solve_by_barrier(em, gc.file, level, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      expect_objective(em, gc.optimum);
    }
  }
}

TEST(BarrierCrossoverGain, ABarrierPointThatAGainingStepBeatsIsNoOptimum) {
  const std::vector<GainCase> cases = {
      {"lp_crossover_gain_m3234.mps", -2955147211.7180066},
      {"lp_crossover_gain_m13844.mps", -9219027847.837234},
      {"lp_crossover_gain_m37088.mps", -10395849.850997334},
      {"lp_crossover_gain_m877.mps", -2343442796001.396},
      {"lp_crossover_gain_m9742.mps", -12937333263.80374},
      {"lp_crossover_gain_m647.mps", -3771787.386705499},
      {"lp_crossover_gain_m109766.mps", -2055.923543591299},
  };
  for (const GainCase &gc : cases) {
    for (int level : {0, 126}) {
      SCOPED_TRACE(std::string(gc.file) + " presolve " + std::to_string(level));
      EnvModel em;
      int status = -1;
      const int rc = solve_by_barrier(em, gc.file, level, &status);
      if (rc == 0 && (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL))
        expect_objective(em, gc.optimum);
      else
        EXPECT_NE(rc, 0) << "status " << status;
    }
  }
}

TEST(BarrierCrossoverGain, TheGainingStepItselfLeadsToTheOptimum) {
  struct StepCase {
    const char *file;
    double optimum;
    int level;
  };
  const std::vector<StepCase> cases = {
      {"lp_crossover_gain_m3234.mps", -2955147211.7180066, 0},
      {"lp_crossover_gain_m13844.mps", -9219027847.837234, 0},
      {"lp_crossover_gain_m13844.mps", -9219027847.837234, 126},
      {"lp_crossover_gain_m37088.mps", -10395849.850997334, 0},
      {"lp_crossover_gain_m37088.mps", -10395849.850997334, 126},
      {"lp_crossover_gain_m877.mps", -2343442796001.396, 0},
      {"lp_crossover_gain_m647.mps", -3771787.386705499, 0},
  };
  for (const StepCase &sc : cases) {
    SCOPED_TRACE(std::string(sc.file) + " presolve " + std::to_string(sc.level));
    EnvModel em;
    int status = -1;
    const int rc = solve_by_barrier(em, sc.file, sc.level, &status);
    const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
    EXPECT_TRUE(rc == 0 && optimal) << "rc " << rc << " status " << status;
    if (rc == 0 && optimal) expect_objective(em, sc.optimum);
  }
}

}  // namespace
