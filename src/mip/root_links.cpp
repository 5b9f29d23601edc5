// Variable-upper-bound links found at the root: which binary literal switches each
// column off (x = 0 unless the literal is true) or bounds it (x <= q y), passed on
// through rows that force further columns to zero with it, and the row marks that
// other passes read from the links: knapsack equalities with one distinguished column,
// general integers switched only through disaggregated rows, mixed rows paired with
// the disaggregated rows of their binary, and rows bounded through links.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bnb.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/root_util.h"
#include "model/model.h"
#include "runtime/mem.h"

using namespace rootutil;

namespace {

constexpr unsigned kRowKnapDistinct = 0x200000u;
constexpr unsigned kRowLinkBounded = 0x20000u;
constexpr unsigned kColDisaggInt = 0x8000u;
constexpr unsigned kColLinkTarget = 0x100000u;

bool disagg_class(int c) { return c == 19 || c == 7 || c == 27; }

struct LinkState {
  const BnbContext *ctx;
  int n;
  std::vector<int> L1, L2, count, len;
  std::vector<double> W;
  const double *x;  // root relaxation point, or null

  // Relaxation value of a literal: of its binary, or one less it when complemented.
  double value(int code) const {
    bool comp = false;
    const int b = lit_binary(n, code, &comp);
    if (b < 0 || !x) return 0.0;
    return comp ? 1.0 - x[b] : x[b];
  }
  // Links column c to literal lam of value v.  onlyEmptySecond keeps a literal that
  // does not become primary only when the secondary slot is still empty.
  void link(int c, int lam, double v, bool onlyEmptySecond) {
    if (L1[c] == lam || L2[c] == lam) return;
    ++count[c];
    if (L1[c] != 0 && W[c] == 0.0) {
      if (v < value(L1[c])) {
        if (!onlyEmptySecond || L2[c] == 0) L2[c] = L1[c];
        L1[c] = lam;
      } else if (!onlyEmptySecond || L2[c] == 0) {
        L2[c] = lam;
      }
    } else {
      W[c] = 0.0;
      L1[c] = lam;
    }
  }
};

// Step 2a: an integral equality knapsack in which exactly one column's coefficient
// equals the rest of the right-hand side once the one-sided columns are complemented.
void knapsack_equality(BnbContext *ctx, LinkState &S, int i, int *priority) {
  BbLpData &lp = ctx->lpdata;
  const double tol = ctx->zero_tol, *c = ctx->work_model->padC, os = lp.objSign;
  double b = ctx->row_rhs[i];
  const std::vector<BbEntry> &row = lp.rowMatrix[i];
  for (const BbEntry &e : row) {
    const int j = e.index;
    if (is_fixed(ctx, j)) {
      b -= ctx->col_lb[j] * e.value;
      continue;
    }
    const double cj = os * c[j];
    const bool down = lp.downLockCount[j] == S.len[j] - 1, up = lp.upLockCount[j] == S.len[j] - 1;
    if (!((down && cj <= 0.0) || (up && cj >= 0.0))) return;
  }
  // A column that only this row keeps from rising, at a cost that does not grow, is
  // complemented: its coefficient leaves the right-hand side and changes sign, and
  // its literal is the complement.  Every column of the complemented row may then
  // fall to 0 without breaking another row or raising the cost, so a solution with
  // the matched literal true has one with the other literals false beside it.  The
  // right-hand side, the coefficient test and the literals use this one rule.
  auto complemented = [&](int j) {
    const double cj = os * c[j];
    return lp.downLockCount[j] == S.len[j] - 1 && cj <= 0.0 && (S.len[j] > 1 || cj < 0.0);
  };
  for (const BbEntry &e : row) {
    const int j = e.index;
    if (is_fixed(ctx, j)) continue;
    if (complemented(j)) b -= e.value;
  }
  int match = -1, matches = 0;
  for (const BbEntry &e : row) {
    const int j = e.index;
    if (is_fixed(ctx, j)) continue;
    const double a = complemented(j) ? -e.value : e.value;
    if (std::fabs(a - b) <= tol) {
      ++matches;
      match = j;
    }
  }
  if (matches != 1) return;
  lp.rowFlags[i] |= kRowKnapDistinct;
  if (priority) {
    int best = 0;
    for (const BbEntry &e : row)
      if (!is_fixed(ctx, e.index)) best = std::max(best, priority[e.index]);
    priority[match] = best;
    for (const BbEntry &e : row)
      if (e.index != match && !is_fixed(ctx, e.index) && priority[e.index] == best)
        priority[e.index] -= 1;
  }
  // The matched column and each row mate are not both at their literal's value: an
  // edge of the conflict graph, created here when the context has none yet.  The
  // graph's literals are binaries, so only binary pairs give edges.
  if (!ctx->conflict_graph) ctx->conflict_graph = cgraph_create(S.n, S.n + 1000);
  if (ConflictGraph *g = ctx->conflict_graph) {
    const int gn = g->n;
    auto literal = [&](int j) { return complemented(j) ? j + gn : j; };
    if (is_binary(ctx, match) && match < gn)
      for (const BbEntry &e : row)
        if (e.index != match && e.index < gn && !is_fixed(ctx, e.index) &&
            is_binary(ctx, e.index))
          (void)cgraph_add_edge(g, literal(match), literal(e.index), 1, 0);
  }
  // The matched column's other row: a variable-bound row in which it is the binary.
  if (S.len[match] != 2 || !is_binary(ctx, match)) return;
  int other = -1;
  prop_for_column(&lp, match, [&](int r, double) {
    if (r != i) other = r;
  });
  if (other < 0 || lp.rowClass[other] != ROWCLASS_VARBOUND || lp.rowMatrix[other].size() != 2)
    return;
  int y, x;
  double ay, ax, r;
  if (!bnb_row_single_binary(ctx, other, &y, &x, &ay, &ax, &r) || y != match) return;
  const bool xInt = is_integer(ctx, x) || (lp.colFlags[x] & 8u);
  if (!(ctx->col_lb[x] >= 0.0) || !(std::fabs(ax / ay) > 1.0 - ctx->zero_tol) || !xInt) return;
  if (!complemented(match)) {
    if (std::fabs(r) <= tol) S.L1[x] = lit_direct(match);
  } else if (std::fabs(r - ay) <= tol) {
    S.L1[x] = lit_complement(S.n, match);
  }
}

// Steps 2c and 2d: the literal that a switching row puts on its columns, or 0.
int switching_literal(double sAy, double b, double ay, double tol, int y, int n, bool strict) {
  const bool off = strict ? (sAy <= 0.0 && std::fabs(b) < tol) : (std::fabs(b) <= tol && sAy < 0.0);
  if (off) return lit_direct(y);
  if (sAy > 0.0 && std::fabs(b - ay) < tol) return lit_complement(n, y);
  return 0;
}

}  // namespace

