// KXexecuteInstruct: the interpreter of the postfix instruction lists.  One call checks
// its arguments, derives the work from the mode and the outputs given, runs the
// dispatch loop over one function or a stretch of code words, and delivers the result
// level: the value, the forward derivative or the swept gradient, the Taylor vector,
// the interval, and in a symbolic pass the function's linearity class.
#include <algorithm>
#include <array>
#include <new>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/evaluator.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kLastCode = 1165;

using Table = std::array<EvOperator, kLastCode + 1>;

int no_op(EvalCall &, int) { return 0; }

// A slot left null makes run report a syntax error. The order of the assignments counts: the loop
// first gives codes with a nonnegative pop count the pending handler, and the lines after it
// replace that with the real one.
Table build_table() {
  Table t{};
  t.fill(nullptr);
  t[EP_NO_OP] = no_op;
  for (int code = 1001; code <= kLastCode; ++code)
    if (code != 1099 && inl_operator_pops(code) >= 0) t[code] = ev_op_pending;
  t[EP_PLUS] = t[EP_MINUS] = ev_op_plus_minus;
  t[EP_MULTIPLY] = ev_op_multiply_case;
  t[EP_DIVIDE] = ev_op_divide;
  t[EP_NEGATE] = ev_op_negate;
  t[EP_POSATE] = ev_op_posate;
  t[EP_PERCENT] = t[EP_RADIANS] = t[EP_DEGREES] = ev_op_scale;
  t[EP_SQR] = ev_op_sqr;
  t[EP_POWER] = ev_op_power;
  for (int code : {EP_SQRT, EP_LOG, EP_LN, EP_EXP, EP_LGM, EP_LOGX, EP_LNX})
    t[code] = ev_op_logexp_unary;
  t[EP_LOGB] = t[EP_XEXPNAX] = ev_op_logexp_binary;
  t[EP_PI] = ev_op_pi;
  for (int code : {EP_SIN, EP_COS, EP_TAN, EP_ATAN, EP_ASIN, EP_ACOS, EP_SINH, EP_COSH, EP_TANH,
                   EP_ASINH, EP_ACOSH, EP_ATANH})
    t[code] = ev_op_trig_unary;
  t[EP_ATAN2] = ev_op_atan2;
  for (int code : {EP_ABS, EP_SIGN, EP_FLOOR, EP_INT}) t[code] = ev_op_round_unary;
  for (int code : {EP_TRUNC, EP_MOD, EP_WRAP, EP_ROUND, EP_ROUNDUP, EP_ROUNDDOWN})
    t[code] = ev_op_round_binary;
  // Relies on the comparison codes from EP_EQUAL to EP_GTHAN being consecutive.
  for (int code = EP_EQUAL; code <= EP_GTHAN; ++code) t[code] = ev_op_compare_case;
  t[EP_AND] = t[EP_OR] = ev_op_logic_case;
  t[EP_NOT] = ev_op_not;
  t[EP_TRUE] = t[EP_FALSE] = ev_op_truth;
  t[EP_IF] = ev_op_if_case;
  t[EP_SUM] = ev_op_sum_case;
  t[EP_AVG] = ev_op_avg;
  t[EP_MIN] = t[EP_MAX] = ev_op_minmax;
  t[EP_NPV] = ev_op_npv;
  t[EP_VAND] = t[EP_VOR] = ev_op_vand_vor;
  t[EP_SUMPROD] = ev_op_sumprod;
  t[EP_SUMIF] = ev_op_sumif;
  t[EP_VLOOKUP] = ev_op_vlookup;
  t[EP_VMULT] = ev_op_vmult;
  t[EP_USER] = ev_op_user;
  t[EP_RAND] = ev_op_rand;
  t[EP_USRCOD] = ev_op_usrcod;
  t[EP_MULTINV] = t[EP_MLTNMINV] = ev_op_multinv;
  t[EP_PUSH_NUM] = t[EP_PUSH_VAR] = t[EP_PUSH_STR] = ev_push_operand;
  t[EP_VPUSH_NUM] = t[EP_VPUSH_VAR] = t[EP_VPUSH_STR] = ev_push_vector;
  t[EP_PUSH_SPAR] = ev_push_stoch_param;
  return t;
}

const Table &table() {
  static const Table t = build_table();
  return t;
}

// Grows a class array to cover function `index` of a block.
int set_class(EvalCall &c, int cls) {
  WorkArray<int> *w = c.set == 0 ? &c.ws->evObjClass : &c.ws->evRowClass;
  if (ev_grow_ints(w, std::max(c.index + 1, c.block->nCap + 1))) return KXERR_NOT_ENOUGH_MEMORY;
  w->pData[c.index] = cls;
  return 0;
}

