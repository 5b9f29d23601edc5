// The factoring reformulation of one function: common factors are taken out of
// the two terms of a sum or difference (c·A + c·B becomes c·(A + B)), walking the code
// from its innermost sums outward; a whole power of an expression with a variable
// counts as that many factors; the terms of every sum are then regrouped so that those
// sharing the most frequent lone variable stand first, and the factoring runs again
// while the regrouping moves terms.  The checking form reports whether a function has
// a pair to factor or a sum in which one variable is a lone factor of two terms.
#include "nlp/reform/factor.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/terms.h"

namespace {

constexpr int kSyntax = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr int kLongest = 8000;
constexpr int kPollWords = 100;
// Whole powers up to this exponent count as repeated factors.
constexpr int kLargestSplitPower = 64;
// Regroup-and-factor rounds of one call; each round that moves terms is followed by
// another, so the rounds are bounded.
constexpr int kMostRounds = 50;
// A round that leaves a sum of more terms than this, in which no variable is a lone
// factor of more than kFewShared terms, ends the regrouping: further rounds over such
// long sums cost much and rarely find anything.
constexpr int kLongSum = 200;
constexpr int kFewShared = 2;

// One node of the expression: its own instruction words [from, to) in the source (none
// for a built product or number) and its operands.
struct Node {
  int from = 0, to = 0;
  int built = 0;  // 0 source words, EP_MULTIPLY / EP_PLUS / EP_MINUS built, or a number
  int number = 0;
  int start = 0;  // the first word of the subtree
  bool whole = false;  // a power whose exponent has no variable and evaluates to a
  int exponent = 0;    // whole number from 1 to the split limit: that number
  std::vector<int> kids;
};

struct Tree {
  const int *code;
  NumberTable *numbers;
  const double *constants;
  std::vector<Node> nodes;
  bool apply;  // false while checking: the number table stays as it is
  // State of one regrouping round: the most terms of a sum, the most terms sharing a
  // lone variable, and whether the polynomial rewrite took a run of terms.
  int largestTerms = 0;
  int largestShared = 0;
  bool polynomial = false;
  LinWordBuffer work{};  // the polynomial rewrite's output words
  int op(int n) const { return nodes[n].built ? nodes[n].built : code[nodes[n].from]; }
  int add(Node n) {
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }
};

bool is_push(int w) {
  return w == EP_PI || w == EP_FALSE || w == EP_TRUE || w == EP_PUSH_NUM || w == EP_PUSH_VAR ||
         w == EP_PUSH_STR || w == EP_PUSH_SVAR;
}

bool refused(int w) {
  return w == EP_VPUSH_NUM || w == EP_VPUSH_VAR || w == EP_VPUSH_STR || w == EP_TRUNC ||
         w == EP_ROUND || w == EP_ROUNDUP || w == EP_ROUNDDOWN || w == EP_LSQ || w < 0 ||
         (w >= 1 && w <= 1000) || w == 1099 || w > 1166;
}

bool counted(int w) {
  switch (w) {
    case EP_USER: case EP_SUM: case EP_AVG: case EP_MIN: case EP_MAX: case EP_NPV:
    case EP_VAND: case EP_VOR: case EP_MULTINV: case EP_MLTNMINV: case EP_VMULT: return true;
    default: return false;
  }
}

// Polls the model's callback: 0 go on, or the time-limit or interrupt code.
int poll(KXmodel model) {
  const double limit = model->pdTimeLimit ? *model->pdTimeLimit : -1.0;
  return gop_poll_callback(model, model->tsStart, limit);
}

// Builds the tree of [from, to), polling the callback every 100 words; 0, 2067, the
// poll's code, or the root in *root.
int parse(KXmodel model, Tree &t, int from, int to, int *root) {
  std::vector<int> stack;
  int nextPoll = from + kPollWords;
  for (int p = from; p < to;) {
    if (p >= nextPoll) {
      if (int rc = poll(model)) return rc;
      nextPoll = p + kPollWords;
    }
    const int w = t.code[p];
    const int len = std::max(1, lin_instruction_length(t.code, p));
    if (w == EP_NO_OP || w == EP_POSATE || w == EP_USRCOD) {
      p += w == EP_USRCOD ? 2 : 1;
      continue;
    }
    if (refused(w)) return kSyntax;
    Node n;
    n.from = p;
    n.start = p;
    n.to = p + len;
    if (!is_push(w)) {
      long long k = w == EP_NEGATE ? 1 : inl_operator_pops(w);
      if (counted(w)) k = p + 1 < to ? t.code[p + 1] : -1;
      if (w == EP_SUMIF || w == EP_VLOOKUP) k = p + 1 < to ? 2LL * t.code[p + 1] + 1 : -1;
      if (w == EP_SUMPROD) k = p + 2 < to ? 1LL * t.code[p + 1] * t.code[p + 2] : -1;
      if (k < 1 || k > static_cast<long long>(stack.size())) return kSyntax;
      n.kids.assign(stack.end() - k, stack.end());
      n.start = t.nodes[n.kids[0]].start;
      stack.resize(stack.size() - k);
    }
    stack.push_back(t.add(std::move(n)));
    p += len;
  }
  if (stack.size() != 1) return kSyntax;
  *root = stack[0];
  return 0;
}

// A product form: sign and factors (products and negations flattened).
struct Product {
  bool minus = false;
  std::vector<int> factors;
};

bool has_var(const Tree &t, int n) {
  const Node &x = t.nodes[n];
  if (!x.built && t.code[x.from] == EP_PUSH_VAR) return true;
  for (int k : x.kids)
    if (has_var(t, k)) return true;
  return false;
}

// The exponent of a whole power b^k of an expression b holding a variable, with k a
// number from 1 to the split limit; 0 for anything else.
int split_power(const Tree &t, int n) { return t.nodes[n].whole ? t.nodes[n].exponent : 0; }

// Marks the powers b^e whose base holds a variable and whose exponent, free of
// variables, evaluates to a whole number from 1 to the split limit.  The exponent's
// words are evaluated at the end of the row block, which is cut back afterwards; an
// exponent that cannot be evaluated leaves its power as it is.
int mark_whole_powers(KXmodel model, Tree &t) {
  InstructionList *il = model->pInstructList;
  CodeBlock *rows = il->pRows;
  for (size_t n = 0; n < t.nodes.size(); ++n) {
    Node &x = t.nodes[n];
    if (x.built || t.code[x.from] != EP_POWER || x.kids.size() != 2) continue;
    const int e = x.kids[1];
    if (!has_var(t, x.kids[0]) || has_var(t, e)) continue;
    double c = 0.0;
    const Node &ex = t.nodes[e];
    if (ex.kids.empty() && t.code[ex.from] == EP_PUSH_NUM) {
      c = lin_operand_value(t.numbers, t.constants, t.code[ex.from + 1]);
    } else {
      const int used = rows->nCodeUsed;
      for (int q = ex.start; q < ex.to; ++q)
        if (lin_emit_word(rows, t.code[q])) {
          rows->nCodeUsed = used;
          return KXERR_NOT_ENOUGH_MEMORY;
        }
      const int loaded = model->nInstructLoaded;
      model->nInstructLoaded = 1;
      const int rc = KXexecuteInstruct(model, 1, 1, -1, -1, used, rows->nCodeUsed,
                                       il->pVars ? il->pVars->padStart : nullptr, nullptr,
                                       nullptr, &c, nullptr, nullptr, nullptr);
      model->nInstructLoaded = loaded;
      rows->nCodeUsed = used;
      if (rc) continue;
    }
    double whole = 0.0;
    if (std::isfinite(c) && std::modf(c, &whole) == 0.0 && whole >= 1.0 &&
        whole <= kLargestSplitPower) {
      x.whole = true;
      x.exponent = static_cast<int>(whole);
    }
  }
  return 0;
}

void flatten(const Tree &t, int n, Product *out) {
  const int w = t.op(n);
  if (const int k = split_power(t, n)) {
    // b^k is k factors b, so that a common b can come out of it.
    for (int q = 0; q < k; ++q) flatten(t, t.nodes[n].kids[0], out);
  } else if (w == EP_MULTIPLY) {
    flatten(t, t.nodes[n].kids[0], out);
    flatten(t, t.nodes[n].kids[1], out);
  } else if (w == EP_NEGATE) {
    out->minus = !out->minus;
    flatten(t, t.nodes[n].kids[0], out);
  } else {
    out->factors.push_back(n);
  }
}

// Two subtrees that read alike: the same operators with the same operand words, number
// pushes compared by value; *vars counts the variable pushes met.
bool alike(const Tree &t, int a, int b, int *vars) {
  const Node &x = t.nodes[a], &y = t.nodes[b];
  if (x.built || y.built || x.kids.size() != y.kids.size() || x.to - x.from != y.to - y.from)
    return false;
  const int w = t.code[x.from];
  if (w != t.code[y.from]) return false;
  if (w == EP_PUSH_NUM) {
    return lin_operand_value(t.numbers, t.constants, t.code[x.from + 1]) ==
           lin_operand_value(t.numbers, t.constants, t.code[y.from + 1]);
  }
  if (w == EP_PUSH_VAR) ++*vars;
  for (int q = 1; q < x.to - x.from; ++q)
    if (t.code[x.from + q] != t.code[y.from + q]) return false;
  for (size_t k = 0; k < x.kids.size(); ++k)
    if (!alike(t, x.kids[k], y.kids[k], vars)) return false;
  return true;
}

// A factor common to both terms: a lone variable push, PI, FALSE or TRUE, or a longer
// factor that reads alike and holds a variable (number pushes alone are never common).
bool same_lone(const Tree &t, int a, int b) {
  const Node &x = t.nodes[a];
  if (x.built) return false;
  const int w = t.code[x.from];
  if (x.kids.empty() && (w == EP_PI || w == EP_FALSE || w == EP_TRUE))
    return !t.nodes[b].built && t.code[t.nodes[b].from] == w;
  int vars = 0;
  return alike(t, a, b, &vars) && vars > 0;
}

bool is_sum(const Tree &t, int n) { return t.op(n) == EP_PLUS || t.op(n) == EP_MINUS; }

bool is_zero(const Tree &t, const Product &p) {
  if (p.factors.size() != 1) return false;
  const Node &n = t.nodes[p.factors[0]];
  if (n.built) return n.built == EP_PUSH_NUM && n.number == -8;
  if (t.code[n.from] != EP_PUSH_NUM) return false;
  const int k = t.code[n.from + 1];
  return k == -8 || (k >= 0 && lin_operand_value(t.numbers, t.constants, k) == 0.0);
}

int number(Tree &t, int k) {
  Node n;
  n.built = EP_PUSH_NUM;
  n.number = k;
  return t.add(std::move(n));
}

int binary(Tree &t, int op, int a, int b) {
  Node n;
  n.built = op;
  n.kids = {a, b};
  return t.add(std::move(n));
}

// The variable a factor pushes alone, or -1.
int lone_var(const Tree &t, int n) {
  const Node &x = t.nodes[n];
  return !x.built && t.code[x.from] == EP_PUSH_VAR ? t.code[x.from + 1] : -1;
}

bool same_lone(const Tree &t, int a, int b);

// The product of the factors (1 when none), times -1 for a minus sign.  A run of m >= 2
// pushes of one variable, or of one expression with a variable, is written once and
// squared (m = 2) or raised to m.
int product_of(Tree &t, const std::vector<int> &factors, bool minus) {
  if (factors.empty()) return number(t, minus ? -7 : -6);
  int n = -1;
  for (size_t k = 0; k < factors.size();) {
    const bool foldable = lone_var(t, factors[k]) >= 0 || has_var(t, factors[k]);
    size_t m = 1;
    while (foldable && k + m < factors.size() && same_lone(t, factors[k], factors[k + m])) ++m;
    int f = factors[k];
    if (m == 2) {
      Node sq;
      sq.built = EP_SQR;
      sq.kids = {f};
      f = t.add(std::move(sq));
    } else if (m > 2) {
      int index = -6;
      if (t.apply && lin_add_number(t.numbers, static_cast<double>(m), &index)) throw std::bad_alloc();
      f = binary(t, EP_POWER, f, number(t, index));
    }
    n = n < 0 ? f : binary(t, EP_MULTIPLY, n, f);
    k += m;
  }
  return minus ? binary(t, EP_MULTIPLY, n, number(t, -7)) : n;
}

// Takes the common lone factors out of the sum or difference n; the new node, or n.
int factor_pair(Tree &t, int n, bool *factored) {
  const int op = t.op(n);
  Product L, R;
  flatten(t, t.nodes[n].kids[0], &L);
  flatten(t, t.nodes[n].kids[1], &R);
  if (is_zero(t, L) || is_zero(t, R)) return n;
  for (int f : L.factors)
    if (is_sum(t, f)) return n;
  for (int f : R.factors)
    if (is_sum(t, f)) return n;
  std::vector<int> common, left, right = R.factors;
  for (int f : L.factors) {
    auto it = std::find_if(right.begin(), right.end(), [&](int g) { return same_lone(t, f, g); });
    if (it == right.end()) {
      left.push_back(f);
      continue;
    }
    common.push_back(f);
    right.erase(it);
  }
  if (common.empty()) return n;
  *factored = true;
  const int inner = binary(t, op, product_of(t, left, L.minus), product_of(t, right, R.minus));
  return binary(t, EP_MULTIPLY, product_of(t, common, false), inner);
}

// Rewrites the subtree of n bottom up; the new root.
int rewrite(Tree &t, int n, bool *factored) {
  for (size_t k = 0; k < t.nodes[n].kids.size(); ++k) {
    const int kid = rewrite(t, t.nodes[n].kids[k], factored);
    t.nodes[n].kids[k] = kid;
  }
  return is_sum(t, n) ? factor_pair(t, n, factored) : n;
}

// The terms of the sum rooted at n (sums and differences flattened).
void terms(const Tree &t, int n, std::vector<int> *out) {
  if (is_sum(t, n)) {
    terms(t, t.nodes[n].kids[0], out);
    terms(t, t.nodes[n].kids[1], out);
  } else {
    out->push_back(n);
  }
}

// The variables that stand alone as factors of the term (x^k with a whole k >= 0
// counting as x).
void lone_vars(const Tree &t, int n, std::vector<int> *vars) {
  Product p;
  flatten(t, n, &p);
  for (int f : p.factors) {
    const Node &x = t.nodes[f];
    if (x.built) continue;
    int v = -1;
    if (t.code[x.from] == EP_PUSH_VAR) v = t.code[x.from + 1];
    if (t.code[x.from] == EP_POWER && x.kids.size() == 2) {
      const Node &b = t.nodes[x.kids[0]], &e = t.nodes[x.kids[1]];
      if (!b.built && !e.built && t.code[b.from] == EP_PUSH_VAR && t.code[e.from] == EP_PUSH_NUM) {
        const double c = lin_operand_value(t.numbers, t.constants, t.code[e.from + 1]);
        if (c >= 0.0 && c == static_cast<double>(static_cast<long long>(c))) v = t.code[b.from + 1];
      }
    }
    if (v >= 0 && std::find(vars->begin(), vars->end(), v) == vars->end()) vars->push_back(v);
  }
}

// A sum somewhere in the tree in which one variable is a lone factor of two terms.
bool shares_variable(const Tree &t, int n, bool top) {
  const Node &x = t.nodes[n];
  if (top && is_sum(t, n)) {
    std::vector<int> ts, seen;
    terms(t, n, &ts);
    for (int term : ts) {
      std::vector<int> vars;
      lone_vars(t, term, &vars);
      for (int v : vars) {
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) return true;
        seen.push_back(v);
      }
    }
    for (int term : ts)
      if (shares_variable(t, term, true)) return true;
    return false;
  }
  for (int k : x.kids)
    if (shares_variable(t, k, !is_sum(t, n))) return true;
  return false;
}

