// Set-row extension around a seed literal.  For a binary column j the seed literal L is
// x_j or 1 - x_j, whichever stands in more of its set rows.  Every literal that shares a
// set row with L cannot be 1 together with L (a neighbour).  A set row all of whose
// literals are neighbours forms a clique with L and takes it; a row of unit binaries
// whose members are all neighbours is fixed once L = 1 and takes L with its slack as
// coefficient; an equality that L = 1 leaves one literal gives an implication edge; the
// older binary rows holding the seed are tightened by their slack under L = 1; and L is
// fixed at 0 when L = 1 leaves some row unsatisfiable.  The neighbours that stand in
// every set row of L (core neighbours) also join the rows that take L.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/gub_star.h"

namespace {

constexpr unsigned MIXED_SIGN_MARK = 0x10000;
constexpr int ROW_L = -1, ROW_OTHER = -2, ROW_LONG = -3, ROW_NOT_L = -4;

int sgn(double v) { return v > 0 ? 1 : -1; }

struct Remembered {
  int row;
  double g;
};

struct Extend {
  GubRun *R;
  MipPresolveCtx *ctx;
  BbLpData *lp;
  int n, m, maxlen, newrow;
  int handled;                      // rowmask of a row already handled for the seed
  std::vector<int> rowmask, litsign, listed, nbr, cnt, members;
  std::vector<char> done;
  std::vector<int> extendRows;
  std::vector<Remembered> remembered;
  long long work = 0, totalWork = 0, unproductive = 0;
  int seeds = 0;
  int j = -1, sigma = 1, lRows = 0, nCore = 0;
  bool marked = false, class6 = false, seedGone = false;

