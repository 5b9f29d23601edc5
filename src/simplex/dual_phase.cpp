// Dual infeasibility after each fresh factor of the dual simplex, and the moves
// between its phases.
//
//   mode 3     moves a column to its other (possibly artificial) bound at the
//   start of
//              the run, later replaces an offending reduced cost by a small
//              random value of the right sign and records the change as a
//              perturbation;
//   mode 2     always replaces offending reduced costs by random values of the
//   right
//              sign, so dual phase 2 never sees dual infeasibility;
//   modes 0/1  move boxed columns to the bound that suits the sign of their
//   reduced
//              cost and collect the other infeasible columns (free ones, and
//              those whose opposite bound is infinite) in the negative and
//              positive lists from which the pricing forms the auxiliary
//              problem of dual phase 1.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "simplex/dual_internal.h"
#include "simplex/scratch_solve.h"

namespace {

// The optimality tolerance follows the size of the duals.
void adapt_ceps(SimplexWork *w) {
  w->dOptTol =
      std::min(w->dMaxOptTol, std::max(w->dMinOptTol, w->dNdual * w->dCepsScaled / 1000.0));
}

void note_basic_error(SimplexWork *w, double dj) {
  if (std::fabs(dj) > w->dOptTol) {
    ++w->nErr;
    w->dErr = std::max(w->dErr, std::fabs(dj));
  }
}

inline void list_push(SpxVector *v, int j) { v->indices[v->count++] = j; }

void compute_dinfeas_artificial(SimplexWork *w) {
  adapt_ceps(w);
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol, tb = w->dBndInf;
  const double p = std::min(100.0 * ceps, 1e-6);
  auto draw = [&]() { return p + spx_rand() * 9.0 * p / 32768.0; };
  w->nErr = 0;
  w->dErr = 0.0;
  double sum = 0.0;
  int cnt = 0;
  int *st = w->panStatus;
  double *d = w->padDj;
  double *amount = w->padPertAmount;
  for (int j = 0; j < nm; ++j) {
    if (st[j] == SPX_ATUP && w->padUpper[j] >= tb) {
      // At an artificial upper bound.
      if (d[j] > ceps) {
        st[j] = SPX_ATLO;
        if (w->padLower[j] <= -tb) {
          sum += std::fabs(d[j]);
          ++cnt;
        }
      } else if (d[j] >= -ceps) {
        st[j] = SPX_ATLO;
      } else {
        sum += std::fabs(d[j]);
        ++cnt;
      }
    }
    const int s = st[j];
    if (s == SPX_ATLO) {
      if (d[j] < -ceps) {
        sum += std::fabs(d[j]);
        ++cnt;
        if (w->dPivots == 0.0) {
          st[j] = SPX_ATUP;
          d[j] = -d[j];
        } else {
          const double r = draw();
          amount[j] += r - d[j];
          d[j] = r;
          w->nPert = 1;
        }
      }
    } else if (s == SPX_ATUP) {
      if (d[j] <= ceps) {
        d[j] = -d[j];
      } else {
        sum += std::fabs(d[j]);
        ++cnt;
        if (w->dPivots == 0.0) {
          st[j] = SPX_ATLO;
        } else {
          const double r = draw();
          amount[j] += -d[j] - r;
          d[j] = r;
          w->nPert = 1;
        }
      }
    } else if (s == SPX_FREE) {
      if (std::fabs(d[j]) > ceps) {
        sum += std::fabs(d[j]);
        ++cnt;
      }
    } else if (s >= 0) {
      note_basic_error(w, d[j]);
    }
  }
  w->dDinf = sum;
  w->nDinfCount = cnt;
  if (w->nErr > 0 && w->nTrace > 0)
    dual_print("\nNumerical error in RDC (psize_=%d, nerr=%d, derr=%f)", spx_lu_update_count(w),
               w->nErr, w->dErr);
}

void compute_dinfeas_phase2(SimplexWork *w) {
  adapt_ceps(w);
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  w->vecCol1.count = 0;
  w->vecCol2.count = 0;
  w->nErr = 0;
  w->dErr = 0.0;
  int *st = w->panStatus;
  double *d = w->padDj;
  double *amount = w->padPertAmount;
  for (int j = 0; j < nm; ++j) {
    const int s = st[j];
    if ((s == SPX_ATUP || s == SPX_FREE) && d[j] > ceps) {
      const double r = spx_rand() * 3.0517578125e-7;
      list_push(&w->vecCol2, j);
      amount[j] += -r - d[j];
      d[j] = -r;
      w->nPert = 1;
    } else if ((s == SPX_ATLO || s == SPX_FREE) && d[j] < -ceps) {
      const double r = spx_rand() * 3.0517578125e-7;
      list_push(&w->vecCol1, j);
      amount[j] += r - d[j];
      d[j] = r;
      w->nPert = 1;
    } else if (s >= 0) {
      note_basic_error(w, d[j]);
    }
  }
  w->nDinfCount = 0;
  if (w->nErr > 0 && w->nTrace > 0)
    dual_print("\nError: (psize_=%d, nerr=%d, derr=%f, ndual=%f)", spx_lu_update_count(w), w->nErr,
               w->dErr, w->dNdual);
}

void compute_dinfeas_phase1(SimplexWork *w) {
  adapt_ceps(w);
  if (w->nWfact == 4 || w->nWfact == 5) {
    w->nXBRelative = 0;
    spx_compute_basic_values(w);
    spx_dual_count_pinf(w);
    if (w->nPinfCount == 0) {
      if (w->nTrace != 0)
        dual_print("\n@compute_dinfeas_phase1: psize_=%d, wfact=%d, stat=%d, npinf=%d",
                   spx_lu_update_count(w), w->nWfact, w->nStat, w->nPinfCount);
      w->nStat = SPX_STAT_NUMERIC;
      return;
    }
  }
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol, inf = w->dInf;
  w->vecCol1.count = 0;
  w->vecCol2.count = 0;
  w->nErr = 0;
  w->dErr = 0.0;
  double sum = 0.0;
  int *st = w->panStatus;
  const double *d = w->padDj;
  for (int j = 0; j < nm; ++j) {
    const int s = st[j];
    if (s == SPX_ATUP) {
      if (d[j] > ceps) st[j] = SPX_ATLO;
    } else if (s == SPX_ATLO) {
      if (d[j] < -ceps) {
        if (w->padUpper[j] < inf) {
          st[j] = SPX_ATUP;
        } else {
          list_push(&w->vecCol1, j);
          sum += std::fabs(d[j]);
        }
      }
    } else if (s == SPX_FREE) {
      // A column whose bounds both lie beyond the truncation bound starts free at
      // zero, but a bound below the infinity still limits it: like a boxed column it
      // goes to the bound that suits its reduced cost instead of into phase 1, whose
      // rows cannot use it (a column in no row would make the model look unbounded).
      if (d[j] > ceps && w->padLower[j] > -inf) {
        st[j] = SPX_ATLO;
      } else if (d[j] < -ceps && w->padUpper[j] < inf) {
        st[j] = SPX_ATUP;
      } else if (d[j] > ceps) {
        list_push(&w->vecCol2, j);
        sum += std::fabs(d[j]);
      } else if (d[j] < -ceps) {
        list_push(&w->vecCol1, j);
        sum += std::fabs(d[j]);
      } else if (d[j] > 0.0 && w->padLower[j] > -inf) {
        // Within the tolerance, which large duals raise, the reduced cost still
        // names the better bound: at zero the column would stay between bounds of
        // 1e20, say, and lose d_j times that bound from the objective.
        st[j] = SPX_ATLO;
      } else if (d[j] < 0.0 && w->padUpper[j] < inf) {
        st[j] = SPX_ATUP;
      } else if (j < w->n) {
        // No reduced cost (or one within the tolerance that no finite bound suits):
        // a bound within the truncation bound in the model's units, which only the
        // column's scale put beyond it, does; left at zero the column would end
        // nonbasic between such bounds, which no basic solution allows.  The nearer
        // one first.  Bounds beyond the truncation bound in the model's units stand
        // for infinite ones, and the column stays free at zero.
        const double scale = w->padColScale ? w->padColScale[j] : 1.0;
        const bool lo = w->padLower[j] > -inf && std::fabs(w->padLower[j] * scale) < w->dBndInf;
        const bool up = w->padUpper[j] < inf && std::fabs(w->padUpper[j] * scale) < w->dBndInf;
        if (lo && (!up || std::fabs(w->padLower[j]) <= std::fabs(w->padUpper[j])))
          st[j] = SPX_ATLO;
        else if (up)
          st[j] = SPX_ATUP;
      }
    } else if (s >= 0) {
      note_basic_error(w, d[j]);
    }
  }
  w->dDinf = sum;
  w->nDinfCount = w->vecCol1.count + w->vecCol2.count;
  if (w->nErr > 0 && w->nTrace > 0)
    dual_print("\nError: (psize_=%d, nerr=%d, derr=%f, ndual=%f)", spx_lu_update_count(w), w->nErr,
               w->dErr, w->dNdual);
}

}  // namespace

