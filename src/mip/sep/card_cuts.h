// Cardinality cuts found by relaxation probing: sum over a set S of free binaries of
// c_j x_j >= r with c_j = +1 or -1, proved by showing that the opposite row makes the
// relaxation infeasible or cuts it off.
#pragma once

struct BnbContext;

// At most nMaxCuts passes, each adding at most one "CARD" cut to the pool; *counter
// counts the cuts added.  0 when every pass added a cut; -1 when a pass found none or a
// trial met an error; 2001 when scratch memory failed or an accepted cut could not be
// added; 2001, 2017 or 2023 when the relaxation solve after a new cut ended so; the
// code of a failed basis save or reload.  The last argument is not read.
int sep_card_cuts(BnbContext *ctx, int nBuckets, int nMaxCuts, int *counter, double unused);

// Orders (column, value) pairs by value: 1 when a's value is larger, -1 when smaller.
int card_cmp_value_asc(const void *a, const void *b);
