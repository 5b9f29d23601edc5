// The vector and lookup operators SUMPROD, SUMIF, VLOOKUP and VMULT: fixed sequences
// of the product, comparison, IF and sum steps on chosen stack levels.
//
// Reverse derivative work records one tape node over all operands of SUMPROD, SUMIF
// and VLOOKUP, with the partials the forward method forms through the same steps: the
// steps themselves run as value work there, because their own nodes would not keep the
// postfix order the sweep reads.  Moves of intermediate results carry every item of a
// level, its Taylor vector and position list included.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// In reverse work: the operands' tape links are kept and the steps run as value work;
// finish() appends the node of all operands.
class ReverseNode {
 public:
  ReverseNode(EvalCall &c, int f, int count) : c_(c), f_(f), count_(count), active_(c.reverse()) {
    if (!active_) return;
    links_.assign(c.link() + f, c.link() + f + count);
    partials_.assign(static_cast<size_t>(count), 0.0);
    c_.work = EV_WORK_VALUE;
  }
  ~ReverseNode() {
    if (active_) c_.work = EV_WORK_DERIVATIVE;
  }
  bool active() const { return active_; }
  std::vector<double> &partials() { return partials_; }
  int finish() {
    if (!active_) return 0;
    c_.work = EV_WORK_DERIVATIVE;
    active_ = false;
    std::copy(links_.begin(), links_.end(), c_.link() + f_);
    std::vector<int> levels(static_cast<size_t>(count_));
    for (int k = 0; k < count_; ++k) levels[k] = f_ + k;
    return ev_tape_node(c_, count_, levels.data(), partials_.data(), f_);
  }

 private:
  EvalCall &c_;
  int f_, count_;
  bool active_;
  std::vector<int> links_;
  std::vector<double> partials_;
};

bool lists(const EvalCall &c) { return c.symbolic() || c.taylor(); }

// Moves everything level `from` carries to level `to`; from is left without lists.
int move_level(EvalCall &c, int from, int to) {
  if (c.work != EV_WORK_NONE) {
    c.val()[to] = c.val()[from];
    c.fault()[to] = c.fault()[from];
    c.kind()[to] = c.kind()[from];
  }
  if (c.forward()) c.der()[to] = c.der()[from];
  if (c.interval) {
    c.lower()[to] = c.lower()[from];
    c.upper()[to] = c.upper()[from];
  }
  if (c.symbolic()) {
    ev_release_list(c, to);
    ev_free_quadratic_list(&c.link()[to], c.il);
    c.vlist()[to] = c.vlist()[from];
    c.link()[to] = c.link()[from];
    c.vlist()[from] = -1;
    c.link()[from] = -1;
  }
  if (c.taylor()) return ev_taylor_move(c, from, to);
  return 0;
}

// Level f gets a fresh copy of the list `head` (symbolic and Taylor work).
int fresh_copy(EvalCall &c, int f, int head) {
  if (!lists(c)) return 0;
  ev_release_list(c, f);
  return ev_copy_var_list(c.il, head, &c.vlist()[f]);
}

// The words of SUMIF and VLOOKUP: n, and for VLOOKUP the match mode.
int lookup_words(EvalCall &c, int words, long long *n, int *mode) {
  if (c.pos + words >= c.end) return kBad;
  *n = c.code[c.pos + 1];
  if (*n < 1 || 2 * *n > c.top) return kBad;
  if (words == 2) {
    *mode = c.code[c.pos + 2];
    if (*mode != 0 && *mode != 1) return kBad;
  }
  c.pos += words;
  return 0;
}

}  // namespace

int ev_op_vmult(EvalCall &c, int) {
  long long n = 0;
  if (ev_count_word(c, &n) || n < 1 || n - 1 > c.top) return kBad;
  ++c.pos;
  for (long long k = 1; k < n; ++k) {
    const int i = --c.top;
    if (int rc = ev_op_multiply(c, i, i + 1)) return rc;
  }
  return 0;
}

