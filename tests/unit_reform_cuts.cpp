// Cut builders on the term w = x² of a loaded model: tangent cuts as instruction-list and
// LP rows, secants, envelopes of a convex term, secants of an integer argument, the
// magnitude limits, and the evaluation point left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "env/options/gop_options.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "unit_reform_support.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;
using reformtest::number;

constexpr int kX = 0, kW = 1;

class ReformCuts : public ::testing::Test {
 protected:
  // x in [0, 4] (typed as given), w in [0, 16], the row x² - w = 0.
  void load(const char *types) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
    InstModel im;
    im.nVars = 2;
    im.varTypes = types;
    im.objective.var(kW);
    im.rows.push_back(Code().var(kX).op(EP_SQR).var(kW).op(EP_MINUS));
    // x³, concave below 0 and convex above.
    im.rows.push_back(Code().var(kX).var(kX).op(EP_MULTIPLY).var(kX).op(EP_MULTIPLY).var(kW).op(EP_MINUS));
    im.rowTypes = "EE";
    im.lower = {0.0, 0.0};
    im.upper = {types[0] == 'C' ? 4.0 : 10.0, 100.0};
    ASSERT_EQ(im.load(em.model), 0);
    m = em.model;
    rows = m->pInstructList->pRows;
    first = rows->nFuncs;
  }
  // The term x² is the first three words of row 0.
  int term_begin() const { return rows->paiBegin[0]; }
  int term_end() const { return rows->paiBegin[0] + 3; }
  double *start() { return m->pInstructList->pVars->padStart; }

  // (f, g, x0) of a tangent row, (s, c) of a secant row.
  std::vector<double> tangent(int k) {
    const std::vector<int> w = reformtest::stored(m, 1, k);
    EXPECT_EQ(w.size(), 14u);
    if (w.size() != 14u) return {};
    EXPECT_EQ(w[0], EP_PUSH_VAR);
    EXPECT_EQ(w[1], kW);
    return {number(m, w[3]), number(m, w[6]), number(m, w[10])};
  }
  std::vector<double> secant(int k) {
    const std::vector<int> w = reformtest::stored(m, 1, k);
    EXPECT_EQ(w.size(), 11u);
    if (w.size() != 11u) return {};
    return {number(m, w[3]), number(m, w[9])};
  }

  EnvModel em;
  KXmodel m = nullptr;
  CodeBlock *rows = nullptr;
  int first = 0;
};

TEST_F(ReformCuts, TangentCutAddsAFunctionAndAModelRow) {
  load("CC");
  int nRows = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &nRows), 0);
  std::vector<double> point = {1.0, 0.0};
  ASSERT_EQ(lin_add_tangent_cut(m, m, 1, term_begin(), term_end(), point.data(), kW, kX, 0.0, 4.0, 1), 0);
  ASSERT_EQ(rows->nFuncs, first + 1);
  EXPECT_EQ(tangent(first), (std::vector<double>{1.0, 2.0, 1.0}));
  EXPECT_EQ(rows->pachType[first], 'G');
  EXPECT_EQ(rows->padConstant[first], -1.0);
  int after = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &after), 0);
  ASSERT_EQ(after, nRows + 1);
  char type = 0;
  double rhs = 0.0;
  int nnz = 0, cols[4] = {};
  double vals[4] = {};
  ASSERT_EQ(KXgetLPConstraintDatai(m, after - 1, &type, &rhs, &nnz, cols, vals), 0);
  EXPECT_EQ(type, 'G');
  EXPECT_EQ(rhs, -1.0);
  ASSERT_EQ(nnz, 2);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(vals[k], cols[k] == kW ? 1.0 : -2.0);
  EXPECT_EQ(point, (std::vector<double>{1.0, 0.0}));
  // A point outside the bounds adds nothing.
  point[kX] = 5.0;
  ASSERT_EQ(lin_add_tangent_cut(m, m, 1, term_begin(), term_end(), point.data(), kW, kX, 0.0, 4.0, 1), 0);
  EXPECT_EQ(rows->nFuncs, first + 1);
}

