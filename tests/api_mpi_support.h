// Shared pieces of the MPI file tests: scratch files, the instruction lists of a model
// as KXgetInstruct gives them, and their instructions with every number operand
// replaced by the value it names (a read gives numbers new indices).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace kxmpi {

// A file in the temporary folder, removed at the end of the test.
using ScratchFile = mpstest::TempFile;

// The instruction lists of a model.
struct Lists {
  int rc = -1;
  int sense = 0;
  std::vector<int> code, conBeg, conLen;
  int objBeg = -1, objLen = -1;
  std::vector<double> numbers, start, lower, upper;
  std::string conTypes, varTypes;
};

inline Lists lists(KXmodel m, int nCode, int nNumbers) {
  Lists l;
  int n = 0, rows = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  l.code.assign(static_cast<size_t>(nCode), -99);
  l.numbers.assign(static_cast<size_t>(nNumbers) + 1, 0.0);
  l.start.assign(static_cast<size_t>(n), 0.0);
  l.lower = l.upper = l.start;
  l.conBeg.assign(static_cast<size_t>(rows) + 1, -1);
  l.conLen = l.conBeg;
  std::vector<char> ct(static_cast<size_t>(rows) + 1, 0), vt(static_cast<size_t>(n) + 1, 0);
  l.rc = KXgetInstruct(m, &l.sense, ct.data(), vt.data(), l.code.data(), l.numbers.data(),
                       l.start.data(), &l.objBeg, &l.objLen, l.conBeg.data(), l.conLen.data(),
                       l.lower.data(), l.upper.data());
  l.conTypes.assign(ct.data(), static_cast<size_t>(rows));
  l.varTypes.assign(vt.data(), static_cast<size_t>(n));
  l.conBeg.resize(static_cast<size_t>(rows));
  l.conLen.resize(static_cast<size_t>(rows));
  return l;
}

// One word of an instruction list read with its meaning: a code, an operand index, or
// the value of a number operand.
struct Word {
  int kind;  // 0 code, 1 operand, 2 number value
  double value;
  bool operator==(const Word &o) const { return kind == o.kind && value == o.value; }
};

inline double number_value(const std::vector<double> &numbers, int w) {
  if (w >= 0) return numbers[static_cast<size_t>(w)];
  return w == -6 ? 1.0 : w == -7 ? -1.0 : w == -8 ? 0.0 : 1e300;
}

// The words of [begin, begin + len) with every number operand replaced by its value.
inline std::vector<Word> expand(const std::vector<int> &code, int begin, int len,
                                const std::vector<double> &numbers) {
  std::vector<Word> out;
  const int end = begin + len;
  for (int p = begin; p < end;) {
    const int op = code[static_cast<size_t>(p)];
    out.push_back({0, static_cast<double>(op)});
    auto word = [&](int k) { return code[static_cast<size_t>(p + k)]; };
    auto num = [&](int k) { out.push_back({2, number_value(numbers, word(k))}); };
    auto opnd = [&](int k) { out.push_back({1, static_cast<double>(word(k))}); };
    switch (op) {
      case EP_PUSH_NUM: num(1); p += 2; break;
      case EP_PUSH_VAR: case EP_PUSH_STR: case EP_PUSH_SPAR: case EP_USER: case EP_USRCOD:
      case EP_SUMIF: case EP_SUM: case EP_AVG: case EP_MAX: case EP_MIN: case EP_NPV:
      case EP_VAND: case EP_VOR: case EP_MLTNMINV: case EP_MULTINV: case EP_VMULT:
        opnd(1);
        p += 2;
        break;
      case EP_SUMPROD: case EP_VLOOKUP: opnd(1); opnd(2); p += 3; break;
      case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VPUSH_STR: {
        const int n = word(1);
        opnd(1);
        for (int e = 0; e < n; ++e) op == EP_VPUSH_NUM ? num(2 + e) : opnd(2 + e);
        p += 2 + n;
        break;
      }
      case EP_LSQ: {
        const int a = word(1), b = word(2);
        opnd(1);
        opnd(2);
        for (int e = 0; e < a; ++e) opnd(3 + e);
        for (int e = 0; e < (a + 1) * b; ++e) num(3 + a + e);
        p += 3 + a + (a + 1) * b;
        break;
      }
      default: ++p; break;
    }
  }
  return out;
}

// Expects two models to hold the same instruction lists: equal codes and operands,
// number operands naming equal values, equal types, bounds and start values.
inline void expect_same_lists(const Lists &a, const Lists &b) {
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(a.sense, b.sense);
  EXPECT_EQ(a.conTypes, b.conTypes);
  EXPECT_EQ(a.varTypes, b.varTypes);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.lower, b.lower);
  EXPECT_EQ(a.upper, b.upper);
  EXPECT_EQ(expand(a.code, a.objBeg, a.objLen, a.numbers),
            expand(b.code, b.objBeg, b.objLen, b.numbers));
  ASSERT_EQ(a.conBeg.size(), b.conBeg.size());
  for (size_t i = 0; i < a.conBeg.size(); ++i)
    EXPECT_EQ(expand(a.code, a.conBeg[i], a.conLen[i], a.numbers),
              expand(b.code, b.conBeg[i], b.conLen[i], b.numbers))
        << "row " << i;
}

inline std::string file_error(KXmodel m, int *line) {
  char text[1024] = {0};
  EXPECT_EQ(KXgetFileError(m, line, text), 0);
  return text;
}

}  // namespace kxmpi
