// The operand pushes of the interpreter: variables, numbers and the built-in constants,
// strings, their vector forms and stochastic parameters.  Every push first makes room
// for the new level in the arrays the work uses, then fills the level as the work asks
// (the point value, the forward seed, the tape reference, the Taylor vector, the
// variable list of the symbolic pass, the interval).
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// The value a number word names, or 2067.
int number_word(const EvalCall &c, int w, double *v) {
  if (w >= 0) {
    const NumberTable *t = c.il->pNumbers;
    if (!t || w >= t->nCount || !t->padValues) return kBad;
    *v = t->padValues[w];
    return 0;
  }
  if (w < -8) return kBad;
  if (w >= -5) {
    if (!c.il->padConstants) return kBad;
    *v = c.il->padConstants[-w - 1];
  } else {
    *v = w == -6 ? 1.0 : (w == -7 ? -1.0 : 0.0);
  }
  return 0;
}

int string_word(const EvalCall &c, int w, double *v) {
  const StringTable *s = c.il->pStrings;
  if (!s || w < 0 || w >= s->nCount || !s->padValues) return kBad;
  *v = s->padValues[w];
  return 0;
}

// A new level above the top, with its fault count and kind.
int open_level(EvalCall &c) {
  if (ev_reserve_level(c)) return KXERR_NOT_ENOUGH_MEMORY;
  if (c.taylor() && der_grow_taylor_work(c.ws, c.top + 2, c.ws->evTaylorWork.nCols))
    return KXERR_NOT_ENOUGH_MEMORY;
  ++c.top;
  return 0;
}

int push_variable(EvalCall &c, int v) {
  if (v < 0 || v >= c.nVars) return kBad;
  if (int rc = open_level(c)) return rc;
  const int i = c.top;
  if (c.work != EV_WORK_NONE) {
    c.fault()[i] = 0;
    c.kind()[i] = 0;
  }
  if (c.symbolic()) {
    c.val()[i] = 0.0;
    int node = -1;
    if (ev_take_node(c.il, v, 1.0, 0, &node)) return KXERR_NOT_ENOUGH_MEMORY;
    c.vlist()[i] = node;
    c.link()[i] = -1;
  } else if (c.point()) {
    c.val()[i] = c.x[v];
    if (c.forward()) c.der()[i] = v == c.dvar ? 1.0 : 0.0;
    if (c.reverse()) c.link()[i] = v;
    if (c.taylor()) {
      double *t = c.tv(i);
      const int p = c.ws->evPatternMap.pData[v];
      c.vlist()[i] = -1;
      t[1] = c.x[v];
      if (p < 0) {
        t[0] = TV_KIND_CONSTANT;
      } else {
        int node = -1;
        if (ev_take_node(c.il, p, 1.0, 0, &node)) return KXERR_NOT_ENOUGH_MEMORY;
        c.vlist()[i] = node;
        t[0] = p + 2;
        if (p + 2 < c.ws->evTaylorWork.nCols) t[p + 2] = 1.0;
      }
    }
  }
  if (c.interval) {
    c.lower()[i] = c.lo[v];
    c.upper()[i] = c.up[v];
  }
  return 0;
}

}  // namespace

int ev_push_constant(EvalCall &c, double v, int kind, int fault) {
  if (int rc = open_level(c)) return rc;
  const int i = c.top;
  if (c.work != EV_WORK_NONE) {
    c.fault()[i] = fault;
    c.kind()[i] = kind;
    c.val()[i] = v;
  }
  if (c.symbolic()) {
    c.vlist()[i] = -1;
    c.link()[i] = -1;
  }
  if (c.forward()) c.der()[i] = 0.0;
  if (c.reverse()) c.link()[i] = EV_REF_CONSTANT;
  if (c.taylor()) {
    c.vlist()[i] = -1;
    c.tv(i)[0] = TV_KIND_CONSTANT;
    c.tv(i)[1] = v;
  }
  if (c.interval) {
    c.lower()[i] = v;
    c.upper()[i] = v;
  }
  return 0;
}

namespace {

// The number word w as a level; the constant 1e30 is a fault where only its value
// counts.
int push_number(EvalCall &c, int w) {
  double v = 0.0;
  if (int rc = number_word(c, w, &v)) return rc;
  const int fault = w == -3 && c.point() && !c.interval ? 1 : 0;
  return ev_push_constant(c, v, 0, fault);
}

int push_string(EvalCall &c, int w) {
  double v = 0.0;
  if (int rc = string_word(c, w, &v)) return rc;
  return ev_push_constant(c, v, 1, 0);
}

}  // namespace

int ev_push_operand(EvalCall &c, int code) {
  if (c.pos + 1 >= c.end) return kBad;
  const int w = c.code[++c.pos];
  if (code == EP_PUSH_VAR) return push_variable(c, w);
  if (code == EP_PUSH_NUM) return push_number(c, w);
  if (c.m->nStringListState != 1) return KXERR_STRING_LIST_NOT_LOADED;
  return push_string(c, w);
}

int ev_push_vector(EvalCall &c, int code) {
  if (c.pos + 1 >= c.end) return kBad;
  const long long n = c.code[c.pos + 1];
  if (n < 1 || c.pos + 1 + n >= c.end) return kBad;
  c.pos += 1;
  for (long long k = 0; k < n; ++k) {
    const int w = c.code[++c.pos];
    int rc = 0;
    if (code == EP_VPUSH_NUM)
      rc = push_number(c, w);
    else if (code == EP_VPUSH_STR)
      rc = push_string(c, w);
    else
      rc = w == -8 ? ev_push_constant(c, 0.0, 0, 0) : push_variable(c, w);
    if (rc) return rc;
  }
  return 0;
}

int ev_push_stoch_param(EvalCall &c, int) {
  if (c.pos + 1 >= c.end) return kBad;
  const int key = c.code[++c.pos];
  double v = 0.0;
  if (c.symbolic()) {
    // The parameter's entry (appended when new) records where the code uses it.
    VarOccurrenceTable *t = c.il->pOccurrences;
    if (!t) return KXERR_INTERNAL_ERROR;
    int e = -1;
    for (int k = 0; k < t->nCount && t->paEntries; ++k)
      if (t->paEntries[k].nVar == key) {
        e = k;
        break;
      }
    if (e < 0) {
      if (inl_grow_var_occurrence_table(t, 0, -1)) return KXERR_NOT_ENOUGH_MEMORY;
      e = t->nCount++;
      t->paEntries[e].nVar = key;
      t->paEntries[e].dValue = 0.0;
    }
    if (inl_grow_var_occurrence_table(t, c.set, e)) return KXERR_NOT_ENOUGH_MEMORY;
    VarOccurrence *o = &t->paEntries[e];
    if (c.set == 0)
      o->paiObjList[o->nObjOcc++] = c.pos;
    else
      o->paiRowList[o->nRowOcc++] = c.pos;
    v = o->dValue;
  }
  return ev_push_constant(c, v, 0, 0);
}
