// Doubleton equalities: a_c x_c + a_o x_o = b with both columns live.  Column c (a
// column singleton, or else a column in one more row k) is substituted out through the
// row: x_c = (b - a_o x_o) / a_c.  The row goes, the bounds of c move onto o as implied
// bounds, c's cost moves onto o and the objective constant, and in row k the entry of c
// is folded into o's coefficient and the right-hand side.  Postsolve rebuilds x_c and
// the row's dual from the column-from-row record with o as partner.
#include <algorithm>
#include <cmath>

#include "presolve/pass_col_reduce.h"

namespace {

struct Live {
  int col;
  double a;
};

// Slot of index idx in list v, or -1.
int slot_of(const std::vector<BbEntry> &v, int idx) {
  for (size_t t = 0; t < v.size(); ++t)
    if (v[t].index == idx) return static_cast<int>(t);
  return -1;
}

// Moves entry t of v to its place in index order (the rest of v being ordered).
void reposition(std::vector<BbEntry> &v, int t) {
  while (t > 0 && v[t - 1].index > v[t].index) {
    std::swap(v[t - 1], v[t]);
    --t;
  }
  while (t + 1 < static_cast<int>(v.size()) && v[t + 1].index < v[t].index) {
    std::swap(v[t + 1], v[t]);
    ++t;
  }
}

// Writes entry e into list v: over v's entry of the same index at slot same, else over
// the freed slot spare, else at the end, keeping v in index order.
void place_entry(std::vector<BbEntry> &v, int same, int spare, BbEntry e) {
  if (same >= 0) {
    v[same].value = e.value;
    return;
  }
  if (spare >= 0) {
    v[spare] = e;
    reposition(v, spare);
  } else {
    v.push_back(e);
    reposition(v, static_cast<int>(v.size()) - 1);
  }
}

// Whether the bounds that move onto o leave it a reasonable range (only checked when c
// also sits in a second row, where the substitution changes that row).
bool range_ok(const LpPresolveCtx *ctx, int c, int o, const PreImpliedBounds &imp) {
  const double lbo = ctx->lb[o], ubo = ctx->ub[o];
  if (imp.hasLo || lbo > -BB_ACT_INF) {
    if (!imp.hasHi && ubo >= BB_ACT_INF) return !(lbo <= -BB_ACT_INF && imp.lo < -1000.0);
    const double Lr = imp.hasLo ? std::max(imp.lo, lbo) : lbo;
    const double Ur = imp.hasHi ? std::min(imp.hi, ubo) : ubo;
    if (Ur - Lr > 1000.0) {
      if (std::max(lbo, 10.0 * ctx->lb[c]) > Lr) return false;
      if (Ur > std::min(10.0 * ctx->ub[c], ubo)) return false;
      if (Ur - Lr > 1e6) return false;
    }
    return true;
  }
  return !(ubo >= BB_ACT_INF && imp.hasHi && imp.hi > 1000.0);
}

}  // namespace

PreImpliedBounds pre_doubleton_implied(double b, double ac, double ao, double lc, double uc) {
  PreImpliedBounds r;
  const bool fromL = lc > -BB_INF, fromU = uc < BB_INF;
  const double vL = fromL ? (b - ac * lc) / ao : 0.0, vU = fromU ? (b - ac * uc) / ao : 0.0;
  if (ac * ao > 0.0) {  // x_o falls as x_c rises
    r.hasLo = fromU;
    r.lo = vU;
    r.hasHi = fromL;
    r.hi = vL;
  } else {
    r.hasLo = fromL;
    r.lo = vL;
    r.hasHi = fromU;
    r.hi = vU;
  }
  if (!r.hasLo) r.lo = -BB_INF;
  if (!r.hasHi) r.hi = BB_INF;
  return r;
}

bool pre_doubleton_pivot_tiny(double ac, double ao) {
  return std::fabs(ac) * 1e3 < std::fabs(ao);
}

bool pre_doubleton_too_wide(const LpPresolveCtx *ctx, int o, const PreImpliedBounds &imp) {
  const double lo = ctx->lb[o], hi = ctx->ub[o];
  return (imp.hasLo && imp.lo <= -1e8 && (imp.lo > lo || (imp.lo <= -BB_INF && lo <= -BB_INF))) ||
         (imp.hasHi && imp.hi >= 1e8 && (imp.hi < hi || (imp.hi >= BB_INF && hi >= BB_INF)));
}

