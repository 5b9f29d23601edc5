// Cuts of the global optimiser's convex model at a point: tangent rows of a defining
// row, the table of recorded cuts and its growth, the deletion of slack cut rows with
// the table's renumbering, the listing of present cuts in a box and their return as
// pending cuts when the box is loaded, and the semidefinite cuts of a product clique.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "api_instruct_support.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "global/relax/relax.h"
#include "global/relax/tgc.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/reform_records.h"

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
    for (auto it = models.rbegin(); it != models.rend(); ++it)
      if (*it) KXdeleteModel(&*it);
    KXdeleteEnv(&env);
  }
  KXmodel model() {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    models.push_back(m);
    return m;
  }
  KXmodel keep(KXmodel m) {
    models.push_back(m);
    return m;
  }
};

// One linear row of a model read from its column-wise matrix.
struct Row {
  char type;
  double rhs;
  std::vector<std::pair<int, double>> a;  // (column, coefficient)
  double coef(int j) const {
    for (const auto &e : a)
      if (e.first == j) return e.second;
    return 0.0;
  }
  double activity(const std::vector<double> &x) const {
    double s = 0.0;
    for (const auto &e : a) s += e.second * x[e.first];
    return s;
  }
};

Row row_of(KXmodel m, int i) {
  Row r{m->pachConTypes[i], m->padB[i], {}};
  for (int j = 0; j < m->nVars; ++j) {
    const int b = m->paiAcols[j], n = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - b;
    for (int k = b; k < b + n; ++k)
      if (m->paiArows[k] == i) r.a.push_back({j, m->padAcoef[k]});
  }
  return r;
}

// The relaxation model (kind 1) of the loaded model and its convex model (kind 2).
void derive_pair(Env &e, KXmodel in, KXmodel *A, KXmodel *C) {
  ASSERT_EQ(rlx_create_derived_model(A, in, 1), 0);
  e.keep(*A);
  ASSERT_EQ(rlx_create_derived_model(C, *A, 2), 0);
  e.keep(*C);
  (*A)->gop_top_model = in;
}

}  // namespace

TEST(TangentCuts, ExponentialRowGetsItsTangentsOnlyWhereViolated) {
  Env e;
  KXmodel in = e.model();
  InstModel im;
  im.nVars = 1;
  im.numbers = {5.0};
  im.objective = Code().var(0);
  im.rows.push_back(Code().var(0).op(EP_EXP).num(0).op(EP_MINUS));  // exp(x) <= 5
  im.rowTypes = "L";
  im.lower = {0.0};
  im.upper = {2.0};
  im.start = {1.0};
  ASSERT_EQ(im.load(in), 0);
  KXmodel A = nullptr, C = nullptr;
  derive_pair(e, in, &A, &C);
  // The defining row exp(x) - w = 0 of the auxiliary column w.
  const CodeBlock *rows = A->pInstructList->pRows;
  ASSERT_EQ(A->relax_row_base, 1);
  ASSERT_EQ(rows->nFuncs, 2);
  const int *code = rows->paiCode + rows->paiBegin[1];
  ASSERT_EQ(code[0], EP_PUSH_VAR);
  ASSERT_EQ(code[2], EP_EXP);
  const int w = code[4];
  ASSERT_EQ(C->relax_row_base, C->nCons);
  const int n = A->pInstructList->pVars->nCount;
  struct Point {
    const char *name;
    double x, w, prevX;
    int rows;  // cut rows expected
  };
  const std::vector<Point> table = {
      {"violated: tangent at 1 and at the level point 0", 1.0, 1.0, 0.0, 2},
      {"not moved by the box tolerance", 1.0, 1.0, 1.0000001, 0},
      {"the point meets the row", 1.0, 3.0, 0.0, 0},
  };
  for (const Point &p : table) {
    SCOPED_TRACE(p.name);
    std::vector<double> x(n, 0.0), prev(n, 0.0);
    x[0] = p.x;
    x[w] = p.w;
    prev = x;
    prev[0] = p.prevX;
    const int before = C->nCons;
    ASSERT_EQ(add_recur_tgcuts(C, A, x.data(), prev.data(), 0), 0);
    ASSERT_EQ(C->nCons - before, p.rows);
    if (p.rows != 2) continue;
    // w >= e·x, then w >= 1 + x.
    const Row t = row_of(C, before), s = row_of(C, before + 1);
    EXPECT_EQ(t.type, 'G');
    EXPECT_NEAR(t.coef(w), 1.0, 1e-12);
    EXPECT_NEAR(t.coef(0), -std::exp(1.0), 1e-9);
    EXPECT_NEAR(t.rhs, 0.0, 1e-9);
    EXPECT_EQ(s.type, 'G');
    EXPECT_NEAR(s.coef(0), -1.0, 1e-9);
    EXPECT_NEAR(s.rhs, 1.0, 1e-9);
    // Each cut row came with its function in the convex model's rows.
    EXPECT_EQ(C->pInstructList->pRows->nFuncs - C->relax_row_base, C->nCons - C->relax_row_base);
  }
}

