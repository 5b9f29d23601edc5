// The evaluator as far as the loader needs it: the symbolic pass that splits a
// function into its constant term, exact linear terms, the terms of a degree-two
// polynomial and the variables that occur nonlinearly; the node pool of its term lists;
// and the evaluation callbacks, which answer 2029 until value evaluation exists.
//
// The pass keeps exact term lists through the pushes, +, -, EP_NEGATE, EP_POSATE,
// EP_NO_OP, EP_SUM and products or quotients by a constant; a product of two linear
// forms gives a quadratic one.  Any other operator marks the variables of its operands
// nonlinear and gives the value 0; when it has no variables its constant is not known,
// and a function whose result depends on such a constant answers 2029.
#include "nlp/eval/evaluator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"

namespace {

// One stack entry of the symbolic pass.
struct Sym {
  // The kind follows the entry through each operator and is judged at the end: execute() refuses a
  // result whose kind is not 0.
  int kind = 0;        // 0 number, 1 string, other an illegal string combination
  double c = 0.0;      // constant term
  bool exact = true;   // false: c depends on an operator this pass cannot compute
  std::map<int, double> lin;                  // exact linear terms
  // A variable may stand in both lin and nl, as when x is added to a general operator's result
  // over x. nl and quad are not both filled once an operator is done: add_into() flattens quad as
  // soon as nl has a member.
  std::set<int> nl;                           // variables under a nonlinear operator
  std::map<std::pair<int, int>, double> quad;  // degree-two terms (larger, smaller)

  // Reads only whether the containers are empty, which is why terms that become zero have to be
  // erased and not kept with coefficient 0.
  bool has_vars() const { return !lin.empty() || !nl.empty() || !quad.empty(); }
  bool polynomial() const { return nl.empty(); }
  bool constant() const { return !has_vars(); }
};

// Adds a to the coefficient of v. 3x - 3x leaves no entry at all, so the result counts as a
// constant and a later product with it stays linear.
void put(std::map<int, double> &m, int v, double a) {
  auto it = m.find(v);
  if (it == m.end()) {
    if (a != 0.0) m.emplace(v, a);
    return;
  }
  it->second += a;
  if (it->second == 0.0) m.erase(it);  // a cancelled term is dropped
}

// The larger index always goes first in the key, so x1*x2 and x2*x1 meet in one term.
void put(std::map<std::pair<int, int>, double> &m, int i, int j, double a) {
  const std::pair<int, int> key(std::max(i, j), std::min(i, j));
  auto it = m.find(key);
  if (it == m.end()) {
    if (a != 0.0) m.emplace(key, a);
    return;
  }
  it->second += a;
  if (it->second == 0.0) m.erase(it);
}

// Moves the degree-two variables into the nonlinear set: the entry is no polynomial.
void flatten_quad(Sym &s) {
  // The coefficients are given up and only the variables survive: a term in (3, 1) puts 3 and 1
  // into nl. Linear terms and the constant stay as they are.
  for (const auto &t : s.quad) {
    s.nl.insert(t.first.first);
    s.nl.insert(t.first.second);
  }
  s.quad.clear();
}

// A factor of 0 empties lin and quad, so 0 * x becomes the constant 0. Variables in nl are not
// touched: they remain nonlinear whatever the factor.
void scale(Sym &s, double k) {
  s.c *= k;
  for (auto it = s.lin.begin(); it != s.lin.end();) {
    it->second *= k;
    it = it->second == 0.0 ? s.lin.erase(it) : std::next(it);
  }
  for (auto it = s.quad.begin(); it != s.quad.end();) {
    it->second *= k;
    it = it->second == 0.0 ? s.quad.erase(it) : std::next(it);
  }
}

// Divides each coefficient directly, since multiplying by 1 / k would round twice. The caller has
// to rule out k == 0.
void divide(Sym &s, double k) {
  s.c /= k;
  for (auto &t : s.lin) t.second /= k;
  for (auto &t : s.quad) t.second /= k;
}

// a + sign * b into a.
void add_into(Sym &a, Sym &b, double sign) {
  // Flattening comes last, after both nl sets are joined: x*y plus a general operator's result
  // over z ends with x, y and z in nl and quad empty.
  a.c += sign * b.c;
  a.exact = a.exact && b.exact;
  for (const auto &t : b.lin) put(a.lin, t.first, sign * t.second);
  for (const auto &t : b.quad) put(a.quad, t.first.first, t.first.second, sign * t.second);
  a.nl.insert(b.nl.begin(), b.nl.end());
  if (!a.nl.empty()) flatten_quad(a);
}

// Every variable of s, into out.
void collect_vars(const Sym &s, std::set<int> &out) {
  for (const auto &t : s.lin) out.insert(t.first);
  out.insert(s.nl.begin(), s.nl.end());
  for (const auto &t : s.quad) {
    out.insert(t.first.first);
    out.insert(t.first.second);
  }
}

// A stack machine over the code words from begin up to end: pushes add an entry, and operators
// replace their operands by one result. The position and the stack are never reset, so an instance
// serves a single run.
class SymbolicPass {
 public:
  SymbolicPass(KXmodel m, const int *code, int begin, int end)
      : m_(m), il_(m->pInstructList), code_(code), p_(begin), end_(end) {}