void pre_doubleton_start_basis(LpPresolveCtx *ctx, int r, int c, int o, double ac, double ao) {
  if (!pre_has_basis(ctx)) return;
  const int sc = ctx->colBasis[c];
  if (sc >= 0 || ctx->colBasis[o] < 0 || ctx->rowBasis[r] >= 0) return;
  const double p = ao * ac;
  int st = KX_BASTYPE_SBAS;
  if (sc == KX_BASTYPE_ATLO) st = p > 0.0 ? KX_BASTYPE_ATUP : KX_BASTYPE_ATLO;
  else if (sc == KX_BASTYPE_ATUP) st = p < 0.0 ? KX_BASTYPE_ATUP : KX_BASTYPE_ATLO;
  ctx->colBasis[o] = st;
}

bool pre_tighten_to_implied(LpPresolveCtx *ctx, int o, const PreImpliedBounds &imp) {
  BbLpData *w = ctx->work;
  bool moved = false;
  if (imp.hasLo && imp.lo > ctx->lb[o]) {
    const double old = ctx->lb[o];
    ctx->lb[o] = imp.lo;
    prop_lb_changed(w, o, old, imp.lo);
    moved = true;
  }
  if (imp.hasHi && imp.hi < ctx->ub[o]) {
    const double old = ctx->ub[o];
    ctx->ub[o] = imp.hi;
    prop_ub_changed(w, o, old, imp.hi);
    moved = true;
  }
  return moved;
}

void pre_row_sync(LpPresolveCtx *ctx, int r) {
  if (ctx->work->rowFlags[r] & BB_ROW_INEXACT)
    prop_activity_reset_row(ctx->work, r, ctx->rhs.data(), ctx->colCount);
}

