// The closing passes for cones and quadratic objectives.  Cones are checked against
// the members that the linear passes fixed: a cone whose members are all fixed is met
// or makes the model infeasible; a head fixed at 0 leaves room only for zero members;
// otherwise the fixed heads and the nonzero fixed members come back as columns, so that
// the reduced model keeps the cone whole.  The quadratic pass takes continuous column
// singletons out of bilinear objective terms through their equality rows when the
// square term this makes is convex.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"

namespace {

// Column j on [max(lb, 0), min(ub, 0)] (the upper side only when toZero), fixed when
// its bounds meet; MPRE_NONE, MPRE_REDUCED, MPRE_INFEASIBLE or MPRE_NO_MEMORY.
int force_member(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, bool toZero) {
  const double ft = mpre_feas_tol(ctx);
  double l = std::max(ctx->lb[j], 0.0), u = toZero ? std::min(ctx->ub[j], 0.0) : ctx->ub[j];
  const bool isInt = mpre_is_int(ctx, j);
  if (isInt) {
    const double it = mpre_int_tol(ctx);
    l = std::ceil(l - it);
    u = std::floor(u + it);
  }
  if (l > u + ft) return MPRE_INFEASIBLE;
  if (l == ctx->lb[j] && u == ctx->ub[j]) return MPRE_NONE;
  mpre_set_lb(ctx, j, l);
  mpre_set_ub(ctx, j, std::max(l, u));
  if (ctx->lb[j] == ctx->ub[j]) {
    const int ok = isInt ? pre_fix_col_value(ctx, ctx->record, j, counts) : pre_fix_col_real(ctx, ctx->record, j, counts);
    if (!ok) return MPRE_NO_MEMORY;
  }
  return MPRE_REDUCED;
}

}  // namespace

int mpre_pass_spc(MipPresolveCtx *ctx, KXmodel model, MipPresolveCounts *counts, std::vector<int> *status) {
  int nCones = 0;
  if (KXgetDimensions(model, nullptr, nullptr, &nCones, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr) != 0)
    nCones = 0;
  status->assign(static_cast<size_t>(std::max(nCones, 0)), 0);
  const double ft = mpre_feas_tol(ctx), zt = mpre_zero_tol(ctx);
  std::vector<int> members(static_cast<size_t>(ctx->nL) + 1);
  int changed = 0;
  for (int k = 0; k < nCones; ++k) {
    char type = 0;
    int cnt = 0;
    if (KXgetConeDatai(model, k, &type, &cnt, members.data()) != 0 || cnt < 0 || cnt > ctx->nL) {
      (*status)[k] = -1;
      continue;
    }
    const int heads = type == 'R' ? std::min(cnt, 2) : std::min(cnt, 1);
    auto fixed = [&](int p) { return ctx->colCount[members[p]] < 0; };
    auto value = [&](int p) { return ctx->lb[members[p]]; };
    // H bounds the sum of squares S of the fixed members after the heads: the square of
    // a fixed 'Q' head, twice the fixed heads of an 'R' cone, 2 without a fixed head.
    int F = 0, h = 0;
    double S = 0.0, fixedHeads = 1.0;
    for (int p = 0; p < cnt; ++p) {
      if (!fixed(p)) continue;
      ++F;
      if (p < heads) fixedHeads *= value(p), ++h;
      else S += value(p) * value(p);
    }
    const double H = h == 0 ? 2.0 : type == 'R' ? 2.0 * fixedHeads : fixedHeads * fixedHeads;
    // H holds the square of a 'Q' head and the product of two 'R' heads, which lose
    // their signs: a head fixed below 0 is outside the cone whatever the rest, also
    // when other members are free (a rotated cone with one head at -21 and the other
    // at 0 has H = 0, and forcing its tail to 0 would leave a point outside it).
    for (int p = 0; p < heads; ++p)
      if (fixed(p) && value(p) < -ft) return MPRE_INFEASIBLE;
    if (F == cnt) {
      if (H + ft < S) return MPRE_INFEASIBLE;
      (*status)[k] = -1;
      changed = 1;
      continue;
    }
    if (h >= 1 && std::fabs(H) < zt) {
      // The cone's bound is 0: every member after the heads is 0.  A head that is not
      // fixed only keeps its sign (a rotated cone's heads are nonnegative).
      for (int p = 0; p < cnt; ++p) {
        if (p < heads && fixed(p)) continue;
        if (fixed(p)) {
          if (std::fabs(value(p)) > ft) return MPRE_INFEASIBLE;
          continue;
        }
        const int r = force_member(ctx, counts, members[p], p >= heads);
        if (r == MPRE_INFEASIBLE || r == MPRE_NO_MEMORY) return r;
        if (r == MPRE_REDUCED) changed = 1;
      }
      (*status)[k] = -1;
      changed = 1;
      continue;
    }
    if (F == 0) continue;
    // The fixed heads and nonzero fixed members come back at their values; their costs
    // are in the objective constant already.
    for (int p = 0; p < cnt; ++p) {
      if (!fixed(p) || (p >= heads && value(p) == 0.0)) continue;
      const int j = members[p];
      ctx->colCount[j] = 0;
      ctx->lp->colMatrix[j].clear();
      ctx->cost[j] = 0.0;
      mpre_set_ub(ctx, j, ctx->lb[j]);
      if (counts) counts->nvars += 1;
      changed = 1;
    }
  }
  return changed ? MPRE_REDUCED : MPRE_NONE;
}

