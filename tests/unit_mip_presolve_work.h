// The working copy of a small hand-built model for the MIP presolve unit tests: the
// model, the presolve context, its undo record and its counts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "model/model.h"
#include "presolve/mip/mip_presolve.h"

namespace mpretest {

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Model() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

struct Work {
  Model md;
  MipPresolveCtx ctx;
  PresolveRecord rec{};
  MipPresolveCounts counts{};
  explicit Work(const kxtest::DenseLp &lp, const char *types) : Work(lp, types, [](KXmodel) {}) {}
  // loadMore adds data (quadratic terms, cones) to the model before the working copy.
  template <class LoadMore>
  Work(const kxtest::DenseLp &lp, const char *types, LoadMore loadMore) {
    EXPECT_EQ(kxtest::load(md.m, lp), 0);
    EXPECT_EQ(KXloadVarType(md.m, types), 0);
    loadMore(md.m);
    int dropped = 0;
    EXPECT_EQ(mpre_ctx_build(&ctx, md.m, 1e-12, &dropped), 0);
    EXPECT_EQ(pre_record_init(&rec, 8), 1);
    rec.nCols = rec.nReducedCols = ctx.n;
    ctx.record = &rec;
    ctx.options = md.m->pMipOptions;
    ctx.model = md.m;
    counts = {ctx.m, ctx.n, 0, 0, 0, md.m};
    for (int j = 0; j < ctx.n; ++j) counts.nint += mpre_is_int(&ctx, j);
    for (auto &c : ctx.lp->colMatrix) counts.nnz += static_cast<int>(c.size());
  }
  ~Work() { pre_record_free(&rec); }
  std::vector<int> ints() const { return {rec.intStack, rec.intStack + rec.intTop}; }
  std::vector<double> reals() const { return {rec.realStack, rec.realStack + rec.realTop}; }
};

inline kxtest::DenseLp make(std::vector<double> c, std::vector<std::vector<double>> a, std::vector<double> b,
                     const char *rt, std::vector<double> l, std::vector<double> u) {
  return kxtest::dense_lp(KX_MIN, std::move(c), std::move(a), std::move(b), rt, std::move(l),
                         std::move(u));
}

// Row classes, locks and variable-bound rows of the working copy from its rows; 1 when
// a row cannot be met.
inline int refreshed(Work &w) {
  int infeasible = 0;
  EXPECT_EQ(mpre_refresh_working_model(&w.ctx, &infeasible), 0);
  return infeasible;
}

// Runs the elimination pass in mode 0 (or mode) with the fill limit; the model must
// stay feasible.
inline int eliminate(Work &w, int fill, int mode = 0) {
  int infeasible = 0;
  const int r = mprb_eliminate(&w.ctx, &w.counts, mode, fill, 0, 0, &infeasible);
  EXPECT_EQ(infeasible, 0);
  return r;
}

}  // namespace mpretest