int ev_op_sumprod(EvalCall &c, int) {
  if (c.pos + 2 >= c.end) return kBad;
  const long long L = c.code[c.pos + 1], V = c.code[c.pos + 2];
  if (L < 1 || V < 1 || L * V - 1 > c.top) return kBad;
  c.pos += 2;
  const int len = static_cast<int>(L), vecs = static_cast<int>(V);
  const int f = c.top - len * vecs + 1;
  ReverseNode node(c, f, len * vecs);
  if (node.active()) {
    // The partial by element i of vector v: the product of the other vectors' elements.
    std::vector<double> &p = node.partials();
    const double *val = c.val();
    for (int i = 0; i < len; ++i) {
      double before = 1.0;
      for (int v = 0; v < vecs; ++v) {
        p[v * len + i] = before;
        before *= val[f + v * len + i];
      }
      double after = 1.0;
      for (int v = vecs - 1; v >= 0; --v) {
        p[v * len + i] *= after;
        after *= val[f + v * len + i];
      }
    }
  }
  c.top = f;
  for (int i = 0; i < len; ++i)
    for (int v = 1; v < vecs; ++v)
      if (int rc = ev_op_multiply(c, f + i, f + v * len + i)) return rc;
  c.top = f + len - 1;
  if (int rc = ev_op_sum(c, len)) return rc;
  return node.finish();
}

int ev_op_sumif(EvalCall &c, int) {
  long long words = 0;
  int unused = 0;
  if (lookup_words(c, 1, &words, &unused)) return kBad;
  const int n = static_cast<int>(words), f = c.top - 2 * n;
  ReverseNode node(c, f, 2 * n + 1);
  if (node.active()) {
    std::vector<double> &p = node.partials();
    const double *val = c.val(), q = val[f], zero = ev_zero(c);
    for (int k = 0; k < n; ++k) {
      const double r = val[f + 1 + k], s = val[f + n + 1 + k];
      double pr = 0.0, pq = 0.0;
      ev_cmp_partials(EP_EQUAL, r, q, &pr, &pq);
      p[1 + k] = pr * s;
      p[n + 1 + k] = ev_cmp_value(EP_EQUAL, r, q, zero);
      p[0] += pq * s;
    }
  }
  c.top = f;
  // Each comparison consumes the criterion's list: it gets a fresh copy every time.
  const int criterion = lists(c) ? c.vlist()[f] : -1;
  if (lists(c)) c.vlist()[f] = -1;
  int rc = 0;
  for (int k = 0; k < n && !rc; ++k) {
    rc = fresh_copy(c, f, criterion);
    if (!rc) rc = ev_op_equal(c, f + 1 + k, f);
    if (lists(c)) ev_release_list(c, f);
  }
  if (lists(c)) ev_free_node_list(criterion, &c.il->nFreeHead, c.il->evNodeNext.pData);
  if (rc) return rc;
  for (int k = 0; k < n; ++k)
    if (int r2 = ev_op_multiply(c, f + 1 + k, f + n + 1 + k)) return r2;
  c.top = f + n;
  if (int r2 = ev_op_sum(c, n)) return r2;
  c.top = f;
  if (int r2 = move_level(c, f + 1, f)) return r2;
  return node.finish();
}