int pre_doubleton_eq_lp(LpPresolveCtx *ctx, int r) {
  BbLpData *w = ctx->work;
  PresolveRecord *rec = ctx->record;
  PresolveCounts *counts = &ctx->counts;
  if (!pre_row_live(ctx, r) || (w->rowFlags[r] & BB_ROW_NONLINEAR) || prop_row_type(w, r) != 'E')
    return PRE_R_NONE;
  Live e[2];
  int n = 0;
  for (const BbEntry &q : w->rowMatrix[r])
    if (q.value != 0.0 && ctx->colCount[q.index] >= 0) {
      if (n == 2) return PRE_R_NONE;
      e[n++] = {q.index, q.value};
    }
  if (n != 2) return PRE_R_NONE;
  const double ztol = w->coefTol, ftol = ctx->feasTol;
  auto linear = [&](int j) { return !(w->colFlags[j] & BB_ROW_NONLINEAR); };

  // The column to substitute out: a column singleton first, else a column of two rows;
  // o is the other linear column.
  int ic = -1;
  for (int t = 0; t < 2 && ic < 0; ++t)
    if (linear(e[t].col) && ctx->colCount[e[t].col] == 1) ic = t;
  for (int t = 0; t < 2 && ic < 0; ++t)
    if (linear(e[t].col) && ctx->colCount[e[t].col] == 2) ic = t;
  if (ic < 0 || !linear(e[1 - ic].col)) return PRE_R_NONE;
  const int c = e[ic].col, o = e[1 - ic].col;
  const double ac = e[ic].a, ao = e[1 - ic].a, b = ctx->rhs[r];

  // A pivot much smaller than the other coefficient would blow up o's new data.
  if (std::fabs(ao) > 5.0 * std::fabs(ac) + 1.0 || std::fabs(ao) <= 1e-8) return PRE_R_NONE;

  PreImpliedBounds imp = pre_doubleton_implied(b, ac, ao, ctx->lb[c], ctx->ub[c]);
  double tol = ztol, tol2 = 1000.0 * ztol;
  if (imp.hasLo && imp.hasHi && imp.lo - tol > imp.hi) return PRE_R_NONE;
  if (imp.hasLo && imp.lo - tol > ctx->ub[o]) return PRE_R_NONE;
  if (imp.hasHi && ctx->lb[o] - tol > imp.hi) return PRE_R_NONE;

  // Second row k of c: o's coefficient there becomes a' = a_ko - a_o a_kc / a_c.
  int k = -1;
  double akc = 0.0, ako = 0.0, anew = 0.0;
  if (ctx->colCount[c] == 2) {
    // Where both coefficients are below 1 the test above lets any pivot pass; x_c then
    // comes back from x_o with x_o's error magnified by |ao / ac| and goes into row k
    // with it, away from the basic solution of the basis reported.
    if (pre_doubleton_pivot_tiny(ac, ao)) return PRE_R_NONE;
    for (const BbEntry &q : w->colMatrix[c])
      if (q.index != r && q.value != 0.0 && pre_row_live(ctx, q.index)) {
        k = q.index;
        akc = q.value;
        break;
      }
    if (k < 0 || (w->rowFlags[k] & BB_ROW_NONLINEAR)) return PRE_R_NONE;
    const int so = slot_of(w->colMatrix[o], k);
    if (so >= 0) ako = w->colMatrix[o][so].value;
    anew = ako - ao * akc / ac;
    if (std::fabs(anew) < tol) anew = 0.0;
    double M = 0.0;
    int kLive = 0;
    for (const BbEntry &q : w->rowMatrix[k])
      if (q.value != 0.0 && ctx->colCount[q.index] > 0) {
        M = std::max(M, std::fabs(q.value));
        ++kLive;
      }
    tol *= std::min(1.0, std::sqrt(tol) * M);
    tol2 *= std::min(1.0, M);
    const double aa = std::fabs(anew);
    if (aa >= tol) {
      if (aa < tol2) return PRE_R_NONE;
      if (aa >= 100.0 * std::max(M, 10.0) && (kLive > 3 || aa > 1e8)) return PRE_R_NONE;
    }
    if (!range_ok(ctx, c, o, imp)) return PRE_R_NONE;
  }
  if (pre_doubleton_too_wide(ctx, o, imp)) return PRE_R_NONE;

  // Reduce.
  if (!pre_push_col_from_row(ctx, rec, r, c, o)) return PRE_R_NOMEM;
  if (!pre_remove_row_lp(r, ctx, rec, counts, 1)) return PRE_R_NOMEM;
  pre_doubleton_start_basis(ctx, r, c, o, ac, ao);
  pre_tighten_to_implied(ctx, o, imp);
  const double t = -ctx->cost[c] / ac;
  ctx->cost[o] += ao * t;
  pre_cost_share_moved(ctx, o, c, ao / ac);
  w->objConstant -= t * b;
  counts->cols -= 1;
  ctx->colCount[c] = -1;

  if (k >= 0) {
    // Fold c's entry of row k into the right-hand side and o's coefficient.
    const double shift = b * akc / ac;
    ctx->rhs[k] -= shift;
    w->minResidual[k] -= shift;
    w->maxResidual[k] -= shift;
    const double lc = ctx->lb[c], uc = ctx->ub[c], lo = ctx->lb[o], uo = ctx->ub[o];
    pre_row_activity_remove(w, k, akc, lc, uc, lc > -BB_ACT_INF, uc < BB_ACT_INF);
    if (ako != 0.0) pre_row_activity_remove(w, k, ako, lo, uo, lo > -BB_ACT_INF, uo < BB_ACT_INF);
    std::vector<BbEntry> &rowK = w->rowMatrix[k], &colO = w->colMatrix[o];
    const int sck = slot_of(w->colMatrix[c], k);
    if (sck >= 0) w->colMatrix[c][sck].value = 0.0;
    const int src = slot_of(rowK, c);
    if (src >= 0) rowK[src].value = 0.0;
    counts->nnz -= 1;
    const int sko = slot_of(colO, k), sro = slot_of(rowK, o);
    if (anew != 0.0) {
      if (ako == 0.0) {
        // A new entry of o in row k: it takes the place of c's entry in the row list
        // and of o's entry of the removed row r in the column list.
        place_entry(rowK, sro, src, {o, anew});
        place_entry(colO, sko, slot_of(colO, r), {k, anew});
        ctx->colCount[o] += 1;
        counts->nnz += 1;
      } else {
        if (sko >= 0) colO[sko].value = anew;
        if (sro >= 0) rowK[sro].value = anew;
      }
      pre_row_activity_add(w, k, anew, lo, uo, lo > -BB_ACT_INF, uo < BB_ACT_INF);
    } else if (ako != 0.0) {
      if (sko >= 0) colO[sko].value = 0.0;
      if (sro >= 0) rowK[sro].value = 0.0;
      ctx->colCount[o] -= 1;
      counts->nnz -= 1;
    }
  }
  return ctx->lb[o] > ctx->ub[o] + ftol ? PRE_R_INFEASIBLE : PRE_R_REMOVED;
}
