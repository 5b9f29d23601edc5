#include "runtime/dupvec.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

inline int vec_start(const DupVectorView *v, int j) { return v->begin[j]; }

inline int vec_length(const DupVectorView *v, int j) {
  return v->length ? v->length[j] : v->begin[j + 1] - v->begin[j];
}

inline int effective_length(const DupVectorView *v, const int *trim, int j) {
  return vec_length(v, j) - (trim ? trim[j] : 0);
}

inline double vec_value(const DupVectorView *v, int j, int k) { return v->value[v->begin[j] + k]; }

// Checks everything the pattern stage reads: lengths, trims and compared indices.
bool view_is_valid(const DupVectorView *v, int m, const int *trim, bool values) {
  if (!v->begin || (values && !v->value)) return false;
  for (int j = 0; j < v->count; ++j) {
    const int len = vec_length(v, j);
    const int tr = trim ? trim[j] : 0;
    if (len < 0 || tr < 0 || tr > len || v->begin[j] < 0) return false;
    const int eff = len - tr;
    if (eff > m) return false;
    if (eff > 0 && !v->index) return false;
    for (int k = 0; k < eff; ++k) {
      const int i = v->index[v->begin[j] + k];
      if (i < 0 || i >= m) return false;
    }
  }
  return true;
}

// Stable counting sort of n (vector, key) pairs by key, with buckets in the order in
// which the keys were first seen (touched[0..nt)).  counter[key] holds each key's
// count on entry and is cleared on return.  The first bucket gets group number
// firstGroup, every further bucket the next unused number.  tmp holds 2*n ints.
void bucket_sort_pairs(int *pairs, int n, int *counter, const int *touched, int nt, int *tmp,
                       int firstGroup, int *nextGroup) {
  int offset = 0;
  for (int b = 0; b < nt; ++b) {
    const int c = counter[touched[b]];
    counter[touched[b]] = offset;
    offset += c;
  }
  for (int i = 0; i < n; ++i) {
    const int pos = counter[pairs[2 * i + 1]]++;
    tmp[2 * pos] = pairs[2 * i];
  }
  int from = 0;
  for (int b = 0; b < nt; ++b) {
    const int end = counter[touched[b]];
    counter[touched[b]] = 0;
    const int g = b == 0 ? firstGroup : (*nextGroup)++;
    for (int pos = from; pos < end; ++pos) {
      pairs[2 * pos] = tmp[2 * pos];
      pairs[2 * pos + 1] = g;
    }
    from = end;
  }
}

// Writes a run of vectors as a chain headed by its first member.
void write_chain(int *link, const DupKeyRecord *run, int n) {
  if (n == 1) {
    link[run[0].vector] = -run[0].vector - 1;
    return;
  }
  link[run[0].vector] = -(run[1].vector + 1);
  for (int i = 1; i + 1 < n; ++i) link[run[i].vector] = run[i + 1].vector + 1;
  link[run[n - 1].vector] = 0;
}

// First position at or after 'from' where a and b stop being proportional, or len
// when they agree everywhere.  The ratio is taken at the first position where either
// vector has a nonzero value (a position where only one of them is zero is a
// mismatch); positions where both values are zero agree; a comparison that is not a
// number fails.
int first_mismatch(const DupVectorView *v, int a, int b, int from, int len, double tol) {
  int p = 0;
  while (p < len && vec_value(v, a, p) == 0.0 && vec_value(v, b, p) == 0.0) ++p;
  if (p == len) return len;
  const double r = vec_value(v, a, p) / vec_value(v, b, p);
  const double rInv = vec_value(v, b, p) / vec_value(v, a, p);
  for (int k = from; k < len; ++k) {
    const double ak = vec_value(v, a, k);
    const double bk = vec_value(v, b, k);
    if (ak == 0.0 && bk == 0.0) continue;
    const double lim = (std::fabs(ak) < 1.0 && std::fabs(bk) < 1.0) ? 30.0 * tol : 10.0 * tol;
    const double d1 = std::fabs(ak / bk - r);
    const double d2 = std::fabs(bk / ak - rInv);
    if (!(d1 <= lim && d2 <= lim)) return k;
  }
  return len;
}

