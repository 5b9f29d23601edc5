// Objective cuts on a two-valued objective.  When the objective coefficients take two
// magnitudes a and b, every point's objective in minimisation form, measured from its
// least value over the bounds, is a P + b Q with P (Q) the summed distance of the
// columns of magnitude a (b) from their objective-minimising bound.  An improving integer
// point has D' <= a P + b Q <= U' with integral P, Q >= 0, and this band gives rows on
// the columns: a facet of the integer hull of {a P + b Q <= U'}, or a bound on P or Q
// alone that skips the values no lattice point of the band can take.  The bounds used
// are those valid in the whole tree, so the rows hold at every node.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/objcut.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Row kinds, each kept in one slot of obj_cut2_refs.
enum { kFacet = 0, kPaLower = 1, kPaUpper = 2, kPbLower = 3, kPbUpper = 4 };

// Scans of one axis stop after this many lattice values.
constexpr long long kScanLimit = 200000;

// Truncation toward zero, clamped to 32 bits (false when the value does not fit).
bool trunc32(double v, long long *out) {
  if (!(std::fabs(v) < 2147483647.0)) return false;
  *out = static_cast<long long>(std::trunc(v));
  return true;
}

long long gcd(long long p, long long q) {
  p = std::llabs(p);
  q = std::llabs(q);
  while (q != 0) {
    const long long r = p % q;
    p = q;
    q = r;
  }
  return p;
}

struct Lattice {
  BnbContext *ctx;
  const double *lb, *ub, *c;
  double s, a, b, zt, tol;
  std::vector<int> cols;   // taking-part columns in increasing order
  std::vector<char> inA;   // per taking-part column: magnitude a (else b)
  double PA = 0.0, PB = 0.0;
  long long IA = -1, IB = -1;
  double Up = 0.0, Dp = 0.0;

  double dist(int j, double v) const { return s * c[j] >= 0.0 ? v - lb[j] : ub[j] - v; }
};

// A facet cA P + cB Q <= rhs (or a bound) in integer coefficients.
struct Facet {
  long long cA = 0, cB = 0, rhs = 0;
  double viol = -1e300;
  bool found = false;
};

void keep_reduced(const Lattice &L, long long cA, long long cB, long long rhs, Facet *best) {
  const long long g = gcd(cA, cB);
  if (g > 1) {
    cA /= g;
    cB /= g;
    // Round the right-hand side up.
    rhs = rhs >= 0 ? (rhs + g - 1) / g : -((-rhs) / g);
  }
  const double v = static_cast<double>(cA) * L.PA + static_cast<double>(cB) * L.PB - static_cast<double>(rhs);
  if (!best->found || v > best->viol) {
    best->cA = cA, best->cB = cB, best->rhs = rhs, best->viol = v;
    best->found = true;
  }
}

// The two-dimensional case: the hull's facets walked from the axis point of the smaller
// coefficient; the most violated one.
Facet hull_facet(const Lattice &L) {
  Facet best;
  const bool aSmall = L.a <= L.b;
  const double as = aSmall ? L.a : L.b, ab = aSmall ? L.b : L.a;
  const long long IS = aSmall ? L.IA : L.IB, IT = aSmall ? L.IB : L.IA;
  long long Smax = 0, Tmax = 0;
  if (!trunc32(L.Up / as + L.tol, &Smax) || !trunc32(L.Up / ab + L.tol, &Tmax)) return best;
  if (IT == 0 && Smax == IS) Smax -= 1;
  bool ok = true;
  auto sOf = [&](long long t) {
    long long v = 0;
    if (!trunc32((L.Up - static_cast<double>(t) * ab) / as + L.tol, &v)) {
      ok = false;
      return -1LL;
    }
    if (v == IS && t == IT) v -= 1;
    return v;
  };
  // Facets in the (S, T) coordinates go back to (P, Q).
  auto keep = [&](long long cS, long long cT, long long rhs) {
    if (aSmall) keep_reduced(L, cS, cT, rhs, &best);
    else keep_reduced(L, cT, cS, rhs, &best);
  };
  long long t1 = -1, s1 = 0;
  double bestRatio = 0.0;
  for (long long t = 1; t <= Tmax; ++t) {
    const long long v = sOf(t);
    if (!ok) return Facet();
    if (v < 0) continue;
    const double ratio = static_cast<double>(Smax - v) / static_cast<double>(t);
    if (t1 < 0 || ratio <= bestRatio) {
      bestRatio = ratio;
      t1 = t;
      s1 = v;
    }
  }
  if (t1 < 0) return best;
  keep(t1, Smax - s1, Smax * t1);
  long long sc = s1, tc = t1;
  for (;;) {
    long long tn = -1, sn = 0;
    double r = 0.0;
    for (long long t = tc + 1; t <= Tmax; ++t) {
      const long long v = sOf(t);
      if (!ok) return Facet();
      if (v < 0) continue;
      const double ratio = static_cast<double>(sc - v) / static_cast<double>(t - tc);
      if (tn < 0 || ratio <= r) {
        r = ratio;
        tn = t;
        sn = v;
      }
    }
    if (tn < 0) break;
    const long long dt = tn - tc, ds = sc - sn;
    keep(dt, ds, sc * dt + tc * ds);
    sc = sn;
    tc = tn;
  }
  return best;
}

