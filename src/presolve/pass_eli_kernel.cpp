// Elimination kernels: pivot choice, acceptance check and substitution of a column
// through an equality row.  x_j = (b_p - sum_q a_pq x_q) / a_pj goes into every other
// row of j (fill-in included) and into the objective; for a doubleton row with a
// bounded x_j, j's bounds move onto the other column.
#include "presolve/pass_eli_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/queries.h"

namespace {

constexpr double kBig = 1e28;   // a bound at or beyond this magnitude is infinite
constexpr double kNone = 1e30;  // no bound at all

bool row_dead(const BbLpData *w, int i) { return (w->rowFlags[i] & BB_ROW_REMOVED) != 0; }

bool finite_lo(double v) { return v > -kBig; }
bool finite_hi(double v) { return v < kBig; }

// Entry t of column k leaves the column: its row keeps a zero in its place and the
// column's last entry moves into the slot.
void drop_entry(BbLpData *w, EliWork *wk, int k, size_t t) {
  std::vector<BbEntry> &c = w->colMatrix[k];
  std::vector<int> &pos = wk->rowPos[k];
  w->rowMatrix[c[t].index][pos[t]].value = 0.0;
  c[t] = c.back();
  pos[t] = pos.back();
  c.pop_back();
  pos.pop_back();
}

// Thresholds for a new coefficient of row r.
struct Limits {
  double tiny, small, large;
  bool shortRow;
};

Limits limits(const LpPresolveCtx *ctx, const EliWork *wk, int r) {
  const BbLpData *w = ctx->work;
  const double rm = wk->rowMax[r], zt = wk->zt;
  Limits l;
  l.tiny = std::min(std::sqrt(zt) * rm, 1.0) * zt;
  l.small = std::min(rm, 1.0) * 1000.0 * zt;
  l.large = std::max(rm, 10.0) * 100.0;
  l.shortRow = w->termCount[r] - std::abs(prop_row_sense_code(w, r)) <= 3;
  return l;
}

bool acceptable(const Limits &l, double d) {
  const double ad = std::fabs(d);
  return l.small <= ad && (ad < l.large || (l.shortRow && ad <= 1e8));
}

// Bounds that x_j in [lj, uj] implies on x_k through a_pj x_j + a_pk x_k = b.
struct Transfer {
  bool hasLo = false, hasHi = false;
  double lo = -kNone, hi = kNone;
};

Transfer transfer_bounds(double b, double apj, double apk, double lj, double uj) {
  Transfer t;
  const bool same = apj * apk > 0.0;
  if (finite_lo(lj)) {
    const double v = (b - apj * lj) / apk;
    if (same) { t.hasHi = true; t.hi = v; } else { t.hasLo = true; t.lo = v; }
  }
  if (finite_hi(uj)) {
    const double v = (b - apj * uj) / apk;
    if (same) { t.hasLo = true; t.lo = v; } else { t.hasHi = true; t.hi = v; }
  }
  return t;
}

bool nl_row_of(const EliWork *wk, int k, int r) {
  return std::binary_search(wk->nlColRows.begin(), wk->nlColRows.end(), std::make_pair(k, r));
}

// The row-wise copy rebuilt from the column-wise one, with the position map.
void rebuild_rows_with_positions(BbLpData *w, EliWork *wk) {
  std::vector<int> len(w->nRows, 0);
  for (int j = 0; j < w->nCols; ++j)
    for (const BbEntry &e : w->colMatrix[j]) ++len[e.index];
  for (int i = 0; i < w->nRows; ++i) {
    w->rowMatrix[i].clear();
    w->rowMatrix[i].reserve(len[i]);
  }
  wk->rowPos.assign(w->nCols, {});
  for (int j = 0; j < w->nCols; ++j) {
    std::vector<int> &pos = wk->rowPos[j];
    pos.resize(w->colMatrix[j].size());
    for (size_t t = 0; t < w->colMatrix[j].size(); ++t) {
      const BbEntry &e = w->colMatrix[j][t];
      pos[t] = static_cast<int>(w->rowMatrix[e.index].size());
      w->rowMatrix[e.index].push_back({j, e.value});
    }
  }
}

}  // namespace

