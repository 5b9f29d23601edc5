// Relaxation of MAX and MIN over n operands: w bounded by every operand on one side,
// one binary per kept operand selecting the one that attains the extreme (big-M rows),
// and two rows that need no binaries, a hull row over all operands and a secant row
// on the operand with the most extreme bound.  Operands that can never attain the
// extreme are dropped.  MIN is MAX with every bound and row sense mirrored.
#include <cmath>
#include <vector>

#include "global/relax/rlx_app.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Bound statistics of the operands. The defaults suit MAX; extreme() resets the three bounds to
// 1e30 for MIN before scanning.
struct Summary {
  double far = -1e30;   // MAX: largest lower bound; MIN: smallest upper bound
  double e1 = -1e30;    // MAX: largest upper bound; MIN: smallest lower bound
  double e2 = -1e30;    // the second of them
  // Index of the operand that owns e1. The scan compares strictly, so on a tie the first operand
  // keeps the place and e2 becomes equal to e1.
  int kStar = -1;
};

bool integral(const RlxOperand &o) { return o.value == std::floor(o.value); }

// Emits the rows that tie w to the kept operands and returns the first emitter error. It needs at
// least two kept operands, which extreme() ensures by handling the smaller cases itself. The
// examples below use MAX of x in [0, 10] and y in [2, 6], so far = 2, e1 = 10 and e2 = 6.
int extreme_rows(RlxApp &a, bool isMax, const std::vector<RlxOperand> &ops,
                 const std::vector<bool> &kept, const Summary &s) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  const double B = (t.box + 1.0) * t.bndlim;
  const int w = a.w;
  int rc = 0;
  const char near = isMax ? 'G' : 'L', farSide = isMax ? 'L' : 'G';
  for (size_t k = 0; k < ops.size() && !rc; ++k)
    if (kept[k] && !ops[k].isConst) rc = RlxRow(m).var(w).var(ops[k].col).op(EP_MINUS).close(near);
  if (rc) return rc;
  // A bound of w this large would give useless big-M coefficients, so w then keeps only the
  // one-sided rows above and no binaries are created.
  if (std::fabs(a.wl) >= B || std::fabs(a.wu) >= B) return 0;
  std::vector<int> b;
  for (size_t k = 0; k < ops.size(); ++k) {
    if (!kept[k]) continue;
    int c = -1;
    if ((rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &c))) return rc;
    b.push_back(c);
  }
  const int mk = static_cast<int>(b.size());
  // The sum of the binaries equals mk - 1, so exactly one of them is 0, and that one marks the
  // operand that attains the extreme.
  RlxRow choice(m);
  choice.var(b[0]);
  for (int j = 1; j < mk; ++j) choice.var(b[j]).op(EP_PLUS);
  if ((rc = choice.num(mk - 1).op(EP_MINUS).close('E'))) return rc;
  int j = 0;
  for (size_t k = 0; k < ops.size(); ++k) {
    if (!kept[k]) continue;
    const RlxOperand &o = ops[k];
    const bool star = static_cast<int>(k) == s.kStar;
    // With its binary at 0 the row forces w onto the operand; at 1 it must be slack. If the star
    // operand is not the selected one, w cannot pass e2, so e2 gives it a tighter M. In the
    // example M is 6 - 0 = 6 for x and 10 - 2 = 8 for y.
    const double M = isMax ? (star ? s.e2 : s.e1) - o.lo : o.hi - (star ? s.e2 : s.e1);
    RlxRow r(m);
    // The counter j advances only for kept operands, which keeps b aligned with them although k
    // also runs over dropped ones.
    r.var(w).operand(o).op(EP_MINUS).num(M).var(b[j++]).op(EP_MULTIPLY);
    if ((rc = r.op(isMax ? EP_MINUS : EP_PLUS).close(farSide))) return rc;
  }
  // Hull row over all kept operands.
  if (isMax ? s.far > -1e30 : s.far < 1e30) {
    RlxRow r(m);
    r.var(w);
    double d = s.far;
    for (size_t k = 0; k < ops.size(); ++k) {
      if (!kept[k]) continue;
      const RlxOperand &o = ops[k];
      if (o.isConst) {
        // A kept constant equals far: it is not beyond far, or it would itself be far, and not
        // short of it, or it would have been dropped. The constant term therefore stays unchanged.
        d += o.value - s.far;
        continue;
      }
      if (isMax) {
        // Slope of the chord of max(x - far, 0) over the operand's range. Summing the chords
        // bounds w from above: the example gives 0.8 for x and 1 for y, so w <= 2 + 0.8x + (y -
        // 2), which is exact at (10, 2).
        const double sk = (o.hi - s.far) / (o.hi - o.lo);
        r.var(o.col).num(o.lo).op(EP_MINUS).num(sk).op(EP_MULTIPLY).op(EP_MINUS);
      } else {
        const double sk = (s.far - o.lo) / (o.hi - o.lo);
        r.num(o.hi).var(o.col).op(EP_MINUS).num(sk).op(EP_MULTIPLY).op(EP_PLUS);
      }
    }
    if ((rc = r.num(d).op(EP_MINUS).close(farSide))) return rc;
  }
  // Secant row on the operand of the most extreme bound.
  const bool apart = isMax ? s.e1 > s.e2 && s.e1 < 1e30 : s.e1 < s.e2 && s.e1 > -1e30;
  // If the two most extreme bounds coincide, the slope would be 0 and the row would only repeat
  // w's bound, so it is left out.
  if (apart && s.kStar >= 0 && !ops[s.kStar].isConst) {
    const RlxOperand &o = ops[s.kStar];
    const double l = o.lo, u = o.hi;
    RlxRow r(m);
    if (isMax) {
      // The line passes through (u, u) and (l, e2), since the other operands cannot exceed e2. For
      // x in the example the slope is (10 - 6) / 10 = 0.4, giving w <= 6 + 0.4x.
      const double sl = (u - s.e2) / (u - l);
      r.var(w).num(sl).var(o.col).op(EP_MULTIPLY).op(EP_MINUS).num(sl * u - u).op(EP_PLUS);
    } else {
      const double sl = (s.e2 - l) / (u - l);
      r.var(w).num(sl).var(o.col).op(EP_MULTIPLY).op(EP_MINUS).num(sl * l - l).op(EP_PLUS);
    }
    if ((rc = r.close(farSide))) return rc;
  }
  return 0;
}

