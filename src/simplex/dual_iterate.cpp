// One iteration of the dual simplex: the leaving row and its direction, the
// pivot row of the tableau from the row-wise copy (only the entries of columns
// that may enter), the ratio test, the pivot column with its reliability check,
// and the basis change. A row whose pivot proves unreliable is rejected and
// another row is tried.
#include <algorithm>
#include <cmath>
#include <utility>

#include "model/model.h"
#include "simplex/dual_internal.h"

namespace {

// Exchanges the entries at offsets a and b of row i and re-points their
// column-side cross-links.
void swap_row_entries(SimplexWork *w, int i, int a, int b) {
  if (a == b) return;
  const int beg = w->paiRowStart[i];
  const int pa = beg + a, pb = beg + b;
  std::swap(w->paiRowIndex[pa], w->paiRowIndex[pb]);
  std::swap(w->paiRowCross[pa], w->paiRowCross[pb]);
  std::swap(w->padRowValue[pa], w->padRowValue[pb]);
  // Both cross-links are offsets, not absolute positions: paiRowCross counts from the start of the
  // column and paiColCross from the start of the row. That is why the bare offsets a and b are
  // stored here. This runs after the three swaps, so each position already names the column it now
  // holds.
  w->paiColCross[w->paiColStart[w->paiRowIndex[pa]] + w->paiRowCross[pa]] = a;
  w->paiColCross[w->paiColStart[w->paiRowIndex[pb]] + w->paiRowCross[pb]] = b;
}

// Falls back to 1 when no model or options are attached. In getrow, 1 and 2 both take the
// long-step tests and every other value the two-pass test.
int dual_ratio_option(const SimplexWork *w) {
  return w->pModel && w->pModel->pLpOptions ? w->pModel->pLpOptions->nDualRatio : 1;
}

// Leaving row of mode 2: the retained row, full pricing, or the candidate list.
// Returns 0 (row and direction set), 2 (direction undecided) or 3 (no row).
int select_phase2(SimplexWork *w, int psize) {
  w->nLeaveDir = -1;
  int row;
  // getrow leaves a retained row when a long-step test returned 2, so the same row is tried again
  // before any pricing.
  if (w->nRetainedRow >= 0) {
    row = w->nRetainedRow;
  } else if (w->nDpickrow != 0) {
    spx_dual_select_row_phase2(w);
    row = w->pivi;
  } else {
    row = spx_dual_scan_list(w);
  }
  if (row < 0) {
    if (w->vecCol3.count > 0) {
      if (w->nTrace != 0)
        dual_print("\nrejected pivot exist. psize_=%d, wfact=%d, stat=%d, dpickrow=%d", psize,
                   w->nWfact, w->nStat, w->nDpickrow);
      spx_reset_rejected_rows(w);
    }
    // A spent pass budget means the list was not searched to its end, so no verdict is drawn;
    // request 3 is left instead.
    if (w->nCandBudget < 0) {
      w->nWfact = 3;
    } else if (psize == 0) {
      // A verdict needs a factor without updates (psize 0) and true costs. With perturbation still
      // on, it is switched off, the mode goes back to undecided and request 5 has the conclusion
      // confirmed. With updates present, only the fresh factor is requested.
      if (!w->nPert) {
        w->nStat = w->nPinfCount == 0 ? SPX_STAT_OPTIMAL : SPX_STAT_INFEASIBLE;
      } else {
        w->nWfact = 5;
        if (w->nTrace != 0)
          dual_print(
              "\nEnding perturbation. psize_=%d, wfact=%d, stat=%d, "
              "npinf=%d, ncinf=%d",
              0, 5, w->nStat, w->nPinfCount, w->nCandCount);
        w->nDphase = 0;
        w->nPert = 0;
      }
    } else {
      w->nWfact = 5;
    }
    return 3;
  }
  w->pivi = row;
  const int j = w->paiHead[row];
  const double x = w->padXB[row];
  // With an upper bound of 10 and a tolerance of 1e-6, a value of 10.5 gives direction 1, and the
  // column later rests at its upper bound. A value within tolerance of its bounds gives no
  // direction; the 2 returned makes getrow drop the row and ask for a fresh factor.
  if (x >= w->padUpper[j] + w->dFeasTol && w->padUpper[j] < w->dInf) {
    w->nLeaveDir = 1;
  } else if (x <= w->padLower[j] - w->dFeasTol && w->padLower[j] > -w->dInf) {
    w->nLeaveDir = 0;
  } else {
    return 2;
  }
  return 0;
}

// Leaving row of dual phase 1, with the direction from the phase-1 value.
int select_phase1(SimplexWork *w, int psize) {
  w->nLeaveDir = -1;
  if (w->nDpickrow == 0)
    spx_dual_select_row_list(w);
  else
    spx_dual_select_row_phase1(w);
  const int row = w->pivi;
  if (row < 0) {
    // Unlike in select_phase2, rejected rows settle the outcome here: they are released and a
    // fresh factor is requested before any conclusion about the phase is considered.
    if (w->vecCol3.count > 0) {
      spx_reset_rejected_rows(w);
      w->nWfact = 5;
    } else if (w->nCandBudget < 0) {
      w->nWfact = 3;
    } else if (w->nCandCount == 0) {
      w->nWfact = 8;
      if (w->nTrace != 0 && w->nPert)
        dual_print(
            "\nEnding perturbation. psize_=%d, wfact=%d, stat=%d, "
            "npinf=%d, ncinf=%d",
            psize, 8, w->nStat, w->nPinfCount, 0);
      w->nPert = 0;
    } else if (psize == 0) {
      if (!w->nPert) {
        w->nStat = spx_dual_phase1_verdict(w);
      } else {
        w->nWfact = 5;
        if (w->nTrace != 0)
          dual_print(
              "\nEnding perturbation. psize_=%d, wfact=%d, stat=%d, "
              "npinf=%d, ncinf=%d",
              0, 5, w->nStat, w->nPinfCount, w->nCandCount);
        w->nPert = 0;
        w->nDphase = 0;
      }
    } else {
      w->nWfact = 5;
    }
    return 3;
  }
  const int j = w->paiHead[row];
  const double v = w->padPhase1[row];
  const double ceps = dual_phase1_row_tol(w);
  const double lo = w->padLower[j], up = w->padUpper[j];
  // A fixed column may leave either way, so the sign of v alone decides: 0.3 gives direction 0 and
  // -0.3 gives 1. Otherwise the bound on the matching side must be finite.
  if (lo == up) {
    if (v >= ceps)
      w->nLeaveDir = 0;
    else if (v <= -ceps)
      w->nLeaveDir = 1;
  } else if (up < w->dInf && v < -ceps) {
    w->nLeaveDir = 1;
  } else if (lo > -w->dInf && v > ceps) {
    w->nLeaveDir = 0;
  }
  return w->nLeaveDir < 0 ? 2 : 0;
}

}  // namespace

