// The reductions that the finished GUB cover of a set row g allows.  A literal that
// lies, with one sign, in every group row clashes with every literal of g (group row i
// reads l + group_i <= 1): with g an equality the group rows add up to K l + 1 <= K, so
// l = 0; with g an inequality l can join g.  Rows that then lie in g are removed (or,
// for an equality, decide g), and an equality g whose largest group holds nearly all of
// it is subtracted from that group's row.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_overlap.h"
#include "presolve/mip/gub_phase_a.h"

namespace {

// Group rows copied when a rule starts: fixings take columns out of the live rows, and
// the marks t + 3 and t + G + 1 refer to positions of the copy.
struct GroupRow {
  int r = -1;
  double s = 1.0;
  std::vector<MpreEntry> e;
  int size() const { return static_cast<int>(e.size()); }
};

GroupRow group_row(const GubCover *C, int r) {
  GroupRow k;
  k.r = r;
  k.s = C->sigma(r);
  k.e = C->row(r);
  return k;
}

// Every usable column of g lies in a group with g's literal.
bool covered(const GubCover *C) {
  for (int p = 0; p < C->L; ++p) {
    const MpreEntry &e = C->G[static_cast<size_t>(p)];
    if (!C->usable(e)) continue;
    const int w = C->entryKind[p];
    if (C->A->colPos[e.index] < 1 || (w < 0) != (e.value * C->sg < 0) || w == 0) return false;
  }
  return true;
}

// The literal of entry (c, v) in row k (sign sk) agrees with the one at position t of
// group row 0.
bool agrees(const GroupRow &k0, int t, double v, double sk) { return v * sk * k0.e[static_cast<size_t>(t)].value * k0.s >= 0; }

// g's usable literals outside row k (marks cleared over k's usable columns) are fixed at
// 0 and g removed; k holds g's literals and is an equality.  1, or 3.
int settle_g_by(GubCover *C, const std::vector<MpreEntry> &k) {
  int *pos = C->A->colPos;
  const std::vector<MpreEntry> Gnow = C->row(C->g);
  for (const MpreEntry &e : Gnow)
    if (e.value != 0.0 && C->live_col(e.index)) pos[e.index] = 1;
  for (const MpreEntry &e : k)
    if (C->usable(e)) pos[e.index] = 0;
  for (const MpreEntry &e : Gnow)
    if (C->usable(e) && pos[e.index] != 0 && C->fix_zero(e.index, e.value * C->sg) != 1) return MPRE_NO_MEMORY;
  C->remove(C->g);
  return 1;
}

// g's live literals marked with their polarity; row k's usable literals all carry the
// mark of their own sign (k lies in g).
void mark_polarity(GubCover *C) {
  for (const MpreEntry &e : C->row(C->g))
    if (e.value != 0.0 && C->live_col(e.index)) C->A->colPos[e.index] = e.value * C->sg < 0 ? -1 : 1;
}
bool inside_g(const GubCover *C, int k, bool usableOnly) {
  const double sk = C->sigma(k);
  for (const MpreEntry &e : C->row(k)) {
    if (usableOnly ? !C->usable(e) : (e.value == 0.0 || !C->live_col(e.index))) continue;
    const int mk = C->A->colPos[e.index];
    if (mk == 0 || (mk < 0) != (e.value * sk < 0)) return false;
  }
  return true;
}

// The listed rows that lie in g with g's literals: an inequality goes, an equality
// decides g and ends the walk.  1, or 3.
int remove_rows_inside_g(GubCover *C, const int *rows, int count, bool usableOnly) {
  mark_polarity(C);
  for (int i = 0; i < count; ++i) {
    const int k = rows[i];
    if (k < 0 || !C->set_row(k) || !inside_g(C, k, usableOnly)) continue;
    if (!C->equality(k)) {
      C->remove(k);
      continue;
    }
    return settle_g_by(C, C->row(k));
  }
  return 1;
}

// Rule E2: g an equality covered by two group rows; -1 go on with the finish, or 3.
int rule_e2(GubCover *C) {
  int *pos = C->A->colPos;
  const GroupRow k0 = group_row(C, C->groupRows[0]);
  int A = 0;
  for (int t = 0; t < k0.size(); ++t) {
    const MpreEntry &e = k0.e[static_cast<size_t>(t)];
    if (!C->usable(e)) continue;
    if (pos[e.index] == 1) ++A;
    else if (pos[e.index] == 0) pos[e.index] = t + 3;
  }
  const int nc = std::max(1, C->candidates);
  for (int i = 0; i < nc; ++i) {
    const int kr = C->groupRows[1 + i];
    if (kr < 0 || !C->set_row(kr)) continue;
    const GroupRow k = group_row(C, kr);
    int C2 = 0, C3 = 0;
    for (const MpreEntry &e : k.e) {
      if (!C->usable(e)) continue;
      const int mk = pos[e.index];
      // Group 2's columns count only where k holds g's literal.
      if (mk == 2) C2 += e.value * k.s * gub_row_coef(C->ctx, C->g, e.index) * C->sg > 0;
      else if (mk > 2 && agrees(k0, mk - 3, e.value, k.s)) ++C3;
      else if (mk > 2) pos[e.index] = 0;
    }
    if (A + C2 != C->live_g() || C3 == 0) continue;
    for (const MpreEntry &e : k.e) {
      const int mk = pos[e.index];
      if (!C->usable(e) || mk <= 2) continue;
      if (e.value * k.s * k0.e[static_cast<size_t>(mk - 3)].value * k0.s > 0 && C->fix_zero(e.index, e.value * k.s) != 1)
        return MPRE_NO_MEMORY;
    }
  }
  for (const MpreEntry &e : k0.e)
    if (pos[e.index] > 2) pos[e.index] = 0;
  return -1;
}

// Rule I2: g an inequality covered by two group rows; -1 go on with the finish, else the
// phase's result.
int rule_i2(GubCover *C) {
  const GubPhaseALists *Ls = C->A;
  int *pos = Ls->colPos;
  const GroupRow k0 = group_row(C, C->groupRows[0]);
  const int L0 = k0.size();
  int A = 0;
  for (int t = 0; t < L0; ++t) {
    const MpreEntry &e = k0.e[static_cast<size_t>(t)];
    if (e.value == 0.0 || !C->live_col(e.index)) continue;
    if (pos[e.index] == 1) ++A;
    else if (pos[e.index] == 0) pos[e.index] = t + 3;
  }
  const int nc = std::max(1, C->candidates);
  int D = 0, C2 = 0;
  std::vector<int> confirmed;
  for (int i = 0; i < nc; ++i) {
    const int kr = C->groupRows[1 + i];
    if (kr < 0 || !C->set_row(kr)) continue;
    const double sk = C->sigma(kr);
    int Ck = 0;
    const size_t mark = confirmed.size();
    C2 = 0;
    for (const MpreEntry &e : C->row(kr)) {
      const int mk = pos[e.index];
      if (e.value == 0.0 || !C->live_col(e.index) || mk == 1) continue;
      if (mk == 2) C2 += e.value * sk * gub_row_coef(C->ctx, C->g, e.index) * C->sg > 0;
      else if (mk > 2 && mk <= L0 + 2 && agrees(k0, mk - 3, e.value, sk))
        pos[e.index] += L0, ++Ck, confirmed.push_back(e.index);
    }
    if (Ck > 0 && A + C2 != C->live_g()) {
      // k does not hold the rest of g: its literals need not clash with all of g.
      for (size_t q = mark; q < confirmed.size(); ++q) pos[confirmed[q]] -= L0;
      confirmed.resize(mark);
      break;
    }
    D += Ck;
  }
  auto clear_k0 = [&]() {
    for (const MpreEntry &e : k0.e)
      if (pos[e.index] > 2) pos[e.index] = 0;
  };
  if (D == 0) return clear_k0(), -1;
  if (!gub_row_merge_marked_literals(C->ctx, C->g, k0.r, pos, C->scratch, C->counts, &C->fixed, 2))
    return clear_k0(), -1;
  C->append_g_cols();
  if (Ls->repeat) *Ls->repeat = 1;
  for (const MpreEntry &e : k0.e)
    if (e.value != 0.0) pos[e.index] = 0;
  if (gub_live_length(C->ctx, k0.r) == A + D) {
    // k0 now lies in g.
    if (C->equality(k0.r)) {
      if (settle_g_by(C, C->row(k0.r)) != 1) return MPRE_NO_MEMORY;
    } else {
      C->remove(k0.r);
    }
  }
  if (!C->removed(C->g) && nc == 1) {
    const int k1 = C->groupRows[1];
    if (k1 >= 0 && !C->removed(k1) && gub_live_length(C->ctx, k1) == D + C2) {
      if (C->equality(k1)) {
        if (settle_g_by(C, C->row(k1)) != 1) return MPRE_NO_MEMORY;
      } else {
        C->remove(k1);
      }
    }
  } else if (!C->removed(C->g) && remove_rows_inside_g(C, C->groupRows + 1, nc, true) != 1) {
    return MPRE_NO_MEMORY;
  }
  C->clear_g();
  C->clear_hits();
  return C->fixed;
}

// Rule M: three or more group rows; -1 go on with the finish, else the phase's result.
int rule_m(GubCover *C, int Gl) {
  const GubPhaseALists *Ls = C->A;
  int *pos = Ls->colPos, *w = Ls->colWork;
  const GroupRow k0 = group_row(C, C->groupRows[0]);
  const int L0 = k0.size();
  for (int i = 0; i < C->K; ++i) {
    const GroupRow ki = i == 0 ? k0 : group_row(C, C->groupRows[i]);
    for (int t = 0; t < ki.size(); ++t) {
      const MpreEntry &e = ki.e[static_cast<size_t>(t)];
      if (!C->usable(e)) continue;
      const int c = e.index;
      if (pos[c] > Gl) {
        int &x = w[pos[c] - Gl - 1];
        if (std::abs(x) != i || e.value * ki.s * x < 0) pos[c] = 0;
        else x = x > 0 ? x + 1 : x - 1;
      } else if (pos[c] == 0 && i == 0) {
        w[t] = e.value * k0.s < 0 ? -1 : 1;
        pos[c] = t + Gl + 1;
      }
    }
  }
  int D = 0;
  const bool eq = C->equality(C->g);
  for (int t = 0; t < L0; ++t) {
    const MpreEntry &e = k0.e[static_cast<size_t>(t)];
    const int c = e.index;
    if (C->usable(e) && pos[c] > Gl) {
      if (std::abs(w[t]) != C->K) {
        pos[c] = 0;
      } else if (eq) {
        if (C->fix_zero(c, e.value * k0.s) != 1) return MPRE_NO_MEMORY;
      } else {
        ++D;
        pos[c] = t + Gl + 1 + L0;
      }
    }
  }
  for (int t = 0; t < L0; ++t) w[t] = 0;
  auto clear_k0 = [&]() {
    for (const MpreEntry &e : k0.e)
      if (pos[e.index] > Gl) pos[e.index] = 0;
  };
  if (D == 0) return clear_k0(), -1;
  if (!gub_row_merge_marked_literals(C->ctx, C->g, k0.r, pos, C->scratch, C->counts, &C->fixed, Gl))
    return clear_k0(), -1;
  C->append_g_cols();
  if (Ls->repeat) *Ls->repeat = 1;
  for (const MpreEntry &e : k0.e)
    if (e.value != 0.0) pos[e.index] = 0;
  if (remove_rows_inside_g(C, C->groupRows, C->K, false) != 1) return MPRE_NO_MEMORY;
  C->clear_g();
  C->clear_hits();
  return C->fixed;
}

}  // namespace

