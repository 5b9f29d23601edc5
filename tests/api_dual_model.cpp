// The explicit dual model: its shape for hand-checked models, names (whole, however
// long, and made up for unnamed columns), and, over a table of small LPs with every
// row type and bound kind in both senses, a dual whose optimum is the primal's; the
// KX_IPARAM_PROB_TO_SOLVE 2 road gives the primal's optimum and a primal basis; the
// dual MPS file reads back as the dual.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

struct Data {
  int sense = 0;
  std::vector<double> c, b, l, u;
  std::string types;
  std::vector<int> starts, idx;
  std::vector<double> vals;
};

Data data_of(KXmodel m) {
  int n = 0, rows = 0, nnz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  Data d;
  d.c.resize(n);
  d.b.resize(rows);
  d.l.resize(n);
  d.u.resize(n);
  d.types.assign(rows + 1, '\0');
  d.starts.resize(n + 1);
  d.idx.resize(nnz + 1);
  d.vals.resize(nnz + 1);
  double k = 0.0;
  std::vector<int> lens(n + 1);
  EXPECT_EQ(KXgetLPData(m, &d.sense, &k, d.c.data(), d.b.data(), &d.types[0], d.starts.data(),
                        lens.data(), d.vals.data(), d.idx.data(), d.l.data(), d.u.data()),
            0);
  d.types.resize(rows);
  return d;
}

std::string column_name(KXmodel m, int j) {
  std::vector<char> buf(1024, '\0');
  EXPECT_EQ(KXgetVariableNamej(m, j, buf.data()), 0);
  return buf.data();
}
std::string row_name(KXmodel m, int i) {
  std::vector<char> buf(1024, '\0');
  EXPECT_EQ(KXgetConstraintNamei(m, i, buf.data()), 0);
  return buf.data();
}

TEST(DualModel, ShapeOfSmallModels) {
  Session s;
  // min x1 + x2, x1 + x2 >= 2, x >= 0  ->  max 2y, y <= 1 twice, y >= 0.
  Lp p;
  p.c = {1, 1};
  p.b = {2};
  p.types = "G";
  p.a = {{1, 1}};
  p.l = {0, 0};
  p.u = {kInf, kInf};
  ASSERT_EQ(load(s.model, p), 0);
  KXmodel d = s.fresh();
  ASSERT_EQ(KXgetDualModel(s.model, d), 0);
  Data dd = data_of(d);
  EXPECT_EQ(dd.sense, KX_MAX);
  EXPECT_EQ(dd.c, std::vector<double>({2}));
  EXPECT_EQ(dd.b, std::vector<double>({1, 1}));
  EXPECT_EQ(dd.types, "LL");
  EXPECT_EQ(dd.l, std::vector<double>({0}));
  EXPECT_GE(dd.u[0], kInf);
  // A dual model that is loaded already is refused by the loader.
  EXPECT_EQ(KXgetDualModel(s.model, d), 2030);
  KXdeleteModel(&d);

  // A column in [1, 4] brings YL (cost 1, [0, inf]) and YU (cost 4, [-inf, 0]) and an
  // equality row; maximising mirrors the bounds and exchanges 'L' and 'G'.
  for (int sense : {KX_MIN, KX_MAX}) {
    Session t;
    Lp q;
    q.sense = sense;
    q.c = {1, 2};
    q.b = {3};
    q.types = "L";
    q.a = {{1, 1}};
    q.l = {1, 0};
    q.u = {4, kInf};
    ASSERT_EQ(load(t.model, q), 0);
    KXmodel e = t.fresh();
    ASSERT_EQ(KXgetDualModel(t.model, e), 0);
    Data de = data_of(e);
    EXPECT_EQ(de.sense, -sense);
    EXPECT_EQ(de.c, std::vector<double>({3, 1, 4}));
    EXPECT_EQ(de.types, sense == KX_MIN ? "EL" : "EG");
    ASSERT_EQ(de.l.size(), 3u);
    EXPECT_EQ(de.l[0], sense == KX_MIN ? -kInf : 0.0);
    EXPECT_EQ(de.u[0], sense == KX_MIN ? 0.0 : kInf);
    EXPECT_EQ(de.l[1], sense == KX_MIN ? 0.0 : -kInf);
    EXPECT_EQ(de.u[1], sense == KX_MIN ? kInf : 0.0);
    EXPECT_EQ(de.l[2], sense == KX_MIN ? -kInf : 0.0);
    EXPECT_EQ(de.u[2], sense == KX_MIN ? 0.0 : kInf);
    KXdeleteModel(&e);
  }
  KXmodel none = s.fresh();
  EXPECT_EQ(KXgetDualModel(nullptr, none), KXERR_ILLEGAL_NULL_POINTER);
  KXmodel unloaded = s.fresh();
  EXPECT_EQ(KXgetDualModel(unloaded, none), KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&none);
  KXdeleteModel(&unloaded);
}