TEST_F(ReformCuts, RowsBeyondTheLimitsAreSkipped) {
  load("CC");
  NumberTable *t = m->pInstructList->pNumbers;
  EXPECT_EQ(lin_emit_tangent_row(rows, t, kW, kX, 1.0, 2e29, 1.0, 'G'), 0);
  EXPECT_EQ(lin_emit_tangent_row(rows, t, kW, kX, 1.0, 1.0, -1e23, 'G'), 0);
  EXPECT_EQ(lin_emit_secant_row(rows, t, 1e-10, kW, kX, 3.0, 9.0, 3.0 + 1e-12, 9.0, 'L'), 0);
  EXPECT_EQ(rows->nFuncs, first);
  ASSERT_EQ(lin_emit_secant_row(rows, t, 1e-10, kW, kX, 0.0, 0.0, 2.0, 4.0, 'L'), 0);
  EXPECT_EQ(secant(first), (std::vector<double>{2.0, 0.0}));
}

TEST_F(ReformCuts, EnvelopeOfAConvexTerm) {
  load("CC");
  start()[kX] = 1.0;
  const double boxtol = m->pGopOptions->dBoxTol;
  ASSERT_EQ(lin_add_envelope_cuts(m, kW, 1, boxtol, kX, 0.0, 4.0, term_begin(), term_end(), 1, 1, 0), 0);
  ASSERT_EQ(rows->nFuncs, first + 4);
  const double at[3] = {0.0, 4.0, 1.0};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(at[k]);
    EXPECT_EQ(rows->pachType[first + k], 'G');
    EXPECT_EQ(tangent(first + k), (std::vector<double>{at[k] * at[k], 2 * at[k], at[k]}));
  }
  EXPECT_EQ(rows->pachType[first + 3], 'L');
  EXPECT_EQ(secant(first + 3), (std::vector<double>{4.0, 0.0}));
  EXPECT_EQ(start()[kX], 1.0);
  // A box narrower than the tolerance adds nothing.
  ASSERT_EQ(lin_add_envelope_cuts(m, kW, 1, boxtol, kX, 2.0, 2.0 + boxtol / 2, term_begin(), term_end(), 1, 1, 0), 0);
  EXPECT_EQ(rows->nFuncs, first + 4);
}

TEST_F(ReformCuts, SecantsOfAnIntegerArgument) {
  load("IC");
  start()[kX] = 5.0;
  const double boxtol = m->pGopOptions->dBoxTol;
  ASSERT_EQ(lin_add_secant_cuts_integer_arg(m, kW, 1, boxtol, kX, 0.0, 10.0, term_begin(), term_end(), 1, 1, 0), 0);
  ASSERT_EQ(rows->nFuncs, first + 5);
  // Over (0, 1), (10, 9), (5, 4), (5, 6) below, and (0, 10) above.
  const double ends[5][2] = {{0, 1}, {10, 9}, {5, 4}, {5, 6}, {0, 10}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const double a = ends[k][0], b = ends[k][1];
    const double s = (b * b - a * a) / (b - a), c = (a * a * b - b * b * a) / (b - a);
    EXPECT_EQ(secant(first + k), (std::vector<double>{s, c}));
    EXPECT_EQ(rows->pachType[first + k], k < 4 ? 'G' : 'L');
  }
  EXPECT_EQ(start()[kX], 5.0);
}

TEST_F(ReformCuts, TangentsAtTheNearestInteger) {
  load("IC");
  std::vector<double> point = {4.99999999999, 0.0};
  ASSERT_EQ(lin_add_tangent_cuts_at_integers(m, m, 1, term_begin(), term_end(), point.data(), kW, kX, 0.0, 10.0, 1), 0);
  ASSERT_EQ(rows->nFuncs, first + 2);
  EXPECT_EQ(tangent(first), (std::vector<double>{25.0, 9.0, 5.0}));
  EXPECT_EQ(tangent(first + 1), (std::vector<double>{25.0, 11.0, 5.0}));
  EXPECT_EQ(point[kX], 4.99999999999);
  ASSERT_EQ(lin_add_tangent_cuts_at_integers(m, m, 1, term_begin(), term_end(), point.data(), kW, kX, 4.0, 10.0, 1), 0);
  EXPECT_EQ(rows->nFuncs, first + 2);
}