// The one-dimensional bound on the coordinate of coefficient ca (value X, incumbent
// coordinate I), the other coordinate (coefficient cb, incumbent J) filled up to U'.
// *lower: the row reads sum >= p, else sum <= p.  false when no row applies.
// The axis ends at trunc(U' / ca + tol), with the tolerance of the scans: U' comes from
// the incumbent's value, which may lie a little below its grid point, and an end taken
// with the (smaller) feasibility tolerance would then drop the grid point just under
// U' from the scan from above, whose first reaching point lies lower and whose row
// would cut off the improving points at that grid value.
bool axis_bound(const Lattice &L, double ca, double cb, double X, long long I, long long J, long long *p,
                bool *lower) {
  long long Xmax = 0;
  if (!trunc32(L.Up / ca + L.tol, &Xmax)) return false;
  const double band = L.Dp - (std::fabs(L.Dp) + 1.0) * L.tol;
  bool ok = true;
  auto reaches = [&](long long v) {
    long long q = 0;
    if (!trunc32((L.Up - static_cast<double>(v) * ca) / cb + L.tol, &q)) {
      ok = false;
      return true;
    }
    if (v == I && q == J) q -= 1;
    return q >= 0 && static_cast<double>(v) * ca + static_cast<double>(q) * cb > band;
  };
  if (static_cast<double>(Xmax) - X >= X) {
    if (Xmax < 0) return false;
    if (Xmax >= kScanLimit) return false;
    long long v = 0;
    for (; v <= Xmax; ++v) {
      if (reaches(v)) break;
      if (!ok) return false;
    }
    if (!(v > 0 && static_cast<double>(v) - X > CUT_MIN_VIOL)) return false;
    *p = v;
    *lower = true;
    return true;
  }
  long long v = Xmax;
  if (Xmax >= 0) {
    if (Xmax >= kScanLimit) return false;
    for (; v >= 0; --v) {
      if (reaches(v)) break;
      if (!ok) return false;
    }
  }
  if (!(X - static_cast<double>(v) > CUT_MIN_VIOL)) return false;
  *p = v;
  *lower = false;
  return true;
}

struct Row {
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
};

// The row sum over the chosen classes of w d_j (sense by the caller) with right-hand
// side r0, over the columns.
Row build_row(const Lattice &L, double wA, double wB, bool useA, bool useB, double r0) {
  Row row;
  row.rhs = r0;
  for (size_t k = 0; k < L.cols.size(); ++k) {
    const bool a = L.inA[k] != 0;
    if ((a && !useA) || (!a && !useB)) continue;
    const int j = L.cols[k];
    const double w = a ? wA : wB;
    if (w == 0.0) continue;
    if (L.s * L.c[j] >= 0.0) {
      row.idx.push_back(j);
      row.val.push_back(w);
      row.rhs += w * L.lb[j];
    } else {
      row.idx.push_back(j);
      row.val.push_back(-w);
      row.rhs -= w * L.ub[j];
    }
  }
  return row;
}

// Adds the kind's row or rewrites it in place; true on success.
bool place_row(BnbContext *ctx, int kind, const Row &row, int senseCode, int budget, int *added) {
  if (row.idx.empty()) return false;
  KXmodel w = ctx->work_model;
  int &id = ctx->obj_cut2_refs[kind];
  const int p = std::abs(id) - 1;
  if (id == 0 || p >= cut_pool_count(ctx)) {
    if (cut_add_cut(ctx, budget, senseCode, ctx->zero_tol, row.rhs, static_cast<int>(row.idx.size()),
                    row.idx.data(), row.val.data(), added, 0, nullptr, 0, "OBJCUT2") != CUT_ADD_ADDED)
      return false;
    id = cut_pool_count(ctx);
  } else {
    std::vector<int> marker(static_cast<size_t>(ctx->lpdata.nCols) + 1, -1);
    if (pool_rewrite_cut(w, p, senseCode < 0 ? 'G' : 'L', row.rhs, static_cast<int>(row.idx.size()),
                         row.idx.data(), row.val.data(), marker.data()) != 0)
      return false;
    // A rewritten row that the pool had switched off must act in the re-solve.
    (void)pool_activate_cuts(w, 1, &p);
  }
  ctx->lp_solution_valid = 1;
  return true;
}

