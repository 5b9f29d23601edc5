// Disaggregation cuts ("DISAGG"): a set of flows that vanish while a binary literal is 0
// gives, per flow or per group of flows, the tighter form flow <= capacity * literal.
// Here: the single variable-upper-bound cut, the one-binary disaggregation of a
// normalised row, the choice of the variable-bound row that switches each column, the
// group cuts over rows whose columns are switched through those rows, the cuts of a
// single-binary row and the partner rows that extend a two-column cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/implication.h"
#include "model/model.h"

using namespace sepimpl;

namespace {

// Drives the group pass from a choice made once per call: the variable-bound rows are scanned
// first, and each column gets the row whose literal is smallest at the LP point. The pass then
// sorts a row's columns by that choice, sums them per group and cuts a group when its sum exceeds
// the row's remaining room times the literal. The two single-column routines skip that choice;
// they take a row state and hand their cut to its sink, which either stores it or emits it at
// once. Done marks kept through Env steer later cuts away from columns already treated.
constexpr double kInf = 1e28;

// Minimal activity of s * row r over the non-fixed columns other than the skipped one,
// and whether it is finite.
bool min_activity(const Env &E, int r, double s, int skip, double *act) {
  // Each term takes the bound that makes it smallest: lower for a positive oriented coefficient,
  // upper for a negative one. One unbounded term makes the whole sum useless, so the result is
  // then false and *act stays unwritten.
  double a = 0.0;
  for (const BbEntry &e : E.ctx->lpdata.rowMatrix[static_cast<size_t>(r)]) {
    const int c = e.index;
    if (c < 0 || c >= E.n || c == skip || e.value == 0.0 || E.fixed(c)) continue;
    const double v = s * e.value, bnd = v > 0.0 ? E.lb[c] : E.ub[c];
    if (!(std::fabs(bnd) < kInf)) return false;
    a += v * bnd;
  }
  *act = a;
  return true;
}

// 1 when the variable-bound row r with binary b at its off value forces every column of
// positive coefficient (in the orientation s) and zero lower bound to 0.
bool row_switches_off(const Env &E, int r, double s, int b, double ab, double off) {
  // With the binary at its off value, the room left above the others' minimal activity must be
  // nil, so no column can leave its minimising bound. For x1 + x2 - 10 b <= 0 and off = 0 the room
  // is 0 and the row switches; with right-hand side 3 the room is 3 and it does not. The tolerance
  // grows with the right-hand side.
  double act = 0.0;
  if (!min_activity(E, r, s, b, &act)) return false;
  const double room = s * E.row_rhs(r) - s * ab * off - act;
  return room <= 1e-9 * (1.0 + std::fabs(E.row_rhs(r)));
}

// Classes 27, 19 and 7 qualify by class alone; class 20 also needs a padB entry smaller in size
// than zero_tol.
bool is_vb_class(const BnbContext *ctx, int r) {
  const int cls = ctx->lpdata.rowClass[static_cast<size_t>(r)];
  if (cls == 27 || cls == 19 || cls == 7) return true;
  return cls == 20 && std::fabs(ctx->work_model->padB[r]) < ctx->zero_tol;
}

}  // namespace

