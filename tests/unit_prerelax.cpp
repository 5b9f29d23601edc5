// The pre-relaxation heuristic on small binary models: a user break ends every level
// with 2023, stores nothing and leaves the model's data as it was; the enumeration of
// level 3 complements a negative-cost binary and finds the optimum of a set row; a
// point that presolve reports for a model it removed is stored only when it satisfies
// the model.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "env/options/mip_options.h"
#include "kavor.h"
#include "mip/mip_prerelax.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

struct Small {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  // rows: types, rhs; columns: cost, then per column (row, coefficient) entries.
  Small(const char *types, const std::vector<double> &b, const std::vector<double> &c,
        const std::vector<std::vector<std::pair<int, double>>> &cols) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    std::vector<int> beg, len, idx;
    std::vector<double> val;
    for (const auto &col : cols) {
      beg.push_back(static_cast<int>(idx.size()));
      len.push_back(static_cast<int>(col.size()));
      for (const auto &e : col) {
        idx.push_back(e.first);
        val.push_back(e.second);
      }
    }
    beg.push_back(static_cast<int>(idx.size()));
    const int n = static_cast<int>(c.size());
    std::vector<double> l(n, 0.0), u(n, 1.0);
    EXPECT_EQ(KXloadLPData(m, static_cast<int>(b.size()), n, KX_MIN, 0.0, c.data(), b.data(), types,
                           static_cast<int>(idx.size()), beg.data(), len.data(), val.data(), idx.data(), l.data(),
                           u.data()),
              0);
    EXPECT_EQ(KXloadVarType(m, std::string(static_cast<size_t>(n), 'B').c_str()), 0);
  }
  ~Small() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  std::vector<double> data() const {
    std::vector<double> c(m->nVars), b(m->nCons), a(m->nNonz), l(m->nVars), u(m->nVars);
    EXPECT_EQ(KXgetLPData(m, nullptr, nullptr, c.data(), b.data(), nullptr, nullptr, nullptr, a.data(), nullptr,
                          l.data(), u.data()),
              0);
    std::vector<double> all = c;
    for (const auto *v : {&b, &a, &l, &u}) all.insert(all.end(), v->begin(), v->end());
    return all;
  }
};

}  // namespace

TEST(PreRelaxBreak, UserBreakEndsEveryLevelAndKeepsTheData) {
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    Small s("GG", {1, 1}, {1, 1, 1}, {{{0, 1.0}}, {{0, 1.0}, {1, 1.0}}, {{1, 1.0}}});
    const std::vector<double> before = s.data();
    env_break_handler(SIGINT);
    ASSERT_NE(env_user_break_flag(), 0);
    int st = -1;
    EXPECT_EQ(KXPreRelaxMIP(s.m, level, 0, 0, &st), KXERR_USER_INTERRUPT);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(env_user_break_flag(), 0);
    const std::vector<double> after = s.data();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(double)), 0);
    int status = 0;
    ASSERT_EQ(KXgetMIPSolutionStatus(s.m, &status), 0);
    EXPECT_NE(status, KX_STATUS_FEASIBLE);
    // Without the break the same call stores the optimum x1 = 1.
    st = -1;
    EXPECT_EQ(KXPreRelaxMIP(s.m, level, 0, 0, &st), 0);
    EXPECT_EQ(st, 1);
    double obj = 0;
    std::vector<double> x(3);
    ASSERT_EQ(KXgetMIPSolution(s.m, &obj, x.data()), 0);
    EXPECT_EQ(obj, 1.0);
    EXPECT_EQ(x[1], 1.0);
  }
}