void bnb_find_vub_links(BnbContext *ctx, int *priority) {
  BbLpData &lp = ctx->lpdata;
  BnbRootData &R = ctx->root;
  const int n = lp.nCols, m = lp.nRows;
  const double tol = ctx->zero_tol;
  if (n == 0 || !ctx->col_lb || lp.rowMatrix.empty()) return;
  // 1. Nothing to link when every free column is a binary.
  int nGeneral = 0, nOpen = 0, nOpenBin = 0;
  for (int j = 0; j < n; ++j) {
    if (is_fixed(ctx, j)) continue;
    ++nOpen;
    if (is_integer(ctx, j)) {
      if (ctx->col_ub[j] == ctx->col_lb[j] + 1.0) ++nOpenBin;
      else ++nGeneral;
    }
  }
  if (nOpen == nOpenBin) return;
  LinkState S{ctx, n, {}, {}, {}, {}, {}, ctx->node_lp.x};
  S.L1.assign(n, 0);
  S.L2.assign(n, 0);
  S.count.assign(n, 0);
  S.len.assign(n, 0);
  S.W.assign(n, 0.0);
  for (int j = 0; j < n; ++j) S.len[j] = prop_col_length(&lp, j);
  std::vector<int> mark(static_cast<size_t>(m), 0);
  // 2. Row pass.
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    const bool ineq = is_inequality(ctx, i);
    const double s = row_sign(ctx, i), b = ctx->row_rhs[i];
    const std::vector<BbEntry> &row = lp.rowMatrix[i];
    if (lp.rowSense[i] == BB_SENSE_E && cls == ROWCLASS_BIN_KNAP && (lp.rowFlags[i] & ROWF_INTEGRAL)) {
      knapsack_equality(ctx, S, i, priority);
    } else if (cls == ROWCLASS_INT_CONT_PAIR && row.size() == 2) {
      int y = -1, x = -1;
      double ay = 0.0, ax = 0.0;
      for (const BbEntry &e : row) {
        if (is_fixed(ctx, e.index)) continue;
        if (is_integer(ctx, e.index)) {
          y = e.index;
          ay = e.value;
        } else {
          x = e.index;
          ax = e.value;
        }
      }
      if (y < 0 || x < 0 || b != 0.0 || !(s * ay < 0.0) || !(s * ax > 0.0)) continue;
      const double q = std::fabs(ay / ax);
      if (!(q < 1e8)) continue;
      if (S.L1[x] == 0 || (S.W[x] != 0.0 && S.W[x] > q)) {
        S.L1[x] = lit_direct(y);
        S.W[x] = q;
      }
    } else if (ineq && (disagg_class(cls) || cls == ROWCLASS_FORCING_BIN)) {
      int y = -1;
      double ay = 0.0;
      for (const BbEntry &e : row)
        if (is_binary(ctx, e.index)) {
          y = e.index;
          ay = e.value;
          break;
        }
      if (y < 0) continue;
      const int lam = switching_literal(s * ay, b, ay, tol, y, n, true);
      if (lam == 0) continue;
      mark[i] = -1 - y;
      const double v = S.value(lam);
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c == y || is_fixed(ctx, c) || !(ctx->col_ub[c] < 1e8)) continue;
        S.link(c, lam, v, false);
      }
    } else if (ineq && cls == ROWCLASS_VARBOUND) {
      int y = -1, x = -1, nBin = 0;
      double ay = 0.0, ax = 0.0;
      for (const BbEntry &e : row) {
        if (is_fixed(ctx, e.index)) continue;
        if (is_binary(ctx, e.index)) {
          ++nBin;
          y = e.index;
          ay = e.value;
        } else {
          x = e.index;
          ax = e.value;
        }
      }
      if (nBin != 1 || x < 0 || !(s * ax > 0.0) || !(ctx->col_ub[x] < 1e28)) continue;
      const int lam = switching_literal(s * ay, b, ay, tol, y, n, false);
      if (lam == 0) continue;
      mark[i] = x + 1;
      S.link(x, lam, S.value(lam), true);
    }
  }
  // 3. Links passed on through rows that force further columns to zero with c.
  bool any = false;
  for (int j = 0; j < n && !any; ++j) any = S.L1[j] != 0;
  if (any) {
    std::vector<unsigned char> visited(static_cast<size_t>(m), 0);
    for (int c = 0; c < n; ++c) {
      if (S.L1[c] == 0 || S.W[c] != 0.0) continue;
      std::vector<std::pair<int, double>> rows;
      prop_for_column(&lp, c, [&](int r, double a) { rows.emplace_back(r, a); });
      for (const auto &ra : rows) {
        const int i = ra.first;
        const double s = row_sign(ctx, i);
        if (visited[i] || !is_inequality(ctx, i) || !(s * ra.second < 0.0) ||
            !(std::fabs(ctx->row_rhs[i]) < tol))
          continue;
        visited[i] = 1;
        bool ok = true;
        for (const BbEntry &e : lp.rowMatrix[i]) {
          if (e.index == c) continue;
          if (ctx->col_lb[e.index] != 0.0 || !(s * e.value >= 0.0 || ctx->col_ub[e.index] == 0.0))
            ok = false;
        }
        if (!ok) continue;
        for (const BbEntry &e : lp.rowMatrix[i]) {
          const int d = e.index;
          if (d == c || is_fixed(ctx, d)) continue;
          if (is_integer(ctx, d) && !(ctx->col_ub[d] - ctx->col_lb[d] > 1.5)) continue;
          if (S.L1[d] == 0) {
            S.L1[d] = S.L1[c];
            S.L2[d] = S.L2[c];
            S.count[d] += S.L2[c] ? 2 : 1;
            continue;
          }
          for (const int lit : {S.L1[c], S.L2[c]}) {
            if (lit == 0 || lit == S.L1[d]) continue;
            if (S.L2[d] == 0) {
              S.L2[d] = lit;
              ++S.count[d];
            } else if (S.L2[d] != lit) {
              ++S.count[d];
            }
          }
        }
      }
    }
  }
  // 4. Counts and the stored arrays.
  int linked = 0, bounded = 0, several = 0;
  for (int j = 0; j < n; ++j) {
    if (S.L1[j] == 0) continue;
    ++linked;
    if (S.W[j] > 0.0) ++bounded;
    if (S.count[j] > 1) ++several;
  }
  if (linked == 0) return;
  ctx->col_switch = nullptr;
  mem_free(&ctx->bin_link);
  mem_free(&R.binLink2);
  mem_free(&R.linkBound);
  const bool both = !(several < 11 && 2 * several <= linked);
  bool stored = mem_calloc_ints(&ctx->bin_link, n, MEM_HERE) == 0;
  if (stored && both && mem_calloc_ints(&R.binLink2, n, MEM_HERE) != 0) {
    mem_free(&ctx->bin_link);
    stored = false;
  }
  if (stored && bounded > 0 && mem_calloc_doubles(&R.linkBound, n, MEM_HERE) != 0) {
    mem_free(&ctx->bin_link);
    mem_free(&R.binLink2);
    stored = false;
  }
  if (stored) {
    // The switch literals that node strengthening reads are these links.
    ctx->col_switch = ctx->bin_link;
    R.linkAllSingle = 1;
    for (int j = 0; j < n; ++j) {
      if (S.L1[j] == 0) continue;
      ctx->bin_link[j] = S.count[j] > 1 ? -S.L1[j] : S.L1[j];
      if (R.binLink2) R.binLink2[j] = S.count[j] > 2 ? -S.L2[j] : S.L2[j];
      if (R.linkBound) R.linkBound[j] = S.W[j];
      if (S.count[j] > 1) R.linkAllSingle = 0;
      if (S.W[j] != 0.0) continue;
      for (const int lit : {S.L1[j], S.L2[j]}) {
        bool comp = false;
        const int y = lit ? lit_binary(n, lit, &comp) : -1;
        if (y >= 0) lp.colFlags[y] |= kColLinkTarget;
      }
    }
  }
  // 5. General integers switched only through marked rows.
  if (nGeneral > 0) {
    for (int t = 0; t < ctx->ipdata.nIntCols; ++t) {
      const int j = ctx->ipdata.intCols[t];
      const int cls = lp.colClass[j];
      if (S.L1[j] == 0 || !(ctx->col_ub[j] > ctx->col_lb[j] + 1.0) ||
          (cls != 6 && cls != 15 && cls != 14))
        continue;
      bool ok = true, disagg = false;
      prop_for_column(&lp, j, [&](int r, double a) {
        const int sense = lp.rowSense[r];
        if (sense == BB_SENSE_N) return;
        if (sense == BB_SENSE_E) {
          ok = false;
          return;
        }
        if (sense * a > 0.0) {
          if (mark[r] == 0) ok = false;
          const int rc = lp.rowClass[r];
          if (rc == 27 || rc == 7 || rc == 20) disagg = true;
        }
      });
      if (!ok) continue;
      if (cls == 6) {
        if (!disagg) lp.colFlags[j] |= kColDisaggInt;
      } else if (disagg) {
        lp.colClass[j] = 24;
      } else {
        lp.colClass[j] = 23;
        lp.colFlags[j] |= kColDisaggInt;
      }
    }
  }
  if (!stored) return;
  // 6. Mixed rows over linked columns: pairs with the disaggregated rows of their
  // binary, and rows bounded through the links.
  auto unbounded = [&](int j) { return S.L1[j] != 0 && S.W[j] == 0.0; };
  std::vector<int> rmark(static_cast<size_t>(m), 0);
  bool pairFailed = false;
  int pairCap = 0;
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    if (cls != 16 && cls != 24 && cls != 9 && cls != 8 && cls != 33 && cls != 25 && cls != 28)
      continue;
    const std::vector<BbEntry> &row = lp.rowMatrix[i];
    const int sense = lp.rowSense[i];
    if (cls != 28 && !pairFailed) {
      double sg = row_sign(ctx, i);
      if (sense == BB_SENSE_E) {
        int neg = 0, other = 0;
        for (const BbEntry &e : row)
          if (!is_fixed(ctx, e.index)) (e.value < 0.0 ? neg : other) += 1;
        sg = neg > other ? -1.0 : 1.0;
      }
      bool skip = false, mixed = false;
      int bin = -1, dir = 0, nPos = 0, nNonPos = 0;
      for (const BbEntry &e : row) {
        if (is_fixed(ctx, e.index)) continue;
        if (!(sg * e.value > 0.0)) {
          ++nNonPos;
          continue;
        }
        ++nPos;
        if (!unbounded(e.index)) {
          skip = true;
          break;
        }
        bool comp = false;
        const int y = lit_binary(n, S.L1[e.index], &comp);
        const int d = comp ? -1 : 1;
        if (y < 0 || (bin >= 0 && (y != bin || d != dir))) mixed = true;
        bin = y;
        dir = d;
      }
      if (!skip && !mixed && bin >= 0 && nPos > 0 && nNonPos < nPos) {
        std::vector<int> dis;
        prop_for_column(&lp, bin, [&](int r, double) {
          if (disagg_class(lp.rowClass[r])) {
            rmark[r] = 1;
            dis.push_back(r);
          }
        });
        for (const BbEntry &e : row) {
          if (is_fixed(ctx, e.index) || !(sg * e.value > 0.0)) continue;
          prop_for_column(&lp, e.index, [&](int r, double) {
            if (rmark[r] > 0) ++rmark[r];
          });
        }
        for (const int r : dis) {
          if (r >= static_cast<int>(lp.termCount.size()) || rmark[r] != lp.termCount[r] - 1)
            continue;
          if (!R.linkPairs) {
            if (mem_malloc_ints(&R.linkPairs, 2 * static_cast<mem_count_t>(m), MEM_HERE) != 0) {
              pairFailed = true;
              break;
            }
            pairCap = m;
          }
          if (R.nLinkPairs < pairCap) {
            R.linkPairs[2 * R.nLinkPairs] = i;
            R.linkPairs[2 * R.nLinkPairs + 1] = r;
            ++R.nLinkPairs;
          }
          break;
        }
        for (const int r : dis) rmark[r] = 0;
      }
    }
    if (cls == 8) continue;
    double u = ctx->row_rhs[i], v = u;
    int counted = 0, unbPos = 0, unbNonPos = 0;
    for (const BbEntry &e : row) {
      const int j = e.index;
      if (is_fixed(ctx, j)) continue;
      const double a = e.value, lb = ctx->col_lb[j], ub = ctx->col_ub[j];
      if (S.L1[j] == 0 && S.len[j] == 1) {
        if (a <= 0.0) {
          if (u < 1e30) u = lb < -1e8 ? 1e30 : u - a * lb;
          if (v < 1e30) v = ub > 1e8 ? 1e30 : v - a * ub;
        } else {
          if (v < 1e30) v = lb < -1e8 ? 1e30 : v - a * lb;
          if (u < 1e30) u = ub > 1e8 ? 1e30 : u - a * ub;
        }
        continue;
      }
      ++counted;
      if (unbounded(j)) (a > 0.0 ? unbPos : unbNonPos) += 1;
    }
    if (counted >= 2 &&
        ((unbPos == counted && (sense == BB_SENSE_G || sense == BB_SENSE_E) && v < 1e30) ||
         (unbNonPos == counted && (sense == BB_SENSE_L || sense == BB_SENSE_E) && u < 1e30)))
      lp.rowFlags[i] |= kRowLinkBounded;
  }
  if (R.linkPairs && R.nLinkPairs < pairCap) {
    if (R.nLinkPairs == 0) mem_free(&R.linkPairs);
    else (void)mem_realloc_ints(&R.linkPairs, 2 * static_cast<mem_count_t>(R.nLinkPairs), MEM_HERE);
  }
}

bool bnb_link_literal(const BnbContext *ctx, int c, int *column, bool *complement) {
  const int n = ctx->lpdata.nCols;
  if (!ctx->bin_link || c < 0 || c >= n || ctx->bin_link[c] == 0) return false;
  long long l = std::llabs(static_cast<long long>(ctx->bin_link[c])) - 1;
  if (l >= 2LL * n) l -= 2LL * n;
  *complement = l >= n;
  if (l >= n) l -= n;
  *column = static_cast<int>(l);
  return l >= 0 && l < n;
}
