// The view of a model that the propagation routines share, and the narrowing of one
// column from one row entry or from the objective cut-off by interval evaluation.
#include "global/interval/prop_ctx.h"

#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/box_pool.h"
#include "global/interval/interval.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "runtime/callback.h"

// Sets up a shared view of one model and narrows a single column's range by interval evaluation.
// Initialisation binds the context to the box arrays, tolerances and column-wise matrix and flags
// nonlinear occurrences, so it must run before an evaluation or a narrowing. A narrowing pins its
// column to zero, evaluates the rest of the expression over the box, puts the column back and
// solves for it. Both narrowings end in one step that joins barely crossed ends, rounds integer
// ranges and stores the result. The box arrays belong to the model or the caller, so a stored
// bound shows there at once.
bool prop_atom_layout(const CodeBlock *rows, int row, AtomRow *a) {
  if (!rows || row < 0 || row >= rows->nFuncs) return false;
  const int b = rows->paiBegin[row], e = rows->paiEnd[row];
  if (e - b < 5) return false;
  const int *w = rows->paiCode;
  if (w[e - 1] != EP_MINUS || w[e - 3] != EP_PUSH_VAR) return false;
  a->b = b;
  a->e = e;
  a->w = w[e - 2];
  a->op = w[e - 4];
  a->count = 0;
  // The length check confirms a list operator: each operand takes two words and the operator,
  // count, push, column and minus take five, so three operands need 11 words.
  if (lin_has_operand_word(w[e - 5]) && e - b == 2 * w[e - 4] + 5) {
    a->op = w[e - 5];
    a->count = w[e - 4];
  }
  return true;
}

bool prop_row_nonlinear(KXmodel M, int row) {
  // The relaxation builder appends atomic rows without a linearity class; the model's
  // nonlinear pattern knows them.
  if (M->panNLPRowLen && row < M->nCons) return M->panNLPRowLen[row] > 0;
  // Rows from nCons on, and models without the nonlinear pattern, use the code block's own class;
  // with neither source the row counts as linear.
  const CodeBlock *rows = M->pInstructList ? M->pInstructList->pRows : nullptr;
  return rows && rows->panNonlinear && rows->panNonlinear[row] != 0;
}

int prop_first_atomic_row(KXmodel M) {
  const CodeBlock *rows = M->pInstructList ? M->pInstructList->pRows : nullptr;
  const int m = rows ? rows->nFuncs : 0;
  // A recorded base wins, clamped to the row count. Otherwise a set mark makes all rows atomic,
  // and m makes a loop from here to the end run zero times.
  if (M->relax_row_base > 0) return std::min(M->relax_row_base, m);
  return M->relax_atomic_mark ? 0 : m;
}

