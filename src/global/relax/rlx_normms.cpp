// NORMPDF(x, m, sd) and NORMCDF(x, m, sd): in the decomposition pass the application is
// split into the standardised value z = (x - m)/sd, the standard density or cdf of z
// and, for the density, the division by sd, each an auxiliary column with an exact
// defining row.  The relaxation pass then relaxes those rows through the routines of
// NORMDENS, PSN and DIVIDE; these two routines add no rows of their own.
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/interval/interval.h"
#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/special/special.h"

namespace {

// One argument of the application as the half-open span [begin, end) of code words, with its
// range. When point is set, value holds the midpoint of that range.
struct Operand {
  int begin = 0, end = 0;
  double value = 0.0, lo = 0.0, hi = 0.0;
  bool point = false;
};

// Writes word at p, uncounting a blank it replaces.
void put_word(CodeBlock *b, int p, int word) {
  // nBlanked counts the EP_NO_OP words of the block, so overwriting one has to lower it.
  if (b->paiCode[p] == EP_NO_OP && b->nBlanked > 0) --b->nBlanked;
  b->paiCode[p] = word;
}

// Splits one application. The constructor records the column and function counts before anything
// is added, so that fail() can go back to them; an object therefore serves a single run().
class Decomposition {
 public:
  Decomposition(KXmodel m, int set, int pos, RlxOperandStack *st, int *top)
      : m_(m), set_(set), pos_(pos), st_(st), top_(top) {
    il_ = m->pInstructList;
    block_ = rlx_block(m, set);
    cols0_ = il_->pVars->nCount;
    added0_ = il_->pVars->nAdded;
    funcs0_ = block_->nFuncs;
    flt_ = m->pGopOptions ? m->pGopOptions->dFltTol : 1e-10;
  }

