// "GLB" cuts from cliques of three-literal covering rows.  Rows y_a + y_b + y_p >= 1
// over 0-1 literals whose third literal y_p sits on a column of no other row force y_p
// to 1 when both shared literals are 0.  When such rows link q shared literals
// pairwise, any k of them at 0 force k(k-1)/2 private literals to 1, which gives
//     sum_p y_p >= d * sum_l z_l - d(d+1)/2,   z_l = 1 - y_l,
// for every integer d >= 1; d is chosen from the point.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/sep_pending.h"

namespace {

struct Glb {
  BnbContext *ctx;
  const BbLpData &lp;
  const double *x, *lb, *ub, *rhs;
  int *rowDone;
  int n, m;
  double thr, zt;
  // Per row: 0 not selected, 1 selected and free, 2 in the structure being grown, -1
  // spent for the rest of the call.  The row's orientation sign (its >= form).
  std::vector<int> mark, sign;
  std::vector<int> selected;
  // Per column: selected rows with a positive / negative literal of it, the degree of a
  // shared literal, and its tag (1-based position in the literal list, 0 none).
  std::vector<int> posCount, negCount, degree, tag;
  std::vector<int> list;  // +(c + 1) for x_c, -(c + 1) for 1 - x_c
  std::vector<int> used;  // rows of the structure

  Glb(BnbContext *c, const SepCall *call)
      : ctx(c), lp(c->lpdata), x(call->x), lb(call->work->lb), ub(call->work->ub), rhs(call->work->rhs),
        rowDone(call->work->rowUsed), n(c->lpdata.nCols), m(c->lpdata.nRows), thr(call->tol), zt(c->zero_tol) {}