TEST(DualModel, NamesAreTakenWhole) {
  Session s;
  Lp p = random_lp(5, "LG", 4, KX_MIN, 0.0, 5);  // column 3 has bounds [-2, 6]
  ASSERT_EQ(load(s.model, p), 0);
  const std::string longName(200, 'c');
  char r0[] = "first_row", r1[] = "second_row";
  char *rows[] = {r0, r1};
  ASSERT_EQ(KXloadNameData(s.model, "title", nullptr, nullptr, nullptr, nullptr, rows, nullptr,
                           nullptr),
            0);
  KXmodel d = s.fresh();
  ASSERT_EQ(KXgetDualModel(s.model, d), 0);
  EXPECT_EQ(column_name(d, 0), "first_row");
  EXPECT_EQ(column_name(d, 1), "second_row");
  int n = 0;
  KXgetDimensions(d, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  bool found = false;
  for (int j = 2; j < n; ++j) found |= column_name(d, j) == "YL_X0000003";
  EXPECT_TRUE(found);
  KXdeleteModel(&d);

  // Column names longer than any fixed buffer survive in the dual's rows and bound
  // columns.
  std::vector<std::string> names = {longName, "b", "c", longName + "d"};
  std::vector<char *> vp;
  for (auto &x : names) vp.push_back(&x[0]);
  ASSERT_EQ(KXloadNameData(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           vp.data(), nullptr),
            0);
  d = s.fresh();
  ASSERT_EQ(KXgetDualModel(s.model, d), 0);
  EXPECT_EQ(row_name(d, 3), longName + "d");
  EXPECT_EQ(row_name(d, 0), longName);
  found = false;
  KXgetDimensions(d, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  for (int j = 2; j < n; ++j) found |= column_name(d, j) == "YU_" + longName + "d";
  EXPECT_TRUE(found);
  KXdeleteModel(&d);
}

using Case = RandomLpCase;

class DualOptimum : public ::testing::TestWithParam<Case> {};

TEST_P(DualOptimum, DualAndDualRoadReachThePrimalOptimum) {
  const Case cs = GetParam();
  Lp p = random_lp(cs.seed, cs.types, cs.n, cs.sense, 0.0, cs.kindOffset);
  Session s;
  const double primal = optimum(s, p);
  ASSERT_FALSE(std::isnan(primal));

  // The dual model.
  ASSERT_EQ(load(s.model, p), 0);
  KXmodel d = s.fresh();
  ASSERT_EQ(KXgetDualModel(s.model, d), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(d, KX_METHOD_PRIMAL_SIMPLEX, primal, 1e-7));
  int dualIters = -1;
  ASSERT_EQ(KXgetInfo(d, KX_IINFO_SIM_ITER, &dualIters), 0);
  KXdeleteModel(&d);

  // After a primal solve the dual starts from the basis made from the primal's,
  // which is optimal already.
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    KXmodel w = s.fresh();
    ASSERT_EQ(KXgetDualModel(s.model, w), 0);
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(w, method, primal, 1e-7));
    int iters = -1;
    ASSERT_EQ(KXgetInfo(w, KX_IINFO_SIM_ITER, &iters), 0);
    EXPECT_EQ(iters, 0) << "method " << method;
    KXdeleteModel(&w);
  }

  // The road through the dual, with each simplex method.
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    KXmodel r = s.fresh();
    ASSERT_EQ(load(r, p), 0);
    ASSERT_EQ(KXsetModelIntParameter(r, KX_IPARAM_PROB_TO_SOLVE, 2), 0);
    status = 0;
    ASSERT_EQ(KXoptimize(r, method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(r, &obj), 0);
    EXPECT_NEAR(obj, primal, 1e-7 * (1.0 + std::fabs(primal)));
    std::vector<int> cst(p.cols()), rst(p.rows());
    ASSERT_EQ(KXgetBasis(r, cst.data(), rst.data()), 0);
    int basic = 0;
    for (int v : cst) basic += v >= 0;
    for (int v : rst) basic += v >= 0;
    EXPECT_EQ(basic, p.rows());
    // The primal basis made from the dual's is optimal: the primal solve that ends
    // the road adds no iterations to those of the dual.
    if (method == KX_METHOD_PRIMAL_SIMPLEX) {
      int iters = -1;
      ASSERT_EQ(KXgetInfo(r, KX_IINFO_SIM_ITER, &iters), 0);
      EXPECT_EQ(iters, dualIters);
    }
    int prob = 0;
    ASSERT_EQ(KXgetModelIntParameter(r, KX_IPARAM_PROB_TO_SOLVE, &prob), 0);
    EXPECT_EQ(prob, 2);
    KXdeleteModel(&r);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, DualOptimum,
    ::testing::Values(Case{101, "LGE", 6, KX_MIN, 0}, Case{102, "GGLE", 7, KX_MAX, 3},
                      Case{103, "ELGLN", 11, KX_MIN, 5}, Case{104, "LLGE", 11, KX_MAX, 1},
                      Case{105, "GEGL", 9, KX_MIN, 7}, Case{106, "LGNEL", 8, KX_MAX, 2},
                      Case{107, "EEGL", 6, KX_MIN, 9}, Case{108, "GLGLG", 11, KX_MAX, 4}),
    [](const ::testing::TestParamInfo<Case> &info) {
      return "seed" + std::to_string(info.param.seed);
    });

TEST(DualModel, RoadReportsAnInfeasibleOrUnboundedPrimal) {
  Session s;
  // min -x, x - y <= 1, x, y >= 0: unbounded; its dual is infeasible.
  Lp p;
  p.c = {-1, 0};
  p.b = {1};
  p.types = "L";
  p.a = {{1, -1}};
  p.l = {0, 0};
  p.u = {kInf, kInf};
  ASSERT_EQ(load(s.model, p), 0);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_PROB_TO_SOLVE, 2), 0);
  int status = 0;
  const int rc = KXoptimize(s.model, KX_METHOD_PRIMAL_SIMPLEX, &status);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;

  // x1 + x2 <= -1 with x >= 0 is infeasible; its dual is unbounded.
  Session t;
  Lp q;
  q.c = {1, 1};
  q.b = {-1};
  q.types = "L";
  q.a = {{1, 1}};
  q.l = {0, 0};
  q.u = {kInf, kInf};
  ASSERT_EQ(load(t.model, q), 0);
  ASSERT_EQ(KXsetModelIntParameter(t.model, KX_IPARAM_PROB_TO_SOLVE, 2), 0);
  status = 0;
  EXPECT_EQ(KXoptimize(t.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB) << status;
}