// Builds x_j - u * literal <= 0, which needs a zero lower bound and a finite upper bound. With x_j
// = 4, u = 10 and the literal at 0.3 the violation is 4 - 3 = 1. Without testViolation the cut
// goes to emit whatever its violation.
int sep_disagg_single_vub(ImplRowState &S, int j, int code, bool testViolation, bool markBinary) {
  const Env &E = *S.E;
  if (E.lb[j] != 0.0 || !(E.ub[j] < kInf) || E.done(j) || code == 0) return 0;
  const int b = E.lit_col(code);
  const double y = E.lit_value(code), u = E.ub[j];
  const double viol = E.x[j] - u * y;
  if (testViolation && !(viol > S.sink.minViol)) return 0;
  CutBuilder cut(E.ctx);
  // Ascending column order.
  if (b < j) cut.add_literal(code, E.n, -u), cut.add(j, 1.0);
  else cut.add(j, 1.0), cut.add_literal(code, E.n, -u);
  // Outside store mode the marks are set before emit, so a cut that is not accepted still counts
  // as tried. In store mode they wait until emit answers 1.
  if (!S.sink.store) {
    E.mark_done(j);
    if (markBinary) E.mark_done(b);
  }
  const int got = emit(E, cut, 1, "DISAGG", viol, S.sink, E.ctx->zero_tol);
  if (S.sink.store) {
    if (got == 1) {
      E.mark_done(j);
      if (markBinary) E.mark_done(b);
    }
    return got;
  }
  if (got == CUT_ADD_ADDED) {
    if (S.added) ++*S.added;
    stat_add(S.sink.stats, STAT_DISAGG, 1);
  }
  return got;
}

// For each candidate entry whose value h exceeds range * literal, cuts that entry alone. In
// non-store mode, the first answer other than CUT_ADD_ADDED ends the whole row, while store mode
// goes on through all candidates.
void sep_disagg_one_binary_row(ImplRowState &S, int binary, int polarity) {
  const Env &E = *S.E;
  const NormRow &R = *S.R;
  const int b = binary;
  const int code = polarity > 0 ? b + 1 : E.n + b + 1;
  const double y = E.lit_value(code);
  for (int k : R.cand) {
    const int j = R.col(k);
    const double Rk = R.range(E, k), h = R.value(E, k);
    if (!(Rk < kInf) || !(h > S.sink.minViol + y * Rk)) continue;
    // An entry is passed over only when both its column and the binary are done; one of the two
    // marks alone does not block it.
    if (E.done(j) && E.done(b)) continue;
    // The switching binary as a candidate entry itself would fix it: no cut.
    if (j == b) continue;
    CutBuilder cut(E.ctx);
    // The entry is measured from a bound, so that bound's constant moves to the right. With lower
    // bound 2, range 5 and a plain binary, a plain entry gives x_j - 5 b <= 2 and a complemented
    // one gives -x_j - 5 b <= -7.
    auto entry = [&]() {
      if (R.plain(k)) {
        cut.add(j, 1.0);
        cut.rhs += E.lb[j];
      } else {
        cut.add(j, -1.0);
        cut.rhs += -E.lb[j] - Rk;
      }
    };
    if (j < b) entry(), cut.add_literal(code, E.n, -Rk);
    else cut.add_literal(code, E.n, -Rk), entry();
    const double viol = h - Rk * y;
    if (!S.sink.store) E.mark_done(j), E.mark_done(b);
    const int got = emit(E, cut, 1, "DISAGG", viol, S.sink, E.ctx->zero_tol);
    if (S.sink.store) {
      if (got == 1) E.mark_done(j), E.mark_done(b);
      continue;
    }
    if (got != CUT_ADD_ADDED) return;
    if (S.added) ++*S.added;
    stat_add(S.sink.stats, STAT_DISAGG, 1);
  }
}

