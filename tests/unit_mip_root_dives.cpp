// The two root heuristics before the feasibility pump: the upper-bound dive (its
// structural test, its iteration limit) and the variable-bound coefficient scaling (its
// structural test, the rewrite of plain and complemented variable-bound rows and their
// capacity steps); after every call the working model's data and basis are what they
// were before.  On the dev instances the MIP driver's calls are watched: the working
// model is compared before and after each, and the pump runs exactly where the scaling
// applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "mip/heur/lpfree_round.h"
#include "mip/heur/ub_dive.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

// The working model's linear data and basis, compared bitwise.
struct ModelSnap {
  int sense = 0;
  double c0 = 0.0;
  std::vector<double> c, b, coef, l, u;
  std::vector<char> types;
  std::vector<int> beg, cnt, rowIdx, colB, rowB;
  int basisRc = -1;
  static ModelSnap of(KXmodel m) {
    ModelSnap s;
    int n = 0, rows = 0, nnz = 0;
    EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              0);
    s.c.resize(n + 1);
    s.b.resize(rows + 1);
    s.coef.resize(nnz + 1);
    s.l.resize(n + 1);
    s.u.resize(n + 1);
    s.types.resize(rows + 1);
    s.beg.resize(n + 1);
    s.cnt.resize(n + 1);
    s.rowIdx.resize(nnz + 1);
    EXPECT_EQ(KXgetLPData(m, &s.sense, &s.c0, s.c.data(), s.b.data(), s.types.data(), s.beg.data(), s.cnt.data(),
                          s.coef.data(), s.rowIdx.data(), s.l.data(), s.u.data()),
              0);
    s.colB.resize(n + 1);
    s.rowB.resize(rows + pool_size(m) + 1);
    s.basisRc = KXgetBasis(m, s.colB.data(), s.rowB.data());
    return s;
  }
  static bool same(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }
  void expect_equal(const ModelSnap &o, const std::string &what) const {
    EXPECT_EQ(sense, o.sense) << what;
    EXPECT_TRUE(std::memcmp(&c0, &o.c0, sizeof c0) == 0) << what;
    EXPECT_TRUE(same(c, o.c)) << what << ": costs";
    EXPECT_TRUE(same(b, o.b)) << what << ": right-hand sides";
    EXPECT_TRUE(same(coef, o.coef)) << what << ": coefficients";
    EXPECT_TRUE(same(l, o.l)) << what << ": lower bounds";
    EXPECT_TRUE(same(u, o.u)) << what << ": upper bounds";
    EXPECT_EQ(types, o.types) << what;
    EXPECT_EQ(beg, o.beg) << what;
    EXPECT_EQ(cnt, o.cnt) << what;
    EXPECT_EQ(rowIdx, o.rowIdx) << what;
    EXPECT_EQ(basisRc, o.basisRc) << what;
    if (basisRc == 0 && o.basisRc == 0) {
      EXPECT_EQ(colB, o.colB) << what << ": column basis";
      EXPECT_EQ(rowB, o.rowB) << what << ": row basis";
    }
  }
};

double rhs_of(KXmodel m, int i) {
  char t = 0;
  double b = 0.0;
  EXPECT_EQ(KXgetConstraintDatai(m, i, &t, nullptr, &b), 0);
  return b;
}

double coef_of(KXmodel m, int i, int j) {
  char t = 0;
  double b = 0.0;
  int nnz = 0;
  std::vector<int> idx(m->nVars + 1);
  std::vector<double> val(m->nVars + 1);
  EXPECT_EQ(KXgetLPConstraintDatai(m, i, &t, &b, &nnz, idx.data(), val.data()), 0);
  for (int q = 0; q < nnz; ++q)
    if (idx[q] == j) return val[q];
  return 0.0;
}

int dive(MipWork &w, int *applied) {
  int result = -1;
  BnbContext *c = w.ctx;
  const int rc = heu_ub_dive(c, -1.0, 1, &result, c->iwork, c->fwork, c->iwork_size, c->fwork_size, applied);
  EXPECT_TRUE(result == -1 || result == 0);
  return rc;
}

int scale(MipWork &w, int *applied) {
  int result = -1;
  BnbContext *c = w.ctx;
  const int rc = heu_vub_scale(c, -1.0, 1, &result, c->iwork, c->fwork, c->iwork_size, c->fwork_size, applied);
  EXPECT_EQ(result, 0);
  return rc;
}

