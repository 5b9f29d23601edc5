// Small routines that the cut framework shares with the separators and heuristics:
// qsort comparators, lattice rounding of objective values, an index heapsort and the
// right-hand sides with fixed columns moved over.
#pragma once

struct BnbContext;

// Objective values on the lattice i*B + l*s (i, l >= 0, B = max(a, b), s = min(a, b)):
// the largest not above c and the smallest not below c.  Inputs outside the domain
// (negative, B = 0, c/B > 10000) give c back.
double cut_lattice_floor2(double a, double b, double c);
double cut_lattice_ceil2(double a, double b, double c);

// Sorts idx[0..n) so that key[idx[k]] ascends (equal keys in no fixed order).
void cut_heapsort_by_key(int n, int ignored, int *idx, const double *key);

// rhsOut[i] := the row's right-hand side less a_ij * v over the columns fixed at v != 0
// (lb[j] == ub[j] == v).  1, or 0 when the model's LP data cannot be read.
int cut_rhs_minus_fixed(BnbContext *ctx, double *rhsOut, const double *lb, const double *ub);

// qsort comparators (-1: the first record goes first; NaN compares equal).
int cut_cmp_int_asc(const void *p, const void *q);     // leading int32, 4-byte records
int cut_cmp_int_asc2(const void *p, const void *q);    // 8-byte records
int cut_cmp_int_asc3(const void *p, const void *q);    // 32-byte records
int cut_cmp_int8_asc(const void *p, const void *q);    // 32 bytes, int32 in the third word
int cut_cmp_dval_asc(const void *p, const void *q);    // {int32, f64} by the double
int cut_cmp_fscore_asc(const void *p, const void *q);  // {int32, f32} by the float
int cut_cmp_int_fscore(const void *p, const void *q);  // {int32, int32, f32}
int cut_cmp_negkey_dval(const void *p, const void *q); // {int32 key, f64}
int cut_cmp_fscore_dval(const void *p, const void *q); // {int32, f32, f64}
int cut_cmp_literal(const void *p, const void *q);     // int32 literal, ~j complement
int cut_cmp_row_scores(const void *p, const void *q);  // {int32, f32 a, f32 b, f32 c}
// Gomory candidates {int32 column, f32 fractionality f, f32 priority, f32 weight}: f above
// 0.2 before f below 0.2, then the higher priority, the higher f, the larger |weight|.
int cut_cmp_gomory_candidate(const void *p, const void *q);
