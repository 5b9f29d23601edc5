// Rows partitioned into GUB groups: the column tests and column eliminations of the
// group-wise tightening, the tightening itself (plain and with columns switched off by
// a binary), the forced and empty groups, the coefficient tightening of a covered row
// and the unit and cover rows set against the equality set rows they contain.
//
// A row r is split into GUB groups (binaries of which at most one literal is 1, labels
// 1..g) and groups of their own (labels g+1..G).  The entries of r are addressed by
// their position k in a copy of r's row taken by the caller (cols, coefs); fixings and
// eliminations take entries out of the working row, never out of the copy, so the
// positions stay put and an entry whose column has left (live count below 0) is passed
// over.  The literal value of entry k is coefs[k] for a non-negative kind and -coefs[k]
// for a negative one; slacks are kept in that literal form.
#pragma once

#include <cstdlib>
#include <vector>

#include "presolve/mip/gub.h"

// Entry kinds of a grouped row besides +-1 (a GUB member, the sign giving the literal's
// polarity), +-2 (a member of a group whose equality set row lies wholly in r) and 1
// with a label above g (a binary in a group of its own).
enum { GUB_KIND_INTEGER = 3, GUB_KIND_CONTINUOUS = 4 };

// Column flag: the bounds of this continuous column may be tightened by a row even
// when it lies in no variable-upper-bound row.
constexpr unsigned GUB_COL_TIGHTEN_BOUNDS = 0x1000u;

// The phase-B data of one grouped row.  The per-column arrays (colPos, colMark,
// colWork) are the caller's and zero between uses outside r's columns.
struct GubRowGroups {
  int r = -1, g = 0, G = 0;
  std::vector<int> cols;         // copy of r's row: columns
  std::vector<double> coefs;     //   and coefficients
  std::vector<int> entryKind;    // per position
  std::vector<double> groupValue;             // per GUB group, filled by each pass
  std::vector<int> groupMinPos, groupMaxPos;  // per group (GUB and own), -1 none
  std::vector<int> groupRows;    // per GUB group: the item's row code (item_row)
  double slackMin = 0.0, slackMax = 0.0;  // literal right-hand side less the activities
  int finiteMin = 0, finiteMax = 0;       // finite own-group terms of each slack
  int *colPos = nullptr;         // per column: group label, 0 outside the groups
  int *colMark = nullptr;        // per column: non-zero while listed in touched
  int *colWork = nullptr;        // per column work marks (zero between uses)
  std::vector<int> touched;      // columns fixed or tightened
  int changed = 0, repeat = 0, entriesChanged = 0;

  // The literal value of entry k.
  double literal_coef(int k) const {
    const size_t p = static_cast<size_t>(k);
    return entryKind[p] >= 0 ? coefs[p] : -coefs[p];
  }
  // Entry k is a member of a group whose equality set row lies wholly in r.
  bool equality_member(int k) const { return std::abs(entryKind[static_cast<size_t>(k)]) == 2; }
};

// ---- Column tests and column eliminations -------------------------------------------
// Column j has a non-zero entry in a live row of class 7, 8, 12, 17, 19, 20, 21 or 27.
int gub_col_in_class_rows(int j, MipPresolveCtx *ctx);
// Ors into *flags bit 4 when some row of j implies an upper bound at least as tight as
// j's own, bit 2 likewise for the lower bound (rows flagged inexact are refreshed).
void gub_col_implied_bound_flags(int j, MipPresolveCtx *ctx, unsigned *flags);
// Continuous column j with one live entry leaves the model through its row, which goes
// too (undo record 5, cost folded into the row's other columns).  The labels of row r's
// columns are cleared first, and with vubLink also the colWork marks of r's columns and
// of their binaries.  1 done, 0 not applicable, 3 when the undo stack cannot grow.
int gub_elim_free_col_singleton(int j, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *label,
                                const int *vubLink, int *colWork, int r);
// Continuous column j with two live entries, one row an equality: j is solved from one
// row (removed) and substituted into the other, whose shared entries must cancel.
// colWork zero on entry and on return; colPos cleared over r's entries when the
// substitution goes ahead.  2 substituted, 0 not applicable (nothing changed), 3 when
// the undo stack cannot grow.
int gub_col_doubleton_substitute(int j, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *colWork,
                                 int *colPos, int r);
// Row A may take the entering columns: the working copy's nonzero budget holds them and
// spare slots more, and both matrix copies have reserved room for them.
bool gub_room_for_entries(MipPresolveCtx *ctx, MipPresolveCounts *counts, int A, const std::vector<int> &entering,
                          int spare);

// ---- Group-wise tightening -----------------------------------------------------------
// Row R->r tested and tightened by its group-wise activity (mode 0 from phase B, 1
// from the forced-group routine, which marks the groups of its collective facts by
// raising their groupRows by the row count): removal when it cannot be violated (mode
// 0), equality when its activity is pinned, the bounds of own-group columns, fixings
// of GUB members, eliminations of own-group columns whose bounds it implies.  repeat
// and entriesChanged are cleared on entry.  0 the passes ran (changes reported in
// changed, repeat and touched), 1 r removed or a column eliminated through it, 2 a
// column substituted through its other row, 3 memory, -1 r cannot be met.
int gub_row_group_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, int mode);
// Group h lost a member (its label is cleared): its extremes are found again and both
// slacks corrected; an emptied group gets extremes -1.
void gub_group_minmax_update(int h, GubRowGroups *R);
// The same in mode 0 for a row whose GUB groups may hold linked entries: a column x
// with colWork[x] = 1 that vubLink[x] (+(y + 1): positive only with y = 1, -(y + 1):
// only with y = 0) ties to a binary y of the group's item.  A linked entry counts with
// the value a ub; when the row leaves it no room its binary is fixed to keep it at 0,
// otherwise its upper bound is cut.  Only single-entry columns are eliminated, and the
// link marks of r are cleared with its labels.  Results as above, never 2.
int gub_vub_row_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, const int *vubLink);
// gub_group_minmax_update for such groups: a linked entry takes part with a ub, and
// only while ub > 0.
void gub_vub_group_minmax_update(int h, GubRowGroups *R, const MipPresolveCtx *ctx, const int *vubLink);

