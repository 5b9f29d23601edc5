// The GUB cover separator of a cut round.  The GUBs are the set rows of binaries and the
// pool's clique cuts.  Candidate knapsack rows are screened by counting, per column, the
// GUBs that hold it: a row is tried when at least two of its columns lie in a GUB or
// reach one through their variable upper bound.  Rows whose binaries share a GUB are
// lifted as they stand (both sides of an equality); rows reaching the GUBs through
// variable bounds are first rewritten over binaries.  Every cut found is strengthened
// and added to the pool at once.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/row_class.h"
#include "mip/sep/gub.h"
#include "mip/sep/sep_util.h"

namespace {

constexpr unsigned kKnapsackRow = 0x8000u;  // the set-up found the row suited to cover cuts
constexpr unsigned kGubOverlap = 8u;        // two or more binaries of the row lie in one GUB

// State of one separation round. posMap and the counters in inc are scratch space reused from row
// to row, and whoever fills them has to zero them again before the next row.
struct GubSep {
  BnbContext *ctx;
  CutWorkspace *work;
  const BbLpData &lp;
  const double *x, *lb, *ub;
  int n, m;
  // Limits the length of a row to be lifted and, doubled, the size of the knapsack tables; run
  // lowers it when the GUBs or rows are long.
  int L = 1000;
  // 1-based position of a column among the binaries of the current row, zero for a column that is
  // not marked.
  std::vector<int> posMap;
  GubIncidence inc;
  int cutLimit;
  int *count;
  int added = 0;

  GubSep(BnbContext *c, CutWorkspace *wk, const double *point, int limit, int *cnt)
      : ctx(c), work(wk), lp(c->lpdata), x(point), lb(wk->lb), ub(wk->ub), n(c->lpdata.nCols), m(c->lpdata.nRows),
        cutLimit(limit), count(cnt) {}

  double row_rhs(int r) const { return sep_row_rhs_less_fixed(ctx, r, lb, ub); }
  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  }
  // The exact bounds 0 and 1 also rule out fixed binaries, so these get no marks and no GUB
  // incidence.
  bool binary(int j) const { return integer(j) && lb[j] == 0.0 && ub[j] == 1.0; }
  bool gub_row(int r) const {
    const int c = lp.rowClass[r];
    return lp.rowSense[r] != BB_SENSE_N && (c == ROWCLASS_SETPACK || c == ROWCLASS_SETPACK_COMP);
  }
  // A negative class means that the overlap flag is set. The first pass lifts a row just in that
  // case.
  int signed_class(int r) const {
    const int c = lp.rowClass[r];
    return (lp.rowFlags[r] & kGubOverlap) ? -c : c;
  }

