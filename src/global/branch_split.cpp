// The branching choice of the box branch and bound: the variable to split and, for
// operators whose behaviour changes at a known value, the kind of split and its point;
// the split itself into child boxes; and the infeasibility estimate of a child's point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/branch.h"
#include "global/gop.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"

namespace {

// The initial values stand when the atomic model carries no options; tols_of replaces the five
// together.
struct Tols {
  double opt = 1e-6, flt = 1e-10, box = 1e-6, wid = 1e-4, delta = 1e-7;
};

Tols tols_of(KXmodel A) {
  Tols t;
  if (A && A->pGopOptions) {
    const GopOptions *o = A->pGopOptions;
    t.opt = o->dOptTol;
    t.flt = o->dFltTol;
    t.box = o->dBoxTol;
    t.wid = o->dWidTol;
    t.delta = o->dDeltaTol;
  }
  return t;
}

// Rows below this index belong to the operation model; the atomic rows, of the form expression - y
// = 0, start here. Without a positive relax_row_base the operation model's row count serves as the
// start.
int first_atomic_row(KXmodel A, KXmodel O) {
  if (A && A->relax_row_base > 0) return A->relax_row_base;
  return O && O->pInstructList && O->pInstructList->pRows ? O->pInstructList->pRows->nFuncs : 0;
}

// Per variable, the operator for which it is an operand whose sign or integrality
// changes the operator's behaviour: the condition of IF, the exponent of POWER, the
// second operand of PEB.
std::vector<int> critical_codes(KXmodel A, KXmodel O, int n) {
  std::vector<int> code(static_cast<size_t>(n), 0);
  const CodeBlock *rows = A && A->pInstructList ? A->pInstructList->pRows : nullptr;
  if (!rows) return code;
  for (int i = first_atomic_row(A, O); i < rows->nFuncs; ++i) {
    const int b = rows->paiBegin[i], e = rows->paiEnd[i] - 3;  // before PUSH_VAR y, MINUS
    // An operand push and an operator need at least three words, so shorter expressions are passed
    // over before w[e - 3] is read.
    if (e - b < 3) continue;
    const int *w = rows->paiCode;
    const int op = w[e - 1];
    // The condition of IF is its first operand and is read at b, while the exponent is the last
    // push before the operator. For PUSH_VAR 3, PUSH_VAR 5, POWER at b = 0, e is 5, w[4] is the
    // operator and w[3] = 5 is the column marked. A column found in several such rows keeps the
    // code of the last one.
    if (op == EP_IF && w[b] == EP_PUSH_VAR && w[b + 1] >= 0 && w[b + 1] < n) code[w[b + 1]] = EP_IF;
    if ((op == EP_POWER || op == EP_PEB) && w[e - 3] == EP_PUSH_VAR && w[e - 2] >= 0 && w[e - 2] < n)
      code[w[e - 2]] = op;
  }
  return code;
}

// Counts a range that merely touches 0, unlike critical_candidate, which needs a strict crossing.
// For IF on [0, 2] the product is 0: the column is counted here but is no candidate there, since 0
// is already an end of its range.
bool is_critical(int code, double l, double u) {
  if (code == EP_IF) return l * u <= 0;
  if (code == EP_POWER) return l * u <= 0 || (l - 1) * (u - 1) < 0;
  return code == EP_PEB;
}

bool critical_candidate(int code, double l, double u) {
  return (code && l * u < 0) || (code == EP_POWER && (l - 1) * (u - 1) < 0) || code == EP_PEB;
}

// Violation scores of modes 4 to 6 over the atomic model's variables.
void violation_scores(KXmodel O, KXmodel A, const double *x, std::vector<double> &score) {
  const CodeBlock *rows = A->pInstructList->pRows;
  const NlpVarData *av = A->pInstructList->pVars;
  const int nA = av->nCount, nO = O->pInstructList->pVars->nCount;
  score.assign(static_cast<size_t>(nA), 0.0);
  std::vector<double> pt(av->padStart, av->padStart + nA);
  // Columns of the operation model take the given point and the others start from padStart. The
  // defined variables are then recomputed in row order, before the rows are scored.
  for (int j = 0; j < std::min(nA, nO); ++j) pt[j] = x[j];
  (void)gop_eval_defined_points(A, first_atomic_row(A, O), pt.data());
  std::vector<int> uses(static_cast<size_t>(nA), 0);
  for (int j = 0; j < nA; ++j)
    if (A->panNLPcols && j < A->nVars) uses[j] = A->panNLPcols[j];
  const int *w = rows->paiCode;
  for (int i = first_atomic_row(A, O); i < rows->nFuncs; ++i) {
    const int mark = rows->panMark ? rows->panMark[i] : 0;
    if (mark & 0x42) continue;
    if (rows->panNonlinear && !rows->panNonlinear[i]) continue;
    const int b = rows->paiBegin[i], e = rows->paiEnd[i];
    if (e - b < 3 || w[e - 3] != EP_PUSH_VAR) continue;
    double v = 0.0;
    if (KXexecuteInstruct(A, 1, 1, i, 0, 0, 0, pt.data(), nullptr, nullptr, &v, nullptr, nullptr, nullptr))
      continue;
    const int k = w[e - 2];
    // The residual is taken relative to the size of y, with 1 as the least divisor: a residual of
    // 5 at y = 50 scores 0.1, and at y = 0.2 it scores 5.
    double rv = std::fabs(v) / std::max(1.0, std::fabs(pt[k]));
    // An auxiliary with more than two uses weighs more, as its error reaches several rows: four
    // uses multiply the score by 3.
    if (k >= nO && uses[k] > 2) rv *= uses[k] - 1;
    const int op = e - b >= 4 ? w[e - 4] : 0;
    // An IF row charges its whole score to the condition, because splitting that variable is what
    // settles which branch applies.
    if (op == EP_IF) {
      if (w[b] == EP_PUSH_VAR) score[w[b + 1]] += rv;
      continue;
    }
    // The walk goes by instruction length so that an operand word is not read as an operator; the
    // minimum step of 1 keeps the loop moving.
    for (int q = b; q < e - 3; q += std::max(1, lin_instruction_length(w, q))) {
      if (w[q] != EP_PUSH_VAR) continue;
      // With PUSH_VAR y and MINUS at the end, DIVIDE stands at e - 4 and a divisor variable is
      // pushed at e - 6. Its score counts tenfold against that of the dividend.
      const bool divisor = op == EP_DIVIDE && e - b >= 6 && w[e - 6] == EP_PUSH_VAR && q == e - 6;
      score[w[q + 1]] += divisor ? 10 * rv : rv;
    }
  }
  // Scores of auxiliary variables pass to the operation model's variables that define
  // them linearly.
  for (int i = first_atomic_row(A, O); i < rows->nFuncs; ++i) {
    const int mark = rows->panMark ? rows->panMark[i] : 0;
    if ((mark & 0x42) || (rows->panNonlinear && rows->panNonlinear[i])) continue;
    const int b = rows->paiBegin[i], e = rows->paiEnd[i];
    if (e - b < 3 || w[e - 3] != EP_PUSH_VAR || (w[e - 1] != EP_PLUS && w[e - 1] != EP_MINUS)) continue;
    const int k = w[e - 2];
    if (k < 0 || k >= nA || score[k] == 0.0) continue;
    // The score of k is added in full to the operation model's variables in the row, whatever
    // their coefficients. Auxiliaries in the row receive nothing, so a score does not travel
    // through a chain of them.
    for (int q = b; q < e - 3; q += std::max(1, lin_instruction_length(w, q)))
      if (w[q] == EP_PUSH_VAR && w[q + 1] < nO) score[w[q + 1]] += score[k];
  }
}

}  // namespace

