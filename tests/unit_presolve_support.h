// Shared set-ups of the presolve unit tests: an undo stack filled by hand, a small
// model with the presolve context around its working copy, and the maps a reduced
// model leaves on the record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "api_presolve_support.h"
#include "model/model.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_record.h"

namespace presolvetest {

// An undo stack whose records the test pushes itself, ints and reals separately.
struct HandStack {
  PresolveRecord rec;
  HandStack() {
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 16), 1);
  }
  ~HandStack() { pre_record_free(&rec); }
  HandStack(const HandStack &) = delete;
  HandStack &operator=(const HandStack &) = delete;
  void ints(std::vector<int> v) {
    int *p = pre_stack_push_ints(&rec, static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), p);
  }
  void reals(std::vector<double> v) {
    double *p = pre_stack_push_reals(&rec, static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), p);
  }
};

// A model loaded from dense rows (types gives each row's sense) and the presolve
// context around its working copy as the passes find it: live column counts, no
// slacks, an empty undo stack, compacted matrices and exact row activities.
struct PresolveWork {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  BbLpData w;
  PresolveRecord rec;
  LpPresolveCtx ctx{};
  PresolveWork(const std::vector<std::vector<double>> &a, const char *types,
               const std::vector<double> &b, const std::vector<double> &c,
               const std::vector<double> &l, const std::vector<double> &u, int sense) {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    const int m = static_cast<int>(b.size()), n = static_cast<int>(c.size());
    int nnz = 0;
    for (const auto &row : a)
      for (double v : row) nnz += v != 0.0;
    EXPECT_EQ(load_dense_lp(model, sense, a, types, b, c, l, u), 0);
    EXPECT_EQ(pre_working_copy(model, &w, 0, 0.0, &ctx.rhs, &ctx.cost), 0);
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 64), 1);
    ctx.lb = w.lower.data();
    ctx.ub = w.upper.data();
    ctx.work = &w;
    ctx.colCount.assign(n, 0);
    for (int j = 0; j < n; ++j) ctx.colCount[j] = static_cast<int>(w.colMatrix[j].size());
    ctx.rowSlack.assign(m, 0);
    ctx.slackRow.assign(n, 0);
    ctx.record = &rec;
    ctx.protectNonlinear = 1;
    ctx.feasTol = 1e-7;
    ctx.counts = {m, n, 0, 0, 0, nnz, model};
    ctx.model = model;
    pre_compact_matrices(&ctx);
    EXPECT_EQ(prop_activity_compute(&w, ctx.rhs.data(), ctx.colCount), 0);
  }
  ~PresolveWork() {
    pre_record_free(&rec);
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  PresolveWork(const PresolveWork &) = delete;
  PresolveWork &operator=(const PresolveWork &) = delete;
};

// The column map (new column -> full column) and row map that the reduced-model
// builder pushed last, on top of the record.
inline void record_maps(const PresolveRecord *rec, int newCols, int newRows,
                        std::vector<int> *cols, std::vector<int> *rows) {
  const int T = rec->intTop;
  ASSERT_EQ(rec->intStack[T - 1], LPU_ROW_MAP);
  ASSERT_EQ(rec->intStack[T - 2], newRows);
  ASSERT_EQ(rec->intStack[T - 3 - newRows], LPU_COL_MAP);
  ASSERT_EQ(rec->intStack[T - 4 - newRows], newCols);
  rows->assign(rec->intStack + T - 2 - newRows, rec->intStack + T - 2);
  cols->assign(rec->intStack + T - 4 - newRows - newCols, rec->intStack + T - 4 - newRows);
}

// Loads the fixed-column LP into m and solves it with presolve, which leaves the
// reduced model and its record on m.
inline void solve_keeping_reduced(KXmodel m) {
  ASSERT_EQ(load_fixed_column_lp(m), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  ASSERT_NE(m->pPresolveRecord, nullptr);
  ASSERT_NE(m->pPresolvedModel, nullptr);
}

}  // namespace presolvetest
