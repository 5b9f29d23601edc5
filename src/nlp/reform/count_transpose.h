// Transpose by counting, shared by the reform's transposes: count the entries of each
// output row in outStarts[r + 1], turn the counts into offsets, place each entry at its
// row's offset and advance it, then shift the starts back one place.  Entries keep the
// order in which the input is read.  `range(i)` gives input row i's entry range [b, e);
// `place(at, i, k)` writes input entry k of row i to output slot `at`.  outStarts holds
// nOut + 1 zeros on entry.
#pragma once

#include <utility>

template <class Range, class Place>
void lin_count_transpose(int nOut, int nIn, Range range, const int *indices, int *outStarts,
                         Place place) {
  for (int i = 0; i < nIn; ++i) {
    const std::pair<int, int> r = range(i);
    for (int k = r.first; k < r.second; ++k) ++outStarts[indices[k] + 1];
  }
  for (int r = 0; r < nOut; ++r) outStarts[r + 1] += outStarts[r];
  for (int i = 0; i < nIn; ++i) {
    const std::pair<int, int> r = range(i);
    for (int k = r.first; k < r.second; ++k) place(outStarts[indices[k]]++, i, k);
  }
  for (int r = nOut; r > 0; --r) outStarts[r] = outStarts[r - 1];
  outStarts[0] = 0;
}
