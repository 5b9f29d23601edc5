// The integer-column record: build, free, and the integrality tests on a point.
#include "mip/prop/bb_ipdata.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "runtime/mem.h"

namespace {

// Integer bound from a double bound, within intTol of an integer rounded to it,
// otherwise rounded inward; *offGrid when the result differs from the bound by more
// than tol.
int int_lower(double l, double intTol, double tol, int *offGrid) {
  // Written as a negated comparison, so that a NaN bound also becomes infinite and never reaches
  // the int cast.
  if (!(l > -2147483647.0)) return BB_INT_MINUS_INF;
  // Truncation goes toward zero, so a positive bound may land below l and is then moved up. With
  // intTol = 1e-6, 2.3 truncates to 2 and becomes 3, 2.9999999 gives 3 at once, and -2.3 gives -2,
  // which is already inward.
  double t = std::trunc(l < 0.0 ? l - intTol : l + intTol);
  if (l - 10.0 * intTol > t) t += 1.0;
  // The flag is set and never cleared, so one variable can collect the result over many bounds.
  if (std::fabs(t - l) > tol) *offGrid = 1;
  return static_cast<int>(t);
}

// Mirrors int_lower: here a negative bound is the one that truncation moves outward, so -2.3 gives
// -2 and is then lowered to -3, while 2.7 gives 2.
int int_upper(double u, double intTol, double tol, int *offGrid) {
  if (!(u < 2147483646.0)) return BB_INT_PLUS_INF;
  double t = std::trunc(u < 0.0 ? u - intTol : u + intTol);
  if (t > u + 10.0 * intTol) t -= 1.0;
  if (std::fabs(t - u) > tol) *offGrid = 1;
  return static_cast<int>(t);
}

bool lower_finite(int lo) { return lo > -2147483647; }
bool upper_finite(int up) { return up < 2147483646; }

// Distance of v from the nearest integer.
double int_distance(double v) {
  // Values beyond the int range count as integral. The sign does not matter: -3.9 leaves 0.9 and
  // so lies 0.1 from an integer.
  const double f = std::fabs(v) <= 2147483646.0 ? std::fabs(v - std::trunc(v)) : 0.0;
  return std::fmin(f, 1.0 - f);
}

// Distance of slot k's value v (column j) from integrality; below the semicontinuous
// lower bound sc > 1 of a semicontinuous integer column it is measured in units of sc.
double slot_distance(const BbIpData *ip, int k, int j, double v) {
  if (ip->semicontLower && ip->intColFlags && !(ip->intColFlags[j] & BB_COLF_NO_SEMICONT)) {
    const double sc = ip->semicontLower[k];
    if (sc > 1.0 && v < sc) {
      // Only 0 and sc itself have distance 0 in this range. With sc = 5 the value 4 gives 0.2,
      // although it is a whole number, and 2.5 gives the largest distance, 0.5.
      const double f = (sc - v) / sc;
      return std::fmin(f, 1.0 - f);
    }
  }
  return int_distance(v);
}

// The square of the tolerance, held between 1e-16 and 1e-10: 1e-6 gives 1e-12, 1e-4 is cut to
// 1e-10 and 1e-9 is raised to 1e-16.
double tight_threshold(double absTol) {
  return std::fmax(std::fmin(absTol * absTol, 1e-10), 1e-16);
}

bool big_coef(const BbIpData *ip, int j) {
  return ip->intColFlags && (ip->intColFlags[j] & BB_COLF_BIG_COEF);
}

// The tight tolerance lets a binary of coefficient 1e8 (the big-M cap of the set and
// semicontinuous rows) carry 1e8 times the tight threshold of its row's continuous
// columns.  A binary of a larger coefficient, x <= 1e12 b of a semicontinuous column of
// upper level 1e12, is held to the same carried amount: at b = x / 1e12 the plain and
// the tight test both take b for 0 and x would sit between 0 and its lower level.
bool carries_too_much(const BbIpData *ip, int j, double d, double absTol) {
  if (!ip->bigCoefScale || !big_coef(ip, j)) return false;
  const double scale = ip->bigCoefScale[j];
  // With scale 1e12 and absTol 1e-6 the carried amount may be at most 1e8 * 1e-12 = 1e-4, so a
  // distance above 1e-16 fails.
  return scale > 1e8 && d * scale > 1e8 * tight_threshold(absTol);
}

// One failed test is enough. The relative test matters only when relTol is below absTol: with 1e-5
// and 1e-6, a distance of 5e-6 fails near 0 but passes at v = 99, where it shrinks to 5e-8.
bool fractional(const BbIpData *ip, int j, double v, double d, double absTol, double relTol) {
  return d > absTol || d / (std::fabs(v) + 1.0) > relTol ||
         (big_coef(ip, j) && d > tight_threshold(absTol)) || carries_too_much(ip, j, d, absTol);
}

// A column must pass both the absolute and the relative cutoff, each 100 times its tolerance but
// at most 1e-4. One that fails the big-coefficient tests is clear at once, however small its
// distance, and so never ends up among the marginal ones.
bool clearly_fractional(const BbIpData *ip, int j, double v, double d, double absTol,
                        double relTol) {
  return (d > std::fmin(100.0 * absTol, 1e-4) &&
          d / (std::fabs(v) + 1.0) > std::fmin(100.0 * relTol, 1e-4)) ||
         (big_coef(ip, j) && d > tight_threshold(absTol)) || carries_too_much(ip, j, d, absTol);
}

// Whole-point test shared by prop_int_feasible_total and prop_frac_violations: the
// failing columns' count and distance sum; false at the first failure when stopEarly.
void scan_point(const BbIpData *ip, const double *x, double absTol, double relTol,
                bool stopEarly, int *failed, double *sum, bool *outOfBounds) {
  *failed = 0;
  *sum = 0.0;
  *outOfBounds = false;
  for (int k = 0; k < ip->nIntCols; ++k) {
    const int j = ip->intCols[k];
    const double v = x[j];
    // The plain distance is used here, so semicontinuous lower bounds play no part in the
    // whole-point tests.
    double d = int_distance(v);
    const int lo = ip->intLower[k], up = ip->intUpper[k];
    if ((lower_finite(lo) && lo > v + absTol) || (upper_finite(up) && up < v - absTol)) {
      // A bound violation is charged the largest possible distance. The separate flag makes the
      // point fail even under a tolerance that would accept 0.5.
      d = 0.5;
      *outOfBounds = true;
    }
    if (fractional(ip, j, v, d, absTol, relTol)) {
      *failed += 1;
      *sum += d;
      if (stopEarly) return;
    }
  }
}

}  // namespace

