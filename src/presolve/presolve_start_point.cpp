// Start-point mapping: the undo stack is walked down once to find where every record
// ends, then replayed from the oldest record to the newest, applying to the point what
// each record did to the columns (slacks appended, parallel columns merged, columns
// renumbered).
#include "presolve/presolve_start_point.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/nlp_eval.h"

#include "presolve/presolve_ctx.h"
#include "presolve/presolve_unwind.h"

// Records are read from the top down: the type is the last int and the counts sit at fixed
// distances below it, so no start index is needed. The lengths must agree with what the push
// functions reserve, since a wrong length shifts every older record.
bool pre_record_lengths(const int *s, int pos, int *ni, int *nr) {
  if (pos < 1) return false;
  const int type = s[pos - 1];
  // An offset below the stack's bottom gives -1, which the count checks then reject as a negative
  // count.
  auto at = [&](int back) { return pos - back >= 0 ? s[pos - back] : -1; };
  switch (type) {
    case LPU_ROW_REMOVED: *ni = 2; *nr = 0; break;
    case LPU_COL_FIXED: {
      if (pos < 6) return false;
      // The count may be stored complemented as a flag, so both forms must give the same length: a
      // slot holding -4 means k = 3, hence 9 ints and 7 reals.
      const int kp = s[pos - 4], k = kp < 0 ? ~kp : kp;
      *ni = k + 6;
      *nr = k + 4;
      break;
    }
    case LPU_COL_FROM_ROW: {
      if (pos < 6) return false;
      const int nrow = s[pos - 6], nj = s[pos - 5], k = s[pos - 3];
      if (nrow < 0 || nj < 1) return false;
      int nk = 0;
      // The nk slot exists only when a second column k was recorded, so the seventh int from the
      // top is read only then. Like nj, nk is one more than the entries listed; for the ints that
      // extra one pays for the nk slot itself.
      if (k >= 0) {
        if (pos < 7 || (nk = s[pos - 7]) < 1) return false;
      }
      *ni = nrow + (nj - 1) + (k >= 0 ? nk : 0) + 6;
      *nr = nrow + (nj - 1) + (k >= 0 ? nk + 2 : 0) + 4;
      break;
    }
    case LPU_COL_MAP:
    case LPU_ROW_MAP: {
      const int cnt = at(2);
      if (cnt < 0) return false;
      *ni = cnt + 2;
      *nr = 0;
      break;
    }
    case LPU_COLS_MERGED: *ni = 3; *nr = 6; break;
    case LPU_ROW_DROPPED: {
      if (pos < 4) return false;
      const int k1 = s[pos - 4], r2 = s[pos - 3];
      int k2 = 0;
      if (k1 < 0 || (r2 >= 0 && (k2 = at(5)) < 0)) return false;
      // A forcing row shares this type but stores two reals per column, coefficient and side, and
      // has no partner entries or k2 slot.
      if (forcing_marker(r2)) {
        *ni = k1 + 4;
        *nr = 2 * k1;
        break;
      }
      *ni = k1 + (r2 >= 0 ? k2 + 1 : 0) + 4;
      *nr = k1 + (r2 >= 0 ? k2 : 0);
      break;
    }
    case LPU_ROWS_MERGED: {
      const int n = at(5);
      if (n < 0) return false;
      *ni = n + 5;
      *nr = 1;
      break;
    }
    case LPU_SLACK_ADDED: *ni = 4; *nr = 0; break;
    case LPU_SLACK_REMOVED: *ni = 4; *nr = 2; break;
    case LPU_NL_SUBST: {
      if (pos < 6) return false;
      const int kr = s[pos - 6], kc = s[pos - 5];
      if (kr < 0 || kc < 1) return false;
      *ni = kr + (kc - 1) + 6;
      *nr = kr + (kc - 1) + 5;
      break;
    }
    default: return false;
  }
  // A record longer than what lies below pos would start under the stack's bottom; rejecting it
  // keeps the caller's pos from going negative.
  return *ni <= pos;
}

