// The mixed-integer Gomory pass of one explicit tableau row: implied bounds of the
// row's basic column, implications between a basic binary and the row's other
// binaries, bound tightening of the row's entries, flow cuts of special row shapes, and
// the mixed-integer rounding cut of the whole row through the per-row dispatcher.  An
// integer equation with a fractional right-hand side proves the node infeasible.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/propagate.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/gomory.h"
#include "mip/sep/knap_cover.h"
#include "mip/sep/migc.h"
#include "mip/sep/row_sep.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr int kCliqueStat = 12;

struct Pass {
  TabRowRound &rr;
  const MigcRow &row;
  BnbContext *ctx;
  CutWorkspace *work;
  int n, m;
  double zt, ft, tolB, eps2;
  bool cliqueAdded = false;

  bool integer(int c) const {
    const BbIpData &ip = ctx->ipdata;
    return ip.colToInt && c >= 0 && c < ip.colMapCapacity && ip.colToInt[c] >= 0;
  }
  bool flag8(int c) const {
    const auto &f = ctx->lpdata.colFlags;
    return c < n && c < static_cast<int>(f.size()) && (f[c] & 8u);
  }
  bool binary(int c) const { return c < n && integer(c) && work->lb[c] == 0.0 && work->ub[c] == 1.0; }

  // An implication edge and, when the LP point violates it, its two-column cut.
  // 0 when the conflict graph cannot be created.
  int implication(int litA, int litB, int cA, double aA, int cB, double aB, double rhs, double violation) {
    if (!ctx->conflict_graph) {
      ctx->conflict_graph = cgraph_create(n, n + 1000);
      if (!ctx->conflict_graph) return 0;
    }
    (void)cgraph_add_edge(ctx->conflict_graph, litA, litB, 1, 0);
    if (violation > 0.0001) {
      int idx[2] = {cA, cB};
      double val[2] = {aA, aB};
      if (idx[0] > idx[1]) {
        std::swap(idx[0], idx[1]);
        std::swap(val[0], val[1]);
      }
      if (cut_add_cut(ctx, rr.limit, 1, zt, rhs, 2, idx, val, rr.added, 0, work->rhs, 1, "CLIQUE") ==
          CUT_ADD_ADDED) {
        cliqueAdded = true;
        if (rr.stats) rr.stats->count[kCliqueStat] += 1;
      }
    }
    return 1;
  }

  // The one-column cut x_j >= k (lower) or x_j <= k, offered to the round candidate.
  void offer_bound(int j, double k, bool lower) {
    int idx[1] = {j};
    double val[1] = {1.0};
    const double *lb = work->lb, *ub = work->ub;
    (void)cut_record_candidate(rr.roundCand, lower ? -1 : 1, 1, idx, val, k, "IBOU", 1.0, 0.0, zt, ctx->int_tol, lb,
                               ub, rr.x, nullptr, n, 1, ctx);
  }

  double divisor_round(int j, double k, bool lower) {
    if (!ctx->congruence_coef || !ctx->congruence_modulus) return k;
    const int mm = ctx->congruence_coef[j], d = ctx->congruence_modulus[j];
    if (mm <= 0 || d <= 1) return k;
    const double lo = std::max(work->lb[j], -2147483646.0), hi = std::min(work->ub[j], 2147483645.0);
    int L = static_cast<int>(lower ? k : lo), U = static_cast<int>(lower ? hi : k);
    prop_round_bounds_to_divisor(ctx, j, mm, d, &L, &U, static_cast<int>(lo), static_cast<int>(hi));
    return lower ? L : U;
  }

  int infeasible_equation();
  int run();
  int finish_candidate();
};

// An integer equation with a fractional right-hand side: at the root the integer
// program has no feasible point (or the incumbent is optimal); below it the node alone
// is infeasible.
int Pass::infeasible_equation() {
  if (ctx->cut_node_depth != 0) return -1;
  KXmodel w = ctx->work_model;
  if (ctx->bnb_status == 3) {
    ctx->bnb_status = 4;
    if (w && w->pMipSolution) w->pMipSolution->nMipStatus = KX_STATUS_OPTIMAL;
    bnb_publish_bound(ctx, ctx->incumbent_obj);
    (void)mip_set_best_bound(ctx, ctx->incumbent_obj * ctx->lpdata.objSign, nullptr, 0, -1.0, 0, 1, 0);
  } else {
    ctx->bnb_status = 2;
    if (w && w->pMipSolution) w->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
  }
  return -1;
}