void spx_swap_vectors(SpxVector *a, SpxVector *b) {
  std::swap(a->count, b->count);
  std::swap(a->indices, b->indices);
  std::swap(a->values, b->values);
  std::swap(a->capacity, b->capacity);
}

// Returns 0 when the pivot is usable, 1 when it is too small even on a fresh factor, so that
// getrow rejects the row, and 2 when a new factor is requested and the iteration is abandoned.
int spx_dual_pivot_column(SimplexWork *w) {
  const int q = w->pivj, r = w->pivi, m = w->m;
  SpxVector &in = w->vecWork;
  const int beg = w->paiColStart[q], cnt = w->panColCount[q];
  for (int k = 0; k < cnt; ++k) {
    in.indices[k] = w->paiColIndex[beg + k];
    in.values[k] = w->padColValue[beg + k];
  }
  in.count = cnt;
  SpxVector &col = w->vecPivCol;
  LuVector *ins[3] = {&in, nullptr, nullptr};
  SpxVector *outs[3] = {&col, nullptr, nullptr};
  int nsolve = 1;
  if (w->nDualRuleInUse == 1) {
    // tau = B^-1 rho for the steepest-edge update; rho moves to the row work
    // vector.
    spx_swap_vectors(&w->vecBinvi, &w->vecRow1);
    ins[nsolve] = &w->vecRow1;
    outs[nsolve++] = &w->vecBinvi;
  }
  // The bound flips of a long step are solved with the same factor now; the basis
  // change applies them (spx_dual_apply_flips).
  w->nFlipsSolved = 0;
  const int nflip =
      (w->nDphase == 2 || w->nDphase == 3) && w->nSwing > 1 ? spx_dual_flip_rhs(w, &w->vecRow3) : 0;
  if (nflip > 0) {
    w->vecRow3.count = nflip;
    ins[nsolve] = &w->vecRow3;
    outs[nsolve++] = &w->vecRow2;
  }
  spx_ftran_multi(w, nsolve, ins, outs, 1);
  in.count = 0;
  if (nflip > 0) {
    w->vecRow3.count = 0;
    w->nFlipsSolved = 1;
  }
  const double tol = w->dAijZeroTol;
  double piv = 0.0;
  // A negative count marks a dense result, indexed by basis position without an index list. In
  // both forms the pivot entry is taken out of the column and kept in dColPivot, while
  // nPivColCount still includes it.
  if (col.count < 0) {
    piv = col.values[r];
    col.values[r] = 0.0;
    int c = 1;
    for (int i = 0; i < m; ++i)
      if (std::fabs(col.values[i]) > tol) ++c;
    w->nPivColCount = c;
  } else {
    int at = -1;
    for (int k = 0; k < col.count; ++k)
      if (col.indices[k] == r) {
        at = k;
        break;
      }
    if (at >= 0) {
      piv = col.values[at];
      // The last entry fills the gap, so order is not kept: with 5 entries and the pivot at slot
      // 2, slot 4 moves to slot 2 and 4 remain. If row r is not listed, piv stays 0.
      col.indices[at] = col.indices[col.count - 1];
      col.values[at] = col.values[col.count - 1];
      --col.count;
    }
    w->nPivColCount = col.count + 1;
  }
  w->dColPivot = piv;
  const int psize = spx_lu_update_count(w);
  if (std::fabs(piv) < w->dPivTol) {
    w->nFlipsSolved = 0;  // no basis change follows
    if (psize == 0) return 1;
    w->pivj = -1;
    w->nWfact = 6;
    w->nRatioType = 3;
    return 2;
  }
  // Only magnitudes are compared, so 2.0 against -2.0 agrees. A large difference is blamed on
  // accumulated updates; with none, a new factor could not improve the value and the pivot is
  // accepted.
  if (std::fabs(std::fabs(w->dPivCoeMax) - std::fabs(piv)) > w->dPivBigTol && psize > 0) {
    w->nFlipsSolved = 0;
    w->pivj = -1;
    w->nWfact = 6;
    w->nRatioType = 3;
    return 2;
  }
  return 0;
}