// Pairwise step within one run of near-equal keys.  Every unassigned member a in run
// order becomes a base and collects the later unassigned members b that were
// compared with the same earlier base and failed at the same position as a.
void group_run_pairwise(const DupVectorView *v, DupKeyRecord *run, int n, int len, int *link,
                        int *tag, int *depth, double tol) {
  for (int ia = 0; ia < n; ++ia) {
    const int a = run[ia].vector;
    if (a < 0) continue;           // already placed
    run[ia].vector = -a - 1;       // placed as a base
    int last = -1;
    for (int ib = ia + 1; ib < n; ++ib) {
      const int b = run[ib].vector;
      if (b < 0 || tag[b] != tag[a] || depth[b] != depth[a]) continue;
      tag[b] = a + 1;
      const int fail = first_mismatch(v, a, b, depth[b], len, tol);
      if (fail < len) {
        depth[b] = fail;
        continue;
      }
      if (last < 0)
        link[a] = -(b + 1);
      else
        link[last] = b + 1;
      last = b;
      run[ib].vector = -b - 1;
    }
    if (last < 0)
      link[a] = -a - 1;
    else
      link[last] = 0;
  }
}

// The sort key of a vector of len >= 2 entries: its second value over its first.  When
// the first value is zero the key is the ratio of the first two nonzero values (1 when
// there are fewer), so that parallel vectors with leading zeros share a finite key.
double value_key(const DupVectorView *v, int x, int len) {
  const double first = vec_value(v, x, 0);
  if (first != 0.0) return vec_value(v, x, 1) / first;
  int p = 1;
  while (p < len && vec_value(v, x, p) == 0.0) ++p;
  int q = p + 1;
  while (q < len && vec_value(v, x, q) == 0.0) ++q;
  return q < len ? vec_value(v, x, q) / vec_value(v, x, p) : 1.0;
}

bool key_before(const DupKeyRecord &x, const DupKeyRecord &y) {
  // Descending by key; keys that are not numbers go last (they never match anything).
  if (std::isnan(x.key)) return false;
  if (std::isnan(y.key)) return true;
  return util_cmp_double_desc(x.key, y.key) < 0;
}

}  // namespace

int util_cmp_double_desc(double a, double b) {
  if (a > b) return -1;
  if (b > a) return 1;
  return 0;
}

int dup_refine_values(const DupVectorView *v, const int *trim, int *link, int *tag, int *depth,
                      int *members, DupKeyRecord *rec, double tol) {
  const int count = v->count;
  for (int j = 0; j < count; ++j) {
    const int len = vec_length(v, j);
    const int tr = trim ? trim[j] : 0;
    if (len < 0 || tr < 0 || tr > len) return -1;
    tag[j] = 0;
    depth[j] = 0;
  }
  int onEntry = 0;  // groups and ungrouped vectors as found
  for (int j = 0; j < count; ++j) {
    // Vectors collected here get a nonzero depth, so heads and singles written by
    // this stage are not visited again.
    if (link[j] >= 0 || depth[j] != 0) continue;
    ++onEntry;
    if (link[j] == -j - 1) continue;

    int n = 0;
    members[n++] = j;
    depth[j] = 2;
    int k = -link[j] - 1;
    for (;;) {
      if (k < 0 || k >= count || n >= count || depth[k] != 0) return -1;
      members[n++] = k;
      depth[k] = 2;  // positions 0 and 1 are covered by the key
      if (link[k] == 0) break;
      if (link[k] < 0) return -1;
      k = link[k] - 1;
    }

    const int len = effective_length(v, trim, j);
    if (len <= 0) {
      for (int i = 0; i < n; ++i) link[members[i]] = -members[i] - 1;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const int x = members[i];
      rec[i].vector = x;
      rec[i].key = len < 2 ? 1.0 : value_key(v, x, len);
      // A vector whose first value is zero is parallel only to vectors that are zero
      // there too: it is compared with those alone, from position 1 on.
      if (len >= 2 && vec_value(v, x, 0) == 0.0) depth[x] = 1;
    }
    if (len == 1) {  // one entry at the same index: parallel whatever the values
      write_chain(link, rec, n);
      continue;
    }
    std::stable_sort(rec, rec + n, key_before);
    for (int s = 0; s < n;) {
      int e = s + 1;
      while (e < n && std::fabs(rec[e].key - rec[s].key) < tol) ++e;
      const int runLen = e - s;
      if (runLen >= 1000 && len >= 3) {
        for (int i = s; i < e; ++i) link[rec[i].vector] = -rec[i].vector - 1;
      } else {
        group_run_pairwise(v, rec + s, runLen, len, link, tag, depth, tol);
      }
      s = e;
    }
  }
  return count - onEntry;
}