TEST_F(ReformCuts, SplitEnvelopeFromAnAnchorOutsideTheBox) {
  load("CC");
  // x² on [1, 2] seen from (0, -1): the line from the anchor touches at x = 1 (slope 2),
  // and every row keeps the term's points on its side.
  ASSERT_EQ(lin_add_split_envelope(m, kW, 1, kX, 1.0, 2.0, 0.0, -1.0, term_begin(), term_end()), 0);
  ASSERT_GT(rows->nFuncs, first);
  for (int k = first; k < rows->nFuncs; ++k) {
    for (double x = 1.0; x <= 2.0; x += 0.125) {
      const double v = reformtest::eval(m, 1, k, {x, x * x});
      EXPECT_GE(rows->pachType[k] == 'G' ? v : -v, -1e-9) << k << " at " << x;
    }
  }
  // From (3, -20) every tangent of [1, 2] passes above the anchor: no line from it
  // touches the term, and nothing is added (a row from no tangent would cut it off).
  const int n = rows->nFuncs;
  ASSERT_EQ(lin_add_split_envelope(m, kW, 1, kX, 1.0, 2.0, 3.0, -20.0, term_begin(), term_end()), 0);
  EXPECT_EQ(rows->nFuncs, n);
  // An anchor inside the box adds nothing.
  int kind = 7;
  ASSERT_EQ(lin_find_tangent_from_point(m, 1, kX, 1.5, 2.25, 1.0, 2.0, term_begin(), term_end(), &kind, nullptr, nullptr), 0);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(lin_add_split_envelope(m, kW, 1, kX, 1.0, 2.0, 1.5, 2.25, term_begin(), term_end()), 0);
  EXPECT_EQ(rows->nFuncs, n);
}

TEST_F(ReformCuts, MultipointTangentsBetweenTheEnds) {
  load("CC");
  const double flt = m->pGopOptions->dFltTol;
  ASSERT_EQ(lin_add_multipoint_tangent_cuts(m, nullptr, kW, 0.0, 1.5, 2.0, 1, kX, term_begin(), term_end(), 'G', 0, 0), 0);
  EXPECT_EQ(rows->nFuncs, first);
  // Depth 1: the grid point 1 (the refined point coincides with it), lowered by FLTTOL.
  ASSERT_EQ(lin_add_multipoint_tangent_cuts(m, nullptr, kW, 0.0, 1.5, 2.0, 1, kX, term_begin(), term_end(), 'G', 1, 0), 0);
  ASSERT_EQ(rows->nFuncs, first + 1);
  EXPECT_EQ(tangent(first), (std::vector<double>{1.0 - flt, 2.0, 1.0}));
  // Mode 1 writes into the second model, each tangent also as an LP row, over a grid
  // shrunk towards the left end: the grid point 1.05 and the refined point 0.95, where
  // the slope is f'(0)·1.05 + f'(2)·0.475.
  int nRows = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &nRows), 0);
  ASSERT_EQ(lin_add_multipoint_tangent_cuts(m, m, kW, 0.0, 1.5, 2.0, 1, kX, term_begin(), term_end(), 'G', 1, 1), 0);
  ASSERT_EQ(rows->nFuncs, first + 3);
  const double at[2] = {0.95, 1.05};
  for (int k = 0; k < 2; ++k) {
    const std::vector<double> got = tangent(first + 1 + k);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[2], at[k], 1e-12);
    EXPECT_NEAR(got[0], at[k] * at[k] - flt, 1e-12);
    EXPECT_DOUBLE_EQ(rows->padConstant[first + 1 + k], got[0] - got[1] * got[2]);
  }
  int after = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &after), 0);
  EXPECT_EQ(after, nRows + 2);
}

