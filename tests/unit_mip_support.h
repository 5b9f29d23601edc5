// Shared pieces of the MIP unit tests: a model loaded from a dense description with
// column types, and a branch-and-bound context set up on it (released at the end);
// small dense models.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/tree_fixing.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "model/solution.h"

namespace miptest {

struct MipWork {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BnbContext *ctx = nullptr;
  char buf[256] = {0};
  std::vector<std::string> log;

  MipWork() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    ctx = new BnbContext();
  }
  ~MipWork() {
    bnb_context_free(ctx);
    delete ctx;
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  MipWork(const MipWork &) = delete;
  MipWork &operator=(const MipWork &) = delete;

  int load(const kxtest::DenseLp &lp, const std::string &types) {
    const int rc = kxtest::load(m, lp);
    if (rc || types.empty()) return rc;
    return KXloadVarType(m, types.c_str());
  }
  void capture_log() { KXsetModelLogfunc(m, collect, this); }
  static void collect(KXmodel, const char *line, void *self) {
    static_cast<MipWork *>(self)->log.emplace_back(line);
  }
  // The set-up as the MIP driver calls it on the caller's own model (no time spent
  // before the search).
  int setup(int printLevel = 0, int isSubmip = 0) {
    m->pLpOptions->nBnbMode = 1;
    const TimeStamp start = tim_now();
    return mip_bnb_setup(ctx, m, nullptr, m->pMipOptions, m->pMipOptions, start, printLevel, isSubmip,
                         tim_diff(start, start), nullptr, buf);
  }
  // The root relaxation solved as the driver solves it; answers the relaxation status.
  int solve_root() {
    int st = 0, bv = 0;
    bnb_solve_relaxation(ctx, &st, -1.0, -1, 2, ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    return st;
  }
  // Loads the model, sets the search up and runs the root as the driver does: its
  // relaxation solved to optimality and the root status routine's first call (which
  // runs the root set-up); rowMatrix: rebuild the row-wise matrix the set-up dropped.
  void run_root(const kxtest::DenseLp &lp, const std::string &types, bool rowMatrix = true) {
    ASSERT_EQ(load(lp, types), 0);
    run_loaded_root(rowMatrix);
  }
  // The same for a model already loaded (read from a file, say).
  void run_loaded_root(bool rowMatrix = true) {
    ASSERT_EQ(setup(), 0);
    const int st = solve_root();
    ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    int err = -1;
    ASSERT_EQ(mip_root_status(ctx, st, 1, &err, buf), 1);
    ASSERT_EQ(err, 0);
    if (rowMatrix && ctx->lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(ctx), 0);
    }
  }
  // The root as the cut validity sweeps open it: the tree presolve level is 0 at the
  // root (probing may add conflicts that hold for some optimal point only, which a check
  // of every feasible point cannot accept) and the cut pool joins every relaxation
  // solve. *open tells whether the root status routine left the root open for cut
  // rounds; it stays false after a failed check.
  void open_cut_root(const kxtest::DenseLp &lp, const std::string &types, unsigned seed, bool *open) {
    *open = false;
    ASSERT_EQ(load(lp, types), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
    m->pLpOptions->nCutRowsInLp = 1;
    ASSERT_EQ(setup(), 0);
    const int st = solve_root();
    ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << "seed " << seed << " status " << st;
    int err = -1;
    if (mip_root_status(ctx, st, 1, &err, buf) != 1) return;
    ASSERT_EQ(err, 0);
    if (ctx->lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(ctx), 0);
    }
    *open = true;
  }
};

// The number of rows in m's cut pool.
inline int pool_size(KXmodel m) {
  int c = 0;
  pool_get_count(m, &c, nullptr);
  return c;
}

// What a heuristic must leave as it found it: the context's integer bounds, the working
// model's bounds, column types, heuristic level, row count and pool size.
struct NodeState {
  std::vector<int> lo, up;
  std::vector<double> l, u;
  std::string types;
  int heuLevel = 0, rows = 0, pool = 0;
  static NodeState of(MipWork &w) {
    NodeState s;
    const BnbContext &c = *w.ctx;
    s.lo.assign(c.ipdata.intLower, c.ipdata.intLower + c.ipdata.nIntCols);
    s.up.assign(c.ipdata.intUpper, c.ipdata.intUpper + c.ipdata.nIntCols);
    const int n = c.lpdata.nCols;
    s.l.assign(w.m->padL, w.m->padL + n);
    s.u.assign(w.m->padU, w.m->padU + n);
    std::vector<char> t(static_cast<size_t>(n) + 1, 0);
    KXgetVarType(w.m, t.data());
    s.types.assign(t.data(), static_cast<size_t>(n));
    KXgetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, &s.heuLevel);
    KXgetDimensions(w.m, nullptr, &s.rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    s.pool = pool_size(w.m);
    return s;
  }
  void expect_equal(const NodeState &o, const std::string &what = "") const {
    EXPECT_EQ(lo, o.lo) << what;
    EXPECT_EQ(up, o.up) << what;
    EXPECT_EQ(l, o.l) << what;
    EXPECT_EQ(u, o.u) << what;
    EXPECT_EQ(types, o.types) << what;
    EXPECT_EQ(heuLevel, o.heuLevel) << what;
    EXPECT_EQ(rows, o.rows) << what;
    EXPECT_EQ(pool, o.pool) << what;
  }
};

// Offers x to the search as a new incumbent; the search must take it.
inline void offer(MipWork &w, std::vector<double> x) {
  double obj = 0;
  for (size_t j = 0; j < x.size(); ++j) obj += w.m->padC[j] * x[j];
  int st = 0;
  (void)bnb_new_solution(w.ctx, x.data(), obj, -1, 0, 0, 0, -1.0, &st, 7);
  ASSERT_EQ(w.ctx->bnb_status, 3);
  ASSERT_NEAR(w.ctx->incumbent_obj, obj, 1e-9);
}

// The row activities of c from its bounds, as the root set-up computes them.
inline void recompute_activities(BnbContext &c) {
  std::vector<double> work(static_cast<size_t>(c.lpdata.nRows) + 1);
  ASSERT_EQ(prop_activity_recompute(&c.lpdata, c.work_model, work.data(), 0, c.col_lb, c.col_ub,
                                    c.ipdata.colToInt, c.ipdata.intLower, c.ipdata.intUpper),
            1);
}

// A model given row by row: the dense rows a with their types and right-hand sides b,
// the costs c and the column bounds l and u.
inline kxtest::DenseLp rows(const std::vector<std::vector<double>> &a, const std::string &types,
                            const std::vector<double> &b, const std::vector<double> &c,
                            const std::vector<double> &l, const std::vector<double> &u) {
  kxtest::DenseLp lp;
  lp.a = a;
  lp.types = types;
  lp.b = b;
  lp.c = c;
  lp.l = l;
  lp.u = u;
  return lp;
}

// max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6, x and y integer: the relaxation's optimum 21
// lies at (3, 1.5).
inline kxtest::DenseLp two_rows() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4};
  lp.a = {{6, 4}, {1, 2}};
  lp.b = {24, 6};
  lp.types = "LL";
  lp.l = {0, 0};
  lp.u = {10, 10};
  return lp;
}

