// LPs whose scaled rows hide what blocks a direction: a row with an entry of 7.7e6
// beside entries of a few units is scaled down by 2.3e-10, so that the logical of the
// row moves by 4.4e-14 along a direction that changes the row's unscaled terms by
// units.  The dual method's phase-1 verdict and the primal method's ray test both took
// such a move below their absolute tolerances for no move at all: the dual method
// reported "infeasible or unbounded" after one iteration, and the primal method that
// took over from its basis reported "unbounded".  The first model's optimum, 4339.5498835,
// comes from an exact rational vertex enumeration; its recession cone holds no
// improving direction (Clp gives 0 on it).  The second model ended the same way
// without presolve (dual: infeasible or unbounded, primal: unbounded); Clp's primal
// and dual methods agree on its optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

struct ScaledRayCase {
  const char *name;
  double optimum;
  kxtest::SparseLp lp;
};

const std::vector<ScaledRayCase> &cases() {
  static const std::vector<ScaledRayCase> all = {
      {"RowScaledBy2.3e-10",
       kxtest::kRowScaledFarDownOptimum,
       kxtest::row_scaled_far_down_lp()},
      {"EntriesOf7e-14BesideRowsOf8e7",
       -4141.22650559278,
       {KX_MIN,
        {452.96523284343886, 0, -0.34545456637271477, 0, -2.1863501050354337, -0.043918246318407565, -5.3474101507991258e-09, 0.0021117910000353181},
        {-9.1950200610121442, -1.9305428508579778e+20, -3.0954861252410035e+22, 0, 0, 0, -29.727235757514009, 47.362423441796807},
        {-9.1950200610121442, 78.962835731115547, 3.4323794938261534e+22, 1e+30, 1.9472007588446949e+24, 7.9993949449489478e+27, -29.727235757514009, 47.362423441796807},
        {24298599.936948113, -11248747328.314425, -6.6973452066736094e-13, -143319.28666209333, 60582773147298984, 37668631.550939046, 350.05245605142045, 14848983939.973249, -9592821.3807136957},
        "LGLGLLLLE",
        {0, 3, 6, 11, 17, 19, 22, 28, 31},
        {3, 3, 5, 6, 2, 3, 6, 3},
        {2, 4, 5, 1, 4, 8, 0, 1, 5, 7, 8, 0, 3, 4, 6, 7, 8, 4, 8, 0, 3, 8, 0, 1, 3, 4, 6, 8, 3, 5, 6},
        {7.2836656823306565e-14, 6.1371437524099855e-16, 15.286181617842932, 43.360943071915116, -6.4552125208276934, 2.0690741649707989, 1.9310789629225358, 58910922.336644255, 0.019900906718980423, -77328266.571444705, -0.021207290452295063, 3.4748876813374237, -737.48799308750904, -0.20939947470547757, 0.026335340495246214, 532580.92119799613, 126.76160769613612, -4.1106948255429101, 38413940.657858655, 32.398362615263103, 0.2233087347329831, -133703.15031563875, -817300.82493155973, -2.9430887078911655e-14, 930.90198421820378, 2.2955945027760443e-14, -0.23710734226445426, -6.438977060419256e-15, 0.25039180439421233, 795330.38336098776, 0.43611950482531947}}},
  };
  return all;
}

TEST(LpScaledRay, EveryMethodReachesTheOptimumWhereARowScaledFarDownBlocks) {
  for (const ScaledRayCase &rc : cases()) {
    SCOPED_TRACE(rc.name);
    kxtest::expect_optimum_each(rc.lp, {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_PRIMAL_SIMPLEX}, {0, 126},
                                rc.optimum);
  }
}

}  // namespace
