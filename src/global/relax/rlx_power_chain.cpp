// The product-of-powers form of the decomposition level: b0^e0 · b1^e1 · ... written
// with pushes only becomes w = exp(z), z = sum of t_i, t_i = e_i·ln b_i.  Taken only
// when every base is a number above 0 or a column whose lower bound is above 0: the
// logarithm of any other base is undefined somewhere on its range.
#include <cmath>
#include <vector>

#include "global/interval/interval.h"
#include "global/relax/rlx_power.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/il_routines.h"

namespace {

// Reads a run of postfix words that starts at the current power and replaces the whole run by one
// result column. The scan collects the factors and checks their bases before the model is touched,
// so a refusal leaves everything as it was. Each factor then yields a column for its logarithmic
// term, with rows that define it and a start value taken from its operands. The terms are summed
// and exponentiated, and the absorbed words are blanked last.
bool is_push(int w) { return w == EP_PUSH_NUM || w == EP_PUSH_VAR; }

struct Factor {
  int bw, bo, ew, eo;  // base and exponent words with their operands
};

void clamp(double *lo, double *hi) {
  lin_clamp_infinity(lo);
  lin_clamp_infinity(hi);
}

// t = e·ln b for one factor, with its defining rows.
int factor_term(KXmodel m, const Factor &f, int *t) {
  InstructionList *il = m->pInstructList;
  NlpVarData *v = il->pVars;
  int rc = 0;
  double tl = 0.0, th = 0.0, ts = 0.0;
  if (f.bw == EP_PUSH_VAR) {
    const int b = f.bo;
    // x^x is one operator on x, which gives tighter bounds than a product that treats its factors
    // as independent: on [0.1, 1] x·ln x stays within [-0.37, 0], the product within [-2.31, 0].
    if (f.ew == EP_PUSH_VAR && f.eo == b) {
      ia_xlnx(v->padLower[b], v->padUpper[b], &tl, &th);
      clamp(&tl, &th);
      // The lower bound was checked to be above 0, so a start within the bounds has a logarithm.
      ts = v->padStart[b] * std::log(v->padStart[b]);
      if ((rc = rlx_new_col(m, tl, th, 'C', ts, t))) return rc;
      return RlxRow(m).var(b).op(EP_LNX).var(*t).op(EP_MINUS).close('E');
    }
    double ul = 0.0, uh = 0.0;
    ia_ln(v->padLower[b], v->padUpper[b], &ul, &uh);
    clamp(&ul, &uh);
    int u = -1;
    if ((rc = rlx_new_col(m, ul, uh, 'C', std::log(v->padStart[b]), &u))) return rc;
    if ((rc = RlxRow(m).var(b).op(EP_LN).var(u).op(EP_MINUS).close('E'))) return rc;
    v = il->pVars;
    if (f.ew == EP_PUSH_NUM) {
      const double e = lin_operand_value(il->pNumbers, il->padConstants, f.eo);
      // The number enters as an interval of no width, so a negative exponent swaps the ends: -2
      // times [0, 1] gives [-2, 0].
      ia_mul(e, e, ul, uh, &tl, &th);
      clamp(&tl, &th);
      if ((rc = rlx_new_col(m, tl, th, 'C', e * v->padStart[u], t))) return rc;
      return RlxRow(m).num(e).var(u).op(EP_MULTIPLY).var(*t).op(EP_MINUS).close('E');
    }
    ia_mul(v->padLower[f.eo], v->padUpper[f.eo], ul, uh, &tl, &th);
    clamp(&tl, &th);
    if ((rc = rlx_new_col(m, tl, th, 'C', v->padStart[f.eo] * v->padStart[u], t))) return rc;
    return RlxRow(m).var(f.eo).var(u).op(EP_MULTIPLY).var(*t).op(EP_MINUS).close('E');
  }
  const double c = lin_operand_value(il->pNumbers, il->padConstants, f.bo);
  const double L = std::log(c);
  // A numeric base makes the term linear in the exponent, so no logarithm row is needed: 10^y
  // gives t = 2.303·y.
  if (f.ew == EP_PUSH_VAR) {
    int li = 0;
    if ((rc = rlx_number(m, L, &li))) return rc;
    ia_mul(L, L, v->padLower[f.eo], v->padUpper[f.eo], &tl, &th);
    clamp(&tl, &th);
    if ((rc = rlx_new_col(m, tl, th, 'C', L * v->padStart[f.eo], t))) return rc;
    return RlxRow(m).idx(li).var(f.eo).op(EP_MULTIPLY).var(*t).op(EP_MINUS).close('E');
  }
  const double e = lin_operand_value(il->pNumbers, il->padConstants, f.eo);
  const double k = e * L;
  // With two numbers the column is pinned to its value: 2^3 gives 3·0.693 = 2.079.
  if ((rc = rlx_new_col(m, k, k, 'C', k, t))) return rc;
  return RlxRow(m).num(k).var(*t).op(EP_MINUS).close('E');
}

bool positive_base(KXmodel m, const Factor &f) {
  const InstructionList *il = m->pInstructList;
  if (f.bw == EP_PUSH_NUM) return lin_operand_value(il->pNumbers, il->padConstants, f.bo) > 0;
  // The index is checked before the bound is read; a lower bound of exactly 0 is refused.
  return f.bo >= 0 && f.bo < il->pVars->nCount && il->pVars->padLower[f.bo] > 0;
}

}  // namespace

