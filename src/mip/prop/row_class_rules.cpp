// Decision rules of the row classification: the term statistics of a row and the
// class they give, shared by the all-rows pass and the single-row variants.
#include "mip/prop/row_class_rules.h"

#include <algorithm>
#include <cmath>

namespace rowclass {

namespace {

int mixed_rule(const TermStats &st) {
  // nContSame leaves out terms without a finite bound on the side that matters, so one such term
  // is enough to make the row class 16 instead of 24.
  if (st.nInt == 0) return st.nContSame == st.nCont ? ROWCLASS_CONT_UNIFORM : ROWCLASS_CONT;
  // nOther includes the general integer itself, so 2 means one integer with one continuous column,
  // and 3 or more means one integer with several.
  if (st.nInt == 1 && st.nBin == 0 && st.nOther == 2) return ROWCLASS_INT_CONT_PAIR;
  if (st.nInt == 1 && st.nBin == 0 && st.nOther >= 3) return ROWCLASS_INT_CONT_MULTI;
  if (st.nCont == 0) return st.nUnit == st.nInt ? ROWCLASS_INT_UNIT : ROWCLASS_INT_GENERAL;
  return ROWCLASS_MIXED;
}

// Pairwise-conflict test of a binary knapsack row.
void mark_pairwise(BbLpData *d, int i, const TermStats &st, double zt, double tRel) {
  if (static_cast<int>(d->rowFlags2.size()) <= i) return;
  const int s = d->rowSense[i];
  // Zero right-hand side with a single opposite sign: in 3x + 2y - 4z <= 0, setting x or y to 1
  // requires z = 1, so each conflicts with the complement of z.
  bool pw = (s >= 0 && st.nNeg == 1 && std::fabs(st.res) <= zt) ||
            (s <= 0 && st.nPos == 1 && std::fabs(st.res) <= zt);
  if (!pw) {
    const double am = st.amax + st.amin;
    // Complementing the negative terms gives a <= row with capacity sNeg + res; a >= row is
    // negated first, which gives sPos - res. In 5x + 3y + 2z <= 6 the largest and smallest
    // coefficients sum to 7, above 6, so x excludes every other column. An equality may qualify
    // through either direction.
    const double a = st.sNeg + st.res, b = st.sPos - st.res;
    pw = (s >= 0 && am > a + (std::fabs(a) + 1.0) * tRel) ||
         (s <= 0 && am > b + (std::fabs(b) + 1.0) * tRel);
  }
  if (pw) d->rowFlags2[i] |= ROWF2_PAIRWISE;
}

// Rows made only of binaries (nOther == 0, nBin >= 2).
int binary_row(BbLpData *d, int i, const TermStats &st, const Mode &mode, const double *lower,
               const double *upper, const int *colToInt, const int *colMask, double eqTol,
               double zt, double tRel) {
  const int s = d->rowSense[i];
  double r = st.res;
  if (mode.rFromStored) {
    // For binaries minResidual is the net right-hand side plus the magnitudes of the negative
    // coefficients, so removing those recovers it. For x - y - 3z <= 1 it is 5, and 5 - 1 - 3
    // gives back 1. With two or more larger coefficients r is not used, so only the single one is
    // handled.
    r = d->minResidual[i] - st.nN1;
    if (st.nBinBig == 1 && st.aBig < 0.0) r += st.aBig;
  }
  const bool isE = s == BB_SENSE_E;
  int cls;
  if (st.nBinBig == 0) {
    const int sgn = s == BB_SENSE_G ? -1 : 1;
    // A is the right-hand side once the row is written as <= and its negative terms are
    // complemented; B is the same for the reversed row. x + y + z = 2 gives A = 2 and B = 1, so
    // exactly one complement is 1 and the class is 15.
    const double A = sgn * r + (sgn > 0 ? st.nN1 : st.nP1);
    const double B = -sgn * r + (sgn > 0 ? st.nP1 : st.nN1);
    cls = 0;
    // Packing is tested before covering, so the two-column row x + y >= 1 gives A = -1 + 2 = 1 and
    // becomes class 15, not 4.
    if (std::fabs(A - 1.0) <= eqTol) cls = sgn > 0 ? ROWCLASS_SETPACK : ROWCLASS_SETPACK_COMP;
    else if (isE && std::fabs(B - 1.0) <= eqTol) cls = ROWCLASS_SETPACK_COMP;
    if (cls) {
      if (mode.nSetRows) *mode.nSetRows += 1;
      if (mode.setRowOf)
        for (const BbEntry &e : d->rowMatrix[i]) {
          const int j = decode(e.index);
          if (e.value != 0.0 && lower[j] != upper[j] && !(colMask && colMask[j] < 0))
            mode.setRowOf[j] = i + 1;
        }
      return cls;
    }
    int sgn2 = s == BB_SENSE_L ? -1 : 1;
    // This is the same count for a >= form: x + y + z <= 2 gives -2 + 3 = 1, meaning at least one
    // column is 0, hence class 22.
    double A2 = sgn2 * r + (sgn2 > 0 ? st.nN1 : st.nP1);
    if (isE && std::fabs(A2 - 1.0) > eqTol) {
      sgn2 = -sgn2;
      A2 = sgn2 * r + (sgn2 > 0 ? st.nN1 : st.nP1);
    }
    if (std::fabs(A2 - 1.0) < eqTol) return sgn2 > 0 ? ROWCLASS_SETCOVER : ROWCLASS_SETCOVER_COMP;
    // The two exact residual tests amount to a net right-hand side of 0. Since packing and
    // covering were excluded above, at least two columns of each sign remain, as in x + y - z - w
    // <= 0 with residuals 2 and -2. The static variant is kept out because it does not rely on
    // stored activities.
    if (mode.variant != 2 && mode.allowBalance && st.nP1 > 0 && st.nN1 > 0 &&
        d->minResidual[i] == st.nN1 && d->maxResidual[i] == -st.nP1 && s != 0) {
      if (mode.nSetRows) *mode.nSetRows += 1;
      if (mode.priority)
        for (const BbEntry &e : d->rowMatrix[i]) {
          const int j = decode(e.index);
          if (e.value != 0.0 && lower[j] != upper[j] && s * e.value < 0.0) mode.priority[j] = 1;
        }
      return ROWCLASS_BIN_BALANCE;
    }
    return ROWCLASS_BIN_UNIT;
  }
  if (st.nBinBig == 1) {
    const double ak = st.aBig, ab = std::fabs(ak);
    const int sgn = s == BB_SENSE_G ? -1 : 1;
    const double c = sgn > 0 ? st.nN1 : st.nP1;
    const double w = sgn * ak;
    // v is the capacity after complementing. For x1 + x2 + x3 - 3y <= 0 it is 3, equal to the
    // large coefficient and not above the three unit columns, so the class is 6. With -5y the
    // capacity matches, but 5 exceeds 3 and the row falls to class 23.
    const double v = c + sgn * r + (w < 0.0 ? -w : 0.0);
    cls = 0;
    if (std::fabs(v - ab) < eqTol && ab - (st.nBin - 1) < eqTol) cls = ROWCLASS_BIN_VUB;
    else if (isE) {
      const double vE = st.nP1 - r + (ak > 0.0 ? ak : 0.0);
      if (std::fabs(vE - ab) < eqTol && ab - (st.nBin - 1) < eqTol) cls = ROWCLASS_BIN_VUB_COMP;
    }
    if (cls) {
      // The priority grows with row length but is at least 1: 4 binaries give 1, 25 give 2.
      if (mode.priority && st.kBig >= 0) mode.priority[st.kBig] = std::max(1, st.nBin / 10);
      return cls;
    }
    return ROWCLASS_BIN_ONE_BIG;
  }
  (void)colToInt;
  if (mode.variant == 0) mark_pairwise(d, i, st, zt, tRel);
  return ROWCLASS_BIN_KNAP;
}

// One binary with two or more other open columns.
int one_binary_row(BbLpData *d, int i, const TermStats &st, const Mode &mode, const double *lower,
                   const double *upper, const int *colToInt, const int *colMask, double eqTol) {
  const int s = d->rowSense[i];
  const double ak = st.aBin, ab = std::fabs(ak);
  const int sgn = s == BB_SENSE_G ? -1 : 1;
  double sumU = 0.0;
  bool bad = false;
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int j = decode(e.index);
    const double a = e.value;
    if (a == 0.0 || lower[j] == upper[j] || (colMask && colMask[j] < 0) || j == st.kBin) continue;
    const double l = lower[j], u = upper[j];
    const bool cont = !colToInt || colToInt[j] < 0;
    // sumU is the most the other columns can add in the <= form. Any column with the wrong sign, a
    // nonzero lower bound, no finite upper bound, or a non-unit integer coefficient rules out the
    // switch classes.
    if (sgn * a > 0.0 && (sgn * a == 1.0 || cont) && l == 0.0 && u < BB_ACT_INF) sumU += sgn * a * u;
    else bad = true;
  }
  const int rest = st.nCont > 0 ? ROWCLASS_MIXED_BIN
                   : st.nUnit == st.nInt ? ROWCLASS_INT_UNIT
                                         : ROWCLASS_INT_GENERAL;
  const bool strictOk = mode.variant != 1 || st.allPresent;
  if (!bad && s != 0 && strictOk) {
    const double rs = mode.haveRhs ? sgn * st.res : 0.0;
    // q is what is left for the group when the binary is at its closing value: 0 for a negative
    // coefficient, 1 for a positive one. For x1 + x2 - 10y <= 0, q is 0; upper bounds of 5 each
    // give the tight class, 4 each give class 7, and 6 each give class 27.
    const double q = sgn * ak > 0.0 ? rs - sgn * ak : rs;
    if (mode.haveRhs && std::fabs(sumU - ab) < eqTol && std::fabs(q) < eqTol)
      return ROWCLASS_SWITCH_TIGHT;
    if (q <= 0.0) return sumU <= ab ? ROWCLASS_SWITCH : ROWCLASS_SWITCH_LOOSE;
    return rest;
  }
  // Everything below reads stored counts and residuals, which the static variant must not depend
  // on.
  if (mode.variant == 2) return rest;
  const int T = d->termCount[i];
  const bool minFull = d->minCount[i] == T, maxFull = d->maxCount[i] == T;
  if (((maxFull && s <= 0) || (minFull && s >= 0)) && st.nInt == 1) {
    const int cls = st.nCont > 0 ? ROWCLASS_MIXED_BIN
                    : st.nUnit == 1 ? ROWCLASS_INT_UNIT
                                    : ROWCLASS_INT_GENERAL;
    // Adding back a negative coefficient gives the residual with the binary at 0 and the others at
    // their least activity. Zero means those columns are forced to that point whenever the binary
    // is 0.
    const double R = d->minResidual[i] + (ak <= 0.0 ? ak : 0.0);
    if (minFull && s >= 0 && std::fabs(R) <= eqTol) return ROWCLASS_FORCING_BIN;
    return cls;
  }
  if (st.nCont > 0) {
    if (mode.priority && s == 0 && st.kBin >= 0) mode.priority[st.kBin] = 1;
    return ROWCLASS_MIXED_BIN;
  }
  return st.nUnit == st.nInt ? ROWCLASS_INT_UNIT : ROWCLASS_INT_GENERAL;
}

// Class-12 pairing of the all-rows pass.
void pair_varbound(BbLpData *d, int i, const TermStats &st, const Mode &mode, const double *lower) {
  if (!mode.priority || !mode.setRowOf || st.kOther < 0 || st.kBin < 0) return;
  const int s = d->rowSense[i], o = st.kOther, b = st.kBin, m = d->nRows;
  const double ao = st.aOther, abin = st.aBin;
  // This rebuilds the net right-hand side by undoing the terms' share of the residual; the side is
  // chosen so that only the lower bound of the other column is needed.
  const double v = ao > 0.0 ? d->minResidual[i] + ao * lower[o] + std::min(abin, 0.0)
                            : d->maxResidual[i] + ao * lower[o] + std::max(abin, 0.0);
  if (v != 0.0 || !(s == 0 || abin * ao * s > 0.0)) return;
  int &mark = mode.setRowOf[o];
  if (mark >= 1 && mark <= m) return;
  // The first qualifying row pairs column o with binary b, for example 108 for m = 100 and b = 7.
  // A second row with the same pair sets the priority to -1, while a different binary replaces the
  // mark.
  if (mark == m + 1 + b) mode.priority[b] = -1;
  else mark = m + 1 + b;
}

}  // namespace