int pre_map_start_point(const PresolveRecord *rec, double *xOut, const double *x0,
                        const double *rowSlack, int *intWork, int intWorkLen, double *realWork,
                        int *countOut) {
  const int n = rec->nCols, total = rec->nCols + rec->slackCount;
  // The working point is indexed by the full model's columns followed by the slack columns, which
  // stay zero until their own record is replayed.
  double *x = realWork;
  for (int j = 0; j < n; ++j) x[j] = x0[j];
  for (int j = n; j < total; ++j) x[j] = 0.0;
  // Walk down: the end position of every record, newest first.
  int count = 0, pos = rec->intTop, realsBelow = rec->realTop;
  while (pos > 0) {
    int ni = 0, nr = 0;
    // A record that cannot be read leaves the point unmapped: stepping over it would
    // replay the wrong records.
    if (!pre_record_lengths(rec->intStack, pos, &ni, &nr)) {
      *countOut = count;
      return 0;
    }
    if (count >= intWorkLen) {
      *countOut = count;
      return 0;
    }
    intWork[count++] = pos;
    pos -= ni;
    realsBelow -= nr;
  }
  *countOut = count;
  // The records claim more reals than the stack holds, so no real could be matched to its record.
  if (realsBelow < 0) return 0;
  // Replay from the oldest record.
  const int *s = rec->intStack;
  const double *reals = rec->realStack;
  // The replay starts at the real position the downward walk ended on and runs upward, so an older
  // slack or merge has taken effect before a newer record reads the column.
  int rpos = realsBelow, prevType = -1;
  bool mapped = false;
  for (int t = count - 1; t >= 0; --t) {
    const int end = intWork[t], type = s[end - 1];
    int ni = 0, nr = 0;
    if (!pre_record_lengths(s, end, &ni, &nr)) {
      std::printf("\n 333 fault in genpre stack stack_num=%d ostack_num=%d ", type, prevType);
      std::printf("\n nidata=%d nrdata=%d", end, rpos);
      prevType = type;
      continue;
    }
    // Advancing first makes rpos the end of this record's reals, so they are addressed backwards
    // from it. Every type must pass here, even those that leave the point alone, or later records
    // would read the wrong reals.
    rpos += nr;
    if (type == LPU_SLACK_ADDED) {
      const int sense = s[end - 4], row = s[end - 3], col = s[end - 2];
      // With b = 10 and activity 7 the slack is 3, stored as 3 for a nonnegative sense and as -3
      // otherwise. An index out of range leaves the point unchanged.
      if (row >= 0 && row < rec->nRows && col >= 0 && col < total)
        x[col] = sense >= 0 ? rowSlack[row] : -rowSlack[row];
    } else if (type == LPU_COLS_MERGED) {
      const int j1 = s[end - 3], j2 = s[end - 2];
      // The kept column takes the combined value: with factor 2, x[j1] = 3 and x[j2] = 1 it
      // becomes 7.
      if (j1 >= 0 && j1 < total && j2 >= 0 && j2 < total) x[j2] += reals[rpos - 1] * x[j1];
    } else if (type == LPU_COL_MAP) {
      const int cnt = s[end - 2];
      // The map lies directly under its count; entry k names the column of the extended point,
      // slacks included, that supplies reduced column k.
      const int *map = s + end - 2 - cnt;
      for (int k = 0; k < cnt && k < rec->nReducedCols; ++k)
        if (map[k] >= 0 && map[k] < total) xOut[k] = x[map[k]];
      mapped = true;
    }
    prevType = type;
  }
  if (!mapped) {
    // Without a column map the reduced model has the full model's columns.
    if (rec->nReducedCols != n) return 0;
    for (int j = 0; j < n; ++j) xOut[j] = x[j];
  }
  return 1;
}

bool pre_map_model_start_point(KXmodel model, const PresolveRecord *rec, const double *x0,
                               double *xOut) {
  try {
    // The minimum size of one keeps the buffer pointers usable for a model without rows or
    // columns.
    std::vector<double> rowSlack(static_cast<std::size_t>(std::max(model->nCons, 1)));
    int failures = 0;
    if (nlp_constraint_values(model, x0, rowSlack.data(), &failures, 0, 0) != 0) return false;
    // The shortest record takes two ints, so at most intTop / 2 positions are written: intTop = 7
    // allows three records and gets room for five.
    const int walk = (rec->intTop + 2) / 2 + 1;
    std::vector<int> ends(static_cast<std::size_t>(walk));
    std::vector<double> work(static_cast<std::size_t>(std::max(rec->nCols + rec->slackCount, 1)));
    int count = 0;
    return pre_map_start_point(rec, xOut, x0, rowSlack.data(), ends.data(), walk, work.data(),
                               &count) != 0;
  } catch (const std::bad_alloc &) {
    return false;
  }
}
