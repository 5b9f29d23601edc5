// Shared pieces of the public-interface tests: an environment with one model, a model of
// a given environment, a fresh working folder for runs that write files, a test fixture
// whose model holds a one-row LP, and small linear models with a dense matrix loaded
// column-wise.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kavor.h"

struct EnvModel {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  EnvModel() {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
  }
  ~EnvModel() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  EnvModel(const EnvModel &) = delete;
  EnvModel &operator=(const EnvModel &) = delete;
};

// Whether an LP status meets the expected one; the dual method may give an unbounded
// verdict as "infeasible or unbounded".
inline bool lp_status_matches(int want, int got) {
  return got == want || (want == KX_STATUS_UNBOUNDED && got == KX_STATUS_INFORUNB);
}

// A model of the given environment for the life of the object.
struct ModelIn {
  KXmodel model = nullptr;
  explicit ModelIn(KXenv env) {
    int err = -1;
    model = KXcreateModel(env, &err);
  }
  ~ModelIn() {
    if (model) KXdeleteModel(&model);
  }
  ModelIn(const ModelIn &) = delete;
  ModelIn &operator=(const ModelIn &) = delete;
};

// A fresh folder under /tmp for the life of the object, removed with all it holds;
// unlike ScratchFolder it leaves the working folder alone and may hold folders.
struct ScratchDir {
  std::string dir;
  ScratchDir() {
    char tmpl[] = "/tmp/kavor_scratch_XXXXXX";
    const char *made = mkdtemp(tmpl);
    dir = made ? made : "";
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
};

// A fresh working folder for the life of the object: the files written there go with
// it, and the former working folder comes back.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/kavor_scratch_XXXXXX";
    if (const char *d = mkdtemp(name)) dir_ = d;
    if (getcwd(cwd_, sizeof cwd_) && !dir_.empty()) ok_ = chdir(dir_.c_str()) == 0;
  }
  ~ScratchFolder() {
    if (!ok_) return;
    if (DIR *d = opendir(".")) {
      while (const dirent *f = readdir(d))
        if (std::string(f->d_name) != "." && std::string(f->d_name) != "..") std::remove(f->d_name);
      closedir(d);
    }
    if (chdir(cwd_) == 0) (void)rmdir(dir_.c_str());
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  char cwd_[4096] = {};
  bool ok_ = false;
};

// An environment and one model holding  min x + 2y  s.t.  x + y <= 4,  x, y >= 0
// (loaded, not solved).
class OneRowLpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(model, nullptr);
    const double c[] = {1.0, 2.0};
    const double b[] = {4.0};
    const int starts[] = {0, 1, 2};
    const int rows[] = {0, 0};
    const double coef[] = {1.0, 1.0};
    ASSERT_EQ(KXloadLPData(model, 1, 2, KX_MIN, 0.0, c, b, "L", 2, starts, nullptr, coef, rows,
                           nullptr, nullptr),
              0);
  }
  EnvModel em;
  KXenv &env = em.env;
  KXmodel &model = em.model;
};