TermStats gather_terms(const BbLpData *d, int i, const double *lower, const double *upper,
                       const int *colToInt, const int *colMask, bool haveRhs, double rhsValue,
                       bool rhsIsNet, double zt) {
  TermStats st;
  const int s = d->rowSense[i];
  const double g = s == BB_SENSE_G ? -1.0 : 1.0;
  double fixedSum = 0.0, sameRef = -1.0;
  bool haveRef = false;
  st.amin = BB_INF;
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int j = decode(e.index);
    const double a = e.value;
    // Masked columns are skipped before the fixed test, so even a fixed one is not moved to the
    // right-hand side.
    if (colMask && colMask[j] < 0) {
      st.allPresent = false;
      continue;
    }
    if (a == 0.0) {
      st.allPresent = false;
      continue;
    }
    const double l = lower[j], u = upper[j];
    if (l == u) {
      fixedSum += a * l;
      continue;
    }
    const double aa = std::fabs(a);
    st.nOpen += 1;
    if (aa == 1.0) st.nUnit += 1;
    if (a > 0.0) {
      st.nPos += 1;
      st.sPos += a;
    } else {
      st.nNeg += 1;
      st.sNeg += aa;
    }
    st.amax = std::max(st.amax, aa);
    st.amin = std::min(st.amin, aa);
    const bool integer = colToInt && colToInt[j] >= 0;
    const bool binary = integer && l == 0.0 && u == 1.0;
    // The 1e-6 lets a magnitude just below an integer, such as 2.9999999, be compared with 3
    // instead of 2.
    const bool fracMag = std::fabs(std::trunc(aa + 1e-6) - aa) > zt;
    if (binary) {
      st.nBin += 1;
      if (aa != 1.0) {
        st.nBinBig += 1;
        // The last such column wins, so kBig and aBig mean something only when nBinBig is 1; kBin
        // likewise needs nBin equal to 1.
        st.kBig = j;
        st.aBig = a;
        if (fracMag) st.nFrac += 1;
      }
      if (a == 1.0) st.nP1 += 1;
      if (a == -1.0) st.nN1 += 1;
      st.kBin = j;
      st.aBin = a;
    } else {
      if (st.nOther == 0) {
        st.kOther = j;
        st.aOther = a;
      }
      st.nOther += 1;
      if (fracMag) st.nFrac += 1;
    }
    if (integer) {
      st.nInt += 1;
    } else {
      st.nCont += 1;
      const double ga = g * a;
      if ((ga > 0.0 && l > -BB_INF) || (ga < 0.0 && u < BB_INF)) {
        if (!haveRef) {
          haveRef = true;
          sameRef = aa;
        }
        if (std::fabs(aa - sameRef) < zt) st.nContSame += 1;
      }
    }
  }
  if (st.nOpen == 0) st.amin = 0.0;
  const double b = haveRhs ? rhsValue : 0.0;
  // Fixed terms are moved over once: 2x + 3y <= 10 with x fixed at 2 leaves 6. A value that is
  // already net must not be reduced again.
  st.res = rhsIsNet ? b : b - fixedSum;
  return st;
}