// ---- Coefficient tightening of a covered row -----------------------------------------
// The coefficients of R->r tightened against its group-wise slacks (which are not
// updated): in main mode (1) with coefSwitch an equality group whose literal
// coefficients are all equal leaves the row; GUB members are reduced or lifted, or the
// whole group shifted, against the room without the group; own-group integer entries
// get the coefficient tightening against the room without their own term (their
// groupMaxPos becomes -1 - position).  The routine returns once a group's extreme
// changed.  Nothing is done when g and the row length both exceed 100.  *changed is
// set by every change, *rewritten when an entry went (or the group was substituted).
void gub_covered_coef_tighten(int mode, int coefSwitch, MipPresolveCtx *ctx, MipPresolveCounts *counts,
                              GubRowGroups *R, int *rewritten, int *changed);
// The same with the members of each group taken from the position list (reordered in
// place: a group's positions to the front of their run), without the size limit and
// with the equality substitution in any mode.
void gub_covered_coef_tighten_listed(int mode, int coefSwitch, MipPresolveCtx *ctx, MipPresolveCounts *counts,
                                     GubRowGroups *R, int *rewritten, int *changed, int *list, int nList);

// ---- Unit rows and cover rows against equality set rows --------------------------------
// Row flag: a cover row that an equality set row covers but for one column, for the
// marked pass.
constexpr unsigned GUB_ROW_MARKED = 8u;
// The phase-B view of the GUB items that touch a row r: colPos marks r's live columns
// -(p + 1) at their position p in r's row (kept current as entries leave and enter);
// itemHits counts per item its columns in r; items lists the nItems items that touch r;
// colItems / colItemBegin the items of each column; entryKind (may be null) the kinds
// of r's positions, kept aligned with r's entries.
struct GubItemLists {
  int *colPos = nullptr;
  int *itemHits = nullptr;
  const int *itemRow = nullptr;
  const int *items = nullptr;
  int nItems = 0;
  const int *colItems = nullptr;
  const int *colItemBegin = nullptr;
  std::vector<int> *entryKind = nullptr;
};
// Cover row r (class 4 or 22) against the equality set rows of its items whose columns
// lie in r, or all but one of them: r goes when such a row implies it (2), the
// literals of r that cannot matter beside one opposing literal leave (1), and a row
// missing one column marks r (outside the marked pass: flag GUB_ROW_MARKED, *markedRows
// raised) or, in the marked pass, is replaced in r by the complement of that column
// (*rewritten set, 0).  0 otherwise.
int gub_covering_row_reduce(int r, MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L,
                            int marked, int *markedRows, int *rewritten);
// Unit row r (class 1) takes plus or minus an equality set row of its items that lies
// in r, or all but one column of it, so that their shared entries cancel (a missing
// column enters r; *rewritten set).  A row left with one entry has the rows of its
// column reduced.  0 nothing, 1 changed, 2 a column entered or the row reductions
// changed something, or a failing status of the row reductions.
int gub_unit_row_aggregate(int r, MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L, int marked,
                           int *rewritten);

// ---- Forced and empty groups ---------------------------------------------------------
// GUB groups of R->r (other than equality groups; groupRows are set rows, negative
// values skipped) that r needs to supply a literal: the other literals of the group's
// set row go to 0, the set row becomes an equality and the group an equality group of
// r (a set row that allows no literal has all of them fixed and goes).  A single group
// that cannot supply a literal has its literals fixed to 0.  With several groups the
// facts that one must supply a literal, or one must stay empty, tighten copies of the
// slacks for a call of gub_row_group_tighten in mode 1.  0 nothing changed, 1 changed,
// 2 the tightening reported a change, 3 memory, or a failing status passed on.
int gub_forced_group_fixing(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R);

// ---- Rows with one large coefficient ---------------------------------------------------
// The item lists of the 'spg' step as a row of class 6 reads them: itemRow (retired
// items get codes below -m), the items of each binary column, colPos and itemHits
// (zero on entry and on return but after a memory failure), itemBuf (the items met)
// and touched (the columns fixed by the call).
struct GubBigCoefItems {
  std::vector<int> *itemRow = nullptr;
  const std::vector<int> *colItemBegin = nullptr, *colItems = nullptr;
  int *colPos = nullptr;
  int *itemHits = nullptr;
  std::vector<int> *itemBuf = nullptr;
  std::vector<int> *touched = nullptr;
};
// Row r of unit binaries and one large coefficient against the items that hold the
// large column: binaries the row and an item force are fixed (1), an inequality loses
// the columns whose link to the large column the item states, the large coefficient
// dropping by their number (2), or an equality the fixings settle goes (1).  0
// nothing, 3 memory.
int gub_bigcoef_row_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubBigCoefItems *items);