int gub_cover_reductions(GubCover *C) {
  MipPresolveCtx *ctx = C->ctx;
  const GubPhaseALists *A = C->A;
  int *pos = A->colPos;
  // Leftover labels: every column no group took gets a label of its own.
  int Gl = C->K;
  for (int p = 0; p < C->L; ++p) {
    const MpreEntry &e = C->G[static_cast<size_t>(p)];
    if (!C->live_col(e.index) || pos[e.index] >= 0 || e.value == 0.0) continue;
    pos[e.index] = ++Gl;
    C->entryKind[p] = !mpre_is_int(ctx, e.index) ? 4 : (ctx->lb[e.index] != 0.0 || ctx->ub[e.index] != 1.0) ? 3 : 1;
  }
  if (Gl == C->K && C->groupRows && !A->listKeep && C->set_row(C->g) && covered(C)) {
    bool rows = true;
    for (int i = 0; i < C->K; ++i) rows = rows && C->groupRows[i] >= 0 && C->set_row(C->groupRows[i]);
    int s = -1;
    if (C->K == 2 && rows) s = C->equality(C->g) ? rule_e2(C) : rule_i2(C);
    else if (C->K > 2 && rows) s = rule_m(C, Gl);
    if (s >= 0) return s;
  }
  C->clear_hits();
  if (C->set_row(C->g) && C->eqGroups == 0 && Gl != 1 && C->fixed == 0) gub_row_substitute_equality(C);
  else C->clear_g();
  return C->fixed + C->changed;
}

