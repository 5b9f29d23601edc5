// The infeasible set that the model reduction reports holds every row the conflict
// rests on: when a singleton inequality row tightened a bound that the conflict meets,
// that row is listed too, so the listed rows with the column bounds admit no point.
// Each case is small enough to check by hand; the comment of a case says why its
// listed rows have no solution and why a row less would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"
#include "reform_test_support.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct LinearRow {
  std::vector<double> a;  // one coefficient per column
  char type;
  double rhs;
};

// min x0^2 subject to the linear rows, each written a'x - rhs compared with 0.
InstModel model_of(const std::vector<LinearRow> &rows, const std::string &varTypes,
                   const std::vector<double> &lower, const std::vector<double> &upper) {
  InstModel im;
  im.nVars = static_cast<int>(lower.size());
  auto number = [&im](double v) {
    for (size_t k = 0; k < im.numbers.size(); ++k)
      if (im.numbers[k] == v) return static_cast<int>(k);
    im.numbers.push_back(v);
    return static_cast<int>(im.numbers.size()) - 1;
  };
  im.objective.var(0).op(EP_SQR);
  for (const LinearRow &r : rows) {
    Code c;
    bool first = true;
    for (int j = 0; j < im.nVars; ++j) {
      if (r.a[j] == 0.0) continue;
      c.num(number(r.a[j])).var(j).op(EP_MULTIPLY);
      if (!first) c.op(EP_PLUS);
      first = false;
    }
    c.num(number(r.rhs)).op(EP_MINUS);
    im.rows.push_back(c);
    im.rowTypes += r.type;
  }
  im.varTypes = varTypes;
  im.lower = lower;
  im.upper = upper;
  return im;
}

std::vector<int> sorted_iis_rows(KXmodel m) {
  std::vector<int> rows = kxreform::iis_rows(m);
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST(ModelReductionIis, TighteningRowsBelongToTheConflict) {
  struct Case {
    const char *name;
    std::vector<LinearRow> rows;
    std::string types;
    std::vector<double> lower, upper;
    std::vector<int> iis;  // sorted
  };
  const std::vector<Case> cases = {
      // x0 >= -1 and x0 <= -3: the two tightened bounds cross.
      {"bounds cross", {{{1, 0}, 'G', -1}, {{-1, 0}, 'G', 3}}, "CC", {-10, -10}, {10, 10}, {0, 1}},
      // x0 >= 3, then -2 x0 = 2 asks x0 = -1 below that bound; x0 = -1 alone is met.
      {"equality below a tightened bound",
       {{{-1, 0}, 'L', -3}, {{-2, 0}, 'E', 2}},
       "CC",
       {-10, -10},
       {10, 10},
       {0, 1}},
      // x0 = -1 by its bounds, -x0 - 2 x1 = 2 gives x1 = -0.5, then -2 x1 + 2 x2 = 3
      // gives x2 = 1 above x2 <= -3 of the second row; without it x2 = 1 is met.
      {"propagated value above a tightened bound",
       {{{0, -2, 2}, 'E', 3}, {{0, 0, -1}, 'G', 3}, {{-1, -2, 0}, 'E', 2}},
       "CCC",
       {-1, -10, -10},
       {-1, 10, 10},
       {0, 1, 2}},
      // x0 >= 3 and x0 <= 3 fix x0 at 3, which x0 = 2 contradicts; x0 <= 3 with
      // x0 = 2 alone is met, the first row is needed.
      {"fixing by two tightenings contradicted",
       {{{1, 0}, 'G', 3}, {{1, 0}, 'L', 3}, {{1, 0}, 'E', 2}},
       "CC",
       {-10, -10},
       {10, 10},
       {0, 1, 2}},
      // x0 = 3 fixes x0, then x0 <= 2 crosses the fixed value; x0 <= 2 alone is met.
      {"fixed value crossed by an inequality", {{{1, 0}, 'E', 3}, {{1, 0}, 'L', 2}}, "CC", {-10, -10}, {10, 10}, {0, 1}},
      // 2 x0 >= 3 and 2 x0 <= 3 leave x0 = 1.5, no integer; either row alone admits
      // an integer.
      {"integer squeezed to a fraction",
       {{{2, 0}, 'G', 3}, {{2, 0}, 'L', 3}},
       "IC",
       {-10, -10},
       {10, 10},
       {0, 1}},
      // Conflicts that never met a tightened bound keep their rows as they were.
      {"two singleton equalities", {{{1, 0}, 'E', 3}, {{1, 0}, 'E', 4}}, "CC", {-10, -10}, {10, 10}, {0, 1}},
      {"equality against the column's own bound", {{{1, 0}, 'E', 12}}, "CC", {-10, -10}, {10, 10}, {0}},
  };
  kxreform::Env e;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InstModel im = model_of(c.rows, c.types, c.lower, c.upper);
    KXmodel m = e.load(im);
    KXmodel red = nullptr;
    int status = -1;
    ASSERT_EQ(KXmodelReduction(&red, m, &status), 0);
    e.keep(red);
    EXPECT_EQ(red, nullptr);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(sorted_iis_rows(m), c.iis);
  }
}
