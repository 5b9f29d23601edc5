// State of the two-literal phase of the set-row group routine: the edge records of the
// two-literal set rows, the star columns and the rows that clique rows cover.
//
// A two-literal row holds two signed literal codes: c + 1 for x_c, -(c + 1) for 1 - x_c.
// A star column lies in at least two such rows, always with the same literal.
#pragma once

#include <vector>

#include "presolve/mip/gub.h"

// Bit of a column's first presolve status word: a seed of the star walk that ended
// without a clique row; its two-literal rows are left out of later calls.
constexpr unsigned GUB_WORD_GROUPED = 0x80u;

struct GubStar {
  int m0 = 0;                             // rows when the edge records were taken
  std::vector<int> edge;                  // 2 per row below m0, 0 = none
  std::vector<int> degree;                // recorded two-literal rows per column
  std::vector<GubIntPair> stars;          // (column, degree), largest degree first
  std::vector<int> mark;                  // per column, 0 outside a seed
  std::vector<int> removal;               // rows covered by clique rows, removed later
  std::vector<char> listed;               // per row below m0: on the removal list
  int edgeRows = 0;                       // two-literal rows recorded
  int newRows = 0;                        // clique rows written in this call
  int attempted = 0;                      // a clique passed the room test
  int reachedStars = 0;                   // the phase got as far as its star list
};

// The code of column j in row r's edge records, or 0.
inline int gub_edge_code(const GubStar &S, int r, int j) {
  for (int k = 0; k < 2; ++k) {
    const int c = S.edge[2 * r + k];
    if (c == j + 1 || c == -(j + 1)) return c;
  }
  return 0;
}
// The other code of row r's edge records (the one of a column other than j), or 0.
inline int gub_edge_other(const GubStar &S, int r, int j) {
  const int a = S.edge[2 * r], b = S.edge[2 * r + 1];
  if (a == j + 1 || a == -(j + 1)) return b;
  if (b == j + 1 || b == -(j + 1)) return a;
  return 0;
}
inline void gub_edge_clear(GubStar *S, int r) { S->edge[2 * r] = S->edge[2 * r + 1] = 0; }
inline int gub_lit_col(int code) { return code > 0 ? code - 1 : -code - 1; }

// The two-literal rows: duplicates and complementary pairs merged, forced literals
// fixed, the star list sorted (S filled); 0, or a failing status.
int gub_two_literal_rows(GubRun *R, GubStar *S);
// The star walk: two-literal rows merged into clique rows; 0, or a failing status (4
// when the dispatcher asks to stop).
int gub_star_walk(GubRun *R, GubStar *S);
// The end of the two-literal phase: the covered rows removed and the group-pending
// flag cleared when no clique was tried; 0, or a failing status.
int gub_star_followup(GubRun *R, GubStar *S);
// Set row r against the other set rows that share its literals: contained rows
// removed, the literals an equality row inside r leaves over fixed, and r extended by one
// literal where a third set row allows it.  cnt is a per-row scratch (zero on entry and
// on return; grown to the row count).  0, 1 changed, or a failing status.
int gub_set_row_subsume(GubRun *R, int r, std::vector<int> *cnt);
// The same against the seed rows (rowmask -1) of column c, for a set row r all of whose
// literals conflict with the seed literal (litsign: per column the orientation of its
// conflicting literal): a seed row holding r and two more literals removes r (or, for an
// equality r, fixes its other literals); members (may be null) receives the literals
// common to every seed row sharing r's literals when those rows cover r.  cnt as above.
// 0, 1 changed, 3 memory.
int gub_set_row_subsume_col(GubRun *R, int r, int c, const std::vector<int> &rowmask, std::vector<int> *litsign,
                            std::vector<int> *cnt, std::vector<int> *members);
// Grows set rows around seed literals of the listed columns (taken from the last): the
// rows all of whose literals conflict with the seed literal take it, the older binary
// rows holding the seed are tightened, seeds that cannot be 1 are fixed and implications
// become conflict edges.  Rows below newrow with more than maxlen literals are not
// grown; budget bounds the unproductive work (0 or less: none).  0, 1 changed, or a
// failing status (4 when the dispatcher asks to stop).
int gub_set_row_extend(GubRun *R, const std::vector<int> &columns, int maxlen, int newrow, long long budget);
// The extension seeded by the columns of short set rows and by heavy binaries, when the
// two-literal phase did not reach its star columns in this call; 0, or a failing status.
int gub_short_row_extension(GubRun *R, bool reachedStars);
// Polls the callback dispatcher from the set-row group: 0 go on, 1 time limit, < 0 stop.
int gub_poll(MipPresolveCtx *ctx);
// Fixes the literal code at 0 (x_c at 0 for c + 1, at 1 for its complement); 1, or 3.
inline int gub_fix_literal_zero(GubRun *R, int code) {
  R->changed = 1;
  return gub_fix(R->ctx, R->counts, gub_lit_col(code), code > 0 ? 0.0 : 1.0);
}