  int run(bool pdf) {
    // The top three stack entries hold the starts of x, m and sd. Each span ends where the next
    // begins, and the last ends at the operator.
    const int t = *top_;
    x_.begin = st_->start[t - 2], x_.end = st_->start[t - 1];
    mu_.begin = st_->start[t - 1], mu_.end = st_->start[t];
    sd_.begin = st_->start[t], sd_.end = pos_;
    for (Operand *o : {&x_, &mu_, &sd_}) {
      if (int rc = rlx_eval_span(m_, set_, o->begin, o->end, &o->value, &o->lo, &o->hi))
        return fail(rc);
    }
    // The whole range of sd must be positive. The divisions below rely on it, both to avoid a zero
    // divisor and to keep the ends of the quotient in order.
    if (sd_.lo <= 0.0) return fail(KXERR_ERROR_IN_INPUT);
    for (Operand *o : {&x_, &mu_, &sd_}) {
      // A range narrower than the relative tolerance counts as a constant, which saves columns and
      // rows further down.
      o->point = gop_reldiff(2, o->hi, o->lo, flt_) < flt_;
      if (o->point) o->value = 0.5 * (o->lo + o->hi);
    }
    double dlo = 0.0, dhi = 0.0, zlo = 0.0, zhi = 0.0;
    if (x_.point && mu_.point) {
      dlo = dhi = x_.value - mu_.value;
    } else {
      ia_sub(x_.lo, x_.hi, mu_.lo, mu_.hi, &dlo, &dhi);
    }
    int rc = 0;
    if (sd_.point) {
      // Dividing by a positive number keeps lo and hi in order. With x in [0, 10], m = 4 and sd =
      // 2, the difference is [-4, 6] and z is [-2, 3].
      zlo = dlo / sd_.value;
      zhi = dhi / sd_.value;
    } else {
      ia_div(dlo, dhi, sd_.lo, sd_.hi, &zlo, &zhi);
      const int *code = block_->paiCode;
      // If sd is just one pushed column, followed at most by blanks, that column is used directly.
      // Otherwise sd gets a column with its own row, because its value may be needed twice, in z
      // and in the final division.
      bool single = sd_.end - sd_.begin >= 2 && code[sd_.begin] == EP_PUSH_VAR;
      for (int p = sd_.begin + 2; p < sd_.end && single; ++p) single = code[p] == EP_NO_OP;
      if (single) {
        sdCol_ = code[sd_.begin + 1];
      } else {
        if ((rc = new_col(sd_.lo, sd_.hi, &sdCol_))) return fail(rc);
        rc = lin_copy_instructions(block_, il_->pRows, sd_.begin, sd_.end);
        if ((rc = close_row(rc, sdCol_))) return fail(rc);
      }
    }
    std::vector<int> out;  // the words that replace the application
    // z can be constant even when sd varies: x = m = 3 with sd in [1, 2] gives z = 0. The cdf is
    // then the number 0.5, while the density still depends on sd and becomes 0.3989 / sd, a column
    // with range about [0.1995, 0.3989].
    if (gop_reldiff(2, zhi, zlo, flt_) < flt_) {
      double zm = 0.5 * (zlo + zhi), cdf = 0.0, pdf_ = 0.0;
      ev_std_normal(&zm, &cdf, &pdf_, nullptr);
      int k = 0;
      if (!pdf) {
        if ((rc = lin_add_number(il_->pNumbers, cdf, &k))) return fail(rc);
        out = {EP_PUSH_NUM, k};
      } else if (sd_.point) {
        if ((rc = lin_add_number(il_->pNumbers, pdf_ / sd_.value, &k))) return fail(rc);
        out = {EP_PUSH_NUM, k};
      } else {
        double qlo = 0.0, qhi = 0.0;
        ia_div(pdf_, pdf_, sd_.lo, sd_.hi, &qlo, &qhi);
        int q = -1;
        if ((rc = new_col(qlo, qhi, &q))) return fail(rc);
        if ((rc = lin_add_number(il_->pNumbers, pdf_, &k))) return fail(rc);
        rc = lin_emit(il_->pRows, EP_PUSH_NUM, k);
        rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_VAR, sdCol_);
        rc = rc ? rc : lin_emit(il_->pRows, EP_DIVIDE, 0);
        if ((rc = close_row(rc, q))) return fail(rc);
        out = {EP_PUSH_VAR, q};
      }
      return finish(out);
    }
    // z and its row.
    int z = -1;
    // A constant numerator needs no column of its own, so z = number / sd takes a single row.
    if (!sd_.point && x_.point && mu_.point) {
      int k = 0;
      if ((rc = new_col(zlo, zhi, &z))) return fail(rc);
      if ((rc = lin_add_number(il_->pNumbers, dlo, &k))) return fail(rc);
      rc = lin_emit(il_->pRows, EP_PUSH_NUM, k);
      rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_VAR, sdCol_);
      rc = rc ? rc : lin_emit(il_->pRows, EP_DIVIDE, 0);
      if ((rc = close_row(rc, z))) return fail(rc);
    } else if (!sd_.point) {
      // When the numerator and sd both vary, the difference gets its own column first, so the
      // quotient row divides one plain column by another.
      int dv = -1;
      if ((rc = new_col(dlo, dhi, &dv))) return fail(rc);
      if ((rc = close_row(copy_difference(), dv))) return fail(rc);
      if ((rc = new_col(zlo, zhi, &z))) return fail(rc);
      rc = lin_emit(il_->pRows, EP_PUSH_VAR, dv);
      rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_VAR, sdCol_);
      rc = rc ? rc : lin_emit(il_->pRows, EP_DIVIDE, 0);
      if ((rc = close_row(rc, z))) return fail(rc);
    } else {
      // sigma_ is the index of sd in the number pool, not its value. The density's final division
      // uses it again below.
      if ((rc = lin_add_number(il_->pNumbers, sd_.value, &sigma_))) return fail(rc);
      if ((rc = new_col(zlo, zhi, &z))) return fail(rc);
      rc = copy_difference();
      rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_NUM, sigma_);
      rc = rc ? rc : lin_emit(il_->pRows, EP_DIVIDE, 0);
      if ((rc = close_row(rc, z))) return fail(rc);
    }
    // The elementary operator of z.
    double plo = 0.0, phi = 0.0;
    // The range of z, propagated through the operator, becomes the bounds of the new column p.
    if (pdf) ia_normdens(zlo, zhi, &plo, &phi);
    else ia_psn(zlo, zhi, &plo, &phi);
    int p = -1;
    if ((rc = new_col(plo, phi, &p))) return fail(rc);
    rc = lin_emit(il_->pRows, EP_PUSH_VAR, z);
    rc = rc ? rc : lin_emit(il_->pRows, pdf ? EP_NORMDENS : EP_PSN, 0);
    if ((rc = close_row(rc, p))) return fail(rc);
    if (!pdf) {
      out = {EP_PUSH_VAR, p};
    } else if (sd_.point) {
      // Division by a constant is linear, so it stays in the application's place as p / sd and
      // needs no further column.
      out = {EP_PUSH_VAR, p, EP_PUSH_NUM, sigma_, EP_DIVIDE};
    } else {
      double qlo = 0.0, qhi = 0.0;
      ia_div(plo, phi, sd_.lo, sd_.hi, &qlo, &qhi);
      int q = -1;
      if ((rc = new_col(qlo, qhi, &q))) return fail(rc);
      rc = lin_emit(il_->pRows, EP_PUSH_VAR, p);
      rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_VAR, sdCol_);
      rc = rc ? rc : lin_emit(il_->pRows, EP_DIVIDE, 0);
      if ((rc = close_row(rc, q))) return fail(rc);
      out = {EP_PUSH_VAR, q};
    }
    return finish(out);
  }

  int fail(int rc) {
    // Restores the recorded counts, then reduces the three stack entries to one, marked -2 just as
    // decompose() does when it leaves an application alone.
    NlpVarData *v = il_->pVars;
    v->nCount = cols0_;
    v->nAdded = added0_;
    block_->nFuncs = funcs0_;
    *top_ -= 2;
    st_->nvars[*top_] = -2;
    return rc;
  }

 private:
  // Adds a continuous column with infinite ends clamped, starting at the midpoint of its range.
  int new_col(double lo, double hi, int *c) {
    lin_clamp_infinity(&lo);
    lin_clamp_infinity(&hi);
    const int rc = lin_add_variable(il_->pVars, lo, hi, 'C', c);
    if (!rc) il_->pVars->padStart[*c] = 0.5 * (lo + hi);
    return rc;
  }
  // x's span, m's span, MINUS, appended to the rows.
  int copy_difference() {
    int rc = lin_copy_instructions(block_, il_->pRows, x_.begin, x_.end);
    rc = rc ? rc : lin_copy_instructions(block_, il_->pRows, mu_.begin, mu_.end);
    return rc ? rc : lin_emit(il_->pRows, EP_MINUS, 0);
  }
  // Ends the row under construction as a defining row of column c.
  int close_row(int rc, int c) {
    rc = rc ? rc : lin_emit(il_->pRows, EP_PUSH_VAR, c);
    rc = rc ? rc : lin_emit(il_->pRows, EP_MINUS, 0);
    return rc ? rc : lin_add_function(il_->pRows, 'E');
  }
  // Overwrites the application from the start of x and blanks the rest, including the operator at
  // pos_. The new words must fit in the old span: the longest replacement has five, while three
  // arguments of at least two words each plus the operator take seven. Everything copied from the
  // argument spans must be emitted before this, since it destroys them.
  int finish(const std::vector<int> &out) {
    const int first = x_.begin;
    for (size_t i = 0; i < out.size(); ++i) put_word(block_, first + static_cast<int>(i), out[i]);
    rlx_blank(block_, first + static_cast<int>(out.size()), pos_ + 1);
    *top_ -= 2;
    // The three operands collapse into one result, recorded with 0 for a plain number and 1 for
    // anything that contains a column.
    st_->nvars[*top_] = out.size() == 2 && out[0] == EP_PUSH_NUM ? 0 : 1;
    return 0;
  }

  KXmodel m_;
  int set_, pos_;
  RlxOperandStack *st_;
  int *top_;
  InstructionList *il_;
  CodeBlock *block_;
  int cols0_, added0_, funcs0_;
  double flt_;
  Operand x_, mu_, sd_;
  int sdCol_ = -1, sigma_ = 0;
};

int decompose(KXmodel m, int set, int pos, RlxOperandStack *st, int *top, int mode, bool pdf) {
  // Outside mode 1 the code stays as it is; only the stack is reduced from three operands to one
  // entry marked -2.
  if (mode != 1) {
    *top -= 2;
    st->nvars[*top] = -2;
    return 0;
  }
  Decomposition d(m, set, pos, st, top);
  return d.run(pdf);
}

}  // namespace

int rlx2_normpdf(KXmodel m, int set, int, int pos, RlxOperandStack *st, int *top, int mode) {
  return decompose(m, set, pos, st, top, mode, true);
}

int rlx2_normcdf(KXmodel m, int set, int, int pos, RlxOperandStack *st, int *top, int mode) {
  return decompose(m, set, pos, st, top, mode, false);
}
