// Integer-type inference: columns of the atomic model that the rows defining them make
// integer (or 0/1) valued are marked so, through the implied-integer test of the rows
// before reformulation and the operator of every atomic row, until a pass marks nothing.
#include <cmath>

#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/il_routines.h"

namespace {

bool integral(double v) {
  double ip = 0.0;
  return std::isfinite(v) && std::modf(v, &ip) == 0.0;
}

// One operand of an atomic row: a column (its index) or a number.
struct Opd {
  bool col = false, num = false;
  int j = -1;
  double v = 0.0;
};

Opd operand(KXmodel M, const int *w, int pos, int n) {
  Opd o;
  if (w[pos] == EP_PUSH_VAR && w[pos + 1] >= 0 && w[pos + 1] < n) {
    o.col = true;
    o.j = w[pos + 1];
  } else if (w[pos] == EP_PUSH_NUM) {
    o.num = true;
    o.v = lin_constant_value(M, w[pos + 1]);
  }
  return o;
}

bool rejected_code(int op) {
  if (op < 0 || op > 1166 || (op >= 1 && op <= 1000)) return true;
  switch (op) {
    case EP_SUMPROD: case EP_SUMIF: case EP_VLOOKUP: case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VMULT:
    case EP_PUSH_STR: case EP_VPUSH_STR: case EP_PUSH_SPAR: case 1095: case 1099: case EP_PBNINV: case EP_NRM:
    case EP_PPSINV: case EP_NRMINV: case EP_MLTNMINV: case EP_BNDENS: case EP_NRMDENS: case EP_PSDENS:
      return true;
    default:
      return false;
  }
}

}  // namespace