TEST_F(ReformCuts, UnivariateEnvelopeOfACurvatureChange) {
  load("CC");
  const int b = rows->paiBegin[1], e = rows->paiBegin[1] + 8;  // x³
  for (const int sides : {1, -1, 0}) {
    SCOPED_TRACE(sides);
    const int before = rows->nFuncs;
    ASSERT_EQ(lin_add_univariate_cuts(m, kW, 1, kX, -1.0, 2.0, 0.0, b, e, 1, sides), 0);
    ASSERT_GT(rows->nFuncs, before);
    bool lower = false, upper = false;
    for (int k = before; k < rows->nFuncs; ++k) {
      const bool g = rows->pachType[k] == 'G';
      (g ? lower : upper) = true;
      // Every row keeps the term's points on its side over the box.
      for (double x = -1.0; x <= 2.0; x += 0.0625) {
        const double v = reformtest::eval(m, 1, k, {x, x * x * x});
        EXPECT_GE(g ? v : -v, -1e-8) << k << " at " << x;
      }
    }
    EXPECT_EQ(lower, sides >= 0);
    EXPECT_EQ(upper, sides <= 0);
  }
  EXPECT_EQ(start()[kX], 0.0);
  // A split point outside the box gives the secant through the ends.
  double touch = -1, anchor = -1, fa = -1, slope = -1;
  ASSERT_EQ(lin_find_envelope_tangent(m, 1, kX, 5.0, 0.0, 2.0, term_begin(), term_end(), 1, 1, &touch, &anchor, &fa, &slope), 0);
  EXPECT_EQ(touch, 0.0);
  EXPECT_EQ(anchor, 2.0);
  EXPECT_EQ(fa, 4.0);
  EXPECT_EQ(slope, 2.0);
}

TEST_F(ReformCuts, PlanesOfATwoArgumentTermAndGradientCuts) {
  load("CC");
  // x·y on [0, 2] x [1, 3] (y stands in as variable 5 of the rows only).
  const double xs[3] = {0.0, 1.0, 2.0}, ys[2] = {1.0, 3.0}, F[4] = {0.0, 0.0, 2.0, 6.0};
  NumberTable *t = m->pInstructList->pNumbers;
  ASSERT_EQ(lin_emit_linear_pieces(rows, t, xs, ys, F, kW, kX, 5, 1), 0);
  ASSERT_EQ(rows->nFuncs, first + 2);
  auto plane = [&](int k) {
    const std::vector<int> w = reformtest::stored(m, 1, k);
    return std::vector<double>{number(m, w[3]), number(m, w[9]), number(m, w[15])};
  };
  EXPECT_EQ(plane(first), (std::vector<double>{3.0, 2.0, -6.0}));  // at (2, 3)
  EXPECT_EQ(plane(first + 1), (std::vector<double>{1.0, 0.0, 0.0}));  // at (0, 1)
  EXPECT_EQ(rows->pachType[first], 'G');
  // A gradient cut of x² at 1: w - 1 - 2 (x - 1) >= 0 and the LP row w - 2x >= -1.
  std::vector<double> point = {1.0, 0.0};
  const int vars[1] = {kX};
  const double lo[1] = {0.0}, up[1] = {4.0};
  ASSERT_EQ(lin_add_multivar_tangent_cut(m, m, 1, term_begin(), term_end(), point.data(), kW, 1, vars, lo, up, 1), 0);
  ASSERT_EQ(rows->nFuncs, first + 3);
  EXPECT_EQ(rows->padConstant[first + 2], -1.0);
  EXPECT_EQ(reformtest::eval(m, 1, first + 2, {3.0, 5.0}), 5.0 - 1.0 - 2.0 * 2.0);
}

}  // namespace