// Modes -2 to 3 rank columns by width or by distance from the ends, and other modes by violation
// scores. The kind and point of the split are written just for critical operators and for modes -1
// and -2, so the caller must set *brType and *brPoint beforehand.
int gop_select_branch_var(const GopBox *box, int bmode, const GopBox *root, const double *conv,
                          const int *mask, KXmodel O, KXmodel A, const double *work, int *brVar,
                          int *brType, double *brPoint, int impvd, int onInts, int inBox,
                          double globObj) {
  const Tols t = tols_of(A);
  const NlpVarData *ov = O->pInstructList->pVars;
  const int n = std::min(box->nvars, ov->nCount);
  const char *type = ov->pachType;
  const std::vector<int> crit = critical_codes(A, O, n);
  int nint = 0, ncrit = 0;
  for (int j = 0; j < n; ++j) {
    nint += type[j] != 'C';
    ncrit += crit[j] && is_critical(crit[j], box->lower[j], box->upper[j]);
  }
  // Critical operators lower the least width for a split, by default from 1e-6 to 1e-7, so that a
  // range can still be cut close to the value where the operator changes.
  const double tau = ncrit > 0 ? t.delta : t.box;
  // The first integer column is the initial choice and stands when no column scores above 0.
  // bestInt holds the best scored integer column separately, for callers that ask for an integer
  // split.
  int best = -1, bestInt = -1;
  for (int j = 0; j < n && best < 0; ++j)
    if (type[j] != 'C') best = j;
  double bestScore = 0.0, bestIntScore = 0.0;
  // The comparison is strict, so on equal scores the column with the lower index stays.
  auto offer = [&](int j, double s) {
    if (s > bestScore) {
      bestScore = s;
      best = j;
    }
    if (type[j] != 'C' && s > bestIntScore) {
      bestIntScore = s;
      bestInt = j;
    }
  };
  if (bmode >= -2 && bmode <= 3) {
    for (int j = 0; j < n && bmode != -1; ++j) {
      const double l = box->lower[j], u = box->upper[j], w = u - l;
      const double W0 = root->upper[j] - root->lower[j];
      bool cand;
      const bool wide = bmode == 2 || bmode == -2;
      // The wide modes also admit integer columns outside the mask. The narrow ones keep to the
      // mask and, once the model has integer columns, to the integer ones in it. When a critical
      // operator is present, its operands replace both rules.
      const bool member = wide ? (mask[j] || type[j] != 'C') : mask[j] != 0;
      if (ncrit == 0) cand = member && (wide || nint == 0 || type[j] != 'C');
      else cand = member && critical_candidate(crit[j], l, u);
      // Written as a negated test so that a width that is not a number is rejected too.
      if (!cand || !(w > tau)) continue;
      double s = 0.0;
      switch (bmode) {
        case 0: s = w; break;
        // Relative width: [90, 110] scores 20 / 110, about 0.18, while [0, 1] scores 1.
        case 1: s = w / std::max({1.0, std::fabs(l), std::fabs(u)}); break;
        case 2:
        case -2:
          // A root range below tau is left out, which also keeps the division away from 0. A box
          // range [0, 2] in a root range [0, 8] scores 0.25.
          if (W0 < tau) continue;
          s = w / W0;
          break;
        case 3: {
          const double xv = conv ? conv[j] : box->point[j];
          // Distance from the point to the nearer end, so a point at an end or outside the range
          // gives no candidate. With root [0, 10], box [2, 8] and point 3, the distance is 1 and
          // the score 0.1.
          const double d = std::min(u - xv, xv - l);
          if (!(d > tau) || W0 < tau) continue;
          s = d / W0;
          break;
        }
        default: break;
      }
      offer(j, s);
    }
    // Column 0 is the last resort. Modes 3 and -1 keep -1 instead, which lets the fallback below
    // choose when onInts is 0.
    if (best < 0 && bmode != 3 && bmode != -1) best = 0;
  } else {
    std::vector<double> vs;
    violation_scores(O, A, work ? work : box->point, vs);
    if (bmode == 5 || bmode == 6) {
      double m = 0.0;
      for (int j = 0; j < n; ++j)
        if (mask[j]) m = std::max(m, vs[j]);
      // Scales the scores by the largest one in the mask: 2 and 8 become 0.25 and 1. When none
      // exceeds the float tolerance they are set to 1, and relative width alone decides.
      for (int j = 0; j < n; ++j)
        if (mask[j]) vs[j] = m <= t.flt ? 1.0 : vs[j] / m;
    }
    for (int j = 0; j < n; ++j) {
      const bool integer = type[j] != 'C';
      if (onInts == -1 ? !mask[j] : !(mask[j] || integer)) continue;
      const double l = box->lower[j], u = box->upper[j], w = u - l;
      const double W0 = root->upper[j] - root->lower[j];
      if (ncrit > 0 && !critical_candidate(crit[j], l, u)) continue;
      double s = 0.0;
      if (mask[j] || ncrit > 0) {
        if (!(w > tau)) continue;
        if (bmode == 4) s = w;
        else if (W0 >= tau) s = (w / W0) * vs[j];
        else continue;
      }
      if (integer) {
        const double before = s;
        // An integer range of width w holds up to w + 1 values, so a width of 3 multiplies the
        // score by 4.
        if (s > 100 * t.flt) s *= std::max(1.0, w + 1);
        if (w < tau) continue;
        const double xv = std::fabs(conv ? conv[j] : box->point[j]);
        const double fr = xv - std::floor(xv);
        // Adds the distance of the point from the nearest whole number, relative to the width: 2.5
        // in a range of width 4 adds 2 * 0.5 / 4 = 0.25, and a whole value adds 0. The width test
        // above protects the division.
        s += 2 * std::min(fr, 1 - fr) / w;
        // A nonlinear integer column without a useful violation score still gets 1, so that it
        // remains in competition.
        if (mask[j] && before <= 100 * t.flt) s += 1;
      }
      int degree = 0;
      if (!impvd) degree = O->panNLPcols && j < O->nVars ? O->panNLPcols[j] : 0;
      else degree = A->panAcols && j < A->nVars ? A->panAcols[j] : 0;
      // A column with fewer than two uses is scaled down by the float tolerance; it wins only when
      // the better connected columns score next to nothing.
      if (degree < 2) s *= t.flt;
      offer(j, s);
    }
    // An integer split was asked for but no integer column scored: the widest one in the mask is
    // taken, and in the second pass the widest one outside it. A width of at most tau does not
    // count.
    if (onInts == 1 && bestInt < 0) {
      double wb = 0.0;
      for (int pass = 0; pass < 2 && bestInt < 0; ++pass)
        for (int j = 0; j < n; ++j)
          if (type[j] != 'C' && (pass == 1 || mask[j]) && box->upper[j] - box->lower[j] > tau &&
              box->upper[j] - box->lower[j] > wb) {
            wb = box->upper[j] - box->lower[j];
            bestInt = j;
          }
    }
  }
  bool fallback = onInts == 0 && best < 0;
  // In modes 5 and 6 the choice is also dropped when its range is already narrow, the gap is still
  // at least ten times the optimality tolerance and the incumbent lies outside the box.
  if (!fallback && (bmode == 5 || bmode == 6) && best >= 0 && !inBox &&
      gop_reldiff(2, box->upper[best], box->lower[best], t.flt) < t.wid &&
      gop_reldiff(2, globObj, box->floorval[0], t.flt) >= 10 * t.opt)
    fallback = true;
  // The inner call runs in mode 2, which ends with a column at or above 0 and meets neither
  // fallback condition, so the recursion is one level deep.
  if (fallback) {
    int v = -1;
    (void)gop_select_branch_var(box, 2, root, conv, mask, O, A, work, &v, brType, brPoint, impvd, onInts,
                                inBox, globObj);
    best = bestInt = v;
  }
  const int chosen = (onInts == 1 && bestInt >= 0) ? bestInt : best;
  *brVar = chosen;
  if (chosen < 0) return 0;
  const double l = box->lower[chosen], u = box->upper[chosen];
  if (ncrit > 0) {
    const int cc = crit[chosen];
    if (cc == EP_IF) {
      *brType = 5;
      *brPoint = 0.0;
    } else if (cc == EP_POWER) {
      // The cut at 0 comes before the cut at 1: [-1, 3] is split at 0, and its child [0, 3] later
      // at 1.
      if (l * u < 0) {
        *brType = 1;
        *brPoint = 0.0;
      } else if ((l - 1) * (u - 1) < 0) {
        *brType = 1;
        *brPoint = 1.0;
      }
    } else if (cc == EP_PEB && type[chosen] == 'C') {
      *brType = 1;
      *brPoint = box->point[chosen];
      // The truncated middle, upper end and lower end are tried in that order and the first one
      // inside the range wins; if none is, the box's point stays.
      for (double cand : {lin_trunc_tol(0.5 * (l + u), t.flt), lin_trunc_tol(u, t.flt), lin_trunc_tol(l, t.flt)})
        if (cand >= l && cand <= u) {
          *brPoint = cand;
          break;
        }
    }
  }
  // These modes override the operator's choice. A root range crossing 0 by more than tau is cut at
  // 0, as with [-5, 3]; another one at its middle, as with [2, 10] at 6. Once a box no longer
  // holds that point, gop_branch_box cuts at the box's own middle.
  if ((bmode == -1 || bmode == -2) && !fallback) {
    *brType = 1;
    const double rl = root->lower[chosen], ru = root->upper[chosen];
    *brPoint = (rl >= -tau || ru <= tau) ? 0.5 * (rl + ru) : 0.0;
  }
  return 0;
}