namespace kxtest {

// A linear model with a dense matrix.
struct DenseLp {
  int sense = KX_MIN;
  double objConst = 0.0;
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<std::vector<double>> a;  // a[row][column]
  int rows() const { return static_cast<int>(b.size()); }
  int cols() const { return static_cast<int>(c.size()); }
};

// A dense model from its parts: sense, costs, matrix rows, right-hand sides, row types
// and column bounds.
inline DenseLp dense_lp(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                        std::vector<double> b, const char *types, std::vector<double> l,
                        std::vector<double> u) {
  DenseLp lp;
  lp.sense = sense;
  lp.c = std::move(c);
  lp.a = std::move(a);
  lp.b = std::move(b);
  lp.types = types;
  lp.l = std::move(l);
  lp.u = std::move(u);
  return lp;
}

// A model of `rows` 'L' rows (right-hand side 1) and `cols` columns in [0, 1] with cost 1
// and no entries: with one of the two counts 0, a model without rows or without columns.
inline DenseLp empty_entries_lp(int rows, int cols) {
  DenseLp lp;
  lp.c.assign(cols, 1.0);
  lp.l.assign(cols, 0.0);
  lp.u.assign(cols, 1.0);
  lp.b.assign(rows, 1.0);
  lp.types.assign(rows, 'L');
  lp.a.assign(rows, std::vector<double>(cols, 0.0));
  return lp;
}

// The 3x3 assignment problem: min sum c_ij x_ij with every row and every column of the
// matrix assigned once (optimum 5: x01, x10, x22). Columns in [0, 1].
inline DenseLp assignment3() {
  const double cost[3][3] = {{4, 1, 3}, {2, 0, 5}, {3, 2, 2}};
  DenseLp lp;
  lp.a.assign(6, std::vector<double>(9, 0.0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      lp.c.push_back(cost[i][j]);
      lp.a[i][3 * i + j] = 1.0;
      lp.a[3 + j][3 * i + j] = 1.0;
    }
  lp.b.assign(6, 1.0);
  lp.types = "EEEEEE";
  lp.l.assign(9, 0.0);
  lp.u.assign(9, 1.0);
  return lp;
}

// The rows' largest miss at x, each relative to 1 plus the size of its terms
// (|b_i| + sum_j |a_ij x_j|).
inline double row_relative_miss(const DenseLp &lp, const std::vector<double> &x) {
  double worst = 0.0;
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0, size = std::fabs(lp.b[i]);
    for (int j = 0; j < lp.cols(); ++j) {
      act += lp.a[i][j] * x[j];
      size += std::fabs(lp.a[i][j] * x[j]);
    }
    double miss = 0.0;
    if (lp.types[i] == 'N') continue;  // a free row holds no bound
    if (lp.types[i] != 'G' && act > lp.b[i]) miss = act - lp.b[i];
    if (lp.types[i] != 'L' && act < lp.b[i]) miss = lp.b[i] - act;
    worst = std::fmax(worst, miss / (1.0 + size));
  }
  return worst;
}

// The optimum of a small model whose columns are all integer, by trying every point of
// its box; *feasible false (and the result infinite) when no point satisfies the rows.
inline double brute_force_int(const DenseLp &lp, bool *feasible) {
  const int n = lp.cols();
  std::vector<int> x(n);
  for (int j = 0; j < n; ++j) x[j] = static_cast<int>(lp.l[j]);
  const double s = lp.sense == KX_MAX ? -1.0 : 1.0;
  double best = INFINITY;
  *feasible = false;
  for (;;) {
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      const char t = lp.types[i];
      ok = t == 'N' || (t == 'L' ? act <= lp.b[i] + 1e-9 : t == 'G' ? act >= lp.b[i] - 1e-9
                                                                  : std::fabs(act - lp.b[i]) <= 1e-9);
    }
    if (ok) {
      double obj = lp.objConst;
      for (int j = 0; j < n; ++j) obj += lp.c[j] * x[j];
      best = std::min(best, s * obj);
      *feasible = true;
    }
    int k = 0;
    while (k < n && x[k] == static_cast<int>(lp.u[k])) {
      x[k] = static_cast<int>(lp.l[k]);
      ++k;
    }
    if (k == n) break;
    ++x[k];
  }
  return s * best;
}

// Loads lp through KXloadLPData, the nonzeros of a column by ascending row.
inline int load(KXmodel model, const DenseLp &lp) {
  std::vector<int> starts(1, 0), idx;
  std::vector<double> vals;
  for (int j = 0; j < lp.cols(); ++j) {
    for (int i = 0; i < lp.rows(); ++i)
      if (lp.a[i][j] != 0.0) {
        idx.push_back(i);
        vals.push_back(lp.a[i][j]);
      }
    starts.push_back(static_cast<int>(idx.size()));
  }
  return KXloadLPData(model, lp.rows(), lp.cols(), lp.sense, lp.objConst, lp.c.data(),
                      lp.b.data(), lp.types.c_str(), static_cast<int>(idx.size()),
                      starts.data(), nullptr, vals.data(), idx.data(), lp.l.data(),
                      lp.u.data());
}

// A quadratic term of the objective (row -1) or of a row: (i, i) stands for q x_i^2 / 2,
// (i, j) for q x_i x_j.
// min -x0 - 2x1, x0 + x1 <= 4, x0 + 3x1 <= 6, 0 <= x <= 3: optimum -5 at (3, 1).  The
// small solved model of the failed-allocation tests.
// A model of columns alone (no rows): costs, bounds, column types and cones ("Q" / "R"
// per cone, with their member lists from coneBeg).  Returns the first failing code.
inline int load_cone_columns(KXmodel m, const std::vector<double> &c, const std::vector<double> &l,
                             const std::vector<double> &u, const char *colTypes, const std::string &coneTypes,
                             const std::vector<int> &coneBeg, const std::vector<int> &members) {
  const int n = static_cast<int>(c.size());
  std::vector<int> beg(static_cast<size_t>(n) + 1, 0);
  const int noIndex[1] = {0};
  const double noValue[1] = {0.0};
  int rc = KXloadLPData(m, 0, n, KX_MIN, 0.0, c.data(), noValue, "", 0, beg.data(), nullptr, noValue, noIndex,
                        l.data(), u.data());
  if (rc == 0) rc = KXloadVarType(m, colTypes);
  if (rc == 0) rc = KXloadConeData(m, static_cast<int>(coneTypes.size()), coneTypes.c_str(), coneBeg.data(), members.data());
  return rc;
}

