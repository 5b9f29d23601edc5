// The first 'sob' pass: rows that hold exactly one binary beside two or more other
// columns, such as big-M rows c*x + sum a_j y_j <= b.  Two such rows whose other parts
// are parallel bound the same expression; comparing their right-hand sides over the
// values of the two binaries (and over those a shared set row allows) shows when one
// of the rows never binds before the other, and that row goes.  Rests bounded from
// both sides show combinations of the two binaries that no point meets: they go to the
// conflict graph.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/sob.h"

namespace {

struct Candidate {
  int row;
  int binary;
  double c;                     // the binary's coefficient
  std::vector<MpreEntry> rest;  // the other live entries, in column order
};

bool is_binary(const MipPresolveCtx *ctx, int k) {
  return mpre_is_int(ctx, k) && ctx->lb[k] == 0.0 && ctx->ub[k] == 1.0;
}

// Row r as a candidate: live, linear, not free, one binary and at least two others.
bool read_candidate(const MipPresolveCtx *ctx, int r, Candidate *out) {
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  if (ctx->lp->rowSense[r] == MPRE_SENSE_N) return false;
  out->row = r;
  out->binary = -1;
  out->rest.clear();
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (is_binary(ctx, e.index)) {
      if (out->binary >= 0) return false;
      out->binary = e.index;
      out->c = e.value;
    } else {
      out->rest.push_back(e);
    }
  }
  if (out->binary < 0 || out->rest.size() < 2) return false;
  std::sort(out->rest.begin(), out->rest.end(),
            [](const MpreEntry &a, const MpreEntry &b) { return a.index < b.index; });
  return true;
}

// The rests of p and q are multiples of each other (same columns).
bool parallel(const Candidate &p, const Candidate &q, double tol) {
  if (p.rest.size() != q.rest.size()) return false;
  const double r = q.rest[0].value / p.rest[0].value;
  for (size_t t = 0; t < p.rest.size(); ++t) {
    if (p.rest[t].index != q.rest[t].index) return false;
    const double v = p.rest[t].value * r;
    if (std::fabs(v - q.rest[t].value) > 10.0 * tol * std::max(1.0, std::fabs(q.rest[t].value))) return false;
  }
  return true;
}

double orient(const MipPresolveCtx *ctx, int r) { return ctx->lp->rowSense[r] == MPRE_SENSE_G ? -1.0 : 1.0; }

struct Pass {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  double tol;
  int result = 0;

  bool inequality(int r) const { return ctx->lp->rowSense[r] != MPRE_SENSE_E; }
  void remove(int r) {
    pre_remove_row(ctx, r, counts);
    result = 1;
  }

  // The rows bound the rest from both sides: a combination of the binaries with B above
  // A (by a margin) is infeasible, and at most one such is noted in the conflict graph.
  void implications(const Candidate &a, const Candidate &b, const double *A, const double *B) {
    const double eps = std::max(mpre_feas_tol(ctx), 1e-6);
    auto d = [eps](double v) { return (std::fabs(v) + 1.0) * eps; };
    ConflictGraph *g = ctx->conflicts;
    if (!g || a.binary >= g->n || b.binary >= g->n) return;
    const int N = g->n, xa = a.binary, xb = b.binary;
    auto edge = [&](int u, int v) { (void)cgraph_add_edge(g, u, v, 1, 3 * N); };
    const double b0 = B[0] - d(B[0]);
    if (b0 <= A[0] && B[1] - d(B[1]) > A[0] && B[1] - d(B[0]) <= A[1]) {
      edge(N + xa, xb);  // x_b = 1 needs x_a = 1
    } else if (b0 <= A[0] && b0 > A[1]) {
      edge(xa, N + xb);  // x_a = 1 needs x_b = 1
    } else if (b0 <= A[0] && B[1] - d(B[1]) > A[1]) {
      // Not both 1: a two-literal set row x_a + x_b <= 1 only repeats it.
      int complA = 0, complB = 0;
      const int r = mprb_common_set_row(ctx, xa, xb, &complA, &complB) - 1;
      if (r >= 0 && !complA && !complB && inequality(r) && live_entries(r) == 2) remove(r);
      edge(xa, xb);
    } else if (b0 > A[0] && b0 <= A[1]) {
      edge(N + xa, N + xb);  // not both 0
    }
  }

  // The members whose row says rest >= ratio * literal (the rest normalised by its first
  // coefficient), handed to the covering step when there are two or more; *n their number.
  int cover(const std::vector<Candidate> &cands, std::vector<int> &members, size_t *n) {
    *n = 0;
    const Candidate &ref = cands[members[0]];
    const double si = orient(ctx, ref.row), a1 = ref.rest[0].value;
    size_t pos = 0;
    double restLow = 0.0;
    for (const MpreEntry &e : ref.rest) {
      pos += e.value * si > 0;
      restLow += ctx->lb[e.index] * e.value / a1;
    }
    if (pos != 0 && pos != ref.rest.size()) return 0;
    std::vector<MprbSobRecord> recs;
    for (size_t t = 0; t < members.size(); ++t) {
      const Candidate &k = cands[members[t]];
      const double sk = orient(ctx, k.row);
      bool nowherePositive = true;
      for (const MpreEntry &e : k.rest) nowherePositive &= e.value * sk <= 0;
      if (!nowherePositive || mpre_row_removed(ctx, k.row)) continue;
      const double b = ctx->rhs[k.row];
      int lit;
      if (sk * k.c > 0 && std::fabs(b) < tol) lit = k.binary;
      else if (sk * k.c < 0 && std::fabs(b - k.c) < tol) lit = ~k.binary;
      else continue;
      recs.push_back({lit, k.row, members[t], std::fabs(k.c / k.rest[0].value)});
      std::swap(members[*n], members[t]);
      *n += 1;
    }
    if (recs.size() < 2) return 0;
    const int r = mprb_sob_cover_group(ctx, counts, recs, restLow);
    if (r > 0) result = std::max(result, r);
    return r;
  }