int dup_find_duplicates(const DupVectorView *v, int m, int *work, int *link, const int *trim,
                        int values, double tol) {
  if (!v || !work || !link || v->count < 0 || m < 0) return 0;
  const int count = v->count;
  int *counter = work;
  for (int i = 0; i < m; ++i) counter[i] = 0;
  if (!view_is_valid(v, m, trim, values != 0)) {
    for (int j = 0; j < count; ++j) link[j] = -j - 1;
    return 0;
  }
  int *touched = work + m;
  int *depth = work + 2 * m;
  int *pairs = depth + count;      // stack of groups: (vector, group) pairs
  int *finished = pairs + 2 * count;

  int prevEmpty = -1;
  int np = 0;
  int nt = 0;
  for (int j = 0; j < count; ++j) {
    depth[j] = 0;
    const int len = effective_length(v, trim, j);
    if (len == 0) {
      link[j] = prevEmpty >= 0 ? prevEmpty + 1 : 0;
      prevEmpty = j;
      continue;
    }
    if (counter[len - 1]++ == 0) touched[nt++] = len - 1;
    pairs[2 * np] = j;
    pairs[2 * np + 1] = len - 1;
    ++np;
  }
  if (prevEmpty >= 0) {
    if (link[prevEmpty] == 0)
      link[prevEmpty] = -prevEmpty - 1;  // the only empty vector
    else
      link[prevEmpty] = -link[prevEmpty];
  }

  int nGroups = nt;
  if (nt >= 2) {
    int next = 1;
    bucket_sort_pairs(pairs, np, counter, touched, nt, finished, 0, &next);
  } else if (nt == 1) {
    for (int i = 0; i < np; ++i) pairs[2 * i + 1] = 0;
    counter[touched[0]] = 0;
  }

  int nf = 0;
  while (np > 0) {
    const int g = pairs[2 * (np - 1) + 1];
    int s = np - 1;
    while (s > 0 && pairs[2 * (s - 1) + 1] == g) --s;
    const int size = np - s;
    const int j0 = pairs[2 * s];
    if (size == 1 || depth[j0] == effective_length(v, trim, j0)) {
      for (int i = np - 1; i >= s; --i) {
        finished[2 * nf] = pairs[2 * i];
        finished[2 * nf + 1] = g;
        ++nf;
      }
      np = s;
      continue;
    }
    nt = 0;
    for (int i = s; i < np; ++i) {
      const int j = pairs[2 * i];
      const int idx = v->index[vec_start(v, j) + depth[j]];
      ++depth[j];
      pairs[2 * i + 1] = idx;
      if (counter[idx]++ == 0) touched[nt++] = idx;
    }
    if (nt == 1) {
      for (int i = s; i < np; ++i) pairs[2 * i + 1] = g;
      counter[touched[0]] = 0;
      continue;
    }
    // The unused tail of the finished list has room for the whole stack.
    bucket_sort_pairs(pairs + 2 * s, size, counter, touched, nt, finished + 2 * nf, g, &nGroups);
  }

  for (int i = 0; i < nf;) {
    const int g = finished[2 * i + 1];
    int e = i + 1;
    while (e < nf && finished[2 * e + 1] == g) ++e;
    if (e - i == 1) {
      const int j = finished[2 * i];
      link[j] = -j - 1;
    } else {
      link[finished[2 * i]] = 0;
      for (int q = i + 1; q < e; ++q) link[finished[2 * q]] = finished[2 * (q - 1)] + 1;
      const int head = finished[2 * (e - 1)];
      link[head] = -link[head];
    }
    i = e;
  }

  if (!values) return nGroups > 0 ? nGroups : 1;

  std::vector<DupKeyRecord> rec;
  try {
    rec.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int *tag = pairs;  // the pair lists are free again: 4*count ints
  int *cmpDepth = pairs + count;
  int *members = pairs + 2 * count;
  const int r = dup_refine_values(v, trim, link, tag, cmpDepth, members, rec.data(), tol);
  return r < 0 ? 0 : r + 1;
}

int util_lmat_find_duplicates(const LMatrix *a, int m, int *work, int *link, const int *trim,
                              int values, double tol) {
  if (!a || a->nzCapacity < 0) return 0;
  DupVectorView v{a->count, a->begin, nullptr, a->index, a->value};
  return dup_find_duplicates(&v, m, work, link, trim, values, tol);
}

int util_dup_refine_values(const LMatrix *a, const int *trim, int count, int *link, int *tag,
                           int *depth, int *members, DupKeyRecord *rec, double tol) {
  if (!a || !a->value || !link || !tag || !depth || !members || !rec || count < 0 ||
      count > a->count)
    return -1;
  DupVectorView v{count, a->begin, nullptr, a->index, a->value};
  return dup_refine_values(&v, trim, link, tag, depth, members, rec, tol);
}