int prop_ctx_init(PropCtx &c, KXmodel M, double *lower, double *upper, double *x, const double *values,
                  bool rowIndex, bool atomic) {
  InstructionList *il = M ? M->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pVars || !il->pObjectives) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  NlpVarData *v = il->pVars;
  c.M = M;
  c.rows = il->pRows;
  c.n = v->nCount;
  c.ncols = std::min(M->nVars, c.n);
  c.m = il->pRows->nFuncs;
  c.lower = lower ? lower : v->padLower;
  c.upper = upper ? upper : v->padUpper;
  c.x = x ? x : v->padStart;
  c.type = v->pachType;
  if (const GopOptions *o = M->pGopOptions) {
    c.flttol = o->dFltTol;
    c.boxtol = o->dBoxTol;
    c.bndlim = o->dBndLim;
    c.ratio = o->prop_red_ratio;
    c.deltatol = o->dDeltaTol;
  }
  if (il->padConstants) c.eps = il->padConstants[4];
  c.colStart = M->paiAcols;
  c.colLen = M->panAcols;
  c.rowIdx = M->paiArows;
  c.coef = values ? values : M->padAcoef;
  if (!c.colStart) c.ncols = 0;
  // The last column's end can exceed nNonz when column lengths leave gaps, so the larger of the
  // two sizes the flags that linear() indexes by entry position.
  const int nnz = c.ncols > 0 ? c.end(c.ncols - 1) : 0;
  c.nlEntry.assign(static_cast<size_t>(std::max(nnz, M->nNonz)), 0);
  if (M->paiNLPcols && M->panNLPcols && M->paiNLPpos) {
    for (int j = 0; j < c.ncols; ++j)
      for (int q = M->paiNLPcols[j]; q < M->paiNLPcols[j] + M->panNLPcols[j]; ++q) {
        // The pattern holds positions relative to the column start: position 2 in a column
        // starting at 40 flags entry 42.
        const int e = c.begin(j) + M->paiNLPpos[q];
        if (e >= 0 && e < static_cast<int>(c.nlEntry.size())) c.nlEntry[e] = 1;
      }
  }
  c.nlObj.assign(static_cast<size_t>(c.n), 0);
  for (int k = 0; k < M->nNLPobj && M->paiNLPobj; ++k)
    if (M->paiNLPobj[k] >= 0 && M->paiNLPobj[k] < c.n) c.nlObj[M->paiNLPobj[k]] = 1;
  if (rowIndex) {
    // Counts go one slot late so that the running sum turns them into starts: row lengths 2, 0 and
    // 3 give 0, 2, 2, 5.
    c.rowStart.assign(static_cast<size_t>(c.m) + 1, 0);
    for (int j = 0; j < c.ncols; ++j)
      for (int e = c.begin(j); e < c.end(j); ++e)
        if (c.rowIdx[e] >= 0 && c.rowIdx[e] < c.m) c.rowStart[c.rowIdx[e] + 1] += 1;
    for (int i = 0; i < c.m; ++i) c.rowStart[i + 1] += c.rowStart[i];
    c.rowEntry.assign(static_cast<size_t>(c.rowStart[c.m]), 0);
    c.rowCol.assign(static_cast<size_t>(c.rowStart[c.m]), 0);
    // A separate copy of the starts serves as each row's next free slot, which leaves rowStart
    // intact.
    std::vector<int> fill(c.rowStart.begin(), c.rowStart.end() - 1);
    for (int j = 0; j < c.ncols; ++j)
      for (int e = c.begin(j); e < c.end(j); ++e)
        if (c.rowIdx[e] >= 0 && c.rowIdx[e] < c.m) {
          c.rowCol[fill[c.rowIdx[e]]] = j;
          c.rowEntry[fill[c.rowIdx[e]]++] = e;
        }
  }
  c.firstAtomic = prop_first_atomic_row(M);
  if (atomic) {
    c.defrow.assign(static_cast<size_t>(c.n), -1);
    int longest = 0;
    for (int i = c.firstAtomic; i < c.m; ++i) {
      AtomRow a;
      if (!prop_atom_layout(c.rows, i, &a)) continue;
      // When two rows define the same column, the later one is kept.
      if (a.w >= 0 && a.w < c.n) c.defrow[a.w] = i;
      longest = std::max(longest, a.count);
    }
    c.listLo.assign(static_cast<size_t>(longest) + 1, 0.0);
    c.listHi.assign(static_cast<size_t>(longest) + 1, 0.0);
  }
  return 0;
}

int prop_eval_row(const PropCtx &c, int row, double *lo, double *hi) {
  double value = 0.0;
  *lo = -1e30;
  *hi = 1e30;
  return KXexecuteInstruct(c.M, 3, 1, row, 0, 0, 0, c.x, c.lower, c.upper, &value, nullptr, lo, hi);
}

int prop_eval_objective(const PropCtx &c, double *lo, double *hi) {
  double value = 0.0;
  *lo = -1e30;
  *hi = 1e30;
  return KXexecuteInstruct(c.M, 3, 0, 0, 0, 0, 0, c.x, c.lower, c.upper, &value, nullptr, lo, hi);
}

