// The rounding routine for one base inequality: up to three complementing modes, each
// followed by the divisor choice and rounding, the optional improvement and alternative
// cut, and the finish of the cut (uncomplementing, removal of continuous terms, integer
// scaling by the coefficients' common divisor).
#include "mip/sep/mir.h"

#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/integral_entry.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/knap_gcd.h"
#include "mip/sep/mir_engine.h"

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
double nearest(double v) { return v >= 0.0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v); }

// rhs within the rounding tolerance above 0 becomes 0 (a weaker '>=' cut).
void clamp(double *rhs, double tol) {
  if (*rhs <= tol) *rhs = std::fmin(*rhs, 0.0);
}

}  // namespace

namespace mir {

double Row::read_base(int i) const {
  const int j = col(i);
  if (j < n) return x[j] - lb[j];
  return slack ? std::fabs(slack[j - n]) : 0.0;
}

bool Row::read_integer(int i) const {
  const int j = col(i);
  return cut_entry_integral(ctx, n, j, j < n ? lb[j] : 0.0, u[i]);
}

// a is negated first, so beta receives u times the new a: 3 z >= 7 with u = 2 becomes -3 z' >= 1.
// A second call undoes the first. The index uses ~j rather than -j so that column 0 can be marked
// too.
void Row::complement(int i, double *beta) const {
  a[i] = -a[i];
  *beta += u[i] * a[i];
  idx[i] = ~idx[i];
}

bool Row::link_eligible(int i) const {
  if (!vb || complemented(i) || !column(i) || !vb->lb) return false;
  return vb->lb[col(i)] == 0.0;
}

double Row::link_ub(int i) const { return vb && vb->ub ? vb->ub[col(i)] : kInf; }

bool Row::link_usable(int i, double *m) const {
  if (!link_eligible(i) || !vb->vlbLiteral || !vb->vubLiteral || !vb->colMark || !vb->vlbCoef) return false;
  const int j = col(i);
  const int l1 = vb->vlbLiteral[j];
  if (l1 <= 0 || l1 != vb->vubLiteral[j] || (vb->colMark[j] & 2u)) return false;
  *m = vb->vlbCoef[j];
  return true;
}

// 0 stands for no group size: no table, a slack, or a column without an integer position.
double Row::group_size(int i) const {
  if (!ctx->int_group_size || !column(i)) return 0.0;
  const BbIpData &ip = ctx->ipdata;
  const int j = col(i);
  if (!ip.colToInt || j >= ip.colMapCapacity || ip.colToInt[j] < 0) return 0.0;
  return ctx->int_group_size[ip.colToInt[j]];
}

// Positive when the point violates the cut. A term at its range for '>=', or at 0 for '<=', is
// left out of the scale but still counts in the activity. For 2 z1 + z2 >= 3 at (0.5, 1) with
// ranges 1, the violation 1 is divided by 2, giving 0.5.
double cut_efficacy(const Row &r, int sense, const double *coefs, double rhs) {
  double act = -rhs, scale = 1e-6;
  for (int i = 0; i < r.count; ++i) {
    const double c = coefs[i];
    if (!(std::fabs(c) > 1e-10)) continue;
    const double w = r.w(i);
    act += c * w;
    if ((sense > 0 && w > 0.0) || (sense < 0 && w < r.u[i])) scale = std::fmax(scale, std::fabs(c));
  }
  const double e = scale > 1e-6 ? act / scale : act;
  return sense < 0 ? -e : e;
}

// Finishes the '>=' cut sum c_i z_i >= *rhs: uncomplements every term, removes the
// continuous terms when the integer part alone still cuts, and divides an all-integer cut
// by the common divisor of its coefficients.
void finish_cut(Row &r, double *rhs, int *sense) {
  const int count = r.count;
  double g = 0.0;
  int fractional = 0, continuous = 0;
  for (int i = 0; i < count; ++i) {
    const bool was = r.complemented(i);
    // 3 (2 - z) >= 4 becomes -3 z >= -2: u times the new c joins the right-hand side. a and idx
    // are restored as well, so the base row is uncomplemented after this loop.
    if (was) {
      r.idx[i] = ~r.idx[i];
      r.a[i] = -r.a[i];
      r.c[i] = -r.c[i];
      *rhs += r.u[i] * r.c[i];
    }
    const double c = r.c[i];
    if (c == 0.0) continue;
    const double ac = std::fabs(c);
    const bool big = ac > 1e8 || (!was && ac >= 1e8);
    // g = 1 is final: later coefficients no longer enter the divisor, and the g < 2 exit below
    // skips both the removal and the scaling.
    if (big) g = 1.0;
    const double rc = nearest(c);
    const bool frac = std::fabs(c - rc) > r.zt;
    // A complemented term counts as fractional before its type is looked at.
    if (was && frac) ++fractional;
    if (r.integer(i)) {
      if (frac) ++fractional;
      else if (!big && g != 1.0)
        g = static_cast<double>(knap_gcd_int(static_cast<long long>(g), static_cast<long long>(std::fabs(rc))));
    } else {
      ++continuous;
    }
  }
  if (g < 2.0) {
    clamp(rhs, r.tol);
    return;
  }
  if (continuous > 0 && *sense != 0 && fractional > 0) {
    double v = *rhs;
    for (int i = 0; i < count; ++i) v -= r.c[i] * r.w(i);
    // R becomes the right-hand side valid for the integer part alone: a positive continuous term
    // contributes at most c u, a negative one at most 0. With 2 y, y <= 1, and *rhs = 7 the
    // integer part must reach 5. A positive slack term or a range of 1e8 and up gives no such
    // bound.
    double R = *rhs, I = 0.0;
    bool complete = true;
    for (int i = 0; i < count && complete; ++i) {
      const double c = r.c[i];
      if (c == 0.0) continue;
      if (r.integer(i)) {
        I -= c * r.w(i);
      } else if (!r.column(i)) {
        if (c > 0.0) complete = false;
      } else if (c > 0.0) {
        if (r.u[i] >= 1e8) complete = false;
        else R -= c * r.u[i];
      }
    }
    if (complete) {
      const double q = R >= 0.0 ? std::trunc(R / g + 0.999) : -std::trunc(-R / g);
      if (I / g + q > v && I / g + q > 0.0) {
        for (int i = 0; i < count; ++i) {
          if (r.c[i] == 0.0 || r.integer(i)) continue;
          if (r.c[i] > 0.0) *rhs -= r.c[i] * r.u[i];
          r.c[i] = 0.0;
        }
        continuous = 0;
        *sense = -1;
      }
    }
  }
  // Integer scaling needs an all-integer cut: a continuous term left in the cut would
  // make the rounded right-hand side invalid.
  if (*sense != 0 && fractional == 0 && continuous == 0) {
    // With g = 3 a right-hand side of 7 becomes 3 and -7 becomes -2. Adding 0.999 lets a positive
    // quotient that exceeds an integer by less than 0.001, such as 2.0005, stay at 2.
    for (int i = 0; i < count; ++i) r.c[i] /= g;
    *rhs = *rhs >= 0.0 ? std::trunc(*rhs / g + 0.999) : -std::trunc(-*rhs / g);
  }
  clamp(rhs, r.tol);
}

}  // namespace mir

