// Demand cover cuts ("COFR") and implied-bound cuts ("IBOU") of rows in which flows
// switched by binaries supply a demand (each flow is 0 unless its link literal is 1 and
// at most its capacity u_t * a_t): at least k of the literals must be on, k the number
// of the largest capacities needed to reach the demand, and one flow can pass the room
// that the others leave only while its literal is on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"

namespace {

constexpr double kInf = 1e30;
constexpr unsigned kRowCofr = 0x20000u;

// ceil(v) that ignores a fraction below 1e-4.
double ceil_tol(double v, double tol) {
  const double r = std::floor(v + tol);
  return v - 0.0001 > r ? r + 1.0 : r;
}

struct Term {
  int col = -1;
  double a = 0.0;      // coefficient in the oriented row
  double cap = 0.0, flow = 0.0;
  int code = 0;        // link literal code (k + 1 plain, n + k + 1 complement), 0 none
  int bin = -1;        // the literal's binary column
  bool plain = true;
  bool atCap = false;
  bool first = true;   // first term of its binary (carries the binary's sums)
  double aggCap = 0.0, aggFlow = 0.0;
};

}  // namespace

int cofr_row_cuts(BnbContext *ctx, const double *lb, const double *ub, const double *x, int *count, int limit,
                  int len, const int *cols, const double *coefs, double b, int sense, double thr) {
  const int n = ctx->lpdata.nCols;
  if (len <= 0 || len >= 25 || !ctx->bin_link) return 0;
  const double zt = ctx->zero_tol;
  // Fixed columns move into the right-hand side; the others are linked or not.
  std::vector<Term> T;
  T.reserve(static_cast<size_t>(len));
  double Rlo = b, Rhi = b;
  for (int q = 0; q < len; ++q) {
    const int j = cols[q];
    const double a = coefs[q];
    if (j < 0 || j >= n || a == 0.0) continue;
    if (lb[j] == ub[j]) {
      b -= a * lb[j];
      Rlo -= a * lb[j];
      Rhi -= a * lb[j];
      continue;
    }
    const int v = ctx->bin_link[j];
    if (v == 0) {
      const double lo = a > 0.0 ? lb[j] : ub[j], hi = a > 0.0 ? ub[j] : lb[j];
      if (Rlo < kInf) Rlo = std::fabs(lo) > 1e8 ? kInf : Rlo - a * lo;
      if (Rhi > -kInf) Rhi = std::fabs(hi) > 1e8 ? -kInf : Rhi - a * hi;
      continue;
    }
    Term t;
    t.col = j;
    t.a = a;
    t.code = v;  // negative: the column has several links
    T.push_back(t);
  }
  if (T.empty()) return 0;
  // Orientation: the linked terms supply sigma * sum a_t x_t >= D.
  int sigma;
  double D;
  if (sense == BB_SENSE_E && Rlo < kInf && Rlo < 0.0) {
    sigma = -1, D = -Rlo;
  } else if (Rhi > -kInf && Rhi > 0.0) {
    sigma = 1, D = Rhi;
  } else {
    sigma = sense == BB_SENSE_L ? -1 : 1;
    const double v = sigma < 0 ? Rlo : Rhi;
    if (!(std::fabs(v) < kInf)) return 0;
    D = sigma * v;
  }
  if (!(D > 0.01)) return 0;
  // What the linked flow can reach at most (sigma-form), from the row's other side.
  double up = kInf;
  if (sigma > 0 && (sense == BB_SENSE_L || sense == BB_SENSE_E) && Rlo < kInf) up = Rlo;
  if (sigma < 0 && (sense == BB_SENSE_G || sense == BB_SENSE_E) && Rhi > -kInf) up = -Rhi;
  const double D0 = D;
  const bool demand = sense == BB_SENSE_E || sense * sigma < 0;
  // Term pass.
  std::vector<int> &mark = ctx->sep_col_mark;
  std::vector<int> used;
  auto cleanup = [&]() {
    for (int c : used) mark[static_cast<size_t>(c)] = 0;
  };
  bool defect = false;
  double CapU = 0.0, FlowU = 0.0, CapT = 0.0;
  std::vector<size_t> atCapTerms;
  for (size_t q = 0; q < T.size(); ++q) {
    Term &t = T[q];
    const int j = t.col;
    t.a *= sigma;
    // Flows are non-negative and vanish with their literal.
    if (t.a < 0.0 || lb[j] < 0.0 || !(ub[j] < 1e8)) return cleanup(), 0;
    t.cap = ub[j] * t.a;
    t.flow = t.a * x[j];
    if (x[j] >= 0.99 * ub[j] - 0.01) {
      t.atCap = true;
      D -= t.cap;
      CapU += t.cap;
      FlowU += t.flow;
      atCapTerms.push_back(q);
      if (D < 0.01) return cleanup(), 0;
    }
    const bool integer = ctx->ipdata.colToInt && j < ctx->ipdata.colMapCapacity && ctx->ipdata.colToInt[j] >= 0;
    if (integer || t.code < 0) {
      if (!t.atCap) defect = true;
      continue;
    }
    t.plain = t.code <= n;
    t.bin = t.plain ? t.code - 1 : t.code - n - 1;
    if (t.bin < 0 || t.bin >= n) return cleanup(), 0;
    int &m = mark[static_cast<size_t>(t.bin)];
    if (m == 0) used.push_back(t.bin);
    if ((m > 0 && !t.plain) || (m < 0 && t.plain)) return cleanup(), 0;
    m += t.plain ? 1 : -1;
    if (!(lb[t.bin] == 0.0 && ub[t.bin] == 1.0)) defect = true;
    const double y = t.plain ? x[t.bin] : 1.0 - x[t.bin];
    if (!t.atCap && x[j] > 0.01 && y * ub[j] - x[j] < 0.1 * ub[j]) CapT = std::max(CapT, t.cap);
  }
  // Shared literals: the first term of a binary carries the sums of all its terms.
  bool shared = false;
  for (int c : used)
    if (std::abs(mark[static_cast<size_t>(c)]) > 1) shared = true;
  for (int c : used) mark[static_cast<size_t>(c)] = 0;
  for (size_t q = 0; q < T.size(); ++q) {
    Term &t = T[q];
    if (t.bin < 0) continue;
    int &m = mark[static_cast<size_t>(t.bin)];
    if (m == 0) {
      m = static_cast<int>(q) + 1;
      t.aggCap = t.cap, t.aggFlow = t.flow;
    } else {
      t.first = false;
      Term &f = T[static_cast<size_t>(m - 1)];
      f.aggCap += t.cap, f.aggFlow += t.flow;
    }
  }
  auto literal = [&](const Term &t) { return t.plain ? x[t.bin] : 1.0 - x[t.bin]; };
  // Classification.
  double BigW = 0.0, Cmax = 0.0, Cmax2 = 0.0;
  std::vector<size_t> list1;
  bool list2 = false;
  for (size_t q = 0; q < T.size(); ++q) {
    const Term &t = T[q];
    if (t.bin < 0 || !t.first || (t.atCap && shared)) continue;
    const double w = t.atCap ? 1.0 - literal(t) : literal(t);
    if (t.aggCap >= D - 0.01) {
      BigW += w;
    } else {
      Cmax = std::max(Cmax, t.aggCap);
      if (w > 0.01) Cmax2 = std::max(Cmax2, t.aggCap), list2 = true;
    }
    if (!t.atCap && t.aggFlow > 0.01) list1.push_back(q);
  }
  int added = 0;
  sepimpl::CutBuilder cut(ctx);
  if (!defect && demand) {
    double k = 1.0;
    bool refine = false;
    if (Cmax > 0.0 && BigW < 0.99) {
      const double k1 = ceil_tol(D / Cmax, zt);
      const double k2 = list2 ? ceil_tol(D / Cmax2, zt) : k1;
      k = std::max(k1, k2);
      refine = k1 < k2;
    }
    double BigW2 = 0.0, SmallW = 0.0, SmallCap = 0.0, FracW = 0.0;
    for (const Term &t : T) {
      if (t.bin < 0 || !t.first || t.atCap) continue;
      const double y = literal(t);
      if (t.aggCap > D - 0.01) {
        BigW2 += y;
      } else {
        SmallW += y;
        if (y >= 0.01) SmallCap += t.aggCap, FracW += y;
      }
    }
    const bool skip = (Cmax <= 0.0 || k <= 1.0 || (1.0 - BigW2 - thr) * k <= SmallW) &&
                      (SmallW + BigW2 >= 1.0 - thr &&
                       (SmallCap <= 0.0 || SmallCap >= D - 0.01 || SmallW + BigW2 - FracW >= 1.0 - thr));
    if (!skip) {
      const bool fracOut = SmallCap > 0.0 && SmallCap < D - 0.01 && SmallW + BigW2 - FracW < 1.0 - thr;
      // With the fractional small terms left out, the others must cover what those
      // cannot: D - SmallCap, in terms of capacity at most Cmax each.
      const double kk = fracOut && Cmax > 0.0 ? std::min(k, ceil_tol((D - SmallCap) / Cmax, zt)) : k;
      for (const Term &t : T) {
        if (t.bin < 0 || !t.first || t.atCap) continue;
        const double y = literal(t);
        double v;
        if (t.aggCap > D - 0.01) v = kk;
        else if (fracOut) v = y >= 0.01 ? 0.0 : (t.aggCap > D - 0.01 - SmallCap ? kk : 1.0);
        else if (!refine || t.aggCap <= Cmax2) v = 1.0;
        else {
          const double qv = t.aggCap / Cmax2;
          double c = std::floor(qv + 0.5);
          if (qv - zt > c) c += 1.0;
          v = std::min(kk, c);
        }
        if (v == 0.0) continue;
        cut.add_literal(t.code, n, v);
      }
      // cut reads sum v * literal >= kk: the constants of complements moved right.
      cut.rhs = kk + cut.rhs;
      if (cut.size() > 0) {
        const int got =
            cut_add_cut(ctx, limit, -1, zt, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(), count, 0, nullptr,
                        0, "COFR");
        if (got == CUT_ADD_REFUSED) return cleanup(), -1;
        if (got == CUT_ADD_ADDED) ++added;
      }
      cut.clear();
    }
  }
  // Implied-bound cuts: flow_t + sum_U flows <= CapU + D * literal_t holds only when
  // the linked flow can never exceed D0 = D + CapU.
  if (CapT > 0.0 && D + 0.01 < CapT && D > 0.01 && up <= D0 + 1e-9) {
    for (size_t q : list1) {
      const Term &t = T[q];
      if (t.atCap || t.bin < 0 || !(t.aggCap > D + 0.01) || !(x[t.col] > 0.01)) continue;
      const double flow = t.aggFlow;
      const double viol = flow + FlowU - CapU - literal(t) * D;
      if (!(viol > thr) || !(lb[t.bin] == 0.0 && ub[t.bin] == 1.0)) continue;
      for (size_t u : atCapTerms) cut.add(T[u].col, T[u].a);
      for (const Term &o : T)
        if (o.bin == t.bin && !o.atCap) cut.add(o.col, o.a);
      cut.rhs = CapU;
      cut.add_literal(t.code, n, -D);
      const int got = cut_add_cut(ctx, limit, 1, zt, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(), count, 0,
                                  nullptr, 0, "IBOU");
      cut.clear();
      if (got == CUT_ADD_REFUSED) {
        cleanup();
        return added > 0 ? added : -1;
      }
      if (got == CUT_ADD_ADDED) ++added;
    }
  }
  cleanup();
  return added;
}

int sep_coef_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count || !call->x || !ctx->bin_link) return 0;
  BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m || !ctx->work_model) return 0;
  if (!sepimpl::maps_ready(ctx)) return 0;
  sepimpl::Env E(ctx, call->work, call->x);
  if (!E.ok()) return 0;
  int *rowDone = call->work ? call->work->rowUsed : nullptr;
  std::vector<int> cols;
  std::vector<double> vals;
  int total = 0;
  for (int r = 0; r < m; ++r) {
    if (!(lp.rowFlags[static_cast<size_t>(r)] & kRowCofr) || (rowDone && rowDone[r])) continue;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) continue;
    cols.clear();
    vals.clear();
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      cols.push_back(e.index);
      vals.push_back(e.value);
    }
    const int got = cofr_row_cuts(ctx, E.lb, E.ub, call->x, call->count, call->limit, static_cast<int>(cols.size()),
                                  cols.data(), vals.data(), ctx->work_model->padB[r], sense, call->tol);
    if (got < 0) break;
    if (got > 0) {
      total += got;
      if (rowDone) rowDone[r] = 1;
    }
  }
  return total;
}