int rlx_power_chain(RlxApp &a, bool *done) {
  *done = false;
  KXmodel m = a.m;
  CodeBlock *blk = rlx_app_block(a);
  const int *code = blk->paiCode;
  int bb = 0, be = 0, eb = 0, ee = 0;
  rlx_app_span(a, 0, &bb, &be);
  rlx_app_span(a, 1, &eb, &ee);
  if (be - bb != 2 || ee - eb != 2 || !is_push(code[bb]) || !is_push(code[eb])) return 0;
  const int fend = a.index >= 0 && a.index < blk->nFuncs ? blk->paiEnd[a.index] : blk->nCodeUsed;
  const int p = a.opWord + 1;
  int lead = 0;
  // A plain factor c may stand before the first power (c b e ^ *) or after it (b e ^ c *). Its one
  // or three words are skipped and stay in the code, so c still multiplies the result.
  if (p < fend && code[p] == EP_MULTIPLY) lead = 1;
  else if (p + 2 < fend && is_push(code[p]) && code[p + 2] == EP_MULTIPLY) lead = 3;
  std::vector<Factor> fs{{code[bb], code[bb + 1], code[eb], code[eb + 1]}};
  std::vector<int> groups;
  // Each further factor takes six words: two pushes of two words, the power and the multiply. The
  // limit makes sure all six lie inside the function.
  for (int q = p + lead; q + 5 < fend; q += 6) {
    if (!(is_push(code[q]) && is_push(code[q + 2]) && code[q + 4] == EP_POWER &&
          code[q + 5] == EP_MULTIPLY))
      break;
    fs.push_back({code[q], code[q + 1], code[q + 2], code[q + 3]});
    groups.push_back(q);
  }
  // A single power is no chain and goes back to the ordinary route with done still false.
  if (groups.empty()) return 0;
  for (const Factor &f : fs)
    if (!positive_base(m, f)) return 0;
  std::vector<int> t(fs.size(), -1);
  int rc = 0;
  double zs = 0.0;
  for (size_t i = 0; i < fs.size() && !rc; ++i) {
    rc = factor_term(m, fs[i], &t[i]);
    if (!rc) zs += m->pInstructList->pVars->padStart[t[i]];
  }
  if (rc) return rc;
  int z = -1;
  if ((rc = rlx_new_col(m, -1e30, 1e30, 'C', zs, &z))) return rc;
  RlxRow sum(m);
  sum.var(t[0]);
  for (size_t i = 1; i < t.size(); ++i) sum.var(t[i]).op(EP_PLUS);
  if ((rc = sum.var(z).op(EP_MINUS).close('E'))) return rc;
  // The cap at 690 keeps the start value finite, since exp overflows a double a little above 709.
  if ((rc = rlx_new_col(m, 0.0, 1e30, 'C', std::exp(std::fmin(zs, 690.0)), &a.w))) return rc;
  if ((rc = RlxRow(m).var(z).op(EP_EXP).var(a.w).op(EP_MINUS).close('E'))) return rc;
  blk = rlx_app_block(a);
  // Each blanked group includes its multiply, so the operand stack stays balanced with one push
  // left for the chain.
  for (int q : groups) rlx_blank(blk, q, q + 6);
  a.isNumber = false;
  a.fromTail = false;
  rlx_app_finish(a);
  *done = true;
  return 0;
}
