// The quadratic sub-model builder: the slack elimination and its recovery, the set
// reformulation, the block-size limit, the classes of a cone row, and the
// doubly-nonnegative bound as a valid lower bound on small box QPs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "global/dnn.h"
#include "global/qp_linearize.h"
#include "global/qp_sub.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct Env {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  KXmodel sub = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
  }
  ~Env() {
    if (sub) KXdeleteModel(&sub);
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
};

// Columns given by their (row, value) entries.
int load(KXmodel m, int rows, const std::vector<std::vector<std::pair<int, double>>> &cols,
         const std::vector<double> &c, const std::vector<double> &l, const std::vector<double> &u,
         const std::vector<double> &b, const std::string &types) {
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (const auto &col : cols) {
    for (const auto &e : col) {
      idx.push_back(e.first);
      val.push_back(e.second);
    }
    beg.push_back(static_cast<int>(idx.size()));
  }
  return KXloadLPData(m, rows, static_cast<int>(cols.size()), KX_MIN, 0.0, c.data(), b.data(), types.c_str(),
                      static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data());
}

int load_terms(KXmodel m, const std::vector<QsubEntry> &t) {
  std::vector<int> r, i, j;
  std::vector<double> q;
  for (const QsubEntry &e : t) {
    r.push_back(e.row);
    i.push_back(e.i);
    j.push_back(e.j);
    q.push_back(e.q);
  }
  return KXloadQCData(m, static_cast<int>(r.size()), r.data(), i.data(), j.data(), q.data());
}

// min x^2 - 3x  s.t.  x + s = 5 with a free-standing slack s >= 0.
TEST(QpSubmodel, SlackEliminationAndRecovery) {
  Env e;
  ASSERT_EQ(load(e.model, 1, {{{0, 1.0}}, {{0, 1.0}}}, {-3.0, 0.0}, {0.0, 0.0}, {1e30, 1e30}, {5.0}, "E"), 0);
  ASSERT_EQ(load_terms(e.model, {{-1, 0, 0, 2.0}}), 0);
  int cls = -1;
  ASSERT_EQ(gopquadsub(&e.sub, e.model, &cls), 0);
  EXPECT_EQ(cls, QSUB_CLASS_CONVEX);
  ASSERT_NE(e.sub, nullptr);
  // The row is x <= 5 and the slack no row's member.
  EXPECT_EQ(e.sub->pachConTypes[0], 'L');
  EXPECT_EQ(e.sub->padB[0], 5.0);
  const int slackLen = e.sub->panAcols ? e.sub->panAcols[1] : e.sub->paiAcols[2] - e.sub->paiAcols[1];
  EXPECT_EQ(slackLen, 0);
  ASSERT_EQ(e.model->nQsubElim, 1);
  double x[] = {1.5, -7.0};
  ASSERT_EQ(gop_qsub_recover_eliminated(e.sub, e.model, x), 0);
  EXPECT_DOUBLE_EQ(x[1], 3.5);
}

// A type-2 set of three members gives two binaries, three linking rows and z0 + z1 <= 1.
TEST(QpSubmodel, TypeTwoSetOfThreeMembers) {
  Env e;
  ASSERT_EQ(load(e.model, 1, {{{0, 1.0}}, {{0, 1.0}}, {{0, 1.0}}}, {0.0, 0.0, 0.0}, {0, 0, 0}, {4, 2, 3}, {6.0},
                 "L"),
            0);
  ASSERT_EQ(load_terms(e.model, {{-1, 0, 0, 2.0}, {-1, 1, 1, 2.0}, {-1, 2, 2, 2.0}}), 0);
  const char type[] = {2, 0};
  const int beg[] = {0, 3}, members[] = {0, 1, 2};
  ASSERT_EQ(KXloadSETSData(e.model, 1, type, nullptr, beg, members), 0);
  int rows = 0, cols = 0, nnz = 0;
  gop_qsub_size_reform(e.model, &rows, &cols, &nnz);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(nnz, 9);
  int cls = -1;
  ASSERT_EQ(gopquadsub(&e.sub, e.model, &cls), 0);
  ASSERT_NE(e.sub, nullptr);
  ASSERT_EQ(e.sub->nVars, 5);
  ASSERT_EQ(e.sub->nCons, 5);
  EXPECT_EQ(e.sub->pachVarTypes[3], 'B');
  EXPECT_EQ(e.sub->pachVarTypes[4], 'B');
  // Rows x0 <= 4 z0, x1 <= 4 z0 + 3 z1, x2 <= 3 z1 and z0 + z1 <= 1.
  EXPECT_EQ(e.sub->pachConTypes[4], 'L');
  EXPECT_EQ(e.sub->padB[4], 1.0);
  int n = 0, idx[8];
  double v[8];
  char t;
  double rhs;
  ASSERT_EQ(KXgetLPConstraintDatai(e.sub, 2, &t, &rhs, &n, idx, v), 0);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(KXgetLPConstraintDatai(e.sub, 4, &t, &rhs, &n, idx, v), 0);
  EXPECT_EQ(n, 2);
}

