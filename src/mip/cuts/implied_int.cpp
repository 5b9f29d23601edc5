// Implied-integer detection.  The first rule propagates integrality through rows with a
// single open continuous entry (a column or the row's slack); the second marks
// continuous columns with unit coefficients in rows whose integer part and right-hand
// side are integral.  The first also sorts the rows into the separators' groups.
#include "mip/cuts/implied_int.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Column j's entries as (row, value) pairs, from the row data's column matrix or the
// model's column storage.
template <typename F>
void for_column(const BbLpData *lp, KXmodel model, int j, F f) {
  // The ready column matrix wins over the model's storage, and it is also the source when there is
  // no model. If neither source can serve j, f is not called and the column looks empty to the
  // callers.
  if ((lp->colMatrixReady || !model) && j < static_cast<int>(lp->colMatrix.size())) {
    for (const BbEntry &e : lp->colMatrix[j]) f(e.index, e.value);
    return;
  }
  if (!model) return;
  const int b = model->paiAcols[j];
  // Entries in rows at or past lp->nRows are dropped, since the callers use the row number as an
  // index into arrays of m items.
  for (int k = b; k < b + model->panAcols[j]; ++k)
    if (model->paiArows[k] < lp->nRows) f(model->paiArows[k], model->padAcoef[k]);
}

bool nonlinear_row(const BbLpData *lp, int i) { return (lp->rowFlags[i] & 16u) != 0; }
// Quadratic objective terms and cones count as well: the unit-column rule rests on the
// optimum lying at a vertex of the linear rows, which a curved objective or a cone does
// not give.
bool holds_nonlinear(const BbLpData *lp) {
  return lp->nNonlinearRows > 0 || lp->nlpData != 0 || lp->nonlinearMarked != 0;
}

// One-sided test: with tol 1e-6, 3.0000001 passes and 2.9999999 does not, because floor takes the
// latter down to 2. Callers pass absolute values, so the sign plays no part.
bool rhs_integral(double r, double tol) { return r - std::floor(r) < tol; }
bool ratio_integral(double r, double tol) { return r - std::floor(r) <= tol; }

double cost_of(const BbLpData *lp, KXmodel model, int j) {
  if (model && model->padC) return model->padC[j];
  for (int k = 0; k < lp->objCount; ++k)
    if (lp->objIndex[k] == j) return lp->objValue[k];
  return 0.0;
}

// Working state of the first rule. count[i] holds the open continuous entries of row i, its slack
// included for an inequality, and mark covers the n columns followed by the m slacks. Counts are
// only lowered or zeroed after the set-up, so a row drops to 1 at most once and the queue needs no
// more than m places.
struct RowRule {
  BnbContext *ctx;
  const BbLpData *lp;
  KXmodel model;
  int *mark;
  int *count;
  int *queue;
  int queued = 0;
  const double *rhs;
  double tol;
  int found = 0;
  bool changed = false;
  const double *lb;
  const double *ub;

