// Storing one function of an instruction-list model into its code block.  The function
// is copied word for word, or, when the parameters open the analysis and a scan finds a
// construct the rewriter simplifies, rewritten; a row of a model reformulated for the
// global optimiser whose interval over the variables' bounds shows it can never be
// violated is emptied.
#include <algorithm>
#include <cmath>
#include <new>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/relax/relax.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/rewrite.h"

namespace {

// Both scans give up at such a word without asking for a rewrite, so the function is then copied
// as it stands. The gap covers 1 to 1000: 1000 stops a scan, while 0 and 1001 pass.
bool unknown_word(int w) { return w < 0 || w > 1166 || (w >= 1 && w <= 1000) || w == 1099; }

// Operators whose next word gives the number of operands; Scan::run takes its pop count from that
// word and steps over it.
bool counted(int w) {
  switch (w) {
    case EP_USER: case EP_SUM: case EP_AVG: case EP_MIN: case EP_MAX: case EP_NPV:
    case EP_VAND: case EP_VOR: case EP_MULTINV: case EP_MLTNMINV: return true;
    default: return false;
  }
}

// True when the function holds EP_LSQ, which only the rewriter can turn into code the
// evaluator runs.
bool holds_lsq(const int *code, int from, int to) {
  // Moves by whole instructions, so an operand word that happens to equal EP_LSQ is not taken for
  // the operator.
  for (int p = from; p < to;) {
    const int w = code[p];
    if (w == EP_LSQ) return true;
    if (unknown_word(w)) return false;
    int len = lin_instruction_length(code, p);
    // The step is at least 1, so the loop ends even on a length of 0, and never passes to.
    p += std::max(1, std::min(len, to - p));
  }
  return false;
}

// A dry run of the function on an operand stack. paiInput holds where each operand's code starts;
// panClass holds 0 for a constant, 1 for a variable or a plain combination of variables, 2 for the
// result of another operator on a variable.
struct Scan {
  KXmodel m;
  const int *code;
  int from, to, top = -1;
  LinOperandStack *s;
  int cr, ref, subout;
  double flttol;

  int push(int pos, int cls) {
    if (lin_stack_reserve(s, top + 1)) return KXERR_NOT_ENOUGH_MEMORY;
    ++top;
    s->paiInput[top] = pos;
    s->panClass[top] = cls;
    return 0;
  }
  // The k top entries become one of the given class; false on an underflow.
  bool pop(int k, int cls) {
    // The lowest entry survives with its start position, so it spans the whole result: with top 4
    // and k 3, top becomes 2 and entry 2 still points at the first operand. An operator with k 0
    // pushes a new entry instead.
    if (top < k - 1) return false;
    if (k < 1) return push(0, cls) == 0;
    top -= k - 1;
    s->panClass[top] = cls;
    return true;
  }
  int max_class(int k) const {
    int c = 0;
    for (int i = top - k + 1; i <= top; ++i) c = std::max(c, s->panClass[i]);
    return c;
  }
  // A span that is exactly EP_PUSH_NUM of the value 0.0.
  bool zero_span(int a, int b) const {
    // Only a literal push counts, not a computed zero. Operand -8 is taken as zero without a
    // lookup; the other negative operands count as nonzero.
    if (b - a != 2 || code[a] != EP_PUSH_NUM) return false;
    const int op = code[a + 1];
    const InstructionList *il = m->pInstructList;
    return op == -8 || (op >= 0 && lin_constant_value(il->pNumbers, il->padConstants, op) == 0.0);
  }
  bool inside(int q) const { return q >= from && q < to; }
  bool var_pair(int a, int b) const {
    return inside(a) && inside(b) && inside(a + 1) && inside(b + 1) && code[a] == EP_PUSH_VAR &&
           code[b] == EP_PUSH_VAR && code[a + 1] == code[b + 1];
  }
  // Finds a variable times its own logarithm in either order. With the logarithm at 14, the first
  // form has pushes at 10 and 12 and the product at 15; the second has pushes at 12 and 15 and the
  // product at 17.
  bool x_log_x(int p) const {
    return (var_pair(p - 4, p - 2) && inside(p + 1) && code[p + 1] == EP_MULTIPLY) ||
           (var_pair(p - 2, p + 1) && inside(p + 3) && code[p + 3] == EP_MULTIPLY);
  }

