// LP presolve through KXoptimize: a table of small LPs whose structure the reductions
// act on (free, empty, singleton, redundant and forcing rows, empty and fixed columns,
// models presolve removes completely), solved with the default presolve level and with
// presolve off.  Both must reach the same optimum; the presolved solve must report
// full primal, dual, slack and reduced-cost vectors that satisfy the optimality
// conditions, and a basis with exactly one basic entry per row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

constexpr double INF = 1e30;

struct Case {
  const char *name;
  int sense;
  std::vector<std::vector<double>> a;  // dense rows
  std::string types;
  std::vector<double> b, c, l, u;
  int status;  // expected model status with presolve
};

int load(KXmodel m, const Case &k) {
  return kxtest::load(m, kxtest::DenseLp{k.sense, 0.0, k.c, k.l, k.u, k.b, k.types, k.a});
}

std::vector<Case> cases() {
  return {
      // x + y >= 2 with an empty row and a free row beside it.
      {"empty_and_free_rows", KX_MIN, {{1, 1}, {0, 0}, {3, -1}}, "GLN", {2, 5, 0}, {1, 2},
       {0, 0}, {INF, INF}, KX_STATUS_BASIC_OPTIMAL},
      // Singleton equalities fix x and z; y is left to the simplex.
      {"singleton_equalities", KX_MIN, {{2, 0, 0}, {1, 1, 1}, {0, 0, 4}}, "EGE", {3, 4, 2},
       {1, 1, -1}, {0, 0, 0}, {10, 10, 10}, KX_STATUS_BASIC_OPTIMAL},
      // Fixed columns and an equality row whose columns are all fixed (redundant).
      {"fixed_columns_redundant_row", KX_MAX, {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "ELL",
       {3, 4, 5}, {1, 2, 3}, {1, 2, 0}, {1, 2, 6}, KX_STATUS_BASIC_OPTIMAL},
      // An empty column with positive cost goes to its lower bound; one with zero cost
      // and a free range to 0.
      {"empty_columns", KX_MIN, {{1, 0, 0, 1}, {1, 0, 0, -1}}, "GL", {1, 3}, {1, 2, 0, 1},
       {0, -1, -INF, 0}, {INF, 4, INF, INF}, KX_STATUS_BASIC_OPTIMAL},
      // A forcing row: x + y <= 0 with x, y >= 0 forces both to 0.
      {"forcing_row", KX_MIN, {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "LGG", {0, 1, 2}, {1, 1, 1},
       {0, 0, 0}, {INF, INF, INF}, KX_STATUS_BASIC_OPTIMAL},
      // Singleton rows only: presolve removes the whole model.
      {"everything_removed", KX_MIN, {{1, 0}, {0, 2}}, "EE", {1, 3}, {3, -1}, {0, 0}, {5, 5},
       KX_STATUS_BASIC_OPTIMAL},
      // Maximisation with a singleton equality and a redundant inequality.
      {"max_singleton", KX_MAX, {{1, 0, 0}, {1, 1, 1}, {0, 1, -1}}, "ELG", {2, 6, -1},
       {1, 1, 2}, {0, 0, 0}, {INF, INF, INF}, KX_STATUS_BASIC_OPTIMAL},
      // A degenerate equality chain with free columns.
      {"free_columns", KX_MIN, {{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}, "EEG", {0, 0, 3}, {1, 1, 1},
       {-INF, -INF, -INF}, {INF, INF, INF}, KX_STATUS_BASIC_OPTIMAL},
      // Conflicting singleton equalities: infeasible.
      {"infeasible_singleton", KX_MIN, {{1, 0}, {0, 1}, {1, 1}}, "EEL", {1, 1, 1}, {1, 1},
       {0, 0}, {5, 5}, KX_STATUS_INFEASIBLE},
  };
}

struct Outcome {
  int rc = -1, status = -1;
  double obj = 0;
};

Outcome run(const Case &k, int level, Kkt *kkt, int method = KX_METHOD_AUTO) {
  EnvModel em;
  Outcome o;
  EXPECT_EQ(load(em.model, k), 0);
  if (level >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  }
  o.rc = KXoptimize(em.model, method, &o.status);
  if (o.status == KX_STATUS_BASIC_OPTIMAL) {
    EXPECT_EQ(KXgetObjective(em.model, &o.obj), 0);
    if (kkt) *kkt = check_solution(em.model);
  }
  return o;
}

}  // namespace

TEST(Presolve, SmallModelsMatchTheSolveWithoutPresolve) {
  for (const int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX})
  for (const Case &k : cases()) {
    SCOPED_TRACE(std::string(k.name) + " method " + std::to_string(method));
    Kkt kkt;
    const Outcome on = run(k, -1, &kkt, method);  // default level
    const Outcome off = run(k, 0, nullptr);
    ASSERT_EQ(on.rc, 0);
    ASSERT_EQ(off.rc, 0);
    EXPECT_EQ(on.status, k.status);
    if (k.status != KX_STATUS_BASIC_OPTIMAL) continue;
    EXPECT_EQ(off.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(on.obj, off.obj, 1e-9 * (1 + std::fabs(off.obj)));
    EXPECT_LE(kkt.pinf, 1e-7);
    EXPECT_LE(kkt.dinf, 1e-7);
    EXPECT_LE(kkt.comp, 1e-7);
    EXPECT_TRUE(kkt.basisOk);
    EXPECT_EQ(kkt.basic, static_cast<int>(k.b.size()));
  }
}

// An empty column whose cost improves without limit proves only that the dual is
// infeasible; here the rows are infeasible as well, so "unbounded" would be wrong.  The
// forcing row x0 <= 0 leaves x0 >= 1 a singleton row that presolve may also prove
// infeasible.
TEST(Presolve, DualInfeasibleColumnGivesInfeasibleOrUnbounded) {
  const Case k{"dual_infeasible", KX_MIN, {{1, 0}, {1, 0}}, "GL", {1, 0}, {1, -1},
               {0, 0}, {INF, INF}, KX_STATUS_INFORUNB};
  const Outcome on = run(k, -1, nullptr);
  ASSERT_EQ(on.rc, 0);
  EXPECT_TRUE(on.status == KX_STATUS_INFORUNB || on.status == KX_STATUS_INFEASIBLE) << on.status;
}

// Presolve proves the dual infeasible (a free column in no row whose cost falls without
// limit) and the rows have no common point either.  A solve of the full model that
// proves the rows infeasible settles it: the model is infeasible, as without presolve.
TEST(Presolve, InfeasibilityProvedOnTheFullModelOutweighsADualInfeasibleColumn) {
  const Case cases[] = {
      // x0 + x1 >= 4 and x0 + x1 <= 3; x2 free in no row with cost 1.
      {"conflicting_rows", KX_MIN, {{1, 1, 0}, {1, 1, 0}}, "GL", {4, 3}, {0, 0, 1},
       {-INF, 0, -INF}, {INF, INF, INF}, KX_STATUS_INFEASIBLE},
      // x0 >= 1 and x0 <= 0; x1 >= 0 in no row with cost -1.
      {"conflicting_bounds", KX_MIN, {{1, 0}, {1, 0}}, "GL", {1, 0}, {1, -1}, {0, 0},
       {INF, INF}, KX_STATUS_INFEASIBLE},
  };
  for (const Case &k : cases)
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER})
      for (const int level : {0, -1}) {
        SCOPED_TRACE(std::string(k.name) + " method " + std::to_string(method) + " level " +
                     std::to_string(level));
        const Outcome o = run(k, level, nullptr, method);
        ASSERT_EQ(o.rc, 0);
        EXPECT_EQ(o.status, KX_STATUS_INFEASIBLE);
      }
}

