// Loading and adding column types, names, quadratic terms, cones, sets,
// semicontinuous columns and the nonlinear pattern; every result is read back through
// the model getters, and refused loads must leave the model exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "kavor.h"

namespace {

struct Fixture {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  std::vector<std::string> lines;

  Fixture() {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
    if (model)
      KXsetModelLogfunc(
          model,
          [](KXmodel, const char *line, void *data) {
            static_cast<Fixture *>(data)->lines.push_back(line);
          },
          this);
  }
  ~Fixture() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  std::string log() const {
    std::string s;
    for (const auto &l : lines) s += l;
    return s;
  }
};

// Six rows "LGELGN" and eight columns; column j's rows are listed in ascending order.
//   col0: rows 0, 2   col1: 1, 3   col2: 0, 4   col3: 2, 5
//   col4: 1           col5: 3, 4   col6: 5      col7: 0, 5
int load_base(KXmodel m) {
  const double c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const double b[6] = {10, 2, 3, 4, 5, 6};
  const int starts[9] = {0, 2, 4, 6, 8, 9, 11, 12, 14};
  const int rows[14] = {0, 2, 1, 3, 0, 4, 2, 5, 1, 3, 4, 5, 0, 5};
  const double coef[14] = {1.0, 2.0, 1.5, -1.0, -2.0, 3.0, 1.0, 1.0, 4.0, 2.5, -1.5, 1.0, 1.0, 2.0};
  const double lo[8] = {-5, 2, 0, 2, 0, 0, 0, 0};
  const double up[8] = {3, 3, 1e30, 10, 10, 10, 10, 10};
  return KXloadLPData(m, 6, 8, KX_MIN, 0.0, c, b, "LGELGN", 14, starts, nullptr, coef, rows, lo, up);
}

// Everything the getters report about a model, for before/after comparisons.
struct Snapshot {
  std::vector<int> dims;
  int sense = 0;
  double objConst = 0;
  std::vector<double> c, b, coef, l, u;
  std::vector<char> conTypes, varTypes;
  std::vector<int> starts, lengths, rows;
  std::vector<int> qcRows, qcC1, qcC2;
  std::vector<double> qcV;
  std::vector<char> coneTypes;
  std::vector<std::vector<int>> cones;
  std::vector<int> sets;  // count, total, then per set type, card, nnz, begin; members
  std::vector<int> scCols;
  std::vector<double> scLo, scUp;
  std::vector<int> nlpCols, nlpLens, nlpRows, nlpObj;
  std::vector<double> nlpCoef, nlpObjCoef;
  std::string conNames, varNames;

  auto tie() const {
    return std::tie(dims, sense, objConst, c, b, coef, l, u, conTypes, varTypes, starts, lengths,
                    rows, qcRows, qcC1, qcC2, qcV, coneTypes, cones, sets, scCols, scLo, scUp,
                    nlpCols, nlpLens, nlpRows, nlpObj, nlpCoef, nlpObjCoef, conNames, varNames);
  }
  bool operator==(const Snapshot &o) const { return tie() == o.tie(); }
};

Snapshot snap(KXmodel m) {
  Snapshot s;
  int d[11] = {};
  EXPECT_EQ(0, KXgetDimensions(m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8],
                               &d[9], &d[10]));
  s.dims.assign(d, d + 11);
  const int nv = d[0], nc = d[1], nCones = d[2], nnz = d[3], nqc = d[4], nnlp = d[6];
  s.c.resize(nv);
  s.l.resize(nv);
  s.u.resize(nv);
  s.b.resize(nc);
  s.conTypes.resize(nc);
  s.starts.resize(nv + 1);
  s.lengths.resize(nv);
  s.coef.resize(nnz);
  s.rows.resize(nnz);
  EXPECT_EQ(0, KXgetLPData(m, &s.sense, &s.objConst, s.c.data(), s.b.data(), s.conTypes.data(),
                           s.starts.data(), s.lengths.data(), s.coef.data(), s.rows.data(),
                           s.l.data(), s.u.data()));
  s.varTypes.resize(nv);
  EXPECT_EQ(0, KXgetVarType(m, s.varTypes.data()));
  s.qcRows.resize(nqc);
  s.qcC1.resize(nqc);
  s.qcC2.resize(nqc);
  s.qcV.resize(nqc);
  EXPECT_EQ(0, KXgetQCData(m, s.qcRows.data(), s.qcC1.data(), s.qcC2.data(), s.qcV.data()));
  for (int k = 0; k < nCones; ++k) {
    char t = 0;
    int n = 0;
    std::vector<int> cols(nv);
    EXPECT_EQ(0, KXgetConeDatai(m, k, &t, &n, cols.data()));
    cols.resize(n);
    s.coneTypes.push_back(t);
    s.cones.push_back(cols);
  }
  int nSets = 0, nTot = 0;
  EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nTot, nullptr, nullptr, nullptr, nullptr, nullptr));
  std::vector<char> st(nSets);
  std::vector<int> card(nSets), nn(nSets), beg(nSets), mem(nTot);
  EXPECT_EQ(0, KXgetSETSData(m, &nSets, &nTot, st.data(), card.data(), nn.data(), beg.data(),
                             mem.data()));
  s.sets = {nSets, nTot};
  for (int k = 0; k < nSets; ++k) s.sets.insert(s.sets.end(), {int(st[k]), card[k], nn[k], beg[k]});
  s.sets.insert(s.sets.end(), mem.begin(), mem.end());
  int nsc = 0;
  EXPECT_EQ(0, KXgetSemiContData(m, &nsc, nullptr, nullptr, nullptr));
  s.scCols.resize(nsc);
  s.scLo.resize(nsc);
  s.scUp.resize(nsc);
  EXPECT_EQ(0, KXgetSemiContData(m, &nsc, s.scCols.data(), s.scLo.data(), s.scUp.data()));
  s.nlpCols.resize(nv + 1);
  s.nlpLens.resize(nv);
  s.nlpRows.resize(nnlp);
  s.nlpCoef.resize(nnlp);
  s.nlpObj.resize(nv);
  s.nlpObjCoef.resize(nv);
  int nObj = 0;
  EXPECT_EQ(0, KXgetNLPData(m, s.nlpCols.data(), s.nlpLens.data(), s.nlpCoef.data(),
                            s.nlpRows.data(), &nObj, s.nlpObj.data(), s.nlpObjCoef.data(), nullptr));
  s.nlpObj.resize(nObj);
  s.nlpObjCoef.resize(nObj);
  std::vector<char> vt(d[8] + 1), ct(d[9] + 1);
  EXPECT_EQ(0, KXgetNameData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             d[9] ? ct.data() : nullptr, nullptr, d[8] ? vt.data() : nullptr));
  s.conNames.assign(ct.begin(), ct.begin() + d[9]);
  s.varNames.assign(vt.begin(), vt.begin() + d[8]);
  return s;
}