// The content of colMap depends on rowMap: with it, a column holds its row + 1 and rowMap holds
// the signed binary (b + 1 plain, -(b + 1) complement); without it, the column holds the binary +
// 1 directly and the sign is lost. Zero means no choice, and both maps are zeroed before the early
// return.
void sep_disagg_vb_row_choice(BnbContext *ctx, const double *lb, const double *ub, const double *x,
                              std::vector<int> &colMap, std::vector<int> *rowMap) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  colMap.assign(static_cast<size_t>(n), 0);
  if (rowMap) rowMap->assign(static_cast<size_t>(m), 0);
  Env E(ctx, nullptr, x);
  // The caller's bounds replace those Env started with, so the tests for fixed, binary and
  // switching columns below should be read against them.
  E.lb = lb;
  E.ub = ub;
  const CutRowLists &rl = ctx->cut_rows;
  if (!lb || !ub || !x || !ctx->lpdata.rowMatrixReady) return;
  std::vector<double> best(static_cast<size_t>(n), 0.0);
  for (int e = 0; e < rl.disaggCount; ++e) {
    const int r = rl.disaggRows[2 * e];
    // disaggRows holds pairs; an entry with a negative second value is used only when the caller
    // asks for rowMap.
    if (rl.disaggRows[2 * e + 1] < 0 && !rowMap) continue;
    if (r < 0 || r >= m || r >= static_cast<int>(ctx->lpdata.rowMatrix.size())) continue;
    if (!is_vb_class(ctx, r) || E.row_sense(r) == BB_SENSE_N) continue;
    const double sg = E.row_sense(r) == BB_SENSE_G ? -1.0 : 1.0;
    int b = -1;
    double ab = 0.0;
    // The first binary found in the row becomes its switch. Further binaries are never mapped as
    // columns, because the loop below skips them.
    for (const BbEntry &en : ctx->lpdata.rowMatrix[static_cast<size_t>(r)])
      if (en.value != 0.0 && en.index >= 0 && en.index < n && E.binary(en.index)) {
        b = en.index;
        ab = en.value;
        break;
      }
    if (b < 0) continue;
    // A positive oriented term uses up room when x_b is 1, as in x + 10 b <= 10, so there the
    // columns vanish at b = 1. In x - 10 b <= 0 they vanish at b = 0.
    const double s = ab * sg > 0.0 ? 1.0 : -1.0;
    // The literal is 1 - x_b when the binary's term is positive, x_b otherwise; the row
    // must switch its columns off at the literal's zero.
    const double off = s > 0.0 ? 1.0 : 0.0;
    if (!row_switches_off(E, r, sg, b, ab, off)) continue;
    const double y = s > 0.0 ? 1.0 - x[b] : x[b];
    for (const BbEntry &en : ctx->lpdata.rowMatrix[static_cast<size_t>(r)]) {
      const int c = en.index;
      if (c < 0 || c >= n || c == b || en.value == 0.0 || E.fixed(c) || E.binary(c)) continue;
      // Only a positive oriented coefficient with lower bound 0 is pinned at 0 by the switched-off
      // row; a negative one would be pinned at its upper bound.
      if (!(sg * en.value > 0.0) || lb[c] != 0.0 || !(ub[c] < kInf)) continue;
      const double v = y * ub[c];
      // The smallest literal * capacity is the tightest bound at the LP point. With capacity 10,
      // literals 0.5 and 0.2 give 5 and 2, so the second row wins; on a tie the earlier row stays.
      if (colMap[static_cast<size_t>(c)] == 0 || v < best[static_cast<size_t>(c)]) {
        colMap[static_cast<size_t>(c)] = rowMap ? r + 1 : b + 1;
        best[static_cast<size_t>(c)] = v;
      }
    }
    if (rowMap) (*rowMap)[static_cast<size_t>(r)] = s > 0.0 ? -(b + 1) : b + 1;
  }
}

void sep_vub_switch_marks(BnbContext *ctx, const double *lb, const double *ub, const double *x,
                          std::vector<int> &marks) {
  sep_disagg_vb_row_choice(ctx, lb, ub, x, marks, nullptr);
}