// Joins the violation of the operation rows and the residuals of the atomic rows as a root of
// squares, then enlarges it by the ratio of root width to current width of each masked column that
// is wide enough. A row that fails to evaluate adds nothing.
void gop_point_infeas_measure(KXmodel O, KXmodel A, const GopBox *root, const int *mask, const double *x,
                              double *result) {
  const CodeBlock *orows = O->pInstructList->pRows;
  double s1 = 0.0, s2 = 0.0;
  for (int i = 0; i < orows->nFuncs; ++i) {
    double v = 0.0;
    if (KXexecuteInstruct(O, 1, 1, i, 0, 0, 0, x, nullptr, nullptr, &v, nullptr, nullptr, nullptr)) continue;
    const char t = orows->pachType[i];
    // Only the forbidden side counts: a value of -3 adds 0 in an 'L' row, but 3 in a 'G' or
    // equality row.
    if ((v > 0 && t != 'G') || (v < 0 && t != 'L')) s1 += std::fabs(v);
  }
  const CodeBlock *arows = A->pInstructList->pRows;
  const NlpVarData *av = A->pInstructList->pVars;
  const int nO = O->pInstructList->pVars->nCount;
  std::vector<double> pt(av->padStart, av->padStart + av->nCount);
  // The auxiliaries keep their padStart values here; they are not recomputed from x.
  for (int j = 0; j < std::min(nO, av->nCount); ++j) pt[j] = x[j];
  for (int i = orows->nFuncs; i < arows->nFuncs; ++i) {
    double v = 0.0;
    if (KXexecuteInstruct(A, 1, 1, i, 0, 0, 0, pt.data(), nullptr, nullptr, &v, nullptr, nullptr, nullptr)) continue;
    s2 += std::fabs(v);
  }
  double d = std::sqrt(s1 * s1 + s2 * s2);
  const double bt = O->pGopOptions ? O->pGopOptions->dBoxTol : 1e-6;
  const NlpVarData *ov = O->pInstructList->pVars;
  for (int j = 0; j < std::min(nO, root->nvars); ++j) {
    if (!mask[j]) continue;
    const double w = ov->padUpper[j] - ov->padLower[j], W0 = root->upper[j] - root->lower[j];
    // A root width of 8 against a current width of 2 multiplies the measure by 4, and the factors
    // of several columns compound.
    if (w >= bt && W0 >= bt && w > bt) d *= W0 / w;
  }
  if (result) *result = d;
}