// Each type other than 'C' counts as integer. A failed query or allocation gives -1, which callers
// must tell apart from a count of 0.
int prop_count_integers(KXmodel model) {
  int n = 0;
  if (KXgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0)
    return -1;
  try {
    std::vector<char> types(n + 1, 'C');
    if (n > 0 && KXgetVarType(model, types.data()) != 0) return -1;
    int count = 0;
    for (int j = 0; j < n; ++j) count += types[j] != 'C';
    return count;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

// A first pass counts the integer columns to size the blocks, a second fills the slots. Binaries
// take slots 0 to nBin - 1 and the other integers follow, each group in column order. The record
// owns the blocks until prop_ipdata_free. Returns 0 or an error code; bounds that had to be moved
// are reported through boundsNotIntegral and are no error.
int prop_ipdata_build(KXmodel model, const BbLpData *lpData, int withScores, int extraRows,
                      int extraInts, double tol, double intTol, BbIpData *ip, int buildAlways,
                      int *boundsNotIntegral) {
  if (!model || !lpData || !ip) return KXERR_ILLEGAL_NULL_POINTER;
  // Clears the pointers without freeing them, so a record that still owns blocks must go through
  // prop_ipdata_free first.
  std::memset(static_cast<void *>(ip), 0, sizeof *ip);
  ip->extraInts = extraInts;
  if (boundsNotIntegral) *boundsNotIntegral = 0;
  int offGrid = 0;
  const double s = lpData->objSign < 0.0 ? -1.0 : 1.0;
  int n = 0, m = 0;
  if (KXgetDimensions(model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  try {
    std::vector<char> types(n + 1, 'C');
    std::vector<double> c(n + 1), l(n + 1), u(n + 1);
    if (n > 0 && (KXgetVarType(model, types.data()) != 0 ||
                  KXgetLPData(model, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, l.data(), u.data()) != 0))
      return KXERR_INTERNAL_ERROR;
    int nInt = 0, nBin = 0;
    for (int j = 0; j < n; ++j) {
      if (types[j] == 'C') continue;
      ++nInt;
      // An integer column with bounds 0 and 1 is relabelled as binary, so that the second pass
      // puts it in the same slot group as it is counted in here.
      if (types[j] == 'B' || (l[j] == 0.0 && u[j] == 1.0)) {
        types[j] = 'B';
        ++nBin;
      }
    }
    ip->nIntCols = nInt;
    ip->nBinFirst = nBin;
    // The counts are valid after this return, but the arrays, colToInt included, are still null.
    if (nInt == 0 && !buildAlways) return 0;

    const long long x = static_cast<long long>(nInt) + (extraInts > 0 ? extraInts : 0);
    // Sized in ints: four int arrays take 4x, two double arrays 4x, two float arrays 2x, two more
    // int arrays 2x, and one byte per slot is rounded up to ints. For x = 10 that is 120 + 3 + 1 =
    // 124. The offsets below must change together with this formula.
    const long long ints = withScores ? 12 * x + (x + 3) / 4 + 1 : 4 * x + 1;
    const long long mapLen = static_cast<long long>(n) + m + (extraRows > 0 ? extraRows : 0) +
                             (extraInts > 0 ? extraInts : 0) + 1;
    if (mem_calloc_ints(&ip->intCols, static_cast<mem_count_t>(ints), MEM_HERE) != 0 ||
        mem_malloc_ints(&ip->colToInt, static_cast<mem_count_t>(mapLen), MEM_HERE) != 0) {
      prop_ipdata_free(ip);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    ip->colMapCapacity = static_cast<int>(mapLen - 1);
    ip->intLower = ip->intCols + x;
    ip->intUpper = ip->intCols + 2 * x;
    ip->fracCols = ip->intCols + 3 * x;
    if (withScores) {
      // The doubles first, at an even int offset, so that they stay aligned.
      ip->branchDblA = reinterpret_cast<double *>(ip->intCols + 4 * x);
      ip->branchDblB = ip->branchDblA + x;
      ip->costScoreA = reinterpret_cast<float *>(ip->intCols + 8 * x);
      ip->costScoreB = ip->costScoreA + x;
      ip->branchIntA = ip->intCols + 10 * x;
      ip->branchIntB = ip->intCols + 11 * x;
      ip->intColMarks = reinterpret_cast<std::uint8_t *>(ip->intCols + 12 * x);
    }
    // -1 means that an index has no integer slot; this covers continuous columns and the spare
    // tail alike.
    for (long long t = 0; t < mapLen; ++t) ip->colToInt[t] = -1;
    // Holds until a continuous column with a cost above tol is met.
    ip->contCostFree = 1;
    int nextBin = 0, nextGen = nBin;
    for (int j = 0; j < n; ++j) {
      if (types[j] == 'C') {
        if (std::fabs(c[j]) > tol) ip->contCostFree = 0;
        continue;
      }
      const int k = types[j] == 'B' ? nextBin++ : nextGen++;
      ip->intCols[k] = j;
      ip->colToInt[j] = k;
      if (std::fabs(c[j]) > tol) ip->nIntWithCost += 1;
      ip->intLower[k] = int_lower(l[j], intTol, tol, &offGrid);
      ip->intUpper[k] = int_upper(u[j], intTol, tol, &offGrid);
      // The cost takes the sign of the objective sense, and both directions start equal.
      if (withScores) ip->costScoreA[k] = ip->costScoreB[k] = static_cast<float>(s * c[j]);
    }
  } catch (const std::bad_alloc &) {
    prop_ipdata_free(ip);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (boundsNotIntegral) *boundsNotIntegral = offGrid;
  return 0;
}

// The other slot arrays point into the intCols block, so freeing that block releases them too. The
// final clearing removes those pointers and makes a second call harmless.
void prop_ipdata_free(BbIpData *ip) {
  if (!ip) return;
  mem_free(&ip->semicontLower);
  mem_free(&ip->intCols);
  mem_free(&ip->colToInt);
  std::memset(static_cast<void *>(ip), 0, sizeof *ip);
}

// Returns 1 on success and 0 on failure, the reverse of the build's convention. On failure the old
// map stays in place. With capacity 500 and need 600 the new map has 1600 entries: the first 500
// are copied and the rest are -1.
int prop_grow_cut_arrays(BbIpData *ip, int need) {
  if (need <= ip->colMapCapacity) return 1;
  const long long len = static_cast<long long>(need) + 1000;
  int *grown = nullptr;
  if (len > 0x7fffffffLL || mem_malloc_ints(&grown, static_cast<mem_count_t>(len), MEM_HERE) != 0)
    return 0;
  const int old = ip->colToInt ? ip->colMapCapacity : 0;
  if (old > 0) std::memcpy(grown, ip->colToInt, sizeof(int) * static_cast<std::size_t>(old));
  for (long long t = old; t < len; ++t) grown[t] = -1;
  mem_free(&ip->colToInt);
  ip->colToInt = grown;
  ip->colMapCapacity = static_cast<int>(len);
  return 1;
}

// Without total the scan stops at the first failing column. With it the whole point is scanned, so
// that the sum is complete.
int prop_int_feasible_total(const BbIpData *ip, const double *x, double absTol, double relTol,
                            double *total) {
  int failed = 0;
  double sum = 0.0;
  bool out = false;
  scan_point(ip, x, absTol, relTol, total == nullptr, &failed, &sum, &out);
  if (total) *total = sum;
  return failed == 0 && !out ? 1 : 0;
}

int prop_frac_violations(const BbIpData *ip, const double *x, double absTol, double relTol,
                         int *nViolations) {
  int failed = 0;
  double sum = 0.0;
  bool out = false;
  scan_point(ip, x, absTol, relTol, false, &failed, &sum, &out);
  if (nViolations) *nViolations = failed;
  return failed == 0 && !out ? 1 : 0;
}

// Despite the name this returns the number of fractional columns, so 0 means integral. Bounds are
// not looked at.
int prop_is_integral(const BbIpData *ip, const double *x, double absTol, double relTol) {
  int count = 0;
  for (int k = 0; k < ip->nIntCols; ++k) {
    const int j = ip->intCols[k];
    if (fractional(ip, j, x[j], int_distance(x[j]), absTol, relTol)) ++count;
  }
  return count;
}

// list needs room for nIntCols entries, since it is filled from both ends. Fixed columns that are
// fractional are only counted, neither listed nor part of the result.
int prop_int_infeas_count(const BbIpData *ip, const double *x, int *list, int *nMarginal,
                          int *nFixedFractional, double absTol, double relTol) {
  int front = 0, back = 0, fixedFrac = 0;
  const int cap = ip->nIntCols;
  for (int k = 0; k < ip->nIntCols; ++k) {
    const int j = ip->intCols[k];
    const double v = x[j];
    const double d = slot_distance(ip, k, j, v);
    if (!fractional(ip, j, v, d, absTol, relTol)) continue;
    if (ip->intLower[k] == ip->intUpper[k]) {
      ++fixedFrac;
      continue;
    }
    // Clearly fractional columns fill the list from the front, marginal ones from the
    // back; the back part ends up in reverse slot order.
    if (clearly_fractional(ip, j, v, d, absTol, relTol)) list[front++] = j;
    else list[cap - 1 - back++] = j;
  }
  // Closes the gap between the two parts. With six slots, clear a, b and marginal c, d, the list
  // reads a b _ _ d c and becomes a b d c. Copying upward is right because the source never lies
  // below the target.
  for (int t = 0; t < back; ++t) list[front + t] = list[cap - back + t];
  if (nMarginal) *nMarginal = back;
  if (nFixedFractional) *nFixedFractional = fixedFrac;
  return front + back;
}

// Lists the clear columns, then the marginal ones in reverse slot order, then the integral ones,
// and returns the count of the first two groups only. Columns with negative status are left out
// altogether, fixed ones are at most counted.
int prop_int_infeas_split(const BbIpData *ip, const int *colStatus, const double *x, int *list,
                          int *nMarginal, int *nIntegral, int *nFixedFractional, double absTol,
                          double relTol) {
  std::vector<int> clear, marginal, integral;
  int fixedFrac = 0;
  for (int k = 0; k < ip->nIntCols; ++k) {
    const int j = ip->intCols[k];
    if (colStatus && colStatus[j] < 0) continue;
    const double v = x[j];
    const int lo = ip->intLower[k], up = ip->intUpper[k];
    if (lo == up) {
      if (fractional(ip, j, v, int_distance(v), absTol, relTol)) ++fixedFrac;
      continue;
    }
    double d = slot_distance(ip, k, j, v);
    // The allowance grows with the bound: at a lower bound of 9 and slack 1e-5, a value is outside
    // once it is below 9 - 1e-4. It then counts as half way between integers, whatever its own
    // fraction.
    const double slack = std::fmax(std::fmax(absTol, 1e-5), relTol);
    if ((lower_finite(lo) && v < lo - (std::fabs(static_cast<double>(lo)) + 1.0) * slack) ||
        (upper_finite(up) && v > up + (std::fabs(static_cast<double>(up)) + 1.0) * slack))
      d = 0.5;
    if (!fractional(ip, j, v, d, absTol, relTol)) integral.push_back(j);
    else if (clearly_fractional(ip, j, v, d, absTol, relTol)) clear.push_back(j);
    else marginal.push_back(j);
  }
  int pos = 0;
  for (int j : clear) list[pos++] = j;
  for (auto it = marginal.rbegin(); it != marginal.rend(); ++it) list[pos++] = *it;
  for (int j : integral) list[pos++] = j;
  if (nMarginal) *nMarginal = static_cast<int>(marginal.size());
  if (nIntegral) *nIntegral = static_cast<int>(integral.size());
  if (nFixedFractional) *nFixedFractional = fixedFrac;
  return static_cast<int>(clear.size() + marginal.size());
}

// Gives each candidate the lower value of its branching pair and a fraction, and compacts the
// three arrays in place. This works because kept never passes t. Columns without an integer slot
// are dropped, as are those exactly at a bound unless keepAtBounds is set.
void prop_candidate_rounding(const BbIpData *ip, const double *x, int *nCand, int *candCols,
                             int *downValue, double *fraction, int keepAtBounds) {
  int kept = 0;
  for (int t = 0; t < *nCand; ++t) {
    const int j = candCols[t];
    const int k = ip->colToInt[j];
    if (k < 0) continue;
    const double v = x[j];
    const double lo = ip->intLower[k], up = ip->intUpper[k];
    const double tr = std::trunc(v), f = v - tr;
    double frac;
    int down;
    bool keep = true;
    if (v == up) {
      frac = 0.001;
      // At the upper bound the pair is up - 1 and up, so the down side is a real change: 5 with
      // upper bound 5 gives 4 and 0.001.
      down = static_cast<int>(up) - 1;
      keep = keepAtBounds != 0;
    } else if (v == lo) {
      frac = 0.999;
      down = static_cast<int>(lo);
      keep = keepAtBounds != 0;
    } else if (v < lo) {
      // A point outside its bounds is moved to the nearest pair within them, so 1.7 under a lower
      // bound of 2 gives 2 and 0.7. The floor of 1e-5 keeps the fraction above 0 when the value is
      // whole.
      frac = std::fmax(std::fabs(f), 1e-5);
      down = static_cast<int>(lo);
    } else if (v > up) {
      frac = std::fmax(std::fabs(f), 1e-5);
      down = static_cast<int>(up) - 1;
    } else {
      frac = f;
      down = static_cast<int>(tr);
    }
    if (!keep) continue;
    candCols[kept] = j;
    downValue[kept] = down;
    fraction[kept] = frac;
    ++kept;
  }
  *nCand = kept;
}