int int_param(KXmodel m, int id) {
  int v = -1;
  EXPECT_EQ(0, KXgetModelIntParameter(m, id, &v));
  return v;
}

struct Term {
  int c1, c2;
  double v;
  bool operator==(const Term &o) const { return c1 == o.c1 && c2 == o.c2 && v == o.v; }
};

std::vector<Term> row_terms(KXmodel m, int row) {
  int n = -1;
  std::vector<int> a(64), b(64);
  std::vector<double> v(64);
  EXPECT_EQ(0, KXgetQCDatai(m, row, &n, a.data(), b.data(), v.data()));
  std::vector<Term> out;
  for (int k = 0; k < n; ++k) out.push_back({a[k], b[k], v[k]});
  return out;
}

std::vector<int> qc_types(KXmodel m, std::vector<int> rows) {
  std::vector<int> types(rows.size(), -1);
  EXPECT_EQ(0, KXcheckQterms(m, static_cast<int>(rows.size()), rows.data(), types.data()));
  return types;
}

// ---- Column types ---------------------------------------------------------------

TEST(ModelLoad, VarTypesTightenBinaryBoundsAndNullMakesAllContinuous) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  ASSERT_EQ(0, KXloadVarType(f.model, "BCICCCCI"));
  Snapshot s = snap(f.model);
  EXPECT_EQ(std::string("BCICCCCI"), std::string(s.varTypes.begin(), s.varTypes.end()));
  EXPECT_EQ(0.0, s.l[0]);  // [-5, 3] becomes [0, 1]
  EXPECT_EQ(1.0, s.u[0]);
  EXPECT_EQ(2.0, s.l[1]);  // non-binary columns keep their bounds
  EXPECT_EQ(3.0, s.u[1]);

  ASSERT_EQ(0, KXloadVarType(f.model, nullptr));
  s = snap(f.model);
  EXPECT_EQ(std::string(8, 'C'), std::string(s.varTypes.begin(), s.varTypes.end()));
  EXPECT_EQ(1.0, s.u[0]);  // tightened bounds stay
}

TEST(ModelLoad, RejectedVarTypesLeaveTypesAndBoundsAsTheyWere) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  ASSERT_EQ(0, KXloadVarType(f.model, "CICCCCCI"));
  const Snapshot before = snap(f.model);
  // A binary column 0 would be tightened before column 1 ([2, 3]) is refused.
  EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, KXloadVarType(f.model, "BBCCCCCC"));
  EXPECT_EQ(KXERR_INVALID_VARIABLE_TYPE, KXloadVarType(f.model, "BCCXCCCC"));
  EXPECT_TRUE(before == snap(f.model));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadVarType(nullptr, "C"));
}

// ---- Names ----------------------------------------------------------------------