// b := b - lambda g (lambda = sigma_g sigma_b) for the equality set row g whose best group
// lies in b: the group's columns leave b, the n listed columns of g (positions in the
// scratch) enter it.  The best group's columns must carry in b exactly lambda times
// their coefficient in g, so that they cancel; the room in both copies is taken before
// anything is written (no room: nothing is done).
static void gub_subtract_equality(GubCover *C, int b, int n) {
  MipPresolveCtx *ctx = C->ctx;
  BbLpData *lp = ctx->lp;
  const int *pos = C->A->colPos;
  if (b == C->g || !C->set_row(b)) return;
  const double lambda = C->sg * C->sigma(b);
  for (const MpreEntry &e : C->G)
    if (e.value != 0.0 && C->live_col(e.index) && pos[e.index] == C->bestLabel &&
        gub_row_coef(ctx, b, e.index) != lambda * e.value)
      return;
  try {
    for (int q = 0; q < n; ++q) {
      const int c = C->G[static_cast<size_t>(C->scratch[q])].index;
      auto &col = lp->colMatrix[static_cast<size_t>(c)];
      if (gub_row_coef(ctx, b, c) == 0.0) col.reserve(col.size() + 1);
    }
    auto &row = lp->rowMatrix[static_cast<size_t>(b)];
    row.reserve(row.size() + static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    return;
  }
  if (!C->A->stale && C->bestItem >= 0) C->A->itemRow[C->bestItem] = -1 - b - ctx->m;
  auto terms = [&](int d) {
    if (!lp->termCount.empty()) lp->termCount[static_cast<size_t>(b)] += d;
  };
  for (const MpreEntry &e : C->G) {
    if (e.value == 0.0 || !C->live_col(e.index) || pos[e.index] != C->bestLabel) continue;
    mpre_set_coef(ctx, C->counts, b, e.index, 0.0);
    terms(-1);
  }
  for (int q = 0; q < n; ++q) {
    const MpreEntry &e = C->G[static_cast<size_t>(C->scratch[q])];
    const double had = gub_row_coef(ctx, b, e.index), v = had - lambda * e.value;
    mpre_set_coef(ctx, C->counts, b, e.index, v);
    terms((v != 0.0) - (had != 0.0));
  }
  ctx->rhs[static_cast<size_t>(b)] -= lambda * ctx->rhs[static_cast<size_t>(C->g)];
  lp->rowClass[static_cast<size_t>(b)] = ROWCLASS_INT_GENERAL;
  lp->rowFlags[static_cast<size_t>(b)] |= BB_ROW_INEXACT;
  C->changed = 3;
  C->fixed = 1;
}

void gub_row_substitute_equality(GubCover *C) {
  const GubPhaseALists *A = C->A;
  const int *pos = A->colPos;
  const int B = C->bestSize, b = C->bestRow, live = C->live_g();
  const int half = std::max(2, B / 2);
  if (!C->equality(C->g) || live - B >= half || C->L == 0 || B < 3) {
    C->clear_g();
    return;
  }
  // g's columns outside the best group, unless a column's group holds the other literal.
  int n = 0;
  bool passed = true;
  for (int p = 0; p < C->L && passed; ++p) {
    const MpreEntry &e = C->G[static_cast<size_t>(p)];
    if (e.value == 0.0 || !C->live_col(e.index)) continue;
    const double a = e.value * C->sg;
    const int w = C->entryKind[p], mk = pos[e.index];
    if ((mk == C->bestLabel && a < 0 && w > 0) || (a > 0 && w < 0)) passed = false;
    else if (mk > 0 && mk != C->bestLabel) passed = n < C->scratchCap && (C->scratch[n++] = p, true);
  }
  if (passed && C->L > 2 && n <= std::max(1, B - 3)) {
    if (A->closingRequest) *A->closingRequest = 1;
    if (b >= 0 && (A->listKeep || (n == 1 && static_cast<int>(C->row(b).size()) <= B + 1)))
      gub_subtract_equality(C, b, n);
  }
  C->clear_g();
}