void spx_compute_basic_values(SimplexWork *w) {
  const int m = w->m;
  double *r = w->vecWork.values;
  std::memcpy(r, w->padRhs, sizeof(double) * static_cast<std::size_t>(m));
  spx_for_each_nonbasic_at_bound(w, [&](int j, double x) {
    const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
    for (int q = beg; q < end; ++q) r[w->paiColIndex[q]] -= w->padColValue[q] * x;
  });
  w->vecWork.count = -1;
  SpxVector &out = w->vecRow2;
  spx_ftran(w, &w->vecWork, &out, 0);
  w->vecWork.count = 0;
  if (out.count < 0) {
    std::memcpy(w->padXB, out.values, sizeof(double) * static_cast<std::size_t>(m));
  } else {
    std::memset(w->padXB, 0, sizeof(double) * static_cast<std::size_t>(m));
    for (int k = 0; k < out.count; ++k) w->padXB[out.indices[k]] = out.values[k];
  }
  w->nXBRelative = 0;
}

double spx_row_term_floor(SimplexWork *w, int pos) {
  const int m = w->m;
  std::vector<double> term;
  SpxScratchSolve bt;
  try {
    term.assign(static_cast<size_t>(m) + 1, 0.0);
  } catch (...) {
    return 0.0;  // no room for the measure: nothing is taken for rounding
  }
  if (!bt.allocate(m)) return 0.0;
  // The largest term of each row: its right-hand side or a nonbasic column at a bound.
  for (int i = 0; i < m; ++i) term[i] = std::fabs(w->padRhs[i]);
  spx_for_each_nonbasic_at_bound(w, [&](int j, double x) {
    const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
    for (int q = beg; q < end; ++q) {
      double &t = term[w->paiColIndex[q]];
      t = std::max(t, std::fabs(w->padColValue[q] * x));
    }
  });
  // Row pos of the basis inverse weighs how far each row's rounding reaches the value.
  bt.rhs[pos] = 1.0;
  if (bt.btran(w) != 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < m; ++i) sum += std::fabs(bt.out[i]) * term[i];
  return 16.0 * DBL_EPSILON * sum;
}

