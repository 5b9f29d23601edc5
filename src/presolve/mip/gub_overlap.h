// State of one call of the set-row overlap reductions, shared by the partner scan and
// its extension stage.
//
// Marks while a partner q is examined (n0 the entries of r, nq those of q):
//   -(p + 1)                column of r at position p that q lacks or holds opposite
//   p + 1 <= n0             column of r at position p that q holds with r's literal
//   n0 + 2 + p', < n0+2+nq  column only q holds, at position p' of q
//   n0 + 2 + p' + nq        such a column whose literal was collected for extension
// q's coefficients are read from a copy taken when q is scanned, so that fixings,
// which take columns out of the rows, do not move them.
#pragma once

#include <vector>

#include "presolve/mip/gub.h"

// Result of a stage that lets the partner loop go on with the next partner.
constexpr int GUB_OVERLAP_NEXT = -100;

struct GubOverlap {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  int r = -1;
  double s0 = 1.0;
  int n0 = 0;   // entries of r
  int Lr = 0;   // live length of r
  int *marks = nullptr;
  int *listCount = nullptr;
  int *list = nullptr;
  int *lits = nullptr;
  int litCap = 0;
  int *rows = nullptr;
  int rowCap = 0;
  GubExtensionRecord *recs = nullptr;
  int nrec = 0;
  int *repeat = nullptr;
  int changed = 0;
  // The partner under examination.
  int q = -1;
  double sq = 1.0;
  std::vector<MpreEntry> Q;

  int nq() const { return static_cast<int>(Q.size()); }
  bool q_only(int mk) const { return mk >= n0 + 2 && mk < n0 + 2 + nq(); }
  // r's coefficient at position p.
  double ar(int p) const { return ctx->lp->rowMatrix[static_cast<size_t>(r)][static_cast<size_t>(p)].value; }
  // q's coefficient on a column whose mark is q-only.
  double aq(int mk) const { return Q[static_cast<size_t>(mk - n0 - 2)].value; }
  bool removed(int i) const { return mpre_row_removed(ctx, i); }
  // Records a fixed column: mark 0, appended to the list.
  void note_fixed(int j) {
    marks[j] = 0;
    list[(*listCount)++] = j;
  }
};

// Marks of q's usable columns back to the entry form: q-only marks 0, flipped r marks
// negative again.
void gub_overlap_restore(GubOverlap *O);
// Marks -(p + 1) again for r's live columns.
void gub_overlap_remark(GubOverlap *O);
// Row i becomes an equality; true when it was not one.
bool gub_overlap_make_equality(MipPresolveCtx *ctx, int i);
// The literals adjacent to literal lit in the conflict graph (edge-list order).
std::vector<int> gub_overlap_neighbours(const MipPresolveCtx *ctx, int lit);

// The extension of r through the conflict graph for partner q, which holds every
// literal of r but the one on column js (orientation sigma) and same of r's literals,
// when q gave no third-row literals; oLit is the free start of the literal buffer.
// GUB_OVERLAP_NEXT (marks restored), or the result of the step.
int gub_overlap_graph_extension(GubOverlap *O, int js, double sigma, int same, int oLit);
// The record stage after the last partner; the result of the step.
int gub_overlap_record_stage(GubOverlap *O);