int ia_infer_int_row(KXmodel M, int row) {
  InstructionList *il = M ? M->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pVars) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  AtomRow a;
  if (!prop_atom_layout(il->pRows, row, &a)) return 0;
  const int *w = il->pRows->paiCode;
  // Only an equality defines w; a row that bounds it says nothing of its values.
  if (il->pRows->pachType && il->pRows->pachType[row] != 'E') return 0;
  // A copy row (one push, then EP_PUSH_VAR w EP_MINUS) has no operator: the word the
  // layout reads as one is the push's index.
  if (a.e - a.b == 5 && (w[a.b] == EP_PUSH_VAR || w[a.b] == EP_PUSH_NUM)) return 0;
  if (rejected_code(a.op)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  NlpVarData *v = il->pVars;
  const int n = v->nCount, len = a.e - a.b;
  if (a.w < 0 || a.w >= n) return 0;
  auto isInt = [&](int j) { return lin_is_integer_type(v->pachType[j]) != 0; };
  auto mark = [&](int j, char t) {
    if (j < 0 || j >= n || isInt(j)) return;
    v->pachType[j] = t;
    v->nIntCount += 1;
  };
  auto intOperand = [&](const Opd &o) { return (o.col && isInt(o.j)) || (o.num && integral(o.v)); };
  const int wcol = a.w;
  switch (a.op) {
    case EP_EQUAL: case EP_NOT_EQUAL: case EP_LTOREQ: case EP_GTOREQ: case EP_LTHAN: case EP_GTHAN:
    case EP_AND: case EP_OR:
      if (len == 8) mark(wcol, 'B');
      break;
    case EP_NOT:
      if (len == 6) mark(wcol, 'B');
      break;
    case EP_VAND: case EP_VOR:
      if (a.count >= 1 && len == 2 * a.count + 5) mark(wcol, 'B');
      break;
    case EP_FLOOR: case EP_INT:
      if (len == 6) mark(wcol, 'I');
      break;
    case EP_SIGN:
      if (len == 6 && operand(M, w, a.b, n).col) mark(wcol, 'I');
      break;
    case EP_SQR: {
      const Opd x = operand(M, w, a.b, n);
      if (len == 6 && x.col && isInt(x.j)) mark(wcol, 'I');
      break;
    }
    case EP_SQRT: {
      const Opd x = operand(M, w, a.b, n);
      if (len == 6 && x.col && isInt(wcol)) mark(x.j, 'I');
      break;
    }
    case EP_ABS: {
      const Opd x = operand(M, w, a.b, n);
      if (len != 6 || !x.col) break;
      if (isInt(wcol)) mark(x.j, 'I');
      else if (isInt(x.j)) mark(wcol, 'I');
      break;
    }
    case EP_MIN: case EP_MAX: {
      if (a.count < 1 || len != 2 * a.count + 5) break;
      bool all = true;
      for (int k = 0; k < a.count && all; ++k) all = intOperand(operand(M, w, a.b + 2 * k, n));
      if (all) mark(wcol, 'I');
      break;
    }
    case EP_PLUS: case EP_MINUS: {
      const Opd x = operand(M, w, a.b, n), y = operand(M, w, a.b + 2, n);
      if (len != 8 || !x.col || !y.col) break;
      if (isInt(x.j) && isInt(y.j)) mark(wcol, 'I');
      else if (isInt(x.j) && isInt(wcol)) mark(y.j, 'I');
      else if (isInt(y.j) && isInt(wcol)) mark(x.j, 'I');
      break;
    }
    case EP_MULTIPLY: {
      const Opd x = operand(M, w, a.b, n), y = operand(M, w, a.b + 2, n);
      if (len == 8 && x.col && y.col && isInt(x.j) && isInt(y.j)) mark(wcol, 'I');
      break;
    }
    case EP_DIVIDE: {
      const Opd x = operand(M, w, a.b, n), y = operand(M, w, a.b + 2, n);
      if (len == 8 && x.col && y.col && isInt(y.j) && isInt(wcol) && !isInt(x.j)) mark(x.j, 'I');
      break;
    }
    case EP_POWER: {
      if (len != 8) break;
      const Opd x = operand(M, w, a.b, n), y = operand(M, w, a.b + 2, n);
      if (x.num && y.col) {
        if (integral(x.v) && isInt(y.j) && v->padLower[y.j] >= 0) mark(wcol, 'I');
      } else if (x.col && y.num) {
        // An integer base to a whole power at least 0 is whole; a whole result of the
        // k-th root (exponent 1/k) has a whole base.
        if (isInt(x.j) && integral(y.v) && y.v >= 0) {
          mark(wcol, 'I');
        } else if (isInt(wcol) && y.v > 0 && y.v < 1) {
          const double k = 1.0 / y.v;
          if (integral(k) && 1.0 / k == y.v) mark(x.j, 'I');
        }
      }
      break;
    }
    case EP_IF: {
      if (len != 10) break;
      const Opd cnd = operand(M, w, a.b, n), t = operand(M, w, a.b + 2, n), e = operand(M, w, a.b + 4, n);
      if (!cnd.col) break;
      // The condition only matters as zero or not, but a continuous condition column
      // (or the columns it is built from) may take other values that the model needs:
      // only an integer column within [0, 1] is binary already.
      if (v->pachType[cnd.j] == 'I' && v->padLower[cnd.j] >= 0 && v->padUpper[cnd.j] <= 1) {
        v->pachType[cnd.j] = 'B';
      }
      if ((t.col || t.num) && (e.col || e.num) && intOperand(t) && intOperand(e)) mark(wcol, 'I');
      break;
    }
    default:
      break;
  }
  return 0;
}

int ia_infer_int_columns(KXmodel M) {
  InstructionList *il = M ? M->pInstructList : nullptr;
  if (!il || !il->pRows || !il->pVars) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  NlpVarData *v = il->pVars;
  const int first = prop_first_atomic_row(M);
  int c0 = v->nIntCount;
  for (;;) {
    for (int i = 0; i < first; ++i) {
      int column = -1;
      char type = 'I';
      if (!lin_eval_subexpression(M, i, &column, &type)) continue;
      if (column < 0 || column >= v->nCount || lin_is_integer_type(v->pachType[column])) continue;
      v->pachType[column] = type;
      v->nIntCount += 1;
      if (M->pachVarTypes && column < M->nVars) M->pachVarTypes[column] = type;
    }
    // Every atomic row with the layout takes part: the rows that the relaxation appends
    // carry no linearity class of their own.
    for (int i = first; i < il->pRows->nFuncs; ++i) {
      AtomRow a;
      if (!prop_atom_layout(il->pRows, i, &a)) continue;
      if (const int rc = ia_infer_int_row(M, i)) return rc;
    }
    if (v->nIntCount <= c0) return 0;
    c0 = v->nIntCount;
  }
}