namespace {

// The common end of a narrowing: crossed ends within the tolerance meet, integer ranges
// are rounded inward, and the range is stored.  0, or 3 when it is empty.
int finish(PropCtx &c, int j, double L, double U, double crossTol, bool roundInt) {
  // Rounding alone can cross the ends slightly, so a crossing within the tolerance collapses to
  // the point L instead of proving the range empty. This must come before integer rounding, which
  // works on the final ends.
  if (L > U && gop_reldiff(2, U, L, c.flttol) >= -crossTol) U = L;
  int rc = 0;
  if (roundInt) rc = gop_round_int_range(L, U, &L, &U, c.type ? c.type[j] : 'C');
  // The range is stored before emptiness is reported, so after a 3 the box may hold crossed ends.
  c.lower[j] = L;
  c.upper[j] = U;
  if (rc) return 3;
  return L > U ? 3 : 0;
}

}  // namespace

// The coefficient must be nonzero and describe the column's whole part in the row; the sweeps
// ensure this by testing linear() against eps first.
int prop_narrow_from_row(PropCtx &c, int j, int row, double a, double crossTol, bool roundInt) {
  const double sx = c.x[j], L0 = c.lower[j], U0 = c.upper[j];
  // The evaluator reads these same arrays, so the column has to be restored before any return, the
  // error path included.
  c.x[j] = c.lower[j] = c.upper[j] = 0.0;
  double hlo = 0.0, hhi = 0.0;
  const int rc = prop_eval_row(c, row, &hlo, &hhi);
  c.x[j] = sx;
  c.lower[j] = L0;
  c.upper[j] = U0;
  if (rc) return rc;
  double L = L0, U = U0;
  const char t = c.rows->pachType[row];
  // With h for the rest of the row, 'L' means h + a*x <= 0 and 'G' means >= 0. For h in [-6, 2]
  // and a = 2, 'L' caps U at 3 and 'G' lifts L to -1. A negative a moves the opposite end, and
  // rounding outward avoids cutting off valid values.
  if (t == 'L' || t == 'E') {
    if (a > 0) U = std::min(U, ia_round_up((0.0 - hlo) / a));
    else L = std::max(L, ia_round_down((0.0 - hlo) / a));
  }
  if (t == 'G' || t == 'E') {
    if (a > 0) L = std::max(L, ia_round_down((0.0 - hhi) / a));
    else U = std::min(U, ia_round_up((0.0 - hhi) / a));
  }
  return finish(c, j, L, U, crossTol, roundInt);
}

int prop_narrow_from_objective(PropCtx &c, int j, double cj, double sense, double cutoff, bool roundInt) {
  const double sx = c.x[j], L0 = c.lower[j], U0 = c.upper[j];
  c.x[j] = c.lower[j] = c.upper[j] = 0.0;
  double rlo = 0.0, rhi = 0.0;
  const int rc = prop_eval_objective(c, &rlo, &rhi);
  c.x[j] = sx;
  c.lower[j] = L0;
  c.upper[j] = U0;
  if (rc) return rc;
  // Subtracting the cut-off gives the same form as a row compared with zero: a rest of [4, 9],
  // cut-off 10 and cj = 2 give rlo = -6 and cap U at 3 for sense 1.
  rlo -= cutoff;
  rhi -= cutoff;
  double L = L0, U = U0;
  if (sense == 1.0) {
    if (cj > 0) U = std::min(U, ia_round_up((0.0 - rlo) / cj));
    else L = std::max(L, ia_round_down((0.0 - rlo) / cj));
  } else if (sense == -1.0) {
    if (cj > 0) L = std::max(L, ia_round_down((0.0 - rhi) / cj));
    else U = std::min(U, ia_round_up((0.0 - rhi) / cj));
  }
  return finish(c, j, L, U, c.flttol, roundInt);
}

KXmodel prop_poll_model(KXmodel P) { return P && P->pParentModel ? P->pParentModel : P; }

int prop_poll_stop(KXmodel P, TimeStamp start) {
  KXmodel pm = prop_poll_model(P);
  if (!pm) return 0;
  return env_callback_dispatch(pm, start, -1.0, KX_LOC_GOP, 0) < 0 ? KXERR_USER_INTERRUPT : 0;
}