// Takes the node of the factor that stands for an operator's unknown constant out of
// level 0's list; true when it was there.
bool drop_unknown_constant(EvalCall &c) {
  InstructionList *il = c.il;
  int *head = &il->evVarListHead.pData[0];
  int prev = -1;
  for (int k = *head; k >= 0; prev = k, k = il->evNodeNext.pData[k]) {
    if (il->evNodeVar.pData[k] != -1) continue;
    // The successor is read before the node's link is reused to chain it into the free list.
    const int next = il->evNodeNext.pData[k];
    if (prev < 0)
      *head = next;
    else
      il->evNodeNext.pData[prev] = next;
    il->evNodeNext.pData[k] = il->nFreeHead;
    il->nFreeHead = k;
    return true;
  }
  return false;
}

bool has_marked(const InstructionList *il, int head) {
  for (int k = head; k >= 0; k = il->evNodeNext.pData[k])
    if (il->evNodeAux.pData[k]) return true;
  return false;
}

int run(EvalCall &c) {
  const Table &t = table();
  if (c.end <= c.begin) {
    // A function emptied at load (a row that can never be violated) is the constant 0.
    if (c.index >= 0 && c.end == c.begin) return ev_push_constant(c, 0.0, 0, 0);
    return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
  for (c.pos = c.begin; c.pos < c.end; ++c.pos) {
    // There are two ways to stop: a nonzero rc is an error that drops the result, while c.status,
    // set by an operator, ends the loop early but lets execute deliver the level reached.
    if (c.status) break;
    const int code = c.code[c.pos];
    // Cleared before every operator because list merges mark nodes as nonlinear by this flag; left
    // set, a later plus would turn its linear terms nonlinear.
    c.opflag = 0;
    if (code < 0 || code > kLastCode || !t[code]) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    // Handlers move c.pos over the operand words behind their code, so the loop's own step lands
    // on the next code.
    const int rc = t[code](c, code);
    if (rc) return rc;
  }
  // A complete list leaves one level, 0: two pushes without an operator end with top = 1 and are
  // refused. A list stopped by a status may end higher, but execute still needs a level to read,
  // hence the next test.
  if (!c.status && c.top != 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (c.top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  return 0;
}

int execute(KXmodel m, int mode, int set, int index, int deriv, int first, int last,
            const double *x, const double *lo, const double *up, double *value, double *dout,
            double *ilo, double *iup) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = m->pInstructList;
  if (!m->nInstructLoaded || !il) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (set < 0 || set > 1) return KXERR_ERROR_IN_INPUT;
  const CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  if (!b || index < -1 || index >= b->nCap) return KXERR_ERROR_IN_INPUT;
  EvalCall c{};
  c.m = m;
  c.il = il;
  c.block = b;
  c.code = b->paiCode;
  c.set = set;
  c.index = index;
  if (index >= 0) {
    if (!b->paiBegin || !b->paiEnd) return KXERR_ERROR_IN_INPUT;
    c.begin = b->paiBegin[index];
    c.end = b->paiEnd[index];
  } else {
    // The stretch is half open: last is the first word not run, so it may equal nCodeUsed.
    if (first > last || first < 0 || last > b->nCodeUsed) return KXERR_ERROR_IN_INPUT;
    c.begin = first;
    c.end = last;
  }
  if (c.end > c.begin && !c.code) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  // rawMode keeps the mode as passed, since -3 is worked as 3 from here on.
  c.rawMode = mode;
  if (mode == -3) mode = 3;
  c.work = EV_WORK_NONE;
  c.method = EV_DERIV_FORWARD;
  if (mode == 0) {
    c.work = EV_WORK_SYMBOLIC;
  } else if (mode == 4) {
    if (x) c.work = EV_WORK_TAYLOR;
  } else if (mode > 0) {
    // The later test wins: with x, value and dout all given the work is the forward derivative,
    // and the value is still delivered at the end.
    if (x && value) c.work = EV_WORK_VALUE;
    if (x && dout) c.work = EV_WORK_DERIVATIVE;
  } else if (mode == -2 && x && dout) {
    c.work = EV_WORK_DERIVATIVE;
    c.method = EV_DERIV_REVERSE;
  }
  // Intervals can ride along with point work or be the whole task, so a missing x is accepted when
  // both bound arrays and one interval output are given.
  c.interval = mode != 0 && lo && up && (ilo || iup) ? 1 : 0;
  if (c.work == EV_WORK_NONE && !c.interval) return KXERR_ILLEGAL_NULL_POINTER;
  c.nVars = il->pVars ? il->pVars->nCount : 0;
  // Applies to both methods: the reverse sweep of mode -2 also needs an index in 0 .. nVars - 1.
  if (c.work == EV_WORK_DERIVATIVE && (deriv < 0 || deriv >= c.nVars)) return KXERR_ERROR_IN_INPUT;
  c.dvar = deriv;
  c.x = c.point() || c.taylor() ? x : nullptr;
  c.lo = lo;
  c.up = up;
  c.quadCheck = m->pNlpOptions && m->pNlpOptions->nQuadChk == 1 ? 1 : 0;
  // The work arrays and the node pool belong to the instruction list and are used again by the
  // next call, so evaluations of one model must not overlap.
  c.ws = ev_workspace(il);
  if (!c.ws) return KXERR_NOT_ENOUGH_MEMORY;
  c.top = -1;
  c.tape = -1;

  if (c.taylor()) {
    // In Taylor work the deriv argument is the order, which is why the variable range test above
    // skips it.
    c.order = deriv;
    int done = 0;
    const int rc = ev_taylor_setup(c, &done);
    if (rc || done) return rc;
  }
  if (il->evFaultCount.pData && il->evFaultCount.nCap > 0) il->evFaultCount.pData[0] = 0;
  if (il->evOperandKind.pData && il->evOperandKind.nCap > 0) il->evOperandKind.pData[0] = 0;

  int rc = run(c);
  if (rc) {
    ev_free_all_levels(c);
    return rc;
  }
  const int res = c.top;
  int status = c.status;
  // A call that wants intervals and no value is not judged by fault counts or kinds. The string
  // test comes second, so it outranks a domain fault.
  if (!(c.interval && !value)) {
    if (c.work != EV_WORK_NONE && c.fault()[res] > 0) status = EV_DOMAIN_FAULT;
    if (c.work != EV_WORK_NONE && c.kind()[res] != 0) status = KXERR_ILLEGAL_STRING_OPERATION;
  }
  if (c.symbolic()) {
    // A factor whose constant an operator could not compute yet rides as a nonlinear
    // node without variable; a result that is not nonlinear otherwise needs its value.
    if (drop_unknown_constant(c) && !has_marked(il, c.vlist()[res])) {
      ev_free_all_levels(c);
      return KXERR_FEATURE_NOT_YET_SUPPORTED;
    }
    if (c.index >= 0) {
      int cls = c.nl ? EV_CLASS_NONLINEAR : EV_CLASS_LINEAR;
      // Under the quadratic check the class is either quadratic or not quadratic: x + y has no
      // quadratic terms and gets EV_CLASS_NOT_QUADRATIC.
      if (c.quadCheck)
        cls = c.quad && c.link()[res] >= 0 ? EV_CLASS_QUADRATIC : EV_CLASS_NOT_QUADRATIC;
      if (set_class(c, cls)) {
        ev_free_all_levels(c);
        return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
    if (status) ev_free_all_levels(c);
  }
  if (c.reverse()) {
    // The value is saved before the sweep and put back after it, so whatever the sweep does to the
    // stack cannot reach the delivered value.
    const double kept = c.val()[res];
    const int ref = c.link()[res];
    rc = der_reverse_sweep(m, c.tape, dout);
    c.val()[res] = kept;
    if (rc) return rc;
    // A function that is one pushed variable has the unit vector as its gradient.
    if (c.tape < 0 && ref >= 0 && ref < c.nVars) dout[ref] = 1.0;
  }
  if (c.taylor()) {
    rc = ev_taylor_deliver(c, dout);
    if (rc) return rc;
  }
  // Forward work writes one number to dout; the reverse sweep fills it as an array indexed by
  // variable.
  if (c.forward()) *dout = c.der()[res];
  if (value && c.work != EV_WORK_NONE) *value = c.val()[res];
  if (c.interval) {
    if (ilo) *ilo = c.lower()[res];
    if (iup) *iup = c.upper()[res];
  }
  // A domain fault or string status is returned with the outputs already written.
  return status;
}

}  // namespace

KXAPI int KXexecuteInstruct(KXmodel pModel, int nMode, int nSet, int iFunc, int nDeriv,
                            int nFirst, int nLast, const double *padX, const double *padL,
                            const double *padU, double *pdValue, double *padDeriv,
                            double *pdLower, double *pdUpper) {
  // Operators build std::vector objects, which can throw; the exception must not leave the
  // exported function.
  try {
    return execute(pModel, nMode, nSet, iFunc, nDeriv, nFirst, nLast, padX, padL, padU, pdValue,
                   padDeriv, pdLower, pdUpper);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
