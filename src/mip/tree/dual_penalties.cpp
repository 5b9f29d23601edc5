// The dual-penalty look at strong-branching candidates.  For a basic fractional integer
// candidate the tableau row of its basis position (one BTRAN with the node's optimal
// basis) bounds the objective increase of each child by the first pivot that would
// move the candidate off its value: the smallest reduced cost per unit of movement
// over the nonbasic entries that can block that side, extended past a continuous
// blocker that runs out of range, and lowered to the smallest reduced cost of an
// integer blocker (an integer column moves by at least one unit).  The penalties
// seed the pseudo-costs of columns not observed yet and may settle the choice at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "driver/analysis/basis_ops.h"
#include "mip/cut_pool.h"
#include "mip/tree/strong_branch.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"

namespace {

constexpr double kZeroTol = 1e-10;   // a tableau coefficient at or below it counts as zero
constexpr int kFixed = -5;           // status of a column or slack that cannot move

// What one side of a candidate's penalty collects over its blockers.
struct Side {
  bool any = false;                  // some entry blocks this side
  double r1 = -1.0, range1 = 0.0;    // smallest continuous ratio and its blocker's range
  double r2 = -1.0;                  // second smallest continuous ratio
  double intMin = -1.0;              // smallest |d| of an integer blocker
  void add_continuous(double r, double range) {
    any = true;
    r = std::max(0.0, r);
    if (r1 < 0.0 || r < r1) {
      r2 = r1;
      r1 = r;
      range1 = range;
    } else if (r2 < 0.0 || r < r2) {
      r2 = r;
    }
  }
  void add_integer(double d) {
    any = true;
    if (intMin < 0.0 || d < intMin) intMin = d;
  }
  // The penalty for moving the candidate by delta; -1 without a blocker.
  double penalty(double delta) const {
    if (!any) return -1.0;
    double p = -1.0;
    if (r1 >= 0.0) {
      p = r1 * delta;
      if (range1 < delta && r2 >= 0.0) p = (delta - range1) * r2 + r1 * range1;
    }
    if (intMin >= 0.0 && (p < 0.0 || intMin < p)) p = intMin;
    return p;
  }
  // The first blocker runs out of its range and nothing blocks behind it.
  bool runs_out(double delta) const { return r1 >= 0.0 && range1 < delta && r2 < 0.0; }
};

struct Eval {
  BnbContext *ctx = nullptr;
  KXmodel w = nullptr;
  int n = 0, rows = 0, mrows = 0;
  std::vector<int> cstat, rstat;
  std::vector<double> d, y, rho, alpha;
  std::vector<char> cutSense;
  std::vector<int> cutFlags;
  // The node ranges of the row terms' slacks and the row's right-hand side, filled by
  // row_implied_lower when the row reproduces the node's point (rowOk).
  std::vector<double> slo, shi;
  double b = 0.0;
  bool rowOk = false;
};

// The row's global form: its right-hand side and the range of its slack terms under
// the rows' own senses (a row the node turned into an equality keeps its inequality
// slack), when every row in it holds globally (no local cut).
struct RowGlobal {
  bool ok = false;
  double b = 0.0, slackMax = 0.0, slackMin = 0.0;
};

// Status codes of the basis with fixed entries and mirrored 'G' slacks; false when the
// basis or the duals cannot be read.
bool load_basis(Eval &E) {
  BnbContext *ctx = E.ctx;
  KXmodel w = E.w;
  E.n = w->nVars;
  E.rows = mdl_lp_row_count(w);
  E.mrows = w->nCons;
  try {
    E.cstat.assign(static_cast<size_t>(E.n) + 1, 0);
    E.rstat.assign(static_cast<size_t>(E.rows) + 1, 0);
    E.d.assign(static_cast<size_t>(E.n) + 1, 0.0);
    E.y.assign(static_cast<size_t>(E.rows) + 1, 0.0);
    E.rho.assign(static_cast<size_t>(E.rows) + 1, 0.0);
    E.alpha.assign(static_cast<size_t>(E.n) + 1, 0.0);
    E.cutSense.assign(static_cast<size_t>(E.rows - E.mrows) + 1, 'N');
    E.cutFlags.assign(static_cast<size_t>(E.rows - E.mrows) + 1, 0);
    E.slo.assign(static_cast<size_t>(E.rows) + 1, 0.0);
    E.shi.assign(static_cast<size_t>(E.rows) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (KXgetBasis(w, E.cstat.data(), E.rstat.data()) != 0) return false;
  if (KXgetReducedCosts(w, E.d.data()) != 0 || KXgetDualSolution(w, E.y.data()) != 0) return false;
  const int cuts = E.rows - E.mrows;
  if (cuts > 0) {
    std::vector<int> list(static_cast<size_t>(cuts));
    for (int k = 0; k < cuts; ++k) list[k] = k;
    pool_get_senses(w, cuts, list.data(), E.cutSense.data());
    pool_get_flags(w, cuts, list.data(), E.cutFlags.data());
  }
  const BbIpData &ip = ctx->ipdata;
  for (int j = 0; j < E.n; ++j) {
    const int k = j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (E.cstat[j] < 0 && ((k >= 0 && ip.intLower[k] == ip.intUpper[k]) || w->padL[j] == w->padU[j]))
      E.cstat[j] = kFixed;
  }
  for (int i = 0; i < E.rows; ++i) {
    if (E.rstat[i] >= 0) continue;
    const char t = i < E.mrows ? w->pachConTypes[i] : E.cutSense[i - E.mrows];
    if (t == 'E') E.rstat[i] = kFixed;
    else if (t == 'G' && E.rstat[i] == KX_BASTYPE_ATLO) E.rstat[i] = KX_BASTYPE_ATUP;
    else if (t != 'L' && t != 'G' && i >= E.mrows) E.rstat[i] = kFixed;  // an inactive cut
  }
  return true;
}

// The tableau row of the column basic at position pos: rho (by row) and alpha (for the
// nonbasic structural columns).  The number of nonzero entries gathered, or -1 when the
// solve fails or the row does not reproduce the candidate's own coefficient.
int tableau_row(Eval &E, int j, int pos, std::vector<int> &outIdx, std::vector<double> &outVal) {
  KXmodel w = E.w;
  int inCount = 1, outCount = 0;
  int idx = pos;
  double one = 1.0;
  if (opt_btran_sparse(w, inCount, &idx, &one, &outCount, outIdx.data(), outVal.data()) != 0) return -1;
  std::fill(E.rho.begin(), E.rho.end(), 0.0);
  for (int q = 0; q < outCount; ++q) {
    const int i = outIdx[q];
    if (i >= 0 && i < E.rows && std::fabs(outVal[q]) > kZeroTol) E.rho[i] = outVal[q];
  }
  int gathered = 0;
  auto dot = [&](int k) {
    double a = 0.0;
    const int b = w->paiAcols[k], len = mdl_col_length(w, k);
    for (int q = b; q < b + len; ++q) a += w->padAcoef[q] * E.rho[w->paiArows[q]];
    int pc = 0;
    const int *pr = nullptr;
    const double *pv = nullptr;
    if (E.rows > E.mrows && pool_column_entries(w, k, &pc, &pr, &pv) == 0)
      for (int q = 0; q < pc; ++q)
        if (pr[q] >= 0 && pr[q] < E.rows) a += pv[q] * E.rho[pr[q]];
    return a;
  };
  const double aj = dot(j);
  if (!(std::fabs(aj - 1.0) < 1e-6)) return -1;
  for (int k = 0; k < E.n; ++k) {
    E.alpha[k] = 0.0;
    if (E.cstat[k] >= 0) continue;  // fixed columns stay in the row: their terms are constants
    E.alpha[k] = dot(k);
    if (std::fabs(E.alpha[k]) > kZeroTol) ++gathered;
  }
  for (int i = 0; i < E.rows; ++i)
    if (E.rho[i] != 0.0 && E.rstat[i] < 0 && E.rstat[i] != kFixed) ++gathered;
  return gathered;
}

// Adds a nonbasic entry (coefficient a, minimisation-form reduced cost dm, status st,
// range of the blocker per unit of the candidate) to the sides it blocks.
void add_entry(Side &down, Side &up, double a, double dm, int st, bool continuous, double range,
               double fDown, double fUp) {
  if (std::fabs(a) <= kZeroTol) return;
  const double r = std::fabs(dm) / std::fabs(a);
  const bool blocksDown = st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS ||
                          (st == KX_BASTYPE_ATLO && a > 0.0) || (st == KX_BASTYPE_ATUP && a < 0.0);
  const bool blocksUp = st == KX_BASTYPE_FNUL || st == KX_BASTYPE_SBAS ||
                        (st == KX_BASTYPE_ATLO && a < 0.0) || (st == KX_BASTYPE_ATUP && a > 0.0);
  if (blocksDown) {
    if (continuous || std::fabs(a) < fDown) down.add_continuous(r, range < 0.0 ? fDown : range);
    else down.add_integer(std::fabs(dm));
  }
  if (blocksUp) {
    if (continuous || std::fabs(a) < fUp) up.add_continuous(r, range < 0.0 ? fUp : range);
    else up.add_integer(std::fabs(dm));
  }
}

// Both sides of candidate j's penalty (down distance f, up distance g) from its tableau
// row in E.
void penalty_sides(const Eval &E, int j, double f, double g, Side *down, Side *up) {
  const BnbContext *ctx = E.ctx;
  const double s = ctx->lpdata.objSign;
  const std::vector<unsigned> &cf = ctx->lpdata.colFlags;
  for (int k = 0; k < E.n; ++k) {
    if (k == j || E.alpha[k] == 0.0) continue;
    const bool isInt = k < ctx->lpdata.nCols && ctx->ipdata.colToInt[k] >= 0;
    const bool flag8 = k < static_cast<int>(cf.size()) && (cf[k] & 0x8u);
    const double lo = E.w->padL[k], hi = E.w->padU[k];
    const double range = lo <= -1e30 || hi >= 1e30 ? -1.0 : (hi - lo) * std::fabs(E.alpha[k]);
    add_entry(*down, *up, E.alpha[k], s * E.d[k], E.cstat[k], !isInt && !flag8, range, f, g);
  }
  for (int i = 0; i < E.rows; ++i) {
    if (E.rho[i] == 0.0 || E.rstat[i] >= 0 || E.rstat[i] == kFixed) continue;
    add_entry(*down, *up, E.rho[i], -s * E.y[i], E.rstat[i], true, 1e30, f, g);
  }
}

// The lower bound of candidate j at the node implied by its tableau row
// x_j + sum alpha_k x_k + sum rho_i s_i = sum rho_i rhs_i, the other terms taken at the
// node bounds that maximise them (a row's slack lies in [0, inf) for 'L', (-inf, 0] for
// 'G' and at 0 for 'E').  The row is used only when it reproduces the node's point, so
// that a tableau row spoilt by round-off proves nothing.  The integer lower bound, or
// the current one when nothing is implied.
int row_implied_lower(Eval &E, int j, const double *x, RowGlobal *G) {
  BnbContext *ctx = E.ctx;
  KXmodel w = E.w;
  const BbIpData &ip = ctx->ipdata;
  const int kj = ip.colToInt[j];
  const int cur = ip.intLower[kj];
  const int cuts = E.rows - E.mrows;
  std::vector<double> rhs(static_cast<size_t>(E.rows) + 1, 0.0), act(static_cast<size_t>(E.rows) + 1, 0.0);
  for (int i = 0; i < E.mrows; ++i) rhs[i] = w->padB[i];
  if (cuts > 0) {
    std::vector<int> list(static_cast<size_t>(cuts));
    for (int k = 0; k < cuts; ++k) list[k] = k;
    pool_get_rhs(w, cuts, list.data(), rhs.data() + E.mrows);
  }
  // Row activities of the node's point, for the slack values of the check.
  for (int k = 0; k < E.n; ++k) {
    const double v = x[k];
    if (v == 0.0) continue;
    const int b = w->paiAcols[k], len = mdl_col_length(w, k);
    for (int q = b; q < b + len; ++q) act[w->paiArows[q]] += w->padAcoef[q] * v;
    int pc = 0;
    const int *pr = nullptr;
    const double *pv = nullptr;
    if (cuts > 0 && pool_column_entries(w, k, &pc, &pr, &pv) == 0)
      for (int q = 0; q < pc; ++q)
        if (pr[q] >= 0 && pr[q] < E.rows) act[pr[q]] += pv[q] * v;
  }
  double b = 0.0, check = x[j], scale = std::fabs(x[j]), maxN = 0.0;
  double gMax = 0.0, gMin = 0.0, topMax = 0.0;
  // A slack without a global bound on the side a sum takes makes that sum infinite, however
  // small its multiplier: the scaled infinities may not add up to a finite value.
  bool gMaxInf = false, gMinInf = false;
  bool global = true;
  E.rowOk = false;
  for (int i = 0; i < E.rows; ++i) {
    const double r = E.rho[i];
    if (r == 0.0) continue;
    b += r * rhs[i];
    scale += std::fabs(r * rhs[i]);
    const double si = rhs[i] - act[i];
    check += r * si;
    if (E.rstat[i] >= 0) return cur;  // a basic slack never enters a tableau row
    const char t = i < E.mrows ? w->pachConTypes[i] : E.cutSense[i - E.mrows];
    double lo, hi;
    if (t == 'E' || E.rstat[i] == kFixed) lo = hi = 0.0;
    else if (t == 'L') lo = 0.0, hi = 1e30;
    else if (t == 'G') lo = -1e30, hi = 0.0;
    else return cur;
    E.slo[i] = lo;
    E.shi[i] = hi;
    const double m = r > 0.0 ? r * hi : r * lo;
    if (std::fabs(m) >= 1e29) return cur;
    maxN += m;
    // The slack's global range.
    double glo = 0.0, ghi = 0.0;
    if (i < E.mrows) {
      const int sense = i < static_cast<int>(ctx->lpdata.rowSense.size()) ? ctx->lpdata.rowSense[i] : BB_SENSE_N;
      if (sense == BB_SENSE_L) ghi = 1e30;
      else if (sense == BB_SENSE_G) glo = -1e30;
      else if (sense != BB_SENSE_E) global = false;
    } else {
      const char ct = E.cutSense[i - E.mrows];
      if (E.cutFlags[i - E.mrows] & 8) global = false;
      else if (ct == 'L') ghi = 1e30;
      else if (ct == 'G') glo = -1e30;
      else if (ct != 'E') global = false;
    }
    const double up = r > 0.0 ? ghi : glo, down = r > 0.0 ? glo : ghi;
    if (std::fabs(up) >= 1e30) gMaxInf = true;
    else gMax += r * up;
    if (std::fabs(down) >= 1e30) gMinInf = true;
    else gMin += r * down;
  }
  for (int k = 0; k < E.n; ++k) {
    const double a = E.alpha[k];
    if (k == j || a == 0.0) continue;
    const int kk = k < ctx->lpdata.nCols ? ip.colToInt[k] : -1;
    const double lo = kk >= 0 ? std::max<double>(ip.intLower[kk], w->padL[k]) : w->padL[k];
    const double hi = kk >= 0 ? std::min<double>(ip.intUpper[kk], w->padU[k]) : w->padU[k];
    const double bnd = a > 0.0 ? hi : lo;
    if (std::fabs(bnd) >= 1e6) return cur;
    maxN += a * bnd;
    if (k < ctx->lpdata.nCols) topMax += a * (a > 0.0 ? ctx->col_ub[k] : ctx->col_lb[k]);
    check += a * x[k];
    scale += std::fabs(a * x[k]);
  }
  if (!(std::fabs(check - b) <= 1e-7 * (1.0 + scale))) return cur;
  E.rowOk = true;
  E.b = b;
  if (G && global) {
    G->ok = true;
    G->b = b;
    G->slackMax = gMaxInf || std::fabs(gMax) >= 1e29 ? 1e30 : gMax;
    G->slackMin = gMinInf || std::fabs(gMin) >= 1e29 ? -1e30 : gMin;
  }
  const double tol = std::max(1e-6, ctx->feas_tol);
  const double t = std::max(1e-4, 10.0 * ctx->int_tol);
  const double LN = b - maxN;
  if (!(LN > cur + tol)) return cur;
  // Beyond the upper bound the point itself would break the row: round-off, not a proof.
  // The trace shows the row's values at MIP print levels above 10.
  if (LN > ip.intUpper[kj] + (std::fabs(static_cast<double>(ip.intUpper[kj])) + 1.0) * tol) {
    if (ctx->print_level > 10 && w->pfLogRelay) {
      char line[160];
      std::snprintf(line, sizeof line, "\n ajb=%e top=%e tree=%e lj=%e uj=%e ", 1.0, b - gMax - topMax, LN, ctx->col_lb[j],
                    ctx->col_ub[j]);
      w->pfLogRelay(w, line, w->pvLogData);
    }
    return cur;
  }
  const double f = std::floor(LN);
  const double v = f < LN - t ? f + 1.0 : f;
  return v > cur && v < 2147483644.0 ? static_cast<int>(v) : cur;
}

// Room for one tableau row of the working model (its rows plus one); false without
// memory.
bool row_space(const Eval &E, std::vector<int> &oi, std::vector<double> &ov) {
  try {
    oi.assign(static_cast<size_t>(E.rows) + 1, 0);
    ov.assign(static_cast<size_t>(E.rows) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

}  // namespace

int branch_dual_penalty_pair(BnbContext *ctx, int j, double fraction, double *down, double *up) {
  *down = *up = -1.0;
  Eval E;
  E.ctx = ctx;
  E.w = ctx->work_model;
  if (!E.w || !load_basis(E) || j < 0 || j >= E.n || E.cstat[j] < 0) return -1;
  std::vector<int> oi;
  std::vector<double> ov;
  if (!row_space(E, oi, ov)) return -1;
  if (tableau_row(E, j, E.cstat[j], oi, ov) < 0) return -1;
  const double f = std::fabs(fraction), g = 1.0 - f;
  Side sd, su;
  penalty_sides(E, j, f, g, &sd, &su);
  *down = sd.penalty(f);
  *up = su.penalty(g);
  if ((sd.runs_out(f) && !su.any) || (su.runs_out(g) && !sd.any)) return 1;
  return 0;
}

int branch_dual_penalties(BnbContext *ctx, int firstCount, int secondCount, int *column,
                          int *floor, double *fraction, double threshold, int mode, float *penMin,
                          float *penMax, int *verdict, int node, int *changes) {
  (void)mode;
  *verdict = 0;
  *changes = 0;
  const int total = firstCount + secondCount;
  if (total <= 0 || ctx->no_basis_store) return -1;
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign, z = ctx->node_lp.objective, zs = ctx->incumbent_val;
  // 1./2. Candidates in score order: the head of the observed group, then the others.
  std::vector<int> order1, order2, list;
  try {
    order1.assign(static_cast<size_t>(firstCount) + 1, 0);
    order2.assign(static_cast<size_t>(secondCount) + 1, 0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  if (firstCount > 0) branch_order_candidates(firstCount, fraction, column, floor, ctx, order1.data(), z, 0);
  if (secondCount > 0)
    branch_order_candidates(secondCount, fraction + firstCount, column + firstCount,
                            floor + firstCount, ctx, order2.data(), z, 0);
  const int h = std::min(firstCount, 10);
  for (int p = 0; p < h; ++p) list.push_back(order1[p]);
  for (int p = 0; p < secondCount; ++p) list.push_back(order2[p] + firstCount);
  const int L = ctx->open_nodes <= 0 ? std::min(secondCount, 1000) : h + std::min(secondCount, 100);
  const int limit = std::min({static_cast<int>(list.size()), L, std::max(lp.nRows, 0)});
  if (limit <= 0) return -1;
  // 3. Gap and pseudo-cost cap.
  const double gap = s * z - zs;
  const double ag = std::fabs(gap);
  double cap = 1e20;
  if (ctx->bnb_status == 3) cap = std::min(1e20, 1000.0 * std::fabs(ctx->best_bound - zs));
  else if (ctx->use_cutoff) cap = std::min(1e20, 1000.0 * std::fabs(ctx->best_bound - s * ctx->cutoff_value));
  cap = static_cast<float>(cap);
  // 4. Basis and duals.
  Eval E;
  E.ctx = ctx;
  E.w = ctx->work_model;
  if (!E.w || !load_basis(E)) return -1;
  std::vector<int> oi;
  std::vector<double> ov;
  if (!row_space(E, oi, ov)) return -1;
  const double w1 = ctx->pc_weight_1, w2 = ctx->pc_weight_2, wm = std::max(w1, w2);
  const bool hasRef = ctx->bnb_status == 3 || ctx->use_cutoff;
  const int nnz = std::max(1, E.w->nNonz);
  const int longRow = std::clamp(lp.nRows / 10, 20, 500);
  long long gathered = 0;
  int best = -1;
  double bestScore = 0.0;
  for (int p = 0; p < limit; ++p) {
    const int c = list[p];
    const int j = column[c];
    const double f = std::fabs(fraction[c]), g = 1.0 - f;
    const int x = p - h;
    // a. Stop rules.
    if (node != -1 || x > 99) {
      if (std::min(f, g) < 0.01 && x > 50) break;
      if (gathered > 10000 && x > 10) break;
    }
    if (node != -1 && gathered > 3LL * nnz) break;
    // b. A basic, unfixed integer column.
    const int k = ip.colToInt[j];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k] || j >= E.n || E.cstat[j] < 0) continue;
    const int got = tableau_row(E, j, E.cstat[j], oi, ov);
    if (got < 0) continue;
    int rhoCount = 0;
    for (int i = 0; i < E.rows; ++i)
      if (E.rho[i] != 0.0) ++rhoCount;
    if (rhoCount >= longRow && x > 10 && (node != -1 || x > 100)) continue;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x80u;
    gathered += got;
    // e./f. A lower bound the row implies at the node settles the down child.
    if (ctx->node_lp.x) {
      RowGlobal G;
      const int nl = row_implied_lower(E, j, ctx->node_lp.x, &G);
      // What the row says everywhere: conflict edges, at the root global bounds.
      if (G.ok) {
        int edges = 0;
        const int q = branch_row_conflicts(ctx, j, node, G.b, E.n, E.alpha.data(), G.slackMax, G.slackMin, &edges);
        if (q < 0) return -1;
        *changes += q;
        if (ip.intLower[k] == ip.intUpper[k] || ip.intLower[k] > floor[c] || ip.intUpper[k] <= floor[c]) continue;
      }
      // Below the root the row also bounds its other integer columns at the node (at
      // the root the global consequences above are the same sums).
      if (E.rowOk && node != -1) {
        const int q = branch_row_node_bounds(ctx, j, node, E.n, E.alpha.data(), E.rows, E.rho.data(), E.slo.data(),
                                             E.shi.data(), E.b);
        if (q < 0) return -1;
        *changes += q;
      }
      if (nl > ip.intLower[k]) {
        const int q = node_record_bound(ctx, node, j, 0, nl);
        if (q < 0) return -1;
        *changes += q;
        if (nl > floor[c]) continue;  // the down child is gone: no choice to make here
      }
    }
    if (p >= 3 && got > 499 && (x > 9 || got > 999)) continue;
    // h. Penalties.
    Side sd, su;
    penalty_sides(E, j, f, g, &sd, &su);
    if ((sd.runs_out(f) && !su.any) || (su.runs_out(g) && !sd.any)) {
      *penMin = 0.0f;
      *penMax = static_cast<float>(ag);
      return c;
    }
    double pd = sd.penalty(f), pu = su.penalty(g);
    // The branching estimates raise the penalties they exceed.
    if (ctx->scores_valid && ctx->up_score && ctx->down_score && j < lp.nCols) {
      const double zr = ctx->score_ref_obj;
      const double ue = ctx->up_score[j], de = ctx->down_score[j];
      if (pu >= 0.0 && std::fabs(ue) > 10.0 * ctx->feas_tol) {
        const double e = zr + ue * std::max(1.0, floor[c] + 1.0 - ctx->col_lb[j]);
        if (s * z < s * e) pu = std::max(pu, std::fabs(e - z));
      }
      if (pd >= 0.0 && de <= 0.0 && std::fabs(de) > 10.0 * ctx->feas_tol) {
        const double e = zr - de * std::max(1.0, ctx->col_ub[j] - floor[c]);
        if (s * z < s * e) pd = std::max(pd, std::fabs(e - z));
      }
    }
    const double Pd = std::max(pd, 0.0), Pu = std::max(pu, 0.0);
    // Pseudo-costs not observed yet start from the penalties.
    if (ip.costScoreA && ip.costScoreB && ip.intColMarks) {
      std::uint8_t &F = ip.intColMarks[k];
      if (!(Pd > 0.0) && !(Pu > 0.0)) {
        if (!(F & 1u)) ip.costScoreA[k] = 0.0f;
        if (!(F & 2u)) ip.costScoreB[k] = 0.0f;
        F |= 8u;
      } else if (!(F & 8u)) {
        if (!(F & 1u)) ip.costScoreA[k] = static_cast<float>(std::min(cap, Pu / std::max(1e-5, g)));
        if (!(F & 2u)) ip.costScoreB[k] = static_cast<float>(std::min(cap, Pd / std::max(1e-5, f)));
        F |= 8u;
      } else {
        if (!(F & 1u) && Pu > 0.0)
          ip.costScoreA[k] = static_cast<float>(std::min(cap, std::max<double>(ip.costScoreA[k], Pu / std::max(1e-5, g))));
        if (!(F & 2u) && Pd > 0.0)
          ip.costScoreB[k] = static_cast<float>(std::min(cap, std::max<double>(ip.costScoreB[k], Pd / std::max(1e-5, f))));
      }
    }
    // Score and acceptance.
    const double hi = std::max(Pd, Pu), lo = std::min(Pd, Pu);
    const double score = (gap != 0.0 ? w1 * hi / ag : w1 * hi) + w2 * lo + 0.48 * wm * std::min(f, g);
    auto take = [&]() {
      *penMin = static_cast<float>(lo);
      *penMax = static_cast<float>(hi);
      return c;
    };
    if (!hasRef) {
      if (lo > threshold && lo > 0.0) return take();
      continue;
    }
    if (hi <= ag) {
      if (lo <= ag / 2.0) {
        if (lo > threshold && lo > 0.0) return take();
      } else if (lo > 0.0) {
        if (lo > threshold) return take();
        if (best < 0 || score > bestScore) {
          best = c;
          bestScore = score;
          *penMin = static_cast<float>(lo);
          *penMax = static_cast<float>(hi);
        }
      }
    } else if (lo > 0.0) {
      return take();
    }
  }
  return best;
}