// Every column is fixed and the rows left over are empty, one of them with a
// right-hand side that activity 0 cannot meet: the model is infeasible, at the level
// of the slack passes alone and at the full level, as without presolve.
TEST(Presolve, RowsLeftEmptyWithUnmetRhsAreInfeasible) {
  const Case k{"empty_rows_unmet", KX_MAX,
               {{-2, -1.5, 1.5, 3.5}, {0, -2.5, -3, -0.5}, {-1.5, 0, 0, 0.5},
                {-2, -1.5, -2.5, -1}, {0, 0, -0.5, 0}, {2.5, 0, -2.5, 1.5}},
               "LGGLGE", {13.5, 7, -2.5, -1, -0.5, 7}, {8, 4, -7, 10},
               {1, -5, 1, 3}, {3, -5, 1, 3}, KX_STATUS_INFEASIBLE};
  EXPECT_EQ(run(k, 0, nullptr).status, KX_STATUS_INFEASIBLE);
  for (int level : {2, -1}) {
    SCOPED_TRACE(level);
    const Outcome on = run(k, level, nullptr);
    ASSERT_EQ(on.rc, 0);
    EXPECT_EQ(on.status, KX_STATUS_INFEASIBLE);
  }
}

// A presolve stopped by the host leaves the model as loaded and keeps no record: the
// next solve presolves afresh and reaches the optimum.
TEST(Presolve, InterruptedPresolveLeavesTheModelAsLoaded) {
  const Case k = cases()[1];
  EnvModel em;
  ASSERT_EQ(load(em.model, k), 0);
  int calls = 0;
  auto stop = [](KXmodel, int loc, void *data) -> int {
    if (loc != KX_LOC_PRESOLVE) return 0;
    ++*static_cast<int *>(data);
    return 1;
  };
  ASSERT_EQ(KXsetCallback(em.model, stop, &calls), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), KXERR_USER_INTERRUPT);
  EXPECT_GE(calls, 1);
  ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
  std::vector<double> b(3);
  ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(b, k.b);
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  const Outcome off = run(k, 0, nullptr);
  double obj = 0;
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  EXPECT_NEAR(obj, off.obj, 1e-9);
  const Kkt kkt = check_solution(em.model);
  EXPECT_EQ(kkt.basic, 3);
}

