// Implication cuts from single rows: the per-row routine brings one inequality to its
// normal form over non-negative variables and runs the implied-bound, flow implication
// and disaggregation generators on it in a fixed order; the driver walks the rows of
// the node relaxation (a stretch of the round's row order or all rows of selected
// classes), and for a tight two-column row first substitutes two partner rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/prop/col_access.h"
#include "mip/sep/implication.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

using namespace sepimpl;

namespace {

// Bounds of this size or more count as infinite throughout the file.
constexpr double kBig = 1e8;

// Step 2: the normalised row of direction * (coefs . x) <= direction * rhs.  False when
// the row is abandoned (a free column with both bounds beyond 1e8).
bool normalise(const Env &E, const ImplRowArgs &a, double f, NormRow &R) {
  R.r = a.direction * a.rhs;
  for (int q = 0; q < a.len; ++q) {
    const int j = a.cols[q];
    if (j < 0 || j >= E.n) return false;
    const double c = a.direction * a.coefs[q];
    const double l = E.lb[j], u = E.ub[j];
    // A fixed column becomes a constant on the right and gets no entry, so the row can end up
    // empty.
    if (l == u) {
      R.r -= c * l;
      continue;
    }
    if (c == 0.0) continue;
    const int t = E.link(j);
    if (E.integer(j)) ++R.nInt;
    // An entry is shifted to its lower bound if that is finite, else complemented at its upper
    // bound, which flips its sign. For 3 x with x <= 4 and no lower bound, 3 x = 12 - 3 x', so r
    // drops by 12 and the entry is -3. The sign counters follow the new sign, not that of c.
    if (c < 0.0) {
      if (l <= -kBig) {
        if (u > kBig) return false;
        R.r -= c * u;
        R.idx.push_back(-1 - j);
        R.a.push_back(-c);
        ++R.nComp;
        ++R.nPos;
      } else {
        R.r -= c * l;
        R.idx.push_back(j);
        R.a.push_back(c);
        ++R.negCount;
        ++R.nNegTotal;
        // Links are counted for plain entries alone, since a variable upper bound speaks of x_j
        // and not of u_j - x_j.
        if (t) ++R.nLinkedNeg;
      }
    } else {
      if (l <= -kBig) {
        if (u > kBig) return false;
        R.r -= c * u;
        R.idx.push_back(-1 - j);
        R.a.push_back(-c);
        ++R.negCount;
        ++R.nNegTotal;
        ++R.nComp;
      } else {
        R.r -= c * l;
        R.idx.push_back(j);
        R.a.push_back(c);
        ++R.nPos;
        if (t) ++R.nLinkedPos;
        // A candidate is a positive plain entry with a finite upper bound that stands more than f
        // above its lower bound. The list holds positions in the row, here the entry just pushed.
        if (u < kBig && E.x[j] - l > f) R.cand.push_back(R.size() - 1);
      }
    }
  }
  return true;
}

// Step 8: shifting rounds over the plain positive candidates.
void shifting_rounds(const Env &E, ImplRowState &S, NormRow &R) {
  // M is the largest full contribution a * range of a linked candidate. If one of them reaches r +
  // 0.01, no shifting takes place.
  double M = 0.0;
  for (int k : R.cand) {
    if (!R.plain(k)) continue;
    const int j = R.col(k);
    if (E.link(j) && E.x[j] - E.lb[j] > 0.01) M = std::max(M, R.a[static_cast<size_t>(k)] * R.range(E, k));
  }
  if (!(M < R.r + 0.01)) return;
  double A = 0.0;
  for (int round = 0; round < 10; ++round) {
    int pick = -1;
    double best = -1.0;
    bool stop = false;
    // True when linked candidate k already exceeds r times its literal by more than minViol + A,
    // in which case shifting ends. With r = 4, an upper bound of 10, a literal at 0.3, minViol =
    // 0.01 and A = 0 the threshold is 1.21, so a value of 2 blocks.
    auto blocks = [&](int k, double v) {
      const int j = R.col(k);
      const int t = E.link(j);
      return t && R.r + 0.01 < E.ub[j] && v > S.sink.minViol + A + R.r * E.lit_value(t);
    };
    for (int k : R.cand) {
      if (!R.plain(k)) continue;
      const double rng = R.range(E, k), h = R.value(E, k);
      // Only entries at or above half their range qualify, and r must stay above 0.1 after the
      // flip. With r = 10, coefficient 2, range 4 and value 3 the entry qualifies with q = 0.75
      // and would leave r = 2.
      if (2.0 * h < rng || R.r - R.a[static_cast<size_t>(k)] * rng <= 0.1) continue;
      if (blocks(k, h)) {
        stop = true;
        break;
      }
      const double q = h / rng;
      if (q > best) best = q, pick = k;
    }
    if (stop || pick < 0) return;
    if (blocks(pick, E.x[R.col(pick)])) return;
    const double rng = R.range(E, pick);
    A += (rng - E.x[R.col(pick)]) * R.a[static_cast<size_t>(pick)];
    // The flipped entry turns negative, so it must be counted as such and leave the candidates;
    // later rounds cannot pick it again.
    R.complement(E, pick);
    ++R.negCount;
    R.drop_candidate(pick);
  }
}

}  // namespace