inline int load_two_row_lp(KXmodel m) {
  const double c[] = {-1, -2}, b[] = {4, 6}, l[] = {0, 0}, u[] = {3, 3};
  const int beg[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
  const double val[] = {1, 1, 1, 3};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LL", 4, beg, nullptr, val, rows, l, u);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  return rc;
}

struct QuadTerm {
  int row, i, j;
  double q;
};

// Loads the terms through KXloadQCData.
inline int load_quad_terms(KXmodel model, const std::vector<QuadTerm> &terms) {
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (const QuadTerm &t : terms) {
    qr.push_back(t.row);
    q1.push_back(t.i);
    q2.push_back(t.j);
    qv.push_back(t.q);
  }
  return KXloadQCData(model, static_cast<int>(qv.size()), qr.data(), q1.data(), q2.data(),
                      qv.data());
}

// The solution and basis of a solved model, read through the public queries (row
// values only when the model has rows).
struct LpSolution {
  double obj = 0.0;
  std::vector<double> x, y, s, dj;
  std::vector<int> cs, rs;
};

inline LpSolution read_solution(KXmodel model, const DenseLp &lp) {
  LpSolution sol;
  sol.x.resize(lp.cols());
  sol.dj.resize(lp.cols());
  sol.y.resize(lp.rows());
  sol.s.resize(lp.rows());
  sol.cs.resize(lp.cols());
  sol.rs.resize(lp.rows());
  EXPECT_EQ(KXgetObjective(model, &sol.obj), 0);
  EXPECT_EQ(KXgetPrimalSolution(model, sol.x.data()), 0);
  EXPECT_EQ(KXgetReducedCosts(model, sol.dj.data()), 0);
  if (lp.rows() > 0) {
    EXPECT_EQ(KXgetDualSolution(model, sol.y.data()), 0);
    EXPECT_EQ(KXgetSlacks(model, sol.s.data()), 0);
  }
  EXPECT_EQ(KXgetBasis(model, sol.cs.data(), sol.rs.data()), 0);
  return sol;
}

// A progress callback that asks the solver to stop from call `from` on (0: never) and
// counts the calls it got, and those after its first request.
struct StopFrom {
  int from = 0;
  int calls = 0;
  int afterStop = 0;
};

inline int stop_from(KXmodel, int, void *data) {
  auto *s = static_cast<StopFrom *>(data);
  ++s->calls;
  if (s->from <= 0 || s->calls < s->from) return 0;
  ++s->afterStop;
  return 1;
}

// Solves a quadratic model by KXoptimizeQP, or (global) by KXsolveGOP through its
// quadratic shortcut: the presolve level with the quadratic bit and the quadratic mode on.
inline void solve_qp_or_global_shortcut(KXmodel m, bool global, int *status) {
  if (global) {
    int level = 0;
    ASSERT_EQ(KXgetModelIntParameter(m, KX_IPARAM_GOP_PRELEVEL, &level), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_PRELEVEL, level | 2), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_GOP_QUADMD, 1), 0);
    ASSERT_EQ(KXsolveGOP(m, status), 0);
  } else {
    ASSERT_EQ(KXoptimizeQP(m, status), 0);
  }
}

}  // namespace kxtest

// External-solver operations that do nothing and report success, for tests that
// install a solver and care only about some of its operations.
namespace ext_stub {

inline int load_data(KXmodel, void *, int, int, int, double, const double *, const double *,
                     const char *, int, const int *, const int *, const double *, const int *,
                     const double *, const double *) {
  return 0;
}
inline int load_basis(KXmodel, void *, const int *, const int *) { return 0; }
inline int set_int(KXmodel, void *, int, int) { return 0; }
inline int set_dou(KXmodel, void *, int, double) { return 0; }
inline int optimize(KXmodel, void *, int, int *) { return 0; }
inline int get_info(KXmodel, void *, int, void *) { return 0; }
inline int get_solution(KXmodel, void *, int, int *, int *, int *, int *, int *, int *,
                        double *, double *, double *, double *, double *, double *, double *,
                        double *) {
  return 0;
}
inline int set_callback(KXmodel, void *, KXextProgressFunc_t, void *) { return 0; }
inline int set_log(KXmodel, void *, KXextStreamFunc_t, void *) { return 0; }

}  // namespace ext_stub