  // Walks the function; *needs is 1 at the first construct the rewriter changes.
  int run(int *needs) {
    // A negative cr turns on fix alone, cr 1 turns on fix and, with ref set, alg; cr 2 or more can
    // only turn on alg.
    const bool fix = cr == 1 || cr < 0, alg = cr >= 1 && ref != 0;
    const InstructionList *il = m->pInstructList;
    for (int p = from; p < to; ++p) {
      const int w = code[p];
      // Unknown words and stack underflows return 0 with *needs still 0: malformed code is no
      // error here. A nonzero return comes from a failed push.
      if (unknown_word(w)) return 0;
      const bool next_not = p + 1 < to && code[p + 1] == EP_NOT;
      int rc = 0;
      switch (w) {
        case EP_NO_OP:
        case EP_POSATE: break;
        case EP_PI:
        case EP_FALSE:
        case EP_TRUE: rc = push(p, 0); break;
        case EP_PUSH_NUM:
        case EP_PUSH_STR:
        case EP_PUSH_SPAR:
          if (w == EP_PUSH_STR && fix) return *needs = 1, 0;
          rc = push(p, 0);
          ++p;
          break;
        case EP_PUSH_VAR: {
          rc = push(p, 1);
          const int v = p + 1 < to ? code[p + 1] : -1;
          const NlpVarData *vars = il->pVars;
          // A variable whose bounds gop_reldiff finds closer than flttol counts as fixed, which
          // calls for the rewriter when subout is on.
          if (!rc && subout != 0 && fix && v >= 0 && v < vars->nCount &&
              gop_reldiff(2, vars->padUpper[v], vars->padLower[v], flttol) < flttol)
            return *needs = 1, 0;
          ++p;
          break;
        }
        case EP_PLUS:
        case EP_MINUS:
        case EP_MULTIPLY: {
          if (top < 1) return 0;
          // The left operand occupies [a, b) and the right one [b, p). For x + 0 with pushes at 10
          // and 12 and the operator at 14, the right span is [12, 14), the two words zero_span
          // needs.
          const int a = s->paiInput[top - 1], b = s->paiInput[top];
          if (alg && (w != EP_MULTIPLY) && (zero_span(a, b) || zero_span(b, p)))
            return *needs = 1, 0;
          if (alg && w == EP_MULTIPLY &&
              rlx_match_subexpr(il->pNumbers, il->padConstants, il->pStrings, code, code, a, b, b, p))
            return *needs = 1, 0;
          pop(2, max_class(2));
          break;
        }
        case EP_DIVIDE:
        case EP_POWER:
        case EP_ATAN2:
        case EP_LOGB:
        case EP_TRUNC:
        case EP_ROUND:
        case EP_ROUNDUP:
        case EP_ROUNDDOWN: {
          if (top < 1) return 0;
          const int num = s->panClass[top - 1], den = s->panClass[top];
          // A variable expression over a constant denominator goes to the rewriter; a constant
          // numerator does not.
          if (w == EP_DIVIDE && alg && num != 0 && den == 0) return *needs = 1, 0;
          if (w != EP_DIVIDE && w != EP_POWER && cr >= 1) return *needs = 1, 0;
          pop(2, num);
          break;
        }
        case EP_NEGATE:
          if (alg) return *needs = 1, 0;
          break;
        case EP_LOG:
        case EP_LN:
          if (cr >= 1 && x_log_x(p)) return *needs = 1, 0;
          if (!pop(1, max_class(1) >= 1 ? 2 : 0)) return 0;
          break;
        case EP_NOT:
          if (next_not) return *needs = 1, 0;
          if (!pop(1, max_class(1) >= 1 ? 2 : 0)) return 0;
          break;
        case EP_USRCOD: ++p; break;
        // These ask for a rewrite whatever the parameters say. EP_LSQ relies on this, since its
        // analysis is forced even when every option is off.
        case EP_SUMPROD:
        case EP_SUMIF:
        case EP_VLOOKUP:
        case EP_VMULT:
        case EP_LSQ:
        case EP_VPUSH_NUM:
        case EP_VPUSH_VAR:
        case EP_VPUSH_STR: return *needs = 1, 0;
        default: {
          if (w >= EP_EQUAL && w <= EP_GTHAN && next_not) return *needs = 1, 0;
          int n = inl_operator_pops(w);
          if (counted(w)) {
            if (p + 1 >= to) return 0;
            n = code[++p];
          }
          // A negative count means the operator's operands are not known, so the scan stops rather
          // than continue with a wrong stack.
          if (n < 0 || top < n - 1) return 0;
          const int c = n > 0 ? max_class(n) : 0;
          if (!pop(n, c >= 1 ? 2 : 0)) return 0;
          break;
        }
      }
      if (rc) return rc;
    }
    return 0;
  }
};

// Empties a row whose interval over the variables' bounds shows it always holds.
void drop_redundant_row(KXmodel m, CodeBlock *b, int index, double flttol, double tol) {
  const int begin = b->paiBegin[index], end = b->paiEnd[index];
  if (end <= begin) return;
  const NlpVarData *v = m->pInstructList->pVars;
  const int loaded = m->nInstructLoaded;
  // The loaded flag is raised just for this evaluation and restored before any return, so the
  // caller's load state is unchanged.
  m->nInstructLoaded = 1;
  double lo = 0.0, hi = 0.0;
  const int rc = KXexecuteInstruct(m, 3, 1, -1, 0, begin, end, v->padStart, v->padLower,
                                   v->padUpper, nullptr, nullptr, &lo, &hi);
  m->nInstructLoaded = loaded;
  // Without a usable interval the row stays.
  if (rc || std::isnan(lo) || std::isnan(hi)) return;
  bool empty = false;
  // Rows compare with zero, and a margin is required: a 'G' row with lo 0.5 is emptied, one with
  // lo 0 is kept. An 'E' row needs a range narrower than flttol that straddles zero or comes
  // within tol of it.
  switch (b->pachType[index]) {
    case 'E':
      empty = gop_reldiff(2, hi, lo, flttol) < flttol &&
              (lo * hi < 0.0 || std::min(std::fabs(lo), std::fabs(hi)) < tol);
      break;
    case 'G': empty = lo >= flttol; break;
    case 'L': empty = hi <= -flttol; break;
    default: break;
  }
  if (!empty) return;
  lin_blank_code_range(b, begin, end);
  b->paiEnd[index] = begin;
  // Gives the words back to the block, which is valid only while this row is the last one stored;
  // a later function's code would be cut off.
  b->nCodeUsed = begin;
}

}  // namespace

