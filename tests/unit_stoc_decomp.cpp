// Internal records of the decomposition solvers: stage aggregation, buckets and shared
// stages of the nested Benders tree, the cut rows of both solvers, the phase-one form,
// the solution change test, the candidate stack and column matrices, and the release of
// node models with their records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"
#include "stoc_inv3_support.h"
#include "stoch/core_transpose.h"
#include "stoch/nbd.h"
#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

namespace {

int env_models(KXenv env) {
  int n = 0;
  for (ModelListNode *p = env->models; p; p = p->pNext) ++n;
  return n;
}

// A record of `periods` periods with only what the stage aggregation reads.
struct Periods {
  EnvModel em;
  StocData *s = nullptr;
  explicit Periods(int periods) {
    int err = 0;
    s = sp_stoc_new(em.model, &err);
    s->stoc.nstages = periods;
  }
  ~Periods() { sp_stoc_free(&s); }
};

TEST(StocDecompUnit, StageAggregation) {
  struct Row {
    std::vector<int> scheme;
    int share;
    int rc;
    std::vector<int> first;  // first period of each stage, then the number of periods
    std::vector<int> shared;  // stages with the shared flag
  };
  const Row rows[] = {
      {{}, -1, 0, {0, 1, 2, 3, 4, 5}, {4}},
      {{3, 2}, -1, 0, {0, 3, 5}, {1}},
      // A scheme longer than the periods is read as far as the periods go.
      {{3, 2, 5}, -1, 0, {0, 3, 5}, {1}},
      {{3, 2, 5, 1, 1, 1, 1, 1}, -1, 0, {0, 3, 5}, {1}},
      {{4, 4}, -1, KXERR_INTERNAL_ERROR, {}, {}},
      {{}, 0, 0, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4}},
      {{}, 2, 0, {0, 1, 2, 3, 4, 5}, {2, 3, 4}},
  };
  for (const Row &r : rows) {
    Periods p(5);
    std::vector<int> scheme = r.scheme;
    p.s->tree.aggr_scheme = scheme.empty() ? nullptr : scheme.data();
    p.s->tree.aggr_groups = static_cast<int>(scheme.size());
    p.s->opt.share_begstage = r.share;
    int rc = -1;
    NbdTree *t = nbd_alloc_tree(p.s, &rc);
    p.s->tree.aggr_scheme = nullptr;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rc, r.rc);
    if (!rc) {
      ASSERT_EQ(t->nstages + 1, static_cast<int>(r.first.size()));
      for (int k = 0; k <= t->nstages; ++k) EXPECT_EQ(t->first[static_cast<size_t>(k)], r.first[static_cast<size_t>(k)]);
      std::vector<int> shared;
      for (int k = 0; k < t->nstages; ++k)
        if (t->stage_flags[static_cast<size_t>(k)] & NBD_ST_SHARED) shared.push_back(k);
      EXPECT_EQ(shared, r.shared);
      for (int k = 0; k + 1 < t->nstages; ++k) EXPECT_TRUE(t->stage_flags[static_cast<size_t>(k)] & NBD_ST_LATER);
    }
    delete t;
  }
}

// A two-stage program whose root has five children (one event of five outcomes).
void load_five(KXmodel m) {
  const double c[] = {1, 1}, b[] = {10, 1}, lb[] = {0, 0}, ub[] = {10, 10};
  const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
  const double a[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LG", 3, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.2, 0.2, 0.2, 0.2, 0.2}, d[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, 1, 5, p, d, KX_REPLACE), 0);
}

TEST(StocDecompUnit, BucketsAndReleasedNodeModels) {
  struct Row {
    int bucket;
    std::vector<int> starts;
  };
  const Row rows[] = {{2, {0, 2, 4, 5}}, {1, {0, 1, 2, 3, 4, 5}}, {7, {0, 5}}};
  for (const Row &r : rows) {
    EnvModel em;
    load_five(em.model);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BUCKET_SIZE, r.bucket), 0);
    const int before = env_models(em.env);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    double obj = 0.0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    // x0 + y >= d, both cost 1: any split of the mean demand 3 with x0 <= 1.
    EXPECT_NEAR(obj, 3.0, 1e-7);
    const NbdContext *ctx = static_cast<const NbdContext *>(em.model->pStocData->nbd_rec);
    ASSERT_NE(ctx, nullptr);
    const NbdNode *root = ctx->tree->root;
    EXPECT_EQ(root->bucket_beg, r.starts);
    EXPECT_EQ(root->nbuckets, static_cast<int>(r.starts.size()) - 1);
    // The root's model and the one model shared by the last stage.
    EXPECT_GE(env_models(em.env), before + 2);
    ASSERT_EQ(KXfreeStocMemory(em.model), 0);
    EXPECT_LE(env_models(em.env), before);
  }
}

