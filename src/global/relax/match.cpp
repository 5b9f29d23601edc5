// Whether two spans of postfix code compute the same sub-expression: a walk over both
// spans token by token (EP_NO_OP words skipped), numbers and strings compared by value,
// x EP_SQR equal to x 2 EP_POWER and x EP_SQRT equal to x 0.5 EP_POWER.
#include "global/relax/relax.h"

#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"

namespace {

// A read position in one span, with end exclusive. It is passed by value, so walking does not
// disturb the caller's bounds.
struct Side {
  const int *code;
  int pos, end;
};

int next_op(const int *code, int p, int end) {
  while (p < end && code[p] == EP_NO_OP) ++p;
  return p;
}

// Looks the operand word up in the number table, so two different entries holding the same value
// compare equal.
double number(const NumberTable *n, const double *c, int word) {
  return lin_operand_value(n, c, word);
}

// Reads as 0.0 when there is no table or the word lies outside it.
double string_value(const StringTable *s, int word) {
  if (!s || !s->padValues || word < 0 || word >= s->nCount) return 0.0;
  return s->padValues[word];
}

// True when the push of a number at p holds exactly v and the next operator after it is
// EP_POWER; *powerAt receives that operator's position.
bool number_then_power(const NumberTable *n, const double *c, const Side &s, int p, double v,
                       int *powerAt) {
  // The comparison is exact: an exponent of 2.0000001 does not count as a square.
  if (s.code[p] != EP_PUSH_NUM || p + 1 >= s.end || number(n, c, s.code[p + 1]) != v) return false;
  int q = p + 2;
  while (q < s.end && s.code[q] <= 0) ++q;
  if (q >= s.end || s.code[q] != EP_POWER) return false;
  *powerAt = q;
  // The caller resumes one word after *powerAt, which consumes the number push and the operator
  // together.
  return true;
}

// The whole-span rule: a, b, OP (three words) against a, b, EP_PUSH_NUM c, EP_POWER.
bool short_power_form(const NumberTable *n, const double *c, const int *S, const int *P) {
  // Reads three words of S and five of P without checking, so the caller must have tested both
  // lengths. The first two words are compared as they stand, for example EP_PUSH_VAR 7 on both
  // sides.
  if (S[0] != P[0] || S[1] != P[1] || P[2] != EP_PUSH_NUM || P[4] != EP_POWER) return false;
  const double v = number(n, c, P[3]);
  return (S[2] == EP_SQR && v == 2.0) || (S[2] == EP_SQRT && v == 0.5);
}

// Each round consumes one matching token from both spans, or an EP_SQR or EP_SQRT on one side
// against a number push and EP_POWER on the other. At least one word is consumed on each side, so
// the loop ends.
bool walk(const NumberTable *n, const double *c, const StringTable *strings, Side a, Side b) {
  for (;;) {
    a.pos = next_op(a.code, a.pos, a.end);
    b.pos = next_op(b.code, b.pos, b.end);
    const bool ea = a.pos >= a.end, eb = b.pos >= b.end;
    if (ea && eb) return true;
    // Blanks were skipped first, so a span with trailing EP_NO_OP words still ends together with
    // its unpadded twin; here one side has a real token left over.
    if (ea || eb) return false;
    const int oa = a.code[a.pos], ob = b.code[b.pos];
    int na = a.pos + 1, nb = b.pos + 1;  // one past the last word consumed
    if (oa == ob) {
      const bool hasA = a.pos + 1 < a.end, hasB = b.pos + 1 < b.end;
      if (oa == EP_PUSH_NUM) {
        if (!hasA || !hasB) return false;
        // A NaN constant equals nothing, itself included, so spans containing one do not match.
        if (!(number(n, c, a.code[a.pos + 1]) == number(n, c, b.code[b.pos + 1]))) return false;
        na = a.pos + 2, nb = b.pos + 2;
      } else if (oa == EP_PUSH_STR) {
        if (!hasA || !hasB) return false;
        if (!(string_value(strings, a.code[a.pos + 1]) ==
              string_value(strings, b.code[b.pos + 1])))
          return false;
        na = a.pos + 2, nb = b.pos + 2;
      } else if (lin_is_vector_push(oa)) {
        if (!hasA || !hasB) return false;
        const int k = a.code[a.pos + 1];
        // The length is checked against both ends before any element is read.
        if (k != b.code[b.pos + 1] || k < 0 || a.pos + 2 + k > a.end || b.pos + 2 + k > b.end)
          return false;
        for (int e = 0; e < k; ++e) {
          const int wa = a.code[a.pos + 2 + e], wb = b.code[b.pos + 2 + e];
          // Number and string elements match by value; those of the remaining vector push match by
          // their word.
          const bool eq = oa == EP_VPUSH_NUM   ? number(n, c, wa) == number(n, c, wb)
                          : oa == EP_VPUSH_STR ? string_value(strings, wa) == string_value(strings, wb)
                                               : wa == wb;
          if (!eq) return false;
        }
        na = a.pos + 2 + k, nb = b.pos + 2 + k;
      } else if (lin_has_two_operand_words(oa)) {
        if (a.pos + 2 >= a.end || b.pos + 2 >= b.end) return false;
        if (a.code[a.pos + 2] != b.code[b.pos + 2]) return false;
        na = a.pos + 3, nb = b.pos + 3;
      } else if (lin_has_one_operand_word(oa)) {
        // The operand word must be identical, so a push of column 3 does not match a push of
        // column 4.
        if (!hasA || !hasB || a.code[a.pos + 1] != b.code[b.pos + 1]) return false;
        na = a.pos + 2, nb = b.pos + 2;
      }
    } else {
      int power = 0;
      const auto special = [&](int op, const Side &other, int p) {
        // 0.0 marks an operator that is neither EP_SQR nor EP_SQRT and so has no power form.
        const double v = op == EP_SQR ? 2.0 : op == EP_SQRT ? 0.5 : 0.0;
        return v != 0.0 && number_then_power(n, c, other, p, v, &power);
      };
      // The base was already matched in earlier rounds, since postfix puts it first. For x EP_SQR
      // against x 2 EP_POWER, side a moves one word and side b moves past EP_POWER. The second
      // test covers the same case with the sides swapped.
      if (special(oa, b, b.pos)) {
        nb = power + 1;
      } else if (special(ob, a, a.pos)) {
        na = power + 1;
      } else {
        return false;
      }
    }
    a.pos = na;
    b.pos = nb;
  }
}

}  // namespace

// Mind the argument order: codeB comes before codeA, but A's bounds come before B's. Two spans
// with nothing but EP_NO_OP in them match.
int rlx_match_subexpr(const NumberTable *numbers, const double *constants,
                      const StringTable *strings, const int *codeB, const int *codeA, int beginA,
                      int endA, int beginB, int endB) {
  if (!codeA || !codeB) return 0;
  if (walk(numbers, constants, strings, Side{codeA, beginA, endA}, Side{codeB, beginB, endB}))
    return 1;
  // These are raw lengths with blanks included, so the short rule applies only to spans of exactly
  // three and five words. It is tried both ways round.
  const int la = endA - beginA, lb = endB - beginB;
  if (la == 3 && lb == 5 && short_power_form(numbers, constants, codeA + beginA, codeB + beginB))
    return 1;
  if (la == 5 && lb == 3 && short_power_form(numbers, constants, codeB + beginB, codeA + beginA))
    return 1;
  return 0;
}