  // Steps a to d for row i whose single open continuous entry is v (coefficient d);
  // rows whose count drops to 1 are queued when accept(k) says so.
  template <typename Accept>
  void settle(int i, int v, double d, Accept accept) {
    const int n = lp->nCols;
    // Solving the row for v gives (rhs - sum of a*x) / d, which is integral when rhs/d and each
    // a/d are. For 2x + 4y + 2v = 6 the ratios are 1, 2 and 3, so v = 3 - x - 2y; with 3x in place
    // of 2x the ratio 1.5 fails.
    bool ok = rhs_integral(std::fabs(rhs[i] / d), tol);
    if (ok)
      for (const BbEntry &e : lp->rowMatrix[i]) {
        // Fixed columns carry mark -1 and are skipped because their share has already been taken
        // out of rhs; v itself still has mark 0.
        if (mark[e.index] <= 0 || !(std::fabs(e.value) > tol)) continue;
        if (!ratio_integral(std::fabs(e.value / d), tol)) {
          ok = false;
          break;
        }
      }
    const bool real = v < n;
    // A column reaches this point from an inequality only through the cost test in visit. It may
    // then stop at one of its own bounds instead of at the row, so those bounds must be whole too.
    if (ok && real && lp->rowSense[i] != BB_SENSE_E) {
      const double l = lb[v], u = ub[v];
      if (l > -2147483646.0 && l != std::floor(l)) ok = false;
      else if (u < 2147483645.0 && u != std::floor(u)) ok = false;
    }
    if (ok) {
      unsigned char &cls = const_cast<unsigned char &>(lp->rowClass[i]);
      // place_groups reads class 25 later, so the rows must be settled before they are grouped.
      if (cls == 16 || cls == 33 || cls == 9) cls = 25;
      mark[v] = 1;
      changed = true;
      if (real) {
        ++found;
        for_column(lp, model, v, [&](int k, double a) {
          if (!(std::fabs(a) > tol)) return;
          // Marking v closes one open entry in each of its rows. A row that falls to 1 now has a
          // single candidate left, which is how integrality travels from row to row.
          --count[k];
          if (!nonlinear_row(lp, k) && accept(k) && count[k] == 1) queue[queued++] = k;
        });
      }
    }
    // The row is finished whether or not v was marked. Later decrements can only take the count
    // below zero, so it does not match 1 or 2 again.
    count[i] = 0;
  }

  // The first open continuous column of row i, or -1.
  int first_open(int i, double *d) const {
    // On -1 the coefficient *d is left untouched.
    for (const BbEntry &e : lp->rowMatrix[i])
      if (mark[e.index] == 0 && std::fabs(e.value) > tol) {
        *d = e.value;
        return e.index;
      }
    return -1;
  }

  template <typename Accept>
  void visit(int i, Accept accept) {
    // A free row bounds nothing: its one open column is not tied to the integer part.
    if (nonlinear_row(lp, i) || lp->rowSense[i] == BB_SENSE_N) return;
    double d = 1.0;
    int v = -1;
    // For an inequality, a count of 2 means its slack plus one open column. Neither is determined
    // by the row alone, so the column is accepted only if the objective makes the row tight.
    if (count[i] == 2) {
      const int s = lp->rowSense[i];
      if (s != BB_SENSE_L && s != BB_SENSE_G) return;
      v = first_open(i, &d);
      if (v < 0) return;
      int len = 0;
      for_column(lp, model, v, [&](int, double a) { len += a != 0.0; });
      // The column must occur in this row only, and its cost must push it strictly against the
      // row. The optimum then has the row tight, as if it were an equality, or the column at a
      // bound, which settle checks.
      if (len != 1 || !(s * lp->objSign * d * cost_of(lp, model, v) < -ctx->zero_tol)) return;
    } else if (count[i] == 1) {
      v = first_open(i, &d);
      if (v < 0) {
        // No open column is left, so the remaining entry is the slack, stored behind the n columns
        // with coefficient 1.
        v = lp->nCols + i;
        d = 1.0;
      }
    } else {
      return;
    }
    settle(i, v, d, accept);
  }
};