  bool integer(int j) const {
    const BbIpData &ip = ctx->ipdata;
    const bool isInt = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    return isInt || (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u));
  }
  int column_length(int j) const {
    int k = 0;
    if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.value != 0.0 && e.index >= 0 && e.index < m) ++k;
      return k;
    }
    for (int r = 0; r < m; ++r)
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.index == j && e.value != 0.0) ++k;
    return k;
  }
  double value(int j, double v) const { return v > 0.0 ? x[j] : 1.0 - x[j]; }
  bool shared(int j, double v) const { return v > 0.0 ? posCount[j] >= 2 : negCount[j] >= 2; }

  // The three-literal covering rows with one private column.
  void select_rows() {
    for (int i = 0; i < m; ++i) {
      const int cls = lp.rowClass[i];
      if (cls != 9 && cls != 33 && cls != 22 && cls != 4) continue;
      const int sense = lp.rowSense[i];
      if (sense != BB_SENSE_L && sense != BB_SENSE_G) continue;
      if (!(i < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[i] & 1u))) continue;
      const std::vector<BbEntry> &row = lp.rowMatrix[i];
      int terms = 0;
      for (const BbEntry &e : row) terms += e.value != 0.0;
      if (terms != 3) continue;
      const int s = -sense;
      double b = s * rhs[i];
      int priv = 0;
      bool ok = true;
      for (const BbEntry &e : row) {
        if (e.value == 0.0) continue;
        const int j = e.index;
        const double v = s * e.value;
        if (!integer(j) || lb[j] != 0.0 || ub[j] != 1.0 || std::fabs(v) != 1.0) {
          ok = false;
          break;
        }
        if (v < 0.0) b -= v;
        if (column_length(j) == 1) ++priv;
      }
      if (!ok || !(std::fabs(b - 1.0) < zt) || priv != 1) continue;
      for (const BbEntry &e : row) {
        if (e.value == 0.0 || column_length(e.index) == 1) continue;
        ++(s * e.value > 0.0 ? posCount : negCount)[e.index];
      }
      mark[i] = 1;
      sign[i] = s;
      selected.push_back(i);
    }
  }

  // Row i joins the structure when its terms are shared literals (matching the listed
  // sign) or free terms; in the first stage a free term must lie in no other selected
  // row, later it may lie in one more on each side.
  bool acceptable(int i, bool first) const {
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (e.value == 0.0) continue;
      const int j = e.index;
      const double v = sign[i] * e.value;
      if (shared(j, v)) {
        if (tag[j] > 0 && (list[tag[j] - 1] > 0) != (v > 0.0)) return false;
      } else if (first ? posCount[j] != 0 || negCount[j] != 0 : posCount[j] > 1 || negCount[j] > 1) {
        return false;
      }
    }
    return true;
  }

  void take_row(int i, double *slackSum) {
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (e.value == 0.0) continue;
      const int j = e.index;
      const double v = sign[i] * e.value;
      if (shared(j, v)) {
        ++degree[j];
        if (tag[j] == 0) {
          list.push_back(v > 0.0 ? j + 1 : -(j + 1));
          tag[j] = static_cast<int>(list.size());
        }
      } else {
        *slackSum += value(j, v);
      }
    }
    mark[i] = 2;
    used.push_back(i);
  }

  template <typename F>
  void for_column(int j, F f) const {
    if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.value != 0.0 && e.index >= 0 && e.index < m) f(e.index);
      return;
    }
    for (int r = 0; r < m; ++r)
      for (const BbEntry &e : lp.rowMatrix[r])
        if (e.index == j && e.value != 0.0) f(r);
  }

  // The cut with multiplier d over the listed literals and the rows marked 2; true when
  // violated.  Every row of the structure is marked used for the round.
  bool build(int d, std::vector<int> &cols, std::vector<double> &vals, double *cutRhs) {
    const double D = d;
    double r = -D * (D + 1.0) / 2.0;
    std::vector<std::pair<int, double>> terms;
    for (int lit : list) {
      const int c = std::abs(lit) - 1;
      if (lit > 0) {
        terms.emplace_back(c, D);
        r += D;
      } else {
        terms.emplace_back(c, -D);
      }
    }
    for (int i : used) {
      if (rowDone) rowDone[i] = 1;
      if (mark[i] != 2) continue;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        if (e.value == 0.0 || tag[e.index] != 0) continue;
        // A free column met in two rows enters with both literals.
        if (sign[i] * e.value > 0.0) {
          terms.emplace_back(e.index, 1.0);
        } else {
          terms.emplace_back(e.index, -1.0);
          r -= 1.0;
        }
      }
    }
    std::sort(terms.begin(), terms.end());
    cols.clear();
    vals.clear();
    double act = 0.0;
    for (const auto &t : terms) {
      if (!cols.empty() && cols.back() == t.first) {
        vals.back() += t.second;
      } else {
        cols.push_back(t.first);
        vals.push_back(t.second);
      }
      act += t.second * x[t.first];
    }
    *cutRhs = r;
    return (r - act) / D > thr;
  }

  // Grows the structure around seed column k; true when cols, vals and cutRhs hold a
  // violated cut.
  bool grow(int k, std::vector<int> &cols, std::vector<double> &vals, double *cutRhs) {
    list.clear();
    used.clear();
    double slackSum = 0.0;
    int accepted = 0;
    // 1. The rows of the seed.
    std::vector<int> rows;
    for_column(k, [&](int i) { rows.push_back(i); });
    for (int i : rows) {
      if (mark[i] != 1 || !acceptable(i, true)) continue;
      if (accepted == 0) {
        double v = 0.0;
        for (const BbEntry &e : lp.rowMatrix[i])
          if (e.index == k) v = sign[i] * e.value;
        if (!shared(k, v)) continue;
        list.push_back(v > 0.0 ? k + 1 : -(k + 1));
        tag[k] = 1;
      }
      take_row(i, &slackSum);
      ++accepted;
    }
    bool found = false;
    if (accepted >= 2) {
      // 2. The rows of the other literals, while the list grows.
      for (size_t p = 1; p < list.size(); ++p) {
        rows.clear();
        for_column(std::abs(list[p]) - 1, [&](int i) { rows.push_back(i); });
        for (int i : rows)
          if (mark[i] == 1 && acceptable(i, false)) take_row(i, &slackSum);
      }
      // 3. Every pair of literals linked.
      const int q = static_cast<int>(list.size());
      int dmin = 1 << 30, dmax = -1;
      for (int lit : list) {
        dmin = std::min(dmin, degree[std::abs(lit) - 1]);
        dmax = std::max(dmax, degree[std::abs(lit) - 1]);
      }
      if (dmin == q - 1 && dmax == q - 1) {
        // 4. The multiplier from the point.
        double S = 0.0;
        std::vector<double> z(list.size());
        for (size_t p = 0; p < list.size(); ++p) {
          const int c = std::abs(list[p]) - 1;
          z[p] = list[p] > 0 ? 1.0 - x[c] : x[c];
          S += z[p];
        }
        const int d = static_cast<int>(std::floor(S));
        const double frac = S - d;
        const double dist = frac > 0.5 ? 1.0 - frac : frac;
        if (d >= 1 && dist / d > thr) found = build(d, cols, vals, cutRhs);
        if (!found) {
          // 5. Literals that their free terms already repay leave the structure.
          std::vector<int> kept;
          std::vector<double> keptZ;
          for (size_t p = 0; p < list.size(); ++p) {
            const int c = std::abs(list[p]) - 1;
            double P = 0.0;
            std::vector<int> mine;
            for_column(c, [&](int i) {
              if (mark[i] != 2) return;
              mine.push_back(i);
              for (const BbEntry &e : lp.rowMatrix[i])
                if (e.value != 0.0 && tag[e.index] == 0) P += value(e.index, sign[i] * e.value);
            });
            if (P > z[p]) {
              tag[c] = 0;
              slackSum -= P;
              S -= z[p];
              for (int i : mine) mark[i] = -1;
            } else {
              kept.push_back(list[p]);
              keptZ.push_back(z[p]);
              tag[c] = static_cast<int>(kept.size());
            }
          }
          list.swap(kept);
          if (list.size() >= 2 && S - thr > slackSum) found = build(1, cols, vals, cutRhs);
        }
      }
    }
    // 6. The structure is spent for this call.
    for (int i : used) mark[i] = -1;
    for (int lit : list) tag[std::abs(lit) - 1] = 0;
    list.clear();
    return found;
  }
};

}  // namespace

int sep_glb_cuts(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->x || !call->work || !call->count || !call->work->lb || !call->work->rhs) return 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < lp.nRows || lp.nRows < 3) return 0;
  Glb g(ctx, call);
  try {
    g.mark.assign(g.m, 0);
    g.sign.assign(g.m, 0);
    g.posCount.assign(g.n, 0);
    g.negCount.assign(g.n, 0);
    g.degree.assign(g.n, 0);
    g.tag.assign(g.n, 0);
  } catch (...) {
    return 0;
  }
  g.select_rows();
  if (g.selected.size() < 3) return 0;
  int added = 0;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 0; k < g.n; ++k) {
    if (g.degree[k] != 0 || (g.posCount[k] < 2 && g.negCount[k] < 2)) continue;
    double r = 0.0;
    if (!g.grow(k, cols, vals, &r)) continue;
    const int got = cut_add_cut(ctx, call->limit, -1, ctx->zero_tol, r, static_cast<int>(cols.size()), cols.data(),
                                vals.data(), call->count, 0, nullptr, 0, "GLB");
    if (got == CUT_ADD_REFUSED) break;
    if (got == CUT_ADD_ADDED) ++added;
  }
  return added;
}