// Four general integers in [0, 10] (and the binaries asked for), a zero right-hand-side
// row x0 - x1 <= 0 with x0 alone on its positive side, and three capacity rows; every
// row is flagged as holding at zero, the first one of the unit-integer class.
void general_model(MipWork &w, int binaries, int iterLimit) {
  const int n = 4 + binaries;
  std::vector<std::vector<double>> a = {{1, -1, 0, 0}, {0, 2, 2, 0}, {0, 0, 2, 3}, {2, 0, 0, 2}};
  for (auto &row : a) row.resize(n, 1.0);
  for (int j = 4; j < n; ++j) a[0][j] = 0.0;
  std::vector<double> c(n, -1.0), l(n, 0.0), u(n, 10.0);
  for (int j = 4; j < n; ++j) u[j] = 1.0;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_FP_ITRLIM, iterLimit), 0);
  w.run_root(rows(a, "LLLL", {0, 15, 17, 13}, c, l, u), std::string(4, 'I') + std::string(binaries, 'B'));
  BbLpData &lp = w.ctx->lpdata;
  for (int i = 0; i < lp.nRows; ++i) lp.rowFlags[i] |= 0x400000u;
  lp.rowClass[0] = 28;
}

}  // namespace

// A mostly binary model fails the structural test: nothing is touched, not even the
// applied slot, and no relaxation is solved.
TEST(UbDive, MostlyBinaryModelNeverRuns) {
  MipWork w;
  general_model(w, 40, 500);
  const ModelSnap before = ModelSnap::of(w.m);
  const long long lps = w.ctx->lp_count;
  int applied = -7;
  EXPECT_EQ(dive(w, &applied), 0);
  EXPECT_EQ(applied, -7);
  EXPECT_EQ(w.ctx->lp_count, lps);
  ModelSnap::of(w.m).expect_equal(before, "mostly binary");
}

// The iteration limit: 0 and 1 let one iteration run, a larger one more; without a
// class-28 row there is no candidate and the dive does not start.  The working model
// comes back bitwise, its basis included, and the context's integer bounds never move.
TEST(UbDive, IterationLimitAndRestore) {
  struct Case {
    int limit;
    bool candidate;
    long long minSolves, maxSolves;
    int applied;
  };
  for (const Case &k : {Case{0, true, 1, 1, 1}, Case{1, true, 1, 1, 1}, Case{2, true, 2, 2, 1},
                        Case{500, true, 1, 500, 1}, Case{500, false, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "limit " << k.limit << (k.candidate ? "" : " no candidate"));
    MipWork w;
    general_model(w, 0, k.limit);
    if (!k.candidate) w.ctx->lpdata.rowClass[0] = 9;
    const NodeState state = NodeState::of(w);
    const ModelSnap before = ModelSnap::of(w.m);
    ASSERT_EQ(before.basisRc, 0);
    const long long lps = w.ctx->lp_count;
    int applied = -7;
    const int rc = dive(w, &applied);
    EXPECT_TRUE(rc == 0 || rc == 1) << rc;
    EXPECT_EQ(applied, k.applied);
    EXPECT_GE(w.ctx->lp_count - lps, k.minSolves);
    EXPECT_LE(w.ctx->lp_count - lps, k.maxSolves);
    ModelSnap::of(w.m).expect_equal(before, "after the dive");
    state.expect_equal(NodeState::of(w), "after the dive");
  }
}

namespace {

// Binaries y0, y1 and amounts z0 (continuous) and z1 (general integer) in [0, 10]:
// z0 - 10 y0 <= 0 and, complemented, z1 + 10 y1 <= 10; demands z0 + z1 >= 9 and
// z0 >= 3.5.  Minimise y0 + y1 + 0.01 (z0 + z1).  The links of the amounts, their
// one-sided binaries and the classes of the variable-bound rows are set for the test.
void vub_model(MipWork &w, bool flag8) {
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{-10, 0, 1, 0}, {0, 10, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}}, "LLGG", {0, 10, 9, 3.5},
                  {1, 1, 0.01, 0.01}, {0, 0, 0, 0}, {1, 1, 10, 10}),
             "BBCI");
  BnbContext *c = w.ctx;
  const int n = c->lpdata.nCols;
  if (!c->bin_link) {
    ASSERT_EQ(mem_calloc_ints(&c->bin_link, n, MEM_HERE), 0);
  }
  c->col_switch = nullptr;
  for (int j = 0; j < n; ++j) c->bin_link[j] = 0;
  c->bin_link[2] = 1;          // z0 switched by y0
  c->bin_link[3] = n + 2;      // z1 by the complement of y1
  if (c->root.binLink2)
    for (int j = 0; j < n; ++j) c->root.binLink2[j] = 0;
  c->lpdata.colClass[0] = 4;
  c->lpdata.colClass[1] = 3;
  c->lpdata.rowClass[0] = c->lpdata.rowClass[1] = 12;
  if (flag8) c->lpdata.colFlags[2] |= 8u;
  else c->lpdata.colFlags[2] &= ~8u;
}

}  // namespace

