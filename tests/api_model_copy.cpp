// Model copies: a plain copy and a permuted copy solve to the optimum of the source
// (permuted accordingly) and carry names, types, start points and quadratic terms;
// refused copies leave the environment's model list as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// A feasible, bounded LP with free room between its columns (lengths below the
// start distances) and names.
void load_lp(KXmodel m, unsigned seed, int rows, int cols) {
  // The seed fixes the model for a given standard library, so two loads with the same arguments
  // agree within one build.
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::vector<double> c, l, u, a, b(rows, 0.0), x0(cols);
  std::vector<int> beg, len, idx;
  for (int j = 0; j < cols; ++j) {
    c.push_back(U(g) * 4);
    l.push_back(0);
    u.push_back(6);
    // x0 is a point with entries between 2 and 4, well inside the bounds 0 and 6. The right-hand
    // sides are built from it, so the model has a feasible point by construction, and the finite
    // bounds keep the objective bounded.
    x0[j] = 3 + U(g);
    beg.push_back(static_cast<int>(idx.size()));
    int k = 0;
    // The second condition gives every column at least one entry; with rows = 12, column 13 is
    // sure to have row 1. As long as cols >= rows, no row stays empty either.
    for (int i = 0; i < rows; ++i)
      if (g() % 4 == 0 || i == j % rows) {
        idx.push_back(i);
        // Rounding yields a multiple of 0.1, and the added 0.05 keeps the coefficient off 0: a
        // rounded 0 becomes 0.05 and -0.1 becomes -0.05. No stored entry is therefore an explicit
        // zero.
        a.push_back(std::round(U(g) * 30) / 10 + 0.05);
        b[i] += a.back() * x0[j];
        ++k;
      }
    len.push_back(k);
    // Two free slots after every column.
    idx.push_back(0);
    // The fillers lie beyond the column's length, so they are not matrix entries. A column of 3
    // entries starting at 0 has length 3, and the next one starts at 5.
    idx.push_back(0);
    a.push_back(0);
    a.push_back(0);
  }
  beg.push_back(static_cast<int>(idx.size()));
  std::string types;
  for (int i = 0; i < rows; ++i) {
    // b[i] holds the activity of x0 at this point. Lowering it by 1 for a G row and raising it by
    // 1 for an L row leaves x0 feasible with a slack of 1 in every row.
    types += i % 3 == 0 ? 'G' : 'L';
    b[i] += i % 3 == 0 ? -1.0 : 1.0;
  }
  // The count comes from the lengths, because idx.size() would include the two free slots of each
  // column.
  int nz = 0;
  for (int k : len) nz += k;
  ASSERT_EQ(KXloadLPData(m, rows, cols, KX_MIN, 1.5, c.data(), b.data(), types.c_str(), nz,
                         beg.data(), len.data(), a.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<std::string> rn, cn;
  for (int i = 0; i < rows; ++i) rn.push_back("row" + std::to_string(i));
  for (int j = 0; j < cols; ++j) cn.push_back("col" + std::to_string(j));
  std::vector<char *> rp, cp;
  // The pointers are taken only after both string vectors are complete; a later push_back could
  // move the strings and leave the pointers dangling.
  for (auto &s : rn) rp.push_back(s.data());
  for (auto &s : cn) cp.push_back(s.data());
  ASSERT_EQ(KXloadNameData(m, "copytest", nullptr, nullptr, nullptr, nullptr, rp.data(), cp.data(),
                           nullptr),
            0);
}

// Solves as an LP and returns the objective, filling x, sized from the model, on request. The
// ASSERT macros of GoogleTest need a void function, so the checks here are EXPECT and the code
// runs on after a failure.
double solve(KXmodel m, std::vector<double> *x = nullptr) {
  int status = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0;
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  if (x) {
    int n = 0;
    KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
    x->resize(n);
    EXPECT_EQ(KXgetPrimalSolution(m, x->data()), 0);
  }
  return obj;
}

int model_count(KXenv env) {
  int n = -1;
  EXPECT_EQ(KXgetEnvModelCount(env, &n), 0);
  return n;
}

TEST(ModelCopy, PlainCopyKeepsDataLayoutAndOptimum) {
  EnvModel f;
  load_lp(f.model, 3, 12, 18);
  const char types[18] = {'C', 'I', 'C', 'C', 'C', 'C', 'C', 'C', 'C',
                          'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C'};
  ASSERT_EQ(KXloadVarType(f.model, types), 0);
  // Column 4 becomes semicontinuous in the source, yet the copy is expected to come without it.
  // The check further down accepts either an error code or a count of 0.
  const int sc = 4;
  const double scl = 1, scu = 5;
  ASSERT_EQ(KXloadSemiContData(f.model, 1, &sc, &scl, &scu), 0);
  std::vector<double> start(18, 1.0);
  ASSERT_EQ(KXloadVarStartPoint(f.model, start.data()), 0);
  int rc = -1;
  KXmodel copy = KXcopyModel(f.model, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_NE(copy, nullptr);
  // Same starts (free room kept), lengths and names.
  std::vector<int> b1(19), b2(19), l1(18), l2(18);
  ASSERT_EQ(KXgetLPData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr, b1.data(), l1.data(),
                        nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(KXgetLPData(copy, nullptr, nullptr, nullptr, nullptr, nullptr, b2.data(), l2.data(),
                        nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(b1, b2);
  char n1[64], n2[64];
  ASSERT_EQ(KXgetVariableNamej(copy, 7, n2), 0);
  ASSERT_EQ(KXgetVariableNamej(f.model, 7, n1), 0);
  EXPECT_STREQ(n1, n2);
  // Eighteen type letters plus a terminating zero.
  char vt[19] = {0};
  ASSERT_EQ(KXgetVarType(copy, vt), 0);
  EXPECT_EQ(vt[1], 'I');
  int nsc = -1, scx[2];
  double a1[2], a2[2];
  EXPECT_TRUE(KXgetSemiContData(copy, &nsc, scx, a1, a2) != 0 || nsc == 0) << "no semicontinuous data";
  std::vector<double> sp(18);
  ASSERT_EQ(KXgetVarStartPoint(copy, sp.data()), 0);
  EXPECT_EQ(sp, start);
  // The copy is independent and solves to the LP optimum of the source.
  KXmodel lpSource = KXcopyModel(f.model, &rc);  // source without the integer parts
  // solve() expects the status of a basic LP optimum, so the types are cleared on both sides. The
  // reference is itself a copy, which leaves the source untouched and compares two models that
  // went through the same copying.
  ASSERT_EQ(KXloadVarType(lpSource, nullptr), 0);
  ASSERT_EQ(KXloadVarType(copy, nullptr), 0);
  EXPECT_NEAR(solve(copy), solve(lpSource), 1e-8);
  KXdeleteModel(&lpSource);
  KXdeleteModel(&copy);
}

TEST(ModelCopy, PermutedCopySolvesToThePermutedOptimum) {
  EnvModel f;
  load_lp(f.model, 11, 15, 22);
  std::vector<double> x;
  const double obj = solve(f.model, &x);
  // Both arrays map an index of the copy to an index of the source. If cp[3] were 7, column 3 of
  // the copy would be named col7 and xp[3] would equal x[7]. The outcome of std::shuffle depends
  // on the library, so the checks go through rp and cp instead of fixed numbers.
  std::vector<int> rp(15), cp(22);
  for (int i = 0; i < 15; ++i) rp[i] = i;
  for (int j = 0; j < 22; ++j) cp[j] = j;
  std::mt19937 g(5);
  std::shuffle(rp.begin(), rp.end(), g);
  std::shuffle(cp.begin(), cp.end(), g);
  int rc = -1;
  KXmodel p = KXcopyPermutedModel(f.model, 0, rp.data(), cp.data(), &rc, nullptr);
  ASSERT_EQ(rc, 0);
  ASSERT_NE(p, nullptr);
  std::vector<double> xp;
  EXPECT_NEAR(solve(p, &xp), obj, 1e-7 * (1 + std::fabs(obj)));
  // The optimum is unique for these random data: columns follow the permutation.
  for (int j = 0; j < 22; ++j) EXPECT_NEAR(xp[j], x[cp[j]], 1e-6) << "column " << j;
  char name[64];
  ASSERT_EQ(KXgetConstraintNamei(p, 0, name), 0);
  EXPECT_EQ(std::string(name), "row" + std::to_string(rp[0]));
  ASSERT_EQ(KXgetVariableNamej(p, 3, name), 0);
  EXPECT_EQ(std::string(name), "col" + std::to_string(cp[3]));
  KXdeleteModel(&p);
}

TEST(ModelCopy, QuadraticTermsAreRenumbered) {
  EnvModel f;
  load_lp(f.model, 2, 4, 5);
  // Row -1 marks an objective term, here on column 0 with itself. The other two terms belong to
  // row 2, on the columns (1, 4) and (3, 3).
  const int qr[3] = {-1, 2, 2}, q1[3] = {0, 1, 3}, q2[3] = {0, 4, 3};
  const double qv[3] = {2, 1, 3};
  ASSERT_EQ(KXloadQCData(f.model, 3, qr, q1, q2, qv), 0);
  // rp[0] = 2 sends source row 2 to row 0 of the copy. Applied the wrong way round, rp[2] would
  // give row 3, so the row checks tell the directions apart. The reversal in cp is its own inverse
  // and cannot do that.
  const int rp[4] = {2, 0, 3, 1}, cp[5] = {4, 3, 2, 1, 0};
  int rc = -1;
  KXmodel p = KXcopyPermutedModel(f.model, 0, rp, cp, &rc, nullptr);
  ASSERT_NE(p, nullptr);
  int nq = 0;
  ASSERT_EQ(KXgetDimensions(p, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  // This has to stop the test on a mismatch, since the arrays filled next have room for exactly
  // three terms.
  ASSERT_EQ(nq, 3);
  int rows[3], c1[3], c2[3];
  double v[3];
  ASSERT_EQ(KXgetQCData(p, rows, c1, c2, v), 0);
  // Objective term on column 0 is column 4 of the copy; row 2 is row 0 of the copy.
  EXPECT_EQ(rows[0], -1);
  EXPECT_EQ(c1[0], 4);
  EXPECT_EQ(rows[1], 0);
  EXPECT_EQ(rows[2], 0);
  KXdeleteModel(&p);
}

// Cones keep their members (renumbered) and their names in both kinds of copy; names
// are looked up in the copy by the cone index lookup.
TEST(ModelCopy, ConesKeepMembersAndNames) {
  EnvModel f;
  load_lp(f.model, 3, 3, 5);
  // Cone 0 takes cols[0..1], columns 4 and 0; cone 1 takes cols[2..4], columns 1, 2 and 3.
  const int beg[3] = {0, 2, 5}, cols[5] = {4, 0, 1, 2, 3};
  char n0[] = "cq", n1[] = "cr";
  char *names[2] = {n0, n1};
  ASSERT_EQ(KXaddCones(f.model, 2, "QR", names, beg, cols), 0);
  const int rp[3] = {1, 2, 0}, cp[5] = {4, 3, 2, 1, 0};  // column j of the copy is 4 - j
  // The expected members of the two cones, in the numbering of the copy. Under 4 - j the members
  // {4, 0} turn into {0, 4} and {1, 2, 3} into {3, 2, 1}.
  struct Case {
    bool permuted;
    std::vector<int> first, second;
  };
  const std::vector<Case> cases = {{false, {4, 0}, {1, 2, 3}}, {true, {0, 4}, {3, 2, 1}}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.permuted ? "permuted copy" : "plain copy");
    int rc = -1;
    KXmodel p = k.permuted ? KXcopyPermutedModel(f.model, 0, rp, cp, &rc, nullptr)
                           : KXcopyModel(f.model, &rc);
    ASSERT_NE(p, nullptr);
    const std::vector<std::vector<int>> want = {k.first, k.second};
    const char *wantNames[2] = {"cq", "cr"};
    for (int c = 0; c < 2; ++c) {
      char type = 0, name[32] = "?";
      int nnz = 0, members[8];
      ASSERT_EQ(KXgetConeDatai(p, c, &type, &nnz, members), 0);
      EXPECT_EQ(type, c == 0 ? 'Q' : 'R');
      // The comparison is sensitive to order on purpose: in a rotated cone the first two members
      // are the heads, so reordered members would describe a different cone.
      EXPECT_EQ(std::vector<int>(members, members + nnz), want[c]);
      EXPECT_EQ(KXgetConeNamei(p, c, name), 0);
      EXPECT_STREQ(name, wantNames[c]);
      int idx = -1;
      EXPECT_EQ(KXgetConeIndex(p, wantNames[c], &idx), 0);
      EXPECT_EQ(idx, c);
    }
    KXdeleteModel(&p);
  }
}

TEST(ModelCopy, RefusedCopiesLeaveNoModelBehind) {
  EnvModel f;
  int rc = 0;
  // The count already includes the fixture's own model, so the checks compare with it and not with
  // 0.
  const int before = model_count(f.env);
  EXPECT_EQ(KXcopyModel(f.model, &rc), nullptr);  // no data to copy
  EXPECT_EQ(rc, KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(model_count(f.env), before);
  EXPECT_EQ(KXcopyModel(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, KXERR_ILLEGAL_NULL_POINTER);
  // Data is loaded before the remaining calls so that they are refused for their permutations and
  // not for an empty source.
  load_lp(f.model, 1, 3, 4);
  // With 3 rows, index 3 in rowOut is one past the end. rowTwice stays in range but repeats row 1
  // and omits row 2; it is expected to get the same out-of-range code.
  const int rowOut[3] = {0, 1, 3}, rowTwice[3] = {0, 1, 1}, cols[4] = {0, 1, 2, 3};
  // rows is a valid permutation, so the refusal of colOut, whose index 4 is past the last of 4
  // columns, can only come from the columns.
  const int colOut[4] = {0, 1, 2, 4}, rows[3] = {2, 1, 0};
  EXPECT_EQ(KXcopyPermutedModel(f.model, 0, rowOut, cols, &rc, nullptr), nullptr);
  EXPECT_EQ(rc, KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcopyPermutedModel(f.model, 0, rowTwice, cols, &rc, nullptr), nullptr);
  EXPECT_EQ(rc, KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcopyPermutedModel(f.model, 0, rows, colOut, &rc, nullptr), nullptr);
  EXPECT_EQ(rc, KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model_count(f.env), before);
}

}  // namespace
