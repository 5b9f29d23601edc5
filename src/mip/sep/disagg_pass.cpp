// The disaggregation pass over the variable-bound rows at the tail of a cut round's row
// order: the single cuts x_j <= u_j * literal of the rows' linked columns, a lifted
// cut on rows sum s a x <= K y whose columns are switched by the literals of other
// binaries, and the single-binary row cuts.
//
// The lifted cut.  Row: sum_c s a_c x_c <= K * y (columns at lower bound 0 with s a_c >= 0,
// y the row's binary literal).  A group g of columns switched by one literal l_g and
// columns L of other literals with W = sum_L s a u < K give
//   sum_{g u L} s a x <= (K - W) * l_g + W * y:
// with y = 0 every column is 0; with y = 1 and l_g = 1 the row bounds the sum by K; with
// l_g = 0 the group is 0 and the columns of L carry at most W.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

struct Term {
  int col;
  double a;  // s * coefficient
};

// The lifted cut of a class-27 row with one binary: the add-cut answer, 0 when none.
int lifted_group_cut(const Env &E, const std::vector<Term> &row, int yCol, double sAy, double rhs, double minViol,
                     int *count, int limit) {
  const double K = std::fabs(sAy);
  // The row must read sum s a x <= K * (literal of y) with every other term >= 0.
  const double lead = sAy > 0.0 ? rhs - K : rhs;
  if (lead > 0.0) return 0;
  const int yCode = sAy <= 0.0 ? yCol + 1 : E.n + yCol + 1;
  const double yv = E.lit_value(yCode);
  struct Group {
    int lit;
    double capacity = 0.0, activity = 0.0;
    int members = 0;
  };
  std::vector<Group> groups;
  std::vector<int> litOf(row.size(), 0);
  std::vector<std::pair<double, int>> ratio;  // (x / u, position)
  for (size_t q = 0; q < row.size(); ++q) {
    const Term &t = row[q];
    if (t.a < 0.0) return 0;
    const int code = E.link(t.col);
    if (!code || !(E.ub[t.col] < 1e30)) continue;
    litOf[q] = code;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.lit == code; });
    if (it == groups.end()) {
      groups.push_back(Group{code});
      it = groups.end() - 1;
    }
    it->capacity += t.a * E.ub[t.col];
    it->activity += t.a * E.x[t.col];
    ++it->members;
    if (E.x[t.col] > 1e-4) ratio.emplace_back(E.x[t.col] / E.ub[t.col], static_cast<int>(q));
  }
  std::stable_sort(ratio.begin(), ratio.end(),
                   [](const std::pair<double, int> &p, const std::pair<double, int> &q) { return p.first < q.first; });
  for (const Group &g : groups) {
    if (g.members < 2 || !(g.activity > 1e-4 * g.members)) continue;
    if (!(g.capacity > K) || E.done(E.lit_col(g.lit))) continue;
    const double yg = E.lit_value(g.lit);
    double W = 0.0, lifted = 0.0;
    double viol = g.activity - K * yg;
    std::vector<int> L;
    for (auto it = ratio.rbegin(); it != ratio.rend(); ++it) {
      const int q = it->second;
      if (litOf[static_cast<size_t>(q)] == g.lit) continue;
      const Term &t = row[static_cast<size_t>(q)];
      const double w = t.a * E.ub[t.col];
      if (!(W + w < K - (K + 1.0) * 1e-4)) continue;
      const double v = (lifted + g.activity) - (K - W - w) * yg - yv * (W + w) + t.a * E.x[t.col];
      if (!(v > viol)) continue;
      viol = v;
      W += w;
      lifted += t.a * E.x[t.col];
      L.push_back(q);
    }
    if (!(viol > minViol)) return 0;
    CutBuilder cut(E.ctx);
    std::vector<int> pos;
    for (size_t q = 0; q < row.size(); ++q)
      if (litOf[q] == g.lit) pos.push_back(static_cast<int>(q));
    pos.insert(pos.end(), L.begin(), L.end());
    std::sort(pos.begin(), pos.end(), [&](int p, int q) { return row[static_cast<size_t>(p)].col < row[static_cast<size_t>(q)].col; });
    for (int q : pos) cut.add(row[static_cast<size_t>(q)].col, row[static_cast<size_t>(q)].a);
    cut.add_literal(g.lit, E.n, -(K - W));
    if (W > 0.0) cut.add_literal(yCode, E.n, -W);
    if (!(cut.activity(E.x) - cut.rhs > minViol)) return 0;
    const int got = cut_add_cut(E.ctx, limit, 1, E.ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                                count, 0, nullptr, 0, "DISAGG");
    if (got == CUT_ADD_ADDED) E.mark_done(E.lit_col(g.lit));
    return got;
  }
  return 0;
}

}  // namespace

