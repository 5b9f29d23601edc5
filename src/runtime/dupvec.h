// Duplicate vector detection: groups the vectors of a set (columns or rows) that have
// the same index sequence and, optionally, values that are scalar multiples of each
// other.
//
// The groups come back as chains, one int per vector (link):
//   link[j] == -j-1           j is in no group;
//   link[j] == -(k+1), k != j j heads a group whose next member is k;
//   link[j] == k+1 >= 1       j is a member whose next member is k;
//   link[j] == 0              j is the last member of its group.
// A group always has two or more members.  After the pattern stage every group is
// headed by its lowest-numbered member and lists its members in ascending order; the
// vectors without entries form one group headed by the highest-numbered of them,
// listed in descending order.  The value stage leaves empty vectors ungrouped.
#pragma once

#include "runtime/lmatrix.h"

// The vectors to compare: vector j starts at begin[j] and has length[j] entries, or,
// when length is null, ends at begin[j+1].  value may be null unless values are
// compared.
struct DupVectorView {
  int count;
  const int *begin;
  const int *length;
  const int *index;
  const double *value;
};

// One vector of a pattern group and its sort key in the value stage.
struct DupKeyRecord {
  double key;
  int vector;
};

// Groups the vectors of a.  m is the index bound: every compared index lies in
// [0, m) and no vector is longer than m.  work holds at least 2*m + 5*count ints,
// owned by the caller.  trim (or null) gives per vector the number of trailing
// entries that take no part.  With values == 0 returns the number of distinct
// non-empty patterns (at least 1); otherwise the groups are refined by values with
// tolerance tol and the result is the number of grouped vectors that do not head a
// group, plus 1.  0 means failure: the value stage could not get its memory (link then
// holds the pattern groups), or the input is malformed (an index, a length or a trim
// outside its range, values asked of a pattern; link then marks every vector
// ungrouped).
int util_lmat_find_duplicates(const LMatrix *a, int m, int *work, int *link, const int *trim,
                              int values, double tol);

// Refines pattern groups (as the pattern stage leaves them in link) by values.  tag,
// depth and members are work arrays of count ints, rec one of count records.
// Returns count minus the number of groups and ungrouped vectors found on entry, or
// -1 when link does not hold well-formed chains.
int util_dup_refine_values(const LMatrix *a, const int *trim, int count, int *link, int *tag,
                           int *depth, int *members, DupKeyRecord *rec, double tol);

// Orders doubles descending: -1 when a is larger, 1 when b is larger, 0 otherwise.
int util_cmp_double_desc(double a, double b);

// The same two stages on any set of vectors; the model's column finder uses these
// over its column arrays.
int dup_find_duplicates(const DupVectorView *v, int m, int *work, int *link, const int *trim,
                        int values, double tol);
int dup_refine_values(const DupVectorView *v, const int *trim, int *link, int *tag, int *depth,
                      int *members, DupKeyRecord *rec, double tol);