  bool mixed(int q) const { return !lp->colFlags.empty() && (lp->colFlags[q] & MIXED_SIGN_MARK); }
  int live_lits(int u) const {
    int k = 0;
    for (const MpreEntry &e : lp->rowMatrix[u]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    return k;
  }
  // Set row u may be grown or read for neighbours: its orientation, else 0.
  int usable_set_row(int u) const {
    const int su = gub_set_rho(R, u);
    if (su == 0 || (u < newrow && live_lits(u) > maxlen)) return 0;
    return su;
  }
  void list_row(int u, int mask) {
    if (rowmask[u] == 0) listed.push_back(u);
    rowmask[u] = mask;
  }
  int lit_code(int q, int s) const { return s > 0 ? q : q + ctx->conflicts->n; }
  void edge(int q, int s) {
    // L excludes literal (q, s).
    if (!ctx->conflicts || j >= ctx->conflicts->n || q >= ctx->conflicts->n) return;
    cgraph_add_edge(ctx->conflicts, lit_code(j, sigma), lit_code(q, s), 1, 3 * ctx->n);
  }
  int fix_seed() {
    seedGone = true;
    R->changed = 1;
    return gub_fix(ctx, R->counts, j, sigma > 0 ? 0.0 : 1.0);
  }
  // q (orientation s of its literal that conflicts with L, found in row u) joins the
  // neighbours; 1 when its other literal conflicts too (L cannot be 1).
  int add_neighbour(int q, int s, int u, bool fromSetRow) {
    if (q == j || ctx->colCount[q] < 0) return 0;
    if (litsign[q] == 0) {
      litsign[q] = s * (u + 1);
      nbr.push_back(q);
      if (fromSetRow && mixed(q)) marked = true;
      return 0;
    }
    return (litsign[q] > 0 ? 1 : -1) != s ? 1 : 0;
  }
  // Literal (q, s) and L together exceed row u (sense 'L' or 'G') at every point.
  bool conflict_in_row(int u, int q, int s) const {
    double mn, mx;
    int fmin, fmax;
    pre_row_activity(ctx, u, &mn, &mx, &fmin, &fmax);
    const int sense = lp->rowSense[u];
    if ((sense == MPRE_SENSE_L ? fmin : fmax) > 0) return false;
    double act = sense == MPRE_SENSE_L ? mn : mx;
    for (const MpreEntry &e : lp->rowMatrix[u]) {
      if (e.index != j && e.index != q) continue;
      const double v = e.index == j ? (sigma > 0 ? 1.0 : 0.0) : (s > 0 ? 1.0 : 0.0);
      const double lo = std::min(e.value * ctx->lb[e.index], e.value * ctx->ub[e.index]);
      const double hi = std::max(e.value * ctx->lb[e.index], e.value * ctx->ub[e.index]);
      act += sense == MPRE_SENSE_L ? e.value * v - lo : e.value * v - hi;
    }
    const double tol = 1e-6 * (1.0 + std::fabs(ctx->rhs[u]));
    return sense == MPRE_SENSE_L ? act > ctx->rhs[u] + tol : act < ctx->rhs[u] - tol;
  }
  // The value neighbour q takes when L = 1 (its conflicting literal 0).
  double forced(int q) const { return litsign[q] > 0 ? 0.0 : 1.0; }
  bool is_nbr_lit(int q, int s) const { return litsign[q] != 0 && (litsign[q] > 0 ? 1 : -1) == s; }

  int collect();
  int marked_neighbours();
  int neighbour_rows(bool *stop);
  int seed_coefficients();
  int listed_rows();
  int core_neighbours(int *inserted);
  void insert_seed();
  void add_set_literal(int u, int su, int q, int s) {
    mpre_set_coef(ctx, R->counts, u, q, su * s);
    if (s < 0) ctx->rhs[u] -= su;
  }
  void clear_seed() {
    for (int q : nbr) litsign[q] = 0;
    litsign[j] = 0;
    for (int u : listed) rowmask[u] = 0;
    listed.clear();
  }
  int seed(int col);
};

// Seed orientation and the neighbours from the seed's rows; 1 when the seed was fixed.
int Extend::collect() {
  int up = 0, down = 0;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    if (e.value == 0.0) continue;
    const int su = usable_set_row(e.index);
    if (su != 0) (su * e.value > 0 ? up : down) += 1;
  }
  if (up < 2 && down < 2) return -1;
  sigma = down > up ? -1 : 1;
  litsign[j] = sigma;
  nbr.assign(1, j);
  lRows = 0, marked = false, class6 = false;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int u = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, u)) continue;
    const int su = gub_set_rho(R, u);
    const int cls = lp->rowClass[u], sense = lp->rowSense[u];
    if (su != 0 && u < newrow && live_lits(u) > maxlen) {
      list_row(u, sgn(su * e.value) == sigma ? ROW_LONG : ROW_NOT_L);
    } else if (su != 0) {
      if (sgn(su * e.value) != sigma) {
        list_row(u, ROW_NOT_L);
        continue;
      }
      list_row(u, ROW_L);
      ++lRows;
      for (const MpreEntry &f : lp->rowMatrix[u])
        if (f.value != 0.0 && add_neighbour(f.index, sgn(su * f.value), u, true)) return 1;
    } else if (cls == ROWCLASS_BIN_UNIT || cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) {
      list_row(u, ROW_OTHER);
    } else if (cls == ROWCLASS_BIN_VUB && (sense == MPRE_SENSE_L || sense == MPRE_SENSE_G) &&
               sigma * e.value * sense > 0) {
      list_row(u, ROW_OTHER);
      class6 = true;
      const bool small = std::fabs(e.value) <= 1.5;
      for (const MpreEntry &f : lp->rowMatrix[u]) {
        if (f.index == j || f.value == 0.0 || ctx->colCount[f.index] < 0 || !gub_is_binary(ctx, f.index)) continue;
        if (small && std::fabs(f.value) <= 1.5) continue;
        // The row holds the conflict only when its bound is tight enough.
        const int s = sgn(f.value * sense);
        if (conflict_in_row(u, f.index, s) && add_neighbour(f.index, s, u, false)) return 1;
        if (small) break;
      }
    }
  }
  return 0;
}