TEST(ModelLoad, NamesReadBackAndLookupsFollowAReload) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const char *rowsA[6] = {"r0", "r1", "r2", "r3", "r4", "r5"};
  const char *colsA[8] = {"x0", "x1", nullptr, "x3", "x4", "x5", "x6", "x7"};
  ASSERT_EQ(0, KXloadNameData(f.model, "title", "obj", "rhs", "rng", "bnd",
                              const_cast<char **>(rowsA), const_cast<char **>(colsA), nullptr));
  char title[32], obj[32], rhs[32], rng[32], bnd[32], name[32];
  ASSERT_EQ(0, KXgetNameData(f.model, title, obj, rhs, rng, bnd, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("title", title);
  EXPECT_STREQ("obj", obj);
  EXPECT_STREQ("bnd", bnd);
  ASSERT_EQ(0, KXgetVariableNamej(f.model, 2, name));
  EXPECT_STREQ("", name);  // a null entry is an empty name
  ASSERT_EQ(0, KXgetConstraintNamei(f.model, 5, name));
  EXPECT_STREQ("r5", name);
  int idx = -1;
  ASSERT_EQ(0, KXgetVariableIndex(f.model, "x3", &idx));  // builds the lookup table
  EXPECT_EQ(3, idx);

  // New column names replace the old ones; a lookup must not find the old names.
  const char *colsB[8] = {"y0", "y1", "y2", "y3", "y4", "y5", "y6", "y7"};
  ASSERT_EQ(0, KXloadNameData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              const_cast<char **>(colsB), nullptr));
  EXPECT_EQ(KXERR_COLUMN_TOKEN_NOT_FOUND, KXgetVariableIndex(f.model, "x3", &idx));
  ASSERT_EQ(0, KXgetVariableIndex(f.model, "y6", &idx));
  EXPECT_EQ(6, idx);
  ASSERT_EQ(0, KXgetConstraintNamei(f.model, 1, name));
  EXPECT_STREQ("r1", name);  // kinds not given are kept
  ASSERT_EQ(0, KXgetNameData(f.model, title, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr));
  EXPECT_STREQ("title", title);
}

TEST(ModelLoad, RowNamesOfAModelWithoutRowsAreIgnored) {
  Fixture f;
  const int starts[2] = {0, 0};
  const double c[1] = {1.0};
  ASSERT_EQ(0, KXloadLPData(f.model, 0, 1, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr,
                            nullptr, nullptr, nullptr, nullptr));
  const char *rows[1] = {"ghost"};
  const char *cols[1] = {"x"};
  ASSERT_EQ(0, KXloadNameData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr,
                              const_cast<char **>(rows), const_cast<char **>(cols), nullptr));
  int d[11] = {};
  ASSERT_EQ(0, KXgetDimensions(f.model, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7],
                               &d[8], &d[9], &d[10]));
  EXPECT_EQ(2, d[8]);  // "x" and its zero byte
  EXPECT_EQ(0, d[9]);
}

// ---- Quadratic terms --------------------------------------------------------------

TEST(ModelLoad, QuadraticTermsAreMergedAveragedAndOrderedByRow) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Row 3 first, then the objective, then row 0; (2,1)/(1,2) in row 0 average to 3.
  const int rows[] = {3, -1, 0, 0, 0, -1, 3};
  const int c1[] = {4, 0, 2, 1, 5, 1, 4};
  const int c2[] = {4, 0, 1, 2, 5, 0, 4};
  const double v[] = {1.0, 2.0, 4.0, 2.0, 0.0, 1.0, 3.0};
  ASSERT_EQ(0, KXloadQCData(f.model, 7, rows, c1, c2, v));
  EXPECT_EQ((std::vector<Term>{{0, 0, 2.0}, {0, 1, 1.0}}), row_terms(f.model, -1));
  EXPECT_EQ((std::vector<Term>{{1, 2, 3.0}}), row_terms(f.model, 0));  // zero term dropped
  EXPECT_EQ((std::vector<Term>{{4, 4, 2.0}}), row_terms(f.model, 3));
  EXPECT_TRUE(row_terms(f.model, 1).empty());
  const Snapshot s = snap(f.model);
  EXPECT_EQ(4, s.dims[4]);
  EXPECT_EQ((std::vector<int>{-1, -1, 0, 3}), s.qcRows);  // objective block first
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));

  // A term in the 'E' row 2 marks the model as not convex; a reload replaces all terms.
  const int rowsE[] = {2};
  const int cE[] = {1};
  const double vE[] = {1.0};
  ASSERT_EQ(0, KXloadQCData(f.model, 1, rowsE, cE, cE, vE));
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
  EXPECT_TRUE(row_terms(f.model, 0).empty());
  EXPECT_EQ((std::vector<Term>{{1, 1, 1.0}}), row_terms(f.model, 2));

  // Terms whose values are all zero leave no quadratic data.
  const double zero[] = {0.0};
  ASSERT_EQ(0, KXloadQCData(f.model, 1, rowsE, cE, cE, zero));
  EXPECT_EQ(0, snap(f.model).dims[4]);
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));
}