// A node model of three rows over two columns, solved once, as an NBD node.
struct NodeFixture {
  EnvModel em;
  NbdStageModel sm;
  NbdNode node;
  NodeFixture(int rows = 3, int buckets = 0) {
    const double c[] = {1, 2}, b[] = {1, 1, 1}, lb[] = {0, 0}, ub[] = {10, 10};
    const int starts[] = {0, rows > 1 ? 2 : rows, rows > 1 ? 3 : rows};
    const int r[] = {0, 1, 2};
    const double a[] = {1, 1, 1};
    const char *types = "GGG";
    EXPECT_EQ(KXloadLPData(em.model, rows, 2, KX_MIN, 0.0, c, b, std::string(types, static_cast<size_t>(rows)).c_str(),
                           starts[2], starts, nullptr, a, r, lb, ub),
              0);
    if (buckets > 0) {
      const int beg[] = {0, 0};
      const double cc = 1.0, z = 0.0;
      int di = 0;
      double dv = 0.0;
      EXPECT_EQ(KXaddVariables(em.model, 1, nullptr, nullptr, beg, nullptr, &dv, &di, &cc, &z, &z), 0);
    }
    sm.nsub = 1;
    sm.col_off = {0, 2};
    sm.row_off = {0, rows};
    sm.model = em.model;
    sm.flags = NBD_M_BUILT;
    sm.loaded_node = 0;
    node.sm = &sm;
    node.nbuckets = buckets;
    node.bucket_beg.assign(static_cast<size_t>(buckets) + 1, 0);
    node.bucket_cut.assign(static_cast<size_t>(buckets), 0);
    node.primal = {1.0, 5.0, 0.0};
    node.flags = NBD_N_PRIMAL;
  }
  ~NodeFixture() { sm.model = nullptr; }
};