// Neighbours through marked neighbours: a set row holding the complement of a
// neighbour's literal Q makes each of its other literals force Q, which excludes L.
int Extend::marked_neighbours() {
  if (!marked || nbr.size() < 2) return 0;
  for (size_t i = 1; i < nbr.size(); ++i) {
    const int q = nbr[i];
    if (ctx->colCount[q] < 0 || !mixed(q)) continue;
    const int oq = litsign[q] > 0 ? 1 : -1;
    const std::vector<MpreEntry> entries = lp->colMatrix[q];
    for (const MpreEntry &e : entries) {
      const int u = e.index;
      if (e.value == 0.0) continue;
      const int su = usable_set_row(u);
      if (su == 0 || sgn(su * e.value) != -oq) continue;
      if (rowmask[u] == ROW_L) return 1;
      if (rowmask[u] < 0) continue;
      list_row(u, ROW_OTHER);
      for (const MpreEntry &f : lp->rowMatrix[u])
        if (f.value != 0.0 && f.index != q && add_neighbour(f.index, sgn(su * f.value), u, true)) return 1;
    }
  }
  return 0;
}

// The rows of each neighbour; a failing status, or 0 (stop: the seed was fixed or
// removed).
int Extend::neighbour_rows(bool *stop) {
  nCore = 0;
  const int spareRows = 100;
  for (size_t i = 1; i < nbr.size() && !*stop; ++i) {
    const int q = nbr[i];
    if (ctx->colCount[q] < 0 || litsign[q] == 0) continue;
    work += ctx->colCount[q];
    const int oq = litsign[q] > 0 ? 1 : -1;
    int inL = 0;
    const std::vector<MpreEntry> entries = lp->colMatrix[q];
    for (const MpreEntry &e : entries) {
      const int u = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, u)) continue;
      const int su = usable_set_row(u);
      if (su != 0) {
        const int lit = sgn(su * e.value);
        if (rowmask[u] < 0) {
          if (rowmask[u] == ROW_L && lit == oq) ++inL;
          continue;
        }
        if (lit != oq || rowmask[u] == handled) continue;
        list_row(u, rowmask[u] + 1);
        const int Lu = live_lits(u);
        if (rowmask[u] < Lu) {
          if (lp->rowSense[u] == MPRE_SENSE_E && rowmask[u] == Lu - 1) {
            int other = -1, otherSign = 0, k = 0;
            for (const MpreEntry &f : lp->rowMatrix[u])
              if (f.value != 0.0 && ctx->colCount[f.index] >= 0 && !is_nbr_lit(f.index, sgn(su * f.value)))
                other = f.index, otherSign = sgn(su * f.value), ++k;
            // L = 1 leaves the equality's one other literal M at 1: L excludes not M.
            if (k == 1) edge(other, -otherSign);
          }
          continue;
        }
        int known = 0;
        for (const MpreEntry &f : lp->rowMatrix[u])
          if (f.value != 0.0 && ctx->colCount[f.index] >= 0 && is_nbr_lit(f.index, sgn(su * f.value))) ++known;
        if (known != Lu) {
          rowmask[u] = known;
          continue;
        }
        if (lp->rowSense[u] == MPRE_SENSE_E) {
          // One literal of u is 1 and each excludes L.
          const int s = fix_seed();
          *stop = true;
          return s == 1 ? 0 : s;
        }
        bool cmpChanged = false;
        const int s = gub_set_row_subsume_col(R, u, j, rowmask, &litsign, &cnt, &members);
        if (s < 0 || s > 2) return s;
        if (!members.empty() && !mpre_row_removed(ctx, u)) {
          for (int p : members)
            if (ctx->colCount[p] >= 0 && litsign[p] != 0) add_set_literal(u, su, p, litsign[p] > 0 ? 1 : -1);
          mpre_refresh_row(ctx, u);
          rowmask[u] = handled;
          cmpChanged = true;
          R->changed = 1;
        }
        if (mpre_row_removed(ctx, u)) {
          if (ctx->colCount[j] < 0) {
            *stop = true;
            return 0;
          }
          R->changed = 1;
          if (ctx->colCount[q] < 0) break;
          continue;
        }
        if (cmpChanged || static_cast<int>(extendRows.size()) < spareRows) extendRows.push_back(u);
        rowmask[u] = handled;
        if (s == 1) break;  // the comparison fixed columns
      } else {
        const int cls = lp->rowClass[u];
        if ((cls != ROWCLASS_BIN_UNIT && cls != ROWCLASS_SETCOVER && cls != ROWCLASS_SETCOVER_COMP) ||
            rowmask[u] < 0 || rowmask[u] == handled || !gub_row_all_binary(ctx, u))
          continue;
        list_row(u, rowmask[u] + 1);
        int live = 0, known = 0;
        double A = 0.0;
        for (const MpreEntry &f : lp->rowMatrix[u]) {
          if (f.value == 0.0 || ctx->colCount[f.index] < 0) continue;
          ++live;
          if (litsign[f.index] != 0 && f.index != j) ++known, A += f.value * forced(f.index);
        }
        if (rowmask[u] < live || known != live) continue;
        const double b = ctx->rhs[u];
        const int sense = lp->rowSense[u];
        if ((sense == MPRE_SENSE_E && std::fabs(b - A) > 0.5) || (sense == MPRE_SENSE_G && A + 0.5 < b) ||
            (sense == MPRE_SENSE_L && A - 0.5 > b)) {
          const int s = fix_seed();
          *stop = true;
          return s == 1 ? 0 : s;
        }
        const double v = b - A;
        if ((sense == MPRE_SENSE_L || sense == MPRE_SENSE_G) && v * sense > 0.5 && remembered.size() < 50) {
          remembered.push_back({u, v});
          rowmask[u] = handled;
        }
      }
    }
    if (lRows > 0 && inL == lRows && !mixed(q) && ctx->colCount[q] >= 0) {
      // q stands in every set row of L: a core neighbour, moved to the front part.
      std::rotate(nbr.begin() + 1 + nCore, nbr.begin() + static_cast<long>(i), nbr.begin() + static_cast<long>(i) + 1);
      ++nCore;
    }
  }
  return 0;
}

