// Pair lists, pattern transposes and connected components.  Every compression and
// transpose counts the entries of each output row, so that entries keep the order in
// which the input is read (see count_transpose.h).
#include "nlp/reform/sparse_pairs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kavor.h"
#include "nlp/reform/count_transpose.h"

namespace {

// After a counted fill, starts[r] has moved on to the end of row r, which is the start of row r +
// 1, so moving each value up one slot restores the starts. Starts 0 2 2 3 become 2 2 3 3 during
// the fill and 0 2 2 3 again here. The loop runs downwards so that it reads each value before
// overwriting it.
void shift_starts(int *starts, int n) {
  for (int r = n; r > 0; --r) starts[r] = starts[r - 1];
  starts[0] = 0;
}

}  // namespace

// Each pair is stored once, in the row of its smaller index, which must lie in 0..n-1. Duplicates
// stay separate entries, and a pair (v, v) becomes an entry of row v equal to v. With n = 3, the
// pairs (2,0), (1,2), (0,1) give starts 0 2 3 3 and entries 2 1 2.
void lin_triplets_to_compressed(int n, int k, const int *first, const int *second,
                                const double *values, int *outStarts, int *outIndices,
                                double *outValues) {
  if (!outStarts || n < 0) return;
  std::memset(outStarts, 0, sizeof(int) * (static_cast<size_t>(n) + 1));
  if (k <= 0 || !first || !second || !outIndices) return;
  // Counts go one slot above their row, so the running sum below turns them directly into row
  // starts.
  for (int p = 0; p < k; ++p) ++outStarts[std::min(first[p], second[p]) + 1];
  for (int r = 0; r < n; ++r) outStarts[r + 1] += outStarts[r];
  for (int p = 0; p < k; ++p) {
    const int at = outStarts[std::min(first[p], second[p])]++;
    outIndices[at] = std::max(first[p], second[p]);
    if (values && outValues) outValues[at] = values[p];
  }
  shift_starts(outStarts, n);
}

int lin_sparse_transpose_pattern(int nOut, int nIn, const int *starts, const int *indices,
                                 int *outStarts, int *outIndices, int *outSecond) {
  if (!starts || !outStarts) return KXERR_ILLEGAL_NULL_POINTER;
  // Clearing comes before the early return, so an empty input still yields valid starts and may
  // come with null index arrays.
  std::memset(outStarts, 0, sizeof(int) * (static_cast<size_t>(nOut) + 1));
  if (starts[nIn] == 0) return 0;
  if (!indices || !outIndices) return KXERR_ILLEGAL_NULL_POINTER;
  lin_count_transpose(
      nOut, nIn, [starts](int i) { return std::make_pair(starts[i], starts[i + 1]); }, indices,
      outStarts, [outIndices, outSecond](int at, int i, int) {
        outIndices[at] = i;
        if (outSecond) outSecond[at] = i;
      });
  return 0;
}

int lin_sparse_transpose_beglen_pos(int nOut, int nIn, const int *starts, const int *lengths,
                                    const int *indices, int *outStarts, int *outIndices,
                                    int *outPos) {
  if (!starts || !lengths || !outStarts) return KXERR_ILLEGAL_NULL_POINTER;
  std::memset(outStarts, 0, sizeof(int) * (static_cast<size_t>(nOut) + 1));
  long long total = 0;
  // Columns may have gaps between them, so the entry count is the sum of the lengths and cannot be
  // read from starts.
  for (int j = 0; j < nIn; ++j) total += lengths[j];
  if (total == 0) return 0;
  if (!indices || !outIndices) return KXERR_ILLEGAL_NULL_POINTER;
  lin_count_transpose(
      nOut, nIn,
      [starts, lengths](int j) { return std::make_pair(starts[j], starts[j] + lengths[j]); },
      indices, outStarts, [outIndices, outPos](int at, int j, int k) {
        outIndices[at] = j;
        // k is the entry's place in the input index array, so a caller can fetch a value stored in
        // parallel with indices.
        if (outPos) outPos[at] = k;
      });
  return 0;
}

int lin_connected_components(int n, const int *starts, const int *entries, int *groupCount,
                             int *group, int *groupCopy) {
  if (groupCount) *groupCount = 0;
  if (n <= 0) return 0;
  // entries may be null when starts[n] is 0; every vertex then ends with label -1.
  if (!starts || !group || (starts[n] > 0 && !entries)) return KXERR_ILLEGAL_NULL_POINTER;
  int groups = 0, rc = 0;
  try {
    // Reverse adjacency: row of each entry <- entry.
    std::vector<int> rs(static_cast<size_t>(n) + 1, 0), re(static_cast<size_t>(starts[n]) + 1);
    // The input holds each edge in one direction only, so the search also needs the edges that
    // arrive at a vertex.
    for (int v = 0; v < n; ++v)
      for (int k = starts[v]; k < starts[v + 1]; ++k) ++rs[entries[k] + 1];
    for (int r = 0; r < n; ++r) rs[r + 1] += rs[r];
    for (int v = 0; v < n; ++v)
      for (int k = starts[v]; k < starts[v + 1]; ++k) re[rs[entries[k]]++] = v;
    shift_starts(rs.data(), n);
    // A vertex is labelled when it is pushed and only unlabelled ones are pushed, so n slots are
    // enough.
    std::vector<int> stack(static_cast<size_t>(n));
    int top = 0;
    for (int v = 0; v < n; ++v) group[v] = -1;
    // Labels and pushes the unlabelled neighbours of u; 2015 at a neighbour of another
    // group.
    auto visit = [&](int u, bool reverseFirst) -> int {
      for (int pass = 0; pass < 2; ++pass) {
        // Both passes together cover both directions; reverseFirst only selects which one is read
        // first.
        const bool rev = (pass == 0) == reverseFirst;
        const int *s = rev ? rs.data() : starts;
        const int *e = rev ? re.data() : entries;
        for (int k = s[u]; k < s[u + 1]; ++k) {
          const int w = e[k];
          if (group[w] == -1) {
            group[w] = groups;
            stack[static_cast<size_t>(top++)] = w;
          } else if (group[w] != groups) {
            return KXERR_INTERNAL_ERROR;
          }
        }
      }
      return 0;
    };
    for (int v = 0; v < n && !rc; ++v) {
      if (group[v] != -1) continue;
      rc = visit(v, true);
      // An empty stack means v has no edges: it keeps -1 and uses up no group number. With n = 4
      // and edges 0-1 and 1-2, the labels are 0 0 0 -1 and the count is 1.
      if (rc || top == 0) continue;
      // The seed gets its label before its neighbours are popped; otherwise they would find it
      // unlabelled and push it.
      group[v] = groups;
      while (top > 0 && !rc) rc = visit(stack[static_cast<size_t>(--top)], false);
      if (!rc) ++groups;
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (groupCopy)
    for (int v = 0; v < n; ++v) groupCopy[v] = group[v];
  if (groupCount) *groupCount = groups;
  return rc;
}

int lin_pair_components(int n, int k, const int *first, const int *second, int *groupCount,
                        int *group, int *groupCopy) {
  if (n <= 0) {
    if (groupCount) *groupCount = 0;
    return 0;
  }
  try {
    // The lower bound of 1 keeps a negative k from turning into a huge unsigned size.
    std::vector<int> s(static_cast<size_t>(n) + 1), e(static_cast<size_t>(std::max(k, 1)));
    lin_triplets_to_compressed(n, k, first, second, nullptr, s.data(), e.data(), nullptr);
    return lin_connected_components(n, s.data(), e.data(), groupCount, group, groupCopy);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
