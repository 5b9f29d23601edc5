// Relaxations of the composite operators inside: the product's rules (binary factors,
// expansion of small integer factors, ranges too far apart, w's bounds fixing the
// product's sign), the reformulation of semicontinuous columns and sets, and the grid
// and split formulations, whose rows the dispatcher relaxes again (the graph must lie
// in the result).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "global/relax/relax.h"
#include "global/relax/rlx_grid.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/pending.h"
#include "relax_validity_support.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Env {
  KXenv env = nullptr;
  std::vector<KXmodel> models;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() {
    for (KXmodel &m : models)
      if (m) KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  KXmodel model(int relax) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, relax), 0);
    models.push_back(m);
    return m;
  }
};

// Loads min f over the box at the relaxation kind.
KXmodel load(Env &e, int relax, const Code &f, const std::vector<double> &numbers,
             const kxvalid::Box &box) {
  KXmodel m = e.model(relax);
  InstModel im;
  im.nVars = static_cast<int>(box.lo.size());
  im.objective = f;
  im.numbers = numbers;
  im.lower = box.lo;
  im.upper = box.hi;
  im.varTypes = box.types;
  for (size_t j = 0; j < box.lo.size(); ++j) im.start.push_back(0.5 * (box.lo[j] + box.hi[j]));
  // One linear row x0 - d <= u0 - 0.5 over an extra column d in [0, 1] (never binding
  // for a choice of d, but not redundant), so that the relaxation passes search their
  // defining rows.
  const int d = im.nVars++;
  im.lower.push_back(0.0);
  im.upper.push_back(1.0);
  im.start.push_back(1.0);
  if (!im.varTypes.empty()) im.varTypes += 'C';
  im.numbers.push_back(box.hi[0] - 0.5);
  im.rows.push_back(Code().var(0).var(d).op(EP_MINUS).num(static_cast<int>(im.numbers.size()) - 1)
                        .op(EP_MINUS));
  im.rowTypes = "L";
  EXPECT_EQ(im.load(m), 0);
  return m;
}

// A fresh linear model made of the instruction lists of m (which must be linear), with
// the objective sense given; the caller deletes it.
KXmodel reload(KXenv env, KXmodel m, int sense) {
  const InstructionList *il = m->pInstructList;
  const CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const NlpVarData *v = il->pVars;
  InstModel im;
  im.sense = sense;
  im.nVars = v->nCount;
  int maxNum = -1;
  auto copy = [&](const CodeBlock *b, int i, Code &c) {
    for (int p = b->paiBegin[i]; p < b->paiEnd[i]; ++p) {
      const int w = b->paiCode[p];
      if (w == EP_NO_OP) continue;
      if (w == EP_PUSH_NUM || w == EP_PUSH_VAR) {
        const int o = b->paiCode[++p];
        if (w == EP_PUSH_NUM && o >= 0) maxNum = std::max(maxNum, o);
        c.op(w, o);
      } else {
        c.op(w);
      }
    }
  };
  copy(obj, 0, im.objective);
  for (int i = 0; i < rows->nFuncs; ++i) {
    Code c;
    copy(rows, i, c);
    if (c.w.empty()) continue;
    im.rows.push_back(c);
    im.rowTypes += rows->pachType[i];
  }
  for (int k = 0; k <= maxNum; ++k) im.numbers.push_back(il->pNumbers->padValues[k]);
  for (int j = 0; j < v->nCount; ++j) {
    im.lower.push_back(v->padLower[j]);
    im.upper.push_back(v->padUpper[j]);
    im.start.push_back(v->padStart[j]);
    im.varTypes += v->pachType[j];
  }
  int err = 0;
  KXmodel out = KXcreateModel(env, &err);
  EXPECT_EQ(im.load(out), 0);
  return out;
}

int count_type(KXmodel m, char t) {
  const NlpVarData *v = m->pInstructList->pVars;
  return static_cast<int>(std::count(v->pachType, v->pachType + v->nCount, t));
}

bool noted(KXmodel m, int code) {
  for (int i = 0; i < m->nRelaxedOpCount; ++i)
    if (m->paiRelaxedOps[i] == code) return true;
  return false;
}

double prod(const std::vector<double> &v) { return v[0] * v[1]; }

Code xy(int op) { return Code().var(0).var(1).op(op); }

// Empties the defining row of the result column, compacts, and hands back its column.
int empty_defining_row(KXmodel m) {
  CodeBlock *rows = m->pInstructList->pRows;
  const int i = rows->nFuncs - 1;
  const int e = rows->paiEnd[i];
  const int w = rows->paiCode[e - 2];
  rlx_blank(rows, rows->paiBegin[i], e);
  return w;
}

}  // namespace