// A basis loaded into the model is carried through presolve into the reduced model:
// starting from the optimal basis of an earlier solve takes (almost) no iterations,
// and solving the same model twice reuses the kept reduced model.
TEST(Presolve, LoadedBasisIsCarriedThroughPresolve) {
  for (const char *file : {"afiro.mps", "sc50b.mps"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
    EnvModel a;
    ASSERT_EQ(KXreadMPSFile(a.model, path.c_str(), 1), 0);
    int status = -1, iters = -1;
    ASSERT_EQ(KXoptimize(a.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0, obj2 = 0;
    ASSERT_EQ(KXgetObjective(a.model, &obj), 0);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetDimensions(a.model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr), 0);
    std::vector<int> cs(n), rs(m);
    ASSERT_EQ(KXgetBasis(a.model, cs.data(), rs.data()), 0);

    ASSERT_EQ(KXoptimize(a.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(KXgetObjective(a.model, &obj2), 0);
    EXPECT_NEAR(obj2, obj, 1e-9 * (1 + std::fabs(obj)));

    EnvModel b;
    ASSERT_EQ(KXreadMPSFile(b.model, path.c_str(), 1), 0);
    ASSERT_EQ(KXloadBasis(b.model, cs.data(), rs.data()), 0);
    ASSERT_EQ(KXoptimize(b.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetObjective(b.model, &obj2), 0);
    EXPECT_NEAR(obj2, obj, 1e-9 * (1 + std::fabs(obj)));
    ASSERT_EQ(KXgetInfo(b.model, KX_IINFO_SIM_ITER, &iters), 0);
    EXPECT_LE(iters, 2);
    const Kkt k = check_solution(b.model);
    EXPECT_LE(k.pinf, 1e-7);
    EXPECT_LE(k.dinf, 1e-7);
    EXPECT_EQ(k.basic, m);
  }
}

// While presolve runs the callback sees its progress: one more pass per report, a
// known pass code, the sizes after the pass; outside presolve the items are not there.
TEST(Presolve, ProgressItemsAtThePresolveLocation) {
  struct Seen {
    std::vector<std::vector<int>> items;
    int rc = 0;
  } seen;
  auto cb = [](KXmodel m, int loc, void *data) -> int {
    if (loc != KX_LOC_PRESOLVE) return 0;
    Seen *s = static_cast<Seen *>(data);
    std::vector<int> v(6, -1);
    for (int q = 0; q < 6; ++q) s->rc |= KXgetCallbackInfo(m, loc, KX_IINFO_PRE_PASS + q, &v[q]);
    s->items.push_back(v);
    return 0;
  };
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/afiro.mps";
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 1), 0);
  int n = 0, rows = 0;
  ASSERT_EQ(KXgetDimensions(em.model, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(KXsetCallback(em.model, cb, &seen), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(seen.rc, 0);
  ASSERT_GE(seen.items.size(), 1u);
  EXPECT_EQ(seen.items[0][0], 1);  // "ini"
  EXPECT_EQ(seen.items[0][1], 0);
  EXPECT_EQ(seen.items[0][2], rows);
  EXPECT_GE(seen.items[0][3], n);  // slack columns added
  for (size_t t = 0; t < seen.items.size(); ++t) {
    const std::vector<int> &v = seen.items[t];
    EXPECT_EQ(v[0], static_cast<int>(t) + 1);
    EXPECT_TRUE(v[1] == 0 || v[1] == 2 || v[1] == 4 || v[1] == 8 || v[1] == 16 || v[1] == 32 ||
                v[1] == 64);
    EXPECT_GT(v[4], 0);
    EXPECT_EQ(v[5], 0);
    if (t > 0) {
      EXPECT_LE(v[2], seen.items[t - 1][2]);
    }
  }
  int v = 0;
  EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_PRESOLVE, KX_IINFO_PRE_PASS, &v),
            KXERR_INFORMATION_NOT_AVAILABLE);
}