TEST(PreRelaxEnumeration, ComplementedBinaryAndASetRow) {
  // min -5 x0 + x1 + x2 with x0 + x1 + x2 = 1: x0 is complemented (it costs 5 at its
  // complemented value 1); the stored point holds the model's value x0 = 1.
  Small s("E", {1}, {-5, 1, 1}, {{{0, 1.0}}, {{0, 1.0}}, {{0, 1.0}}});
  const std::vector<double> before = s.data();
  int st = -1;
  ASSERT_EQ(KXPreRelaxMIP(s.m, 3, 0, 0, &st), 0);
  ASSERT_EQ(st, 1);
  double obj = 0;
  std::vector<double> x(3);
  ASSERT_EQ(KXgetMIPSolution(s.m, &obj, x.data()), 0);
  EXPECT_EQ(obj, -5.0);
  EXPECT_EQ(x, (std::vector<double>{1, 0, 0}));
  const std::vector<double> after = s.data();
  EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(double)), 0);
}

TEST(PreRelaxPresolvePoint, OnlyAPointThatSatisfiesTheModelIsStored) {
  // min -x0 - 2 x1 with x0 + x1 <= 1, binaries: the points presolve could hand back
  // after removing every column.  A point that breaks the row, a bound or integrality is
  // refused and the stored point stays; a feasible one is stored unless the known point
  // is better.
  struct Case {
    const char *what;
    std::vector<double> x;
    bool known;  // (1, 0) with objective -1 is known before
    int taken;
    std::vector<double> stored;
  };
  const std::vector<Case> cases = {
      {"row broken", {1, 1}, false, 0, {0, 0}},
      {"row broken, point known", {1, 1}, true, 0, {1, 0}},
      {"above a bound", {0, 1.5}, false, 0, {0, 0}},
      {"fractional", {0.5, 0.5}, false, 0, {0, 0}},
      {"feasible", {0, 1}, false, 1, {0, 1}},
      {"feasible and better than the known point", {0, 1}, true, 1, {0, 1}},
      {"feasible, the known point better", {0, 0}, true, 1, {1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Small s("L", {1}, {-1, -2}, {{{0, 1.0}}, {{0, 1.0}}});
    ASSERT_EQ(mdl_init_mip_solution(s.m), 0);
    MipSolution *sol = s.m->pMipSolution;
    ASSERT_NE(sol, nullptr);
    ASSERT_GE(sol->nXLen, 2);
    sol->padX[0] = c.known ? 1.0 : 0.0;
    sol->padX[1] = 0.0;
    sol->dMipObj = c.known ? -1.0 : 0.0;
    EXPECT_EQ(mip_prerelax_take_point(s.m, c.x.data(), c.known), c.taken);
    EXPECT_EQ(std::vector<double>(sol->padX, sol->padX + 2), c.stored);
    EXPECT_EQ(sol->dMipObj, -c.stored[0] - 2.0 * c.stored[1]);
  }
}

TEST(PreRelaxSequence, ValuesOutsideTheThreeKnownReadAsTheDefault) {
  // The visiting sequence knows -1 (reverse order), 0 and 1.  The parameter setter
  // refuses other values, but an option block written directly may hold one: it is read
  // as -1, so every level stores the point of the default.
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const char *name : {"lseu", "p0282"}) {
    for (int level : {1, 2, 3}) {
      std::vector<double> reference;
      double referenceObj = 0.0;
      for (int seq : {-1, 2, -5, 1000}) {
        SCOPED_TRACE(std::string(name) + " level " + std::to_string(level) + " sequence " + std::to_string(seq));
        int err = 0;
        KXenv env = KXcreateEnv(&err);
        KXmodel m = KXcreateModel(env, &err);
        ASSERT_EQ(KXreadMPSFile(m, (std::string(root) + "/mip/" + name + ".mps").c_str(), 0), 0);
        ASSERT_NE(m->pMipOptions, nullptr);
        m->pMipOptions->nPreHeuVarSeq = seq;
        int st = -1;
        EXPECT_EQ(KXPreRelaxMIP(m, level, 0, 0, &st), 0);
        std::vector<double> x;
        double obj = 0.0;
        if (st == 1) {
          x.resize(static_cast<size_t>(m->nVars));
          EXPECT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
        }
        KXdeleteModel(&m);
        KXdeleteEnv(&env);
        if (seq == -1) {
          reference = x;
          referenceObj = obj;
          continue;
        }
        EXPECT_EQ(x, reference);
        EXPECT_EQ(obj, referenceObj);
      }
    }
  }
}