void pre_eli_work_init(LpPresolveCtx *ctx, EliWork *wk) {
  BbLpData *w = ctx->work;
  const int n = w->nCols, m = w->nRows;
  wk->zt = std::max(w->coefTol, 1e-10);
  wk->ft = ctx->feasTol;
  wk->colMark.assign(n, 0);
  wk->fillNeed.assign(n, 0);
  wk->rowMax.assign(m, 0.0);
  wk->colPos.assign(m, 0);
  wk->visit.assign(m, 0);
  wk->rowList.clear();
  wk->objNonlinear.clear();
  wk->nlColRows.clear();
  wk->nlUnknown = false;

  // Only live entries of live columns stay; then the row-wise copy with positions.
  pre_compact_columns(ctx);
  rebuild_rows_with_positions(w, wk);

  for (int i = 0; i < m; ++i) {
    if (row_dead(w, i)) continue;
    if (w->rowFlags[i] & BB_ROW_INEXACT) prop_activity_reset_row(w, i, ctx->rhs.data(), ctx->colCount);
    if (w->rowFlags[i] & BB_ROW_NONLINEAR) continue;
    double mx = 0.0;
    for (const BbEntry &e : w->rowMatrix[i]) mx = std::max(mx, std::fabs(e.value));
    wk->rowMax[i] = mx;
  }

  if (w->nQuadTerms > 0) {
    QcTermList qt;
    KXmodel model = ctx->record && ctx->record->model ? ctx->record->model : ctx->model;
    if (!model || mdl_read_qc_terms(model, &qt) != 0) {
      wk->nlUnknown = true;
    } else {
      wk->objNonlinear.assign(n, 0);
      for (size_t t = 0; t < qt.row.size(); ++t) {
        const int c1 = qt.col1[t], c2 = qt.col2[t];
        if (c1 < 0 || c1 >= n || c2 < 0 || c2 >= n) continue;
        if (qt.row[t] < 0) {
          wk->objNonlinear[c1] = wk->objNonlinear[c2] = 1;
        } else {
          wk->nlColRows.push_back({c1, qt.row[t]});
          wk->nlColRows.push_back({c2, qt.row[t]});
        }
      }
      std::sort(wk->nlColRows.begin(), wk->nlColRows.end());
      wk->nlColRows.erase(std::unique(wk->nlColRows.begin(), wk->nlColRows.end()),
                          wk->nlColRows.end());
    }
  }
  // The nonlinear pattern of a callback-evaluated model: the objective's nonlinear
  // columns and each column's nonlinear rows, read from the full model.
  if (w->nlpData && !wk->nlUnknown) {
    KXmodel model = ctx->record && ctx->record->model ? ctx->record->model : ctx->model;
    const int nModel = w->nModelCols;
    bool ok = model != nullptr;
    int nObj = 0;
    std::vector<int> list;
    if (ok) ok = KXgetNLPObjectiveData(model, &nObj, nullptr, nullptr) == 0 && nObj >= 0;
    if (ok && nObj > 0) {
      list.assign(static_cast<size_t>(nObj), 0);
      ok = KXgetNLPObjectiveData(model, &nObj, list.data(), nullptr) == 0;
    }
    if (ok) {
      if (wk->objNonlinear.size() < static_cast<size_t>(n)) wk->objNonlinear.resize(n, 0);
      for (int k = 0; k < nObj; ++k)
        if (list[k] >= 0 && list[k] < n) wk->objNonlinear[list[k]] = 1;
      list.assign(static_cast<size_t>(m) + 1, 0);
      for (int j = 0; j < nModel && j < n && ok; ++j) {
        if (!(w->colFlags[j] & BB_ROW_NONLINEAR)) continue;
        int cnt = 0;
        ok = KXgetNLPVariableDataj(model, j, &cnt, list.data(), nullptr) == 0;
        for (int k = 0; ok && k < cnt; ++k) wk->nlColRows.push_back({j, list[k]});
      }
    }
    if (!ok) {
      wk->nlUnknown = true;
    } else {
      std::sort(wk->nlColRows.begin(), wk->nlColRows.end());
      wk->nlColRows.erase(std::unique(wk->nlColRows.begin(), wk->nlColRows.end()),
                          wk->nlColRows.end());
    }
  }
}