// Runs the generators from the most special to the most general, and several of them end the call
// when they apply. The steps in between flip entries of R, so negCount and cand must follow each
// flip for the later tests to hold. Returns the number of cuts added; with a store the result is
// read from the store instead.
int sep_implication_cuts(BnbContext *ctx, const ImplRowArgs &a) {
  if (a.oneBinary) *a.oneBinary = 0;
  if (!a.x || !a.count || a.len <= 0 || !a.cols || !a.coefs) return 0;
  if (!maps_ready(ctx)) return 0;
  Env E(ctx, a.work, a.x);
  if (!E.ok()) return 0;
  const double f = std::max(0.01, a.minEff);
  NormRow R;
  if (!normalise(E, a, f, R)) return 0;
  int added = 0;
  // S points at locals of this call (E, R and added), so a generator must not keep it beyond its
  // return.
  ImplRowState S;
  S.E = &E;
  S.R = &R;
  S.sink.count = a.count;
  S.sink.limit = a.limit;
  S.sink.store = a.store;
  S.sink.stats = a.stats;
  S.sink.minViol = a.minViol;
  S.added = &added;
  S.minEff = a.minEff;
  S.f = f;
  S.aggr = a.aggr;
  S.mask = a.mask;
  S.row = a.row;
  S.twoSided = a.twoSided;
  if (R.size() == 0) return 0;
  const int K = R.size();
  R.group.assign(static_cast<size_t>(K), 0);
  R.groupTotal.assign(static_cast<size_t>(K), 0.0);
  // Step 3.
  if (R.nInt > 0 && sep_ibou_two_column(S) == 1) return added;
  // Step 4.
  if (R.nInt == 0 && R.nLinkedNeg + R.nLinkedPos == 0) return 0;
  const BbLpData &lp = ctx->lpdata;
  // The range test comes first because derived rows and pool cuts arrive with row -1.
  const bool flowRow = a.row >= 0 && a.row < lp.nRows && (lp.rowFlags[static_cast<size_t>(a.row)] & SEP_ROW_FLOW_CANDIDATE);
  const bool posLinked = R.nPos >= 1 && R.nLinkedPos == R.nPos;
  const bool negLinked = R.nNegTotal >= 1 && R.nLinkedNeg == R.nNegTotal;
  // A two-sided row is offered here in direction 1 alone. Complemented entries rule the step out,
  // as do rows in which neither sign is linked throughout.
  if ((posLinked || negLinked) && ctx->col_set_row && (a.direction == 1 || !a.twoSided) && R.nComp == 0 && flowRow &&
      (a.mask & 4)) {
    sep_flow_implication_cuts(S);
    if (added > 0 || (a.store && a.store->sense != 0)) return added;
  }
  const bool linked = R.nLinkedNeg + R.nLinkedPos > 0;
  // Step 5: entries near their upper bounds are complemented.
  if (linked) {
    // Flipping a negative entry raises r: -3 x' with range 4 and value 3.995 becomes +3 x'' and r
    // grows by 12. The loop stops at one negative entry, so that one remains for the later steps.
    for (int k = 0; k < K && R.negCount > 1; ++k) {
      if (!R.plain(k) || !(R.a[static_cast<size_t>(k)] < 0.0)) continue;
      const double rng = R.range(E, k);
      if (!(rng < kBig) || !(R.value(E, k) >= rng - 0.01)) continue;
      R.complement(E, k);
      --R.negCount;
      R.cand.push_back(k);
    }
    // Flipping a positive candidate lowers r, hence the test that more than 0.1 remains. The last
    // candidate moves into the freed place, so q must not advance before that one has been looked
    // at.
    for (size_t q = 0; q < R.cand.size();) {
      const int k = R.cand[q];
      const double rng = R.range(E, k);
      if (R.plain(k) && R.value(E, k) >= rng - 0.01 && R.r - R.a[static_cast<size_t>(k)] * rng > 0.1) {
        R.complement(E, k);
        ++R.negCount;
        R.cand[q] = R.cand.back();
        R.cand.pop_back();
        continue;
      }
      ++q;
    }
  }
  // Step 6.
  if (R.cand.size() < 2 || a.aggr >= 1) {
    // With aggr below 1 this needs a negative r, and an entry is flipped only if it lies in the
    // lower half of its range and r stays below minEff. For r = -5, coefficient -2, range 2 and
    // value 0.5, r becomes -1 and the flip is made. With aggr of 1 or more these two tests are
    // dropped.
    if ((R.r < 0.0 && R.negCount > 1) || (R.negCount > 0 && a.aggr >= 1)) {
      for (int k = 0; k < K && R.negCount > 1; ++k) {
        if (!R.plain(k) || !(R.a[static_cast<size_t>(k)] < 0.0)) continue;
        const int j = R.col(k);
        if (!(E.ub[j] < kBig)) continue;
        const double rng = R.range(E, k);
        if (a.aggr < 1 && !(R.value(E, k) < rng / 2.0 && R.r + std::fabs(R.a[static_cast<size_t>(k)]) * rng < a.minEff))
          continue;
        R.complement(E, k);
        --R.negCount;
        R.cand.push_back(k);
      }
    }
    if (R.cand.empty()) return 0;
  }
  // Step 7.
  {
    const int g = sep_ibou_binary_groups(S);
    // An answer of 0 also ends the routine: the row was of that kind but gave no cut. Only -1
    // leads on to the steps below.
    if (g >= 0) return added;
  }
  // Step 8.
  if (a.aggr < 1) shifting_rounds(E, S, R);
  // Step 9.
  std::vector<int> binaries;
  bool one = false;
  // This writes counts into the context's binary-use map, which must be zero again for the next
  // user. No path may therefore return before clear_groups at the end.
  form_groups(E, R, binaries, &one);
  // Step 10.
  if (binaries.size() == 1 && one && std::fabs(R.r) < ctx->zero_tol && R.negCount > 0) {
    // With r = 0 the single binary controls the whole row. Take 2 x - 3 y <= 0 with y <= 5 b: b =
    // 0 forces y to 0 and then x to 0. The sign of the use count tells whether the plain or the
    // complemented literal is meant.
    const int b = binaries[0];
    const int polarity = ctx->sep_binary_use[static_cast<size_t>(b)] > 0 ? 1 : -1;
    sep_disagg_one_binary_row(S, b, polarity);
    // Set even if no cut came out; the driver then tries the reverse side of a two-sided row that
    // is already marked done.
    if (a.oneBinary) *a.oneBinary = 1;
  } else {
    bool disagg = false;
    for (int k = 0; k < K; ++k) {
      if (!R.plain(k) || !(R.a[static_cast<size_t>(k)] < 0.0)) continue;
      const int j = R.col(k);
      if (E.lb[j] != 0.0) continue;
      const int t = E.link(j);
      if (!t) continue;
      // A column cut earlier in this pass counts as disaggregated, which also holds back the
      // per-entry cuts below.
      if (E.done(j)) {
        disagg = true;
        continue;
      }
      const int got = sep_disagg_single_vub(S, j, t, a.aggr >= -1, false);
      if (got == 1) disagg = true;
      else if (!a.store && got == CUT_ADD_REFUSED) break;
    }
    if (!R.cand.empty() && !disagg) sep_ibou_per_entry(S);
  }
  // Step 11.
  clear_groups(ctx, binaries);
  return added;
}