  int run(Sym *result);

 private:
  int number(int w, double *v) const;
  int string_value(int k, double *v) const;
  // The count includes the operator word itself: need(2) asks for the operator and one word after
  // it.
  int need(int words) const { return p_ + words <= end_ ? 0 : KXERR_INSTRUCTION_LIST_SYNTAX_ERROR; }
  // Only checks that k operands are present and removes nothing. The 64-bit argument lets counts
  // such as 2n + 1 or n * k be tested before they are narrowed to int.
  int pops(long long k) const {
    return k >= 0 && k <= static_cast<long long>(st_.size()) ? 0 : KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
  // Any operator this pass does not follow: k operands give one result.
  void general(int op, int k);
  void push_constant(double v, bool exact, int kind) {
    Sym s;
    s.c = v;
    s.exact = exact;
    s.kind = kind;
    st_.push_back(std::move(s));
  }

  KXmodel m_;
  InstructionList *il_;
  const int *code_;
  int p_, end_;
  std::vector<Sym> st_;
};

// Words from 0 up index the number table, -1 to -5 read padConstants[0] to padConstants[4], and
// -6, -7 and -8 stand for 1, -1 and 0. So w = -2 reads padConstants[1].
int SymbolicPass::number(int w, double *v) const {
  if (w >= 0) {
    const NumberTable *t = il_->pNumbers;
    if (!t || w >= t->nCount || !t->padValues) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    *v = t->padValues[w];
    return 0;
  }
  if (w < -8) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (w >= -5) {
    if (!il_->padConstants) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    *v = il_->padConstants[-w - 1];
  } else {
    *v = w == -6 ? 1.0 : (w == -7 ? -1.0 : 0.0);
  }
  return 0;
}

// A string list that is not loaded gets its own error, tested before the index, so it is not
// mistaken for damaged code.
int SymbolicPass::string_value(int k, double *v) const {
  const StringTable *s = il_->pStrings;
  if (m_->nStringListState != 1 || !s) return KXERR_STRING_LIST_NOT_LOADED;
  if (k < 0 || k >= s->nCount || !s->padValues) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  *v = s->padValues[k];
  return 0;
}

// The caller must have checked pops(k), otherwise base would wrap around. Operands 2*x1, x4 and 5
// give nl = {1, 4} with value 0. Operands 2 and 3 give a constant marked inexact, as does an
// operator without operands.
void SymbolicPass::general(int op, int k) {
  Sym r;
  std::set<int> vars;
  const size_t base = st_.size() - static_cast<size_t>(k);
  for (size_t i = base; i < st_.size(); ++i) {
    collect_vars(st_[i], vars);
    if (i == base)
      r.kind = st_[i].kind;
    else
      r.kind = inl_string_operands_ok(r.kind, st_[i].kind, op);
  }
  r.nl = std::move(vars);
  // With variables the result is nonlinear and its value 0; without, it is a constant
  // this pass cannot compute.
  r.exact = r.has_vars();
  // The operands go only now, because the loop above reads their variables and kinds in place.
  st_.resize(base);
  st_.push_back(std::move(r));
}

// Each turn of the loop handles one operator and moves p_ past all of its words. *result is
// written only on success; an error leaves it as it was.
int SymbolicPass::run(Sym *result) {
  const int nVars = il_->pVars ? il_->pVars->nCount : 0;
  while (p_ < end_) {
    const int op = code_[p_];
    // A negative pop count marks a word that is no operator. It is refused before ev_note_opcode()
    // sees it.
    if (inl_operator_pops(op) < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    ev_note_opcode(m_, op);
    int rc = 0;
    switch (op) {
      case EP_NO_OP:
      case EP_POSATE:
        ++p_;
        break;
      case EP_NEGATE:
        if ((rc = pops(1))) return rc;
        scale(st_.back(), -1.0);
        ++p_;
        break;
      case EP_PLUS:
      case EP_MINUS: {
        if ((rc = pops(2))) return rc;
        Sym b = std::move(st_.back());
        st_.pop_back();
        Sym &a = st_.back();
        // The kind is worked out before the swap below, which would exchange the operands' kinds
        // along with their terms.
        const int kind = inl_string_operands_ok(a.kind, b.kind, op);
        const double sign = op == EP_PLUS ? 1.0 : -1.0;
        // Merging the shorter linear part into the longer one keeps long sums cheap. Only a sum
        // may be swapped; for a difference it would turn a - b into b - a.
        if (sign > 0 && b.lin.size() > a.lin.size()) std::swap(a, b);
        add_into(a, b, sign);
        a.kind = kind;
        ++p_;
        break;
      }
      case EP_MULTIPLY: {
        if ((rc = pops(2))) return rc;
        Sym &a = st_[st_.size() - 2];
        Sym &b = st_.back();
        const int kind = inl_string_operands_ok(a.kind, b.kind, op);
        // An exact constant on either side only scales the other operand, which may be of any
        // form. An inexact constant times x does not qualify: the coefficient would be unknown, so
        // the product goes to general() and x becomes nonlinear.
        if (b.constant() && b.exact) {
          scale(a, b.c);
        } else if (a.constant() && a.exact) {
          // The result has to sit in the lower of the two entries, because the upper one is popped
          // after the branches.
          scale(b, a.c);
          std::swap(a, b);
        } else if (a.exact && b.exact && a.polynomial() && b.polynomial() && a.quad.empty() &&
                   b.quad.empty()) {
          // (ca + La)(cb + Lb): constant, linear and degree-two terms.
          Sym r;
          // Built apart from a, whose terms are read to the end. (2 + 3x)(4 + 5x) gives the
          // constant 8, the linear coefficient 3*4 + 5*2 = 22 and the degree-two coefficient 15.
          r.c = a.c * b.c;
          for (const auto &t : a.lin) put(r.lin, t.first, t.second * b.c);
          for (const auto &t : b.lin) put(r.lin, t.first, t.second * a.c);
          for (const auto &x : a.lin)
            for (const auto &y : b.lin) put(r.quad, x.first, y.first, x.second * y.second);
          a = std::move(r);
        } else {
          // general() has already replaced both operands by one result, so this branch leaves the
          // case itself; reaching the pop below would remove that result.
          general(op, 2);
          st_.back().kind = kind;
          ++p_;
          break;
        }
        st_.pop_back();
        st_.back().kind = kind;
        ++p_;
        break;
      }
      case EP_DIVIDE: {
        if ((rc = pops(2))) return rc;
        Sym &b = st_.back();
        const int kind = inl_string_operands_ok(st_[st_.size() - 2].kind, b.kind, op);
        if (b.constant() && b.exact) {
          // A divisor known to be zero ends the whole pass, whatever the other terms of the
          // function are.
          if (b.c == 0.0) return EV_DOMAIN_FAULT;
          // Copied because b refers to the entry that is popped next.
          const double k = b.c;
          st_.pop_back();
          divide(st_.back(), k);
        } else {
          general(op, 2);
        }
        st_.back().kind = kind;
        ++p_;
        break;
      }
      case EP_PI:
        push_constant(3.14159265358979323846, true, 0);
        ++p_;
        break;
      case EP_TRUE:
      case EP_FALSE:
        push_constant(op == EP_TRUE ? 1.0 : 0.0, true, 0);
        ++p_;
        break;
      case EP_PUSH_NUM: {
        if ((rc = need(2))) return rc;
        double v = 0.0;
        if ((rc = number(code_[p_ + 1], &v))) return rc;
        push_constant(v, true, 0);
        p_ += 2;
        break;
      }
      case EP_PUSH_VAR: {
        if ((rc = need(2))) return rc;
        const int j = code_[p_ + 1];
        if (j < 0 || j >= nVars) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        Sym s;
        s.lin.emplace(j, 1.0);
        st_.push_back(std::move(s));
        p_ += 2;
        break;
      }
      case EP_PUSH_STR: {
        if ((rc = need(2))) return rc;
        double v = 0.0;
        if ((rc = string_value(code_[p_ + 1], &v))) return rc;
        push_constant(v, true, 1);
        p_ += 2;
        break;
      }
      case EP_PUSH_SPAR:
        // A stochastic parameter: its value is not known here.
        if ((rc = need(2))) return rc;
        // Marked inexact, so it can only be added to a function that has nonlinear variables. A
        // parameter plus 3x ends in KXERR_FEATURE_NOT_YET_SUPPORTED, while a parameter times x
        // makes x nonlinear.
        push_constant(0.0, false, 0);
        p_ += 2;
        break;
      case EP_VPUSH_NUM:
      case EP_VPUSH_VAR:
      case EP_VPUSH_STR: {
        if ((rc = need(2))) return rc;
        // The layout is the operator, the count n, then n words. With n = 3 the position moves on
        // by 5. The 64-bit n keeps the bound test from overflowing on a huge count.
        const long long n = code_[p_ + 1];
        if (n < 1 || p_ + 2 + n > end_) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        for (long long i = 0; i < n; ++i) {
          const int w = code_[p_ + 2 + i];
          double v = 0.0;
          if (op == EP_VPUSH_VAR) {
            // Within a variable vector the word -8 is a constant zero that holds its place, so the
            // vector keeps its length. The single EP_PUSH_VAR refuses it like any other negative
            // index.
            if (w == -8) {
              push_constant(0.0, true, 0);
              continue;
            }
            if (w < 0 || w >= nVars) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
            Sym s;
            s.lin.emplace(w, 1.0);
            st_.push_back(std::move(s));
            continue;
          }
          if (op == EP_VPUSH_NUM) {
            if ((rc = number(w, &v))) return rc;
          } else if ((rc = string_value(w, &v))) {
            return rc;
          }
          push_constant(v, true, op == EP_VPUSH_STR ? 1 : 0);
        }
        p_ += static_cast<int>(n) + 2;
        break;
      }
      case EP_USRCOD:
        // Steps over the operand word and leaves the stack unchanged.
        if ((rc = need(2))) return rc;
        p_ += 2;
        break;
      case EP_SUM: {
        if ((rc = need(2))) return rc;
        const long long n = code_[p_ + 1];
        if (n < 1 || (rc = pops(n))) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        // The n top entries are folded from the lowest upwards into st_[base]. An empty sum cannot
        // occur, as n < 1 was refused.
        const size_t base = st_.size() - static_cast<size_t>(n);
        for (size_t i = base + 1; i < st_.size(); ++i) {
          Sym &a = st_[base];
          const int kind = inl_string_operands_ok(a.kind, st_[i].kind, op);
          // Keeps the longer linear part as the accumulator, so that each step inserts the shorter
          // one. Addition allows the exchange; the kind was taken before it.
          if (st_[i].lin.size() > a.lin.size()) std::swap(a, st_[i]);
          add_into(a, st_[i], 1.0);
          a.kind = kind;
        }
        st_.resize(base + 1);
        p_ += 2;
        break;
      }
      case EP_SUMPROD: {
        if ((rc = need(3))) return rc;
        const long long n = code_[p_ + 1], k = code_[p_ + 2];
        // The product of two int words fits in 64 bits, and pops() bounds it by the stack size
        // before it is narrowed.
        if (n < 1 || k < 1 || (rc = pops(n * k))) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        general(op, static_cast<int>(n * k));
        p_ += 3;
        break;
      }
      case EP_SUMIF:
      case EP_VLOOKUP: {
        // EP_VLOOKUP has one more word after the count, which is stepped over here. Both operators
        // take a single operand and two vectors of n: with n = 2, five entries become one.
        const int words = op == EP_VLOOKUP ? 3 : 2;
        if ((rc = need(words))) return rc;
        const long long n = code_[p_ + 1];
        if (n < 1 || (rc = pops(2 * n + 1))) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        general(op, static_cast<int>(2 * n + 1));
        p_ += words;
        break;
      }
      case EP_VMULT: {
        if ((rc = need(2))) return rc;
        const long long n = code_[p_ + 1];
        if (n < 1 || (rc = pops(n))) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        // A product of one factor is that factor, so its entry stays and keeps its linear terms.
        // From two factors on, every variable becomes nonlinear, even if the other factors are
        // constants.
        if (n >= 2) general(op, static_cast<int>(n));
        p_ += 2;
        break;
      }
      case EP_LSQ: {
        if ((rc = need(3))) return rc;
        const long long a = code_[p_ + 1], b = code_[p_ + 2];
        // The operator and its two counts, then a words, then (a + 1) * b more. With a = 2 and b =
        // 3 that is 3 + 2 + 9 = 14 words, while only one stack entry is used.
        const long long words = 3 + a + (a + 1) * b;
        if (a < 0 || b < 0 || p_ + words > end_ || (rc = pops(1)))
          return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        general(op, 1);
        p_ += static_cast<int>(words);
        break;
      }
      default: {
        const int k = inl_operator_pops(op);
        // For these operators the number of operands is the word after the operator, and k is not
        // used. The others take the fixed number k.
        if (lin_has_one_operand_word(op)) {
          // The counted operators.
          if ((rc = need(2))) return rc;
          const long long n = code_[p_ + 1];
          if (n < 1 || (rc = pops(n))) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
          general(op, static_cast<int>(n));
          p_ += 2;
          break;
        }
        if ((rc = pops(k))) return rc;
        general(op, k);
        ++p_;
        break;
      }
    }
  }
  // Well-formed code leaves exactly one entry. An empty range ends here with an error too.
  if (st_.size() != 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  *result = std::move(st_.back());
  return 0;
}

// Takes a node from the free list, doubling the pool when it is empty.
int take_node(InstructionList *il, int *node) {
  // The free nodes form a list through evNodeNext that ends in -1. The four arrays grow together
  // because one index addresses all of them. From 4 nodes the pool goes to 8, with 4, 5, 6, 7
  // chained and 4 as the new head; from 0 it goes to 2.
  if (il->nFreeHead < 0) {
    const int old = il->evNodeNext.nCap;
    const long long cap = 2LL * std::max(old, 1);
    if (cap > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
    const int n = static_cast<int>(cap);
    if (inl_grow_work(&il->evNodeCoef, n) || inl_grow_work(&il->evNodeAux, n) ||
        inl_grow_work(&il->evNodeVar, n) || inl_grow_work(&il->evNodeNext, n))
      return KXERR_NOT_ENOUGH_MEMORY;
    for (int i = old; i < n; ++i) il->evNodeNext.pData[i] = i + 1 < n ? i + 1 : -1;
    il->nFreeHead = old;
  }
  *node = il->nFreeHead;
  il->nFreeHead = il->evNodeNext.pData[*node];
  // Cut off from the free list, so a caller that appends nodes at its tail always has a list
  // ending in -1.
  il->evNodeNext.pData[*node] = -1;
  return 0;
}

// Builds a list of (variable, coefficient, aux) nodes, in the given order.
int make_list(InstructionList *il, const std::vector<std::pair<int, double>> &items, int aux,
              int *head) {
  *head = -1;
  int tail = -1;
  for (const auto &it : items) {
    int node = -1;
    if (take_node(il, &node)) return KXERR_NOT_ENOUGH_MEMORY;
    il->evNodeVar.pData[node] = it.first;
    il->evNodeCoef.pData[node] = it.second;
    il->evNodeAux.pData[node] = aux;
    if (tail < 0)
      *head = node;
    else
      il->evNodeNext.pData[tail] = node;
    tail = node;
  }
  return 0;
}

// Leaves the result's lists in level 0 of the stacks.
int deliver(KXmodel m, const Sym &r) {
  InstructionList *il = m->pInstructList;
  if (inl_grow_work(&il->evVarListHead, 1) || inl_grow_work(&il->evLevelLink, 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  // Both heads are emptied before a node is taken, so the cleanup in execute() finds valid lists
  // wherever this function stops.
  il->evVarListHead.pData[0] = -1;
  il->evLevelLink.pData[0] = -1;

  std::set<int> vars;
  collect_vars(r, vars);
  // The variables of degree-two terms count as nonlinear here as well, although the terms
  // themselves are known exactly.
  std::set<int> marked(r.nl);
  for (const auto &t : r.quad) {
    marked.insert(t.first.first);
    marked.insert(t.first.second);
  }
  // The linear-term list: every variable once, decreasing.
  int head = -1, tail = -1;
  // Walked backwards because readers rely on decreasing indices: der_function_hessian_pattern()
  // derives its positions from that order.
  for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
    const int v = *it;
    const bool nonlinear = marked.count(v) > 0;
    auto lin = r.lin.find(v);
    // A nonlinear variable gets 1.0 even if it also has a linear term. For 4*x1 + x2*x3 the nodes
    // are 3 and 2 with coefficient 1 and mark 1, then 1 with coefficient 4 and mark 0.
    const double coef = nonlinear ? 1.0 : (lin != r.lin.end() ? lin->second : 0.0);
    int node = -1;
    if (take_node(il, &node)) return KXERR_NOT_ENOUGH_MEMORY;
    il->evNodeVar.pData[node] = v;
    il->evNodeCoef.pData[node] = coef;
    il->evNodeAux.pData[node] = nonlinear ? 1 : 0;
    // Each node is linked as soon as it is filled, so a failure on the next one leaves a list that
    // can be freed whole from its head.
    if (tail < 0)
      il->evVarListHead.pData[0] = head = node;
    else
      il->evNodeNext.pData[tail] = node;
    tail = node;
  }

  // The quadratic-term list of a degree-two polynomial: row v holds the terms with x_v
  // (partners v and below), row -1 the linear terms and the constant.
  const bool quadCheck = m->pNlpOptions && m->pNlpOptions->nQuadChk != 0;
  // The quadratic list then stays at -1, which der_quadratic_check() takes as "not quadratic".
  if (!quadCheck || r.quad.empty() || !r.nl.empty()) return 0;
  // Decreasing keys put row -1 last. For 2*x3*x3 + 5*x3*x1 + 4*x1 + 7, row 3 holds (3, 2) and (1,
  // 5), and row -1 holds (1, 4) and (-1, 7).
  std::map<int, std::vector<std::pair<int, double>>, std::greater<int>> rows;
  for (auto it = r.quad.rbegin(); it != r.quad.rend(); ++it)
    rows[it->first.first].emplace_back(it->first.second, it->second);
  auto &constRow = rows[-1];
  for (auto it = r.lin.rbegin(); it != r.lin.rend(); ++it) constRow.emplace_back(it->first, it->second);
  if (r.c != 0.0) constRow.emplace_back(-1, r.c);
  int qTail = -1;
  for (const auto &row : rows) {
    // rows[-1] exists even without linear terms or a constant; an empty row gets no node.
    if (row.second.empty()) continue;
    int partners = -1;
    if (make_list(il, row.second, 0, &partners)) return KXERR_NOT_ENOUGH_MEMORY;
    int node = -1;
    if (take_node(il, &node)) {
      // The partners are not yet reachable from the level's list, so the caller's cleanup would
      // miss them.
      ev_free_node_list(partners, &il->nFreeHead, il->evNodeNext.pData);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    il->evNodeVar.pData[node] = row.first;
    il->evNodeCoef.pData[node] = 1.0;
    il->evNodeAux.pData[node] = partners;
    if (qTail < 0)
      il->evLevelLink.pData[0] = node;
    else
      il->evNodeNext.pData[qTail] = node;
    qTail = node;
  }
  return 0;
}

// An index from 0 up takes its code range from the block and ignores first and last. Index -1 runs
// the words first to last, which are checked against the code in use.
int execute(KXmodel m, int mode, int set, int index, int first, int last, double *value) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = m->pInstructList;
  if (!m->nInstructLoaded || !il) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (set < 0 || set > 1) return KXERR_ERROR_IN_INPUT;
  const CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  if (!b || index < -1 || index >= b->nFuncs) return KXERR_ERROR_IN_INPUT;
  int begin = first, end = last;
  if (index >= 0) {
    begin = b->paiBegin[index];
    end = b->paiEnd[index];
  } else if (first > last || first < 0 || last > b->nCodeUsed) {
    return KXERR_ERROR_IN_INPUT;
  }
  if (mode != EV_MODE_SYMBOLIC) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  if (end > begin && !b->paiCode) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

  Sym r;
  SymbolicPass pass(m, b->paiCode, begin, end);
  int rc = pass.run(&r);
  if (rc) return rc;
  // A string or an illegal combination may occur on the way, but the function's own result has to
  // be a number.
  if (r.kind != 0) return KXERR_ILLEGAL_STRING_OPERATION;
  // The constant of a linear or quadratic function must be known.
  if (!r.exact && r.nl.empty()) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  rc = deliver(m, r);
  if (rc) {
    // The capacity is tested because deliver() can fail while growing the arrays, before there is
    // a level 0 to read.
    ev_free_node_list(il->evVarListHead.nCap > 0 ? il->evVarListHead.pData[0] : -1,
                      &il->nFreeHead, il->evNodeNext.pData);
    if (il->evVarListHead.nCap > 0) il->evVarListHead.pData[0] = -1;
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
    return rc;
  }
  // With nonlinear variables this is only the constant gathered outside the general operators,
  // whose results count as 0.
  if (value) *value = r.c;
  return 0;
}

}  // namespace

int KXexecuteInstruct(KXmodel model, int mode, int set, int index, int, int first, int last,
                      const double *, const double *, const double *, double *value, double *,
                      double *, double *) {
  // The maps, sets and vectors of the pass report a lack of memory by throwing; it is turned into
  // a return code here, so no such exception reaches the caller.
  try {
    return execute(model, mode, set, index, first, last, value);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Both report success without touching the model, as nothing in the symbolic pass uses derivative
// arrays.
int der_size_hessian_arrays(KXmodel) { return 0; }
int der_size_jacobian_arrays(KXmodel) { return 0; }

namespace {
// The member pointer picks which counter of the instruction list goes up. Without a model or a
// list nothing is counted.
void count_call(KXmodel m, int InstructionList::*counter) {
  if (m && m->pInstructList) ++(m->pInstructList->*counter);
}
}  // namespace

// The call is counted before it is refused, so nFunEvals counts requests and not finished
// evaluations. The two callbacks below do the same with their own counters.
int ev_funcalc_callback(KXmodel model, void *, int, double *, int, double, double *, void *) {
  count_call(model, &InstructionList::nFunEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int ev_gradcalc_callback(KXmodel model, void *, int, double *, double *, double *, int, int, int *,
                         double *) {
  count_call(model, &InstructionList::nDevEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int ev_hessian_callback(KXmodel model, void *, int, double *, double *, double *, double *, int,
                        int, int *, double *) {
  count_call(model, &InstructionList::nHesEvals);
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
