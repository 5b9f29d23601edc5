// The box search on models with integer columns, loaded as quadratic data and as
// instruction lists: columns that enter only quadratic terms (besides a linear cost)
// stay integer, and a column that only carries a cost loses its integrality only where
// its cost takes it to a whole-numbered bound.  Either way the result lands in the
// model's integer solution record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// One row at most, two columns: c'x + 0.5 x'Qx (Q given as upper-triangle terms, the
// diagonal counted twice as KXloadQCData takes it), row a'x + x'Rx (type, rhs).
struct Term {
  int row, i, j;
  double q;
};

struct Case {
  const char *name;
  std::vector<double> c, a, l, u;
  char rowType;  // 0: no row
  double rhs;
  std::vector<Term> terms;
  const char *types;
  double optimum;
  std::vector<double> point;
};

std::vector<Case> cases() {
  return {
      // min -2x + 2.5xy + 3y + 2.5y^2  s.t.  xy - 2.5x <= 2, x in [-1, 3], y in {-3..-1}:
      // -17 at (3, -2); with y continuous the optimum is -17.025 at y = -2.1.
      {"integer column of a bilinear row",
       {-2.0, 3.0},
       {-2.5, 0.0},
       {-1.0, -3.0},
       {3.0, -1.0},
       'L',
       2.0,
       {{-1, 0, 1, 2.5}, {-1, 1, 1, 5.0}, {0, 0, 1, 1.0}},
       "CI",
       -17.0,
       {3.0, -2.0}},
      // min x^2 - 0.8x - y^2, x in {0..3}, y in [0, 1]: -1 at (0, 1); with x continuous
      // -1.16 at x = 0.4.
      {"integer column of the objective's square",
       {-0.8, 0.0},
       {},
       {0.0, 0.0},
       {3.0, 1.0},
       0,
       0.0,
       {{-1, 0, 0, 2.0}, {-1, 1, 1, -2.0}},
       "IC",
       -1.0,
       {0.0, 1.0}},
      // min -x - 3y  s.t.  xy <= 1.5, x in {0..3}, y in [0, 2]: -6 at (0, 2); with x
      // continuous -6.75 at (0.75, 2).
      {"integer column of a bilinear row only",
       {-1.0, -3.0},
       {0.0, 0.0},
       {0.0, 0.0},
       {3.0, 2.0},
       'L',
       1.5,
       {{0, 0, 1, 1.0}},
       "IC",
       -6.0,
       {0.0, 2.0}},
      // min -x^2 + 2.5y, x in [0, 1], y integer in [-1.5, 0.25]: -3.5 at (1, -1); y
      // only carries a cost, and taken as continuous it rests on -1.5 (-4.75).
      {"cost-only integer column with fractional bounds",
       {0.0, 2.5},
       {},
       {0.0, -1.5},
       {1.0, 0.25},
       0,
       0.0,
       {{-1, 0, 0, -2.0}},
       "CI",
       -3.5,
       {1.0, -1.0}},
      // min -2x + y^2 - y  s.t.  y >= 0.75, x binary, y in [-1, 2]: -2.1875 at (1, 0.75).
      // x only carries a cost, which takes it to a whole-numbered bound: the search
      // runs without integer columns, and the integer getters still read its point.
      {"cost-only binary column at its bound",
       {-2.0, -1.0},
       {0.0, 1.0},
       {0.0, -1.0},
       {1.0, 2.0},
       'G',
       0.75,
       {{-1, 1, 1, 2.0}},
       "BC",
       -2.1875,
       {1.0, 0.75}},
  };
}

int load_quadratic(KXmodel m, const Case &t) {
  const bool row = t.rowType != 0;
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < 2; ++j) {
    if (row && t.a[j] != 0.0) {
      idx.push_back(0);
      val.push_back(t.a[j]);
    }
    beg.push_back(static_cast<int>(idx.size()));
  }
  const std::string type(row ? 1 : 0, t.rowType);
  int rc = KXloadLPData(m, row ? 1 : 0, 2, KX_MIN, 0.0, t.c.data(), row ? &t.rhs : nullptr, type.c_str(),
                        static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(), t.l.data(),
                        t.u.data());
  std::vector<int> r, i1, i2;
  std::vector<double> q;
  for (const Term &e : t.terms) {
    r.push_back(e.row);
    i1.push_back(e.i);
    i2.push_back(e.j);
    q.push_back(e.q);
  }
  if (!rc) rc = KXloadQCData(m, static_cast<int>(r.size()), r.data(), i1.data(), i2.data(), q.data());
  if (!rc) rc = KXloadVarType(m, t.types);
  return rc;
}

// The same functions as postfix code: a sum of number * column (* column) terms.
void push_sum(std::vector<int> &code, std::vector<double> &numbers, const std::vector<double> &lin, int row,
              const std::vector<Term> &terms, double rhs) {
  auto number = [&](double v) {
    numbers.push_back(v);
    code.push_back(EP_PUSH_NUM);
    code.push_back(static_cast<int>(numbers.size()) - 1);
  };
  number(-rhs);
  for (int j = 0; j < static_cast<int>(lin.size()); ++j) {
    if (lin[j] == 0.0) continue;
    number(lin[j]);
    code.insert(code.end(), {EP_PUSH_VAR, j, EP_MULTIPLY, EP_PLUS});
  }
  for (const Term &e : terms) {
    if (e.row != row) continue;
    number(e.i == e.j ? 0.5 * e.q : e.q);
    code.insert(code.end(), {EP_PUSH_VAR, e.i, EP_PUSH_VAR, e.j, EP_MULTIPLY, EP_MULTIPLY, EP_PLUS});
  }
}

int load_instructions(KXmodel m, const Case &t) {
  const bool row = t.rowType != 0;
  std::vector<int> code;
  std::vector<double> numbers;
  push_sum(code, numbers, t.c, -1, t.terms, 0.0);
  const int objBeg = 0, objLen = static_cast<int>(code.size());
  const int conBeg = objLen;
  if (row) push_sum(code, numbers, t.a, 0, t.terms, t.rhs);
  const int conLen = static_cast<int>(code.size()) - conBeg;
  const int sense = KX_MIN;
  const std::string type(row ? 1 : 0, t.rowType);
  const std::vector<double> start = t.l;
  return KXloadInstruct(m, row ? 1 : 0, 1, 2, static_cast<int>(numbers.size()), &sense,
                        row ? type.c_str() : nullptr, t.types, code.data(), static_cast<int>(code.size()), nullptr,
                        numbers.data(), start.data(), &objBeg, &objLen, row ? &conBeg : nullptr,
                        row ? &conLen : nullptr, t.l.data(), t.u.data());
}

TEST(GopIntegerColumns, IntegerColumnsStayIntegerWhereTheirValueMatters) {
  for (const Case &t : cases())
    for (const bool quadratic : {true, false}) {
      SCOPED_TRACE(std::string(t.name) + (quadratic ? ", quadratic data" : ", instruction lists"));
      EnvModel em;
      ASSERT_EQ(quadratic ? load_quadratic(em.model, t) : load_instructions(em.model, t), 0);
      int status = -1;
      ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0, bound = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
      EXPECT_NEAR(obj, t.optimum, 1e-6);
      EXPECT_LE(bound, t.optimum + 1e-6);
      std::vector<double> x(2, -99.0);
      ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
      for (int j = 0; j < 2; ++j) EXPECT_NEAR(x[j], t.point[j], 1e-6) << "column " << j;
    }
}

}  // namespace