// max 5x0 + 4x1 + 3x2 + x3, 6x0 + 4x1 + x2 + x3 <= 24, x0 + 2x1 + x2 + x3 <= 16, with x0 in
// [0, 1], x1 in [0, upper1] and x2, x3 in [0, 10].
inline kxtest::DenseLp four_cols(double upper1) {
  kxtest::DenseLp lp = rows({{6, 4, 1, 1}, {1, 2, 1, 1}}, "LL", {24, 16}, {5, 4, 3, 1}, {0, 0, 0, 0},
                            {1, upper1, 10, 10});
  lp.sense = KX_MAX;
  return lp;
}

// A node below parent made by one change (kind, column or integer index j, old and new
// value), with an empty bin chain, linked in as the parent's first free child.
inline int add_child(BnbNodePool *pool, int parent, unsigned char kind, int j, int oldv,
                     int newv) {
  int i = -1;
  EXPECT_EQ(node_pool_alloc(pool, &i), 0);
  node_init(pool, i, parent, pool->nodes[parent].depth + 1);
  BnbNode &nd = pool->nodes[i];
  nd.chg = BnbChange();
  nd.chg.kind = kind;
  nd.chg.index = j;
  nd.chg.old = oldv;
  nd.chg.new_ = newv;
  nd.bin_head = -1;
  BnbNode &p = pool->nodes[parent];
  if (!(p.flags & NODE_CHILD1)) {
    p.child1 = i;
    p.flags |= NODE_CHILD1;
  } else {
    p.child2 = i;
    p.flags |= NODE_CHILD2;
  }
  return i;
}

// A row of the working model's cut pool, as the validity tests read it.
struct PoolRow {
  std::vector<int> idx;
  std::vector<double> val;
  char sense = 'L';
  double rhs = 0.0;
  int cls = 0;
};

inline std::vector<PoolRow> read_pool_rows(KXmodel w) {
  std::vector<PoolRow> rows;
  int count = 0;
  pool_get_count(w, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    PoolRow r;
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    pool_peek_cut(w, k, nullptr, &r.sense, &r.cls, &nnz, &idx, &val, &r.rhs);
    r.idx.assign(idx, idx + nnz);
    r.val.assign(val, val + nnz);
    rows.push_back(r);
  }
  return rows;
}