int Pass::run() {
  const int nnz = row.nnz;
  if (!row.valid || nnz <= 0) return 0;
  const int *idx = row.indices;
  const double *a = row.coefs;
  const double *x = rr.x;
  const double *lb = work->lb, *ub = work->ub;
  const int j = rr.column;
  const double rhs = row.rhs;
  // Step 1: first scan.
  double act = 0.0;
  int basic = 0, B = -1, B2 = -1, nint = 0;
  bool anyFrac = false;
  for (int k = 0; k < nnz; ++k) {
    const int c = idx[k];
    const double v = a[k], mag = std::fabs(v);
    const double frac = std::fabs(std::floor(mag + 0.5) - mag);
    if (c < n) {
      act += x[c] * v;
      if (integer(c)) ++nint;
      if (rr.colStatus && rr.colStatus[c] >= 0) {
        ++basic;
        if (std::fabs(v - 1.0) < zt) {
          if (B < 0) B = c;
          else if (B2 < 0) B2 = c;
          continue;
        }
      }
      if (frac > zt) anyFrac = true;
    } else {
      const int r = c - n;
      if (rr.rowStatus && rr.rowStatus[r] >= 0) {
        ++basic;
        B = c;
      }
      if (integer(c)) ++nint;
      if (frac > ft) anyFrac = true;
    }
  }
  const double bv = B >= 0 && B < n ? x[B] : 0.0;
  const double fracB = std::fabs(bv - std::floor(bv + 0.5));
  const bool F = row.pairRow != 0;
  int cutoff = 0, fixed = 0;
  bool toAcceptance = false;
  std::vector<double> plo(static_cast<size_t>(nnz)), phi(static_cast<size_t>(nnz));
  auto ranges = [&]() {
    for (int k = 0; k < nnz; ++k) migc_entry_range(ctx, lb, ub, idx[k], &plo[k], &phi[k]);
  };
  // Step 2: dispatch by the number of basic entries.
  if (basic == 1 && B == j && j >= 0 && j < n) {
    // Step 3: the binary link of j.
    int L = 0;
    if (binary(j)) {
      L = j + 1;
    } else if (work->vubLiteral && work->vubLiteral[j] > 0) {
      const int link = work->vubLiteral[j];
      const int k = link > n ? link - n - 1 : link - 1;
      if (k >= 0 && k < n && binary(k)) L = link > n ? -(k + 1) : k + 1;
    }
    int *cm = nullptr, *rm = nullptr;
    if (L != 0) {
      // The marks persist between rows: only the entries of the row in hand are
      // cleared and read.
      static thread_local std::vector<int> marks;
      if (marks.size() < static_cast<size_t>(n + m)) marks.assign(static_cast<size_t>(n + m), 0);
      cm = marks.data();
      rm = marks.data() + n;
      migc_clear_marks(ctx, nnz, idx, cm, rm);
      migc_implication_marks(L > 0 ? L - 1 : -L - 1, ctx, lb, ub, cm, rm);
    }
    // Step 4: activity bounds.
    MigcActivity A;
    migc_row_activity_bounds(ctx, j, L, nnz, idx, a, cm, rm, lb, ub, zt, &A);
    const double cj = A.cj;
    const bool jBinary = binary(j);
    const bool continuous = !integer(j) && !flag8(j);
    // Step 5: lower bound of j.
    if (A.maxFinite && cj > 0.0) {
      double lo = (rhs - A.maxact) / cj;
      if (L != 0 && std::abs(L) - 1 == j && A.adj0 > 0.0) {
        // With x_j = 0 the rest of the row reaches adj0 less: when that is too little,
        // x_j is 1 (the bound never exceeds the binary's upper bound).
        const double loAdj = (rhs - A.maxact + A.adj0) / cj;
        if (loAdj > 0.0) lo = std::max(lo, std::min(loAdj, 1.0));
      }
      if (lo > lb[j] + tolB) {
        if (continuous) {
          cut_record_bound_change(work, -1, j, lo, ctx);
          return 2;
        }
        if (-1e8 < lo && lo < 1e8) {
          double k = std::ceil(lo - tolB);
          if (k > lb[j]) {
            k = divisor_round(j, k, true);
            offer_bound(j, k, true);
            lo = k;
            if (k > x[j]) return 2;
          }
        }
      }
      if (jBinary && !(lo * cj + A.maxBin <= 0.001 * cj && A.nneg >= 2 && A.npos >= 2)) {
        for (int q = 0; q < nnz; ++q) {
          const int c = idx[q];
          if (c == j || !binary(c)) continue;
          const double ac = a[q];
          if (ac < 0.0 && (lo * cj - ac) / cj > 0.0001) {
            if (cm && (cm[c] == 2 || cm[c] == -2)) continue;
            if (!implication(j + n, c, c, 1.0, j, -1.0, 0.0, x[c] - x[j])) return 0;
          } else if (ac >= 0.0 && (ac + lo * cj) / cj > 0.0001) {
            if (cm && (cm[c] == 2 || cm[c] == -2)) continue;
            if (!implication(j + n, c + n, j, -1.0, c, -1.0, -1.0, 1.0 - x[j] - x[c])) return 0;
          }
        }
      }
    }
    // Step 6: upper bound of j.
    if (A.minFinite && cj > 0.0) {
      double up = (rhs - A.minact) / cj;
      if (L != 0 && A.adj1 > 0.0) {
        // The binary at the side that frees j leaves j at most upAdj; at the other
        // side j is 0.
        const double upAdj = (rhs - A.minact - A.adj1) / cj;
        if (upAdj < up) up = std::min(up, std::max(upAdj, std::max(0.0, lb[j])));
      }
      if (ub[j] - tolB > up) {
        if (continuous) {
          cut_record_bound_change(work, 1, j, up, ctx);
          return 2;
        }
        if (-1e8 < up && up < 1e8) {
          double k = std::floor(up + tolB);
          if (ub[j] > k) {
            k = divisor_round(j, k, false);
            offer_bound(j, k, false);
            up = k;
            if (x[j] > k) {
              const BbLpData &lp = ctx->lpdata;
              if (rr.objectiveFlag && lp.objCount == 1 && !lp.objIndex.empty() && lp.objIndex[0] == j)
                *rr.objectiveFlag = 1;
              return 2;
            }
          }
        }
      }
      if (jBinary && !(up * cj - A.maxBin >= 0.999 * cj && A.nneg >= 2 && A.npos >= 2)) {
        for (int q = 0; q < nnz; ++q) {
          const int c = idx[q];
          if (c == j || !binary(c)) continue;
          const double ac = a[q];
          if (ac < 0.0 && (ac + up * cj) / cj < 0.9999) {
            if (cm && (cm[c] == 1 || cm[c] == -1)) continue;
            if (!implication(j, c + n, j, 1.0, c, -1.0, 0.0, x[j] - x[c])) return 0;
          } else if (ac >= 0.0 && (up * cj - ac) / cj < 0.9999) {
            if (cm && (cm[c] == 1 || cm[c] == -1)) continue;
            if (!implication(j, c, j, 1.0, c, 1.0, 1.0, x[j] + x[c] - 1.0)) return 0;
          }
        }
      }
    }
    // Step 7: bound tightening of the row.
    if (!(nnz >= 100 && A.nneg >= 2 && A.npos >= 2 && continuous) && A.minFinite + A.maxFinite > 0 &&
        lb[j] >= -1e5 && ub[j] <= 1e5) {
      ranges();
      fixed = migc_row_bound_fixing(ctx, work, plo.data(), phi.data(), rhs, nnz, idx, a, A, j, cj, lb[j], ub[j], zt,
                                    eps2, tolB, x, &cutoff);
      if (fixed < 0) return -1;
    }
    // Step 8: one term that can lower the basic binary.
    if (fixed == 0 && cutoff == 0 && A.nneg == 1 && jBinary) {
      if (migc_flow_cut_one_negative(ctx, work, rr.roundCand, x, nnz, idx, a, rhs, j, rr.minEff))
        toAcceptance = true;
    }
    if (!toAcceptance && cliqueAdded) return 1;
    B = j;
  } else if (basic == 2 && row.r2 >= 0) {
    // Two basic partners of j: with the context's partner lists the summed row of the
    // two gives a flow cut directly.
    if (ctx->bin_link && ctx->root.binLink2) {
      if (nnz > 100) return 0;
      if (migc_flow_cut_two_basic(ctx, work, rr.roundCand, x, nnz, idx, a, rhs, j, B, B2)) toAcceptance = true;
    }
  } else if (nnz <= 100) {
    MigcActivity A;
    migc_row_activity_bounds(ctx, -1, 0, nnz, idx, a, nullptr, nullptr, lb, ub, zt, &A);
    if (A.minFinite || A.maxFinite) {
      ranges();
      fixed = migc_row_bound_fixing(ctx, work, plo.data(), phi.data(), rhs, nnz, idx, a, A, -1, 0.0, 0.0, 0.0, zt,
                                    eps2, tolB, x, &cutoff);
      if (fixed < 0) return -1;
    }
  }
  if (!toAcceptance) {
    // Step 9: entry to the cut part.
    if (cutoff) return 1;
    if (basic == 1 && B >= 0 && B < n && !ctx->is_submip && !integer(B) && !flag8(B) && work->vubLiteral &&
        work->vubLiteral[B] > 0 && lb[B] == 0.0 && !(work->colMark && (work->colMark[B] & 2u))) {
      return migc_flow_cut_vub_column(ctx, work, rr.roundCand, x, nnz, idx, a, rhs, B) ? finish_candidate() : 0;
    }
    if (nnz > rr.maxRowLength) return 0;
    bool S;
    if (nint < 100) S = nint == 0;
    else S = fracB <= 0.05 && anyFrac && !F;
    if (std::fabs(act - rhs) >= ft) return 0;
    if (!anyFrac && nint == nnz) {
      const double r0 = std::floor(rhs + 0.5);
      if (std::fabs(r0 - rhs) <= (std::fabs(r0) + 1.0) * ctx->int_tol) return 0;
      return infeasible_equation();
    }
    unsigned mask = static_cast<unsigned>(rr.mask);
    if (nnz >= 1001 && !((nint <= 1000 && nnz <= 2000) || (nint > 1000 && S && nnz <= 2000)) && (mask & 0x100u))
      mask = 0x100u | (mask & (0x200u | 0x400u | 0x4000u));
    // Step 10: separation.
    CutCandidate *cand = rr.roundCand;
    cand->violation = 0.0;
    cand->sense = 0;
    cand->nnz = 0;
    if (!S) {
      std::vector<int> ind(idx, idx + nnz);
      std::vector<double> val(a, a + nnz);
      TabRowBuffers buf(nnz);
      const int source = F ? -row.r1 - 2 : -1;
      const int variant = nint == nnz ? 2 : 1;
      (void)buf.separate(1, val.data(), rr.x, nullptr, rhs, nnz, ind.data(), mask, 0.1, ctx->cut_tol, n, ctx, cand,
                         variant, 1, source, work, 1);
      (void)buf.separate(-1, val.data(), rr.x, nullptr, rhs, nnz, ind.data(), mask, 0.1, ctx->cut_tol, n, ctx, cand,
                         0, 1, source, work, 2);
    }
    // A missing, weak or foreign cut: the row aggregated with further model rows may do
    // better (the aggregating separator keeps the better of the two).
    if (kMigcAggregatedRowCut &&
        (cand->sense == 0 || cand->violation < 0.5 ||
         (std::strcmp(cand->tag, "MIGC") != 0 && std::strcmp(cand->tag, "GMRY") != 0)))
      (void)flow_aggregated_row_cut(ctx, work, 1, nnz, idx, a, rhs, rr.x, 0.1, mask, rr.limit, cand);
    if (cand->sense == 0) return 0;
  }
  return finish_candidate();
}