// Returns the number of cuts added, or 0 with *status set when the poll asks to stop. Class 12
// rows take the substitution path at the end of the loop; the other accepted classes go straight
// to the per-row routine.
int sep_implication_driver(BnbContext *ctx, const ImplDriverArgs &a) {
  if (a.status) *a.status = 0;
  if (!a.x || !a.count) return 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  const bool list = a.start >= 0 && a.work && a.work->rowOrder;
  const int first = list ? std::max(0, a.start) : 0;
  const int end = std::min(a.end, m);
  if (first >= end) return 0;
  if (!maps_ready(ctx)) return 0;
  Env E(ctx, a.work, a.x);
  if (!E.ok()) return 0;
  CutWorkspace *work = a.work;
  const double *slack = ctx->node_lp.slacks;
  int total = 0, visited = 0;
  std::vector<int> cols;
  std::vector<double> vals;
  // Without a workspace or a rowUsed array no row ever counts as done, and set_done has no effect.
  auto done = [&](int r) { return work && work->rowUsed && work->rowUsed[r] != 0; };
  auto set_done = [&](int r) {
    if (work && work->rowUsed) work->rowUsed[r] = 1;
  };
  for (int pos = first; pos < end; ++pos) {
    const int i = list ? work->rowOrder[pos] : pos;
    if (i < 0 || i >= m) continue;
    const int sense = lp.rowSense[static_cast<size_t>(i)];
    if (sense == BB_SENSE_N) continue;
    // visited also counts rows that the class tests below reject, so polling goes on through long
    // stretches without work. The first poll comes after 200 rows.
    if (visited > 100 && visited % 100 == 0) {
      const int r = env_callback_dispatch(ctx->work_model, ctx->start_stamp,
                                          ctx->has_time_limit ? ctx->time_limit : -1.0, KX_LOC_MIP, 0);
      if (r != 0) {
        if (a.status) *a.status = r < 0 ? KXERR_USER_INTERRUPT : KXERR_TIME_LIMIT_REACHED;
        return 0;
      }
    }
    ++visited;
    const int cls = lp.rowClass[static_cast<size_t>(i)];
    if (cls == 10 || cls == 11 || cls == 18) continue;
    if (cls != 12) {
      // Without a row order only these classes are read; with one, the order itself has made the
      // choice.
      if (!list && !(cls == 2 || cls == 9 || cls == 16 || cls == 17 || cls == 24 || cls == 25 || cls == 33)) continue;
      if (done(i)) continue;
      if ((cls == 16 || cls == 24) &&
          !(work && ((work->vubLiteral && work->vubLiteral[n + i] != 0) || (work->vlbLiteral && work->vlbLiteral[n + i] != 0))))
        continue;
    }
    const bool twoSided = sense == BB_SENSE_E || (lp.rowFlags[static_cast<size_t>(i)] & BB_ROW_TIGHT);
    const double s = sense == BB_SENSE_G ? -1.0 : 1.0;
    cols.clear();
    vals.clear();
    bool outside = false;
    double act = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(i)]) {
      const int j = e.index;
      // Fixed columns are left out because row_rhs has already taken them off the right-hand side;
      // keeping them would count them twice.
      if (j < 0 || j >= n || e.value == 0.0 || E.fixed(j)) continue;
      if (E.outside_block(j)) {
        outside = true;
        break;
      }
      cols.push_back(j);
      vals.push_back(s * e.value);
      // act keeps the row's own sign while vals carries s, hence the s * act in the tightness test
      // further down.
      act += e.value * a.x[j];
    }
    if (outside) continue;
    const double b = s * E.row_rhs(i);
    if (cls != 12) {
      if (a.limit - *a.count < 1) return total;
      ImplRowArgs ra;
      ra.work = work, ra.stats = a.stats, ra.count = a.count, ra.limit = a.limit, ra.x = a.x;
      ra.direction = 1, ra.len = static_cast<int>(cols.size()), ra.cols = cols.data(), ra.coefs = vals.data();
      ra.rhs = b, ra.minViol = a.minViol, ra.minEff = a.minEff, ra.row = i, ra.twoSided = twoSided;
      ra.aggr = a.aggr, ra.mask = a.mask;
      int oneBin = 0;
      ra.oneBinary = &oneBin;
      int got = sep_implication_cuts(ctx, ra);
      if (got > 0) {
        total += got;
        set_done(i);
      }
      // The reverse side is tried if the first gave no cut or the row was of the one-binary kind.
      // The entries stay as they are; direction = -1 negates them inside the routine.
      if (twoSided && (!done(i) || oneBin)) {
        ra.direction = -1;
        got = sep_implication_cuts(ctx, ra);
        if (got > 0) {
          total += got;
          set_done(i);
        }
      }
      continue;
    }
    // A tight two-column row: its binary and its other column are replaced by their
    // partner rows, and the derived row goes to the per-row routine.
    if (!list || sense == BB_SENSE_E || cols.size() < 2) continue;
    int py = -1, px = -1;
    const int f0 = 0, f1 = static_cast<int>(cols.size()) - 1;
    if (E.binary(cols[static_cast<size_t>(f0)])) py = f0, px = f1;
    else if (E.binary(cols[static_cast<size_t>(f1)])) py = f1, px = f0;
    if (py < 0) continue;
    // The row must be tight at the point, with a slack below feas_tol.
    if (!(b - s * act < ctx->feas_tol)) continue;
    const int y = cols[static_cast<size_t>(py)], xc = cols[static_cast<size_t>(px)];
    const double cy = vals[static_cast<size_t>(py)], cx = vals[static_cast<size_t>(px)];
    // Picks the shortest row that contains col and is nearly tight at the point; on equal length
    // the first one found stays. Rows of 50 or more entries are out, as are done rows and class 12
    // rows. Without slack values each row passes as tight.
    auto partner = [&](int col, double cc, int exclude) {
      int best = -1, bestLen = 50;
      prop_for_column(&lp, col, [&](int r, double) {
        if (r == i || r == exclude || r >= static_cast<int>(lp.rowMatrix.size()) || done(r)) return;
        if (lp.rowClass[static_cast<size_t>(r)] == 12) return;
        const int sr = lp.rowSense[static_cast<size_t>(r)];
        if (sr == BB_SENSE_N) return;
        double arc = 0.0;
        for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)])
          if (e.index == col) arc = e.value;
        if (arc == 0.0) return;
        // Substituting col from row r keeps the inequality only when the row bounds cc * col
        // from below: an equality, or a side of opposite sign.
        if (!(sr == BB_SENSE_E || sr * cc * arc < 0.0)) return;
        const int len = static_cast<int>(lp.rowMatrix[static_cast<size_t>(r)].size());
        const double sl = slack ? slack[r] : 0.0;
        if (len >= bestLen || !(std::fabs(sl) < 10.0 * ctx->feas_tol)) return;
        best = r;
        bestLen = len;
      });
      return best;
    };
    const int ry = partner(y, cy, -1);
    if (ry < 0) continue;
    // Excluding ry keeps one row from being substituted for both columns.
    const int rx = partner(xc, cx, ry);
    if (rx < 0) continue;
    double ayy = 0.0, axx = 0.0;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(ry)])
      if (e.index == y) ayy = e.value;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rx)])
      if (e.index == xc) axx = e.value;
    if (ayy == 0.0 || axx == 0.0) continue;
    // c_y y = c_y (b_ry - sum_j a_ry,j x_j) / a_ry,y, and likewise for x.
    std::vector<std::pair<int, double>> merged;
    // Take x - 5 y <= 0 and the partner 2 y + w <= 3. Here -5 y is at least -7.5 + 2.5 w, so w
    // enters with 2.5 and the rhs becomes 7.5.
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(ry)])
      if (e.index != y && e.index >= 0 && e.index < n && e.value != 0.0 && !E.fixed(e.index))
        merged.emplace_back(e.index, -cy * e.value / ayy);
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(rx)])
      if (e.index != xc && e.index >= 0 && e.index < n && e.value != 0.0 && !E.fixed(e.index))
        merged.emplace_back(e.index, -cx * e.value / axx);
    // Sorting puts equal columns side by side, which the merge below relies on as it compares with
    // the last column alone.
    std::sort(merged.begin(), merged.end(),
              [](const std::pair<int, double> &p, const std::pair<int, double> &q) { return p.first < q.first; });
    cols.clear();
    vals.clear();
    for (const auto &pv : merged) {
      if (!cols.empty() && cols.back() == pv.first) vals.back() += pv.second;
      else cols.push_back(pv.first), vals.push_back(pv.second);
    }
    double rhs = b - cy * E.row_rhs(ry) / ayy - cx * E.row_rhs(rx) / axx;
    // A tiny merged entry leaves the row with its least contribution moved over.
    for (size_t q = 0; q < cols.size();) {
      // v * bnd is the least the entry can contribute, so moving it to the right keeps the
      // inequality valid. With v = -1e-10 and an upper bound of 1000 the rhs rises by 1e-7. An
      // entry whose bound is infinite stays in the row.
      const double v = vals[q];
      const double bnd = v > 0.0 ? E.lb[cols[q]] : E.ub[cols[q]];
      if (!(std::fabs(v) > ctx->zero_tol) && std::fabs(bnd) < kBig) {
        rhs -= v * bnd;
        cols.erase(cols.begin() + static_cast<long>(q));
        vals.erase(vals.begin() + static_cast<long>(q));
        continue;
      }
      ++q;
    }
    if (cols.empty() || a.limit - *a.count < 1) {
      if (a.limit - *a.count < 1) return total;
      continue;
    }
    ImplRowArgs ra;
    ra.work = work, ra.stats = a.stats, ra.count = a.count, ra.limit = a.limit, ra.x = a.x;
    ra.direction = 1, ra.len = static_cast<int>(cols.size()), ra.cols = cols.data(), ra.coefs = vals.data();
    ra.rhs = rhs, ra.minViol = a.minViol, ra.minEff = a.minEff, ra.row = -1, ra.twoSided = 0;
    ra.aggr = a.aggr, ra.mask = a.mask;
    const int got = sep_implication_cuts(ctx, ra);
    if (got > 0) {
      total += got;
      // The partner rows are marked, not row i, so they serve neither as partners nor as rows of
      // their own later in this walk.
      set_done(ry);
      set_done(rx);
    }
  }
  return total;
}