void pre_eli_gather_col(const LpPresolveCtx *ctx, EliWork *wk, int c, EliVec *out, bool withMap) {
  const BbLpData *w = ctx->work;
  out->clear();
  for (const BbEntry &e : w->colMatrix[c]) {
    if (e.value == 0.0 || row_dead(w, e.index)) continue;
    out->push(e.index, e.value);
    if (withMap) wk->colPos[e.index] = out->size();
  }
}

void pre_eli_clear_map(EliWork *wk, const EliVec &col) {
  for (const int r : col.index) wk->colPos[r] = 0;
}

void pre_eli_gather_row(const LpPresolveCtx *ctx, EliWork *wk, int i, EliVec *out) {
  const BbLpData *w = ctx->work;
  out->clear();
  double mx = 0.0;
  for (const BbEntry &e : w->rowMatrix[i]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    out->push(e.index, e.value);
    mx = std::max(mx, std::fabs(e.value));
  }
  wk->rowMax[i] = mx;
}

int pre_eli_choose_pivot(const LpPresolveCtx *ctx, EliWork *wk, int j, const EliVec &colVec,
                         int maxRowLen, int fillBase, double threshold, int countLimit,
                         int *isFreeOut, int *pivotRowOut) {
  const BbLpData *w = ctx->work;
  const long long budget =
      static_cast<long long>(fillBase) * (1 + std::min(countLimit / 16, 2));
  const long long c = colVec.size();
  const double lj = ctx->lb[j], uj = ctx->ub[j], ft = wk->ft;
  // Free means without bounds: a finite bound beyond the activity limit kBig still
  // limits x_j, and substituting j out as free would drop it.  Such a bound counts
  // only when a row implies it (step below).
  bool isFree = lj <= -kNone && uj >= kNone;
  double U = uj, L = lj;
  bool foundU = false, foundL = false;
  double colMax = 0.0, minAbs = std::numeric_limits<double>::infinity();
  int piv = -1, pivLen = 0;
  double pivAbs = 0.0;
  for (int t = 0; t < colVec.size(); ++t) {
    const int i = colVec.index[t];
    const double a = colVec.value[t], aa = std::fabs(a);
    if (w->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    colMax = std::max(colMax, aa);
    if (aa > 1e-10) minAbs = std::min(minAbs, aa);
    const int r = w->termCount[i];
    const double rm = wk->rowMax[i];
    if (r <= maxRowLen && prop_row_type(w, i) == 'E' && std::fabs(ctx->rhs[i]) < 1e8 &&
        (c - 1) * r - 2 * c - r + 2 <= budget && minAbs > 1e-8 * aa && aa * 1e8 > colMax &&
        (piv < 0 || r < pivLen || (r == pivLen && aa > pivAbs)) &&
        // A doubleton row takes any pivot only for a column singleton, whose value
        // postsolve recomputes from that row alone.  A column with more rows passes
        // the small pivot on to them as coefficients of x_k over the pivot (a pivot
        // 4e-7 times x_k's entry gave entries of 2e7 and a reduced optimum 0.05 off).
        (aa >= threshold * rm || (r == 2 && c == 1) ||
         (aa >= threshold * rm / 100.0 && r <= 4))) {
      piv = i;
      pivLen = r;
      pivAbs = aa;
    }
    // Bounds on x_j implied by the row's counters with j's own share taken out.
    if (!(w->rowFlags[i] & BB_ROW_INEXACT) && aa > 1e-4) {
      int fmin = w->minCount[i], fmax = w->maxCount[i];
      double rmin = w->minResidual[i], rmax = w->maxResidual[i];
      const bool lf = finite_lo(lj), uf = finite_hi(uj);
      if (a > 0.0) {
        if (lf) { rmin += a * lj; --fmin; }
        if (uf) { rmax += a * uj; --fmax; }
      } else {
        if (uf) { rmin += a * uj; --fmin; }
        if (lf) { rmax += a * lj; --fmax; }
      }
      bool hasU = false, hasL = false;
      double u = 0.0, l = 0.0;
      if (a > 0.0) {
        if (fmin == r - 1) { u = rmin / a; hasU = true; }
        if (fmax == r - 1) { l = rmax / a; hasL = true; }
      } else {
        if (fmax == r - 1) { u = rmax / a; hasU = true; }
        if (fmin == r - 1) { l = rmin / a; hasL = true; }
      }
      if (hasU && ((!foundU && u <= U + 1e-10) || (foundU && u <= U)) &&
          (U <= 1e8 || u / 1e8 >= U)) {
        U = u;
        foundU = true;
      }
      if (hasL && ((!foundL && l >= L - 1e-10) || (foundL && l >= L)) &&
          (L >= -1e8 || L >= l / 1e8)) {
        L = l;
        foundL = true;
      }
    }
  }
  const bool loCovered = lj <= -kNone || foundL, upCovered = uj >= kNone || foundU;
  if (loCovered && upCovered && !(U <= L + ft))
    isFree = isFree || lj <= -kBig || uj >= kBig || uj - lj > 100.0 * ft;
  wk->colMark[j] |= ELI_COL_EXAMINED;
  if (isFree) wk->colMark[j] |= ELI_COL_FREE;
  else wk->colMark[j] &= static_cast<unsigned char>(~ELI_COL_FREE);
  *pivotRowOut = piv;
  *isFreeOut = isFree ? 1 : 0;
  return piv >= 0 && (isFree || pivLen == 2) && minAbs > 1e-8 * pivAbs && colMax < 1e8 * pivAbs;
}

int pre_eli_check(const LpPresolveCtx *ctx, EliWork *wk, int p, int j, int *fillOut,
                  int *needOut, const EliVec &colVec, const EliVec &rowVec, double apj,
                  int isFree) {
  const BbLpData *w = ctx->work;
  const double zt = wk->zt;
  int fill = 1 - colVec.size() - rowVec.size(), need = 0;
  *fillOut = fill;
  *needOut = 0;
  // A column of the objective's quadratic or nonlinear part keeps its cost as it is.
  if (w->nQuadTerms > 0 || w->nlpData) {
    for (const int k : rowVec.index) {
      if (k == j) continue;
      if (wk->nlUnknown ? (w->colFlags[k] & BB_ROW_NONLINEAR) != 0
                        : (!wk->objNonlinear.empty() && wk->objNonlinear[k]))
        return 0;
    }
  }
  bool ok = true;
  for (int q = 0; q < rowVec.size() && ok; ++q) {
    const int k = rowVec.index[q];
    if (k == j) continue;
    const double rho = rowVec.value[q] / apj;
    const bool kNl = (w->colFlags[k] & BB_ROW_NONLINEAR) != 0;
    for (const BbEntry &e : w->colMatrix[k]) {
      const int r = e.index;
      if (r == p || e.value == 0.0 || row_dead(w, r)) continue;
      if (kNl && (w->rowFlags[r] & BB_ROW_NONLINEAR) && (wk->nlUnknown || nl_row_of(wk, k, r))) {
        ok = false;
        break;
      }
      const int pos = wk->colPos[r];
      if (!pos) continue;
      const double d = e.value - colVec.value[pos - 1] * rho;
      const Limits l = limits(ctx, wk, r);
      wk->visit[r] = 1;
      if (std::fabs(d) < l.tiny) {
        --fill;  // the entry cancels
      } else if (!acceptable(l, d)) {
        ok = false;
        break;
      }
    }
    for (int t = 0; t < colVec.size() && ok; ++t) {
      const int r = colVec.index[t];
      if (r == p || wk->visit[r]) continue;
      // The entry of k in one of its nonlinear rows is not in the working matrix, so the
      // loop above never meets it; a fill-in there would be a linear term on top of the
      // row's function, which the reduced model (its nonlinear entries evaluated and
      // differentiated by the full model's function) cannot carry.
      if (kNl && (w->rowFlags[r] & BB_ROW_NONLINEAR) && (wk->nlUnknown || nl_row_of(wk, k, r))) {
        ok = false;
        break;
      }
      const double d = -rho * colVec.value[t];
      if (std::fabs(d) > zt) ++need;
      const Limits l = limits(ctx, wk, r);
      if (std::fabs(d) >= l.tiny) {
        if (!acceptable(l, d)) ok = false;
        else ++fill;
      }
    }
    for (const int r : colVec.index) wk->visit[r] = 0;
  }
  // Bounds of a bounded j that move onto the other column of a doubleton row must leave
  // that column a range.
  const double lj = ctx->lb[j], uj = ctx->ub[j];
  // A finite bound of j beyond kBig implies no bound on the other column (its share
  // counts as infinite), so it would be lost with j.
  if (ok && !isFree && ((lj <= -kBig && lj > -kNone) || (uj >= kBig && uj < kNone))) ok = false;
  if (ok && rowVec.size() == 2 && !isFree && !(lj <= -kNone && uj >= kNone)) {
    const int q = rowVec.index[0] == j ? 1 : 0;
    const int k = rowVec.index[q];
    const double apk = rowVec.value[q], lk = ctx->lb[k], uk = ctx->ub[k];
    if ((w->colFlags[k] & BB_ROW_NONLINEAR) && ctx->protectNonlinear) {
      ok = false;
    } else {
      const Transfer t = transfer_bounds(ctx->rhs[p], apj, apk, lj, uj);
      const bool loSide = t.hasLo || finite_lo(lk), hiSide = t.hasHi || finite_hi(uk);
      if (loSide && hiSide) {
        const double newLo = t.hasLo ? std::max(lk, t.lo) : lk;
        const double newHi = t.hasHi ? std::min(uk, t.hi) : uk;
        if (!(newLo - zt <= newHi)) ok = false;
        else if (newHi - newLo > 1000.0 &&
                 !(newLo >= std::max(lk, 10.0 * lj) && newHi <= std::min(uk, 10.0 * uj) &&
                   newHi - newLo <= 1e6))
          ok = false;
      } else if (!hiSide) {
        if (!finite_lo(lk) && t.hasLo && !(t.lo >= -1000.0)) ok = false;
      } else {
        // No lower side: an implied upper bound far out on an otherwise free column is
        // as unsafe as a far implied lower bound on one without an upper side.
        if (!finite_hi(uk) && t.hasHi && !(t.hi <= 1000.0)) ok = false;
      }
    }
  }
  // With a start basis only a basic column goes, through a row whose slack is nonbasic.
  if (ok && pre_has_basis(ctx)) {
    const bool colBasic = j < static_cast<int>(ctx->colBasis.size()) && ctx->colBasis[j] >= 0;
    const bool rowNonbasic = p < static_cast<int>(ctx->rowBasis.size()) && ctx->rowBasis[p] < 0;
    if (!colBasic || !rowNonbasic) ok = false;
  }
  *fillOut = fill;
  *needOut = need;
  return ok ? 1 : 0;
}

void pre_eli_substitute(LpPresolveCtx *ctx, EliWork *wk, int p, int j, const EliVec &colVec,
                        const EliVec &rowVec, double apj, int isFree, int *fixCandidateOut) {
  BbLpData *w = ctx->work;
  const double zt = wk->zt, drop = 10.0 * zt, ft = wk->ft;
  const double sigma = ctx->rhs[p] / apj, cj = ctx->cost[j];
  *fixCandidateOut = -1;
  w->objConstant += cj * sigma;

  for (int q = 0; q < rowVec.size(); ++q) {
    const int k = rowVec.index[q];
    if (k == j) continue;
    const double rho = rowVec.value[q] / apj;
    wk->colMark[k] &= static_cast<unsigned char>(
        ~(ELI_COL_FREE | ELI_COL_EXAMINED | ELI_COL_FILL | ELI_COL_REFUSED));
    ctx->cost[k] -= cj * rho;
    pre_cost_share_moved(ctx, k, j, rho);
    int cnt = ctx->colCount[k] - 1;  // the entry of row p goes
    const double lo = ctx->lb[k], hi = ctx->ub[k];
    const int lf = finite_lo(lo), hf = finite_hi(hi);
    std::vector<BbEntry> &ck = w->colMatrix[k];
    size_t t = 0;
    while (t < ck.size()) {
      const int r = ck[t].index;
      if (r == p || row_dead(w, r)) {
        drop_entry(w, wk, k, t);
        continue;
      }
      const int pos = wk->colPos[r];
      if (pos) {
        const double a = ck[t].value, d = a - colVec.value[pos - 1] * rho;
        wk->visit[r] = 1;
        if (std::fabs(d) >= drop) {
          ck[t].value = d;
          w->rowMatrix[r][wk->rowPos[k][t]].value = d;
          wk->rowMax[r] = std::max(wk->rowMax[r], std::fabs(d));
          pre_row_activity_update(w, r, a, d, lo, hi, lf, hf);
        } else {
          --cnt;
          w->rowFlags[r] |= ELI_ROW_DROPPED;
          pre_row_activity_remove(w, r, a, lo, hi, lf, hf);
          drop_entry(w, wk, k, t);
          continue;
        }
      }
      ++t;
    }
    // Fill-in: rows of j that k did not meet.
    for (int s = 0; s < colVec.size(); ++s) {
      const int r = colVec.index[s];
      if (r == p) continue;
      if (wk->visit[r]) {
        wk->visit[r] = 0;
        continue;
      }
      const double d = -rho * colVec.value[s];
      if (!(std::fabs(d) > drop)) continue;
      pre_row_activity_add(w, r, d, lo, hi, lf, hf);
      wk->rowPos[k].push_back(static_cast<int>(w->rowMatrix[r].size()));
      ck.push_back({r, d});
      w->rowMatrix[r].push_back({k, d});
      ++cnt;
      wk->rowMax[r] = std::max(wk->rowMax[r], std::fabs(d));
    }
    ctx->colCount[k] = cnt;
  }

  // Right-hand sides and the shares of j leave j's other rows.
  const double lj = ctx->lb[j], uj = ctx->ub[j];
  for (int s = 0; s < colVec.size(); ++s) {
    const int r = colVec.index[s];
    if (r == p) continue;
    const double a = colVec.value[s], t = sigma * a;
    ctx->rhs[r] -= t;
    w->minResidual[r] -= t;
    w->maxResidual[r] -= t;
    pre_row_activity_remove(w, r, a, lj, uj, finite_lo(lj), finite_hi(uj));
    const int nz = w->termCount[r];
    if ((nz == 1 || nz == 2) && prop_row_type(w, r) == 'E' &&
        !(w->rowFlags[r] & (ELI_ROW_LISTED | BB_ROW_NONLINEAR))) {
      w->rowFlags[r] |= ELI_ROW_LISTED;
      wk->rowList.push_back(r);
    }
  }
  ctx->colCount[j] = -1;

  // Doubleton pivot row with a bounded j: x_k takes over what j's bounds implied.
  if (rowVec.size() != 2 || isFree) return;
  const int q = rowVec.index[0] == j ? 1 : 0;
  const int k = rowVec.index[q];
  const double apk = rowVec.value[q], oldLo = ctx->lb[k], oldHi = ctx->ub[k];
  const Transfer tr = transfer_bounds(ctx->rhs[p], apj, apk, lj, uj);
  double newLo = (tr.hasLo && tr.lo > oldLo) ? tr.lo : oldLo;
  double newHi = (tr.hasHi && tr.hi < oldHi) ? tr.hi : oldHi;
  if (w->colFlags[k] & BB_ROW_NONLINEAR) {
    // Bounds of a column in nonlinear terms are widened a little.
    if (newLo != oldLo) {
      newLo -= std::fabs(newLo) * ft / 10.0;
      if (newLo != 0.0 && std::fabs(newLo) < 1.0) newLo -= ft;
    }
    if (newHi != oldHi) {
      newHi += std::fabs(newHi) * ft / 10.0;
      if (std::fabs(newHi) < 1.0) newHi += ft;
    }
  }
  if (newLo != oldLo || newHi != oldHi) {
    const int olf = finite_lo(oldLo), ohf = finite_hi(oldHi);
    const int nlf = finite_lo(newLo), nhf = finite_hi(newHi);
    for (const BbEntry &e : w->colMatrix[k]) {
      if (e.index == p || e.value == 0.0 || row_dead(w, e.index)) continue;
      pre_row_activity_remove(w, e.index, e.value, oldLo, oldHi, olf, ohf);
      pre_row_activity_add(w, e.index, e.value, newLo, newHi, nlf, nhf);
    }
    ctx->lb[k] = newLo;
    ctx->ub[k] = newHi;
  }
  if (std::fabs(ctx->lb[k] - ctx->ub[k]) < zt) *fixCandidateOut = k;
}

void pre_eli_merge(LpPresolveCtx *ctx) {
  // Column-wise to row-wise and back: both copies list ascending indices.
  pre_compact_matrices(ctx);
  pre_rebuild_cols(ctx);
}