TEST(DualModel, DualMpsFileReadsBackAsTheDual) {
  Session s;
  Lp p = random_lp(111, "LGEL", 7, KX_MIN, 0.0, 2);
  const double primal = optimum(s, p);
  ASSERT_FALSE(std::isnan(primal));
  ASSERT_EQ(load(s.model, p), 0);
  const std::string file = ::testing::TempDir() + "kavor_dual_" + std::to_string(getpid()) + ".mps";
  // The dual of a minimising primal maximises; the file holds it as a minimisation
  // with flipped costs (the writer's default objective style), so its minimum is the
  // negated primal optimum.
  ASSERT_EQ(KXwriteDualMPSFile(s.model, file.c_str(), 0, KX_MAX), 0);
  KXmodel r = s.fresh();
  ASSERT_EQ(KXreadMPSFile(r, file.c_str(), 0), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(r, KX_METHOD_DUAL_SIMPLEX, -primal, 1e-7));
  KXdeleteModel(&r);
  if (!::testing::Test::HasFailure()) std::remove(file.c_str());
}

}  // namespace

namespace {

TEST(DualModel, RoadFailsWhenTheDualEndsInAStatusWithoutPrimalMeaning) {
  // The dual model inherits the cutoff; it stops there (status 10, no error), which
  // says nothing about the primal: the road reports an error, not a success.
  basis_test::Session s;
  Lp p = basis_test::random_lp(108, "GLGLG", 11, KX_MAX, 0.0, 4);
  ASSERT_EQ(basis_test::load(s.model, p), 0);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_PROB_TO_SOLVE, 2), 0);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(s.model, KX_DPARAM_SOLVER_CUTOFFVAL, -1e6), 0);
  int status = 0;
  EXPECT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), KXERR_NUMERICAL_INSTABILITY);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  int prob = 0;
  ASSERT_EQ(KXgetModelIntParameter(s.model, KX_IPARAM_PROB_TO_SOLVE, &prob), 0);
  EXPECT_EQ(prob, 2);
}

}  // namespace
