// The pool-cut lists of a cut round: the pool's clique cuts, and the map from columns
// with a variable-bound binary to a tight flow-type pool cut that holds both.
#include "mip/sep/pool_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

bool flow_type(int cls) {
  return cls == CUT_CLASS_FLOW || cls == CUT_CLASS_DISAGG || cls == CUT_CLASS_FLOP || cls == CUT_CLASS_IBOU;
}

// The record of one column: the pool cut, its entry count and its right-hand side read
// for the column's binary.
struct Link {
  int cut = -1;
  int nnz = 0;
  double d = 0.0;
};

// Fewer entries win, then the larger d. On a full tie the earlier cut stays, so the lowest pool
// index is kept. With 5 entries and d = 2 on record, a cut of 4 entries and d = 0 replaces it.
void offer(Link *rec, int cut, int nnz, double d) {
  if (rec->cut < 0 || rec->nnz > nnz || (rec->nnz == nnz && d > rec->d)) {
    rec->cut = cut;
    rec->nnz = nnz;
    rec->d = d;
  }
}

// Leaves a map that was never allocated as it is. 0 can mean "no cut" because stored entries are a
// pool index plus one, with a sign.
void clear_map(BnbContext *ctx) {
  if (ctx->vb_pool_cut)
    std::fill(ctx->vb_pool_cut, ctx->vb_pool_cut + ctx->lpdata.nCols, 0);
}

}  // namespace

void cut_list_pool_cliques(BnbContext *ctx, CutWorkspace *work, const CutStats *stats) {
  if (!ctx || !work) return;
  // The counts are zeroed before any return, so an early exit leaves an empty list.
  work->cliqueCutCount = 0;
  work->cliqueCutNonzeros = 0;
  work->cliqueCutList = ctx->pool_clique_list;
  KXmodel w = ctx->work_model;
  const int P = cut_pool_count(ctx);
  long long counted = stats ? stats->count[12] : 0;
  if (w && w->pMipSolution) counted += w->pMipSolution->anCutCount[7];
  if (P == 0 || counted == 0) return;
  std::vector<int> list;
  long long nnzTotal = 0;
  for (int i = 0; i < P; ++i) {
    int flags = 0;
    pool_get_flags(w, 1, &i, &flags);
    if (!(flags & CUT_FLAG_CLIQUE)) continue;
    char sense = 'E';
    int nnz = 0;
    pool_peek_cut(w, i, nullptr, &sense, nullptr, &nnz, nullptr, nullptr, nullptr);
    // 'E' is also the value set before the peek, so a cut whose sense is not filled in is skipped
    // too.
    if (sense == 'E') continue;
    list.push_back(i);
    nnzTotal += nnz;
  }
  if (list.empty()) return;
  const int k = static_cast<int>(list.size());
  // The buffer only grows. Capacity and the workspace pointer are reset before allocating, so
  // after a failure the workspace holds no freed memory and the next non-empty list allocates
  // again.
  if (k > ctx->pool_clique_cap) {
    mem_free(&ctx->pool_clique_list);
    ctx->pool_clique_cap = 0;
    work->cliqueCutList = nullptr;
    if (mem_calloc_ints(&ctx->pool_clique_list, k, MEM_HERE) != 0) return;
    ctx->pool_clique_cap = k;
  }
  std::copy(list.begin(), list.end(), ctx->pool_clique_list);
  work->cliqueCutList = ctx->pool_clique_list;
  work->cliqueCutCount = k;
  work->cliqueCutNonzeros = static_cast<int>(std::min<long long>(nnzTotal, 0x7fffffff));
}