TEST(ModelLoad, RefusedQuadraticLoadsKeepTheOldTerms) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int r0[] = {-1};
  const int c0[] = {3};
  const double v0[] = {5.0};
  ASSERT_EQ(0, KXloadQCData(f.model, 1, r0, c0, c0, v0));
  const Snapshot before = snap(f.model);
  struct Case {
    int row, c1, c2;
    int expect;
  } cases[] = {{6, 0, 0, KXERR_ROW_INDEX_OUT_OF_RANGE},
               {-2, 0, 0, KXERR_ROW_INDEX_OUT_OF_RANGE},
               {0, 8, 0, KXERR_COLUMN_INDEX_OUT_OF_RANGE},
               {0, 0, -1, KXERR_COLUMN_INDEX_OUT_OF_RANGE}};
  for (const Case &c : cases) {
    // A valid first term must not be stored when a later one is refused.
    const int rows[] = {1, c.row};
    const int a[] = {0, c.c1};
    const int b[] = {0, c.c2};
    const double v[] = {1.0, 1.0};
    EXPECT_EQ(c.expect, KXloadQCData(f.model, 2, rows, a, b, v)) << c.row << " " << c.c1;
    EXPECT_TRUE(before == snap(f.model));
  }
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadQCData(f.model, 1, r0, c0, nullptr, v0));
  EXPECT_EQ(0, KXloadQCData(f.model, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(before == snap(f.model));
}

// ---- Cones ------------------------------------------------------------------------

TEST(ModelLoad, ConesLoadReplaceAndExcludeQuadraticTerms) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int beg[] = {0, 3, 5};
  const int cols[] = {0, 1, 2, 5, 6};
  ASSERT_EQ(0, KXloadConeData(f.model, 2, "QR", beg, cols));
  Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<char>{'Q', 'R'}), s.coneTypes);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {5, 6}}), s.cones);
  EXPECT_EQ(5, s.dims[5]);
  const char *names[2] = {"qa", "rb"};
  ASSERT_EQ(0, KXloadNameData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, const_cast<char **>(names)));
  char name[16];
  ASSERT_EQ(0, KXgetConeNamei(f.model, 1, name));
  EXPECT_STREQ("rb", name);

  const Snapshot before = snap(f.model);
  const int b1[] = {0, 1};
  const int b2[] = {0, 2, 4};
  const int twice[] = {3, 4, 4, 7};
  const int outside[] = {9, 1};
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXloadConeData(f.model, 1, "R", b1, cols));
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadConeData(f.model, 2, "QQ", b2, twice));
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadConeData(f.model, 1, "Q", b1, outside));
  EXPECT_EQ(KXERR_INVALID_CONSTRAINT_TYPE, KXloadConeData(f.model, 1, "X", b1, cols));
  const int r0[] = {-1};
  const double v0[] = {1.0};
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadQCData(f.model, 1, r0, cols, cols, v0));
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXaddQCterms(f.model, 1, r0, cols, cols, v0));
  EXPECT_TRUE(before == snap(f.model));

  // A reload replaces the cones (their old names no longer apply); the column that
  // was in a cone before may be used again.
  const int b3[] = {0, 2};
  const int again[] = {0, 1};
  ASSERT_EQ(0, KXloadConeData(f.model, 1, "Q", b3, again));
  s = snap(f.model);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}}), s.cones);
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetConeNamei(f.model, 0, name));
}

// ---- Sets and semicontinuous columns ----------------------------------------------

TEST(ModelLoad, SetsLoadOnceAndRefuseBadSets) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const Snapshot before = snap(f.model);
  const int beg2[] = {0, 1, 1};
  const int mem[] = {3, 4, 5};
  const int card[] = {0, 2};
  const char type1Char[] = {'1'};
  const char type2[] = {2};
  const char type4[] = {4};
  const char sets14[] = {1, 4};
  const int dupBeg[] = {0, 2};
  const int dup[] = {6, 6};
  const int negCard[] = {-1};
  EXPECT_EQ(KXERR_INVALID_CONSTRAINT_TYPE, KXloadSETSData(f.model, 1, type1Char, nullptr, beg2, mem));
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXloadSETSData(f.model, 1, type2, nullptr, beg2, mem));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadSETSData(f.model, 2, sets14, nullptr, beg2, mem));
  EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, KXloadSETSData(f.model, 1, type4, negCard, beg2, mem));
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadSETSData(f.model, 1, type2, nullptr, dupBeg, dup));
  EXPECT_TRUE(before == snap(f.model));

  // A type-1 set {3} and an empty cardinality set.
  ASSERT_EQ(0, KXloadSETSData(f.model, 2, sets14, card, beg2, mem));
  Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<int>{2, 1, 1, 1, 1, 0, 4, 2, 0, 1, 3}), s.sets);
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadSETSData(f.model, 2, sets14, card, beg2, mem));
}

TEST(ModelLoad, SemicontinuousColumnsGetLowerBoundZero) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const Snapshot before = snap(f.model);
  const int dup[] = {3, 5, 3};
  const double lo3[] = {2, 1, 2}, up3[] = {8, 9, 8};
  EXPECT_EQ(KXERR_INDEX_HAS_DUPLICATES, KXloadSemiContData(f.model, 3, dup, lo3, up3));
  const int outside[] = {8};
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadSemiContData(f.model, 1, outside, lo3, up3));
  EXPECT_TRUE(before == snap(f.model));

  const int cols[] = {3, 5};  // column 3 has bounds [2, 10]
  const double lo[] = {2.0, 1.0}, up[] = {8.0, 9.0};
  ASSERT_EQ(0, KXloadSemiContData(f.model, 2, cols, lo, up));
  const Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<int>{3, 5}), s.scCols);
  EXPECT_EQ((std::vector<double>{2.0, 1.0}), s.scLo);
  EXPECT_EQ((std::vector<double>{8.0, 9.0}), s.scUp);
  EXPECT_EQ(0.0, s.l[3]);
  EXPECT_EQ(8.0, s.u[3]);
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadSemiContData(f.model, 2, cols, lo, up));
}