// A loaded model with one linear row, whose instruction list holds an empty cut table.
KXmodel small_model(Env &e) {
  KXmodel m = e.model();
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  im.objective = Code().var(0);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "G";
  im.lower = {0.0, 0.0};
  im.upper = {4.0, 4.0};
  EXPECT_EQ(im.load(m), 0);
  return m;
}

TEST(TangentCuts, TableStartsAtOneHundredEntriesAndDoubles) {
  Env e;
  KXmodel m = small_model(e);
  TangentCutTable *t = tgc_table_of(m);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->capacity, 0);
  const double coef[2] = {1.0, -2.0};
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(tgc_table_reserve(t), 0);
    EXPECT_EQ(t->capacity, k < 99 ? 100 : 200) << "append " << k + 1;
    ASSERT_EQ(tgc_table_append(t, 2, k, 'G', -0.5, 2, coef, 10 + k), 0);
  }
  EXPECT_EQ(t->count, 100);
  EXPECT_EQ(t->row[99], 109);
  EXPECT_EQ(t->entries[42].source, 42);
  EXPECT_DOUBLE_EQ(t->entries[99].coef[1], -2.0);
}

namespace {

// min 2 x0 + x1 over [0, 4]^2 with x0 + x1 >= 1, x0 <= 3, x1 <= 3 and the cut rows
// 3: x0 <= 3.5, 4: x0 + x1 >= 0.2, 5: x0 >= -1, 6: x1 <= 3.8, 7: x1 >= 0.1; optimum
// (0, 1), where rows 4, 5 and 7 are slack 'G' rows with zero duals.
KXmodel cut_lp(Env &e) {
  KXmodel m = e.model();
  const double c[2] = {2.0, 1.0}, l[2] = {0, 0}, u[2] = {4, 4};
  const double b[8] = {1, 3, 3, 3.5, 0.2, -1, 3.8, 0.1};
  const char types[] = "GLLLGGLG";
  // Column-wise: x0 in rows 0, 1, 3, 4, 5; x1 in rows 0, 2, 4, 6, 7.
  const int starts[3] = {0, 5, 10};
  const int rows[10] = {0, 1, 3, 4, 5, 0, 2, 4, 6, 7};
  const double a[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(KXloadLPData(m, 8, 2, KX_MIN, 0.0, c, b, types, 10, starts, nullptr, a, rows, l, u), 0);
  int status = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  m->relax_row_base = 3;
  return m;
}

}  // namespace

TEST(TangentCuts, SlackCutRowsAreDeletedAndTheTableRenumbered) {
  Env e;
  KXmodel C = cut_lp(e);
  KXmodel A = small_model(e);
  TangentCutTable *t = tgc_table_of(A);
  const double coef[1] = {1.0};
  for (const int r : {3, 4, 6}) {
    ASSERT_EQ(tgc_table_reserve(t), 0);
    ASSERT_EQ(tgc_table_append(t, 1, 0, 'L', 0.0, 1, coef, r), 0);
  }
  // Row 7 counts as added after the solve: it has no solved slack and stays.
  C->relax_rows_solved = 7;
  ASSERT_EQ(rlx2_drop_slack_cuts(C, A), 0);
  ASSERT_EQ(C->nCons, 6);
  EXPECT_EQ(row_of(C, 4).type, 'L');  // the former row 6
  EXPECT_EQ(row_of(C, 5).rhs, 0.1);   // the former row 7
  EXPECT_EQ(std::vector<int>(t->row, t->row + 3), (std::vector<int>{3, -1, 4}));
  // A second pass before the next solve deletes nothing.
  ASSERT_EQ(rlx2_drop_slack_cuts(C, A), 0);
  EXPECT_EQ(C->nCons, 6);
  // The box lists the entries whose rows are there; loading the box into a relaxation
  // model makes exactly those pending (row 0) and the others rowless.
  const int n = A->pInstructList->pVars->nCount;
  GopBox *box = gop_boxpool_new(1, n);
  ASSERT_NE(box, nullptr);
  const std::vector<double> lo(n, 0.0), up(n, 4.0);
  ASSERT_EQ(gop_box_init(box, n, nullptr, nullptr, lo.data(), up.data(), nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(rlx2_list_cut_rows(A, box), 0);
  ASSERT_EQ(box->list_len[0], 2);
  EXPECT_EQ(std::vector<int>(box->list, box->list + 2), (std::vector<int>{0, 2}));
  t->row[1] = 40;  // whatever the entries hold before the load
  A->relax_atomic_mark = 1;
  ASSERT_EQ(gop_load_box(A, box, nullptr, -1, 1), 0);
  EXPECT_EQ(std::vector<int>(t->row, t->row + 3), (std::vector<int>{0, -1, 0}));
  gop_boxpool_free(box);
}

TEST(TangentCuts, ProductCliqueGetsEigenvectorCutsThatHoldOnItsProducts) {
  Env e;
  KXmodel in = e.model();
  ASSERT_EQ(KXsetModelIntParameter(in, KX_IPARAM_GOP_QUADMD, 1), 0);
  InstModel im;
  im.nVars = 3;
  im.objective = Code().var(0).var(1).op(EP_MULTIPLY).var(1).var(2).op(EP_MULTIPLY).op(EP_PLUS)
                     .var(0).var(2).op(EP_MULTIPLY).op(EP_PLUS);
  im.lower = {0, 0, 0};
  im.upper = {1, 1, 1};
  im.start = {0.5, 0.5, 0.5};
  ASSERT_EQ(im.load(in), 0);
  KXmodel A = nullptr, C = nullptr;
  derive_pair(e, in, &A, &C);
  const ProductTable *pt = A->pInstructList->pProductTable;
  ASSERT_NE(pt, nullptr);
  ASSERT_EQ(pt->groups.size(), 1u);
  const ProductGroup &g = pt->groups[0];
  ASSERT_EQ(g.nMembers, 3);
  const int n = A->pInstructList->pVars->nCount;
  // The base columns inside their bounds, every product at 0: [[X, x], [x', 1]] is
  // indefinite.
  std::vector<double> x(n, 0.0);
  for (int i = 0; i < 3; ++i) x[g.slots[i]] = 0.5;
  const int before = C->nCons;
  ASSERT_EQ(add_recur_tgcuts(C, A, x.data(), x.data(), 0), 0);
  TangentCutTable *t = tgc_table_of(A);
  ASSERT_GE(t->count, 1);
  std::vector<Row> cuts;
  for (int k = 0; k < t->count; ++k) {
    EXPECT_EQ(t->entries[k].kind, 2);
    ASSERT_GE(t->row[k], before);
    cuts.push_back(row_of(C, t->row[k]));
    EXPECT_EQ(cuts.back().type, 'G');
    EXPECT_LT(cuts.back().activity(x), cuts.back().rhs - 1e-6) << "the point is cut off";
  }
  // Every point of the box with its true products meets every cut.
  std::mt19937 rng(80);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int s = 0; s < 300; ++s) {
    std::vector<double> y(n, 0.0);
    double b[3];
    for (int i = 0; i < 3; ++i) y[g.slots[i]] = b[i] = u(rng);
    for (int h = 0; h < 3; ++h)
      for (int l = 0; l <= h; ++l) y[g.slots[3 + h * (h + 1) / 2 + l]] = b[h] * b[l];
    for (const Row &r : cuts) EXPECT_GE(r.activity(y), r.rhs - 1e-9);
  }
  // Listed in a box and loaded again, the cuts come back pending and the next pass adds
  // their rows again.
  const int count = t->count;
  GopBox *box = gop_boxpool_new(1, n);
  ASSERT_NE(box, nullptr);
  std::vector<double> lo(A->pInstructList->pVars->padLower, A->pInstructList->pVars->padLower + n);
  std::vector<double> up(A->pInstructList->pVars->padUpper, A->pInstructList->pVars->padUpper + n);
  ASSERT_EQ(gop_box_init(box, n, nullptr, nullptr, lo.data(), up.data(), x.data(), nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(rlx2_list_cut_rows(A, box), 0);
  ASSERT_EQ(box->list_len[0], count);
  ASSERT_EQ(gop_load_box(A, box, nullptr, -1, 1), 0);
  for (int k = 0; k < count; ++k) EXPECT_EQ(t->row[k], 0);
  const int rows0 = C->nCons;
  ASSERT_EQ(add_recur_tgcuts(C, A, x.data(), x.data(), 0), 0);
  for (int k = 0; k < count; ++k) {
    ASSERT_GE(t->row[k], rows0);
    const Row again = row_of(C, t->row[k]);
    EXPECT_NEAR(again.rhs, cuts[k].rhs, 1e-12);
    for (const auto &a : cuts[k].a) EXPECT_NEAR(again.coef(a.first), a.second, 1e-12);
  }
  gop_boxpool_free(box);
}

TEST(TangentCuts, DeclaredShapesGetGradientCutsWhereThePointViolatesThem) {
  struct Case {
    const char *name;
    char rowType;
    int property;
    double x0, x1;  // the point; the row is x0² + x1² - 1
    bool cut;
  };
  const std::vector<Case> cases = {
      {"convex 'L' row violated by 1", 'L', 2, 1.0, 1.0, true},
      {"quasi-convex 'E' row violated by 1", 'E', 4, 1.0, 1.0, true},
      {"convex row violated by only 1e-7", 'L', 2, std::sqrt(0.5 + 5e-8), std::sqrt(0.5 + 5e-8), false},
      {"convex 'L' row met", 'L', 2, 0.5, 0.5, false},
      {"concave 'L' row", 'L', 3, 1.0, 1.0, false},
      {"convex 'G' row", 'G', 2, 1.0, 1.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Env e;
    KXmodel in = e.model();
    InstModel im;
    im.nVars = 2;
    im.numbers = {1.0};
    im.objective = Code().var(0).var(1).op(EP_PLUS);
    im.rows.push_back(Code().var(0).op(EP_SQR).var(1).op(EP_SQR).op(EP_PLUS).num(0).op(EP_MINUS));
    im.rowTypes = std::string(1, c.rowType);
    im.lower = {-2, -2};
    im.upper = {2, 2};
    ASSERT_EQ(im.load(in), 0);
    ASSERT_EQ(KXsetConstraintProperty(in, 0, c.property), 0);
    KXmodel A = nullptr, C = nullptr;
    derive_pair(e, in, &A, &C);
    std::vector<double> x(A->pInstructList->pVars->nCount, 0.0);
    x[0] = c.x0;
    x[1] = c.x1;
    const int before = C->nCons;
    ASSERT_EQ(tgc_add_property_cuts(C, A, in, x.data()), 0);
    ASSERT_EQ(C->nCons - before, c.cut ? 1 : 0);
    TangentCutTable *t = tgc_table_of(A);
    ASSERT_EQ(t->count, c.cut ? 1 : 0);
    if (!c.cut) continue;
    // 2·x0 + 2·x1 <= 2 + 2 - 1, recorded as entry 0 with its row.
    const Row r = row_of(C, before);
    EXPECT_EQ(r.type, 'L');
    EXPECT_NEAR(r.coef(0), 2.0, 1e-7);
    EXPECT_NEAR(r.coef(1), 2.0, 1e-7);
    EXPECT_NEAR(r.rhs, 3.0, 1e-7);
    EXPECT_EQ(t->entries[0].kind, 1);
    EXPECT_EQ(t->row[0], before);
    EXPECT_EQ(t->entries[0].sense, 'L');
  }
}

TEST(TangentCuts, RulesCutOnlyOnTheSideWhereTheOperatorIsConvexOrConcave) {
  struct Case {
    const char *name;
    Code expr;  // of columns 0 and 1
    std::vector<double> numbers, lo, hi, point;
    double w;
    bool cut;
    char sense;
  };
  const double kNoCut = 0.0;
  const std::vector<Case> cases = {
      {"tan over a range holding its inflection point", Code().var(0).op(EP_TAN), {}, {-0.5}, {0.5}, {0.3}, -5, false, 0},
      {"tan, convex side", Code().var(0).op(EP_TAN), {}, {0.1}, {1.2}, {0.5}, kNoCut, true, 'G'},
      {"tan across two branches", Code().var(0).op(EP_TAN), {}, {1}, {2}, {1.5}, -50, false, 0},
      {"sin, one concave piece", Code().var(0).op(EP_SIN), {}, {0.1}, {3}, {1}, 2, true, 'L'},
      {"sin, concave quarter at the lower end", Code().var(0).op(EP_SIN), {}, {0.5}, {5}, {1}, 2, true, 'L'},
      {"sin, convex quarter at the upper end", Code().var(0).op(EP_SIN), {}, {0.5}, {5}, {5}, -2, true, 'G'},
      {"sin, point in the middle", Code().var(0).op(EP_SIN), {}, {0.5}, {5}, {4}, 5, false, 0},
      {"x^3, both signs", Code().var(0).num(0).op(EP_POWER), {3}, {-1}, {3}, {1}, -5, false, 0},
      {"x^3, negative range", Code().var(0).num(0).op(EP_POWER), {3}, {-3}, {-1}, {-2}, 0, true, 'L'},
      {"x^0.5", Code().var(0).num(0).op(EP_POWER), {0.5}, {0}, {4}, {1}, 3, true, 'L'},
      {"2^y", Code().num(0).var(0).op(EP_POWER), {2}, {-1}, {3}, {1}, 0, true, 'G'},
      {"x/y, both positive", Code().var(0).var(1).op(EP_DIVIDE), {}, {1, 1}, {2, 4}, {1.5, 2}, 0, true, 'G'},
      {"x/y, numerator of both signs", Code().var(0).var(1).op(EP_DIVIDE), {}, {-1, 1}, {2, 4}, {1.5, 2}, 0, false, 0},
      {"xexpnax, x > 0: convex", Code().var(0).var(1).op(EP_XEXPNAX), {}, {0, 1}, {1, 2}, {0.5, 1.5}, 0, true, 'G'},
      {"xexpnax, x < 0: concave", Code().var(0).var(1).op(EP_XEXPNAX), {}, {0, -2}, {1, -1}, {0.5, -1.5}, 0, true, 'L'},
      {"xexpnax, x around 0", Code().var(0).var(1).op(EP_XEXPNAX), {}, {0, -1}, {1, 2}, {0.5, 1.5}, -9, false, 0},
      {"sqrt, above the curve", Code().var(0).op(EP_SQRT), {}, {0}, {4}, {1}, 2, true, 'L'},
      {"sqrt, below the curve", Code().var(0).op(EP_SQRT), {}, {0}, {4}, {1}, 0.5, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Env e;
    KXmodel in = e.model();
    InstModel im;
    // expr - z <= 0 with a free-ranging column z, so that the row stays.
    const int z = static_cast<int>(c.lo.size());
    im.nVars = z + 1;
    im.numbers = c.numbers;
    im.objective = Code().var(z);
    Code row = c.expr;
    row.var(z).op(EP_MINUS);
    im.rows.push_back(row);
    im.rowTypes = "L";
    im.lower = c.lo;
    im.upper = c.hi;
    im.lower.push_back(-100);
    im.upper.push_back(100);
    ASSERT_EQ(im.load(in), 0);
    KXmodel A = nullptr, C = nullptr;
    derive_pair(e, in, &A, &C);
    const CodeBlock *rows = A->pInstructList->pRows;
    EXPECT_GT(rows->nFuncs, A->relax_row_base);
    if (rows->nFuncs <= A->relax_row_base) continue;
    const int last = rows->nFuncs - 1;
    const int w = rows->paiCode[rows->paiEnd[last] - 2];
    std::vector<double> x(A->pInstructList->pVars->nCount, 0.0);
    for (size_t j = 0; j < c.point.size(); ++j) x[j] = c.point[j];
    x[w] = c.w;
    std::vector<double> prev = x;
    for (size_t j = 0; j < c.point.size(); ++j) prev[j] = c.lo[j] == c.point[j] ? c.hi[j] : c.lo[j];
    const int before = C->nCons;
    EXPECT_EQ(add_recur_tgcuts(C, A, x.data(), prev.data(), 0), 0);
    if (!c.cut) {
      EXPECT_EQ(C->nCons, before);
      continue;
    }
    EXPECT_GT(C->nCons, before);
    std::vector<Row> cuts;
    for (int i = before; i < C->nCons; ++i) {
      cuts.push_back(row_of(C, i));
      EXPECT_EQ(cuts.back().type, c.sense);
      EXPECT_NE(cuts.back().coef(w), 0.0);
    }
    // The graph meets every cut: operand values sampled over the box, w at the value of
    // the defining row's expression there.
    std::mt19937 rng(7);
    const int b = rows->paiBegin[last], end = rows->paiEnd[last] - 3;
    int evaluated = 0;
    for (int s = 0; s < 200; ++s) {
      std::vector<double> y = x;
      for (size_t j = 0; j < c.lo.size(); ++j)
        y[j] = std::uniform_real_distribution<double>(c.lo[j], c.hi[j])(rng);
      double f = 0.0;
      if (KXexecuteInstruct(A, 1, 1, -1, -1, b, end, y.data(), nullptr, nullptr, &f, nullptr, nullptr,
                            nullptr) != 0 || !std::isfinite(f))
        continue;
      ++evaluated;
      y[w] = f;
      for (const Row &r : cuts) {
        const double a = r.activity(y), t = 1e-7 * std::fmax(1.0, std::fabs(r.rhs));
        if (r.type == 'G') EXPECT_GE(a, r.rhs - t) << "at " << y[0];
        else EXPECT_LE(a, r.rhs + t) << "at " << y[0];
      }
    }
    EXPECT_GT(evaluated, 100);
  }
}

TEST(TangentCuts, ModelsDerivedForTheSearchKeepTheDeclaredShapes) {
  Env e;
  KXmodel in = e.model();
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  im.objective = Code().var(0).op(EP_EXP).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_SQRT).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rowTypes = "G";
  im.lower = {0, 0};
  im.upper = {4, 4};
  ASSERT_EQ(im.load(in), 0);
  ASSERT_EQ(KXsetConstraintProperty(in, 0, 3), 0);
  ASSERT_EQ(KXsetConstraintProperty(in, -1, 2), 0);
  for (const int kind : {0, -1}) {
    SCOPED_TRACE(kind);
    KXmodel d = nullptr;
    ASSERT_EQ(rlx_create_derived_model(&d, in, kind), 0);
    e.keep(d);
    const PropertyChangeList *p = d->pInstructList->pPropertyChanges;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->nCount, 2);
    EXPECT_EQ(p->paiFunc[0], 0);
    EXPECT_EQ(p->panProperty[0], 3);
    EXPECT_EQ(p->paiFunc[1], -1);
    EXPECT_EQ(p->panProperty[1], 2);
    EXPECT_EQ(p->paPattern[0].nCols, 2);
  }
}

TEST(TangentCuts, DeclaredConvexObjectiveGetsACutOnItsColumn) {
  Env e;
  KXmodel in = e.model();
  InstModel im;
  im.nVars = 2;
  im.objective = Code().var(0).op(EP_SQR).var(1).op(EP_SQR).op(EP_PLUS);
  im.lower = {-2, -2};
  im.upper = {2, 2};
  ASSERT_EQ(im.load(in), 0);
  ASSERT_EQ(KXsetConstraintProperty(in, -1, 2), 0);
  // As in the search: the operation model (kind -1) carries the objective as a column.
  KXmodel O = nullptr, A = nullptr, C = nullptr;
  ASSERT_EQ(rlx_create_derived_model(&O, in, -1), 0);
  e.keep(O);
  derive_pair(e, O, &A, &C);
  A->gop_top_model = in;
  const CodeBlock *ob = C->pInstructList->pObjectives;
  std::vector<int> w;
  for (int p = ob->paiBegin[0]; p < ob->paiEnd[0]; ++p) w.push_back(ob->paiCode[p]);
  while (!w.empty() && w.back() == EP_NO_OP) w.pop_back();
  ASSERT_EQ(w.size(), 2u) << "the convex model's objective is one column";
  ASSERT_EQ(w[0], EP_PUSH_VAR);
  const int z = w[1];
  std::vector<double> x(A->pInstructList->pVars->nCount, 0.0);
  x[0] = 1.0;
  x[1] = -1.0;
  x[z] = 0.5;  // below f = 2
  const int before = C->nCons;
  ASSERT_EQ(tgc_add_property_cuts(C, A, in, x.data()), 0);
  ASSERT_EQ(C->nCons, before + 1);
  // z >= 2 + 2(x0 - 1) - 2(x1 + 1), written 2 x0 - 2 x1 - z <= 2.
  const Row r = row_of(C, before);
  EXPECT_EQ(r.type, 'L');
  EXPECT_NEAR(r.coef(0), 2.0, 1e-7);
  EXPECT_NEAR(r.coef(1), -2.0, 1e-7);
  EXPECT_NEAR(r.coef(z), -1.0, 1e-12);
  EXPECT_NEAR(r.rhs, 2.0, 1e-7);
  // The objective's column is kept after the entry's columns for the cut's return.
  const PropertyChangeList *p = in->pInstructList->pPropertyChanges;
  EXPECT_EQ(p->paPattern[0].paiCols[p->paPattern[0].nCols], z);
  EXPECT_EQ(tgc_table_of(A)->entries[0].nCoef, p->paPattern[0].nCols + 1);
  // At z = 3 the point meets the objective: no cut.
  x[z] = 3.0;
  ASSERT_EQ(tgc_add_property_cuts(C, A, in, x.data()), 0);
  EXPECT_EQ(C->nCons, before + 1);
}