// ---- The closing quadratic pass ----------------------------------------------------

namespace {

unsigned col_flags(const BbLpData *lp, int j) {
  return static_cast<size_t>(j) < lp->colFlags.size() ? lp->colFlags[j] : 0u;
}

// Both bounds of column j (coefficient a in equality row r) are free or implied by r,
// from r's counters with j's own contributions taken out.  Bounds beyond 1e28 do not
// contribute; only those beyond 1e30 count as free.
bool bounds_implied_by_row(const MipPresolveCtx *ctx, int j, int r, double a) {
  const BbLpData *lp = ctx->lp;
  const double l = ctx->lb[j], u = ctx->ub[j];
  const int T = lp->termCount[r];
  int cMin = lp->minCount[r], cMax = lp->maxCount[r];
  double rMin = lp->minResidual[r], rMax = lp->maxResidual[r], v;
  if (prop_min_contrib(a, l, u, &v)) --cMin, rMin += v;
  if (prop_max_contrib(a, l, u, &v)) --cMax, rMax += v;
  bool low = l <= -1e30, up = u >= 1e30;
  if (!low) {
    double t = 0.0;
    bool side = false;
    if (cMax == T - 1 && a > 0) t = rMax / a, side = t >= l;
    else if (cMin == T - 1 && a < 0) t = rMin / a, side = t >= l;
    low = side && (t >= -1e8 || t >= l / 1e8);
  }
  if (!up) {
    double t = 0.0;
    bool side = false;
    if (cMax == T - 1 && a < 0) t = rMax / a, side = t <= u;
    else if (cMin == T - 1 && a > 0) t = rMin / a, side = t <= u;
    up = side && (t <= 1e8 || t <= u / 1e8);
  }
  return low && up;
}

// Room for more terms in the list (its flags sized at the first use); false when the
// arrays cannot grow.
bool reserve_terms(QuadTermList *list, int n, int more) {
  try {
    if (list->substituted.size() < 2 * static_cast<size_t>(n)) list->substituted.resize(2 * static_cast<size_t>(n), 0);
    if (list->capacity == 0) {
      list->capacity = more;
    } else if (list->capacity < list->count + more) {
      list->capacity = list->count + more + 1;
    }
    const size_t room = static_cast<size_t>(list->capacity) + 1;
    list->first.resize(room);
    list->second.resize(room);
    list->value.resize(room);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Terms of equal pairs summed into the first of them, groups of equal first column in
// the order they first appear; zero sums dropped.  MPRE_NONE or MPRE_NO_MEMORY.
int merge_terms(QuadTermList *list) {
  try {
    const int cnt = list->count;
    std::vector<int> group(list->substituted.size() / 2 + 1, -1), order(cnt);
    int groups = 0;
    for (int t = 0; t < cnt; ++t)
      if (group[list->first[t]] < 0) group[list->first[t]] = groups++;
    for (int t = 0; t < cnt; ++t) order[t] = t;
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return group[list->first[x]] < group[list->first[y]]; });
    std::vector<int> f(cnt), s(cnt), at(group.size(), -1);
    std::vector<double> v(cnt);
    int out = 0;
    bool summed = false;
    for (int g = 0; g < cnt;) {
      const int c = list->first[order[g]];
      int e = g;
      for (; e < cnt && list->first[order[e]] == c; ++e) {
        const int t = order[e], second = list->second[t];
        if (at[second] >= 0) {
          v[at[second]] += list->value[t];
          summed = true;
          continue;
        }
        at[second] = out;
        f[out] = c, s[out] = second, v[out] = list->value[t];
        ++out;
      }
      for (int k = g; k < e; ++k) at[list->second[order[k]]] = -1;
      g = e;
    }
    int kept = 0;
    for (int t = 0; t < out; ++t) {
      if (summed && v[t] == 0.0) continue;
      list->first[kept] = f[t], list->second[kept] = s[t], list->value[kept] = v[t];
      ++kept;
    }
    list->count = kept;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
  return MPRE_NONE;
}

struct SpqChoice {
  int j, p, r;
  double w;  // the term's weight over j's coefficient
};

}  // namespace

int mpre_pass_spq(MipPresolveCtx *ctx, KXmodel model, MipPresolveCounts *counts, QuadTermList *list) {
  BbLpData *lp = ctx->lp;
  if (!model || model->nQCnnz <= 0 || lp->nonlinearObjTerms <= 0 || lp->minCount.empty()) return MPRE_NONE;
  // Columns of nonlinear functions are not known here: none is taken out.
  if (model->nNLPnnz + model->nNLPobj > 0 || model->pInstructList) return MPRE_NONE;
  const int n = ctx->n;
  const double zt = mpre_zero_tol(ctx);
  const unsigned coneBits = BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER;
  // Candidates: continuous columns of quadratic terms with one live entry, in an
  // equality row that implies (or leaves free) both of their bounds.
  std::vector<int> rowOf(static_cast<size_t>(n), -1);
  std::vector<double> coefOf(static_cast<size_t>(n), 0.0);
  int candidates = 0;
  for (int j = 0; j < n; ++j) {
    const unsigned f = col_flags(lp, j);
    if (mpre_is_int(ctx, j) || ctx->colCount[j] != 1 || !(f & BB_COL_NONLINEAR) || (f & coneBits)) continue;
    double a = 0.0;
    const int r = mpre_first_live_entry(ctx, j, &a);
    if (r < 0 || lp->rowSense[r] != MPRE_SENSE_E || mpre_row_nonlinear(ctx, r) || !(std::fabs(a) > zt)) continue;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) mpre_refresh_row(ctx, r);
    if (!bounds_implied_by_row(ctx, j, r, a)) continue;
    rowOf[j] = r, coefOf[j] = a;
    ++candidates;
  }
  if (candidates > 0) {
    // Partners: a candidate needs exactly one objective term, a cross term with a live
    // column, and no term in a row (its row terms would be lost with it).
    QcTermList qt;
    if (mdl_read_qc_terms(model, &qt) != 0) qt = QcTermList();
    std::vector<int> terms(static_cast<size_t>(n), 0), partner(static_cast<size_t>(n), -1);
    std::vector<double> weight(static_cast<size_t>(n), 0.0);
    std::vector<char> inRow(static_cast<size_t>(n), 0);
    auto live = [&](int c) { return c >= 0 && c < n && ctx->colCount[c] >= 0; };
    for (size_t t = 0; t < qt.row.size(); ++t) {
      const int i = qt.col1[t], c = qt.col2[t];
      if (i < 0 || i >= n || c < 0 || c >= n) continue;
      if (qt.row[t] >= 0) {
        inRow[i] = inRow[c] = 1;
        continue;
      }
      if (c == i) {
        terms[i] += 2;
        continue;
      }
      // A term with a removed column still counts for the live one: its linear part
      // stays with that column.
      ++terms[i], ++terms[c];
      if (live(i) && live(c)) partner[i] = c, weight[i] = qt.value[t], partner[c] = i, weight[c] = qt.value[t];
    }
    // Selection: the square term of the partner that the substitution makes must be
    // convex for the objective sense.
    std::vector<char> selected(static_cast<size_t>(n), 0);
    std::vector<SpqChoice> chosen;
    int newTerms = 0;
    for (int j = 0; j < n; ++j) {
      const int r = rowOf[j], p = partner[j];
      if (r < 0 || terms[j] != 1 || p < 0 || inRow[j] || !live(p) || selected[p]) continue;
      int m = 0;
      double ap = 0.0;
      for (const MpreEntry &e : lp->rowMatrix[r]) {
        if (e.index == j || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        ++m;
        if (e.index == p) ap = e.value;
      }
      if (ap == 0.0 || !(-(ap * lp->objSign) * weight[j] * coefOf[j] > 0.0)) continue;
      selected[j] = 1;
      chosen.push_back({j, p, r, weight[j] / coefOf[j]});
      newTerms += m;
      // The partner and the other columns of r take new terms, and r goes with j.
      for (const MpreEntry &e : lp->rowMatrix[r])
        if (e.index != j) rowOf[e.index] = -1;
      rowOf[p] = -1;
    }
    if (!chosen.empty() && reserve_terms(list, n, newTerms)) {
      for (const SpqChoice &s : chosen) {
        const double b = ctx->rhs[s.r];
        if (static_cast<size_t>(s.p) < lp->colFlags.size()) lp->colFlags[s.p] |= BB_COL_NONLINEAR;
        ctx->cost[s.p] += b * s.w;
        for (const MpreEntry &e : lp->rowMatrix[s.r]) {
          const int c = e.index;
          if (c == s.j || e.value == 0.0 || ctx->colCount[c] < 0) continue;
          const int t = list->count++;
          list->first[t] = std::min(c, s.p);
          list->second[t] = std::max(c, s.p);
          list->value[t] = c == s.p ? -2.0 * e.value * s.w : -e.value * s.w;
          if (static_cast<size_t>(c) < lp->colFlags.size()) lp->colFlags[c] |= BB_COL_NONLINEAR;
        }
        list->substituted[s.j] = 1;
        // x_j = (b - sum a_c x_c) / a_j from r: record 5, j's cost onto the others and
        // into the constant, r and j removed.
        if (!pre_push_row_record(ctx, counts, s.r, s.j, 0)) return MPRE_NO_MEMORY;
      }
    } else {
      chosen.clear();
    }
    if (!chosen.empty()) ctx->rebuild = 1;
    if (list->count > 0 && merge_terms(list) != MPRE_NONE) return MPRE_NO_MEMORY;
    return chosen.empty() ? MPRE_NONE : MPRE_REDUCED;
  }
  if (list->count > 0 && merge_terms(list) != MPRE_NONE) return MPRE_NO_MEMORY;
  return MPRE_NONE;
}

void mpre_nlp_row_counts(KXmodel model, const BbLpData *lp, int *counts, int *buffer) {
  const int m = lp->nRows;
  for (int i = 0; i < m; ++i) counts[i] = 0;
  // Only the loaded columns have a nonlinear pattern; added columns have none.
  const int n = std::min(lp->nCols, model->nVars);
  for (int j = 0; j < n; ++j) {
    int cnt = 0;
    if (KXgetNLPVariableDataj(model, j, &cnt, nullptr, nullptr) != 0 || cnt <= 0 || cnt > m) continue;
    if (KXgetNLPVariableDataj(model, j, &cnt, buffer, nullptr) != 0) continue;
    for (int k = 0; k < cnt; ++k)
      if (buffer[k] >= 0 && buffer[k] < m) counts[buffer[k]] += 1;
  }
}