// Keeps the entries of nonbasic, non-fixed columns in the first panRowActive[i] places of each
// row. With 3 active entries, a leaving column at offset 5 swaps with offset 3 and the count
// becomes 4; an entering column at offset 1 then swaps with offset 3 and the count returns to 3.
void spx_update_row_partition(SimplexWork *w) {
  const int leave = w->nLeaving;
  if (w->panStatus[leave] != SPX_FIXED) {
    const int beg = w->paiColStart[leave], cnt = w->panColCount[leave];
    for (int k = 0; k < cnt; ++k) {
      const int i = w->paiColIndex[beg + k];
      const int p = w->paiColCross[beg + k];
      swap_row_entries(w, i, p, w->panRowActive[i]);
      ++w->panRowActive[i];
    }
  }
  const int enter = w->pivj;
  // The saved status is needed because panStatus[enter] already holds the basis position. A fixed
  // column was never in the active part, so moving it out would push out another column.
  if (w->nEnterPrevStatus != SPX_FIXED) {
    const int beg = w->paiColStart[enter], cnt = w->panColCount[enter];
    for (int k = 0; k < cnt; ++k) {
      const int i = w->paiColIndex[beg + k];
      const int p = w->paiColCross[beg + k];
      swap_row_entries(w, i, p, w->panRowActive[i] - 1);
      --w->panRowActive[i];
    }
  }
}

