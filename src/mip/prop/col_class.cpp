// Column classification: every column gets its class from the lock directions of its
// terms, with its exception row, switch marks, a second pass over integer columns
// whose down-locks all come from switching rows, the rows of dominated columns and the
// complement binaries of cover rows.
#include "mip/prop/col_class.h"

#include <cmath>
#include <vector>

#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"

namespace {

// Each pointer refers either to a caller's array or to a vector of this same object. A plain copy
// would therefore still point into the source's vectors, so the struct is filled in place and
// passed on by reference.
struct Data {
  std::vector<double> lo, up, c, b;
  const double *lower, *upper, *cost, *rhs;
};

// Bounds, costs and right-hand sides: the given arrays, or the model's.  false when a
// needed read fails.
bool fetch(KXmodel model, const BbLpData *d, double *lower, double *upper, double *cost,
           double *rhs, Data *out) {
  const int n = d->nCols, m = d->nRows;
  out->lower = lower;
  out->upper = upper;
  out->cost = cost;
  out->rhs = rhs;
  // With all four arrays given, the model is not touched and may be null. If even one is missing,
  // the model is read in full, but only the missing arrays are replaced below.
  if (lower && upper && cost && rhs) return true;
  if (!model) return false;
  out->lo.assign(static_cast<size_t>(n) + 1, 0.0);
  out->up.assign(static_cast<size_t>(n) + 1, 0.0);
  out->c.assign(static_cast<size_t>(n) + 1, 0.0);
  out->b.assign(static_cast<size_t>(m) + 1, 0.0);
  if (KXgetLPData(model, nullptr, nullptr, out->c.data(), out->b.data(), nullptr, nullptr,
                  nullptr, nullptr, nullptr, out->lo.data(), out->up.data()) != 0)
    return false;
  if (!lower) out->lower = out->lo.data();
  if (!upper) out->upper = out->up.data();
  if (!cost) out->cost = out->c.data();
  if (!rhs) out->rhs = out->b.data();
  return true;
}

// Lock direction of term a in row i: +1 up-lock, -1 down-lock, 0 none; *special tells
// whether the row is an equality used as one side.
int lock_dir(const BbLpData *d, int i, double a, bool *special) {
  // The caller must filter out a == 0, because the one-sided branch would report it as -1. For
  // ordinary rows the sign of rowSense times a decides: sense 1 with a = -2 gives -1, and sense 0
  // gives 0, which classify_column counts as an equality term.
  const unsigned f = d->rowFlags[i];
  *special = (f & (ROWF_EQ_AS_LE | ROWF_EQ_AS_GE)) != 0;
  if (*special) return ((a > 0.0 && (f & ROWF_EQ_AS_GE)) || (a < 0.0 && (f & ROWF_EQ_AS_LE))) ? 1 : -1;
  const double sa = d->rowSense[i] * a;
  return sa > 0.0 ? 1 : sa < 0.0 ? -1 : 0;
}

// The other column of a two-column row (its first nonzero entry of another column, or
// its first active one), with its coefficient; -1 when none.
int other_column(const BbLpData *d, int i, int j, const int *colActive, double *a) {
  for (const BbEntry &e : d->rowMatrix[i]) {
    if (e.index == j || e.value == 0.0) continue;
    if (colActive && colActive[e.index] < 0) continue;
    *a = e.value;
    return e.index;
  }
  return -1;
}

bool in_set(int c, std::initializer_list<int> s) {
  for (int v : s)
    if (v == c) return true;
  return false;
}

// State shared by the passes. work must hold 2 * nCols ints: the first half keeps a variable-bound
// partner column, later overwritten by the complement marks, and the second half keeps the
// exception row of each column.
struct ClassCall {
  KXmodel model;
  BbLpData *d;
  short *colClass;
  const unsigned char *rowClass;
  const int *colToInt;
  const int *colActive;
  Data data;
  int *work;
  int markPair, markSet;
  double zt;

