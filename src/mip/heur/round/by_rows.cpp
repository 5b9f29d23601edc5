// Row-guided rounding of the fractional list.  Phase 1 rounds the 0/1 columns of the
// few rows that are not set-like, row by row and greedily by weight, deciding on the
// way which member of each column's home set row takes its true value, and repairs
// the rows the roundings touched.  Phase 2 rounds the columns together when one row
// holds and pins all of them.  Phase 3 rounds each remaining column by itself, in the
// direction its rows allow, with a one-row repair or with compensating moves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/round/round.h"

namespace {

// One undecided 0/1 column of the row being rounded: pos is its position in that row's entry
// vector, not a column index, home is its home row or -1, and w is its weight.
struct Triple {
  int pos;
  int home;
  float w;
};

// Sorts by weight, largest first, and on equal weights by home row, largest index first, so the
// columns with no home (-1) come last among equals.
int cmp_triple(const void *a, const void *b) {
  const Triple *x = static_cast<const Triple *>(a), *y = static_cast<const Triple *>(b);
  if (x->w != y->w) return x->w > y->w ? -1 : 1;
  return x->home == y->home ? 0 : (x->home > y->home ? -1 : 1);
}

bool home_class(int rc) { return rc == 15 || rc == 3 || rc == 1; }

// r[i] is the right-hand side minus the row's activity, so an inequality is broken when its signed
// residual falls below -t. With sign 1, r = -0.5 is a violation and r = 0.5 is slack. Rows of
// sense N cannot be violated.
bool violated(const BnbContext *ctx, int i, const double *r, double t) {
  const int s = rnd_sense(ctx, i);
  if (s == BB_SENSE_N) return false;
  return s == BB_SENSE_E ? std::fabs(r[i]) > t : rnd_sign(ctx, i) * r[i] < -t;
}

struct ByRows {
  BnbContext *ctx;
  double *x, *r, *obj;
  // The caller's buffer holds more than the list: the columns come first, the touched rows start
  // at the initial list length, and phase 2 puts its sort pairs and scratch m entries after that.
  // cap is the size of the whole buffer.
  int *list;
  int count;
  int cap;
  const int *repairCol;
  int *coneChanged;
  int *touched = nullptr;
  int nt = 0;
  // Runs parallel to touched while the rows are collected: 1 marks a row that is not set-like and
  // that phase 1 works on.
  std::vector<char> other{};
  double t = 0.0, t2 = 0.0;

  void clear_touched() {
    for (int q = 0; q < nt; ++q) ctx->row_mark[touched[q]] = 0;
  }
  void clear_list_marks() {
    for (int q = 0; q < count; ++q) ctx->col_mark[list[q]] = 0;
  }
  // Moves x, r and the objective together, so residuals stay current for the next decision, and
  // reports when a column with flag 16 was moved.
  void move(int j, double v) {
    rnd_move_column(j, v, ctx, x, r, obj);
    if (rnd_col_flags(ctx, j) & 16u) *coneChanged = 1;
  }