// Literals 0..n-1 stand for a column, n..2n-1 for one minus column lit - n; vubLiteral holds the
// literal plus one. Each tight short cut is offered to its continuous-side columns, and the best
// record per column is written out at the end.
void cut_map_vb_pool_cuts(BnbContext *ctx, CutWorkspace *work, const double *x) {
  if (!ctx || !work || !x || !work->lb || !work->ub || !work->vubLiteral) return;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols;
  const int P = cut_pool_count(ctx);
  if (P == 0) {
    clear_map(ctx);
    return;
  }
  const double tol = std::max(1e-6, ctx->feas_tol);
  const double *lb = work->lb, *ub = work->ub;
  const BbIpData &ip = ctx->ipdata;
  auto binary = [&](int c) {
    return ip.colToInt && c < ip.colMapCapacity && ip.colToInt[c] >= 0 && lb[c] == 0.0 && ub[c] == 1.0;
  };
  std::vector<int> mark(static_cast<size_t>(n), 0);
  std::vector<Link> rec(static_cast<size_t>(n));
  bool any = false;
  const int *link2 = ctx->root.binLink2;
  for (int i = 0; i < P; ++i) {
    int state = 0, cls = 0, nnz = 0;
    char sense = 'E';
    const int *idx = nullptr;
    const double *val = nullptr;
    double rhs = 0.0;
    pool_peek_cut(w, i, &state, &sense, &cls, &nnz, &idx, &val, &rhs);
    if (state == 0 || nnz < 3 || nnz > 10 || sense == 'E' || !flow_type(cls) || !idx || !val) continue;
    double act = 0.0;
    for (int k = 0; k < nnz; ++k) act += val[k] * x[idx[k]];
    if (!(std::fabs(rhs - act) <= tol)) continue;
    // Reads a 'G' cut as less-or-equal, so the sign tests below serve both senses.
    const double sigma = sense == 'G' ? -1.0 : 1.0;
    bool marked = false;
    for (int k = 0; k < nnz; ++k) {
      const int c = idx[k];
      if (!binary(c)) continue;
      // Position plus one, so entry 0 differs from "unmarked"; the sign tells which literal fits.
      // In x1 + x2 - 5y <= 0 y gets 3 and fits as y with d = 0; in x1 + x2 + 5y <= 5 it gets -3
      // and fits as 1 - y with d = 5 - 5 = 0.
      mark[static_cast<size_t>(c)] = sigma * val[k] <= 0.0 ? k + 1 : -(k + 1);
      marked = true;
    }
    if (marked) {
      // The right-hand side read for literal lit of the cut's binaries, when usable.
      auto usable = [&](int lit, double *d) {
        if (lit < 0) return false;
        lit %= 2 * n;
        const int y = lit % n;
        const int mk = mark[static_cast<size_t>(y)];
        if (mk == 0) return false;
        if (lit < n) {
          if (mk < 0) return false;
          *d = sigma * rhs;
        } else {
          if (mk > 0) return false;
          *d = sigma * rhs - std::fabs(val[-mk - 1]);
        }
        return true;
      };
      for (int k = 0; k < nnz; ++k) {
        const int c = idx[k];
        if (lb[c] == ub[c] || mark[static_cast<size_t>(c)] != 0 || !(sigma * val[k] > 0.0)) continue;
        const int L = work->vubLiteral[c] - 1;
        if (L < 0) continue;
        Link &r = rec[static_cast<size_t>(c)];
        const Link before = r;
        double d = 0.0;
        if (usable(L, &d)) offer(&r, i, nnz, d);
        // The record did not change, so one linked literal other than L is tried. The second link
        // counts only when the first is absent or equals L, not when the first proves unusable.
        if (r.cut == before.cut && r.d == before.d && r.nnz == before.nnz && ctx->bin_link) {
          const int l1 = std::abs(ctx->bin_link[c]) - 1;
          const int l2 = link2 ? std::abs(link2[c]) - 1 : -1;
          int alt = -1;
          if (l1 >= 0 && l1 != L) alt = l1;
          else if (l2 >= 0 && l2 != L) alt = l2;
          if (alt >= 0 && usable(alt, &d)) offer(&r, i, nnz, d);
        }
        if (r.cut >= 0) any = true;
      }
    }
    // Marks are positions within this cut and must be gone before the next; clearing just its
    // entries avoids a pass over n.
    for (int k = 0; k < nnz; ++k) mark[static_cast<size_t>(idx[k])] = 0;
  }
  if (!any) {
    clear_map(ctx);
    return;
  }
  if (!ctx->vb_pool_cut && mem_calloc_ints(&ctx->vb_pool_cut, n, MEM_HERE) != 0) return;
  for (int j = 0; j < n; ++j) {
    const Link &r = rec[static_cast<size_t>(j)];
    ctx->vb_pool_cut[j] = 0;
    if (r.cut < 0) continue;
    const int L = work->vubLiteral[j] - 1;
    double v = 0.0;
    if (L >= 0 && L < 2 * n) v = L < n ? x[L] : 1.0 - x[L - n];
    // Negative when x[j] reaches the variable bound v * ub within 10 tol. For cut 6 with ub = 8
    // and v = 0.5, x = 4 stores -7 and x = 3 stores 7.
    ctx->vb_pool_cut[j] = v * ub[j] - 10.0 * tol <= x[j] ? -(r.cut + 1) : r.cut + 1;
  }
}

// The workspace's cliqueCutList may point to the same memory and must not be read afterwards. Zero
// capacity makes the next listing allocate afresh.
void cut_free_pool_lists(BnbContext *ctx) {
  if (!ctx) return;
  mem_free(&ctx->pool_clique_list);
  ctx->pool_clique_cap = 0;
  mem_free(&ctx->vb_pool_cut);
}