TEST(QpSubmodel, BlockOverTwoHundredColumnsHasNoSubmodel) {
  Env e;
  const int n = 201;
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  ASSERT_EQ(load(e.model, 0, cols, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
                 std::vector<double>(n, 1.0), {}, ""),
            0);
  std::vector<QsubEntry> t;
  for (int j = 0; j + 1 < n; ++j) t.push_back({-1, j, j + 1, 1.0});
  ASSERT_EQ(load_terms(e.model, t), 0);
  int cls = -1;
  EXPECT_EQ(gopquadsub(&e.sub, e.model, &cls), 0);
  EXPECT_EQ(cls, QSUB_CLASS_OTHER);
  EXPECT_EQ(e.sub, nullptr);
}

// 0.5*(x1^2 + x2^2 - x3^2) <= b with x3 >= 0: a cone for b = 0, no class for b = 1.
TEST(QpSubmodel, ConeRowClassByRightHandSide) {
  for (const double b : {0.0, 1.0}) {
    SCOPED_TRACE(b);
    Env e;
    ASSERT_EQ(load(e.model, 1, {{}, {}, {}}, {1.0, 1.0, 1.0}, {0, 0, 0}, {5, 5, 5}, {b}, "L"), 0);
    ASSERT_EQ(load_terms(e.model, {{0, 0, 0, 1.0}, {0, 1, 1, 1.0}, {0, 2, 2, -1.0}}), 0);
    int cls = -1;
    ASSERT_EQ(gopquadsub(&e.sub, e.model, &cls), 0);
    EXPECT_EQ(cls, b == 0.0 ? QSUB_CLASS_CONIC : QSUB_CLASS_OTHER);
    if (b != 0.0) continue;
    ASSERT_NE(e.sub, nullptr);
    ASSERT_EQ(e.sub->nCones, 1);
    EXPECT_EQ(e.sub->pachConeTypes[0], 'Q');
    EXPECT_EQ(e.sub->nQCnnz, 0);
    // The head is the column of the negative eigenvalue, the copy of x3.
    const int head = e.sub->paiConecols[e.sub->paiConebegcone[0]];
    EXPECT_GE(head, 3);
    EXPECT_EQ(e.sub->padL[head], 0.0);
    EXPECT_EQ(e.sub->padU[head], 5.0);
    EXPECT_EQ(e.sub->nQsubFreeHeads, 0);
  }
}