  // Phase 1; returns -1 on failure, 1 when the list is empty, 0 otherwise.
  int phase1(int nOther);
  int phase2(int count0);
  int phase3();
};

int ByRows::phase1(int nOther) {
  const int m = rnd_nrows(ctx);
  int *cm = ctx->col_mark, *rm = ctx->row_mark;
  // 1. Other rows to the front.
  int front = 0;
  for (int q = 0; q < nt; ++q)
    if (other[q]) {
      std::swap(touched[q], touched[front]);
      std::swap(other[q], other[front]);
      ++front;
    }
  // The count in row_mark becomes negative for the rows to be worked on. This marks them without
  // extra storage, and is why their counts are read through abs until step 10 restores the sign.
  for (int q = 0; q < nOther; ++q) rm[touched[q]] = -rm[touched[q]];
  auto is_other = [&](int i) { return rm[i] < 0; };
  // 2. Home rows.
  for (int q = 0; q < count; ++q) {
    const int j = list[q];
    if (rnd_lb(ctx, j) == 0.0 && rnd_ub(ctx, j) == 1.0) {
      int home = -1;
      rnd_for_col(ctx, j, [&](int i, double) {
        if (rnd_sense(ctx, i) != BB_SENSE_N && home_class(rnd_row_class(ctx, i)) && !is_other(i))
          home = i;
      });
      // col_mark codes used in this phase: 0 is unlisted or already decided, 1 a 0/1 column
      // without a home, home + 2 one with a home, and m + 2 a listed column with other bounds,
      // which this phase does not round itself. A negative value -(q + 1) points to record q of
      // the current row.
      cm[j] = home + 2;
    } else {
      cm[j] = m + 2;
    }
  }
  std::vector<Triple> rec;
  std::vector<int> changed;
  int rounded = 0;
  // Clears the marks but does not undo moves: x, r and the objective keep what was rounded before
  // the failure.
  auto fail = [&]() {
    for (int q = 0; q < count; ++q) cm[list[q]] = 0;
    for (int q = 0; q < nOther; ++q) rm[touched[q]] = std::abs(rm[touched[q]]);
    clear_touched();
    return -1;
  };
  for (int k = 0; k < nOther; ++k) {
    // 3. Fewest listed columns first.
    int best = k;
    for (int q = k + 1; q < nOther; ++q)
      if (std::abs(rm[touched[q]]) < std::abs(rm[touched[best]])) best = q;
    std::swap(touched[k], touched[best]);
    const int i = touched[k];
    const std::vector<BbEntry> &row = rnd_row(ctx, i);
    const int si = rnd_sense(ctx, i);
    const double sgn = rnd_sign(ctx, i);
    // 4. Records.
    rec.clear();
    for (int p = 0; p < static_cast<int>(row.size()); ++p) {
      const int c = row[p].index;
      if (c < 0 || !(cm[c] > 0 && cm[c] < m + 2)) continue;
      const double a = row[p].value;
      // The weight is how far the column lifts the row's activity above the least it could
      // contribute. With x = 0.3, a = 5 gives 1.5, while a = -5 gives 0.7 * 5 = 3.5.
      rec.push_back({p, cm[c] - 2, static_cast<float>(a > 0.0 ? x[c] * std::fabs(a)
                                                              : (1.0 - x[c]) * std::fabs(a))});
    }
    if (rec.empty()) continue;
    if (rec.size() > 1) std::qsort(rec.data(), rec.size(), sizeof(Triple), cmp_triple);
    // This overwrites the home code, so from here on the home is read from the record. The
    // negative mark lets the home row scan below recognise members that also lie in this row and
    // find their coefficient.
    for (size_t q = 0; q < rec.size(); ++q) cm[row[rec[q].pos].index] = -static_cast<int>(q + 1);
    // 5 and 6.
    for (size_t q = 0; q < rec.size(); ++q) {
      const int c = row[rec[q].pos].index;
      const double a = row[rec[q].pos].value;
      const int S = rec[q].home;
      if (S < 0 || cm[c] >= 0) {
        // Residuals of this row with the column at 1 and at 0. An equality takes the smaller
        // absolute residual, an inequality the larger signed slack, and ties go to 1. In a row of
        // sign 1 with r = 0, a = 2 and x = 0.5 they are -1 and 1, so the column goes to 0.
        const double rUp = r[i] - (1.0 - x[c]) * a, rDown = r[i] + x[c] * a;
        const bool one = si == BB_SENSE_E ? std::fabs(rUp) <= std::fabs(rDown) : sgn * rUp >= sgn * rDown;
        move(c, one ? 1.0 : 0.0);
        cm[c] = 0;
        changed.push_back(c);
        ++rounded;
        continue;
      }
      // A member is true at 1 when its coefficient in S times this sign is positive, otherwise at
      // 0. For class 15 the meaning of the coefficient signs is reversed.
      const double sigS = rnd_row_class(ctx, S) == 15 ? -1.0 : 1.0;
      std::vector<int> members;
      bool allInRow = true;
      double acc = 0.0, aSc = 0.0;
      for (const BbEntry &e : rnd_row(ctx, S)) {
        const int d = e.index;
        if (d < 0) continue;
        if (d == c) {
          aSc = e.value;
          continue;
        }
        if (cm[d] == 0 || cm[d] >= m + 2) continue;
        members.push_back(d);
        if (cm[d] < 0) {
          const double aid = row[rec[-cm[d] - 1].pos].value;
          // acc collects what row i loses in residual when the members it shares with S go false.
          // A member with x = 0.4, a positive signed coefficient in S and coefficient 3 here adds
          // -1.2, so subtracting acc raises the residual by 1.2.
          if (sigS * e.value > 0.0) acc -= x[d] * aid;
          else acc += (1.0 - x[d]) * aid;
        } else {
          allInRow = false;
        }
      }
      const bool cPos = sigS * aSc > 0.0;
      double rIn, rOut;
      if (cPos) {
        rIn = r[i] - (1.0 - x[c]) * a - acc;
        rOut = r[i] + x[c] * a - acc;
      } else {
        rIn = r[i] + x[c] * a - acc;
        rOut = r[i] - (1.0 - x[c]) * a + acc;
      }
      // When S is an equality and its undecided members all lie in this row, c is taken as the
      // true one without comparing residuals. As the records are sorted, it is the heaviest of
      // them still open.
      const bool chosen = (rnd_sense(ctx, S) == BB_SENSE_E && allInRow) ||
                          (si == BB_SENSE_E && std::fabs(rOut) >= std::fabs(rIn)) ||
                          (si != BB_SENSE_E && sgn * rIn >= sgn * rOut);
      auto set_value = [&](int d, bool truth) {
        double aS = 0.0;
        for (const BbEntry &e : rnd_row(ctx, S))
          if (e.index == d) aS = e.value;
        const bool pos = sigS * aS > 0.0;
        move(d, (pos == truth) ? 1.0 : 0.0);
        cm[d] = 0;
        changed.push_back(d);
        ++rounded;
      };
      set_value(c, chosen);
      // Once c is true, the other undecided members of S must be false, even those outside this
      // row. If c is false, only members in this row are settled; the rest keep their marks for a
      // later row or phase.
      for (int d : members)
        if (chosen || cm[d] < 0) set_value(d, false);
    }
    // 7. A single continuous column settles the row.
    if (violated(ctx, i, r, t)) {
      // Counts what can still move: continuous columns and undecided listed integers. An integer
      // resets kc, so the repair runs only if the single one left is continuous.
      int nCount = 0, kc = -1;
      double akc = 0.0;
      for (const BbEntry &e : row) {
        const int c = e.index;
        if (c < 0) continue;
        if (!rnd_is_int(ctx, c)) {
          ++nCount;
          kc = c;
          akc = e.value;
        } else if (cm[c] > 0) {
          ++nCount;
          kc = -1;
        }
      }
      if (nCount == 1 && kc >= 0 && akc != 0.0) {
        // The value that makes the residual zero, clamped to the bounds: r = -2, a = 4 and x = 1
        // give 0.5. If the clamped value still leaves the row violated, the phase fails, as
        // nothing else in the row is open.
        const double v = std::min(std::max(x[kc] + r[i] / akc, rnd_lb(ctx, kc)), rnd_ub(ctx, kc));
        const double rr = r[i] + akc * (x[kc] - v);
        if ((si == BB_SENSE_E && std::fabs(rr) > t) || (si != BB_SENSE_E && sgn * rr < -t))
          return fail();
        move(kc, v);
        // A column that also appears in other rows may have broken them, so it joins the columns
        // whose rows are checked in step 9.
        if (rnd_col_len(ctx, kc) > 1) changed.push_back(kc);
      }
    }
  }
  // 9.
  if (rounded == 0) {
    for (int q = 0; q < count; ++q) cm[list[q]] = 0;
  } else {
    for (int c : changed) {
      // The violated rows are gathered before any repair, because repairs move columns and change
      // r. Each row is tested again right before its own repair, since an earlier one may have
      // settled it.
      std::vector<int> rows;
      rnd_for_col(ctx, c, [&](int l, double) {
        if (violated(ctx, l, r, t)) rows.push_back(l);
      });
      for (int l : rows)
        if (violated(ctx, l, r, t) && rnd_fix_violated_row(ctx, l, nullptr, x, r, obj, t2) <= 0)
          return fail();
    }
    // The list is rebuilt from the current values instead of from the decisions, since repairs can
    // move columns too. All marks are cleared in the same pass, before count shrinks and the
    // dropped entries go out of reach.
    int kept = 0;
    for (int q = 0; q < count; ++q) {
      const int j = list[q];
      cm[j] = 0;
      double ip;
      if (std::modf(std::fabs(x[j]), &ip) > ctx->int_tol) list[kept++] = j;
    }
    count = kept;
  }
  // 10.
  for (int q = 0; q < nOther; ++q) rm[touched[q]] = std::abs(rm[touched[q]]);
  if (count == 0) {
    clear_touched();
    return 1;
  }
  return 0;
}

int ByRows::phase2(int count0) {
  int *cm = ctx->col_mark, *rm = ctx->row_mark;
  const int m = rnd_nrows(ctx);
  // The offset uses the initial length count0, not the current count, because the touched rows
  // still sit where they were stored before phase 1 shortened the list.
  RoundKeyEntry *pairs = reinterpret_cast<RoundKeyEntry *>(list + count0 + m);
  const int scratchCap = cap - m - count0;
  for (int q = 0; q < nt; ++q) {
    const int i = touched[q];
    // The row counts date from the initial list and can be too high after phase 1, so this is only
    // a quick filter. The exact test is np == count below.
    if (std::abs(rm[i]) < count || (repairCol && repairCol[i] != 0)) continue;
    const int si = rnd_sense(ctx, i);
    const int vi = si == BB_SENSE_E ? 1 : si;
    int nTotal = 0;
    for (int p = 0; p < count; ++p) {
      cm[list[p]] = 1;
      nTotal += rnd_col_len(ctx, list[p]);
    }
    const int rc = rnd_row_class(ctx, i);
    const bool anyClass = rc == 15 || rc == 3 || rc == 1 || rc == 28;
    const std::vector<BbEntry> &row = rnd_row(ctx, i);
    int np = 0;
    for (int p = 0; p < static_cast<int>(row.size()); ++p) {
      const int c = row[p].index;
      if (c < 0 || cm[c] == 0) continue;
      cm[c] = p + 1;
      const double a = row[p].value;
      if (!anyClass) {
        const int nc = rnd_col_len(ctx, c), inc = rnd_inc_safe(ctx, c), dec = rnd_dec_safe(ctx, c);
        bool pinned;
        if (si == BB_SENSE_E) pinned = dec == nc - 1 || inc == nc - 1;
        else if (a * vi > 0.0) pinned = dec == 1 && inc == nc - 1;
        else pinned = inc == 1 && dec == nc - 1;
        // Leaving the loop here keeps np below count, so one column that is not pinned rules the
        // row out.
        if (!pinned) break;
      }
      double f;
      if (rnd_lb(ctx, c) >= 0.0 || x[c] > -1e-5) f = std::max(0.0, x[c] - std::trunc(x[c]));
      else f = std::max(0.0, -x[c] - std::trunc(-x[c]));
      // The key is the fractional part when raising the column uses up the row's slack, and its
      // complement otherwise: x = 2.3 in a row of sense 1 gives 0.3 for a = 4 and 0.7 for a = -4.
      if (np < count) pairs[np] = {c, static_cast<float>(a * vi > 0.0 ? f : 1.0 - f)};
      ++np;
    }
    const int depth = ctx->cut_node_depth;
    const int rowLen = static_cast<int>(row.size());
    // Below the root the step is limited to small cases unless the row is of class 15 or 3. Four
    // listed columns in a row of 8 give (8 - 4) * 4 = 16 and pass; a row of 9 gives 20 and does
    // not.
    if (np == count &&
        (depth == 0 || (nTotal < 50 && (rowLen - count) * count < 20) || rc == 15 || rc == 3)) {
      std::qsort(pairs, static_cast<size_t>(np), sizeof(RoundKeyEntry), rnd_cmp_key_desc);
      // The sorted order must be copied into the list before the call, because the memory of the
      // pairs is handed over as scratch space.
      for (int p = 0; p < np; ++p) list[p] = pairs[p].column;
      const int res = rnd_round_common_row(ctx, i, &count, list, cm, x, r, obj,
                                           reinterpret_cast<int *>(pairs), scratchCap,
                                           depth > 0 ? 100 : -1);
      if (res < 0) {
        clear_list_marks();
        clear_touched();
        return -1;
      }
      if (res > 1) {
        // The marks are cleared through the list, so this has to happen before count becomes 0.
        clear_list_marks();
        count = 0;
      } else {
        clear_list_marks();
      }
      return count == 0 ? 1 : 0;
    }
    clear_list_marks();
  }
  return 0;
}

int ByRows::phase3() {
  const double so = ctx->lpdata.objSign;
  for (;;) {
    bool progress = false, endPass = false;
    int p = 0;
    while (p < count && !endPass) {
      const int j = list[p];
      double d = std::max(std::trunc(x[j]), rnd_lb(ctx, j));
      // trunc rounds negative values up, so this step turns d into the floor: x = -2.3 gives -2
      // first and then -3. The alternatives tried below are d and d + 1.
      if (d > x[j] + ctx->int_tol && d > rnd_lb(ctx, j)) d -= 1.0;
      int nEq = 0, nEqc = 0, nUp = 0, nDown = 0, lastUp = -1, lastDown = -1;
      rnd_for_col(ctx, j, [&](int i, double a) {
        const int s = rnd_sense(ctx, i);
        if (s == BB_SENSE_N) return;
        if (s == BB_SENSE_E) {
          ++nEq;
          if ((rnd_row_flags(ctx, i) & 0x40000u) || (repairCol && repairCol[i])) ++nEqc;
          return;
        }
        const double sg = rnd_sign(ctx, i), g = sg * a;
        // Counts the rows that d + 1 would break, and below those that d would break. For a row of
        // sign 1 with a = 3, x = 0.4 and r = 1, going up leaves 1 + 3 * (0.4 - 1) = -0.8, so the
        // row blocks that direction.
        if (g > 0.0 && sg * (r[i] + a * (x[j] - d - 1.0)) < -t) {
          ++nUp;
          lastUp = i;
        } else if (g <= 0.0 && sg * (r[i] + a * (x[j] - d)) < -t) {
          ++nDown;
          lastDown = i;
        }
      });
      int action = 0;  // 1 free, 2 repair, 3 compensated, 0 skip
      double value = d;
      int blockRow = -1;
      if (nEq == 0 && (nUp == 0 || nDown == 0)) {
        action = 1;
        // The column goes away from the blocked side. With neither side blocked the objective
        // decides, and a zero cost rounds down.
        if (nDown > 0) value = d + 1.0;
        else if (nUp > 0) value = d;
        else value = so * rnd_cost(ctx, j) < 0.0 ? d + 1.0 : d;
      } else if (nEq == 0) {
        if (nDown == 1) {
          action = 2;
          value = d;
          blockRow = lastDown;
        } else if (nUp == 1) {
          action = 2;
          value = d + 1.0;
          blockRow = lastUp;
        } else {
          action = 3;
        }
      } else if (nEqc == nEq) {
        action = 3;
      } else if (nEq == 1 && nEqc == 0 && (nUp == 0 || nDown == 0)) {
        // A skipped column stays in the list and is looked at again in the next pass, when other
        // moves may have changed the residuals. The last case instead gives up the rest of this
        // pass.
        action = 0;
      } else if (nEq - nEqc == 1 && (nDown <= 10 || nUp <= 10) && count <= 10) {
        action = 0;
      } else {
        endPass = true;
        break;
      }
      bool leaves = false;
      if (action == 1) {
        move(j, value);
        leaves = true;
      } else if (action == 2) {
        // One-row repair of the blocking row by a direction column moved to its bound.
        double aij = 0.0;
        rnd_for_col(ctx, j, [&](int i, double a) {
          if (i == blockRow) aij = a;
        });
        const double rr = r[blockRow] + aij * (x[j] - value);
        const int sb = rnd_sense(ctx, blockRow);
        const double sgb = rnd_sign(ctx, blockRow);
        int kbest = -1;
        double kval = 0.0;
        for (const BbEntry &e : rnd_row(ctx, blockRow)) {
          const int k = e.index;
          if (k < 0 || k == j || e.value == 0.0) continue;
          const int cls = rnd_col_class(ctx, k);
          double b;
          if (cls == 4 && x[k] < rnd_ub(ctx, k) - t2) b = rnd_ub(ctx, k);
          else if (cls == 3 && x[k] > rnd_lb(ctx, k) + t2) b = rnd_lb(ctx, k);
          else continue;
          if (std::fabs(b) >= 1e30) b = x[k] + rr / e.value;  // unbounded: move just enough
          // The bound b only tests whether the column can move far enough to satisfy the row. The
          // actual move u is just large enough, and the first column that passes is taken, not the
          // best one.
          const double qv = rr + e.value * (x[k] - b);
          if (!((sb == 1 && qv > -t) || (sb == -1 && qv < t))) continue;
          double u = x[k] + rr / e.value;
          if (sgb * e.value > 0.0) {
            u = std::min(u, x[k]);
            // Integers are rounded further in the direction of the repair, so the row stays
            // satisfied. With residual -3, coefficient 2 and x = 4 in a row of sign 1, u = 2.5
            // becomes 2 and leaves a residual of 1.
            if (rnd_is_int(ctx, k) && u < x[k]) u = std::max(rnd_floor(u), std::trunc(rnd_lb(ctx, k)));
          } else {
            u = std::max(u, x[k]);
            if (rnd_is_int(ctx, k) && u > x[k]) u = std::min(rnd_ceil(u), std::trunc(rnd_ub(ctx, k)));
          }
          kbest = k;
          kval = u;
          break;
        }
        // Both moves are made together or not at all, so without a repairing column j keeps its
        // fractional value.
        if (kbest >= 0) {
          move(j, value);
          move(kbest, kval);
          leaves = true;
        }
      } else if (action == 3) {
        const int dirs = rnd_rounding_directions(ctx, j, x, r);
        if (dirs != 0) {
          double v;
          if (dirs & 2) v = std::min(d + 1.0, rnd_ub(ctx, j));
          else v = d + 1.0 > rnd_ub(ctx, j) ? rnd_ub(ctx, j) - 1.0 : d;
          rnd_move_column(j, v, ctx, x, r, obj);
          if (rnd_col_flags(ctx, j) & 16u) *coneChanged = 1;
          std::vector<int> rows;
          rnd_for_col(ctx, j, [&](int i, double) {
            const int s = rnd_sense(ctx, i);
            if (s == BB_SENSE_N) return;
            if ((s == 0 && std::fabs(r[i]) >= t2) || (s != 0 && rnd_sign(ctx, i) * r[i] < -t2))
              rows.push_back(i);
          });
          for (int i : rows)
            if (rnd_fix_violated_row(ctx, i, nullptr, x, r, obj, t2) <= 0) return 0;
          leaves = true;
        }
      }
      if (leaves) {
        // The last entry takes the free place and p does not advance, so that entry is examined
        // next.
        list[p] = list[count - 1];
        --count;
        progress = true;
      } else {
        ++p;
      }
    }
    // Each further pass needs at least one column to have left the list, which bounds the number
    // of passes by its length.
    if (!progress || count == 0) break;
  }
  return 0;
}

}  // namespace