// Gives each linear row at most one group and writes the groups one after another into rowGroups.
// The size counters are incremented, not set, so the caller must zero them first.
void place_groups(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  CutRowGroups &g = ctx->cut_groups;
  const int m = lp.nRows, nint = ctx->ipdata.nIntCols;
  std::vector<int> group(static_cast<size_t>(m), 0);
  for (int i = 0; i < m; ++i) {
    if (nonlinear_row(&lp, i)) continue;
    const int c = lp.rowClass[i];
    const int L = static_cast<int>(lp.rowMatrix[i].size());
    bool allInt = true;
    // This asks for columns of the integer map; columns marked by the implied-integer rules do not
    // count here.
    for (const BbEntry &e : lp.rowMatrix[i])
      if (!(ctx->ipdata.colToInt && ctx->ipdata.colToInt[e.index] >= 0)) allInt = false;
    int grp = 0;
    // The order of the tests matters: classes 1 and 2 go to group 1 when the row is as long as the
    // number of integer columns, and reach groups 6 and 7 only otherwise.
    if (c == 25) {
      grp = L == nint && allInt ? 1 : 0;
    } else if (L == nint && (c == 1 || c == 2 || c == 28)) {
      grp = 1;
    } else if (c == 15 || c == 3) {
      grp = lp.rowSense[i] == BB_SENSE_E ? 2 : 3;
    } else if (c == 4 || c == 22) {
      grp = 4;
    } else if (c == 6 || c == 26) {
      grp = 5;
    } else if (c == 1) {
      grp = 6;
    } else if (c == 2 || c == 23) {
      grp = 7;
    }
    group[i] = grp;
  }
  int *sizes[8] = {nullptr,          &g.grpAllIntRows, &g.grpClass15EqRows, &g.grpClass15IneqRows,
                   &g.grpClass4Rows, &g.grpClass6Rows, &g.grpClass1Rows,    &g.grpClass2Rows};
  // Rows keep their index order within a group, and a group starts at the sum of the sizes before
  // it. Groups 3, 1, 0, 3 for rows 0 to 3 give rowGroups 1, 0, 3 with sizes 1 and 2; row 1 comes
  // first and row 2 is left out.
  int at = 0;
  for (int grp = 1; grp <= 7; ++grp)
    for (int i = 0; i < m; ++i)
      if (group[i] == grp) {
        g.rowGroups[at++] = i;
        ++*sizes[grp];
      }
}

}  // namespace

// Sets up marks, counts and reduced right-hand sides, runs the first rule until nothing changes,
// groups the rows, then hands the marks to the unit-column rule. The working model must exist, as
// its bounds and right-hand sides are read directly.
int cut_find_implied_integers(BnbContext *ctx, int *intMark, int *rowCount, double *rhsWork,
                              double tol) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  KXmodel model = ctx->work_model;
  CutRowGroups &g = ctx->cut_groups;
  if (!g.rowGroups) {
    if (mem_calloc_ints(&g.rowGroups, 2 * static_cast<mem_count_t>(m) + 1, MEM_HERE)) return 0;
    g.rowGroupsTail = g.rowGroups + m;
  }
  // The working model's right-hand sides: the root's reductions edit them with the rows,
  // while the record's copy keeps the loaded values.
  for (int i = 0; i < m; ++i) rhsWork[i] = model->padB[i];
  g.grpAllIntRows = g.grpClass15IneqRows = g.grpClass4Rows = g.grpClass6Rows = 0;
  g.grpClass1Rows = g.grpClass2Rows = g.grpClass15EqRows = 0;
  const double *lb = model->padL, *ub = model->padU;
  for (int j = 0; j < n; ++j) intMark[j] = ctx->ipdata.colToInt && ctx->ipdata.colToInt[j] >= 0 ? 1 : 0;
  for (int i = 0; i < m; ++i) {
    rowCount[i] = 0;
    intMark[n + i] = 0;
    if (lp.rowSense[i] == BB_SENSE_E)
      intMark[n + i] = -1;
    else if (lp.rowSense[i] != BB_SENSE_N)
      rowCount[i] = 1;
  }
  for (int j = 0; j < n; ++j) {
    // Fixed columns, integer ones included, move to the right-hand side: 2x + 3y = 7 with y fixed
    // at 1 becomes 2x = 4. They therefore add nothing to the open counts.
    if (lb[j] == ub[j]) {
      intMark[j] = -1;
      for_column(&lp, model, j, [&](int i, double a) { rhsWork[i] -= a * lb[j]; });
    } else if (intMark[j] == 0) {
      for_column(&lp, model, j, [&](int i, double a) {
        if (std::fabs(a) > tol) ++rowCount[i];
      });
    }
  }
  RowRule rule;
  rule.ctx = ctx;
  rule.lp = &lp;
  rule.model = model;
  rule.mark = intMark;
  rule.count = rowCount;
  rule.queue = rowCount + m;
  rule.rhs = rhsWork;
  rule.tol = tol;
  rule.lb = lb;
  rule.ub = ub;
  do {
    rule.changed = false;
    rule.queued = 0;
    // Only rows before i are queued during the sweep, because the sweep still reaches the later
    // ones with their lowered counts.
    for (int i = 0; i < m; ++i) rule.visit(i, [i](int k) { return k < i; });
    // The queue can grow while it is drained, so its length is read again at each step.
    for (int q = 0; q < rule.queued; ++q) {
      const int r = rule.queue[q];
      if (rowCount[r] == 1) rule.visit(r, [r](int k) { return k != r; });
    }
  } while (rule.changed);
  place_groups(ctx);
  // The second rule rebuilds rowCount from scratch and takes its integer scratch from the space
  // behind the m right-hand sides, which it still reads.
  return rule.found + cut_unit_column_integers(&lp, model, 0, intMark, rowCount,
                                               reinterpret_cast<int *>(rhsWork + m), rhsWork, lb, ub,
                                               tol);
}