// Loops only when a pivot is rejected on a fresh factor; every other path returns. A 0 means
// either a completed basis change or no leaving row, with the outcome then in nStat or nWfact.
int getrow(SimplexWork *w, DualFixList *nfix) {
  const int n = w->n;
  for (;;) {
    const int psize = spx_lu_update_count(w);
    w->pivj = -1;
    w->pivi = -1;
    w->nFlipsSolved = 0;

    // 2. Leaving row and direction.
    int res;
    const int mode = w->nDphase;
    if (mode == 3)
      res = spx_dual_select_row_artificial(w);
    else if (mode == 2)
      res = select_phase2(w, psize);
    else
      res = select_phase1(w, psize);

    // 3.
    w->nRetainedRow = -1;
    if (res == 3) return 0;
    if (res == 2) {
      w->nWfact = 5;
      w->pivi = -1;
      return 2;
    }

    // 4. Pivot row.
    int nFixedLogicals = 0;
    spx_dual_pivot_row(w, &nFixedLogicals);
    // A row of a nonsingular inverse cannot be empty, so this is numerical trouble: a fresh factor
    // is requested, or 1 returned if the factor is already fresh.
    if (w->vecBinvi.count == 0) {
      if (psize < 1) return 1;
      w->nWfact = 5;
      w->pivi = -1;
      return 2;
    }

    // 5. Ratio test.
    const int ratio = dual_ratio_option(w);
    if (ratio == 1 || ratio == 2) {
      const int rt = mode == 3   ? dual_long_step_artificial(w, nFixedLogicals)
                     : mode == 2 ? dual_long_step_phase2(w, nFixedLogicals)
                                 : dual_long_step_phase1(w, nFixedLogicals);
      if (rt == 2) {
        if (w->pivi >= 0) w->nRetainedRow = w->pivi;
        return 2;
      }
    } else {
      double theta = 0.0;
      int ncand = 0;
      if (dual_min_ratio1(w, &theta, &ncand) == 2) return 2;
      if (dual_min_ratio2(w, theta, ncand) == 1) return 1;
    }

    // 6. Pivot column.
    const int pc = spx_dual_pivot_column(w);
    if (pc == 2) return 2;
    if (pc == 1) {
      // State '3' marks the row as rejected, and vecCol3 lists it so that the selection can
      // release it once no other row is left.
      w->pachCode[w->pivi] = '3';
      SpxVector &rej = w->vecCol3;
      if (rej.count >= n - 1) {
        if (w->nTrace != 0)
          dual_print("\n too many rject=%u n=%u ", static_cast<unsigned>(rej.count),
                     static_cast<unsigned>(n));
        return 1;
      }
      rej.indices[rej.count++] = w->pivi;
      continue;
    }

    // 7. Basis change.
    if (w->pivi < 0 || w->pivj < 0) return 0;
    const int q = w->pivj, r = w->pivi;
    double *d = w->padDj;
    if (mode == 3) {
      spx_dual_apply_flips(w);
      const double dq = d[q];
      if (dq <= w->dOptTol) {
        ++w->nDegMarker;
        if (w->nPert) {
          // The perturbation absorbs dq so that the reduced cost becomes exactly zero. At the
          // upper bound the stored sign is reversed, hence the plus: a stored -2e-9 is a real
          // 2e-9, and lowering the amount by 2e-9 cancels it.
          if (w->panStatus[q] == SPX_ATLO)
            w->padPertAmount[q] -= dq;
          else
            w->padPertAmount[q] += dq;
          d[q] = 0.0;
        }
      } else {
        w->nDegMarker = 0;
      }
      if (dq < w->dOptTol) ++w->nDegit;
    } else {
      if (mode == 2) spx_dual_apply_flips(w);
      if (std::fabs(w->dDstep) <= w->dOptTol) {
        w->nDegMarker = 1;
        ++w->nDegit;
      } else {
        w->nDegMarker = 0;
      }
    }
    const int leave = w->paiHead[r];
    w->nLeaving = leave;
    dual_set_basic(w, r, q);
    if (w->padLower[leave] == w->padUpper[leave]) {
      w->panStatus[leave] = SPX_FIXED;
      // Takes back the count made above: a degenerate step that drives out a fixed column is not
      // counted in these modes.
      if ((mode == 1 || mode == 2) && w->nDegMarker) --w->nDegit;
      if (leave < n) {
        for (int k = 0; k < nfix->count; ++k)
          if (nfix->cols[k] == leave) {
            nfix->cols[k] = nfix->cols[--nfix->count];
            break;
          }
      }
    } else {
      w->panStatus[leave] = w->nLeaveDir == 1 ? SPX_ATUP : SPX_ATLO;
    }
    // Must be read before the next line overwrites it with the basis position;
    // spx_update_row_partition relies on both values.
    w->nEnterPrevStatus = w->panStatus[q];
    w->panStatus[q] = r;
    w->dPivot = w->dColPivot;
    w->nEnterDir = 0;
    spx_update_row_partition(w);

    // 8. Reduced costs, basic values, weights and states.
    spx_dual_update_duals(w);
    spx_dual_pricing_step(w);
    w->dPivots += 1.0;
    ++w->nPivSinceFactor;
    w->nSwaps += w->nSwing - 1;
    return 0;
  }
}
