// Shared pieces of the instruction-list tests: a builder of postfix code, a whole
// instruction-list model as the loader takes it, and the small linear model
//   min 2 x0 + 3 x1  s.t.  x0 + x1 - 4 >= 0,  x0 - x1 - 2 <= 0,  x in [0, 10]
// both as instruction lists and as linear data (optimum 9 at (3, 1)), and the check of
// a local solve's end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace kxinst {

// Postfix code of one function.
struct Code {
  std::vector<int> w;
  Code &var(int j) { return op(EP_PUSH_VAR, j); }
  Code &num(int k) { return op(EP_PUSH_NUM, k); }
  Code &op(int code) {
    w.push_back(code);
    return *this;
  }
  Code &op(int code, int operand) {
    w.push_back(code);
    w.push_back(operand);
    return *this;
  }
};

// A model as KXloadInstruct takes it: one objective, the rows, the variables.
struct InstModel {
  int sense = KX_MIN;
  Code objective;
  std::vector<Code> rows;
  std::string rowTypes, varTypes;
  std::vector<double> numbers, lower, upper, start;
  int nVars = 0;

  // The joined code and the begins and lengths of every function.
  std::vector<int> code, objBeg, objLen, conBeg, conLen;
  void join() {
    code = objective.w;
    objBeg = {0};
    objLen = {static_cast<int>(objective.w.size())};
    conBeg.clear();
    conLen.clear();
    for (const Code &r : rows) {
      conBeg.push_back(static_cast<int>(code.size()));
      conLen.push_back(static_cast<int>(r.w.size()));
      code.insert(code.end(), r.w.begin(), r.w.end());
    }
  }
  int load(KXmodel m) {
    join();
    const int senses[1] = {sense};
    return KXloadInstruct(m, static_cast<int>(rows.size()), 1, nVars,
                          static_cast<int>(numbers.size()), senses,
                          rows.empty() ? nullptr : rowTypes.c_str(),
                          varTypes.empty() ? nullptr : varTypes.c_str(), code.data(),
                          static_cast<int>(code.size()), nullptr,
                          numbers.empty() ? nullptr : numbers.data(),
                          start.empty() ? nullptr : start.data(), objBeg.data(), objLen.data(),
                          conBeg.empty() ? nullptr : conBeg.data(),
                          conLen.empty() ? nullptr : conLen.data(),
                          lower.empty() ? nullptr : lower.data(),
                          upper.empty() ? nullptr : upper.data());
  }
};

// Loads a continuous model given as raw postfix words: the objective, negated when the
// model maximises (so that the maximised model is the minimised one negated), and the
// rows, each compared with 0 by its type.
inline int load_postfix(KXmodel m, int sense, const std::vector<int> &objective,
                        const std::vector<std::vector<int>> &rows, const std::string &rowTypes,
                        const std::vector<double> &numbers, const std::vector<double> &lower,
                        const std::vector<double> &upper) {
  InstModel im;
  im.sense = sense;
  im.objective.w = objective;
  if (sense == KX_MAX) im.objective.op(EP_NEGATE);
  for (const auto &r : rows) im.rows.push_back(Code{r});
  im.rowTypes = rowTypes;
  im.nVars = static_cast<int>(lower.size());
  im.varTypes.assign(lower.size(), 'C');
  im.numbers = numbers;
  im.lower = lower;
  im.upper = upper;
  return im.load(m);
}

// The small linear model as instruction lists; numbers [2, 3, 4, 2].
inline InstModel small_lp() {
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 3.0, 4.0, 2.0};
  im.objective.num(0).var(0).op(EP_MULTIPLY).num(1).var(1).op(EP_MULTIPLY).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS).num(3).op(EP_MINUS));
  im.rowTypes = "GL";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  return im;
}

// The same model as linear data.
inline kxtest::DenseLp small_lp_data() {
  kxtest::DenseLp lp;
  lp.c = {2.0, 3.0};
  lp.l = {0.0, 0.0};
  lp.u = {10.0, 10.0};
  lp.b = {4.0, 2.0};
  lp.types = "GL";
  lp.a = {{1.0, 1.0}, {1.0, -1.0}};
  return lp;
}

// Solves the loaded model by the local nonlinear solve and expects a usable end
// (feasible, locally or globally optimal) well inside the iteration limit, at an
// objective within objTol of the optimum; returns the point of nVars columns.
inline std::vector<double> expect_local_end(KXmodel m, size_t nVars, int iterationLimit, double optimum,
                                            double objTol) {
  int status = -1;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_OPTIMAL)
      << status;
  int iterations = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NLP_ITER, &iterations), 0);
  EXPECT_LT(iterations, iterationLimit / 2);
  double obj = NAN;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, optimum, objTol);
  std::vector<double> x(nVars, NAN);
  EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  return x;
}

// The linear data of a model as KXgetLPData gives it, column by column.
struct LpData {
  int sense = 0;
  double objConst = 0.0;
  std::vector<double> c, b, l, u;
  std::string types;
  std::vector<std::vector<std::pair<int, double>>> cols;
};