int decide(BbLpData *d, int i, const TermStats &st, const Mode &mode, const double *lower,
           const double *upper, const int *colToInt, const int *colMask, double eqTol,
           double zt, double feasTol, bool exact) {
  const double tRel = std::max(feasTol, 1e-5);
  const int nTot = st.nBin + st.nOther;
  if (st.nInt == 1 && st.nOther == 2 && st.nBin == 0) return ROWCLASS_INT_CONT_PAIR;
  if (nTot == 0) return ROWCLASS_REDUNDANT;
  if (nTot == 1) return ROWCLASS_SINGLETON;
  if (st.nBin == 1 && st.nOther == 1) {
    if (mode.variant == 0 && exact) pair_varbound(d, i, st, mode, lower);
    return ROWCLASS_VARBOUND;
  }
  if (st.nBin == 1 && st.nOther >= 2) {
    // An inexact row has no usable residuals, so its class comes from the term counts alone.
    if (!exact) return mixed_rule(st);
    return one_binary_row(d, i, st, mode, lower, upper, colToInt, colMask, eqTol);
  }
  if (st.nOther == 0) {
    // Class 2 is the fallback for an inexact binary row, even with unit coefficients. The static
    // variant may go on, because its path through binary_row uses only the statistics.
    if (!exact && mode.variant != 2) {
      if (mode.variant == 0) mark_pairwise(d, i, st, zt, tRel);
      return ROWCLASS_BIN_KNAP;
    }
    return binary_row(d, i, st, mode, lower, upper, colToInt, colMask, eqTol, zt, tRel);
  }
  return mixed_rule(st);
}

}  // namespace rowclass

// In the all-rows pass a true answer spares a delicate row the recompute; an inexact row is
// recomputed regardless.
bool prop_unit_row_class(int c) {
  switch (c) {
    case 1: case 2: case 3: case 4: case 6: case 15: case 22: case 23: case 26: case 28: return true;
    default: return false;
  }
}