// The older binary rows holding the seed, tightened by their slack under L = 1; 1 when
// the seed was fixed, 3 memory, else 0.
int Extend::seed_coefficients() {
  const double t = std::max(1e-6, mpre_feas_tol(ctx)), ztol = mpre_zero_tol(ctx);
  const std::vector<MpreEntry> entries = lp->colMatrix[j];
  for (const MpreEntry &e : entries) {
    const int u = e.index, cls = lp->rowClass[u], sense = lp->rowSense[u];
    if (e.value == 0.0 || u >= newrow || mpre_row_removed(ctx, u) || (sense != MPRE_SENSE_L && sense != MPRE_SENSE_G))
      continue;
    if (cls != ROWCLASS_BIN_UNIT && cls != ROWCLASS_BIN_KNAP && cls != ROWCLASS_SETCOVER && cls != ROWCLASS_SETCOVER_COMP)
      continue;
    if (!gub_row_all_binary(ctx, u) || (lp->rowFlags[u] & BB_ROW_NONLINEAR)) continue;
    double a = 0.0, I = 0.0, D = 0.0;
    bool any = false;
    for (const MpreEntry &f : lp->rowMatrix[u]) {
      const int k = f.index;
      if (f.value == 0.0 || ctx->colCount[k] < 0) continue;
      if (k != j && litsign[k] == 0) continue;
      if (k == j) a = f.value;
      else any = true;
      const double v = k == j ? (sigma > 0 ? 1.0 : 0.0) : forced(k);
      const double lo = std::min(f.value * ctx->lb[k], f.value * ctx->ub[k]);
      const double hi = std::max(f.value * ctx->lb[k], f.value * ctx->ub[k]);
      I += f.value * v - lo, D += hi - f.value * v;
    }
    if (!any || a == 0.0) continue;
    double mn, mx;
    int fmin, fmax;
    pre_row_activity(ctx, u, &mn, &mx, &fmin, &fmax);
    if (fmin > 0 || fmax > 0) continue;
    const double b = ctx->rhs[u], Rmin = b - mn - I, Rmax = b - mx + D;
    if ((sense == MPRE_SENSE_L && Rmin < -t * (std::fabs(Rmin) + 1)) ||
        (sense == MPRE_SENSE_G && Rmax > t * (std::fabs(Rmax) + 1))) {
      const int s = fix_seed();
      return s == 1 ? 1 : s;
    }
    double s = 0.0;
    if (sense == MPRE_SENSE_G && Rmin < -t) s = Rmin;
    else if (sense == MPRE_SENSE_L && Rmax > t) s = Rmax;
    else continue;
    const double a2 = sigma > 0 ? a + s : a - s;
    if (std::fabs(a2) >= 0.5) {
      mpre_set_coef(ctx, R->counts, u, j, a2);
    } else if (std::fabs(a2) <= ztol) {
      mpre_set_coef(ctx, R->counts, u, j, 0.0);
    } else {
      continue;
    }
    if (sigma < 0) ctx->rhs[u] -= s;
    lp->rowClass[u] = ROWCLASS_MIXED;  // classified again at the next refresh
    mpre_refresh_row(ctx, u);
    R->changed = 1;
    if (ctx->colCount[j] <= 0) return 0;
  }
  return 0;
}