  // The GUB list and the incidence of the columns that lie in them as binaries.
  int list_gubs() {
    inc.gubRow.clear();
    std::vector<int> cnt(static_cast<size_t>(n) + 1, 0);
    auto count_row = [&](const int *idx, const double *val, int nnz) {
      for (int q = 0; q < nnz; ++q) {
        const int c = idx[q];
        // The fill loop below must apply the same test, or its cursors would run into the range of
        // the next column.
        if (c >= 0 && c < n && binary(c) && (val[q] == 1.0 || val[q] == -1.0)) ++cnt[static_cast<size_t>(c)];
      }
    };
    std::vector<int> ri;
    std::vector<double> rv;
    auto model_row = [&](int r) {
      ri.clear();
      rv.clear();
      for (const BbEntry &e : lp.rowMatrix[r]) ri.push_back(e.index), rv.push_back(e.value);
    };
    for (int r = 0; r < m; ++r) {
      if (!gub_row(r)) continue;
      inc.gubRow.push_back(r);
      model_row(r);
      count_row(ri.data(), rv.data(), static_cast<int>(ri.size()));
    }
    for (int k = 0; k < work->cliqueCutCount && work->cliqueCutList; ++k) {
      const int p = work->cliqueCutList[k];
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      pool_peek_cut(ctx->work_model, p, nullptr, nullptr, nullptr, &nnz, &idx, &val, nullptr);
      if (nnz <= 0 || !idx || !val) continue;
      // Pool cuts are stored behind the model rows as m + p; the lifting tells them apart by
      // comparing with m.
      inc.gubRow.push_back(m + p);
      count_row(idx, val, nnz);
    }
    const int G = static_cast<int>(inc.gubRow.size());
    inc.colStart.assign(static_cast<size_t>(n) + 1, 0);
    // Running sums turn counts into ranges: counts 2, 0, 1 give starts 0, 2, 2, 3, and the middle
    // column has an empty range.
    for (int j = 0; j < n; ++j) inc.colStart[static_cast<size_t>(j) + 1] = inc.colStart[static_cast<size_t>(j)] + cnt[static_cast<size_t>(j)];
    inc.colGub.assign(static_cast<size_t>(inc.colStart[static_cast<size_t>(n)]), -1);
    // Write cursors, one per column, so that colStart itself stays intact.
    std::vector<int> fill(inc.colStart.begin(), inc.colStart.end() - 1);
    for (int g = 0; g < G; ++g) {
      const int r = inc.gubRow[static_cast<size_t>(g)];
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      if (r < m) {
        model_row(r);
        nnz = static_cast<int>(ri.size());
        idx = ri.data();
        val = rv.data();
      } else {
        pool_peek_cut(ctx->work_model, r - m, nullptr, nullptr, nullptr, &nnz, &idx, &val, nullptr);
      }
      for (int q = 0; q < nnz; ++q) {
        const int c = idx[q];
        if (c >= 0 && c < n && binary(c) && (val[q] == 1.0 || val[q] == -1.0))
          inc.colGub[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = g;
      }
    }
    // Both the overlap test and the lifting expect these counters to start at zero.
    inc.count.assign(static_cast<size_t>(G), 0);
    inc.score.assign(static_cast<size_t>(G), 0);
    return G;
  }

  // 1 when some GUB holds two or more of the marked binaries (the row gets GUB_OVERLAP).
  int shares_gub(int r, const int *cols, int nnz) {
    std::vector<int> touched;
    int hit = 0;
    for (int q = 0; q < nnz; ++q) {
      const int c = cols[q];
      if (c < 0 || c >= n || posMap[static_cast<size_t>(c)] <= 0) continue;
      for (int h = inc.colStart[static_cast<size_t>(c)]; h < inc.colStart[static_cast<size_t>(c) + 1]; ++h) {
        const int g = inc.colGub[static_cast<size_t>(h)];
        if (g < 0) continue;
        // The first increment records the GUB, so the reset below visits just the counters that
        // were used.
        if (inc.count[static_cast<size_t>(g)]++ == 0) touched.push_back(g);
        if (inc.count[static_cast<size_t>(g)] >= 2) hit = 1;
      }
    }
    for (int g : touched) inc.count[static_cast<size_t>(g)] = 0;
    // The flag is stored with the row in the context, so signed_class sees it at once and it
    // outlives this object. A negative r tests without marking.
    if (hit && r >= 0) ctx->lpdata.rowFlags[r] |= kGubOverlap;
    return hit;
  }

  // Strengthens and adds one cut; false when the limit ends the separation.
  bool add_cut(std::vector<double> &coef, std::vector<int> &cols, double cutRhs, const char *strengthTag,
               double eps) {
    // Coefficients and right-hand side go to the strengthening by address before the cut is
    // offered to the pool; its return value is not used.
    int nnz = static_cast<int>(cols.size());
    (void)cut_strengthen_cut(nnz, coef.data(), x, nullptr, nullptr, &cutRhs, cols.data(), 1, eps, strengthTag, ctx,
                             work, 0);
    const int r = cut_add_cut(ctx, cutLimit, 1, ctx->zero_tol, cutRhs, nnz, cols.data(), coef.data(), count, 0,
                              nullptr, 0, "GUB");
    // Refusal alone stops the round. A cut that is neither refused nor added is passed over and
    // the separation goes on.
    if (r == CUT_ADD_REFUSED) return false;
    if (r == CUT_ADD_ADDED) ++added;
    return true;
  }

  // The bounds of a row with its binaries marked: the activity Bx of the binaries and
  // the right-hand sides Rmax (less-or-equal side) and Rmin (greater-or-equal side)
  // after the other columns were bounded; false when a bound is infinite.
  struct Prepared {
    double Bx = 0.0, Rmin = 0.0, Rmax = 0.0;
    int binaries = 0;
    bool maxFinite = true, minFinite = true;
  };
  // Works on s times the row. Rmax is the right-hand side less the smallest activity of the other
  // columns, Rmin less the largest. For 3x + 2z with right-hand side 7, x binary and z in [1, 4],
  // Rmax is 5 and Rmin is -1.
  Prepared prepare(const int *cols, const double *coefs, int nnz, double s, double b) {
    Prepared P;
    P.Rmin = P.Rmax = s * b;
    for (int q = 0; q < nnz; ++q) {
      const int j = cols[q];
      const double sa = s * coefs[q];
      if (j < 0 || j >= n) {
        // Nothing is known about the bounds of such a column, so neither side can be used.
        P.maxFinite = P.minFinite = false;
        continue;
      }
      if (binary(j)) {
        // Numbers run from 1 in row order, as gub_cover_lift expects. posMap must be clear before
        // and is cleared with clear_marks afterwards.
        posMap[static_cast<size_t>(j)] = ++P.binaries;
        P.Bx += sa * x[j];
        continue;
      }
      // b has to come in with the fixed columns already taken out, since they are skipped here.
      if (lb[j] == ub[j]) continue;
      const double lo = lb[j], up = ub[j];
      const bool loOk = std::fabs(lo) < 1e28, upOk = std::fabs(up) < 1e28;
      if (sa < 0.0) {
        // With a negative coefficient the bounds swap roles: for -2z and z in [1, 4], Rmin rises
        // by 2 and Rmax by 8.
        if (loOk) P.Rmin -= sa * lo; else P.minFinite = false;
        if (upOk) P.Rmax -= sa * up; else P.maxFinite = false;
      } else {
        if (upOk) P.Rmin -= sa * up; else P.minFinite = false;
        if (loOk) P.Rmax -= sa * lo; else P.maxFinite = false;
      }
    }
    return P;
  }
  // Has to be given the same columns as prepare, otherwise marks stay behind and the next row
  // picks them up.
  void clear_marks(const int *cols, int nnz) {
    for (int q = 0; q < nnz; ++q)
      if (cols[q] >= 0 && cols[q] < n) posMap[static_cast<size_t>(cols[q])] = 0;
  }

  // Lifts one side of a row and adds the cut; false when the limit ends the separation.
  bool lift_side(const int *cols, const double *coefs, int nnz, double s, int side, double b, double eps,
                 double vmin, const char *tag) {
    GubRow row;
    row.nnz = nnz;
    row.cols = cols;
    row.coefs = coefs;
    row.s = s;
    row.side = side;
    row.b = b;
    int outNnz = 0;
    double outRhs = 0.0;
    std::vector<double> coef;
    std::vector<int> outCols;
    // The lifting opens a GUB when two or more unassigned binaries lie in it, so n is more than it
    // can need.
    const int gmax = std::max(1, n);
    if (gub_cover_lift(ctx, row, posMap.data(), x, lb, ub, inc, eps, vmin, L, gmax, &outNnz, &outRhs, &coef,
                       &outCols) != 1)
      return true;
    return add_cut(coef, outCols, outRhs, tag, eps);
  }

  int run(double vminRows, double vminSubst);
};

// Returns the number of cuts added, or 0 when there is nothing to try. A cheap screening picks the
// rows, then rows with direct GUB members are lifted as they are, and rows linked through variable
// bounds are lifted after rewriting. A row with both kinds goes through both passes.
int GubSep::run(double vminRows, double vminSubst) {
  const double eps1 = std::max(0.001, ctx->cut_tol), eps2 = ctx->cut_tol;
  // 2. GUB rows and candidates.
  std::vector<int> use(static_cast<size_t>(n), 0), cand;
  int gubs = 0, longest = 0;
  auto count_gub = [&](const int *idx, int nnz) {
    // This counts columns that are not fixed, whatever their coefficient or type. It is a coarse
    // filter; shares_gub makes the exact test later.
    for (int q = 0; q < nnz; ++q)
      if (idx[q] >= 0 && idx[q] < n && lb[idx[q]] < ub[idx[q]]) ++use[static_cast<size_t>(idx[q])];
  };
  for (int r = 0; r < m; ++r) {
    const int len = static_cast<int>(lp.rowMatrix[r].size());
    if (gub_row(r)) {
      ++gubs;
      longest = std::max(longest, len);
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.index >= 0 && e.index < n && lb[e.index] < ub[e.index]) ++use[static_cast<size_t>(e.index)];
    } else if ((lp.rowFlags[r] & kKnapsackRow) && lp.rowSense[r] != BB_SENSE_N) {
      cand.push_back(r);
    }
  }
  for (int k = 0; k < work->cliqueCutCount && work->cliqueCutList; ++k) {
    int nnz = 0;
    const int *idx = nullptr;
    pool_peek_cut(ctx->work_model, work->cliqueCutList[k], nullptr, nullptr, nullptr, &nnz, &idx, nullptr, nullptr);
    if (nnz <= 0 || !idx) continue;
    ++gubs;
    count_gub(idx, nnz);
  }
  if (gubs == 0 || cand.empty()) return 0;
  // 4. Screening.
  auto partner = [&](int j) {
    if (!work->vubLiteral || work->vubLiteral[j] <= 0) return -1;
    // The literal is 1-based and its second half refers to the same columns: with n = 10, both 3
    // and 13 lead to column 2.
    int y = work->vubLiteral[j] - 1;
    if (y >= n) y -= n;
    return y >= 0 && y < n ? y : -1;
  };
  std::vector<int> codes;
  for (int r : cand) {
    int inGub = 0, viaLink = 0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      if (j < 0 || j >= n || !(lb[j] < ub[j]) || e.value == 0.0) continue;
      if (use[static_cast<size_t>(j)] > 0) {
        ++inGub;
      } else {
        const int y = partner(j);
        if (y >= 0 && use[static_cast<size_t>(y)] > 0) ++viaLink;
      }
    }
    // A single column cannot share a GUB with another one of the row.
    if (inGub + viaLink < 2) continue;
    longest = std::max(longest, inGub + viaLink);
    // The code tells which pass takes the row. With m = 5, row 2 is stored as 2 for the first
    // pass, -3 for the second and -8 for both.
    if (viaLink == 0) codes.push_back(r);
    else if (inGub < 2) codes.push_back(-(r + 1));
    else codes.push_back(-(r + 1) - m);
  }
  if (codes.empty()) return 0;
  // Long GUBs or rows get the smaller limit, which keeps the tables and the time per row down.
  L = longest > 5000 ? 100 : 1000;
  // 6. The GUBs and their incidence.
  if (list_gubs() == 0) return -1;
  posMap.assign(static_cast<size_t>(n) + 1, 0);
  std::vector<int> ri;
  std::vector<double> rv;
  // 7. First pass: the model rows as they stand.
  for (int code : codes) {
    // Codes from -m to -1 have fewer than two direct GUB members and wait for the second pass.
    if (code < 0 && code >= -m) continue;
    const int r = code >= 0 ? code : -code - m - 1;
    const int sc0 = signed_class(r);
    if (sc0 == 10 || sc0 == -10 || sc0 == 18 || sc0 == -18 || !(lp.rowFlags[r] & kKnapsackRow)) continue;
    ri.clear();
    rv.clear();
    bool bad = false;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      if (e.index < 0 || e.index >= n) bad = true;
      if (e.value == 0.0) continue;
      ri.push_back(e.index);
      rv.push_back(e.value);
    }
    if (bad) continue;
    const int nnz = static_cast<int>(ri.size());
    const int sense = lp.rowSense[r];
    const bool eq = sense == BB_SENSE_E;
    // A greater-or-equal row is negated, so side 1 is the less-or-equal side in either case.
    const double s = sense == BB_SENSE_G ? -1.0 : 1.0;
    const double br = row_rhs(r);
    const Prepared P = prepare(ri.data(), rv.data(), nnz, s, br);
    const double h = (std::fabs(br) + 1.0) / 2.0;
    int res;
    // Rmax - Bx is the room the point leaves on the less-or-equal side. With br = 9 the threshold
    // h is 5, so an inequality with room 6 is rejected, while an equality is then tried on side 2
    // if Bx is less than 0.5 above Rmin. The result 3 means both sides.
    if (P.Rmax - P.Bx >= h) res = !eq ? -1 : (P.Bx - P.Rmin < 0.5 ? 2 : -1);
    else res = P.Bx - P.Rmin >= h ? 1 : (eq ? 3 : 1);
    int sc = sc0;
    if (res >= 1 && sc >= 1) {
      (void)shares_gub(r, ri.data(), nnz);
      // The overlap test may have set the flag, so the class is read again; it turns negative if
      // two binaries share a GUB.
      sc = signed_class(r);
    }
    bool goOn = true;
    if ((res == 1 || res == 3) && nnz <= L && sc < 0 && P.maxFinite)
      goOn = lift_side(ri.data(), rv.data(), nnz, s, 1, P.Rmax, eps1, vminRows, "GUB1");
    // An equality also holds as greater-or-equal; the lifting negates side 2 itself, so Rmin goes
    // in unchanged.
    if (goOn && (res == 2 || res == 3) && eq && nnz < L && sc < 0 && P.minFinite)
      goOn = lift_side(ri.data(), rv.data(), nnz, s, 2, P.Rmin, eps1, vminRows, "GUB2");
    // The marks go before the early return and before the next row.
    clear_marks(ri.data(), nnz);
    if (!goOn) return added;
  }
  // 8. Second pass: rows rewritten over binaries through variable upper bounds.
  for (int code : codes) {
    if (code >= 0) continue;
    const int r = code >= -m ? -code - 1 : -code - m - 1;
    if (!(lp.rowFlags[r] & kKnapsackRow)) continue;
    const int sense = lp.rowSense[r];
    if (sense == BB_SENSE_N) continue;
    // An equality is tried twice, the second time multiplied by -1. The sign goes into the
    // coefficients here, so the later calls use s = 1.
    const double sides[2] = {sense < 0 ? -1.0 : 1.0, -1.0};
    const int nSides = sense == BB_SENSE_E ? 2 : 1;
    for (int t = 0; t < nSides; ++t) {
      const double s = sides[t];
      ri.clear();
      rv.clear();
      bool bad = false;
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int j = e.index;
        if (j < 0 || j >= n) bad = true;
        if (bad || e.value == 0.0 || !(lb[j] < ub[j])) continue;
        ri.push_back(j);
        rv.push_back(s * e.value);
      }
      if (bad) break;
      int nnz = static_cast<int>(ri.size());
      double b = s * row_rhs(r);
      // The row is rewritten in place, its length and right-hand side included; a nonzero result
      // skips this side.
      if (knapsack_row_subst_le(ctx, &nnz, ri.data(), rv.data(), &b, work, x, nullptr) != 0) continue;
      ri.resize(static_cast<size_t>(nnz));
      rv.resize(static_cast<size_t>(nnz));
      // Entries of tiny range leave the row at the bound that keeps it valid.
      {
        double S = b, mn = 1e300;
        bool finite = true;
        for (int q = 0; q < nnz && finite; ++q) {
          const int j = ri[static_cast<size_t>(q)];
          const double a = rv[static_cast<size_t>(q)];
          if (a == 0.0 || !(lb[j] < ub[j])) continue;
          // A bound this large would make S meaningless as a measure, so the row then keeps its
          // small entries.
          if (lb[j] < -1e8 || ub[j] > 1e8) {
            finite = false;
            break;
          }
          // S ends up as the right-hand side less the smallest activity of the row, the scale
          // against which an entry counts as tiny.
          S -= std::min(a * lb[j], a * ub[j]);
          mn = std::min(mn, std::fabs(a));
        }
        // With S = 2e6, e is 0.02, so an entry of 0.01 on a binary qualifies. The entries go only
        // if their ranges together stay within 5 e.
        const double e = std::min(0.1, std::fabs(S) * 1e-8);
        if (finite && S > 1.0 && mn < e) {
          double sum = 0.0;
          for (int q = 0; q < nnz; ++q) {
            const int j = ri[static_cast<size_t>(q)];
            const double w = std::fabs(rv[static_cast<size_t>(q)] * (ub[j] - lb[j]));
            if (w < e) sum += w;
          }
          if (sum > 0.0 && sum <= 5.0 * e) {
            int kept = 0;
            for (int q = 0; q < nnz; ++q) {
              const int j = ri[static_cast<size_t>(q)];
              const double a = rv[static_cast<size_t>(q)];
              if (std::fabs(a * (ub[j] - lb[j])) < e) {
                // In a less-or-equal row the smallest value of the term may be taken out: -0.01x
                // on a binary raises b by 0.01, while 0.01x leaves it as it is.
                b -= std::min(a * lb[j], a * ub[j]);
                continue;
              }
              ri[static_cast<size_t>(kept)] = j;
              rv[static_cast<size_t>(kept)] = a;
              ++kept;
            }
            nnz = kept;
            ri.resize(static_cast<size_t>(nnz));
            rv.resize(static_cast<size_t>(nnz));
          }
        }
      }
      const Prepared P = prepare(ri.data(), rv.data(), nnz, 1.0, b);
      const double h = (std::fabs(b) + 1.0) / 2.0;
      const int res = nnz == 0 ? (b < h ? 1 : -1) : (P.Rmax - P.Bx < h ? 1 : -1);
      bool goOn = true;
      // The overlap test comes last because it walks the incidence lists and marks the row; the
      // cheaper conditions go first.
      if (res == 1 && nnz <= L && P.binaries >= 2 && P.maxFinite && shares_gub(r, ri.data(), nnz))
        goOn = lift_side(ri.data(), rv.data(), nnz, 1.0, 1, P.Rmax, eps2, vminSubst, "GUB1");
      clear_marks(ri.data(), nnz);
      if (!goOn) return added;
    }
  }
  return added;
}

}  // namespace

int sep_gub_cover_cuts(BnbContext *ctx, CutWorkspace *work, const double *x, int cutLimit, int *count,
                       double vminRows, double vminSubst) {
  if (!ctx || !work || !x || !count || !work->lb || !work->ub) return 0;
  const BbLpData &lp = ctx->lpdata;
  // The loops index rowMatrix up to nRows, so a matrix that is not built or is too short ends the
  // call here.
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows) return 0;
  try {
    GubSep G(ctx, work, x, cutLimit, count);
    return G.run(vminRows, vminSubst);
  } catch (const std::bad_alloc &) {
    // Running out of memory just ends the separation, and the caller sees 0.
    return 0;
  }
}