// Works by elimination: columns start undecided, unsuitable ones are rejected and spoil their
// rows, and what survives is marked. rowOk is 1 for a usable row, -1 for a spoiled one and 0 for
// one that did not qualify; a negative colState means rejected, a positive one accepted so far.
int cut_unit_column_integers(const BbLpData *lp, KXmodel model, int, int *intMark, int *rowCount,
                             int *scratch, const double *rhsWork, const double *lb,
                             const double *ub, double tol) {
  if (holds_nonlinear(lp)) return 0;
  const int n = lp->nCols, m = lp->nRows;
  int *rowOk = scratch, *colState = scratch + m, *rowPend = scratch + m + n;
  auto integral = [](double v) { return v == std::trunc(v); };
  auto unit = [&](double a) { return std::fabs(std::fabs(a) - 1.0) <= 0.0 || std::fabs(a) == 1.0; };
  auto bounds_integral = [&](int j) {
    return !(lb[j] > -2147483646.0 && !integral(lb[j])) && !(ub[j] < 2147483645.0 && !integral(ub[j]));
  };
  auto open = [&](int j) { return intMark[j] == 0 && lb[j] != ub[j]; };
  for (int i = 0; i < m; ++i) {
    rowOk[i] = rowPend[i] = 0;
    rowCount[i] = lp->rowSense[i] != 0 ? 1 : 0;
  }
  for (int j = 0; j < n; ++j) {
    colState[j] = 0;
    if (open(j))
      for_column(lp, model, j, [&](int i, double a) {
        if (std::fabs(a) > tol) ++rowCount[i];
      });
  }
  for (int i = 0; i < m; ++i) {
    const int s = lp->rowSense[i];
    // Rows without an open continuous column are left at 0, as there is nothing in them to mark.
    if (rowCount[i] <= std::abs(s) || s == BB_SENSE_N || nonlinear_row(lp, i)) continue;
    const double r = std::fabs(rhsWork[i]);
    bool ok = std::fabs(std::trunc(r + 0.5) - r) < tol;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      if (!ok) break;
      const double a = std::fabs(e.value);
      if (a > tol && intMark[e.index] != 0 && !(std::fabs(std::trunc(a + 0.5) - a) <= tol)) ok = false;
    }
    if (ok) rowOk[i] = 1;
  }
  bool changed = true;
  // Repeats until no further row is spoiled, since a spoiled row can reject a column that was
  // accepted earlier in the same pass.
  while (changed) {
    changed = false;
    for (int j = 0; j < n; ++j) {
      if (!open(j) || colState[j] < 0) continue;
      int cnt = 0, row = -1;
      double coef = 0.0;
      for_column(lp, model, j, [&](int i, double a) {
        if (!(std::fabs(a) > tol)) return;
        ++cnt;
        row = i;
        coef = a;
      });
      if (cnt == 0) {
        // A column in no row stops at one of its bounds: integral only when they are.
        if (!bounds_integral(j)) colState[j] = -1;
      } else if (cnt == 1) {
        if (unit(coef) && rowOk[row] == 1) {
          if (!bounds_integral(j)) {
            // A fractional bound spoils the whole row: in x + v + w = 4 with v at its bound 2.5, w
            // has to be fractional as well for integer x.
            rowOk[row] = -1;
            colState[j] = -1;
            changed = true;
          } else {
            colState[j] = 1;
          }
        } else if (rowOk[row] == -1) {
          colState[j] = -1;
        } else {
          rowOk[row] = -1;
          colState[j] = -1;
          changed = true;
        }
      } else if (cnt >= 2) {
        // A column in several rows needs whole bounds, unit coefficients and usable rows
        // throughout; one failure spoils all its rows. If it passes, it stays undecided at 0 until
        // the sharing test below.
        bool good = bounds_integral(j);
        for_column(lp, model, j, [&](int i, double a) {
          if (std::fabs(a) > tol && (!unit(a) || rowOk[i] != 1)) good = false;
        });
        if (!good) {
          colState[j] = -1;
          for_column(lp, model, j, [&](int i, double a) {
            if (std::fabs(a) > tol && rowOk[i] != -1) {
              rowOk[i] = -1;
              changed = true;
            }
          });
        }
      }
    }
  }
  auto rows_of = [&](int j, auto f) {
    for_column(lp, model, j, [&](int i, double a) {
      if (std::fabs(a) > tol) f(i);
    });
  };
  // rowPend counts the undecided columns per row, which decides whether two of them meet.
  for (int j = 0; j < n; ++j)
    if (open(j) && colState[j] == 0) rows_of(j, [&](int i) { ++rowPend[i]; });
  for (int j = 0; j < n; ++j) {
    if (!open(j) || colState[j] != 0) continue;
    int cnt = 0, row = -1;
    rows_of(j, [&](int i) {
      ++cnt;
      row = i;
    });
    if (cnt == 1 && rowPend[row] > 1) {
      colState[j] = 3;
      --rowPend[row];
    }
  }
  bool noted = false;
  for (int j = 0; j < n; ++j) {
    if (!open(j) || colState[j] != 0) continue;
    bool crowded = false;
    // Unit coefficients are not enough when such columns share rows: x + y = 1 and x - y = 0 give
    // x = y = 0.5. Both rows have rowPend 2 here, so both are spoiled and neither column is
    // marked.
    rows_of(j, [&](int i) { crowded = crowded || rowPend[i] > 1; });
    if (crowded) {
      rows_of(j, [&](int i) { rowOk[i] = -1; });
      noted = true;
    } else {
      colState[j] = 2;
    }
  }
  if (noted)
    for (int j = 0; j < n; ++j) {
      // Single-row columns were accepted before the sharing test spoiled more rows, so they are
      // checked again.
      if (!open(j) || colState[j] != 1) continue;
      bool bad = false;
      rows_of(j, [&](int i) { bad = bad || rowPend[i] >= 2 || rowOk[i] < 0; });
      if (bad) {
        colState[j] = -1;
        rows_of(j, [&](int i) { rowOk[i] = -1; });
      }
    }
  int marked = 0;
  for (int j = 0; j < n; ++j) {
    if (!open(j) || colState[j] <= 0) continue;
    bool bad = false;
    rows_of(j, [&](int i) { bad = bad || rowOk[i] < 0; });
    if (!bad) {
      // intMark is written only at this last step, so the tests above all saw the marks the caller
      // passed in.
      intMark[j] = 1;
      ++marked;
    }
  }
  return marked;
}