namespace {

struct Child {
  double lo, up;
  bool pointBox;
};

// The two children of [a, b] cut at m; single points when m is an end.
void cut(std::vector<Child> &out, double a, double b, double m) {
  if (m == a || m == b) {
    out.push_back({a, a, false});
    out.push_back({b, b, false});
  } else {
    out.push_back({a, m, false});
    out.push_back({m, b, false});
  }
}

// A split value that does not lie strictly inside [l, u] would leave one child empty and
// the other the whole box: such splits are made at the middle.
double inside_or_middle(double m, double l, double u) { return (m > l && m < u) ? m : 0.5 * (l + u); }

// Moves v by a tenth of its size, first towards the farther end and then the other way, and
// accepts a result inside the middle four sixths of the range. On [0, 6] that zone is 1 to 5: v =
// 2 gives 2.2, while v = 0.5 gives 0.55 and 0.45, both outside, and so the middle, 3. At v = 0 the
// step is 0.1.
double shifted_value(double v, double l, double u) {
  const double lo6 = (5 * l + u) / 6, hi6 = (5 * u + l) / 6;
  const bool nearLower = v - l < u - v;
  double a = 0.0, b = 0.0;
  if (v > 0) {
    a = nearLower ? 1.1 * v : 0.9 * v;
    b = nearLower ? 0.9 * v : 1.1 * v;
  } else if (v < 0) {
    a = nearLower ? 0.9 * v : 1.1 * v;
    b = nearLower ? 1.1 * v : 0.9 * v;
  } else {
    a = nearLower ? 0.1 : -0.1;
    b = nearLower ? -0.1 : 0.1;
  }
  if (a > lo6 && a < hi6) return a;
  if (b > lo6 && b < hi6) return b;
  return 0.5 * (l + u);
}

}  // namespace