// ---- Nonlinear pattern -------------------------------------------------------------

TEST(ModelLoad, NonlinearPatternLivesInTheMatrix) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Column 0: rows {5, 2} (row 5 is not a matrix entry); column 3: row 2 (an entry);
  // column 6: rows 0 and 5; objective columns {7, 3}.
  const int starts[8] = {0, 2, 2, 2, 3, 3, 3, 3};
  const int lens[8] = {2, 0, 0, 1, 0, 0, 2, 0};
  const int rows[5] = {5, 2, 2, 0, 5};
  const int obj[2] = {7, 3};
  const double objCoef[2] = {1.5, 2.5};
  ASSERT_EQ(0, KXloadNLPData(f.model, starts, lens, nullptr, rows, 2, obj, objCoef));
  const Snapshot s = snap(f.model);
  EXPECT_EQ(14 + 2, s.dims[3]);  // rows 5 of column 0 and 0 of column 6 inserted
  EXPECT_EQ(5, s.dims[6]);
  EXPECT_EQ(2, s.dims[7]);
  // Column 0 holds rows 0, 2, 5 in order; the new entry has value 0, the old ones
  // keep their coefficients.
  EXPECT_EQ((std::vector<int>{0, 2, 5}),
            std::vector<int>(s.rows.begin() + s.starts[0], s.rows.begin() + s.starts[1]));
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 0.0}),
            std::vector<double>(s.coef.begin() + s.starts[0], s.coef.begin() + s.starts[1]));
  EXPECT_EQ((std::vector<int>{0, 2, 2, 2, 3, 3, 3, 5, 5}), s.nlpCols);
  EXPECT_EQ((std::vector<int>{2, 5, 2, 0, 5}), s.nlpRows);
  EXPECT_EQ((std::vector<double>{2.0, 0.0, 1.0, 0.0, 1.0}), s.nlpCoef);
  EXPECT_EQ((std::vector<int>{3, 7}), s.nlpObj);
  EXPECT_EQ((std::vector<double>{2.5, 1.5}), s.nlpObjCoef);
  int n = 0;
  int cols[8];
  ASSERT_EQ(0, KXgetNLPConstraintDatai(f.model, 5, &n, cols, nullptr));
  EXPECT_EQ(2, n);
  int info = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_NUM_NLP_CONS, &info));
  EXPECT_EQ(3 + 1, info);  // rows 0, 2, 5 and the objective
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_NUM_NLP_VARS, &info));
  EXPECT_EQ(4, info);  // columns 0, 3, 6 and 7
  // A row query sees the inserted entries.
  int rowN = 0;
  ASSERT_EQ(0, KXgetLPConstraintDatai(f.model, 5, nullptr, nullptr, &rowN, nullptr, nullptr));
  EXPECT_EQ(4, rowN);
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
}

TEST(ModelLoad, RefusedNonlinearLoadsKeepLinearAndNonlinearData) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int starts[8] = {0, 1, 1, 1, 1, 1, 1, 1};
  const int lens[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const int rows[1] = {4};
  const double coef[1] = {7.0};
  ASSERT_EQ(0, KXloadNLPData(f.model, starts, lens, coef, rows, 0, nullptr, nullptr));
  const Snapshot before = snap(f.model);
  ASSERT_EQ(7.0, before.nlpCoef[0]);

  // Column 1 gets a missing row first, so a late fault would find inserted entries.
  const int st2[8] = {0, 0, 2, 2, 2, 2, 2, 2};
  const int ln2[8] = {0, 2, 0, 0, 0, 0, 0, 0};
  const int outside[2] = {4, 6};
  const int twice[2] = {4, 4};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadNLPData(f.model, st2, ln2, nullptr, outside, 0, nullptr, nullptr));
  EXPECT_EQ(KXERR_INDEX_HAS_DUPLICATES, KXloadNLPData(f.model, st2, ln2, nullptr, twice, 0, nullptr, nullptr));
  const int objOut[1] = {8};
  const int objTwice[2] = {2, 2};
  const int ok[2] = {4, 5};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 1, objOut, nullptr));
  EXPECT_EQ(KXERR_INDEX_HAS_DUPLICATES, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 2, objTwice, nullptr));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 1, nullptr, nullptr));
  EXPECT_TRUE(before == snap(f.model));

  // Quadratic data excludes a nonlinear pattern and survives the refusal.
  Fixture g;
  ASSERT_EQ(0, load_base(g.model));
  const int qr[] = {-1};
  const int qc[] = {2};
  const double qv[] = {1.0};
  ASSERT_EQ(0, KXloadQCData(g.model, 1, qr, qc, qc, qv));
  const Snapshot gBefore = snap(g.model);
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadNLPData(g.model, starts, lens, coef, rows, 0, nullptr, nullptr));
  EXPECT_TRUE(gBefore == snap(g.model));
}

TEST(ModelLoad, ObjectiveOnlyNonlinearPattern) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int zeros[8] = {};
  const int obj[1] = {4};
  ASSERT_EQ(0, KXloadNLPData(f.model, zeros, zeros, nullptr, zeros, 1, obj, nullptr));
  const Snapshot s = snap(f.model);
  EXPECT_EQ(0, s.dims[6]);
  EXPECT_EQ(1, s.dims[7]);
  EXPECT_EQ((std::vector<double>{5.0}), s.nlpObjCoef);  // the cost is kept
  int info = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_NUM_NLP_CONS, &info));
  EXPECT_EQ(1, info);
}