inline LpData lp_data(KXmodel m) {
  LpData d;
  int n = 0, rows = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  int nnz = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_NONZ, &nnz), 0);
  d.c.resize(n);
  d.l.resize(n);
  d.u.resize(n);
  d.b.resize(rows);
  std::vector<char> types(static_cast<size_t>(rows) + 1);
  std::vector<int> starts(static_cast<size_t>(n) + 1), lens(n), idx(static_cast<size_t>(nnz) + 1);
  std::vector<double> vals(static_cast<size_t>(nnz) + 1);
  EXPECT_EQ(KXgetLPData(m, &d.sense, &d.objConst, d.c.data(), d.b.data(), types.data(),
                        starts.data(), lens.data(), vals.data(), idx.data(), d.l.data(),
                        d.u.data()),
            0);
  d.types.assign(types.data(), static_cast<size_t>(rows));
  d.cols.resize(n);
  for (int j = 0; j < n; ++j)
    for (int k = starts[j]; k < starts[j] + lens[j]; ++k) d.cols[j].emplace_back(idx[k], vals[k]);
  for (auto &col : d.cols) std::sort(col.begin(), col.end());
  return d;
}

inline void expect_same_lp(const LpData &a, const LpData &b) {
  EXPECT_EQ(a.sense, b.sense);
  EXPECT_EQ(a.objConst, b.objConst);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.types, b.types);
  EXPECT_EQ(a.l, b.l);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.cols, b.cols);
}

// Columns of a model; 0 for a model without data.
inline int columns(KXmodel m) {
  int n = 0;
  return KXgetInfo(m, KX_IINFO_NUM_VARS, &n) == 0 ? n : 0;
}

// Solves and returns the objective and the primal point.
inline double solve(KXmodel m, std::vector<double> *x) {
  int status = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  double obj = 0.0;
  EXPECT_EQ(KXgetObjective(m, &obj), 0);
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  if (x) {
    x->assign(n, 0.0);
    EXPECT_EQ(KXgetPrimalSolution(m, x->data()), 0);
  }
  return obj;
}

// Information items of a solved model, checked to be available.
inline double dinfo(KXmodel m, int item) {
  double v = -12345;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0) << item;
  return v;
}

inline int iinfo(KXmodel m, int item) {
  int v = -12345;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0) << item;
  return v;
}

// The point of the model's LP/NLP record, or of its MIP record, cut to n columns.
inline std::vector<double> point(KXmodel m, int n) {
  int cols = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &cols), 0);
  std::vector<double> x(static_cast<size_t>(std::max(cols, n)));
  if (KXgetPrimalSolution(m, x.data()) != 0) {
    double obj = 0;
    EXPECT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
  }
  x.resize(static_cast<size_t>(n));
  return x;
}

// The point of a global search, cut to n columns: a linearised model keeps it in its MIP
// record, any other in its LP/NLP record.
inline std::vector<double> gop_point(KXmodel m, int n) {
  int cols = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &cols), 0);
  std::vector<double> x(static_cast<size_t>(std::max(cols, n)), -99.0);
  if (KXgetMIPPrimalSolution(m, x.data()) != 0) {
    EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  }
  x.resize(static_cast<size_t>(n));
  return x;
}

// x^4 - 16 x^2 + 5x on [-5, 5] written with SQR, from 3: the global minimum
// -78.332331 at -2.903534, a local one -50.058893 at 2.746803.
inline InstModel quartic() {
  InstModel im;
  im.nVars = 1;
  im.numbers = {16, 5};
  im.objective.var(0).op(EP_SQR).op(EP_SQR).num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).op(EP_MINUS)
      .num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  im.lower = {-5};
  im.upper = {5};
  im.start = {3};
  return im;
}

// min ln(x) + x / 2 over [0.1, 6] (optimum ln 0.1 + 0.05 at the lower end), as an
// instruction list.
inline int load_log_line(KXmodel m) {
  const int code[] = {EP_PUSH_VAR, 0, EP_LN, EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PLUS};
  const double nums[] = {0.5}, lo = 0.1, hi = 6, start = 3.05;
  const int sense = KX_MIN, objBeg = 0, objLen = 9;
  return KXloadInstruct(m, 0, 1, 1, 1, &sense, nullptr, "C", code, objLen, nullptr, nums, &start,
                        &objBeg, &objLen, nullptr, nullptr, &lo, &hi);
}

// min (x0 - 1)^2 + (x1 - 2)^2 + x2
//  r0: x0^2 + x1 - 2 <= 0
//  r1: x0 + x1 + x2 - 3 >= 0
// x0, x1 in [-5, 5], x2 in [0, 5].  r0 keeps the objective's centre (1, 2, 0) out of
// reach, so r0 binds at the optimum.
inline int load_two_row_nlp(KXmodel m) {
  const double num[] = {1, 2, 3};
  int code[] = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0,
                EP_MINUS, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_NUM, 1, EP_MINUS, EP_PUSH_VAR, 1,
                EP_PUSH_NUM, 1, EP_MINUS, EP_MULTIPLY, EP_PLUS, EP_PUSH_VAR, 2, EP_PLUS,
                EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PLUS,
                EP_PUSH_NUM, 1, EP_MINUS,
                EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 2, EP_PLUS, EP_PUSH_NUM, 2,
                EP_MINUS};
  const int n = static_cast<int>(sizeof(code) / sizeof(code[0]));
  int ob[1] = {0}, ol[1] = {26}, cb[2] = {26, 37}, cl[2] = {11, n - 37}, sn[1] = {KX_MIN};
  double lo[3] = {-5, -5, 0}, up[3] = {5, 5, 5};
  return KXloadInstruct(m, 2, 1, 3, 3, sn, const_cast<char *>("LG"), const_cast<char *>("CCC"),
                        code, n, nullptr, num, nullptr, ob, ol, cb, cl, lo, up);
}

}  // namespace kxinst