// Returns 1 when the list was emptied, 0 when columns remain or the buffer is too small, and -1
// when phase 1 or 2 failed, with *count then left as it was. row_mark and col_mark must be zero on
// entry, as zero is read as untouched and unlisted. x, r and *obj are changed in place and not
// restored on failure.
int rnd_round_by_rows(BnbContext *ctx, double *x, double *r, double *obj, int *list, int *count,
                      int cap, const int *repairCol, int *coneChanged) {
  *coneChanged = 0;
  const int m = rnd_nrows(ctx);
  if (m + *count > cap) return 0;
  ByRows B{ctx, x, r, obj, list, *count, cap, repairCol, coneChanged, nullptr, 0, {}, 0.0, 0.0};
  B.t = ctx->feas_tol;
  B.t2 = std::max(B.t, 1e-6);
  const int count0 = *count;
  B.touched = list + count0;
  int *rm = ctx->row_mark;
  // Phase 0.
  bool anyCone = false, oneHome = true;
  int nOther = 0;
  try {
    B.other.reserve(static_cast<size_t>(std::min(m, 4 * count0 + 16)));
  } catch (...) {
    return 0;
  }
  for (int q = 0; q < count0; ++q) {
    const int j = list[q];
    if (rnd_col_flags(ctx, j) & 16u) anyCone = true;
    int homes = 0;
    rnd_for_col(ctx, j, [&](int i, double) {
      const int s = rnd_sense(ctx, i);
      if (s == BB_SENSE_N) return;
      const int rc = rnd_row_class(ctx, i);
      if (home_class(rc)) ++homes;
      if (rm[i] == 0) {
        // A class 1 row counts as set-like only as an equality or through its flag; as a plain
        // inequality it is one of the rows phase 1 works on and cannot serve as a home.
        const bool setLike = (s == 0 && home_class(rc)) || (rnd_row_flags(ctx, i) & 0x2000u) ||
                             rc == 15 || rc == 3;
        B.touched[B.nt++] = i;
        B.other.push_back(setLike ? 0 : 1);
        if (!setLike) ++nOther;
      }
      rm[i] += 1;
    });
    // Phase 1 stores a single home per column, so a column in two such rows turns that phase off.
    if (homes > 1) oneHome = false;
  }
  // Phase 1.
  if (nOther >= 1 && nOther <= 10 && oneHome && !anyCone && m + 6 * count0 < cap) {
    const int res = B.phase1(nOther);
    if (res < 0) return -1;
    if (res > 0) {
      *count = 0;
      return 1;
    }
  }
  // Phase 2.
  if (B.count >= 3 && m + 6 * count0 < cap && !anyCone &&
      (B.count <= 20 || (ctx->cut_node_depth == 0 && B.count <= 100))) {
    const int res = B.phase2(count0);
    if (res < 0) return -1;
    if (res > 0 || B.count == 0) {
      B.clear_touched();
      *count = 0;
      return 1;
    }
  }
  // Phase 3.
  if (B.count > 0) B.phase3();
  B.clear_touched();
  *count = B.count;
  return B.count == 0 ? 1 : 0;
}
