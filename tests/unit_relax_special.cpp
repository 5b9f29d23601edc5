// The decomposition of NORMPDF and NORMCDF with mean and deviation into standardised
// columns with exact defining rows, read from the code the decomposition pass leaves.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "global/relax/relax.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Loaded {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  ~Loaded() {
    if (m) KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// Loads min objective with the decomposition pass (kind 1) and returns its rc.
int load(Loaded &l, Code objective, std::vector<double> numbers, std::vector<double> lo,
         std::vector<double> hi) {
  int err = 0;
  l.env = KXcreateEnv(&err);
  l.m = KXcreateModel(l.env, &err);
  EXPECT_EQ(KXsetModelIntParameter(l.m, KX_IPARAM_NLP_CONVEXRELAX, 1), 0);
  InstModel im;
  im.nVars = static_cast<int>(lo.size());
  im.numbers = std::move(numbers);
  im.objective = std::move(objective);
  im.rows.push_back(Code().var(0).var(0).op(EP_PLUS));  // a row, so that defining rows are searched
  im.rowTypes = "G";
  im.lower = lo;
  im.upper = hi;
  for (size_t j = 0; j < lo.size(); ++j) im.start.push_back(0.5 * (lo[j] + hi[j]));
  return im.load(l.m);
}

// The tokens of a function without its blanks (a push keeps its operand word).
std::vector<int> words(const CodeBlock *b, int f) {
  std::vector<int> w;
  for (int p = b->paiBegin[f]; p < b->paiEnd[f]; ++p) {
    const int c = b->paiCode[p];
    if (c == EP_NO_OP) continue;
    w.push_back(c);
    if (c == EP_PUSH_VAR || c == EP_PUSH_NUM) w.push_back(b->paiCode[++p]);
  }
  return w;
}

// The operator words of the rows from the first defining row on.
std::vector<std::vector<int>> operators(KXmodel m) {
  const CodeBlock *rows = m->pInstructList->pRows;
  std::vector<std::vector<int>> out;
  for (int i = m->relax_row_base; i < rows->nFuncs; ++i) {
    std::vector<int> ops;
    const std::vector<int> w = words(rows, i);
    for (size_t k = 0; k < w.size(); ++k) {
      if (w[k] == EP_PUSH_VAR || w[k] == EP_PUSH_NUM) {
        ++k;
        continue;
      }
      ops.push_back(w[k]);
    }
    out.push_back(ops);
  }
  return out;
}

}  // namespace

TEST(RelaxSpecial, NormalCdfAndPdfAreDecomposedIntoStandardisedColumns) {
  {
    // NORMCDF(x, 0, 1): z = (x - 0)/1 and p = PSN(z); the objective becomes p.
    Loaded l;
    ASSERT_EQ(load(l, Code().var(0).num(0).num(1).op(EP_NORMCDF), {0.0, 1.0}, {-1}, {2}), 0);
    EXPECT_EQ(operators(l.m), (std::vector<std::vector<int>>{{EP_MINUS, EP_DIVIDE, EP_MINUS}, {EP_PSN, EP_MINUS}}));
    const std::vector<int> obj = words(l.m->pInstructList->pObjectives, 0);
    ASSERT_EQ(obj.size(), 2u);
    EXPECT_EQ(obj[0], EP_PUSH_VAR);
    const CodeBlock *rows = l.m->pInstructList->pRows;
    EXPECT_EQ(obj[1], rows->paiCode[rows->paiEnd[rows->nFuncs - 1] - 2]);
  }
  {
    // NORMPDF(x, m, sd) of three columns: dv = x - m, z = dv/sd, p = NORMDENS(z), q = p/sd.
    Loaded l;
    ASSERT_EQ(load(l, Code().var(0).var(1).var(2).op(EP_NORMPDF), {}, {-2, -1, 0.5}, {2, 1, 2}), 0);
    EXPECT_EQ(operators(l.m), (std::vector<std::vector<int>>{{EP_MINUS, EP_MINUS},
                                                             {EP_DIVIDE, EP_MINUS},
                                                             {EP_NORMDENS, EP_MINUS},
                                                             {EP_DIVIDE, EP_MINUS}}));
  }
  {
    // sd fixed at 2: the application becomes p / 2 in place.
    Loaded l;
    ASSERT_EQ(load(l, Code().var(0).num(0).num(1).op(EP_NORMPDF), {0.0, 2.0}, {-3}, {4}), 0);
    const std::vector<int> obj = words(l.m->pInstructList->pObjectives, 0);
    ASSERT_EQ(obj.size(), 5u);
    EXPECT_EQ(obj[0], EP_PUSH_VAR);
    EXPECT_EQ(obj[2], EP_PUSH_NUM);
    EXPECT_EQ(l.m->pInstructList->pNumbers->padValues[obj[3]], 2.0);
    EXPECT_EQ(obj[4], EP_DIVIDE);
  }
  {
    // z is a point: the cdf becomes the constant Phi(0.5).
    Loaded l;
    ASSERT_EQ(load(l, Code().num(0).num(1).var(0).op(EP_NORMCDF), {1.0, 0.0}, {2}, {2}), 0);
    const std::vector<int> obj = words(l.m->pInstructList->pObjectives, 0);
    ASSERT_EQ(obj.size(), 2u);
    ASSERT_EQ(obj[0], EP_PUSH_NUM);
    EXPECT_NEAR(l.m->pInstructList->pNumbers->padValues[obj[1]], 0.6914624612740131, 1e-12);
  }
}