namespace {

using mir::Row;

// Restores the base row of a mode that found no cut.
void uncomplement_base(Row &r) {
  // The right-hand side needs no correction, because each mode starts again from beta0.
  for (int i = 0; i < r.count; ++i)
    if (r.complemented(i)) {
      r.idx[i] = ~r.idx[i];
      r.a[i] = -r.a[i];
    }
}

}  // namespace

// Works in place: coefs and indices change during the modes, and the signs and indices are put
// back before the return. A count below 1 returns with *senseOut 0 and *rhsOut unwritten.
void mir_round_row(BnbContext *ctx, CutWorkspace *work, int count, double *coefs, const double *x,
                   const double *slack, const double *lb, double rhs, int sign, const double *ranges,
                   double *cutOut, double *rhsOut, int *indices, int *senseOut, double tol, double minEff,
                   double *scratch, int scratchLength, int stopAfterMode1, int callerFlag) {
  *senseOut = 0;
  if (count < 1) return;
  Row r;
  r.ctx = ctx;
  r.vb = work;
  r.count = count;
  r.a = coefs;
  r.c = cutOut;
  r.u = ranges;
  r.idx = indices;
  r.x = x;
  r.slack = slack;
  r.lb = lb;
  r.n = ctx->lpdata.nCols;
  r.m = ctx->lpdata.nRows;
  r.zt = ctx->zero_tol;
  r.ft = ctx->feas_tol;
  r.tol = tol;
  r.t = std::fmax(tol, 1e-4);
  r.eps0 = std::fmin(std::fmin(tol, r.zt), r.ft);
  r.callerFlag = callerFlag != 0;
  std::vector<double> baseValue;
  std::vector<unsigned char> integral;
  try {
    baseValue.resize(static_cast<size_t>(count));
    integral.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      baseValue[static_cast<size_t>(i)] = r.read_base(i);
      integral[static_cast<size_t>(i)] = r.read_integer(i) ? 1 : 0;
    }
    // Both pointers are set only after both arrays are filled, so a failed allocation leaves
    // base() and integer() on the direct reads. The vectors have to live as long as r is used.
    r.baseValue = baseValue.data();
    r.integral = integral.data();
  } catch (const std::bad_alloc &) {
    // Without the arrays every term is read where it is asked for.
  }
  double beta0 = rhs;
  if (sign > 0) {
    beta0 = -beta0;
    for (int i = 0; i < count; ++i) coefs[i] = -coefs[i];
  }
  mir::ModeState st;
  int sense = 0;
  double cutRhs = 0.0;
  for (int mode = 1; mode <= 3; ++mode) {
    if (st.on[mode]) {
      double beta = beta0;
      mir::complement_by_mode(r, mode, &beta, &st);
      mir::shift_zero_rhs(r, mode, &beta, st, scratch, scratchLength);
      sense = 0;
      bool cut = false;
      // d at kInf means no integer term has a positive value, and a right-hand side this close to
      // 0 gives the rounding nothing to work on.
      if (st.d < 1e8 && std::fabs(beta) > 1e-4) {
        int kRecord = 1;
        const mir::DivisorCut dc =
            mir::divisor_cut(r, beta, st.M, scratch, scratchLength, false, &kRecord, true);
        sense = dc.sense;
        cutRhs = dc.rhs;
        double delta = dc.delta;
        if (sense != 0 && dc.improve)
          (void)mir::improve_cut(r, &beta, &kRecord, st.M, &cutRhs, &delta, scratch, scratchLength, minEff);
        if (dc.alternative && 2 * count <= scratchLength && mode == 1 && st.hasCont) {
          const double e0 = sense != 0 ? mir::cut_efficacy(r, -1, r.c, cutRhs) : 0.0;
          if (!(sense != 0 && e0 >= minEff)) {
            double altRhs = 0.0;
            if (mir::alt_cut(r, beta, st.M, scratch, scratchLength, &altRhs) != 0) {
              const double e2 = mir::cut_efficacy(r, -1, scratch, altRhs);
              if (e2 >= 0.0 && e2 > e0) {
                for (int i = 0; i < count; ++i) r.c[i] = scratch[i];
                cutRhs = altRhs;
                sense = -1;
              }
            }
          }
        }
        if (sense != 0) {
          // Stays true even if the cut is rejected below: finish_cut has already uncomplemented
          // the row.
          cut = true;
          mir::finish_cut(r, &cutRhs, &sense);
          const double e = mir::cut_efficacy(r, sense, r.c, cutRhs);
          // A single-term row passes with any positive efficacy, and with stopAfterMode1 the mode
          // 1 cut is returned whatever its efficacy.
          if (e > minEff || (count == 1 && e > 0.0) || (mode == 1 && stopAfterMode1)) break;
          sense = 0;
        }
      }
      if (!cut) {
        uncomplement_base(r);
        if (!st.hasCont) break;
      }
    }
    // A row of more than 1000 terms gets mode 1 only.
    if ((mode == 1 && stopAfterMode1) || count > 1000) break;
  }
  if (sign > 0) {
    for (int i = 0; i < count; ++i) coefs[i] = -coefs[i];
    // A cut 2 z >= 3 is handed back as -2 z <= -3, matching the sense of the row that came in.
    if (sense != 0) {
      for (int i = 0; i < count; ++i) cutOut[i] = -cutOut[i];
      cutRhs = -cutRhs;
      sense = 1;
    }
  }
  *rhsOut = cutRhs;
  *senseOut = sense;
}