// ---- Additions ---------------------------------------------------------------------

TEST(ModelAdd, QuadraticTermsForNewRowsKeepRowOrder) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Without terms the call is a load.
  const int r4[] = {4, 4};
  const int a4[] = {3, 3};
  const int b4[] = {3, 1};
  const double v4[] = {1.0, 2.0};
  ASSERT_EQ(0, KXaddQCterms(f.model, 2, r4, a4, b4, v4));
  EXPECT_EQ((std::vector<Term>{{3, 3, 1.0}, {1, 3, 2.0}}), row_terms(f.model, 4));

  // Rows 1 and the objective come after row 4 in the call but before it in the model.
  const int r[] = {1, 1, -1, 1, 1};
  const int a[] = {1, 0, 2, 3, 0};
  const int b[] = {0, 1, 2, 3, 3};
  const double v[] = {2.0, 4.0, 6.0, 0.0, 1.0};
  ASSERT_EQ(0, KXaddQCterms(f.model, 5, r, a, b, v));
  EXPECT_EQ((std::vector<Term>{{2, 2, 6.0}}), row_terms(f.model, -1));
  EXPECT_EQ((std::vector<Term>{{0, 1, 3.0}, {0, 3, 1.0}}), row_terms(f.model, 1));
  EXPECT_EQ((std::vector<Term>{{3, 3, 1.0}, {1, 3, 2.0}}), row_terms(f.model, 4));
  const Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<int>{-1, 1, 1, 4, 4}), s.qcRows);
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));

  const Snapshot before = snap(f.model);
  const int again[] = {2, 4};
  const int c[] = {0, 0};
  const double one[] = {1.0, 1.0};
  EXPECT_EQ(2062, KXaddQCterms(f.model, 2, again, c, c, one));  // row 4 has terms
  const int bad[] = {2, 9};
  EXPECT_EQ(KXERR_ROW_INDEX_OUT_OF_RANGE, KXaddQCterms(f.model, 2, bad, c, c, one));
  EXPECT_TRUE(before == snap(f.model));
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));

  // The 'E' row 2 marks the model as not convex.
  const int e[] = {2};
  ASSERT_EQ(0, KXaddQCterms(f.model, 1, e, c, c, one));
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
  EXPECT_EQ((std::vector<Term>{{0, 0, 1.0}}), row_terms(f.model, 2));

  const int beg[] = {0, 1};
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXaddCones(f.model, 1, "Q", nullptr, beg, c));
}

TEST(ModelAdd, ConesKeepMembershipAndNames) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int beg1[] = {0, 2};
  const int m1[] = {0, 1};
  const char *n1[] = {"first"};
  ASSERT_EQ(0, KXaddCones(f.model, 1, "Q", const_cast<char **>(n1), beg1, m1));
  const Snapshot before = snap(f.model);
  // The second new cone reuses a member of the first new one; then one reuses a
  // member of the stored cone.
  const int beg2[] = {0, 2, 4};
  const int m2[] = {2, 3, 3, 4};
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXaddCones(f.model, 2, "QR", nullptr, beg2, m2));
  const int m3[] = {5, 1};
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXaddCones(f.model, 1, "R", nullptr, beg1, m3));
  const int beg0[] = {0, 0};
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXaddCones(f.model, 1, "Q", nullptr, beg0, m3));
  EXPECT_TRUE(before == snap(f.model));

  // The refused calls marked nothing: columns 2, 3 and 5 are still free.
  const int beg3[] = {0, 2, 3};
  const int m4[] = {2, 3, 5};
  const char *n2[] = {"second", nullptr};
  ASSERT_EQ(0, KXaddCones(f.model, 2, "RQ", const_cast<char **>(n2), beg3, m4));
  const Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<char>{'Q', 'R', 'Q'}), s.coneTypes);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}, {2, 3}, {5}}), s.cones);
  EXPECT_EQ(5, s.dims[5]);
  char name[16];
  ASSERT_EQ(0, KXgetConeNamei(f.model, 1, name));
  EXPECT_STREQ("second", name);
  ASSERT_EQ(0, KXgetConeNamei(f.model, 2, name));
  EXPECT_STREQ("", name);
  int idx = -1;
  ASSERT_EQ(0, KXgetConeIndex(f.model, "second", &idx));
  EXPECT_EQ(1, idx);
}

TEST(ModelAdd, SetsMayShareColumns) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const char t2[] = {2};
  const char t4[] = {4};
  const int beg[] = {0, 2};
  const int mem[] = {1, 2};
  const int one[] = {0, 1};
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXaddSETS(f.model, 1, t4, nullptr, beg, mem));
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXaddSETS(f.model, 1, t2, nullptr, one, mem));
  ASSERT_EQ(0, KXaddSETS(f.model, 1, t2, nullptr, beg, mem));
  ASSERT_EQ(0, KXaddSETS(f.model, 1, t2, nullptr, beg, mem));  // the same members again
  const int card[] = {1};
  ASSERT_EQ(0, KXaddSETS(f.model, 1, t4, card, beg, mem));
  const Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<int>{3, 6, 2, 0, 2, 0, 2, 0, 2, 2, 4, 1, 2, 4, 1, 2, 1, 2, 1, 2}), s.sets);
}