  // A null colActive means that all columns take part. A value of 0 still counts as active here,
  // while prop_mark_bound_rows skips values below 1.
  bool active(int j) const { return !colActive || colActive[j] >= 0; }
  bool integer(int j) const { return colToInt && colToInt[j] >= 0; }
  bool binary(int j) const {
    return integer(j) && data.lower[j] == 0.0 && data.upper[j] == 1.0;
  }
  double cmin(int j) const { return d->objSign * data.cost[j]; }
};

// The class and marks of column j (steps of the first pass); returns the class.
int classify_column(ClassCall &C, int j, int *nClass6) {
  BbLpData *d = C.d;
  const int n = d->nCols;
  unsigned &cf = d->colFlags[j];
  // Both slots are reset before the early returns, so fixed, slack and nonlinear columns leave -1
  // and not a stale index for the later passes.
  C.work[j] = -1;
  C.work[n + j] = -1;
  if (!C.active(j) || C.data.lower[j] == C.data.upper[j]) return COLCLASS_FIXED;
  if (cf & COLF_SLACK) {
    int first = -1;
    prop_for_column(d, j, [&](int r, double) {
      if (first < 0) first = r;
    });
    return first >= 0 && (d->rowFlags[first] & ROWF_EQ_AS_GE) ? COLCLASS_SLACK_FREE : COLCLASS_SLACK;
  }
  if (cf & BB_COL_NONLINEAR) return COLCLASS_NONLINEAR;
  int nUp = 0, nDown = 0, nEnt = 0, nEq = 0, spUp = 0, spDown = 0, nUp12 = 0, nDown12 = 0;
  int nSw = 0, nVb = 0, lastUp = -1, lastDown = -1, lastEq = -1, lastRow = -1;
  double eqCoef = 0.0;
  bool bit2 = false, bit4 = false;
  prop_for_column(d, j, [&](int i, double a) {
    if (a == 0.0) return;
    const int s = d->rowSense[i];
    if (C.rowClass) {
      const int c = C.rowClass[i];
      if (c == ROWCLASS_SETPACK || c == ROWCLASS_SETPACK_COMP ||
          ((c == ROWCLASS_BIN_VUB || c == ROWCLASS_BIN_VUB_COMP) && std::fabs(a) != 1.0)) {
        if (C.markSet) cf |= COLF_SET_MEMBER;
        // termCount holds one more than the real terms for rows of sense 1 or -1, so a count of 4
        // there means 3 columns. Rows with fewer than three real terms set no orientation bit.
        const int real = d->termCount.empty() ? 0 : d->termCount[i] - (s == 1 || s == -1 ? 1 : 0);
        if (real >= 3) {
          // The orientation is normalised by row class and sense. In a ROWCLASS_SETPACK row, a = 1
          // with sense 1 gives 1 and sets bit2, and a = 1 with sense -1 gives -1 and sets bit4.
          const double g = (c == ROWCLASS_SETPACK_COMP || s < 0) ? -1.0 : 1.0;
          if (g * a < 0.0) bit4 = true;
          else bit2 = true;
        }
      }
      if (c == ROWCLASS_SWITCH || c == ROWCLASS_SWITCH_LOOSE || c == ROWCLASS_SWITCH_TIGHT) ++nSw;
      if (c == ROWCLASS_VARBOUND) ++nVb;
      // Redundant rows lock nothing, so they must leave before nEnt is raised; otherwise the
      // comparisons of nUp and nDown with nEnt below would fail for one-sided columns.
      if (c == ROWCLASS_REDUNDANT) return;
    }
    if (s == BB_SENSE_N) return;
    bool special = false;
    const int dir = lock_dir(d, i, a, &special);
    const bool vb = C.rowClass && C.rowClass[i] == ROWCLASS_VARBOUND;
    ++nEnt;
    lastRow = i;
    if (dir > 0) {
      ++nUp;
      lastUp = i;
      if (special) ++spUp;
      if (vb) ++nUp12;
    } else if (dir < 0) {
      ++nDown;
      lastDown = i;
      if (special) ++spDown;
      if (vb) ++nDown12;
    } else {
      ++nEq;
      lastEq = i;
      eqCoef = a;
    }
  });
  // Exception row of an almost one-sided column.
  int pair = -1;
  // Holds when all counted terms but one lock in the same direction. With 3 up-locks and 1
  // down-lock, nEnt is 4 and the down-lock row becomes the exception. If an equality is present it
  // must be that single odd term, so lastEq is the right row.
  if (nUp == nEnt - 1 || nDown == nEnt - 1) {
    if (nEq > 0) {
      pair = lastEq;
      cf |= COLF_EXCEPTION_ROW;
      if (static_cast<int>(d->rowFlags2.size()) > lastEq)
        d->rowFlags2[lastEq] |= (eqCoef < 0.0 && nUp > 0) ? 2u : 4u;
    } else if (lastDown < 0) {
      // With no equality and no down-lock, the outer test can hold only for nEnt = 1, so a column
      // with a single up-lock gets its only row as exception. The next branch is the mirror case.
      if (nDown == nEnt - 1) pair = lastUp;
    } else if (lastUp < 0) {
      if (nUp == nEnt - 1) pair = lastDown;
    } else if (nUp == 1 && nDown == 1) {
      // One lock each way makes both rows candidates, and the row classes decide. Without rowClass
      // both values are 0, no list matches and lastUp is taken; a down row of class 3 selects
      // lastDown at once.
      const int cd = C.rowClass ? C.rowClass[lastDown] : 0, cu = C.rowClass ? C.rowClass[lastUp] : 0;
      const bool downSet = in_set(cd, {15, 3, 4, 22, 6});
      const bool upPlain = !in_set(cu, {15, 3, 4, 22, 6, 1, 23});
      pair = downSet || (upPlain && (in_set(cd, {1, 2, 23}) || in_set(cu, {16, 24}))) ? lastDown
                                                                                     : lastUp;
    } else if (nUp == nEnt - 1) {
      pair = lastDown;
    } else {
      pair = lastUp;
    }
  }
  C.work[n + j] = pair;
  if ((nUp == 1 || nDown == 1) && nEnt == nUp + nDown) {
    cf |= COLF_ONE_LOCK;
    if (spUp == 1 || spDown == 1) cf |= COLF_SPECIAL_LOCK;
  }
  int cls;
  // The empty case must come first, since nUp == nEnt and nDown == nEnt also hold when all counts
  // are 0. The order of the later tests matters too: each relies on the earlier ones having
  // failed.
  if (nEnt == 0) {
    cls = COLCLASS_EMPTY;
  } else if (nUp == nEnt) {
    cls = COLCLASS_LOCK_UP;
  } else if (nDown == nEnt) {
    cls = COLCLASS_LOCK_DOWN;
  } else if (nUp == 0 && nDown == 0) {
    if (nEnt != 1) {
      cls = COLCLASS_EQ_ONLY;
    } else {
      // A single equality term can act as the row's slack, and its open side and coefficient sign
      // choose the class. With l = 0, u beyond BB_ACT_INF and a coefficient of 1 the result is
      // COLCLASS_SLACK_FREE; with a coefficient of -1 it is COLCLASS_SLACK.
      const double l = C.data.lower[j], u = C.data.upper[j];
      if (l > -BB_ACT_INF && u < BB_ACT_INF) cls = COLCLASS_EQ_SINGLE_BOUNDED;
      else if ((u > BB_ACT_INF && eqCoef > 0.0) || (l < -BB_ACT_INF && eqCoef < 0.0))
        cls = COLCLASS_SLACK_FREE;
      else cls = COLCLASS_SLACK;
    }
  } else if (nEnt != nUp + nDown) {
    cls = COLCLASS_MIXED_EQ;
  } else if (nDown == 1 && nDown12 == 1) {
    cls = COLCLASS_UP_ONE_VARBOUND;
    double a = 0.0;
    // Records which column shares the variable-bound row. second_pass compares this entry with its
    // own column to accept the partner of such a row.
    C.work[j] = other_column(d, lastDown, j, C.colActive, &a);
  } else if (nUp == 1 && nUp12 == 1) {
    cls = COLCLASS_DOWN_ONE_VARBOUND;
    double a = 0.0;
    C.work[j] = other_column(d, lastUp, j, C.colActive, &a);
  } else {
    cls = COLCLASS_MIXED;
    *nClass6 += 1;
  }
  // Switch marks of a binary.
  if (C.binary(j)) {
    if (C.model && nVb == 1 && cls == COLCLASS_LOCK_DOWN && C.cmin(j) > C.zt && lastRow >= 0 &&
        C.rowClass && C.rowClass[lastRow] == ROWCLASS_VARBOUND) {
      const int s = d->rowSense[lastRow];
      double ao = 0.0;
      const int o = (s == 1 || s == -1) && std::fabs(C.data.rhs[lastRow]) <= C.zt
                        ? other_column(d, lastRow, j, nullptr, &ao)
                        : -1;
      // Example with s = 1 and right-hand side 0: j has coefficient -5, a down-lock, and an
      // integer column o with lower bound 0 has coefficient 1. Then s * ao = 1 is positive, so o
      // is marked as switched and j as its switch.
      if (o >= 0 && C.integer(o) && C.data.lower[o] == 0.0 && s * ao > 0.0) {
        d->colFlags[o] |= COLF_SWITCHED;
        cf |= COLF_SWITCH_BINARY;
      }
    }
    if (cls != COLCLASS_LOCK_UP && cls != COLCLASS_LOCK_DOWN && nVb >= 1 && nSw + nVb >= 2 &&
        C.rowClass) {
      std::vector<int> A, B;
      prop_for_column(d, j, [&](int r, double aj) {
        if (aj == 0.0 || C.rowClass[r] != ROWCLASS_VARBOUND) return;
        const int s = d->rowSense[r];
        if (s != 1 && s != -1) return;
        double ao = 0.0;
        const int o = other_column(d, r, j, nullptr, &ao);
        if (o < 0) return;
        const double lo = C.data.lower[o], uo = C.data.upper[o];
        if (lo == uo || lo <= -BB_INF || (C.integer(o) && uo - lo == 1.0)) return;
        // Keeps rows that reduce to a bound of o at exactly lo when j = 0, with o and j of
        // opposite sign. For lo = 2 and s = 1, coefficients 1 and -5 with right-hand side 2 pass
        // and go to A; coefficients -1 and 3 with right-hand side -2 pass and go to B.
        if (!(std::fabs(s * C.data.rhs[r] - lo * s * ao) < C.zt) || (s * ao) * (s * aj) >= 0.0)
          return;
        std::vector<int> &L = s * aj <= 0.0 ? A : B;
        // The cap of ten per list bounds the pairwise comparison below at 100 steps; partners
        // found after that are not considered.
        if (L.size() < 10) L.push_back(o);
      });
      for (int o : A) {
        // Only a column found in both lists is bounded by j from both sides, so a match in one
        // list alone leaves no mark.
        bool both = false;
        for (int q : B) both = both || q == o;
        if (!both) continue;
        if (C.data.lower[o] == 0.0) {
          d->colFlags[o] |= COLF_SWITCHED;
          cf |= COLF_SWITCH_BINARY;
        } else if (C.markPair) {
          d->colFlags[o] |= COLF_SET_MEMBER;
        }
      }
    }
  }
  if (bit2 && bit4) {
    if (cls == COLCLASS_EQ_ONLY || cls == COLCLASS_MIXED || cls == COLCLASS_MIXED_EQ)
      cls = COLCLASS_SET_BOTH;
    cf |= COLF_SET_BOTH;
  }
  return cls;
}

// Integer columns whose down-locks all come from rows that switch dominated columns.
void second_pass(ClassCall &C) {
  BbLpData *d = C.d;
  const int n = d->nCols;
  for (int j = 0; j < n; ++j) {
    const int cls = C.colClass[j];
    if (!C.active(j) || !C.integer(j) || C.data.lower[j] == C.data.upper[j]) continue;
    if (cls != COLCLASS_MIXED && cls != COLCLASS_UP_ONE_VARBOUND && cls != COLCLASS_DOWN_ONE_VARBOUND)
      continue;
    int ups = 0, downs = 0;
    bool stop = false;
    prop_for_column(d, j, [&](int i, double a) {
      if (stop || a == 0.0) return;
      const int rc = C.rowClass[i], s = d->rowSense[i];
      if (rc == ROWCLASS_REDUNDANT || s == BB_SENSE_N) return;
      const double sa = s * a;
      if (sa > 0.0) {
        ++ups;
      } else if (sa < 0.0) {
        bool switching = false;
        if (in_set(rc, {12, 7, 27, 19, 20})) {
          switching = true;
          for (const BbEntry &e : d->rowMatrix[i]) {
            if (e.index == j) continue;
            const int oc = C.colClass[e.index];
            const bool ok = oc == COLCLASS_LOCK_UP || oc == COLCLASS_LOCK_DOWN ||
                            (rc == ROWCLASS_VARBOUND && oc == COLCLASS_UP_ONE_VARBOUND &&
                             C.work[e.index] == j);
            if (!ok) {
              switching = false;
              break;
            }
          }
        }
        // A down-lock from a switching row is counted as an up-lock. Two up-locks and one such row
        // give ups = 3 and downs = 0, and the column is reclassified; one ordinary down-lock
        // prevents that.
        if (switching) ++ups;
        else ++downs;
      }
      // prop_for_column cannot be left early, so the flag turns the remaining calls into no-ops
      // once the answer is settled.
      if (ups && downs) stop = true;
    });
    if (!stop && ups > 0 && downs == 0) C.colClass[j] = COLCLASS_LOCK_UP_SWITCHED;
  }
}

// Rows all of whose columns are dominated, singletons or have the row as exception.
void mark_dominated_rows(ClassCall &C) {
  BbLpData *d = C.d;
  const int n = d->nCols;
  for (int i = 0; i < d->nRows; ++i) {
    if (d->rowFlags[i] & (ROWF_REMOVED | ROWF_NONLINEAR)) continue;
    bool all = true;
    int counted = 0;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int k = e.index, cls = C.colClass[k];
      // prop_col_length walks the whole column, so it stands last and runs only when the class and
      // exception-row tests fail. The exception row comes from the second half of work, which must
      // still be intact here.
      const bool ok = cls == COLCLASS_LOCK_UP || cls == COLCLASS_LOCK_DOWN ||
                      C.work[n + k] == i || prop_col_length(d, k) <= 1;
      if (!ok) {
        all = false;
        break;
      }
      ++counted;
    }
    // A row without entries satisfies the test vacuously, hence the check on counted.
    // prop_mark_bound_rows passes over rows that carry this flag.
    if (all && counted > 0) d->rowFlags[i] |= ROWF_DOMINATED;
  }
}