int sep_disagg_cuts(BnbContext *ctx, CutWorkspace *work, const int *list, int start, int end, int *count,
                    int limit, double minViol, CutStats *stats, const double *x, int, int aggr) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  if (ctx->cut_rows.disaggCount <= 0 || !x || !count || !ctx->lpdata.rowMatrixReady) return 0;
  if (!maps_ready(ctx)) return 0;
  Env E(ctx, work, x);
  if (!E.lb || !E.ub) return 0;
  std::vector<int> colMap, rowMap;
  sep_disagg_vb_row_choice(ctx, E.lb, E.ub, x, colMap, &rowMap);
  BbLpData &lp = ctx->lpdata;
  int added = 0;
  // Per variable-bound row of the current row: members, positive members, total.
  std::vector<int> members(static_cast<size_t>(m), 0), positive(static_cast<size_t>(m), 0);
  std::vector<double> total(static_cast<size_t>(m), 0.0);
  std::vector<int> groups;
  end = std::min(end, list ? end : m);
  for (int pos = std::max(0, start); pos < end; ++pos) {
    const int r = list ? list[pos] : pos;
    if (r < 0 || r >= m || r >= static_cast<int>(lp.rowMatrix.size())) continue;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) continue;
    // A row is skipped only when both the row flag and the workspace mark are set; without a
    // workspace mark array no row is skipped here.
    const bool marked = (lp.rowFlags[static_cast<size_t>(r)] & SEP_ROW_DISAGG_TRIED) && work && work->rowMark &&
                        (work->rowMark[r] & SEP_ROWMARK_DISAGG_TRIED);
    if (marked) continue;
    const int cls = lp.rowClass[static_cast<size_t>(r)];
    if (!(cls == 9 || cls == 16 || cls == 17 || cls == 20 || cls == 24 || cls == 25 || cls == 27 || cls == 28 ||
          cls == 33))
      continue;
    auto mark_row = [&](bool on) {
      if (on) {
        lp.rowFlags[static_cast<size_t>(r)] |= SEP_ROW_DISAGG_TRIED;
        if (work && work->rowMark) work->rowMark[r] |= SEP_ROWMARK_DISAGG_TRIED;
      } else {
        lp.rowFlags[static_cast<size_t>(r)] &= ~SEP_ROW_DISAGG_TRIED;
        if (work && work->rowMark) work->rowMark[r] &= static_cast<unsigned char>(~SEP_ROWMARK_DISAGG_TRIED);
      }
    };
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    double s = sense == BB_SENSE_G ? -1.0 : 1.0;
    bool outside = false;
    // An equality can be read as '<=' in either direction. It is used only if all its non-fixed
    // columns are switched, start at 0 and share one sign, and that sign becomes s: -x1 - x2 = -8
    // is read as x1 + x2 <= 8.
    if (sense == BB_SENSE_E) {
      int sign = 0;
      bool ok = true;
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0 || c >= n || e.value == 0.0 || E.fixed(c)) continue;
        if (colMap[static_cast<size_t>(c)] == 0 || E.lb[c] != 0.0) {
          ok = false;
          break;
        }
        const int sg = e.value > 0.0 ? 1 : -1;
        if (sign && sg != sign) {
          ok = false;
          break;
        }
        sign = sg;
      }
      if (!ok || sign == 0) {
        mark_row(true);
        continue;
      }
      s = sign;
    }
    // rp ends as the room left for a group once the other terms sit at their minimum. Group
    // members of positive coefficient have lower bound 0 and take nothing off it. For x1 + x2 + z
    // <= 12 with z >= 2, rp is 10.
    double rp = s * E.row_rhs(r);
    bool allFinite = true;
    groups.clear();
    for (const BbEntry &e : row) {
      const int c = e.index;
      if (c < 0 || c >= n || e.value == 0.0 || E.fixed(c)) continue;
      if (E.outside_block(c)) {
        outside = true;
        break;
      }
      const double a = s * e.value;
      const double bnd = a > 0.0 ? E.lb[c] : E.ub[c];
      if (!(std::fabs(bnd) < 1e8)) allFinite = false;
      else rp -= a * bnd;
      const int g = colMap[static_cast<size_t>(c)] - 1;
      if (g < 0 || E.lb[c] != 0.0) continue;
      if (members[static_cast<size_t>(g)] == 0) groups.push_back(g);
      members[static_cast<size_t>(g)] += 1;
      if (a > 0.0) positive[static_cast<size_t>(g)] += 1;
      // Done columns are left out of the violation, though they still count as members and still
      // enter the cut.
      if (!E.done(c)) total[static_cast<size_t>(g)] += a * x[c];
    }
    auto clear = [&]() {
      for (int g : groups) members[static_cast<size_t>(g)] = positive[static_cast<size_t>(g)] = 0, total[static_cast<size_t>(g)] = 0.0;
      groups.clear();
    };
    if (outside) {
      clear();
      continue;
    }
    // The row is marked tried first and unmarked below only if it has finite activity and a group
    // with two positive members. A row that fails this keeps the mark.
    mark_row(true);
    bool any = false;
    for (int g : groups) any = any || positive[static_cast<size_t>(g)] >= 2;
    if (!allFinite || !any) {
      clear();
      continue;
    }
    mark_row(false);
    // Candidate groups and their violations.
    std::vector<std::pair<int, double>> chosen;
    for (int g : groups) {
      const int k = members[static_cast<size_t>(g)];
      // A negative member would lower the sum and break the bound by rp, so a group needs at least
      // two members, all of them positive.
      if (k < 2 || positive[static_cast<size_t>(g)] != k) continue;
      const int lit = rowMap[static_cast<size_t>(g)];
      if (lit == 0) continue;
      const int b = std::abs(lit) - 1;
      const double y = lit > 0 ? x[b] : 1.0 - x[b];
      // The group is 0 when the literal is 0 and at most rp when it is 1. With x1 = 3, x2 = 4,
      // literal 0.5 and rp = 10, the violation is 7 - 5 = 2.
      const double v = total[static_cast<size_t>(g)] - y * rp;
      // Below 1, aggr keeps just the most violated group; at 1 it keeps every violated group, and
      // above 1 every eligible group whatever its violation.
      if (aggr >= 1) {
        if (v > minViol || aggr > 1) chosen.emplace_back(g, v);
      } else if (v > minViol && (chosen.empty() || v > chosen[0].second)) {
        chosen.assign(1, {g, v});
      }
    }
    bool stop = false;
    for (const auto &gv : chosen) {
      const int g = gv.first;
      const int lit = rowMap[static_cast<size_t>(g)];
      const int b = std::abs(lit) - 1;
      CutBuilder cut(ctx);
      bool drop = false, allDone = true;
      std::vector<int> cols;
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0 || c >= n || e.value == 0.0 || E.fixed(c) || colMap[static_cast<size_t>(c)] - 1 != g ||
            E.lb[c] != 0.0)
          continue;
        const double a = s * e.value;
        // For nonzero aggr the group is given up if one member's full capacity falls short of rp,
        // or if all its members are done.
        if (E.ub[c] * a + ctx->zero_tol < rp) drop = true;
        if (!E.done(c)) allDone = false;
        cols.push_back(c);
      }
      if (aggr != 0 && (drop || allDone)) continue;
      // Members in row order with the binary at its ascending position.
      bool placed = false;
      auto place_binary = [&]() {
        // A complemented literal turns sum <= rp * (1 - x_b) into sum + rp * x_b <= rp, hence the
        // constant on the right.
        if (lit > 0) cut.add(b, -rp);
        else cut.add(b, rp), cut.rhs += rp;
        placed = true;
      };
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0 || c >= n || e.value == 0.0 || E.fixed(c) || colMap[static_cast<size_t>(c)] - 1 != g ||
            E.lb[c] != 0.0)
          continue;
        if (!placed && b < c) place_binary();
        cut.add(c, s * e.value);
      }
      if (!placed) place_binary();
      const int got = cut_add_cut(ctx, limit, 1, ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                                  count, 0, nullptr, 0, "DISAGG");
      if (got == CUT_ADD_ADDED) {
        ++added;
        stat_add(stats, STAT_DISAGG, 1);
        if (work && work->rowUsed) work->rowUsed[r] = 1;
        E.mark_done(b);
        for (int c : cols) E.mark_done(c);
        continue;
      }
      // A cut that is not added ends this row's groups. It ends the whole scan too when aggr is
      // below 1 or the answer is CUT_ADD_REFUSED.
      if (aggr < 1 || got == CUT_ADD_REFUSED) stop = true;
      break;
    }
    // Needed before leaving the row, since the next one relies on zero counts to recognise a new
    // group.
    clear();
    if (stop) break;
  }
  return added;
}