// The bound of the root node of min c'x + 0.5 x'Qx on [0, 1]^n is at most the
// minimum over the grid of points, and not far below it for these small cases.
TEST(QpSubmodel, DoublyNonnegativeBoundIsValid) {
  struct Case {
    std::vector<double> c;
    std::vector<QsubEntry> q;
  };
  const std::vector<Case> cases = {
      {{0.5, 0.0}, {{-1, 0, 0, -2.0}, {-1, 1, 1, -4.0}, {-1, 0, 1, 1.0}}},
      {{-1.0, 1.0}, {{-1, 0, 1, 3.0}}},
      {{0.0, -1.0, 0.5}, {{-1, 0, 0, 1.0}, {-1, 1, 2, -2.0}, {-1, 0, 2, 1.5}}},
      {{1.0, 1.0}, {{-1, 0, 0, 2.0}, {-1, 1, 1, 2.0}}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const Case &cs = cases[k];
    const int n = static_cast<int>(cs.c.size());
    DnnData d;
    d.n = n;
    d.c = cs.c;
    for (const QsubEntry &t : cs.q) {
      d.qi.push_back(t.i);
      d.qj.push_back(t.j);
      d.qv.push_back(t.q);
    }
    d.colBeg.assign(n, 0);
    d.colLen.assign(n, 0);
    DnnNode node;
    node.n = n;
    node.lo.assign(n, 0.0);
    node.up.assign(n, 1.0);
    double bound = 0.0;
    std::vector<double> point;
    int col = -1, has = 0, iters = 0;
    ASSERT_EQ(dnn_node_bound(nullptr, d, 1e30, node, &bound, point, &col, &has, &iters), 0);
    ASSERT_EQ(has, 1);
    double best = 1e30;
    const int steps = 20;
    std::vector<int> g(n, 0);
    for (;;) {
      double f = 0.0;
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = static_cast<double>(g[j]) / steps;
      for (int j = 0; j < n; ++j) f += cs.c[j] * x[j];
      for (const QsubEntry &t : cs.q) f += t.i == t.j ? 0.5 * t.q * x[t.i] * x[t.i] : t.q * x[t.i] * x[t.j];
      best = std::min(best, f);
      int j = 0;
      while (j < n && ++g[j] > steps) g[j++] = 0;
      if (j == n) break;
    }
    EXPECT_LE(bound, best + 1e-6);
    EXPECT_GE(bound, best - 0.5);
  }
}

// min 3*b*y + 0.5*4*b^2 with b binary and y in [-2, 3]: w = b*y in [-2, 3] with the
// four McCormick rows, and the square of b becomes 2*b.
TEST(QpSubmodel, LinearisedProductsOfBinaries) {
  Env e;
  ASSERT_EQ(load(e.model, 0, {{}, {}}, {1.0, 0.0}, {0.0, -2.0}, {1.0, 3.0}, {}, ""), 0);
  ASSERT_EQ(KXloadVarType(e.model, "BC"), 0);
  ASSERT_EQ(load_terms(e.model, {{-1, 0, 1, 3.0}, {-1, 0, 0, 4.0}}), 0);
  ASSERT_EQ(gop_quad_linearize_submodel(e.model, &e.sub), 0);
  ASSERT_NE(e.sub, nullptr);
  ASSERT_EQ(e.sub->nVars, 3);
  EXPECT_EQ(e.sub->nCons, 4);
  EXPECT_EQ(e.sub->nQCnnz, 0);
  EXPECT_EQ(e.sub->padL[2], -2.0);
  EXPECT_EQ(e.sub->padU[2], 3.0);
  EXPECT_EQ(e.sub->padC[0], 3.0);
  EXPECT_EQ(e.sub->padC[2], 3.0);
  // Every McCormick row holds at each vertex (b, y, b*y).
  for (const double b : {0.0, 1.0})
    for (const double y : {-2.0, 3.0}) {
      const double x[] = {b, y, b * y};
      for (int i = 0; i < 4; ++i) {
        int n = 0, idx[3];
        double v[3], rhs;
        char t;
        ASSERT_EQ(KXgetLPConstraintDatai(e.sub, i, &t, &rhs, &n, idx, v), 0);
        double act = 0.0;
        for (int k = 0; k < n; ++k) act += v[k] * x[idx[k]];
        EXPECT_EQ(t, 'L');
        EXPECT_LE(act, rhs + 1e-12) << "row " << i << " at b = " << b << ", y = " << y;
      }
    }
}

// The branch and bound takes only complementarity rows x_i*x_j = 0 (one off-diagonal
// term, type 'E', right-hand side 0, no linear entry, lower bounds 0); anything else is
// refused with 2029 before the model changes.
TEST(QpSubmodel, DoublyNonnegativeBranchAndBoundRefusesOtherRows) {
  struct Case {
    const char *name;
    std::string type;
    double rhs, lower, linear;
    bool secondTerm;
  };
  const std::vector<Case> cases = {
      {"two terms", "E", 0.0, 0.0, 0.0, true},  {"inequality", "L", 0.0, 0.0, 0.0, false},
      {"nonzero rhs", "E", 1.0, 0.0, 0.0, false}, {"lower bound 1", "E", 0.0, 1.0, 0.0, false},
      {"linear entry", "E", 0.0, 0.0, 2.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Env e;
    std::vector<std::vector<std::pair<int, double>>> cols = {{}, {}};
    if (c.linear != 0.0) cols[0].push_back({0, c.linear});
    ASSERT_EQ(load(e.model, 1, cols, {-1.0, -1.0}, {c.lower, 0.0}, {2.0, 2.0}, {c.rhs}, c.type), 0);
    std::vector<QsubEntry> t = {{-1, 0, 0, -2.0}, {0, 0, 1, 1.0}};
    if (c.secondTerm) t.push_back({0, 1, 1, 1.0});
    ASSERT_EQ(load_terms(e.model, t), 0);
    EXPECT_EQ(dnn_bnb_solve(e.model, nullptr), 2029);
    EXPECT_EQ(e.model->pGopSolution, nullptr);
    EXPECT_EQ(e.model->padL[0], c.lower);
    EXPECT_EQ(e.model->padU[1], 2.0);
  }
}

// min x1^2 - 2x1 - 1.5x2  s.t.  x1*x2 = 0 on [0, 1]^2: -1.5 at (0, 1); the run leaves
// the model's bounds and start point as they were.
TEST(QpSubmodel, DoublyNonnegativeBranchAndBoundRestoresTheModel) {
  Env e;
  ASSERT_EQ(load(e.model, 1, {{}, {}}, {-2.0, -1.5}, {0.0, 0.0}, {1.0, 1.0}, {0.0}, "E"), 0);
  ASSERT_EQ(load_terms(e.model, {{-1, 0, 0, 2.0}, {0, 0, 1, 1.0}}), 0);
  const double start[] = {0.9, 0.1};
  ASSERT_EQ(KXloadVarStartPoint(e.model, start), 0);
  ASSERT_EQ(dnn_bnb_solve(e.model, nullptr), 0);
  ASSERT_NE(e.model->pGopSolution, nullptr);
  EXPECT_EQ(e.model->pGopSolution->nGopStatus, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(e.model->pGopSolution->dObj, -1.5, 1e-6);
  EXPECT_LE(e.model->pGopSolution->dBestBound, -1.5 + 1e-6);
  EXPECT_NEAR(e.model->pGopSolution->padX[1], 1.0, 1e-6);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(e.model->padL[j], 0.0);
    EXPECT_EQ(e.model->padU[j], 1.0);
    EXPECT_EQ(e.model->padVarStartPoint[j], start[j]);
  }
}

TEST(QpSubmodel, NegativeNodeLowerValueIsRefused) {
  DnnData d;
  d.n = 1;
  d.c = {1.0};
  d.colBeg = {0};
  d.colLen = {0};
  DnnNode node;
  node.n = 1;
  node.lo = {-1.0};
  node.up = {1.0};
  double bound = 0.0;
  std::vector<double> point;
  int col = -1, has = 0, iters = 0;
  EXPECT_EQ(dnn_node_bound(nullptr, d, 1e30, node, &bound, point, &col, &has, &iters), 2029);
  EXPECT_EQ(has, 0);
}

}  // namespace

namespace {

int no_function(KXmodel, void *, int, double *, int, double, double *, void *) { return 1; }
int no_gradient(KXmodel, void *, int, double *, double *, double *, int, int, int *, double *) { return 1; }
int no_hessian(KXmodel, void *, int, double *, double *, double *, double *, int, int, int *, double *) {
  return 1;
}

}  // namespace

// The sub-model takes the model's function, gradient and Hessian callbacks with their
// data, and counts as a model with nonlinear data although it has no instruction list.
TEST(QpSubmodel, SubmodelInheritsCallbacksAndTheNonlinearFlag) {
  Env e;
  ASSERT_EQ(load(e.model, 1, {{{0, 1.0}}, {{0, 1.0}}}, {-3.0, 0.0}, {0.0, 0.0}, {1e30, 1e30}, {5.0}, "E"), 0);
  ASSERT_EQ(load_terms(e.model, {{-1, 0, 0, 2.0}}), 0);
  int fData = 0, gData = 0, hData = 0;
  ASSERT_EQ(KXsetFuncalc(e.model, no_function, &fData), 0);
  ASSERT_EQ(KXsetGradcalc(e.model, no_gradient, &gData, -1, nullptr), 0);
  ASSERT_EQ(KXsetHessdccalc(e.model, no_hessian, &hData), 0);
  int cls = -1;
  ASSERT_EQ(gopquadsub(&e.sub, e.model, &cls), 0);
  ASSERT_NE(e.sub, nullptr);
  EXPECT_EQ(e.sub->nInstructLoaded, 1);
  EXPECT_EQ(e.sub->pInstructList, nullptr);
  EXPECT_EQ(e.sub->pfFuncalc, e.model->pfFuncalc);
  EXPECT_EQ(e.sub->pvFuncalcData, &fData);
  EXPECT_EQ(e.sub->pfFuncEval, e.model->pfFuncEval);
  EXPECT_EQ(e.sub->pvFuncEvalData, e.model->pvFuncEvalData);
  EXPECT_EQ(e.sub->pfGradcalc, e.model->pfGradcalc);
  EXPECT_EQ(e.sub->pvGradData, &gData);
  EXPECT_EQ(e.sub->pfHessdc, e.model->pfHessdc);
  EXPECT_EQ(e.sub->pvHessData, &hData);
}

namespace {

// Eigenvalues and eigenvectors of a symmetric matrix by cyclic Jacobi rotations, as an
// independent reference: the projection onto the semidefinite cone keeps the positive
// eigenvalues.  A is n x n column-major.
std::vector<double> jacobi_psd_projection(int n, std::vector<double> A) {
  std::vector<double> V(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) V[i * n + i] = 1.0;
  auto a = [&](int i, int j) -> double & { return A[static_cast<size_t>(j) * n + i]; };
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) off += a(i, j) * a(i, j);
    if (off < 1e-30) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (std::fabs(a(p, q)) < 1e-300) continue;
        const double theta = 0.5 * (a(q, q) - a(p, p)) / a(p, q);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = a(k, p), akq = a(k, q);
          a(k, p) = c * akp - s * akq;
          a(k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a(p, k), aqk = a(q, k);
          a(p, k) = c * apk - s * aqk;
          a(q, k) = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = V[p * n + k], vkq = V[q * n + k];
          V[p * n + k] = c * vkp - s * vkq;
          V[q * n + k] = s * vkp + c * vkq;
        }
      }
  }
  std::vector<double> P(static_cast<size_t>(n) * n, 0.0);
  for (int k = 0; k < n; ++k) {
    const double lambda = a(k, k);
    if (lambda <= 0) continue;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) P[static_cast<size_t>(j) * n + i] += lambda * V[k * n + i] * V[k * n + j];
  }
  return P;
}