int sep_disagg_row_pass(BnbContext *ctx, CutWorkspace *work, int start, int end, int *count, int limit,
                        double minViol, CutStats *stats, const double *x, int *reached) {
  if (reached) *reached = start;
  if (!ctx || !work || !work->rowOrder || !count || !x || !maps_ready(ctx)) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || !ctx->work_model) return 0;
  Env E(ctx, work, x);
  if (!E.ok()) return 0;
  ImplRowState S;
  S.E = &E;
  S.R = nullptr;
  S.sink.count = count;
  S.sink.limit = limit;
  S.sink.stats = stats;
  S.sink.minViol = minViol;
  int singles = 0;
  S.added = &singles;
  int produced = 0;
  end = std::min(end, E.m);
  int pos = std::max(0, start);
  std::vector<Term> row;
  std::vector<int> cols;
  std::vector<double> vals;
  for (; pos < end; ++pos) {
    const int r = work->rowOrder[pos];
    if (r < 0 || r >= E.m) continue;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) continue;
    const double s = sense == BB_SENSE_L ? 1.0 : -1.0;
    row.clear();
    int yPos = -1, nBin = 0;
    bool abandon = false, stop = false;
    const int before = *count;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int j = e.index;
      if (j < 0 || j >= E.n || e.value == 0.0 || E.fixed(j)) continue;
      if (E.lb[j] != 0.0 || E.outside_block(j)) {
        abandon = true;
        break;
      }
      if (E.binary(j)) {
        ++nBin;
        yPos = static_cast<int>(row.size());
      } else {
        const int got = sep_disagg_single_vub(S, j, E.link(j), true, true);
        if (got == CUT_ADD_REFUSED) stop = true;
        if (got != 0 && got != CUT_ADD_ADDED) abandon = true;
        if (abandon) break;
      }
      row.push_back(Term{j, s * e.value});
    }
    if (stop) break;
    if (*count > before) ++produced;
    if (abandon) continue;
    const int cls = lp.rowClass[static_cast<size_t>(r)];
    if (!(cls == 7 || cls == 8 || cls == 19 || cls == 20 || cls == 21 || cls == 27)) break;
    if (cls == 8 || cls == 21 || (work->rowUsed && work->rowUsed[r])) continue;
    const double rhs = s * E.row_rhs(r);
    if (cls == 20 && !(std::fabs(rhs) < ctx->zero_tol)) continue;
    int got = 0;
    const int rowBefore = *count;
    if (cls == 27 && nBin == 1) {
      std::vector<Term> others;
      for (size_t q = 0; q < row.size(); ++q)
        if (static_cast<int>(q) != yPos) others.push_back(row[q]);
      got = lifted_group_cut(E, others, row[static_cast<size_t>(yPos)].col, row[static_cast<size_t>(yPos)].a, rhs,
                             minViol, count, limit);
      if (got == CUT_ADD_REFUSED) break;
    }
    if (got != CUT_ADD_ADDED) {
      cols.clear();
      vals.clear();
      for (const Term &t : row) cols.push_back(t.col), vals.push_back(t.a);
      got = sep_disagg_vub_row(ctx, work, count, limit, static_cast<int>(cols.size()), cols.data(), vals.data(), rhs,
                               x, E.lb, E.ub, nullptr, minViol, 0);
    }
    if (*count > rowBefore) {
      if (work->rowUsed) work->rowUsed[r] = 1;
      ++produced;
      stat_add(stats, STAT_DISAGG, *count - rowBefore);
    }
    if (got == CUT_ADD_REFUSED) break;
  }
  if (reached) *reached = pos;
  return produced;
}