// Rows that L = 1 leaves with one free member; 1 when the seed was fixed, 3 memory.
int Extend::listed_rows() {
  const std::vector<int> rows = listed;
  for (int u : rows) {
    if (ctx->colCount[j] < 0) break;
    if (mpre_row_removed(ctx, u) || rowmask[u] <= 1 || rowmask[u] == handled) continue;
    const int su = gub_set_rho(R, u);
    const int cls = lp->rowClass[u], sense = lp->rowSense[u];
    int free = -1, nFree = 0, opposite = 0, live = 0;
    double afree = 0.0, A = 0.0;
    for (const MpreEntry &f : lp->rowMatrix[u]) {
      const int k = f.index;
      if (f.value == 0.0 || ctx->colCount[k] < 0) continue;
      ++live;
      if (k == j) nFree = 99;
      if (litsign[k] == 0) {
        free = k, afree = f.value, ++nFree;
      } else {
        A += f.value * forced(k);
        if (su != 0 && !is_nbr_lit(k, sgn(su * f.value))) ++opposite;
      }
    }
    if (rowmask[u] != live - 1 || nFree != 1) continue;
    if (su != 0) {
      if (sense == MPRE_SENSE_E && opposite == 0) edge(free, -sgn(su * afree));
      continue;
    }
    if ((cls != ROWCLASS_BIN_UNIT && cls != ROWCLASS_SETCOVER) || !gub_row_all_binary(ctx, u)) continue;
    const double v = ctx->rhs[u] - A, w = v / afree;
    if (std::fabs(w - std::round(w)) > 1e-9 * (1.0 + std::fabs(w))) continue;
    if (sense == MPRE_SENSE_E) {
      if (w > 1.5 || w < -0.5) return fix_seed();
      edge(free, w > 0.5 ? -1 : 1);
    } else if (sense * afree <= 0) {
      // The row bounds x_free from below by w.
      if (w > 1.5) return fix_seed();
      if (w > 0.5) edge(free, -1);
      else if (w < -0.5 && remembered.size() < 50) remembered.push_back({u, v}), rowmask[u] = handled;
    } else {
      // The row bounds x_free from above by w.
      if (w < -0.5) return fix_seed();
      if (w < 0.5) edge(free, 1);
      else if (w > 1.5 && remembered.size() < 50) remembered.push_back({u, v - afree}), rowmask[u] = handled;
    }
  }
  return 0;
}

// Core neighbours join the rows that take L; *inserted counts the literals written.
int Extend::core_neighbours(int *inserted) {
  *inserted = 0;
  if (nCore == 0 || ctx->colCount[j] < 0 || extendRows.empty() || class6 ||
      2 * static_cast<int>(extendRows.size()) >= R->counts->ncons)
    return 0;
  for (int c = 1; c <= nCore; ++c) {
    const int q = nbr[static_cast<size_t>(c)];
    if (ctx->colCount[q] < 0 || litsign[q] == 0) continue;
    const int oq = litsign[q] > 0 ? 1 : -1;
    for (int u : extendRows) {
      const int su = gub_set_rho(R, u);
      if (su == 0) continue;
      bool holds = false;
      for (const MpreEntry &f : lp->rowMatrix[u]) holds = holds || (f.index == q && f.value != 0.0);
      if (holds) continue;
      add_set_literal(u, su, q, oq);
      mpre_refresh_row(ctx, u);
      ++*inserted;
    }
    if (mpre_is_int(ctx, q)) done[static_cast<size_t>(q)] = 1;
  }
  if (*inserted) R->changed = 1;
  return 0;
}