// ---- Ranges ----------------------------------------------------------------------

TEST(ModelLoad, RangeDataNeedsRanges) {
  Fixture f;
  double r[6];
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetRangeData(f.model, r));
  ASSERT_EQ(0, load_base(f.model));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetRangeData(f.model, r));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXgetRangeData(nullptr, r));
}

// ---- Solutions -------------------------------------------------------------------

// One row x <= 1 ('L'), one column with cost 2.
int load_single(KXmodel m) {
  const double c[1] = {2.0}, b[1] = {1.0}, coef[1] = {1.0};
  const int starts[2] = {0, 1}, rows[1] = {0};
  return KXloadLPData(m, 1, 1, KX_MIN, 0.5, c, b, "L", 1, starts, nullptr, coef, rows, nullptr,
                      nullptr);
}

TEST(ModelSolution, PrimalSolutionComputesSlacksObjectiveAndInfeasibility) {
  Fixture f;
  ASSERT_EQ(0, load_single(f.model));
  ASSERT_EQ(0, KXsetModelDouParameter(f.model, KX_DPARAM_NLP_FEASTOL, 1e-6));
  int status = KX_STATUS_FEASIBLE;
  const double x[1] = {1.5};
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &status, nullptr, x, nullptr, nullptr));
  double slack = 0, value = 0, pinf = 0;
  ASSERT_EQ(0, KXgetSlacks(f.model, &slack));
  EXPECT_DOUBLE_EQ(-0.5, slack);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_PINFEAS, &pinf));
  EXPECT_DOUBLE_EQ(0.5, pinf);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_POBJ, &value));
  EXPECT_DOUBLE_EQ(0.5 + 3.0, value);
  int got = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_PRIMAL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_FEASIBLE, got);

  // A refused status keeps the stored solution.
  int bad = KX_STATUS_LOCAL_OPTIMAL;
  const double y[1] = {9.0};
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadPrimalSolution(f.model, &bad, nullptr, y, nullptr, nullptr));
  double px = 0;
  ASSERT_EQ(0, KXgetPrimalSolution(f.model, &px));
  EXPECT_EQ(1.5, px);

  // Status 13 stores a fresh record without a solution.
  int none = KX_STATUS_UNLOADED;
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &none, nullptr, y, nullptr, nullptr));
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_PRIMAL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_UNLOADED, got);
}

TEST(ModelSolution, StatusDualAndInfoLoaders) {
  Fixture f;
  ASSERT_EQ(0, load_single(f.model));
  int status = 8, code = 0;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(f.model, &status, &code));
  code = 2000;
  status = KX_STATUS_OPTIMAL;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(f.model, &status, &code));
  code = 0;
  ASSERT_EQ(0, KXloadModelStatus(f.model, &status, &code));
  int got = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_MODEL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_OPTIMAL, got);

  // The dual getters need a primal solution as well.
  int primal = KX_STATUS_OPTIMAL;
  const double x[1] = {1.0};
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &primal, nullptr, x, nullptr, nullptr));
  ASSERT_EQ(0, KXloadModelStatus(f.model, &status, &code));
  int dual = KX_STATUS_OPTIMAL;
  const double y[1] = {-2.0}, dj[1] = {0.25};
  double dobj = 4.0;
  ASSERT_EQ(0, KXloadDualSolution(f.model, &dual, &dobj, y, dj, nullptr));
  double yy = 0, dd = 0;
  ASSERT_EQ(0, KXgetDualSolution(f.model, &yy));
  ASSERT_EQ(0, KXgetReducedCosts(f.model, &dd));
  EXPECT_EQ(-2.0, yy);
  EXPECT_EQ(0.25, dd);
  int badDual = 7;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadDualSolution(f.model, &badDual, nullptr, dj, nullptr, nullptr));
  ASSERT_EQ(0, KXgetDualSolution(f.model, &yy));
  EXPECT_EQ(-2.0, yy);

  double before = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_DOBJ, &before));
  int sim = 17;
  ASSERT_EQ(0, KXloadSolutionInfo(f.model, nullptr, nullptr, &sim, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  int it = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_SIM_ITER, &it));
  EXPECT_EQ(17, it);
  double after = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_DOBJ, &after));
  EXPECT_EQ(before, after);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_MODEL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_OPTIMAL, got);
}

// ---- Block structures ----------------------------------------------------------

// Five rows and seven columns, one entry per column in row j % 5.
int load_5x7(KXmodel m) {
  std::vector<double> c(7, 1.0), b(5, 1.0), coef(7, 1.0);
  std::vector<int> starts{0, 1, 2, 3, 4, 5, 6, 7}, rows{0, 1, 2, 3, 4, 0, 1};
  return KXloadLPData(m, 5, 7, KX_MIN, 0.0, c.data(), b.data(), "LLLLL", 7, starts.data(), nullptr,
                      coef.data(), rows.data(), nullptr, nullptr);
}