// Binaries that are the complement of a cover row's other binaries.
void mark_complement_binaries(ClassCall &C) {
  BbLpData *d = C.d;
  const int n = d->nCols;
  // From here the partner columns in the first half of work are lost. A mark is 0 for untouched, 1
  // or -1 for the sign in row R, 2 or -2 once matched, and 3 for a binary found to be a
  // complement.
  int *mark = C.work;
  for (int j = 0; j < n; ++j) mark[j] = 0;
  for (int j = 0; j < n; ++j) {
    if (!C.binary(j)) continue;
    int pos = 0, neg = 0, covPos = 0, covNeg = 0, lastPos = -1, lastNeg = -1;
    prop_for_column(d, j, [&](int i, double a) {
      const int rc = C.rowClass[i], s = d->rowSense[i];
      if (rc == ROWCLASS_REDUNDANT || s == 0 || s == BB_SENSE_N || a == 0.0) return;
      // For rows of sense 1 or -1, a termCount of 3 means two real columns, so these rows pair j
      // with exactly one other column.
      if ((rc == 3 || rc == 15) && d->termCount[i] == 3) {
        if (s * a > 0.0) ++pos;
        else ++neg;
      } else if (rc == 4 || rc == 22) {
        if (s * a > 0.0) {
          ++covPos;
          lastPos = i;
        } else {
          ++covNeg;
          lastNeg = i;
        }
      }
    });
    int R = -1, orient = 0;
    // Example with unit coefficients: j shares one sense 1 row with x1 and another with x2, so pos
    // = 2, and a sense -1 cover row holds j, x1 and x2, so covNeg = 1. That cover row becomes R,
    // x1 and x2 get mark -1, both pair rows match, and matches = nMarked = 2 flags j.
    if (pos >= 2 && covNeg == 1) {
      R = lastNeg;
      orient = 1;
    } else if (neg >= 2 && covPos == 1) {
      R = lastPos;
      orient = -1;
    }
    if (R < 0) continue;
    const int sR = d->rowSense[R];
    int nMarked = 0;
    for (const BbEntry &e : d->rowMatrix[R]) {
      const int k = e.index;
      if (k == j || !C.active(k)) continue;
      if (std::abs(mark[k]) > 1) break;
      mark[k] = e.value * sR <= 0.0 ? -1 : 1;
      ++nMarked;
    }
    int matches = 0;
    prop_for_column(d, j, [&](int P, double aj) {
      const int rc = C.rowClass[P], s = d->rowSense[P];
      if (!((rc == 3 || rc == 15) && d->termCount[P] == 3) || s == 0 || s == BB_SENSE_N) return;
      if (!(orient > 0 ? s * aj > 0.0 : s * aj < 0.0)) return;
      for (const BbEntry &e : d->rowMatrix[P]) {
        const int k = e.index;
        if (k == j || (mark[k] != 1 && mark[k] != -1)) continue;
        if (s * mark[k] * e.value < 0.0) {
          ++matches;
          // Doubling takes the column out of the test for 1 or -1 above, so a second pair row with
          // the same column cannot be counted twice.
          mark[k] *= 2;
        }
        break;
      }
    });
    // Clears the temporary marks for the next j but keeps the value 3 of binaries already found,
    // so the first half of work ends up holding only 0 or 3.
    for (const BbEntry &e : d->rowMatrix[R])
      if (e.index != j && std::abs(mark[e.index]) < 3) mark[e.index] = 0;
    if (matches == nMarked && nMarked > 0) {
      mark[j] = 3;
      d->colFlags[j] |= COLF_COMPLEMENT;
    }
  }
}

}  // namespace