// Steps 11 to 13: clean-up, acceptance and the held candidate.
int Pass::finish_candidate() {
  CutCandidate *cand = rr.roundCand;
  if (cand->sense == 0 || cand->nnz <= 0) return 0;
  const double *x = rr.x;
  const double *lb = work->lb, *ub = work->ub;
  const int cap = std::max(cand->nnz, n) + 16;
  std::vector<int> cols(static_cast<size_t>(cap));
  std::vector<double> vals(static_cast<size_t>(cap));
  int len = cand->nnz;
  for (int k = 0; k < len; ++k) {
    cols[k] = cand->indices[k];
    vals[k] = cand->values[k];
  }
  double rhs = cand->rhs;
  const int sense = cand->sense;
  bool slacks = false;
  for (int k = 0; k < len; ++k) slacks = slacks || cols[k] >= n;
  if (slacks) flow_substitute_slack_terms(ctx, work, &rhs, &len, cols.data(), vals.data(), nullptr, nullptr, nullptr,
                                          sense, x);
  for (int k = 0; k < len; ++k)
    if (cols[k] < 0 || cols[k] >= n) return 0;
  double eff = 0.0;
  knap_cut_violation(len, sense, vals.data(), rhs, x, lb, ub, cols.data(), &eff, 0);
  if (migc_drop_small_coefs(ctx, work, sense, &rhs, len, cols.data(), vals.data(), x, eff) > 0)
    knap_cut_violation(len, sense, vals.data(), rhs, x, lb, ub, cols.data(), &eff, 0);
  if (migc_tiny_term_on_unbounded_column(ctx, work, sense, len, cols.data(), vals.data())) {
    cand->sense = 0;
    cand->nnz = 0;
    return 0;
  }
  // Step 12: acceptance.
  const bool weak = !(eff > rr.minEff) || (len >= 1000 && len >= row.longRowLimit && eff < 0.5);
  if (!weak) {
    (void)cut_strengthen_cut(len, vals.data(), x, nullptr, nullptr, &rhs, cols.data(), sense, ctx->cut_tol, nullptr,
                             ctx, work, 0);
    if (len > std::max(50, n / 10))
      tab_weaken_cut_at_bounds(ctx, sense, &rhs, len, cols.data(), vals.data(), x, lb, ub, nullptr);
    int kept = 0, last = -1;
    for (int k = 0; k < len; ++k)
      if (std::fabs(vals[k]) > zt) {
        ++kept;
        last = k;
      }
    if (kept == 0) return 0;
    if (kept == 1) {
      (void)cut_record_candidate(cand, sense, 1, &cols[last], &vals[last], rhs, "COV", 1.0, 0.0, zt, ctx->int_tol, lb,
                                 ub, x, nullptr, n, 1, ctx);
      cand->sense = 0;
      cand->nnz = 0;
      return 2;
    }
    int q = 0;
    for (int k = 0; k < len; ++k)
      if (std::fabs(vals[k]) > zt) {
        cols[q] = cols[k];
        vals[q] = vals[k];
        ++q;
      }
    len = q;
    if (rr.lengthLimit >= 0 && len > rr.lengthLimit) return 0;
    if (cut_add_cut(ctx, rr.limit, sense, zt, rhs, len, cols.data(), vals.data(), rr.added, 0, work->rhs, 1,
                    cand->tag) != CUT_ADD_ADDED)
      return 0;
    if (rr.nnzAdded) *rr.nnzAdded += row.nnz;
    const int st = tab_counter_of_tag(cand->tag);
    if (rr.stats && st >= 0) rr.stats->count[st] += 1;
    if (rr.effSum) *rr.effSum += eff;
    return 1;
  }
  // Step 13: the held candidate.
  CutCandidate *held = rr.held;
  if (!held || std::strcmp(cand->tag, "MIGC") == 0) return 0;
  if (held->sense != 0) {
    const double he = held->violation;
    const bool better = eff > 1.001 * he || (std::fabs(eff - he) < 0.0001 && len < held->nnz);
    if (!better) return 0;
  }
  for (int k = 0; k < len; ++k) {
    held->indices[k] = cols[k];
    held->values[k] = vals[k];
  }
  held->nnz = len;
  held->rhs = rhs;
  held->sense = sense;
  held->violation = eff;
  held->kept = cand->kept;
  held->integer = cand->integer;
  held->unitRange = cand->unitRange;
  held->large = cand->large;
  // Both tags are arrays of one size, each ended by a zero within it.
  static_assert(sizeof held->tag == sizeof cand->tag, "tags of one size");
  std::memcpy(held->tag, cand->tag, sizeof held->tag);
  held->tag[sizeof held->tag - 1] = '\0';
  return 0;
}

}  // namespace

int migc_separate_tableau_row(TabRowRound &rr, const MigcRow &row) {
  BnbContext *ctx = rr.ctx;
  if (!ctx || !rr.work || !rr.work->lb || !rr.work->ub || !rr.x || !rr.roundCand) return 0;
  const double ft = ctx->feas_tol;
  Pass p{rr,
         row,
         ctx,
         rr.work,
         ctx->lpdata.nCols,
         ctx->lpdata.nRows,
         ctx->zero_tol,
         ft,
         std::max(1e-5, std::min(0.1, std::max(10.0 * ft, ctx->int_tol))),
         std::max(1e-6, ft)};
  // Bound changes go to the round candidate's implied bounds when the round keeps no
  // list of its own; the cut round applies them to the node.
  struct ListGuard {
    CutWorkspace *w;
    bool set;
    ~ListGuard() {
      if (set) w->boundChangeList = nullptr;
    }
  } guard{rr.work, rr.work->boundChangeList == nullptr};
  if (guard.set) rr.work->boundChangeList = &rr.roundCand->implied;
  try {
    return p.run();
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
