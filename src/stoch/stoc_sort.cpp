// Sorts and comparisons of the stochastic code: index arrays sorted by int or double
// keys with companion arrays carried along.
#include "stoch/stoc_sort.h"

#include <type_traits>
#include <utility>

#include "stoch/stoc_events.h"

// Sorts index arrays in place, ascending by int or double keys, carrying companion arrays along,
// and supplies two comparators for qsort and bsearch. The exported sorts are thin wrappers over
// two engines: range_sort, which recurses over inclusive bounds lo..hi, and stack_sort, which
// takes a count and keeps its open ranges in a fixed local array. Neither engine preserves the
// order of entries with equal keys.
int sp_cmp_double(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  if (x > y) return 1;
  if (y > x) return -1;
  return 0;
}

int sp_cmp_event_stage(const void *a, const void *b) {
  return static_cast<const StocEvent *>(a)->stage - static_cast<const StocEvent *>(b)->stage;
}

namespace {

// No companion array.
struct NoComp {};

template <typename C>
inline void swap_at(C *comp, int i, int j) {
  std::swap(comp[i], comp[j]);
}
// Being a non-template, this overload wins over the template for NoComp, so the null companion
// pointer that sp_isort_int passes is not dereferenced.
inline void swap_at(NoComp *, int, int) {}

// Recursive sort: middle element as pivot, moved to lo; recursion into the left part
// only.  before(i, lo) tells whether element i orders strictly before element lo.
template <typename Swap, typename Before>
void range_sort(int lo, int hi, Swap swp, Before before) {
  // During the scan lo+1..last hold entries before the pivot and last+1..i-1 the rest, so the swap
  // of lo and last puts the pivot in its final place. Keys 3 1 2: the middle 1 moves to lo,
  // nothing is smaller, and the loop goes on with 3 2. An empty range, such as hi = lo - 1,
  // returns at once.
  while (lo < hi) {
    swp(lo, (lo + hi) / 2);
    int last = lo;
    for (int i = lo + 1; i <= hi; ++i)
      if (before(i, lo)) swp(++last, i);
    swp(lo, last);
    range_sort(lo, last - 1, swp, before);
    lo = last + 1;
  }
}

// range_sort by one key with one companion array.
template <typename C, typename K>
void keyed_range_sort(C *comp, K *key, int lo, int hi) {
  range_sort(
      lo, hi,
      [&](int i, int j) {
        std::swap(comp[i], comp[j]);
        std::swap(key[i], key[j]);
      },
      [&](int i, int l) { return key[i] < key[l]; });
}

constexpr int kStackRanges = 300;

// Non-recursive sort with a hole partition around the first entry of each range.
template <typename K, typename C>
void stack_sort(K *key, C *comp, int n, int *maxDepth) {
  int depthSeen = 0;
  if (n >= 2) {
    int beg[kStackRanges], end[kStackRanges];
    int top = 0;
    beg[0] = 0;
    end[0] = n;
    depthSeen = 1;
    while (top >= 0) {
      const int b = beg[top], e = end[top];
      if (e - b < 2) {
        --top;
        continue;
      }
      const K p = key[b];
      C pc{};
      if constexpr (!std::is_same<C, NoComp>::value) pc = comp[b];
      int i = b, j = e - 1;
      // The saved pivot leaves a hole that alternates between i and j, so each move is one copy
      // instead of a swap. Keys 3 5 1 with pivot 3: 1 goes to slot 0, 5 to slot 2, and 3 fills
      // slot 1 where i and j meet.
      while (i < j) {
        while (i < j && !(key[j] < p)) --j;
        if (i < j) {
          key[i] = key[j];
          if constexpr (!std::is_same<C, NoComp>::value) comp[i] = comp[j];
          ++i;
        }
        while (i < j && !(key[i] > p)) ++i;
        if (i < j) {
          key[j] = key[i];
          if constexpr (!std::is_same<C, NoComp>::value) comp[j] = comp[i];
          --j;
        }
      }
      key[i] = p;
      if constexpr (!std::is_same<C, NoComp>::value) comp[i] = pc;
      const int m = i;
      end[top] = m;
      if (top + 1 >= kStackRanges) {
        // Cannot happen with the shorter range first; finish this range plainly.
        for (int a = m + 2; a < e; ++a)
          for (int c = a; c > m + 1 && key[c] < key[c - 1]; --c) {
            std::swap(key[c], key[c - 1]);
            swap_at(comp, c, c - 1);
          }
        continue;
      }
      ++top;
      beg[top] = m + 1;
      end[top] = e;
      // The shorter part goes on top and is at most half of the range just split, so slot k holds
      // at most n / 2^k entries. With an int count that needs no more than 31 slots.
      if (end[top] - beg[top] > end[top - 1] - beg[top - 1]) {
        std::swap(beg[top], beg[top - 1]);
        std::swap(end[top], end[top - 1]);
      }
      if (top + 1 > depthSeen) depthSeen = top + 1;
    }
  }
  if (maxDepth) *maxDepth = depthSeen;
}

}  // namespace

// key2 decides between equal keys: (2,5) and (2,1) end up as (2,1), (2,5).
void sp_qsort_ikey_i_p(std::int64_t *comp, int *key, int *key2, int lo, int hi) {
  range_sort(
      lo, hi,
      [&](int i, int j) {
        std::swap(comp[i], comp[j]);
        std::swap(key[i], key[j]);
        std::swap(key2[i], key2[j]);
      },
      [&](int i, int l) { return key[i] < key[l] || (key[i] == key[l] && key2[i] < key2[l]); });
}

void sp_qsort_int_by_dkey(int *comp, double *key, int lo, int hi) { keyed_range_sort(comp, key, lo, hi); }
void sp_qsort_ikey_p(std::int64_t *comp, int *key, int lo, int hi) { keyed_range_sort(comp, key, lo, hi); }
void sp_qsort_ikey_i(int *comp, int *key, int lo, int hi) { keyed_range_sort(comp, key, lo, hi); }
void sp_qsort_p_by_dkey(std::int64_t *comp, double *key, int lo, int hi) {
  keyed_range_sort(comp, key, lo, hi);
}

void sp_isort_int(int *key, int n, int *maxDepth) {
  stack_sort(key, static_cast<NoComp *>(nullptr), n, maxDepth);
}
void sp_isort_ikey_i(int *comp, int *key, int n, int *maxDepth) { stack_sort(key, comp, n, maxDepth); }
void sp_isort_dkey_p(std::int64_t *comp, double *key, int n, int *maxDepth) {
  stack_sort(key, comp, n, maxDepth);
}
void sp_isort_dkey_i(int *comp, double *key, int n, int *maxDepth) { stack_sort(key, comp, n, maxDepth); }
void sp_isort_ikey_p(std::int64_t *comp, int *key, int n, int *maxDepth) {
  stack_sort(key, comp, n, maxDepth);
}
void sp_isort_ikey_p2(std::int64_t *comp, int *key, int, int n) { stack_sort(key, comp, n, nullptr); }

// Equal neighbours pass in both directions: 3 3 1 gives 1 for flag 0 and 0 for any other flag.
int sp_is_sorted(const int *a, int n, int flag) {
  if (n < 2) return 1;
  for (int i = 0; i + 1 < n; ++i) {
    if (flag == 0 && a[i] < a[i + 1]) return 0;
    if (flag != 0 && a[i] > a[i + 1]) return 0;
  }
  return 1;
}