bool objective_all_integer(const BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < lp.objCount; ++k) {
    const int j = lp.objIndex[static_cast<size_t>(k)];
    if (!(std::fabs(lp.objValue[static_cast<size_t>(k)]) > ctx->zero_tol)) continue;
    if (!ip.colToInt || j >= ip.colMapCapacity || ip.colToInt[j] < 0) return false;
  }
  return true;
}

bool integral_value(double v) { return std::fabs(v - std::round(v)) <= 1e-9; }

int objcut2(BnbContext *ctx, int budget, int *added, int *lpStatus, int *lpIntegral, unsigned cutMask) {
  if (!ctx || !ctx->work_model || !added || !lpStatus) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (ctx->comp_mode != 0 || !(cutMask & CUT_MASK_OBJ) || lp.nonlinearObjTerms != 0) return 0;
  if ((lp.nQuadTerms > 0 || lp.nCones > 0 || lp.nNonlinearRows > 0) && !lp.convex) return 0;
  if (budget == 0) return 0;
  const double s = lp.objSign, K = s * lp.objConstant;
  const double D = ctx->best_bound - K;
  if (10.0 * std::fabs(D) > 1e8) return 0;
  const bool lat2 = ctx->objLatticeFlag != 0 && ctx->objLatticeA > 0.0 && ctx->objLatticeB > 0.0;
  if (!lat2 && !objective_all_integer(ctx)) return 0;
  KXmodel w = ctx->work_model;
  const MipSolution *ms = w->pMipSolution;
  const int n = lp.nCols, m = lp.nRows;
  const bool incumbent = ctx->bnb_status == 3 && ms && ms->padX && ms->nXLen >= n;
  double U = 0.0;
  if (incumbent) {
    U = s * (ctx->incumbent_obj - lp.objConstant) - ctx->obj_step;
  } else {
    if (ctx->use_cutoff <= 0) return 0;
    U = s * (ctx->cutoff_value - lp.objConstant);
  }
  if (ctx->objcut2_seen && std::fabs(U - ctx->objcut2_last_upper) <= ctx->zero_tol &&
      std::fabs(D - ctx->objcut2_last_bound) <= (std::fabs(D) + 1.0) * 1e-6)
    return 0;
  ctx->objcut2_last_upper = U;
  ctx->objcut2_last_bound = D;
  ctx->objcut2_seen = 1;
  if (!lat2) return 0;

  Lattice L;
  L.ctx = ctx;
  L.lb = cut_sep_lb(ctx);
  L.ub = cut_sep_ub(ctx);
  L.c = w->padC;
  if (!L.lb || !L.ub || !L.c || !ctx->node_lp.x) return 0;
  L.s = s;
  L.a = ctx->objLatticeA;
  L.b = ctx->objLatticeB;
  L.zt = ctx->zero_tol;
  L.tol = std::max(1e-5, ctx->feas_tol);
  double O = 0.0;
  for (int j = 0; j < n; ++j) {
    const double cj = L.c[j];
    if (L.lb[j] == L.ub[j]) {
      O += cj * L.lb[j];
      continue;
    }
    if (!(std::fabs(cj) > L.zt)) continue;
    const double bound = s * cj >= 0.0 ? L.lb[j] : L.ub[j];
    // Distances from an infinite or fractional bound are no lattice coordinates.
    if (!(std::fabs(bound) < 1e30) || !integral_value(bound)) return 0;
    O += cj * bound;
    L.cols.push_back(j);
    L.inA.push_back(std::fabs(std::fabs(cj) - L.a) <= L.zt ? 1 : 0);
  }
  ctx->obj_box_offset = O;
  const double *x = ctx->node_lp.x;
  for (size_t k = 0; k < L.cols.size(); ++k) (L.inA[k] ? L.PA : L.PB) += L.dist(L.cols[k], x[L.cols[k]]);
  if (incumbent) {
    const double *xi = ms->padX;
    // The incumbent must lie in the box in every column, the fixed ones included: its
    // lattice point stands for the box's point only then.
    bool inside = true;
    for (int j = 0; j < n && inside; ++j)
      if (xi[j] < L.lb[j] - ctx->int_tol || xi[j] > L.ub[j] + ctx->int_tol) inside = false;
    long long IA = 0, IB = 0;
    for (size_t k = 0; k < L.cols.size() && inside; ++k) {
      const int j = L.cols[k];
      if (xi[j] < L.lb[j] - ctx->int_tol || xi[j] > L.ub[j] + ctx->int_tol) inside = false;
      long long d = 0;
      if (!trunc32(L.dist(j, xi[j]) + ctx->int_tol, &d)) inside = false;
      (L.inA[k] ? IA : IB) += d;
    }
    // The incumbent's own lattice point is left out only when it lies in the bounds used.
    if (inside) L.IA = IA, L.IB = IB;
  }
  L.Up = U - s * O;
  L.Dp = D - s * O;

  bool placed = false;
  if (ctx->obj_improve_min == 0.0 && 10000.0 * std::max(L.a, L.b) > L.Up) {
    const Facet f = hull_facet(L);
    if (f.found && f.viol > 1e-4) {
      const Row row = build_row(L, static_cast<double>(f.cA), static_cast<double>(f.cB), true, true,
                                static_cast<double>(f.rhs));
      placed = place_row(ctx, kFacet, row, 1, budget, added);
    }
  }
  if (!placed) {
    long long p = 0;
    bool lower = false;
    if (axis_bound(L, L.a, L.b, L.PA, L.IA, L.IB, &p, &lower)) {
      const Row row = build_row(L, 1.0, 0.0, true, false, static_cast<double>(p));
      placed = place_row(ctx, lower ? kPaLower : kPaUpper, row, lower ? -1 : 1, budget, added);
    }
    if (!placed && axis_bound(L, L.b, L.a, L.PB, L.IB, L.IA, &p, &lower)) {
      const Row row = build_row(L, 0.0, 1.0, false, true, static_cast<double>(p));
      placed = place_row(ctx, lower ? kPbLower : kPbUpper, row, lower ? -1 : 1, budget, added);
    }
  }
  if (!placed) return 0;

  const int grown = prop_work_grow(ctx);
  if (grown) return grown;
  if (ctx->ipdata.nIntCols > 10000 && n > 50 * m) ctx->lp_solution_valid = 0;
  int violated = 0;
  const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  bnb_solve_relaxation(ctx, lpStatus, limit, -1, 4, ctx->fwork, 0, &violated, 1, mip_best_bound(ctx), 1, 105);
  const int st = *lpStatus;
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) {
    if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) return st;
    return 0;
  }
  if (cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr) != 0) return 0;
  int status = 0;
  if (prop_int_feasible_total(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, nullptr)) {
    if (lpIntegral) *lpIntegral = 1;
    (void)bnb_new_solution(ctx, ctx->node_lp.x, ctx->node_lp.objective, -1, 1, 0, 0, limit, &status, 6);
  } else {
    (void)bnb_store_incumbent(ctx, ctx->node_lp.x, 0.0, 6, 1, &status, limit, 0);
  }
  return status;
}

}  // namespace