TEST(RelaxComposite, ProductRulesByFactorKinds) {
  Env e;
  // Two binary factors give a binary product.
  {
    KXmodel m = load(e, 2, xy(EP_MULTIPLY), {}, {{0, 0}, {1, 1}, "BB"});
    EXPECT_EQ(count_type(m, 'B'), 3);
  }
  // An integer factor of range 5: three bits expand it exactly.
  {
    KXmodel m = load(e, 2, xy(EP_MULTIPLY), {}, {{0, -2}, {5, 3}, "IC"});
    EXPECT_EQ(count_type(m, 'B'), 3);
    EXPECT_TRUE(noted(m, -1003));
  }
  // A range of 200 is not expanded.
  {
    KXmodel m = load(e, 2, xy(EP_MULTIPLY), {}, {{0, -2}, {200, 3}, "IC"});
    EXPECT_EQ(count_type(m, 'B'), 0);
    EXPECT_TRUE(noted(m, 1003));
  }
  // Ranges in a ratio of 1e10 or more: no row at all, so with x fixed at 0 the product
  // still reaches its upper bound 1e5 (McCormick rows would hold it at 0).
  {
    KXmodel m = load(e, 2, xy(EP_MULTIPLY), {}, {{0, 0}, {1e-3, 1e8}, ""});
    KXmodel r = reload(e.env, m, KX_MAX);
    const int j = 0;
    const double zero = 0.0;
    ASSERT_EQ(KXmodifyUpperBounds(r, 1, &j, &zero), 0);
    EXPECT_NEAR(kxvalid::solve(r, KX_MAX, false), 1e5, 1e-3);
    KXdeleteModel(&r);
  }
}

TEST(RelaxComposite, ProductBoundsThatFixTheSignAddTheSameSignDisjunction) {
  Env e;
  KXmodel m = load(e, 1, xy(EP_MULTIPLY), {}, {{-2, -2}, {3, 3}, ""});
  const CodeBlock *rows = m->pInstructList->pRows;
  const int w = rows->paiCode[rows->paiEnd[rows->nFuncs - 1] - 2];
  m->pInstructList->pVars->padLower[w] = 0.0;
  m->pInstructList->pVars->padUpper[w] = 5.0;
  ASSERT_EQ(KXconvexrelaxModel(m, 2), 0);
  EXPECT_EQ(count_type(m, 'B'), 2);
  // The graph of x·y over the part of the box where it lies in [0, 5].
  kxvalid::check([&](int sense) { return reload(e.env, m, sense); }, {{-2, -2}, {3, 3}, ""},
                 [](const std::vector<double> &v) {
                   const double p = v[0] * v[1];
                   return p >= 0 && p <= 5 ? p : NAN;
                 });
}

TEST(RelaxComposite, SemicontinuousColumnsAndSetsBecomeBinariesAndRows) {
  Env e;
  struct Set {
    char type;
    int card;
    std::vector<int> members;
    int binaries, rows;
  };
  const std::vector<Set> sets = {
      {2, 0, {1, 2, 3}, 2, 4},     // SOS2 of three: a binary per neighbour pair
      {2, 0, {1, 2}, 0, 0},        // SOS2 of two restricts nothing
      {1, 0, {1}, 0, 0},           // SOS1 of one
      {1, 0, {1, 2, 3}, 3, 4},     // SOS1: a binary per member and their sum
      {4, 2, {0, 1, 2, 3, 4}, 5, 6},
      {4, 5, {0, 1, 2, 3, 4}, 0, 0},
  };
  for (const Set &s : sets) {
    SCOPED_TRACE(testing::Message() << "type " << int(s.type) << " of " << s.members.size());
    KXmodel m = load(e, 1, Code().var(0), {}, {{0, 0, 0, 0, 0}, {4, 4, 9, 1, 3}, ""});
    const char type[1] = {s.type};
    const int card[1] = {s.card}, beg[2] = {0, static_cast<int>(s.members.size())};
    ASSERT_EQ(KXloadSETSData(m, 1, type, card, beg, s.members.data()), 0);
    const int rows0 = m->pInstructList->pRows->nFuncs, cols0 = m->pInstructList->pVars->nCount;
    ASSERT_EQ(rlx2_reform_semicont(m), 0);
    EXPECT_EQ(m->pInstructList->pVars->nCount - cols0, s.binaries);
    EXPECT_EQ(m->pInstructList->pRows->nFuncs - rows0, s.rows);
    if (s.type == 2 && s.binaries == 2) {
      // m2 - 9 b1 - 9 b2 <= 0 and -1 + b1 + b2 <= 0.
      const CodeBlock *r = m->pInstructList->pRows;
      const NumberTable *nt = m->pInstructList->pNumbers;
      const int b1 = cols0, b2 = cols0 + 1;
      const int *c = r->paiCode + r->paiBegin[rows0 + 1];
      EXPECT_EQ(c[0], EP_PUSH_VAR);
      EXPECT_EQ(c[1], 2);
      EXPECT_EQ(nt->padValues[c[3]], 9.0);
      EXPECT_EQ(c[5], b1);
      EXPECT_EQ(nt->padValues[c[9]], 9.0);
      const int *sum = r->paiCode + r->paiBegin[rows0 + 3];
      EXPECT_EQ(std::vector<int>(sum, sum + r->paiEnd[rows0 + 3] - r->paiBegin[rows0 + 3]),
                (std::vector<int>{EP_PUSH_NUM, -7, EP_PUSH_VAR, b1, EP_PLUS, EP_PUSH_VAR, b2,
                                  EP_PLUS}));
      EXPECT_EQ(r->pachType[rows0 + 3], 'L');
    }
  }
  // A semicontinuous column in {0} or [2, 5]: x - 2 z >= 0 and x - 5 z <= 0; with an
  // upper bound of 1e9 the big-M is that bound, not the smaller option.
  for (const double up : {5.0, 1e9}) {
    KXmodel m = load(e, 1, Code().var(0), {}, {{0}, {up}, ""});
    const int col = 0;
    const double lo = 2.0;
    ASSERT_EQ(KXloadSemiContData(m, 1, &col, &lo, &up), 0);
    const int rows0 = m->pInstructList->pRows->nFuncs;
    ASSERT_EQ(rlx2_reform_semicont(m), 0);
    const CodeBlock *r = m->pInstructList->pRows;
    const NumberTable *nt = m->pInstructList->pNumbers;
    ASSERT_EQ(r->nFuncs - rows0, 2);
    EXPECT_EQ(m->pInstructList->pVars->pachType[m->pInstructList->pVars->nCount - 1], 'B');
    const int *g = r->paiCode + r->paiBegin[rows0];
    const int *l = r->paiCode + r->paiBegin[rows0 + 1];
    EXPECT_EQ(nt->padValues[g[3]], 2.0);
    EXPECT_EQ(r->pachType[rows0], 'G');
    EXPECT_EQ(nt->padValues[l[3]], up);
    EXPECT_EQ(r->pachType[rows0 + 1], 'L');
  }
}