  int live_entries(int r) const {
    int n = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) n += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    return n;
  }

  // Rows a and b of one parallel class.  Returns true when row a went (or may not be
  // compared any further).
  bool compare(const Candidate &a, const Candidate &b) {
    if (a.binary == b.binary || mpre_row_removed(ctx, b.row)) return false;
    const double sa = orient(ctx, a.row), sb = orient(ctx, b.row);
    const double rho = (sa * a.rest[0].value) / (sb * b.rest[0].value);
    // In a's units: rest <= A(x_a), and rest <= B(x_b) for rho > 0, rest >= B(x_b) for
    // rho < 0.
    const double A[2] = {sa * ctx->rhs[a.row], sa * ctx->rhs[a.row] - sa * a.c};
    const double B[2] = {rho * sb * ctx->rhs[b.row], rho * (sb * ctx->rhs[b.row] - sb * b.c)};
    if (rho < 0) {
      implications(a, b, A, B);
      return false;
    }
    if (tol + std::min(A[0], A[1]) >= std::max(B[0], B[1])) {
      if (!inequality(a.row)) return false;
      remove(a.row);
      return true;
    }
    if (tol + std::min(B[0], B[1]) >= std::max(A[0], A[1])) {
      if (inequality(b.row)) remove(b.row);
      return false;
    }
    int complA = 0, complB = 0;
    if (!mprb_common_set_row(ctx, a.binary, b.binary, &complA, &complB)) return false;
    // The set row forbids both literals at 1.
    const int exA = complA ? 0 : 1, exB = complB ? 0 : 1;
    bool aGoes = true, bGoes = true;
    for (int xa = 0; xa < 2; ++xa)
      for (int xb = 0; xb < 2; ++xb) {
        if (xa == exA && xb == exB) continue;
        if (B[xb] > A[xa]) aGoes = false;
        if (A[xa] > B[xb]) bGoes = false;
      }
    if (aGoes && inequality(a.row)) {
      remove(a.row);
      return true;
    }
    if (!aGoes && bGoes && inequality(b.row)) remove(b.row);
    return false;
  }
};

}  // namespace

int mprb_common_set_row(const MipPresolveCtx *ctx, int j, int k, int *complA, int *complB) {
  *complA = *complB = 0;
  if (ctx->colCount[j] < 0 || ctx->colCount[k] < 0) return 0;
  int found = 0;
  MprbSetRow row;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    if (e.value == 0.0 || !mprb_read_set_row(ctx, e.index, -1, &row)) continue;
    const MprbLiteral lj = mprb_literal_of(row, j), lk = mprb_literal_of(row, k);
    if (lj.sign == 0 || lk.sign == 0) continue;
    if (found) {
      *complA = *complB = 0;
      return 0;
    }
    found = e.index + 1;
    *complA = lj.sign < 0;
    *complB = lk.sign < 0;
  }
  return found;
}

int mprb_sob_first(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (ctx->lp->nNonlinearRows > 0) return 0;
  std::vector<Candidate> cands;
  Candidate c;
  for (int r = 0; r < ctx->m; ++r)
    if (read_candidate(ctx, r, &c)) cands.push_back(c);
  if (cands.size() < 2) return 0;
  // Classes of parallel rests: by column pattern, then by proportional values.
  std::map<std::vector<int>, std::vector<int>> byPattern;
  for (size_t i = 0; i < cands.size(); ++i) {
    std::vector<int> key;
    for (const MpreEntry &e : cands[i].rest) key.push_back(e.index);
    byPattern[key].push_back(static_cast<int>(i));
  }
  Pass P{ctx, counts, mpre_zero_tol(ctx)};
  for (const auto &group : byPattern) {
    const std::vector<int> &g = group.second;
    std::vector<char> used(g.size(), 0);
    for (size_t s = 0; s < g.size(); ++s) {
      if (used[s]) continue;
      std::vector<int> members{g[s]};
      for (size_t t = s + 1; t < g.size(); ++t)
        if (!used[t] && parallel(cands[g[s]], cands[g[t]], P.tol)) used[t] = 1, members.push_back(g[t]);
      if (members.size() < 2) continue;
      // Rests bounded from below by each row's literal: a covering row over the literals
      // bounds the rest.
      size_t nRecords = 0;
      const int cov = P.cover(cands, members, &nRecords);
      if (cov < 0 || cov > 2) return cov;
      // A rewritten group no longer matches its candidates.
      if (cov > 0 || nRecords == members.size()) continue;
      for (size_t p = 0; p + 1 < members.size(); ++p) {
        const Candidate &a = cands[members[p]];
        for (size_t q = p + 1; q < members.size() && !mpre_row_removed(ctx, a.row); ++q)
          if (P.compare(a, cands[members[q]])) break;
      }
    }
  }
  return P.result;
}