namespace {

// Where the branches of VLOOKUP's iteration k lie: an operand index (0 .. 2n), -1 for
// the default and -2 for the previous iteration's result.
struct Branches {
  int then, other;
};

Branches branches(bool exact, int n, int k) {
  if (exact) return {n + 1 + k, k == n - 1 ? -1 : -2};
  return {k == 0 ? -1 : n + k, k == n - 1 ? 2 * n : -2};
}

// The partials of VLOOKUP by its operands, through the comparisons and selections in
// the order the forward method forms them.
void lookup_partials(const EvalCall &c, int f, int n, bool exact, std::vector<double> *p) {
  const double *val = c.val();
  const int code = exact ? EP_EQUAL : EP_LTHAN;
  const double key = val[f], zero = ev_zero(c), D = 1e30;
  std::vector<double> cond(n), pc(n), pk(n), pkk(n), result(n + 1, 0.0);
  auto value_of = [&](int where, int k) {
    return where >= 0 ? val[f + where] : (where == -1 ? D : result[k + 1]);
  };
  for (int k = n - 1; k >= 0; --k) {
    const Branches b = branches(exact, n, k);
    const double kk = val[f + 1 + k], t = value_of(b.then, k), e = value_of(b.other, k);
    cond[k] = ev_cmp_value(code, key, kk, zero);
    ev_cmp_partials(code, key, kk, &pk[k], &pkk[k]);
    pc[k] = ev_if_condition_partial(cond[k], t, e);
    result[k] = std::fabs(cond[k]) == 0.0 ? e : t;
  }
  double adj = 1.0;
  for (int k = 0; k < n; ++k) {
    const Branches b = branches(exact, n, k);
    const double ac = adj * pc[k];
    (*p)[0] += ac * pk[k];
    (*p)[1 + k] += ac * pkk[k];
    if (b.then >= 0) (*p)[b.then] += adj * cond[k];
    const double toElse = adj * (1.0 - cond[k]);
    if (b.other >= 0) (*p)[b.other] += toElse;
    adj = b.other == -2 ? toElse : 0.0;
  }
}

}  // namespace

int ev_op_vlookup(EvalCall &c, int) {
  long long words = 0;
  int mode = 0;
  if (lookup_words(c, 2, &words, &mode)) return kBad;
  const int n = static_cast<int>(words), f = c.top - 2 * n;
  const bool exact = mode == 0;
  ReverseNode node(c, f, 2 * n + 1);
  if (node.active()) lookup_partials(c, f, n, exact, &node.partials());
  // The default result, a fault where only values count.
  if (int rc = ev_push_constant(c, 1e30, 0, c.point() && !c.interval ? 1 : 0)) return rc;
  const int D = c.top, scratch = D + 1;
  c.top = f;
  // The key as it stands, put back on level f before every iteration.
  double kv = 0.0, kd = 0.0, klo = 0.0, kup = 0.0;
  int kf = 0, kk = 0;
  if (c.work != EV_WORK_NONE) kv = c.val()[f], kf = c.fault()[f], kk = c.kind()[f];
  if (c.forward()) kd = c.der()[f];
  if (c.interval) klo = c.lower()[f], kup = c.upper()[f];
  std::vector<double> kvec;
  if (c.taylor()) kvec.assign(c.tv(f), c.tv(f) + c.L);
  const int keyList = lists(c) ? c.vlist()[f] : -1;
  if (lists(c)) c.vlist()[f] = -1;
  int rc = 0;
  for (int k = n - 1; k >= 0 && !rc; --k) {
    if (k < n - 1) {
      if (c.work != EV_WORK_NONE) c.val()[f] = kv, c.fault()[f] = kf, c.kind()[f] = kk;
      if (c.forward()) c.der()[f] = kd;
      if (c.interval) c.lower()[f] = klo, c.upper()[f] = kup;
      if (c.taylor()) std::copy(kvec.begin(), kvec.end(), c.tv(f));
    }
    rc = fresh_copy(c, f, keyList);
    if (!rc) rc = ev_op_compare(c, exact ? EP_EQUAL : EP_LTHAN, f, f + 1 + k);
    const Branches b = branches(exact, n, k);
    auto level = [&](int where) { return where >= 0 ? f + where : (where == -1 ? D : f + k + 2); };
    if (!rc) rc = ev_op_if(c, f, level(b.then), level(b.other), scratch);
    if (!rc && k > 0) rc = move_level(c, f, f + 1 + k);
  }
  if (lists(c)) ev_free_node_list(keyList, &c.il->nFreeHead, c.il->evNodeNext.pData);
  if (rc) return rc;
  c.top = f;
  return node.finish();
}