namespace {

// Replaces the defining row of the loaded kind-1 model of f by the rows of form,
// relaxed by the dispatcher, and checks the graph of f over the box.
template <class Form>
void check_form(Env &e, const Code &f, const std::vector<double> &numbers,
                const kxvalid::Box &box, const kxvalid::Function &fn, Form form) {
  KXmodel m = load(e, 1, f, numbers, box);
  const int w = empty_defining_row(m);
  RlxOperandStack st{};
  ASSERT_EQ(rlx_stack_create(&st, 4), 0);
  int top = -1;
  ASSERT_EQ(form(m, &st, &top, w), 0);
  EXPECT_EQ(top, -1);
  rlx_stack_free(&st);
  kxvalid::check([&](int sense) { return reload(e.env, m, sense); }, box, fn, 75, 300, 30);
}

}  // namespace

TEST(RelaxComposite, GridAndSplitFormulationsKeepTheGraph) {
  Env e;
  {
    SCOPED_TRACE("product grid");
    check_form(e, xy(EP_MULTIPLY), {}, {{-1, -2}, {2, 3}, ""}, prod,
               [](KXmodel m, RlxOperandStack *st, int *top, int w) {
                 return rlx2_product_grid(m, st, top, 2, w, 0, 0.5, -1, 2, 1, -2.0, -2, 3);
               });
  }
  {
    SCOPED_TRACE("quotient grid");
    check_form(e, xy(EP_DIVIDE), {}, {{1, 1}, {2, 4}, ""},
               [](const std::vector<double> &v) { return v[0] / v[1]; },
               [](KXmodel m, RlxOperandStack *st, int *top, int w) {
                 return rlx2_quotient_grid(m, st, top, 2, w, 0, 1.0, 1, 2, 1, 2.5, 1, 4);
               });
  }
  for (const double p : {2.0, 3.0}) {
    SCOPED_TRACE(testing::Message() << "power split, p = " << p);
    check_form(e, Code().var(0).num(0).op(EP_POWER), {p}, {{-2}, {3}, ""},
               [p](const std::vector<double> &v) { return std::pow(v[0], p); },
               [p](KXmodel m, RlxOperandStack *st, int *top, int w) {
                 return rlx2_power_split(m, st, top, 2, w, 0, 1.0, -2, 3, 0.0, p);
               });
  }
}

TEST(RelaxComposite, PowerHintsABranchWhereANegativeExponentMeetsZero) {
  Env e;
  // x^-2 with 0 inside the base's range: a branching hint on x at 0, no rows.
  {
    KXmodel m = load(e, 2, Code().var(0).num(0).op(EP_POWER), {-2.0}, {{-1}, {2}, ""});
    EXPECT_EQ(m->branchHintCol, 0);
    EXPECT_EQ(m->branchHintKind, 3);
    EXPECT_EQ(m->branchHintPoint, 0.0);
  }
}