std::vector<double> symmetric_case(int n, unsigned seed) {
  std::vector<double> A(static_cast<size_t>(n) * n);
  unsigned s = seed;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) {
      s = s * 1103515245u + 12345u;
      const double v = static_cast<double>((s >> 8) % 2001) / 1000.0 - 1.0;
      A[static_cast<size_t>(j) * n + i] = A[static_cast<size_t>(i) * n + j] = v;
    }
  return A;
}

}  // namespace

// The projection of full symmetric matrices onto the semidefinite cone against the
// Jacobi reference; the face projection with the whole space as face is the same
// projection, and with a face of two orthonormal vectors it is V' Pi(V W V') V.
TEST(QpSubmodel, SemidefiniteProjectionsMatchAnEigenReference) {
  struct Case {
    const char *name;
    int n;
    std::vector<double> W;
  };
  std::vector<Case> cases = {{"1x1 negative", 1, {-2.0}},
                             {"definite", 2, {2.0, 1.0, 1.0, 3.0}},
                             {"indefinite", 2, {1.0, 2.0, 2.0, 1.0}},
                             {"negative definite", 3, {-1, 0, 0, 0, -2, 0, 0, 0, -3}}};
  for (unsigned seed : {1u, 7u, 42u}) cases.push_back({"random 6x6", 6, symmetric_case(6, seed)});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.n;
    const std::vector<double> ref = jacobi_psd_projection(n, c.W);
    std::vector<double> P(static_cast<size_t>(n) * n, 99.0), Z(static_cast<size_t>(n) * n, 99.0);
    ASSERT_EQ(dnn_project_psd(n, c.W.data(), P.data()), 0);
    std::vector<double> I(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) I[i * n + i] = 1.0;
    ASSERT_EQ(dnn_project_psd_face(n, n, c.W.data(), I.data(), Z.data()), 0);
    for (size_t k = 0; k < ref.size(); ++k) {
      EXPECT_NEAR(P[k], ref[k], 1e-10) << k;
      EXPECT_NEAR(Z[k], ref[k], 1e-10) << k;
    }
  }
  // A face spanned by e1 + e2 and e3 (normalised) in a 4-dimensional space.
  const int n = 4, r = 2;
  const std::vector<double> W = symmetric_case(n, 3);
  const double h = 1.0 / std::sqrt(2.0);
  const std::vector<double> V = {h, h, 0, 0, 0, 0, 1, 0};  // rows of length n
  std::vector<double> S(static_cast<size_t>(r) * r, 0.0);
  for (int a = 0; a < r; ++a)
    for (int b = 0; b < r; ++b)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) S[b * r + a] += V[a * n + i] * W[j * n + i] * V[b * n + j];
  const std::vector<double> PS = jacobi_psd_projection(r, S);
  std::vector<double> Z(static_cast<size_t>(n) * n, 99.0);
  ASSERT_EQ(dnn_project_psd_face(n, r, W.data(), V.data(), Z.data()), 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double want = 0.0;
      for (int a = 0; a < r; ++a)
        for (int b = 0; b < r; ++b) want += V[a * n + i] * PS[b * r + a] * V[b * n + j];
      EXPECT_NEAR(Z[j * n + i], want, 1e-10) << i << "," << j;
    }
}