int spx_dual_count_pinf(SimplexWork *w) {
  int cnt = 0;
  double sum = 0.0;
  for (int i = 0; i < w->m; ++i) {
    const double v = dual_row_infeas(w, i);
    if (v > 0.0) {
      ++cnt;
      sum += v;
    }
  }
  w->nPinfCount = cnt;
  w->nDualNpinf = cnt;
  w->dPinf = sum;
  return cnt;
}

void spx_dual_phase1_step(SimplexWork *w) {
  switch (w->nDphase) {
    case 3:
      compute_dinfeas_artificial(w);
      break;
    case 2:
      compute_dinfeas_phase2(w);
      break;
    default:
      compute_dinfeas_phase1(w);
      break;
  }
  if (w->nStat != SPX_STAT_NUMERIC) spx_dual_degeneracy_check(w);
}

void spx_dual_phase_switch(SimplexWork *w) {
  const int mode = w->nDphase;
  if (mode == 3) return;
  if (mode == 2 && (w->vecCol1.count != 0 || w->vecCol2.count != 0)) w->nPert = 1;
  if (w->nDinfCount > 0) {
    if (mode == 0) {
      w->nDphase = 1;
      if (w->nTrace > 0) dual_print("\nPhase 1 stated:");
    } else if (mode == 2) {
      w->nDphase = 1;
      if (w->nTrace > 0) dual_print("\nSwitched to phase 1:");
    }
    return;
  }
  if (mode == 0 || mode == 1) {
    w->nDphase = 2;
    if (w->nTrace > 0) dual_print("\nPhase 2 started:");
    if (!(w->nPinfCount < 0 && w->dPivots == 0.0)) spx_trace_dual_line(w);
  }
}
