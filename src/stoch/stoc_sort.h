// Sorts, comparisons and the number format of the stochastic code.
#pragma once

#include <cstdint>
#include <cstdio>

// Comparators for qsort and bsearch: doubles ascending (1, -1 or 0) and events by
// stage (first minus second).
int sp_cmp_double(const void *a, const void *b);
int sp_cmp_event_stage(const void *a, const void *b);

// Recursive ascending range sorts of lo..hi (inclusive); companions move along.
void sp_qsort_ikey_i_p(std::int64_t *comp, int *key, int *key2, int lo, int hi);
void sp_qsort_int_by_dkey(int *comp, double *key, int lo, int hi);
void sp_qsort_ikey_p(std::int64_t *comp, int *key, int lo, int hi);
void sp_qsort_ikey_i(int *comp, int *key, int lo, int hi);
void sp_qsort_p_by_dkey(std::int64_t *comp, double *key, int lo, int hi);

// Non-recursive ascending sorts of the first n entries (fixed stack of 300 ranges,
// shorter range first).  The last argument, when given, receives the deepest stack.
void sp_isort_int(int *key, int n, int *maxDepth = nullptr);
void sp_isort_ikey_i(int *comp, int *key, int n, int *maxDepth = nullptr);
void sp_isort_dkey_p(std::int64_t *comp, double *key, int n, int *maxDepth = nullptr);
void sp_isort_dkey_i(int *comp, double *key, int n, int *maxDepth = nullptr);
void sp_isort_ikey_p(std::int64_t *comp, int *key, int n, int *maxDepth = nullptr);
void sp_isort_ikey_p2(std::int64_t *comp, int *key, int ignored, int n);

// 1 when n < 2; flag 0: non-increasing; other flags: non-decreasing; else 0.
int sp_is_sorted(const int *a, int n, int flag);

// The 12-wide adaptive number format of reports and stoch files.  The buffer must
// hold at least 32 characters.
void sp_sprint_num(char *buffer, double v);
void sp_fprint_num(std::FILE *f, double v);
// Numbers of the time and stoch files, which must read back as the values stored: the
// text of sp_sprint_num (or of "%g" for sp_sprint_exact_g) when it reads back as v,
// else the shortest of 15 to 17 significant digits that does (width 12 kept).  The
// buffer holds at least 32 bytes.
void sp_sprint_exact_num(char *buffer, double v);
void sp_sprint_exact_g(char *buffer, double v);