int extreme(KXmodel m, bool isMax, int set, int index, int pos, int n, RlxOperandStack *st,
            int *top, int mode) {
  CodeBlock *block = rlx_block(m, set);
  if (n == 1) {
    // With a single operand the result is the operand itself, so only the operator and count words
    // are blanked.
    rlx_blank(block, pos - 1, pos + 1);
    st->nvars[*top] = 1;
    return 0;
  }
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos - 1, pos, n, st, top, mode);
  std::vector<RlxOperand> ops(n);
  Summary s;
  if (!isMax) s.far = 1e30, s.e1 = 1e30, s.e2 = 1e30;
  // common is -2 until an operand is seen, then the column shared by all operands so far, and -1
  // once a constant or a second column appears.
  int count = n, constants = 0, common = -2;
  for (int k = 0; k < n; ++k) {
    RlxOperand &o = ops[k];
    const int rc = rlx_app_fold(a, k, o, &count);
    if (rc) return rlx_app_fail(a, rc, count);
    // A constant gets a degenerate range so that it competes in the bound scan like a column.
    if (o.isConst) o.lo = o.hi = o.value;
    if (isMax) {
      s.far = std::fmax(s.far, o.lo);
      if (o.hi > s.e1) {
        s.e2 = s.e1;
        s.e1 = o.hi;
        s.kStar = k;
      } else if (o.hi > s.e2) {
        s.e2 = o.hi;
      }
    } else {
      s.far = std::fmin(s.far, o.hi);
      if (o.lo < s.e1) {
        s.e2 = s.e1;
        s.e1 = o.lo;
        s.kStar = k;
      } else if (o.lo < s.e2) {
        s.e2 = o.lo;
      }
    }
    if (o.isConst) {
      ++constants;
      common = -1;
    } else if (common == -2) {
      common = o.col;
    } else if (common != o.col) {
      common = -1;
    }
  }
  if (common >= 0) {
    rlx_app_column(a, common);
    return 0;
  }
  if (constants == n) {
    rlx_app_keep(a, 0);
    return 0;
  }
  std::vector<bool> kept(n, true);
  int mk = 0, last = -1;
  for (int k = 0; k < n; ++k) {
    const RlxOperand &o = ops[k];
    // The test is strict, so an operand that can just tie the extreme stays, and so does the one
    // that supplies far. For MAX of x in [0, 3] and y in [5, 9], far is 5 and x is dropped.
    const bool dominated = isMax ? o.hi < s.far : o.lo > s.far;
    if (dominated) {
      kept[k] = false;
      rlx_blank(block, o.begin, o.end);
    } else {
      ++mk;
      last = k;
    }
  }
  if (mk <= 1) {
    rlx_blank(block, pos - 1, pos + 1);
    rlx_app_keep(a, last >= 0 && !ops[last].isConst ? 1 : 0);
    return 0;
  }
  // The count word must match the operands left in the code before the application is searched
  // for.
  block->paiCode[pos] = mk;
  int rc = rlx_app_search(a);
  if (rc) return rlx_app_fail(a, rc, count);
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, count);
    if (!a.isNumber) {
      // The extreme of integers is an integer, so w can be integer too, or binary when its bounds
      // are exactly 0 and 1. Dropped operands have no say in this.
      bool allInt = true;
      for (int k = 0; k < n && allInt; ++k)
        if (kept[k]) allInt = ops[k].isConst ? integral(ops[k]) : rlx_is_int_col(m, ops[k].col);
      NlpVarData *v = m->pInstructList->pVars;
      if (allInt && !rlx_is_int_col(m, a.w))
        v->pachType[a.w] = v->padLower[a.w] == 0.0 && v->padUpper[a.w] == 1.0 ? 'B' : 'I';
      if (mode == 1) rc = rlx_app_define(a);
      else if (rlx_level(mode) != 3) rc = extreme_rows(a, isMax, ops, kept, s);
      if (rc) return rlx_app_fail(a, rc, count);
    }
  }
  rlx_app_finish(a);
  return 0;
}

}  // namespace

int rlx2_max(KXmodel m, int set, int index, int pos, int n, RlxOperandStack *st, int *top,
             int mode) {
  return extreme(m, true, set, index, pos, n, st, top, mode);
}

int rlx2_min(KXmodel m, int set, int index, int pos, int n, RlxOperandStack *st, int *top,
             int mode) {
  return extreme(m, false, set, index, pos, n, st, top, mode);
}
