// Variable-bound records from the pairs that the column classification flagged
// (binary 0x4000, switched column 0x2000), their recheck, and the release of the list.
#include "mip/prop/vub_records.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "runtime/mem.h"

namespace {

// Turns pairs of variable-bound rows that share a binary and one other column into records, and
// later tells whether a record still holds. The collector resets the count, the row marks and the
// used array, fills in missing bounds, and then gathers, for each binary flagged as a switch, the
// rows that bound another column from above and below. A matching pair becomes one record, and
// flags on its rows and column are set only once the record is stored. The recheck reads the
// current rows again and refreshes the value. The list must start zeroed, because its capacity and
// map pointer decide whether storage is reused.
constexpr unsigned kVubRow = 0x400;

// One row of the current binary that may form half of a record. The value is filled in only for
// lower rows; upper rows carry 0.
struct Cand {
  int col, row;
  double value;
};

// Appends a record; false when the array could not grow (the list stays as it was).
bool append(VubList *list, const VubRecord &r) {
  if (list->count >= list->capacity) {
    const int cap = list->capacity + 1000;
    char *p = reinterpret_cast<char *>(list->records);
    if (mem_realloc_chars(&p, static_cast<mem_count_t>(cap) * sizeof(VubRecord), MEM_HERE) != 0)
      return false;
    list->records = reinterpret_cast<VubRecord *>(p);
    list->capacity = cap;
  }
  list->records[list->count] = r;
  list->count += 1;
  // The count is already raised here, so the map holds index + 1 and 0 stays free for "no record".
  // A binary that switches several columns maps to its latest record.
  list->recordOf[r.binary] = list->count;
  list->recordOf[r.column] = list->count;
  return true;
}

// The other column of a two-column row and both coefficients in 'L' form.
int other_of(const BbLpData *d, int r, int b, double *wb, double *wo) {
  // Multiplying by the sense (1 for 'L', -1 for 'G') gives one sign convention: x - 2y >= 0 yields
  // -1 for x and 2 for y. Only the first nonzero column besides b is taken, and -1 means there is
  // none.
  const int s = d->rowSense[r];
  int o = -1;
  *wb = *wo = 0.0;
  for (const BbEntry &e : d->rowMatrix[r]) {
    if (e.value == 0.0) continue;
    if (e.index == b) *wb = s * e.value;
    else if (o < 0) {
      o = e.index;
      *wo = s * e.value;
    }
  }
  return o;
}

}  // namespace

void prop_vub_list_free(VubList *list) {
  if (!list) return;
  if (list->capacity) {
    char *p = reinterpret_cast<char *>(list->records);
    mem_free(&p);
  }
  mem_free(&list->recordOf);
  // With capacity and pointers zeroed, the collector can fill the list again as a new one.
  std::memset(static_cast<void *>(list), 0, sizeof *list);
}