void Extend::insert_seed() {
  for (int u : extendRows) {
    const int su = gub_set_rho(R, u);
    if (su == 0 || ctx->colCount[j] < 0) continue;
    add_set_literal(u, su, j, sigma);
    mpre_refresh_row(ctx, u);
    R->changed = 1;
  }
  for (const Remembered &x : remembered) {
    if (mpre_row_removed(ctx, x.row) || ctx->colCount[j] < 0) continue;
    mpre_set_coef(ctx, R->counts, x.row, j, sigma > 0 ? x.g : -x.g);
    if (sigma < 0) ctx->rhs[x.row] -= x.g;
    lp->rowClass[x.row] = ROWCLASS_MIXED;
    mpre_refresh_row(ctx, x.row);
    R->changed = 1;
  }
}

// One seed column; a failing status or 0.
int Extend::seed(int col) {
  j = col;
  for (int pass = 0; pass < 2; ++pass) {
    if (ctx->colCount[j] < 0) return 0;
    seedGone = false;
    extendRows.clear(), remembered.clear();
    work = 0;
    ++seeds;
    int c = collect();
    if (c < 0) {
      litsign[j] = 0;
      for (int u : listed) rowmask[u] = 0;
      listed.clear();
      return 0;
    }
    if (c == 0) c = marked_neighbours();
    if (c == 1) c = fix_seed() == 1 ? 0 : MPRE_NO_MEMORY;
    bool stop = seedGone;
    if (c == 0 && !stop) c = neighbour_rows(&stop);
    if (c == 0 && !stop && ctx->colCount[j] >= 0) c = seed_coefficients();
    if (c == 1) c = 0;
    if (c == 0 && !stop && ctx->colCount[j] >= 0) c = listed_rows();
    if (c == 1) c = 0;
    if (c != 0) return c;
    int inserted = 0;
    if (!seedGone && ctx->colCount[j] >= 0) core_neighbours(&inserted);
    clear_seed();
    totalWork += work;
    if (seedGone || ctx->colCount[j] < 0) return 0;
    if (extendRows.empty() && remembered.empty()) {
      unproductive += work;
      return 0;
    }
    insert_seed();
    if (inserted <= 1) return 0;
  }
  return 0;
}

}  // namespace

int gub_set_row_extend(GubRun *R, const std::vector<int> &columns, int maxlen, int newrow, long long budget) {
  MipPresolveCtx *ctx = R->ctx;
  Extend X;
  X.R = R, X.ctx = ctx, X.lp = ctx->lp, X.n = ctx->n, X.m = ctx->m;
  X.maxlen = maxlen, X.newrow = newrow;
  X.handled = std::max(ctx->n, ctx->m) + 1;
  X.rowmask.assign(static_cast<size_t>(ctx->m), 0);
  X.litsign.assign(static_cast<size_t>(ctx->n), 0);
  X.cnt.assign(static_cast<size_t>(ctx->m), 0);
  X.done.assign(static_cast<size_t>(ctx->n), 0);
  const int before = R->changed;
  R->changed = 0;
  for (int i = static_cast<int>(columns.size()) - 1; i >= 0; --i) {
    if (i % 100 == 0) {
      const int a = gub_poll(ctx);
      if (a < 0) return MPRE_STOPPED;
      if (a > 0) break;
    }
    const int j = columns[static_cast<size_t>(i)];
    if (j < 0 || j >= ctx->n || ctx->colCount[j] < 0 || !gub_is_binary(ctx, j) || X.done[static_cast<size_t>(j)])
      continue;
    const int s = X.seed(j);
    if (s != 0) return s;
    if (budget > 0 && X.unproductive > budget) break;
    if (X.seeds > 1000 && X.totalWork / X.seeds > 100 && !(ctx->level & MIP_PRE_NOREPEAT_LIMIT)) break;
  }
  const int changed = R->changed;
  R->changed = before || changed;
  return changed ? 1 : 0;
}