// Lists the child ranges first, then writes them one by one into the box and pushes it. The other
// columns are shared by the children as they stand, and work needs room for pool->nvars values
// when convSol is set.
int gop_branch_box(GopBoxPool *pool, GopBox *box, int j, int brType, double p, int pointMode, double wt,
                   double offset, double deltatol, KXmodel O, KXmodel A, int convSol, double *work,
                   const GopBox *root, const int *mask, double v) {
  if (!pool || !box || j < 0 || j >= box->nvars) return KXERR_INTERNAL_ERROR;
  const double l = box->lower[j], u = box->upper[j];
  const double objval = box->objval[0];
  const int typ = box->boxpttyp[0];
  std::vector<Child> kids;
  const double mid = 0.5 * (l + u);
  if (brType == 1) {
    // The point is used if both parts are at least wt wide: on [0, 10] a point of 4 gives [0, 4]
    // and [4, 10], and a point of 0 gives a cut at 5.
    cut(kids, l, u, (l < p && p < u && p - l >= wt && u - p >= wt) ? p : mid);
  } else if (brType == 0) {
    switch (pointMode) {
      case 0: cut(kids, l, u, mid); break;
      case 1:
      case 2: {
        const double m = pointMode == 1 ? v : v + offset;
        cut(kids, l, u, (l + wt < m && m < u - wt) ? m : mid);
        break;
      }
      case 3: cut(kids, l, u, shifted_value(v, l, u)); break;
      case 4:
        // Three children, with a thin one just below v: [0, 10] with v = 4 gives [4, 10], [0, 3.6]
        // and [3.6, 4].
        if (l < v && v < u && v > 0 && 0.9 * v > l) {
          kids.push_back({v, u, false});
          cut(kids, l, v, 0.9 * v);
        } else {
          cut(kids, l, u, mid);
        }
        break;
      default: cut(kids, l, u, inside_or_middle(0.0, l, u)); break;
    }
  } else if (brType >= 2 && brType <= 5) {
    // The point is the lower end. Type 2 drops the strip of width wt beside it, and type 5
    // separates the end itself: [0, 4] becomes [deltatol, 4] and the single point 0.
    if (p == l && p + wt <= u) {
      if (brType == 2) kids.push_back({p + wt, u, false});
      else if (brType == 5) {
        kids.push_back({p + deltatol, u, false});
        kids.push_back({p, p, true});
      } else cut(kids, l, u, p + wt);
    } else if (p == u && l <= p - wt) {
      if (brType == 2) kids.push_back({l, p - wt, false});
      else if (brType == 5) {
        kids.push_back({l, p - deltatol, false});
        kids.push_back({p, p, true});
      } else cut(kids, l, u, p - wt);
    } else if (p - wt <= l || p + wt >= u) {
      cut(kids, l, u, inside_or_middle(0.0, l, u));
    } else if (brType == 2) {
      kids.push_back({l, p - wt, false});
      kids.push_back({p + wt, u, false});
    } else if (brType == 3) {
      // With [0, 10], p = 4 and wt = 1, type 3 gives [0, 3], [3, 4], [4, 5] and [5, 10]; type 4
      // joins the two inner ones into [3, 5].
      kids.push_back({l, p - wt, false});
      kids.push_back({p - wt, p, false});
      cut(kids, p, u, p + wt);
    } else if (brType == 4) {
      kids.push_back({l, p - wt, false});
      cut(kids, p - wt, u, p + wt);
    } else {
      cut(kids, l, u, inside_or_middle(0.0, l, u));
    }
  } else {
    cut(kids, l, u, inside_or_middle(0.0, l, u));
  }
  int rc = 0;
  for (const Child &k : kids) {
    box->lower[j] = k.lo;
    box->upper[j] = k.up;
    // Reset for each child, as the previous round may have changed the type.
    box->objval[0] = objval;
    box->boxpttyp[0] = typ;
    if (k.pointBox) {
      box->point[j] = p;
      // When the point moves from v to p, types 4 and 2 step down to 3 and 1; other types stay.
      if (p != v) box->boxpttyp[0] = typ == 4 ? 3 : typ == 2 ? 1 : typ;
    } else {
      box->point[j] = v;
    }
    // A failed push leaves the loop but not the function, so the box is still restored below.
    // Children already pushed stay in the pool.
    if ((rc = gop_box_push(pool, box, 1))) break;
    if (convSol && work && O && A) {
      // The measure goes straight into the pool's record, which relies on box_ndx being the box
      // just pushed.
      const int k2 = pool->box_ndx;
      const double *pt = pool->point + static_cast<size_t>(k2) * pool->nvars;
      for (int q = 0; q < pool->nvars; ++q) work[q] = pt[q];
      gop_point_infeas_measure(O, A, root, mask, work, &pool->pt_infeas[k2]);
    }
  }
  box->lower[j] = l;
  box->upper[j] = u;
  box->objval[0] = objval;
  box->boxpttyp[0] = typ;
  // The point's entry becomes v, not the value it had on entry.
  box->point[j] = v;
  return rc;
}