TEST(StocDecompUnit, PhaseOneLayout) {
  NodeFixture f;
  ASSERT_EQ(nbd_make_elastic(&f.node), 0);
  int n = 0;
  ASSERT_EQ(KXgetInfo(f.em.model, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(n, 8);
  for (int j = 0; j < 6; ++j) {
    char t = 0;
    double c = 0, l = 0, u = 0;
    int nnz = 0, row = -1;
    double v = 0;
    ASSERT_EQ(KXgetLPVariableDataj(f.em.model, 2 + j, &t, &c, &l, &u, &nnz, &row, &v), 0);
    EXPECT_EQ(nnz, 1);
    EXPECT_EQ(row, j % 3);
    EXPECT_EQ(v, j < 3 ? 1.0 : -1.0);
    EXPECT_EQ(c, 1.0);
  }
  std::vector<double> cost(8);
  ASSERT_EQ(KXgetLPData(f.em.model, nullptr, nullptr, cost.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(cost[0], 0.0);
  EXPECT_EQ(cost[1], 0.0);
  EXPECT_EQ(nbd_make_elastic(&f.node), KXERR_INTERNAL_ERROR);
  ASSERT_EQ(nbd_leave_elastic(&f.node), 0);
  ASSERT_EQ(KXgetInfo(f.em.model, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(KXgetLPData(f.em.model, nullptr, nullptr, cost.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(cost[0], 1.0);
  EXPECT_EQ(cost[1], 2.0);
  EXPECT_FALSE(f.sm.flags & NBD_M_ELASTIC);
}

// Cut rows of nested Benders: coefficients within 2.2e-16 of zero are dropped, the kept
// ones fold the node's point into the right-hand side, the bucket's theta column gets
// coefficient 1 and is freed at its first cut.
TEST(StocDecompUnit, NestedBendersCutRows) {
  struct Row {
    std::vector<double> coef;
    int bucket;
    std::vector<int> cols;
    double rhs;
  };
  const Row rows[] = {
      {{0.5, -2.0}, 0, {0, 1, 2}, 4.0 + 0.5 - 10.0},
      {{0.5, 1e-17}, -1, {0}, 4.0 + 0.5},
      {{2e-16, -2e-16}, 0, {2}, 4.0},
      {{2e-16, 0.0}, -1, {}, 4.0},
  };
  for (const Row &r : rows) {
    NodeFixture f(3, 1);
    NbdCut cut;
    cut.constant = 4.0;
    cut.coef = r.coef;
    ASSERT_EQ(nbd_add_cut(nullptr, &f.node, &cut, r.bucket), 0);
    char type = 0;
    double rhs = 0;
    int nnz = 0;
    std::vector<int> idx(4);
    std::vector<double> val(4);
    ASSERT_EQ(KXgetLPConstraintDatai(f.em.model, 3, &type, &rhs, &nnz, idx.data(), val.data()), 0);
    idx.resize(static_cast<size_t>(nnz));
    EXPECT_EQ(type, 'G');
    EXPECT_EQ(idx, r.cols);
    std::vector<double> b(4);
    ASSERT_EQ(KXgetLPData(f.em.model, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
              0);
    EXPECT_DOUBLE_EQ(b[3], r.rhs);
    EXPECT_EQ(f.node.ncuts, 1);
    EXPECT_EQ(f.node.bucket_cut[0], r.bucket == 0 ? 1 : 0);
    EXPECT_FALSE(f.node.flags & NBD_N_DUAL);
  }
}

// A record with one stage-0 block of two columns for the stage-block cut rows.
struct SbdFixture {
  EnvModel em;
  StocData *s = nullptr;
  std::vector<StageBlock> blocks;
  SbdFixture() {
    int err = 0;
    s = sp_stoc_new(em.model, &err);
    blocks.assign(3, StageBlock{});
    blocks[0].ncols = 2;
    s->stoc.blocks = blocks.data();
    s->stoc.nstages = 2;
  }
  ~SbdFixture() {
    s->stoc.blocks = nullptr;
    s->stoc.nstages = 0;
    sp_stoc_free(&s);
  }
};

TEST(StocDecompUnit, StageBlockCutRows) {
  struct Row {
    std::vector<double> coef;
    unsigned flags;
    int q;
    std::vector<int> cols;
    double rhs;
  };
  const Row rows[] = {
      {{1.0, -3.0}, 0, 0, {0, 1, 2}, 2.0 + 2.0 - 3.0},
      {{1.0, 2.220446049250313e-16}, 0, -1, {0}, 2.0 + 2.0},
      {{1.0, -3.0}, SBD_C_FINAL, 1, {0, 1, 3}, 2.0},
  };
  for (const Row &r : rows) {
    SbdFixture f;
    SbdNode p;
    p.primal = {2.0, 1.0, 0.0, 0.0};
    p.flags = SBD_N_SOLVED;
    int err = 0;
    p.pending = sbd_colmatrix_new(1, 1, &err);
    SbdCut c;
    c.coef = r.coef;
    c.constant = 2.0;
    c.flags = r.flags;
    ASSERT_EQ(sbd_add_cut_row(f.s, &p, &c, r.q), 0);
    ASSERT_EQ(p.pending->nvec, 1);
    std::vector<int> cols(p.pending->indices.begin(), p.pending->indices.begin() + p.pending->nnz);
    EXPECT_EQ(cols, r.cols);
    EXPECT_DOUBLE_EQ(p.pending->vec_value[0], r.rhs);
    EXPECT_EQ(p.pending->vec_tag[0], r.q);
    EXPECT_EQ(p.pending->vec_type[0], 'G');
    sbd_free_colmatrix(&p.pending);
  }
}

TEST(StocDecompUnit, CandidateStackAndColumnMatrices) {
  SbdFixture f;
  int err = -1;
  SbdCandidates *c = sbd_cand_new(f.s, 3, &err);
  ASSERT_EQ(err, 0);
  for (int k = 0; k < 4; ++k) {
    const double v[2] = {double(k), double(k) + 0.5};
    EXPECT_EQ(sbd_cand_push(c, 2, v, 10.0 + k, KX_STATUS_FEASIBLE), 0);
  }
  for (int k = 2; k >= 0; --k) {
    int n = 0, st = 0;
    const double *v = nullptr;
    double obj = 0;
    ASSERT_EQ(sbd_cand_pop(c, &n, &v, &obj, &st), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(v[0], double(k));
    EXPECT_EQ(obj, 10.0 + k);
    EXPECT_EQ(st, KX_STATUS_FEASIBLE);
  }
  int st = 0;
  ASSERT_EQ(sbd_cand_pop(c, nullptr, nullptr, nullptr, &st), 0);
  EXPECT_EQ(st, KX_STATUS_UNKNOWN);
  EXPECT_EQ(c->index, -1);
  EXPECT_EQ(sbd_cand_free(&c), 0);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(sbd_kbest_callback(nullptr, nullptr, 0.0, nullptr), 0);

  // Appending 5 vectors of 10 entries to 5 vectors of 10 entries held in capacities 11
  // and 24 grows the vectors to 12 and keeps 24 entries.
  SbdColMatrix *t = sbd_colmatrix_new(24, 11, &err), *s = sbd_colmatrix_new(10, 5, &err);
  for (SbdColMatrix *m : {t, s}) {
    for (int v = 0; v < 5; ++v) {
      m->starts[static_cast<size_t>(v) + 1] = 2 * (v + 1);
      m->vec_type[static_cast<size_t>(v)] = 'G';
    }
    m->nvec = 5;
    m->nnz = 10;
  }
  ASSERT_EQ(sbd_colmatrix_append(nullptr, t, s), 0);
  EXPECT_EQ(t->vec_cap, 12);
  EXPECT_EQ(t->nnz_cap, 24);
  EXPECT_EQ(t->nvec, 10);
  EXPECT_EQ(t->starts[10], 20);
  EXPECT_EQ(sbd_colmatrix_grow(t, 3, 3), 0);
  EXPECT_EQ(t->vec_cap, 12);
  EXPECT_EQ(sbd_colmatrix_grow(t, 0, 3), KXERR_ERROR_IN_INPUT);
  sbd_colmatrix_clear(t);
  EXPECT_EQ(t->nvec, 0);
  EXPECT_EQ(t->vec_cap, 12);
  sbd_colmatrix_clear(s);
  EXPECT_EQ(sbd_colmatrix_append(nullptr, t, s), KXERR_ERROR_IN_INPUT);
  sbd_free_colmatrix(&t);
  sbd_free_colmatrix(&s);
  EXPECT_EQ(t, nullptr);
}

// The change test of a captured solution: the first capture never marks the point
// unchanged, a second capture of the same solution does.
TEST(StocDecompUnit, CaptureChangeTest) {
  SbdFixture f;
  f.s->results.model_class = 10;
  f.s->opt.nbd_tol = 1e-8;
  SbdNode node;
  node.stage = 0;
  node.status = 0;
  SbdBlockModel bm;
  bm.stage = 0;
  bm.flags = SBD_M_LOADED;
  bm.model = f.em.model;
  node.bm = &bm;
  const double c[] = {1, 2}, b[] = {1}, lb[] = {0, 0}, ub[] = {10, 10};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(f.em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(f.em.model, 0, &st), 0);
  ASSERT_EQ(sbd_capture_solution(f.s, &node), 0);
  EXPECT_FALSE(node.flags & SBD_N_UNCHANGED);
  EXPECT_NEAR(node.obj, 1.0, 1e-9);
  EXPECT_NEAR(node.upper, 1.0, 1e-9);
  ASSERT_EQ(sbd_capture_solution(f.s, &node), 0);
  EXPECT_TRUE(node.flags & SBD_N_UNCHANGED);
  EXPECT_LT(node.change, 1e-8);
  bm.model = nullptr;
}

void collect(KXmodel, const char *line, void *data) { *static_cast<std::string *>(data) += line; }

// The lower-matrix print goes to the log relay: a dense record shows entries i >= j of
// vector j, a sparse one every stored entry with its own row index.
TEST(StocDecompUnit, LowerMatrixPrint) {
  EnvModel em;
  std::string text;
  em.model->pfLogRelay = collect;
  em.model->pvLogData = &text;
  double dense[] = {1, 2, 3, 4};
  LowerMatrix d{2, 2, 0, nullptr, nullptr, dense};
  sp_print_lower_matrix(em.model, &d, "D");
  EXPECT_EQ(text, "D (nvec=2, maxnvec=2, maxnnz=0)\n\nL[0][0] =        1.000000\nL[0][1] =        2.000000\n"
                  "\nL[1][1] =        4.000000\n");
  text.clear();
  int starts[] = {0, 1, 2}, rows[] = {1, 0};
  double vals[] = {5, 6};
  LowerMatrix sp{2, 2, 2, starts, rows, vals};
  sp_print_lower_matrix(em.model, &sp, "S");
  EXPECT_EQ(text, "S (nvec=2, maxnvec=2, maxnnz=2)\n\nL[1][0] =        5.000000\n\nL[0][1] =        6.000000\n");
  em.model->pfLogRelay = nullptr;
}

}  // namespace
