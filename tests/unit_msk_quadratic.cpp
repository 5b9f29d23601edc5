// Cone recognition of quadratic blocks and the quadratic evaluators that the
// nonlinear road registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "driver/ipm/cone_recog.h"
#include "driver/ipm/qp_path_eval.h"
#include "kavor.h"
#include "model/model.h"
#include "runtime/lmatrix.h"

namespace {

constexpr double kInf = 1e30;

struct Fixture {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  // Three columns x, y, z; row 0 holds linearEntry * x (0 means no linear entry).
  explicit Fixture(double linearEntry = 0.0, int nCons = 1, double rhs = 0.0) {
    int e = 0;
    env = KXcreateEnv(&e);
    m = KXcreateModel(env, &e);
    std::vector<double> c{1, 2, 3}, b(static_cast<size_t>(nCons), rhs), l(3, -kInf), u(3, kInf);
    std::string types(static_cast<size_t>(nCons), 'L');
    std::vector<int> beg{0, 0, 0, 0}, rows;
    std::vector<double> vals;
    if (linearEntry != 0.0) {
      rows.push_back(0);
      vals.push_back(linearEntry);
      beg = {0, 1, 1, 1};
    }
    EXPECT_EQ(KXloadLPData(m, nCons, 3, 1, 0.0, c.data(), b.data(), types.c_str(),
                           static_cast<int>(rows.size()), beg.data(), nullptr, vals.data(),
                           rows.data(), l.data(), u.data()),
              0);
  }
  ~Fixture() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  void terms(int row, const std::vector<std::vector<double>> &t) {
    std::vector<int> r, c1, c2;
    std::vector<double> q;
    for (const auto &e : t) {
      r.push_back(row);
      c1.push_back(static_cast<int>(e[0]));
      c2.push_back(static_cast<int>(e[1]));
      q.push_back(e[2]);
    }
    ASSERT_EQ(KXloadQCData(m, static_cast<int>(q.size()), r.data(), c1.data(), c2.data(),
                           q.data()),
              0);
  }
};

enum { X = 0, Y = 1, Z = 2 };

TEST(MskConeRecognition, ClassesOfBlocks) {
  struct Case {
    int row;
    double linear;
    std::vector<std::vector<double>> t;
    int cls;
  } cases[] = {
      {0, 0, {{X, X, 2}, {Y, Y, 1}, {Z, Z, -1}}, 4},
      {0, 0, {{X, X, 1}, {Y, Y, 1}, {Z, Z, -1}}, -4},
      {0, 0, {{X, X, 1}, {Y, Z, -2}}, 5},
      {0, 0, {{X, X, 4}, {Y, Z, -2}}, -5},
      {0, 0, {{Y, Z, -1}}, -5},
      {-1, 0, {{X, X, 1}, {Y, Y, 1}}, -1},
      {0, 1, {{X, X, 1}, {Y, Y, 1}}, -2},
      {0, 0, {{X, X, 1}, {Y, Z, 2}}, 0},             // positive cross term
      {-1, 0, {{X, X, 1}, {Y, Z, -2}}, 0},           // cross term in the objective
      {0, 1, {{X, X, 1}, {Y, Z, -2}}, 0},            // cross term beside linear entries
      {0, 0, {{X, X, 1}, {Y, Y, -1}, {Z, Z, -1}}, 0},  // two negative squares
      {0, 0, {{X, Y, -1}, {X, Z, -1}}, 0},           // two cross terms
  };
  for (const auto &cs : cases) {
    Fixture f(cs.linear);
    f.terms(cs.row, cs.t);
    opt_classify_qc_cones(f.m);
    ASSERT_EQ(f.m->nQCRows, 1);
    EXPECT_EQ(f.m->panQCConeClass[0], cs.cls) << cs.t.size() << " row " << cs.row;
    EXPECT_EQ(f.m->nQCConeRows, cs.cls != 0 ? 1 : -1);
    // A second call does nothing.
    f.m->panQCConeClass[0] = 99;
    opt_classify_qc_cones(f.m);
    EXPECT_EQ(f.m->panQCConeClass[0], 99);
  }
  Fixture f;
  opt_classify_qc_cones(f.m);
  EXPECT_EQ(f.m->nQCConeRows, -1);
}

TEST(MskQuadraticEvaluators, ValuesAndPartials) {
  // Objective x^2 + 2xy from the terms (x, x, 2) and (x, y, 2); row 0 is 3x + x^2 <= 5.
  Fixture f(3.0, 2, 5.0);
  const int rows[] = {-1, -1, 0}, c1[] = {X, X, X}, c2[] = {X, Y, X};
  const double q[] = {2, 2, 2};
  ASSERT_EQ(KXloadQCData(f.m, 3, rows, c1, c2, q), 0);
  ASSERT_EQ(opt_qp_build_structures(f.m), 0);
  ASSERT_NE(f.m->pNlpMat1, nullptr);
  ASSERT_NE(f.m->pNlpMat2, nullptr);
  ASSERT_NE(f.m->pNlpMat3, nullptr);
  double x[] = {1, 1, 0}, v = 0.0;
  ASSERT_EQ(opt_qp_funcalc(f.m, nullptr, -1, x, 0, 0.0, &v, nullptr), 0);
  EXPECT_DOUBLE_EQ(v, 3.0 + 1 + 2);  // quadratic 3 plus c'x
  double x2[] = {2, 0, 0};
  ASSERT_EQ(opt_qp_funcalc(f.m, nullptr, 0, x2, 0, 0.0, &v, nullptr), 0);
  EXPECT_DOUBLE_EQ(v, 6 + 4 - 5);
  testing::internal::CaptureStdout();
  ASSERT_EQ(opt_qp_funcalc(f.m, nullptr, 1, x2, 0, 0.0, &v, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("fault in QP funccalc 222"),
            std::string::npos);
  EXPECT_EQ(v, 0.0);
  int cols[] = {X, Y, Z};
  double l[] = {-kInf, -kInf, 4}, u[] = {kInf, kInf, 4}, g[3] = {9, 9, 9};
  ASSERT_EQ(opt_qp_gradcalc(f.m, nullptr, -1, x, l, u, 1, 3, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[X], 4 + 1);
  EXPECT_DOUBLE_EQ(g[Y], 2 + 2);
  EXPECT_DOUBLE_EQ(g[Z], 0.0);  // fixed column
  ASSERT_EQ(opt_qp_gradcalc(f.m, nullptr, 0, x2, l, u, 1, 3, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[X], 4 + 3);
  EXPECT_DOUBLE_EQ(g[Y], 0.0);
  // pNlpMat3 lists for each column the rows whose quadratic part holds it.
  const LMatrix *m3 = f.m->pNlpMat3;
  ASSERT_EQ(m3->begin[X + 1] - m3->begin[X], 2);
  EXPECT_EQ(m3->index[m3->begin[X]], -1);
  EXPECT_EQ(m3->index[m3->begin[X] + 1], 0);
}

// The evaluators' scratch grows with the column count: on a model wider than any
// evaluated before in this thread it is made in the call, and when that fails the call
// fails rather than giving the linear part alone or zero partials.
TEST(MskQuadraticEvaluators, ScratchThatCannotBeMadeFailsTheEvaluation) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const int n = 1 << 20;
  int e = 0;
  KXenv env = KXcreateEnv(&e);
  KXmodel m = KXcreateModel(env, &e);
  std::vector<double> c(n, 1.0), l(n, -kInf), u(n, kInf), x(n, 1.0), g(n, 9.0);
  std::vector<int> beg(n + 1, 0), cols{0, 1};
  ASSERT_EQ(KXloadLPData(m, 0, n, 1, 0.0, c.data(), nullptr, nullptr, 0, beg.data(), nullptr,
                         nullptr, nullptr, l.data(), u.data()),
            0);
  const int rows[] = {-1}, c1[] = {0}, c2[] = {1};
  const double q[] = {2};
  ASSERT_EQ(KXloadQCData(m, 1, rows, c1, c2, q), 0);
  ASSERT_EQ(opt_qp_build_structures(m), 0);
  double v = 0.0;
  testing::internal::CaptureStdout();
  {
    kxtest::AllocFailure fail(1);
    EXPECT_EQ(opt_qp_funcalc(m, nullptr, -1, x.data(), 0, 0.0, &v, nullptr),
              KXERR_NOT_ENOUGH_MEMORY);
  }
  (void)testing::internal::GetCapturedStdout();
  {
    kxtest::AllocFailure fail(1);
    EXPECT_EQ(opt_qp_gradcalc(m, nullptr, -1, x.data(), l.data(), u.data(), 1, 2, cols.data(),
                              g.data()),
              KXERR_NOT_ENOUGH_MEMORY);
  }
  // Made once the heap gives it: the objective sum(x) + 2xy and its partials.
  ASSERT_EQ(opt_qp_funcalc(m, nullptr, -1, x.data(), 0, 0.0, &v, nullptr), 0);
  EXPECT_DOUBLE_EQ(v, n + 2.0);
  ASSERT_EQ(opt_qp_gradcalc(m, nullptr, -1, x.data(), l.data(), u.data(), 1, 2, cols.data(),
                            g.data()),
            0);
  EXPECT_DOUBLE_EQ(g[0], 3.0);
  EXPECT_DOUBLE_EQ(g[1], 3.0);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