int sep_objective_cut2(BnbContext *ctx, int, int budget, int *added, int *lpStatus, int *lpIntegral,
                       unsigned cutMask) {
  // Rows over the objective's columns would tie the trees of a block search together.
  if (ctx->tree_count > 0) {
    if (added) *added = 0;
    return 0;
  }
  try {
    return objcut2(ctx, budget, added, lpStatus, lpIntegral, cutMask);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int sep_objective_cut_entry(BnbContext *ctx, int *totalAdded, int *budget, void *, int *nodeFlag, int *anyAdded,
                            int *lpStatus, int cutMask, int skipKept) {
  *anyAdded = 0;
  if (*budget < 1) return 0;
  int k = 0, status = 0;
  const unsigned mask = static_cast<unsigned>(cutMask);
  if (!skipKept && (!ctx->is_submip || ctx->use_cutoff >= 2)) {
    status = sep_objective_cut(ctx, 0, 0, 1, budget, &k, lpStatus, nodeFlag, 0, mask, 0, nullptr);
    if (status != 0) return status;
    if (k == 0) (void)sep_objective_cut2(ctx, 1, *budget, &k, lpStatus, nodeFlag, mask);
  } else {
    (void)sep_objective_cut2(ctx, 1, *budget, &k, lpStatus, nodeFlag, mask);
  }
  *totalAdded += k;
  *budget -= k;
  if (k > 0) *anyAdded = 1;
  if (*lpStatus == RELAX_CUTOFF || *lpStatus == RELAX_INFEASIBLE) *nodeFlag = -1;
  return status;
}
