// Complementing for the rounding routine: the three modes that decide which variables
// of the base row are replaced by their complements, and the further complementing of a
// right-hand side that came out (nearly) zero, which a rounding cut cannot use.
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/mir_engine.h"

namespace mir {

namespace {

// A continuous column term whose variable-bound links say it is 0 or within the range
// of one literal.
bool vb_tight(const Row &r, int i) {
  if (!r.vb || !r.column(i) || r.complemented(i) || !r.vb->lb || !r.vb->vlbLiteral || !r.vb->vubLiteral ||
      !r.vb->colMark)
    return false;
  const int j = r.col(i);
  const int l1 = r.vb->vlbLiteral[j];
  return r.vb->lb[j] == 0.0 && l1 > 0 && !(r.vb->colMark[j] & 2u) && l1 == r.vb->vubLiteral[j];
}

// The midpoint tests are strict, so a value exactly halfway is left alone in modes 1 and 2. With u
// = 4 and z = 3, mode 1 complements whatever the sign, while mode 2 does so for a < 0 but not for
// a > 0.
bool mode_rule(int mode, double a, double z, double u) {
  switch (mode) {
    case 1: return 2.0 * z > u;
    case 2: return (2.0 * z > u && a < 0.0) || (2.0 * z < u && a > 0.0);
    default: return a > 0.0 && z > 0.0;
  }
}

struct KeyScore {
  int key;
  double score;
};

// Complements term i in the row and its provisional coefficient together.
void flip(Row &r, int i, double *beta, double betaNew) {
  // Reads c, not a, so c must still hold the term's coefficient; a cleared c would wipe the term
  // out of the row. betaNew is worked out by the caller beforehand, because u * c has to be taken
  // with the old sign.
  r.a[i] = r.c[i] = -r.c[i];
  r.idx[i] = ~r.idx[i];
  *beta = betaNew;
}

}  // namespace

// Complements terms in one pass and leaves in c the provisional coefficients that shift_zero_rhs
// reads. M collects the largest coefficient size, d the smallest among integer terms with w above
// 0. needsRound is cleared in mode 1 alone, so a later mode keeps what an earlier one found.
void complement_by_mode(Row &r, int mode, double *beta, ModeState *st) {
  if (mode == 1) r.needsRound = false;
  st->M = 0.0;
  st->d = kInf;
  double R = 0.0;
  int A = 0, B = 0, E = 0;
  for (int i = 0; i < r.count; ++i) {
    if (std::fabs(r.a[i]) <= 1e-12 || r.u[i] <= 0.0) {
      r.c[i] = 0.0;
      continue;
    }
    st->M = std::fmax(st->M, std::fabs(r.a[i]));
    const double u = r.u[i];
    if (r.integer(i)) {
      double au = std::fabs(r.a[i]) * u;
      if (100.0 * au > 1e-4 && au < 1e8 && 2.0 * r.w(i) > u) r.complement(i, beta);
      const double a = r.a[i];
      // R is the most the negative integer terms can take away, summed after complementing because
      // the sign may just have changed. a = -2 with u = 3 adds 6; a range of 1e8 or more makes it
      // infinite.
      if (a < 0.0 && R < kInf) R = u < 1e8 ? R - a * u : kInf;
      if (mode == 1 && !r.needsRound) {
        const double aa = std::fabs(a);
        if (aa < 0.999999999999 || std::fabs(std::trunc(aa + 0.5) - aa) > (aa + 1.0) * 1e-12) r.needsRound = true;
      }
      r.c[i] = a;
      if (r.w(i) > 0.0) st->d = std::fmin(st->d, std::fabs(a));
      continue;
    }
    const double z = r.w(i);
    if (mode == 1) {
      st->hasCont = true;
      if (r.a[i] > 0.0) {
        if (u >= 1e8 && z > 0.0) ++B;
        if (u < 1e8 && u > 2.0 * z) ++A;
      }
    }
    const double au = std::fabs(r.a[i]) * u;
    if (u < kInf && au < 1e8) {
      const bool tight = vb_tight(r, i);
      // A tight term below its vlbCoef, or without that array, escapes the mode's rule. The second
      // test still moves it when z is past the midpoint, and done keeps it from being complemented
      // twice.
      const bool exempt = tight && (!r.vb->vlbCoef || z < r.vb->vlbCoef[r.col(i)]);
      bool done = false;
      if (100.0 * au > 1e-4 && !exempt && mode_rule(mode, r.a[i], z, u)) {
        r.complement(i, beta);
        done = true;
      }
      if (tight && !done && 2.0 * z > u) r.complement(i, beta);
    }
    if (r.a[i] > 0.0) {
      if (r.a[i] * r.w(i) > r.ft) ++E;
      r.needsRound = true;
      r.c[i] = r.a[i];
    } else {
      r.c[i] = 0.0;
    }
  }
  if (!(E > 0 && B == 0)) st->on[3] = false;
  if (mode == 1 && A == 0) st->on[2] = false;
  // divisor_cut gives up when beta + R is this low. Complementing a negative continuous term
  // raises beta by |a| * u: beta = -4 with a = -2 and u = 3 becomes 2.
  if (mode == 1 && R + *beta < r.ft) {
    for (int i = 0; i < r.count; ++i) {
      const double u = r.u[i];
      if (!(u > 0.0) || std::fabs(r.a[i]) <= 1e-12) continue;
      const double au = std::fabs(r.a[i]) * u;
      if (!r.integer(i) && u < kInf && 100.0 * au > 1e-4 && au < 1e8 && r.a[i] < 0.0) r.complement(i, beta);
      if (r.a[i] > 0.0) {
        r.c[i] = r.a[i];
        r.needsRound = true;
      } else {
        r.c[i] = 0.0;
      }
    }
  }
}

void shift_zero_rhs(Row &r, int mode, double *beta, const ModeState &st, double *scratch, int scratchLength) {
  const double d = st.d;
  // A KeyScore fills two doubles of scratch, hence the 2 * count test. d stays infinite when no
  // integer term has w above 0, and then the thresholds below have no scale.
  if (d >= kInf || 2 * r.count >= scratchLength || std::fabs(*beta) >= 0.001 || (mode == 3 && st.hasCont)) return;
  KeyScore *cand = reinterpret_cast<KeyScore *>(scratch);
  int N = 0, I = 0, P = 0, Mn = 0, lastP = -1, lastM = -1, nc = 0;
  double q = 0.0;
  for (int i = 0; i < r.count; ++i) {
    const double c = r.c[i];
    if (c == 0.0) continue;
    ++N;
    const bool integral = r.integer(i);
    if (integral) {
      ++I;
      if (c > 0.0) ++P, lastP = i;
      else ++Mn, lastM = i, q = c;
    }
    if (!r.column(i) || !(r.u[i] < 1e28)) continue;
    const double v = r.base(i);
    int key;
    // The sign of the key carries the kind: i for an integer term, ~i for a continuous one. An
    // integer term at an end of its range is no candidate.
    if (v > 0.0 && v < r.u[i]) key = integral ? i : ~i;
    else if (!integral) key = ~i;
    else continue;
    cand[nc].key = key;
    cand[nc].score = std::fabs(r.a[i]) * std::fabs(r.u[i] / 2.0 - r.w(i));
    ++nc;
  }
  bool changed = false;
  if (I == N && I >= 3) {
    // A single positive integer term: as it stands the rule needs a value outside the
    // term's range, so it does not fire for points within the bounds.
    if (P == 1 && lastP >= 0) {
      const int t = lastP;
      const double w = r.w(t), u = r.u[t];
      if (w >= 2.0 * u || (w <= 0.0 && u < 1e8 && d == q)) {
        const double b2 = *beta - u * r.c[t];
        if (b2 < -1e-4) {
          flip(r, t, beta, b2);
          changed = true;
        }
      }
    }
    if (!changed && Mn == 1 && P != 1 && lastM >= 0) {
      const int t = lastM;
      const double w = r.w(t), u = r.u[t];
      if (w >= 2.0 * u || (w <= 0.0 && u < 1e8 && d == -q)) {
        const double b2 = *beta - u * r.c[t];
        if (b2 >= 1e-4) {
          flip(r, t, beta, b2);
          changed = true;
        }
      }
    }
  }
  if (!changed) {
    if (nc > 1 && nc < 100 && (((mode == 2 || !st.hasCont) && std::fabs(*beta) < 1e-4) || nc < 11))
      std::qsort(cand, static_cast<size_t>(nc), sizeof(KeyScore), cut_cmp_negkey_dval);
    const double h = std::fmin(1e-4 * d, 0.1);
    // If beta already exceeds 1e-4 in size, the pass with k = -1 tests it as it stands, and a
    // value beyond h ends the loop without a flip. Otherwise a flip is made only when it enlarges
    // beta, until its size passes h; with d = 2, h is 0.0002.
    for (int k = std::fabs(*beta) > 1e-4 ? -1 : 0; k < nc; ++k) {
      const int t = k >= 0 ? (cand[k].key >= 0 ? cand[k].key : ~cand[k].key) : -1;
      const double b2 = k >= 0 ? *beta - r.u[t] * r.c[t] : *beta;
      if (std::fabs(b2) > 1e-4 && std::fabs(b2 / d) >= 1e8) break;
      if (k >= 0 && std::fabs(b2) > std::fabs(*beta)) {
        flip(r, t, beta, b2);
        changed = true;
      }
      if (std::fabs(*beta) > h) break;
    }
    if (!changed) return;
  }
  // flip also gives continuous terms a nonzero c, so the convention of complement_by_mode, c = 0
  // for a negative continuous term, is restored here.
  for (int i = 0; i < r.count; ++i)
    if (!r.integer(i) && r.a[i] < 0.0) r.c[i] = 0.0;
}

}  // namespace mir
