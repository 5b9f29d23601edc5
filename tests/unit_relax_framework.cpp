// The relaxation framework inside: derived models (kinds, links, time, cost-only
// integer columns), the passes' bookkeeping (first atomic row, relaxed-row end, the
// relaxed-operator list, the elastic slack bound, unbalanced code), the sub-expression
// matching and the operand fold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/relax/relax.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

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
  KXmodel model(int relax = 0) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, relax), 0);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    models.push_back(m);
    return m;
  }
  KXmodel keep(KXmodel m) {
    models.push_back(m);
    return m;
  }
};

std::vector<int> row_words(KXmodel m, int i) {
  const CodeBlock *b = m->pInstructList->pRows;
  return std::vector<int>(b->paiCode + b->paiBegin[i], b->paiCode + b->paiEnd[i]);
}

}  // namespace

TEST(RelaxFramework, DerivedModelsKeepTheirKindsLinksAndTime) {
  Env e;
  KXmodel in = e.model();
  ASSERT_EQ(KXsetModelIntParameter(in, KX_IPARAM_NLP_QUADCHK, 1), 0);
  InstModel im;
  im.nVars = 3;
  im.numbers = {1.0};
  // min x0 + x1 (x1 integer, only in the objective) s.t. exp(x0) + x2 <= 1 (x2 integer).
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_EXP).var(2).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.varTypes = "CIC";
  im.varTypes[2] = 'I';
  im.lower = {0.0, 0.0, 0.0};
  im.upper = {1.0, 3.0, 3.0};
  ASSERT_EQ(im.load(in), 0);
  KXmodel op6 = nullptr, op0 = nullptr, op = nullptr, rel = nullptr;
  ASSERT_EQ(rlx_create_derived_model(&op6, in, -6), 0);
  e.keep(op6);
  ASSERT_EQ(rlx_create_derived_model(&op0, in, 0), 0);
  e.keep(op0);
  int v = -1;
  ASSERT_EQ(KXgetModelIntParameter(op6, KX_IPARAM_NLP_CONVEXRELAX, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(KXgetModelIntParameter(op6, KX_IPARAM_NLP_QUADCHK, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(KXgetModelIntParameter(op0, KX_IPARAM_NLP_QUADCHK, &v), 0);
  EXPECT_EQ(v, 0);
  // A chain input -> operation -> relaxation: depth 2, the input as the root.
  ASSERT_EQ(rlx_create_derived_model(&op, in, 0), 0);
  e.keep(op);
  ASSERT_EQ(rlx_create_derived_model(&rel, op, 2), 0);
  e.keep(rel);
  EXPECT_EQ(op->pTopParent, in);
  EXPECT_EQ(rel->pTopParent, in);
  EXPECT_EQ(rel->pParentModel, op);
  EXPECT_EQ(rel->nDeriveDepth, 2);
  EXPECT_EQ(rel->nCbLocation, -1);
  // The integer column only the objective uses becomes continuous; x2 stays integer.
  const NlpVarData *dv = op->pInstructList->pVars;
  EXPECT_EQ(dv->pachType[1], 'C');
  EXPECT_EQ(dv->pachType[2], 'I');
  EXPECT_EQ(dv->nIntCount, 1);
  EXPECT_EQ(in->pInstructList->pVars->pachType[1], 'I');
  // A remaining time limit of 0 fails whatever the speed of the build; -1 stays -1.
  EXPECT_EQ(*op->pdTimeLimit, *in->pdTimeLimit);
  *in->pdTimeLimit = 0.0;
  KXmodel none = reinterpret_cast<KXmodel>(1);
  EXPECT_EQ(rlx_create_derived_model(&none, in, 0), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(*in->pdTimeLimit, 0.0);
}

TEST(RelaxFramework, AtomicPassMarksItsRowsAndRelaxationNotesItsOperators) {
  Env e;
  KXmodel m = e.model(1);
  InstModel im;
  im.nVars = 2;
  im.numbers = {3.0};
  im.objective.var(0).op(EP_SQR).var(1).op(EP_EXP).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_SQR).var(1).op(EP_SIN).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(0).var(1).op(EP_MINUS));
  im.rowTypes = "LE";
  im.lower = {-1.0, 0.0};
  im.upper = {2.0, 1.0};
  ASSERT_EQ(im.load(m), 0);
  // The atomic rows follow the two rows: x0², exp(x1), sin(x1) (x0² reused).
  EXPECT_EQ(m->relax_row_base, 2);
  EXPECT_EQ(m->nGopFuncCount, 5);
  EXPECT_EQ(m->pInstructList->pRows->nFuncs, 5);
  EXPECT_EQ(row_words(m, 2), (std::vector<int>{EP_PUSH_VAR, 0, EP_SQR, EP_PUSH_VAR, 2, EP_MINUS}));
  EXPECT_EQ(m->paiRelaxedOps, nullptr);  // nothing noted in mode 1
  // The relaxation pass over the atomic rows notes each operator once, sorted.
  ASSERT_EQ(KXconvexrelaxModel(m, 2), 0);
  ASSERT_EQ(m->nRelaxedOpCount, 3);
  EXPECT_EQ(std::vector<int>(m->paiRelaxedOps, m->paiRelaxedOps + 3),
            (std::vector<int>{EP_SIN, EP_EXP, EP_SQR}));
  // Two pushes left on the stack are no function.
  KXmodel bad = e.model(1);
  InstModel two = im;
  two.rows = {Code().var(0).var(1)};
  two.rowTypes = "L";
  EXPECT_EQ(two.load(bad), KXERR_INSTRUCTION_LIST_SYNTAX_ERROR);
}

TEST(RelaxFramework, ElasticModelBoundsItsSlackByTheRightHandSides) {
  struct SlackCase {
    double rhs, bound;
  } cases[] = {{0.0, 10.0}, {1.0, 2e-5}, {0.5, 1e30}, {3.0, 30.0}, {2e5, 1e6}};
  for (const SlackCase &c : cases) {
    SCOPED_TRACE(c.rhs);
    Env e;
    KXmodel m = e.model();
    InstModel im;
    im.nVars = 1;
    im.numbers = {c.rhs, 1.0};
    im.objective.num(-8);
    // The elastic row exp(x) - 1 = 0 and a linear row x <= rhs.
    im.rows.push_back(Code().var(0).op(EP_EXP).num(1).op(EP_MINUS));
    im.rows.push_back(Code().var(0).num(0).op(EP_MINUS));
    im.rowTypes = "EL";
    im.lower = {-1.0};
    im.upper = {0.0};
    ASSERT_EQ(im.load(m), 0);
    const int rows = m->pInstructList->pRows->nFuncs;
    ASSERT_EQ(KXconvexrelaxModel(m, -1), 0);
    const NlpVarData *v = m->pInstructList->pVars;
    ASSERT_EQ(v->nCount, 2);
    EXPECT_EQ(v->padUpper[1], c.bound);
    // f - s <= 0 and f + s >= 0 replace the equality row (dropped by the compaction).
    const CodeBlock *b = m->pInstructList->pRows;
    ASSERT_EQ(b->nFuncs, rows + 1);
    EXPECT_EQ(b->pachType[1], 'L');
    EXPECT_EQ(b->pachType[2], 'G');
  }
}

TEST(RelaxFramework, SubexpressionMatching) {
  const double consts[5] = {0, 0, 0, 0, 0};
  double values[] = {1.0, 2.0, 0.5, 0.25, NAN, 2.0000001};
  NumberTable nt{6, 6, 0, values};
  const int V = EP_PUSH_VAR, N = EP_PUSH_NUM;
  struct MatchCase {
    const char *what;
    std::vector<int> a, b;
    bool match;
  } cases[] = {
      {"blanks inside", {V, 3, 0, 0, EP_EXP}, {V, 3, EP_EXP}, true},
      {"one by value", {N, -6, EP_EXP}, {N, 0, EP_EXP}, true},
      {"NaN", {N, 4}, {N, 4}, false},
      {"square as power", {V, 3, EP_SQR}, {V, 3, N, 1, EP_POWER}, true},
      {"square as power inside", {V, 3, EP_SQR, EP_EXP}, {V, 3, N, 1, EP_POWER, EP_EXP}, true},
      {"root as power", {V, 3, EP_SQRT}, {V, 3, N, 2, EP_POWER}, true},
      {"root as quarter power", {V, 3, EP_SQRT}, {V, 3, N, 3, EP_POWER}, false},
      {"power near 2", {V, 3, EP_SQR}, {V, 3, N, 5, EP_POWER}, false},
      {"sumprod first word free", {V, 1, V, 2, EP_SUMPROD, 7, 1}, {V, 1, V, 2, EP_SUMPROD, 9, 1}, true},
      {"vector lengths", {EP_VPUSH_VAR, 2, 1, 2}, {EP_VPUSH_VAR, 3, 1, 2, 3}, false},
      {"vector element", {EP_VPUSH_VAR, 2, 1, 2}, {EP_VPUSH_VAR, 2, 1, 3}, false},
      {"one side ends", {V, 1, EP_EXP}, {V, 1}, false},
      {"both empty", {}, {}, true},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(c.what);
    const int none[1] = {0};
    const int *a = c.a.empty() ? none : c.a.data();
    const int *b = c.b.empty() ? none : c.b.data();
    const int la = static_cast<int>(c.a.size()), lb = static_cast<int>(c.b.size());
    EXPECT_EQ(rlx_match_subexpr(&nt, consts, nullptr, b, a, 0, la, 0, lb) == 1, c.match);
    EXPECT_EQ(rlx_match_subexpr(&nt, consts, nullptr, a, b, 0, lb, 0, la) == 1, c.match);
  }
}

TEST(RelaxFramework, FoldTurnsConstantSpansIntoNumbers) {
  Env e;
  KXmodel m = e.model();
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 3.0, 1.0, 5e-7};
  // Row 0: 2*3 + x0;  row 1: x1 * 5e-7 + 1 + x0 (the span x1*5e-7+1 is [1, 1.0000005]).
  im.objective.var(0);
  im.rows.push_back(Code().num(0).num(1).op(EP_MULTIPLY).var(0).op(EP_PLUS));
  im.rows.push_back(Code().var(1).num(3).op(EP_MULTIPLY).num(2).op(EP_PLUS).var(0).op(EP_PLUS));
  im.rowTypes = "LL";
  im.lower = {0.0, 0.0};
  im.upper = {1.0, 1.0};
  im.start = {0.5, 0.5};
  ASSERT_EQ(im.load(m), 0);
  CodeBlock *rows = m->pInstructList->pRows;
  const int b0 = rows->paiBegin[0];
  int col = 0, isConst = 0, count = 1;
  double value = 0, lo = 0, hi = 0;
  ASSERT_EQ(rlx2_fold_subexpr(0, m, 1, 0, b0, b0 + 5, &col, &value, &lo, &hi, &isConst, &count), 0);
  EXPECT_EQ(isConst, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(value, 6.0);
  EXPECT_EQ(rows->paiCode[b0], EP_PUSH_NUM);
  EXPECT_EQ(lin_constant_value(m, rows->paiCode[b0 + 1]), 6.0);
  for (int p = b0 + 2; p < b0 + 5; ++p) EXPECT_EQ(rows->paiCode[p], EP_NO_OP);
  // A single column with a range is itself.
  const int b1 = rows->paiBegin[1];
  ASSERT_EQ(rlx2_fold_subexpr(0, m, 1, 1, b1, b1 + 2, &col, &value, &lo, &hi, &isConst, nullptr), 0);
  EXPECT_EQ(isConst, 0);
  EXPECT_EQ(col, 1);
  // [1, 1.0000005] is a point in an ordinary row with SUBOUT_MODE 1, not in a flagged row.
  std::vector<int> saved = row_words(m, 1);
  rows->panMark[1] = 2;
  m->relax_row_base = 0;
  ASSERT_EQ(rlx2_fold_subexpr(0, m, 1, 1, b1, b1 + 8, &col, &value, &lo, &hi, &isConst, nullptr), 0);
  EXPECT_EQ(isConst, 0);
  std::copy(saved.begin(), saved.end(), rows->paiCode + b1);
  rows->panMark[1] = 0;
  m->pGopOptions->nSuboutMode = 1;
  ASSERT_EQ(rlx2_fold_subexpr(0, m, 1, 1, b1, b1 + 8, &col, &value, &lo, &hi, &isConst, nullptr), 0);
  EXPECT_EQ(isConst, 1);
  EXPECT_NEAR(value, 1.00000025, 1e-15);
}

TEST(RelaxFramework, RebuildShortcutTakesOnlyAColumnPush) {
  // While the atomic rows are relaxed, the column of a span is read after it only when
  // the word there pushes a column; otherwise the atomic rows are searched.
  Env e;
  KXmodel m = e.model(1);
  InstModel im;
  im.nVars = 1;
  im.objective.var(0);
  im.rows.push_back(Code().var(0).op(EP_EXP).var(0).op(EP_MINUS));
  im.rowTypes = "L";
  im.lower = {0.0};
  im.upper = {1.0};
  ASSERT_EQ(im.load(m), 0);
  ASSERT_GT(m->nGopFuncCount, 0);
  const InstructionList *il = m->pInstructList;
  const CodeBlock *rows = il->pRows;
  // The atomic row of exp(x0): x0 EXP w MINUS; the span x0 EXP ends at the push of w.
  const int a = m->relax_row_base, b = rows->paiBegin[a];
  int col = -2, tail = 0;
  double lo = 0, hi = 0;
  ASSERT_EQ(rlx2_find_aux_row(m, rows, rows, il->pVars, b, b + 3, -1, &col, &lo, &hi, &tail), 0);
  EXPECT_EQ(col, rows->paiCode[b + 4]);
  EXPECT_EQ(tail, 1);
  // A span that ends elsewhere (before EP_EXP) must not take the word after it.
  ASSERT_EQ(rlx2_find_aux_row(m, rows, rows, il->pVars, b, b + 2, -1, &col, &lo, &hi, &tail), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(tail, 0);
}
TEST(RelaxFramework, ModeZeroDropsAFunctionOfBlankWords) {
  Env e;
  KXmodel gm = e.model(0);
  EXPECT_EQ(KXsetModelIntParameter(gm, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  InstModel im;
  im.nVars = 1;
  im.objective.var(0);
  im.rows.push_back(Code().var(0).op(EP_EXP));
  im.rows.push_back(Code().var(0).op(EP_NEGATE));
  im.rows.push_back(Code().var(0).op(EP_SQR));
  im.rowTypes = "LLL";
  im.lower = {0.0};
  im.upper = {1.0};
  ASSERT_EQ(im.load(gm), 0);
  CodeBlock *rows = gm->pInstructList->pRows;
  for (int p = rows->paiBegin[1]; p < rows->paiEnd[1]; ++p) rows->paiCode[p] = EP_NO_OP;
  ASSERT_EQ(KXconvexrelaxModel(gm, 0), 0);
  ASSERT_EQ(rows->nFuncs, 2);
  EXPECT_EQ(rows->paiCode[rows->paiBegin[1] + 2], EP_SQR);
}