TEST(ModelSolution, BlockStructuresAreCompleteOrNotChanged) {
  Fixture f;
  ASSERT_EQ(0, load_5x7(f.model));
  const int rb[5] = {0, 1, 2, 3, 0};
  const int cb[7] = {0, 1, 2, 0, 1, 2, 0};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadBlockStructure(f.model, 3, rb, cb, 1));
  EXPECT_NE(std::string::npos, f.log().find("Failed to load block stage structure (error: 2012)"));
  int nb = -1;
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetBlockStructure(f.model, &nb, nullptr, nullptr, nullptr));

  const int firstRows[3] = {0, 2, 5}, firstCols[3] = {0, 3, 7};
  ASSERT_EQ(0, KXloadTemporalBlockStructure(f.model, 2, firstRows, firstCols, 3));
  EXPECT_NE(std::string::npos, f.log().find("Loaded block stage structure..."));
  int rows[5], cols[7], type = -1;
  ASSERT_EQ(0, KXgetBlockStructure(f.model, &nb, rows, cols, &type));
  EXPECT_EQ(2, nb);
  EXPECT_EQ(3, type);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1}), std::vector<int>(rows, rows + 5));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1, 1}), std::vector<int>(cols, cols + 7));

  // Refused loads keep the structure in place.
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadBlockStructure(f.model, 3, rb, cb, 7));
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadBlockStructure(f.model, 0, rb, cb, 1));
  const int gap[3] = {0, 2, 4};  // row 4 lies in no block
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadTemporalBlockStructure(f.model, 2, gap, firstCols, 1));
  ASSERT_EQ(0, KXgetBlockStructure(f.model, &nb, rows, cols, &type));
  EXPECT_EQ(2, nb);
  EXPECT_EQ(3, type);
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadBlockStructure(f.model, 3, nullptr, cb, 1));
}

// ---- Convexity of quadratic terms -------------------------------------------------

TEST(ModelQcheck, ClassifiesDefiniteSemidefiniteAndIndefiniteBlocks) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Objective: x0^2 + 2 x0 x1 + x1^2 given with both off-diagonal halves (semidefinite).
  // Row 0: [[2, 1], [1, 2]] on columns 2, 3 (definite).  Row 1: [[1, 2], [2, 1]] on
  // columns 4, 5, given with the larger column's diagonal first (indefinite).
  // Row 2: diagonal 2, 3.  Row 3: diagonal -2, 0.  Row 4: diagonal 2, -1.
  // Row 5: the negated objective (negative semidefinite).
  const std::vector<int> r = {-1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5};
  const std::vector<int> a = {0, 0, 1, 1, 2, 2, 3, 5, 4, 4, 0, 1, 0, 1, 0, 1, 0, 0, 1};
  const std::vector<int> b = {0, 1, 0, 1, 2, 3, 3, 5, 5, 4, 0, 1, 0, 1, 0, 1, 0, 1, 1};
  const std::vector<double> v = {1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 3, -2, 0, 2, -1, -1, -1, -1};
  ASSERT_EQ(0, KXloadQCData(f.model, static_cast<int>(r.size()), r.data(), a.data(), b.data(), v.data()));
  // Row 3's zero diagonal is not stored, leaving x0 alone: negative definite.
  EXPECT_EQ((std::vector<int>{4, 2, 1, 2, 3, 1, 5}), qc_types(f.model, {-1, 0, 1, 2, 3, 4, 5}));

  std::vector<int> types(2, 99);
  const int bad[2] = {0, -2};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXcheckQterms(f.model, 2, bad, types.data()));
  EXPECT_EQ((std::vector<int>{99, 99}), types);
  const int past[1] = {6};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXcheckQterms(f.model, 1, past, types.data()));
}

TEST(ModelQcheck, MissingDiagonalsAndUnloadedModels) {
  Fixture f;
  int type = -1;
  const int obj[1] = {-1};
  EXPECT_EQ(KXERR_MODEL_DATA_NOT_LOADED, KXcheckQterms(f.model, 1, obj, &type));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXcheckQterms(nullptr, 1, obj, &type));
  ASSERT_EQ(0, load_base(f.model));
  EXPECT_EQ((std::vector<int>{0, 0}), qc_types(f.model, {-1, 3}));  // no terms at all
  // Row 0: (x0, x1) only; row 1: (x0, x0), (x0, x1) without (x1, x1); row 2: a 3x3
  // definite tridiagonal block [[4,1,0],[1,4,1],[0,1,4]]; row 3: its chain made
  // indefinite by a large coupling.
  const std::vector<int> r = {0, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
  const std::vector<int> a = {0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 1, 1, 2};
  const std::vector<int> b = {1, 0, 1, 0, 1, 1, 2, 2, 0, 1, 1, 2, 2};
  const std::vector<double> v = {1, 1, 1, 4, 1, 4, 1, 4, 1, 1, 1, 5, 1};
  ASSERT_EQ(0, KXloadQCData(f.model, static_cast<int>(r.size()), r.data(), a.data(), b.data(), v.data()));
  EXPECT_EQ((std::vector<int>{1, 1, 2, 1, 0}), qc_types(f.model, {0, 1, 2, 3, 4}));
}

}  // namespace