// On success returns 0 with a class per column, 0 or 3 in the first half of work and the exception
// row or -1 in the second half. rowClass and colToInt may be null; the steps that depend on them
// are then skipped.
int prop_classify_columns(KXmodel model, BbLpData *d, short *colClass, unsigned char *rowClass,
                          int *colToInt, int *colActive, double *lower, double *upper,
                          double *cost, double *rhs, int *work, int markPair, int markSet) {
  const int n = d->nCols;
  ClassCall C{model, d, colClass, rowClass, colToInt, colActive, {}, work, markPair, markSet,
              d->coefTol};
  // Fetching comes before any flag is cleared, so a failure leaves the record's flags and the
  // output arrays as they were.
  if (!fetch(model, d, lower, upper, cost, rhs, &C.data)) return KXERR_INTERNAL_ERROR;
  // Clearing needs its own loop ahead of the first pass: classify_column also sets COLF_SWITCHED
  // on other columns, and clearing column by column would wipe marks already placed on columns
  // with a higher index.
  for (int j = 0; j < n; ++j)
    d->colFlags[j] &= ~(COLF_EXCEPTION_ROW | COLF_SWITCHED | COLF_SWITCH_BINARY | 0x200000u);
  for (int i = 0; i < d->nRows; ++i) {
    d->rowFlags[i] &= ~ROWF_DOMINATED;
    if (static_cast<int>(d->rowFlags2.size()) > i) d->rowFlags2[i] &= ~(2u | 4u);
  }
  int nClass6 = 0;
  for (int j = 0; j < n; ++j) colClass[j] = static_cast<short>(classify_column(C, j, &nClass6));
  if (colToInt && rowClass && nClass6 > 0) second_pass(C);
  mark_dominated_rows(C);
  if (rowClass) mark_complement_binaries(C);
  else
    for (int j = 0; j < n; ++j) work[j] = 0;
  return 0;
}