// A linked continuous amount without column flag 8 stops the scaling before anything is
// changed; with the flag it applies.  Either way the working model comes back bitwise.
TEST(VubScale, ContinuousAmountNeedsFlag8) {
  for (const bool flag8 : {false, true}) {
    SCOPED_TRACE(flag8 ? "flag 8" : "no flag 8");
    MipWork w;
    vub_model(w, flag8);
    const ModelSnap before = ModelSnap::of(w.m);
    const long long lps = w.ctx->lp_count;
    int applied = -7;
    EXPECT_GE(scale(w, &applied), 0);
    EXPECT_EQ(applied, flag8 ? 1 : 0);
    if (!flag8) EXPECT_EQ(w.ctx->lp_count, lps);
    else EXPECT_GT(w.ctx->lp_count, lps);
    ModelSnap::of(w.m).expect_equal(before, "after the scaling");
  }
}

// One step by hand: z0 at 4 and z1 at 6 (capacities 10, their bounds) lower their
// capacities; the plain row gets -S0 for y0, the complemented row S1 for y1 and as its
// right-hand side.  A second step with the amounts sitting at their capacities raises
// each by one unit.  The whole scaling then
// puts both rows back.
TEST(VubScale, PlainAndComplementedRowsAreRewrittenAndPutBack) {
  MipWork w;
  vub_model(w, true);
  BnbContext *c = w.ctx;
  const int n = c->lpdata.nCols, m = c->lpdata.nRows;
  int y = -1, z = -1;
  double ay = 0, az = 0, beta = 0;
  ASSERT_EQ(heu_vub_row(1, c, &y, &z, &ay, &az, &beta), 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(z, 3);
  EXPECT_EQ(ay, 10.0);
  EXPECT_EQ(beta, 10.0);
  EXPECT_EQ(heu_vub_row(2, c, &y, &z, &ay, &az, &beta), 0);  // two amounts, no binary
  const ModelSnap before = ModelSnap::of(w.m);
  {
    std::vector<double> S = {0, 0, 10, 10}, x = {0.4, 0.4, 4, 6}, xp = x;
    std::vector<int> L = {2, 3}, rowState(m, 0), colState(n, 0);
    std::vector<HeuKeyItem> items;
    items.reserve(n);
    int k = 0;
    ASSERT_EQ(heu_vub_scale_step(c, 2, L.data(), S.data(), x.data(), xp.data(), rowState.data(), colState.data(),
                                 items, 0.5, 1e-7, &k),
              1);
    // Flag 8 makes z0 integer-like: q = trunc(0.5 * 6) + 1 = 4; z1: trunc(0.5 * 4) + 1 = 3.
    // Both lowerings are at least a third of the largest.
    EXPECT_EQ(S[2], 6.0);
    EXPECT_EQ(S[3], 7.0);
    EXPECT_EQ(rowState[0], 1);
    EXPECT_EQ(rowState[1], 2);
    EXPECT_EQ(colState[0], 1);
    EXPECT_EQ(colState[1], 1);
    EXPECT_EQ(coef_of(w.m, 0, 0), -6.0);
    EXPECT_EQ(coef_of(w.m, 1, 1), 7.0);
    EXPECT_EQ(rhs_of(w.m, 1), 7.0);
    // Both at their capacities: each is raised by one unit.
    const std::vector<double> at = {0.5, 0.5, S[2], S[3]};
    ASSERT_EQ(heu_vub_scale_step(c, 2, L.data(), S.data(), at.data(), at.data(), rowState.data(), colState.data(),
                                 items, 0.5, 1e-7, &k),
              1);
    EXPECT_EQ(S[2], 7.0);
    EXPECT_EQ(S[3], 8.0);
    EXPECT_EQ(coef_of(w.m, 0, 0), -7.0);
    EXPECT_EQ(rhs_of(w.m, 1), 8.0);
    EXPECT_EQ(k, 0);
    // Put back by hand, as the scaling does.
    for (int r : {0, 1})
      for (const BbEntry &e : c->lpdata.rowMatrix[r])
        if (colState[e.index]) {
          ASSERT_EQ(KXmodifyAj(w.m, e.index, 1, &r, &e.value), 0);
        }
    int r1 = 1;
    ASSERT_EQ(KXmodifyRHS(w.m, 1, &r1, &c->row_rhs[1]), 0);
    ASSERT_EQ(KXloadBasis(w.m, before.colB.data(), before.rowB.data()), 0);
  }
  ModelSnap::of(w.m).expect_equal(before, "after the steps put back");
  int applied = 0;
  EXPECT_GE(scale(w, &applied), 0);
  EXPECT_EQ(applied, 1);
  ModelSnap::of(w.m).expect_equal(before, "after the scaling");
  EXPECT_EQ(rhs_of(w.m, 1), 10.0);
  EXPECT_EQ(coef_of(w.m, 1, 1), 10.0);
}

namespace {

// What the driver's watch saw on one instance.
struct Watched {
  int scaleApplied = -1, diveApplied = -1, pumpRuns = 0, scaleApplies = 0;
  int scaleFound = 0, diveFound = 0;
  ModelSnap before;
  int solutions = 0;
  std::vector<std::string> faults;
};
Watched *g_watched = nullptr;

void watch(BnbContext *ctx, int which, int phase, int applied) {
  Watched &w = *g_watched;
  if (which == 2) {
    ++w.pumpRuns;
    return;
  }
  if (phase == 0) {
    w.before = ModelSnap::of(ctx->work_model);
    w.solutions = ctx->solution_count;
    return;
  }
  const int found = ctx->solution_count > w.solutions &&
                    ctx->work_model->pMipSolution && std::abs(ctx->work_model->pMipSolution->nLType) == 12;
  if (which == 0) {
    w.scaleApplied = applied;
    w.scaleApplies += applied == 1 ? 1 : 0;
    w.scaleFound = found;
  } else {
    w.diveApplied = applied;
    w.diveFound = found;
  }
  w.before.expect_equal(ModelSnap::of(ctx->work_model), which == 0 ? "scaling" : "dive");
}

}  // namespace

namespace {

// Solves m through KXsolveMIP with the driver's calls watched (branch limit: the run's).
Watched solve_watched(KXmodel m) {
  Watched seen;
  g_watched = &seen;
  heu_root_heuristic_watch = watch;
  int st = 0;
  (void)KXsolveMIP(m, &st);
  heu_root_heuristic_watch = nullptr;
  g_watched = nullptr;
  return seen;
}

// Four binaries y_i open integer amounts z_i <= 10 y_i; the amounts cover a demand of 23.
kxtest::DenseLp facilities() {
  std::vector<std::vector<double>> a;
  for (int i = 0; i < 4; ++i) {
    std::vector<double> r(8, 0.0);
    r[i] = -10;
    r[4 + i] = 1;
    a.push_back(r);
  }
  a.push_back({0, 0, 0, 0, 1, 1, 1, 1});
  kxtest::DenseLp lp = rows(a, "LLLLG", {0, 0, 0, 0, 23}, {7, 8, 9, 10, 1, 1.1, 1.2, 1.3}, std::vector<double>(8, 0.0),
                            {1, 1, 1, 1, 10, 10, 10, 10});
  return lp;
}

}  // namespace

// A model of integer amounts behind variable-bound rows: through KXsolveMIP the scaling
// applies, the dive is not called, the pump runs after it, the working model is the same
// after the scaling, and the optimum is reached.
TEST(RootDives, DriverRunsThePumpWhereTheScalingApplied) {
  for (const int pre : {1, 0}) {
    SCOPED_TRACE(pre ? "presolve" : "no presolve");
    MipWork w;
    const kxtest::DenseLp lp = facilities();
    ASSERT_EQ(w.load(lp, "BBBBIIII"), 0);
    if (!pre) {
      ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    const Watched seen = solve_watched(w.m);
    EXPECT_EQ(seen.scaleApplied, 1);
    EXPECT_EQ(seen.diveApplied, -1);
    EXPECT_GE(seen.scaleApplies, 1);
    EXPECT_EQ(seen.pumpRuns, seen.scaleApplies);
    std::cout << "[ root dives ] facilities: scaling applied " << seen.scaleApplies << " time(s)"
              << (seen.scaleFound ? ", incumbent with LTYPE 12" : "") << "\n";
    bool feasible = false;
    const double best = kxtest::brute_force_int(lp, &feasible);
    ASSERT_TRUE(feasible);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, nullptr), 0);
    EXPECT_NEAR(obj, best, 1e-6);
  }
}

// The dev instances whose structure comes closest to the two heuristics' tests (general
// integers, or variable-bound links of binaries), through KXsolveMIP up to the end of
// the root: the working model is the same after each call, and the pump runs exactly
// where the scaling applied.
TEST(RootDives, DevInstancesKeepTheWorkingModel) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  for (const char *name : {"egout", "fixnet6", "flugpl", "gt2", "khb05250", "pp08a", "vpm1"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(optima.find(name), optima.end());
    MipWork w;
    ASSERT_EQ(KXreadMPSFile(w.m, (dir + "/" + name + ".mps").c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
    const Watched seen = solve_watched(w.m);
    EXPECT_EQ(seen.pumpRuns, seen.scaleApplies);
    std::cout << "[ root dives ] " << name << ": scaling " << seen.scaleApplied
              << (seen.scaleFound ? " (LTYPE 12)" : "") << ", dive " << seen.diveApplied
              << (seen.diveFound ? " (LTYPE 12)" : "") << ", pump runs " << seen.pumpRuns << "\n";
  }
}