struct Signed {
  int node;
  bool minus;
};

void signed_terms(const Tree &t, int n, bool minus, std::vector<Signed> *out) {
  if (is_sum(t, n)) {
    signed_terms(t, t.nodes[n].kids[0], minus, out);
    signed_terms(t, t.nodes[n].kids[1], t.op(n) == EP_MINUS ? !minus : minus, out);
  } else {
    out->push_back({n, minus});
  }
}

// Regroups the terms of every sum below n: the terms in which the variable shared by
// most terms (at least two; the lowest index on ties) is a lone factor move to the
// front, the others keep their order.  *moved is set when a sum's order changed; the
// new root.
int group(Tree &t, int n, bool *moved) {
  if (!is_sum(t, n)) {
    for (size_t k = 0; k < t.nodes[n].kids.size(); ++k) {
      const int kid = group(t, t.nodes[n].kids[k], moved);
      t.nodes[n].kids[k] = kid;
    }
    return n;
  }
  std::vector<Signed> ts;
  signed_terms(t, n, false, &ts);
  bool rebuilt = false;
  std::vector<std::vector<int>> vars(ts.size());
  std::vector<int> seen, count;
  for (size_t k = 0; k < ts.size(); ++k) {
    const int g = group(t, ts[k].node, moved);
    rebuilt = rebuilt || g != ts[k].node;
    ts[k].node = g;
    lone_vars(t, g, &vars[k]);
    for (int v : vars[k]) {
      const size_t at = std::find(seen.begin(), seen.end(), v) - seen.begin();
      if (at == seen.size()) {
        seen.push_back(v);
        count.push_back(0);
      }
      ++count[at];
    }
  }
  t.largestTerms = std::max(t.largestTerms, static_cast<int>(ts.size()));
  // The sum's leading run of terms is offered to the polynomial rewrite.  The tree
  // keeps the run's terms either way, so its value does not change.
  int found = 0, next = 0;
  const int rc = lin_rewrite_polynomial_run(0, &t.work, nullptr, 0, static_cast<int>(ts.size()),
                                            t.numbers, t.constants, &found, &next);
  if (rc == KXERR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
  if (rc == 0 && found) t.polynomial = true;
  int best = -1, most = 1;
  for (size_t k = 0; k < seen.size(); ++k)
    if (count[k] > most || (count[k] == most && most >= 2 && seen[k] < best)) {
      best = seen[k];
      most = count[k];
    }
  if (best >= 0) t.largestShared = std::max(t.largestShared, most);
  if (best >= 0) {
    std::vector<Signed> front, back;
    for (size_t k = 0; k < ts.size(); ++k) {
      const bool holds = std::find(vars[k].begin(), vars[k].end(), best) != vars[k].end();
      (holds ? front : back).push_back(ts[k]);
    }
    front.insert(front.end(), back.begin(), back.end());
    bool reordered = false;
    for (size_t k = 0; k < ts.size(); ++k) reordered = reordered || front[k].node != ts[k].node;
    if (reordered) *moved = rebuilt = true;
    ts.swap(front);
  }
  if (!rebuilt) return n;
  int root = ts[0].node;
  if (ts[0].minus) {
    Node neg;
    neg.built = EP_NEGATE;
    neg.kids = {root};
    root = t.add(std::move(neg));
  }
  for (size_t k = 1; k < ts.size(); ++k)
    root = binary(t, ts[k].minus ? EP_MINUS : EP_PLUS, root, ts[k].node);
  return root;
}

int emit(const Tree &t, int n, CodeBlock *b) {
  const Node &x = t.nodes[n];
  for (int k : x.kids)
    if (int rc = emit(t, k, b)) return rc;
  if (x.built == EP_PUSH_NUM) return lin_emit(b, EP_PUSH_NUM, x.number);
  if (x.built) return lin_emit(b, x.built, 0);
  for (int q = x.from; q < x.to; ++q)
    if (lin_emit_word(b, t.code[q])) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

}  // namespace

void lin_reform_finish_marks(CodeBlock *b, int index, int factored, int polynomial) {
  if (!b || !b->panMark || index < 0 || index >= b->nFuncs || factored || !polynomial) return;
  b->panMark[index] &= ~2;
  const int c = b->panLink ? b->panLink[index] : 0;
  // Link c names function c - 2; a link of 1 names none.
  if (c >= 2 && c - 2 < b->nFuncs) b->panMark[c - 2] |= 2;
}

int lin_reform_function(KXmodel model, int set, int index, int mode, int *changed) {
  if (changed) *changed = 0;
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  if (!b || index < 0 || index >= b->nFuncs) return KXERR_INTERNAL_ERROR;
  const int from = b->paiBegin[index], to = b->paiEnd[index];
  if (to - from > kLongest || to <= from) return 0;
  try {
    // The source words are copied (emitting may move the block's code); positions in the
    // tree count from the function's first word.
    const std::vector<int> words(b->paiCode + from, b->paiCode + to);
    Tree t{words.data(), il->pNumbers, il->padConstants, {}, mode != 1};
    struct FreeWork {
      LinWordBuffer *w;
      ~FreeWork() { lin_buffer_free(w); }
    } freeWork{&t.work};
    int root = 0;
    if (int rc = parse(model, t, 0, to - from, &root)) return rc;
    if (int rc = mark_whole_powers(model, t)) return rc;
    bool factored = false;
    root = rewrite(t, root, &factored);
    // Regroup the sums and factor again while the regrouping moves terms.
    for (int round = 0; mode != 1 && round < kMostRounds; ++round) {
      if (int rc = poll(model)) return rc;
      bool moved = false;
      t.largestTerms = t.largestShared = 0;
      root = group(t, root, &moved);
      if (!moved) break;
      root = rewrite(t, root, &factored);
      if (t.largestTerms > kLongSum && t.largestShared <= kFewShared) break;
    }
    if (mode == 1) {
      if (changed) *changed = factored || shares_variable(t, root, true) ? 1 : 0;
      return 0;
    }
    if (changed) *changed = factored ? 1 : 0;
    lin_reform_finish_marks(b, index, factored, t.polynomial);
    if (!factored) return 0;
    const int begin = b->nCodeUsed;
    if (int rc = emit(t, root, b)) return rc;
    lin_blank_code_range(b, b->paiBegin[index], b->paiEnd[index]);
    b->paiBegin[index] = begin;
    b->paiEnd[index] = b->nCodeUsed;
    b->panLength[index] = b->nCodeUsed - begin;
    if (b->nFuncs < b->nCap) b->paiBegin[b->nFuncs] = b->nCodeUsed;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int lin_reform_model_internal(KXmodel model, int *changed) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  if (!il || !model->nInstructLoaded || !il->pObjectives || !il->pRows)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  int any = 0, rc = 0;
  for (int set = 0; set < 2 && !rc; ++set) {
    CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
    for (int i = 0; i < b->nFuncs && !rc; ++i) {
      if (!b->panMark) break;
      b->panMark[i] &= ~4;
      if (!b->panNonlinear || !b->panNonlinear[i]) continue;
      int found = 0;
      rc = lin_reform_function(model, set, i, 1, &found);
      if (!rc && found) {
        b->panMark[i] |= 4;
        any = 1;
      }
    }
  }
  if (changed) *changed = any;
  return rc;
}