// How far x lies outside the row (negative or 0 inside).
inline double pool_row_violation(const PoolRow &r, const std::vector<double> &x) {
  double act = 0.0;
  for (size_t k = 0; k < r.idx.size(); ++k) act += r.val[k] * x[static_cast<size_t>(r.idx[k])];
  if (r.sense == 'L') return act - r.rhs;
  if (r.sense == 'G') return r.rhs - act;
  return std::fabs(act - r.rhs);
}

// Solves lp (column types `types`) with presolve and heuristics off, at cut level
// cutLevel for the root and the tree (-1: the library's levels); expects an optimum and
// returns its objective.
inline double solve_plain_mip(const kxtest::DenseLp &lp, const std::string &types, int cutLevel, unsigned seed) {
  MipWork t;
  EXPECT_EQ(t.load(lp, types), 0);
  KXmodel m = t.m;
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  if (cutLevel >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel), 0);
  }
  int status = 0;
  EXPECT_EQ(KXsolveMIP(m, &status), 0) << "seed " << seed;
  EXPECT_EQ(status, KX_STATUS_OPTIMAL) << "seed " << seed;
  double obj = 0.0;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
  return obj;
}

// A set-up context with a started tree on the given model, its row activities rebuilt
// from the bounds; the integer bounds of a column by its index.
struct TreeContext {
  MipWork t;
  BnbContext &c;
  TreeContext(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    recompute_activities(c);
  }
  int slot(int j) const { return c.ipdata.colToInt[j]; }
  int lo(int j) const { return c.ipdata.intLower[slot(j)]; }
  int up(int j) const { return c.ipdata.intUpper[slot(j)]; }
};

// A set-up context on a dense model whose row classes the test sets by hand; the
// conflict graph is put aside so that only the rows imply anything.
struct HandContext {
  MipWork t;
  BnbContext &c;
  void *graph = nullptr;
  HandContext(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    if (c.lpdata.rowMatrix.empty()) {
      EXPECT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    graph = c.conflict_graph;
    c.conflict_graph = nullptr;
    for (int i = 0; i < c.lpdata.nRows; ++i) c.lpdata.rowClass[static_cast<size_t>(i)] = 0;
    recompute_activities(c);
  }
  ~HandContext() { c.conflict_graph = static_cast<ConflictGraph *>(graph); }
  // Integer bounds by column.
  int k(int j) const { return c.ipdata.colToInt[j]; }
  int lo(int j) const { return c.ipdata.intLower[k(j)]; }
  int up(int j) const { return c.ipdata.intUpper[k(j)]; }
  bool fixedAt(int j, int v) const { return lo(j) == v && up(j) == v; }
  bool open(int j) const { return lo(j) != up(j); }
  void fix(int j, int v) {
    heu_set_int_lower(&c, k(j), v);
    heu_set_int_upper(&c, k(j), v);
  }
  std::vector<int> lows() const { return {c.ipdata.intLower, c.ipdata.intLower + c.ipdata.nIntCols}; }
  std::vector<int> ups() const { return {c.ipdata.intUpper, c.ipdata.intUpper + c.ipdata.nIntCols}; }
};

// The arguments of a guided dive over saved integer bounds, a point, its scores and a
// basis, with the dive's outputs held here: limit 100 fixings, threshold 0.001, a basis.
struct GuidedDiveRun {
  int limit = 100, count = -1, s1 = 0, s2 = 0, inf = 0, give = 0, res = 0, nothing = 0, cut = 0, fails = 0, st = 0;
  GuidedDiveArgs a{};
  GuidedDiveRun(const int *L0, const int *U0, const double *x, double *scores, int *cols, int *rows) {
    a.savedLower = L0;
    a.savedUpper = U0;
    a.x = x;
    a.scores = scores;
    a.hasBasis = 1;
    a.colStatus = cols;
    a.rowStatus = rows;
    a.limit = &limit;
    a.theta = 0.001;
    a.count = &count;
    a.stop1 = &s1;
    a.stop2 = &s2;
    a.infeasible = &inf;
    a.giveUp = &give;
    a.resolved = &res;
    a.nothingFixed = &nothing;
    a.cutOff = &cut;
    a.failures = &fails;
    a.status = &st;
  }
  GuidedDiveRun(const GuidedDiveRun &) = delete;
  GuidedDiveRun &operator=(const GuidedDiveRun &) = delete;
};

// MIP callback that keeps the first point it is handed in the std::vector<double> of
// its data.
inline int keep_first_point(KXmodel m, void *data, double, double *x) {
  auto *first = static_cast<std::vector<double> *>(data);
  if (!first->empty()) return 0;
  int n = 0;
  KXgetDimensions(m, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  first->assign(x, x + n);
  return 0;
}

// Rows over columns in [0, 1] with cost 1 each.
inline kxtest::DenseLp binary_rows(const std::vector<std::vector<double>> &a, const std::string &sense,
                                   const std::vector<double> &b) {
  const size_t n = a[0].size();
  return rows(a, sense, b, std::vector<double>(n, 1.0), std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
}

}  // namespace miptest

