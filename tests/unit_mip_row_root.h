// A solved small root with a cut-round workspace for the separator tests on hand-made
// rows, and a seeded draw for their families.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gomory.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_support.h"

namespace rowroot {

struct Candidate {
  std::vector<int> idx = std::vector<int>(256);
  std::vector<double> val = std::vector<double>(256);
  CutCandidate c{};
  Candidate() {
    c.indices = idx.data();
    c.values = val.data();
  }
};

// A solved root over the given columns and rows, with a round workspace whose bounds
// are the columns' own.
struct Root {
  miptest::MipWork t;
  CutWorkspace work{};
  CutStats stats{};
  CutImpliedBounds changes{};
  std::vector<double> lb, ub;
  Candidate cand, held;
  Root(const std::string &types, const std::vector<double> &u, const std::vector<std::vector<double>> &rows,
       const std::string &senses, const std::vector<double> &rhs) {
    // One more integer column, held at 1/2 by a row of its own and raised by the
    // objective, keeps the root relaxation fractional.
    const int n = static_cast<int>(types.size()) + 1;
    std::vector<double> c(n, 1.0), l(n, 0.0), uu = u;
    uu.push_back(1.0);
    std::vector<std::vector<double>> a;
    for (std::vector<double> row : rows) {
      row.push_back(0.0);
      a.push_back(row);
    }
    a.push_back(std::vector<double>(n, 0.0));
    a.back()[n - 1] = 2.0;
    std::vector<double> b = rhs;
    b.push_back(1.0);
    kxtest::DenseLp lp = miptest::rows(a, senses + "L", b, c, l, uu);
    lp.sense = KX_MAX;
    t.run_root(lp, types + "I");
    t.ctx->work_model->pLpOptions->nCutRowsInLp = 1;
    EXPECT_EQ(1, cut_workspace_alloc(&work, t.ctx, 100));
    lb = l;
    ub = uu;
    work.lb = lb.data();
    work.ub = ub.data();
    work.boundChangeList = &changes;
  }
  ~Root() { cut_workspace_free(&work); }
  Root(const Root &) = delete;
  Root &operator=(const Root &) = delete;
};

// A seeded linear congruential draw of an integer in [lo, hi].
struct Lcg {
  unsigned s;
  int operator()(int lo, int hi) {
    s = s * 1103515245u + 12345u;
    return lo + static_cast<int>((s >> 16) % static_cast<unsigned>(hi - lo + 1));
  }
};

// A cut of a single-row separator: its sense, right-hand side and coefficients.
struct RowCut {
  int sense = 0;
  double rhs = 0.0;
  std::vector<double> c;
};

// Ties column j of the round to literal code lit from both sides with link coefficient
// L: the column is 0 or at least L.
inline void link_column(Root &r, int j, int lit, double L) {
  r.work.vlbLiteral[j] = r.work.vubLiteral[j] = lit;
  r.work.colMark[j] = 0;
  r.work.vlbCoef[j] = L;
}

// One call of a row-chain separator on the row a y (direction dir) b over positions
// 0..n-1 naming columns 0..n-1; the row must come back unchanged.
inline RowCut run_row_separator(int (*sep)(BnbContext *, TabChainRow *), Root &r, std::vector<double> a, double b,
                                const std::vector<double> &ranges, const std::vector<double> &x, int dir,
                                double minViolation, int variant) {
  const int n = static_cast<int>(a.size());
  const std::vector<double> in = a;
  std::vector<int> idx(n);
  for (int k = 0; k < n; ++k) idx[k] = k;
  std::vector<double> rg = ranges, w1(64), w2(64);
  RowCut cut;
  cut.c.assign(n, 0.0);
  TabChainRow row{dir, a.data(), w1.data(), x.data(), nullptr, b, n, idx.data(), cut.c.data(),
                  rg.data(), w2.data(), 64, 64, minViolation, 1e-6, r.t.ctx->lpdata.nCols, nullptr, -1, variant,
                  &r.work, &cut.rhs, &cut.sense};
  sep(r.t.ctx, &row);
  EXPECT_EQ(in, a) << "the row comes back as it went in";
  return cut;
}

// One mixed-integer Gomory pass over a hand-made tableau row of the root: the point,
// the basic columns, the column the row belongs to and the separator mask.
struct Pass {
  std::vector<double> x;
  std::vector<int> colStatus, rowStatus;
  int added = 0, objFlag = 0, nnzAdded = 0;
  double effSum = 0.0;
  TabRowRound rr{};
  Pass(Root &r, const std::vector<double> &point, const std::vector<int> &basic, int column,
       int mask = 0x4000 | 0x100)
      : x(point) {
    const int n = r.t.ctx->lpdata.nCols, m = r.t.ctx->lpdata.nRows;
    colStatus.assign(n, -1);
    rowStatus.assign(m + 64, -1);
    for (int j : basic) colStatus[j] = 1;
    rr.ctx = r.t.ctx;
    rr.work = &r.work;
    rr.x = x.data();
    rr.colStatus = colStatus.data();
    rr.rowStatus = rowStatus.data();
    rr.minEff = 0.01;
    rr.added = &added;
    rr.limit = 100;
    rr.stats = &r.stats;
    rr.held = &r.held.c;
    rr.effSum = &effSum;
    rr.column = column;
    rr.mask = mask;
    rr.roundCand = &r.cand.c;
    rr.objectiveFlag = &objFlag;
    rr.lengthLimit = -1;
    rr.maxRowLength = 10000;
    rr.nnzAdded = &nnzAdded;
  }
  int run(const std::vector<int> &idx, const std::vector<double> &a, double rhs, int r2 = -1) {
    MigcRow row{};
    row.rhs = rhs;
    row.valid = 1;
    row.nnz = static_cast<int>(idx.size());
    row.indices = idx.data();
    row.coefs = a.data();
    row.longRowLimit = 1000;
    row.r1 = 0;
    row.r2 = r2;
    return migc_separate_tableau_row(rr, row);
  }
};

}  // namespace rowroot