int lin_needs_rewrite(KXmodel model, const int *code, int from, int to, LinOperandStack *stack,
                      int, int *needs) {
  if (!model || !model->pInstructList || !stack || !needs) return KXERR_ILLEGAL_NULL_POINTER;
  *needs = 0;
  // Without global optimiser options the tolerance stays 1e-10 and the fixed-variable test stays
  // off.
  Scan s{model, code, from, to, -1, stack, 0, 0, 0, 1e-10};
  int rc = KXgetModelIntParameter(model, KX_IPARAM_NLP_CONVEXRELAX, &s.cr);
  rc = rc ? rc : KXgetModelIntParameter(model, KX_IPARAM_NLP_CR_ALG_REFORM, &s.ref);
  if (rc) return rc;
  if (model->pGopOptions) {
    s.flttol = model->pGopOptions->dFltTol;
    s.subout = model->pGopOptions->nSuboutMode;
  }
  return s.run(needs);
}

int lin_linearize_function(KXmodel model, int index, int set, const int *code, int from, int to,
                           LinOperandStack *stack, LinWordBuffer *scratch) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  // A null code pointer is accepted for an empty range.
  if (!b || index < 0 || index >= b->nCap || (to > from && !code)) return KXERR_INTERNAL_ERROR;
  const GopOptions *gop = model->pGopOptions;
  const double flttol = gop ? gop->dFltTol : 1e-10;
  const double feastol = model->pNlpOptions ? model->pNlpOptions->dFeasTol : 1e-6;
  // With a feasibility tolerance of 1e-6 and flttol 1e-10 this gives 1.1e-10.
  const double tol = std::min(feastol, 1.1 * flttol);
  int linearz = 0, cr = 0;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, &linearz);
  rc = rc ? rc : KXgetModelIntParameter(model, KX_IPARAM_NLP_CONVEXRELAX, &cr);
  if (rc) return rc;
  const int mark = b->panMark ? b->panMark[index] : 0;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  // With linearz 0 the model's size decides: 12 variables are analysed, 13 are not, unless cr or
  // bit 2 of the mark asks for it.
  bool analyse = cr != 0 || linearz == 2 || linearz == 3 || (linearz == 0 && nVars <= 12) ||
                 (mark & 2) != 0;
  // Must come before the EP_LSQ test, which may turn the analysis back on.
  if (model->nGopFuncCount != 0) analyse = false;
  // EP_LSQ has no evaluator rule: only its expansion makes the function usable.
  if (!analyse && holds_lsq(code, from, to)) analyse = true;

  // Work records of a caller that brings none.
  LinOperandStack ownStack{};
  LinWordBuffer ownScratch{};
  int needs = 0;
  // The analysis and the rewrite use standard containers too: a failed allocation
  // there gives 2001 after the work records made here are freed.
  try {
    if (analyse) {
      if (!stack) {
        if (lin_stack_create(&ownStack, 100)) return KXERR_NOT_ENOUGH_MEMORY;
        stack = &ownStack;
      }
      rc = lin_needs_rewrite(model, code, from, to, stack, mark, &needs);
    }
    // The scratch buffer is made only once a rewrite is certain.
    if (!rc && needs && !scratch) {
      rc = lin_buffer_create(&ownScratch, 100);
      scratch = &ownScratch;
    }
    if (!rc) {
      if (!needs) {
        b->paiBegin[index] = b->nCodeUsed;
        rc = lin_copy_code_range(code, b, from, to);
        if (!rc) b->paiEnd[index] = b->nCodeUsed;
      } else {
        // The rewriter has to leave paiBegin and paiEnd set, as the length below is computed from
        // them.
        rc = lin_rewrite_function(model, index, set, code, from, to, stack, scratch, mark);
      }
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  lin_stack_free(&ownStack);
  lin_buffer_free(&ownScratch);
  if (rc) return rc;

  if (set == 1 && cr != 0 && gop && gop->nSuboutMode != 0)
    drop_redundant_row(model, b, index, flttol, tol);
  // Taken after the row may have been emptied, so such a row gets length 0; expand_block later
  // copies by this length.
  b->panLength[index] = b->paiEnd[index] - b->paiBegin[index];
  return 0;
}