int prop_collect_vub_rows(KXmodel model, BbLpData *d, BbIpData *ip, double *lower,
                          double *upper, double *rhs, VubList *list, int *used) {
  const int n = d->nCols, m = d->nRows;
  const double zt = d->coefTol;
  list->count = 0;
  for (int j = 0; j < n; ++j) used[j] = 0;
  for (int i = 0; i < m; ++i) d->rowFlags[i] &= ~kVubRow;
  std::vector<double> lo, up, b;
  // A caller may pass some arrays and leave others null; only the null ones are replaced. The
  // local vectors own the fetched data, so the replaced pointers hold only until this function
  // returns.
  if (!lower || !upper || !rhs) {
    if (!model) {
      lower = lower ? lower : d->lower.data();
      upper = upper ? upper : d->upper.data();
      rhs = rhs ? rhs : d->rhs.data();
    } else {
      lo.assign(static_cast<size_t>(n) + 1, 0.0);
      up.assign(static_cast<size_t>(n) + 1, 0.0);
      b.assign(static_cast<size_t>(m) + 1, 0.0);
      if (KXgetLPData(model, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr, nullptr,
                      nullptr, nullptr, lo.data(), up.data()) != 0)
        return 0;
      if (!lower) lower = lo.data();
      if (!upper) upper = up.data();
      if (!rhs) rhs = b.data();
    }
  }
  auto integer = [&](int j) { return ip->colToInt && ip->colToInt[j] >= 0; };
  // The lower bound is not tested here; both users of this test check separately that it is 0.
  auto binaryLike = [&](int j) { return integer(j) && upper[j] == 1.0; };
  int want = 0;
  // This count sizes the record array and ends the work early when no column qualifies. It is not
  // an upper limit, since the objective case below does not ask for the switched flag; append
  // grows the array if needed.
  for (int j = 0; j < n; ++j)
    if ((d->colFlags[j] & COLF_SWITCHED) && lower[j] == 0.0 && !binaryLike(j)) ++want;
  if (want == 0) return 0;
  const long long mapLen = static_cast<long long>(n) + d->extraCols + 1;
  if (list->recordOf) {
    // A map kept from an earlier call is cleared over the current length, so it must have been
    // allocated at least that long.
    for (long long t = 0; t < mapLen; ++t) list->recordOf[t] = 0;
  } else if (mem_calloc_ints(&list->recordOf, static_cast<mem_count_t>(mapLen), MEM_HERE) != 0) {
    return 0;
  }
  // The count is already 0, so the old records can be dropped without copying.
  if (want > list->capacity) {
    if (list->capacity) {
      char *p = reinterpret_cast<char *>(list->records);
      mem_free(&p);
    }
    list->records = nullptr;
    list->capacity = 0;
    char *p = nullptr;
    if (mem_calloc_chars(&p, static_cast<mem_count_t>(want) * sizeof(VubRecord), MEM_HERE) != 0)
      return 0;
    list->records = reinterpret_cast<VubRecord *>(p);
    list->capacity = want;
  }
  const double *cost = model && model->padC ? model->padC : nullptr;
  for (int t = 0; t < ip->nIntCols; ++t) {
    const int bcol = ip->intCols[t];
    if (!(d->colFlags[bcol] & COLF_SWITCH_BINARY) || lower[bcol] != 0.0 || upper[bcol] != 1.0)
      continue;
    std::vector<Cand> ups, lows;
    int terms = 0;
    prop_for_column(d, bcol, [&](int r, double a) {
      // Counted before the class and sense filters, so terms == 1 later means that the binary has
      // a nonzero entry in one row only.
      if (a != 0.0) ++terms;
      if (a == 0.0 || d->rowClass[r] != ROWCLASS_VARBOUND) return;
      const int s = d->rowSense[r];
      // The right-hand side must be 0 for y = 0 to switch the column off: x - 10y <= 3 would still
      // allow x up to 3.
      if ((s != 1 && s != -1) || !(std::fabs(rhs[r]) < zt)) return;
      double wb, wo;
      const int o = other_of(d, r, bcol, &wb, &wo);
      if (o < 0 || lower[o] == upper[o] || lower[o] != 0.0 || binaryLike(o) || used[o]) return;
      if (!(wo * wb < 0.0)) return;
      // In 'L' form, x - 10y <= 0 has a negative binary coefficient and bounds x from above. 2y -
      // x <= 0 has a positive one and gives x >= 2y, stored as -2 / -1 = 2.
      if (wb < 0.0) {
        if (ups.size() < 10) ups.push_back({o, r, 0.0});
      } else if (lows.size() < 10) {
        lows.push_back({o, r, -wb / wo});
      }
    });
    const double cb = cost ? d->objSign * cost[bcol] : 0.0;
    // A binary with a cost whose only row is x <= U y is worth setting to 1 only when x is
    // positive, and an integer x is then at least 1. Both row numbers stay -1, so prop_is_vub_pair
    // answers 0 for such a record and the coefficient strengthening skips it.
    if (ups.size() == 1 && terms == 1 && integer(ups[0].col) && lower[ups[0].col] == 0.0 &&
        cb > zt) {
      const int o = ups[0].col;
      if (!used[o]) {
        if (!append(list, {bcol, o, -1, -1, 1.0})) return list->count;
        d->colFlags[o] |= COLF_SWITCHED;
        used[o] = 1;
      }
      continue;
    }
    for (const Cand &u : ups) {
      if (lows.empty()) break;
      for (size_t q = 0; q < lows.size(); ++q) {
        if (lows[q].col != u.col) continue;
        // The copy must be taken before the last candidate overwrites this slot, or the record
        // would name the wrong lower row.
        const Cand l = lows[q];
        lows[q] = lows.back();
        lows.pop_back();
        // A column already served, perhaps by another binary, gets no second record.
        if (!used[u.col]) {
          if (!append(list, {bcol, u.col, l.row, u.row, l.value})) return list->count;
          d->colFlags[u.col] |= COLF_SWITCHED;
          used[u.col] = 1;
          d->rowFlags[l.row] |= kVubRow;
          d->rowFlags[u.row] |= kVubRow;
        }
        break;
      }
    }
  }
  return list->count;
}

// Checks the cheap conditions on counts and bounds first, then the upper row and the lower row.
// The stored value changes only when every test passes.
int prop_is_vub_pair(int index, BbLpData *d, BbIpData *ip, double *lower, double *upper,
                     double *rhs, VubList *list, int *colCount) {
  if (!list || index < 0 || index >= list->count) return 0;
  VubRecord &rec = list->records[index];
  const int b = rec.binary, o = rec.column;
  if (!rhs) rhs = d->rhs.data();
  if (!lower) lower = d->lower.data();
  if (!upper) upper = d->upper.data();
  if (colCount && (colCount[b] < 2 || colCount[o] < 2)) return 0;
  const bool bInt = ip->colToInt && ip->colToInt[b] >= 0;
  const bool oBin = ip->colToInt && ip->colToInt[o] >= 0 && upper[o] == 1.0 && lower[o] == 0.0;
  if (!bInt || lower[b] != 0.0 || upper[b] != 1.0) return 0;
  if (lower[o] == upper[o] || lower[o] != 0.0 || oBin) return 0;
  const double zt = d->coefTol;
  double lowAb = 0.0, lowAo = 0.0;
  for (int which = 0; which < 2; ++which) {
    const int r = which == 0 ? rec.upperRow : rec.lowerRow;
    if (r < 0 || r >= d->nRows || (d->rowFlags[r] & ROWF_REMOVED)) return 0;
    const int s = d->rowSense[r];
    if ((s != 1 && s != -1) || d->termCount[r] != 3 || !(std::fabs(rhs[r]) <= zt)) return 0;
    double ab = 0.0, ao = 0.0;
    for (const BbEntry &e : d->rowMatrix[r]) {
      if (e.value == 0.0) continue;
      if (e.index == b) ab = e.value;
      if (e.index == o) ao = e.value;
    }
    if (ab == 0.0 || ao == 0.0) return 0;
    // Signs are compared in 'L' form: the upper row needs the binary negative and the column
    // positive, the lower row the reverse. Zeros were excluded just above.
    if (which == 0 && !(s * ab <= 0.0 && s * ao >= 0.0)) return 0;
    if (which == 1 && !(s * ab >= 0.0 && s * ao <= 0.0)) return 0;
    if (which == 1) {
      lowAb = ab;
      lowAo = ao;
    }
  }
  // The sense cancels in the quotient, so the raw coefficients suffice: x - 2y >= 0 gives -(-2) /
  // 1 = 2.
  rec.value = -lowAb / lowAo;
  return 1;
}
