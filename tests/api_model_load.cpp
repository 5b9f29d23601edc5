// Loading and adding column types, names, quadratic terms, cones, sets,
// semicontinuous columns and the nonlinear pattern; every result is read back through
// the model getters, and refused loads must leave the model exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "api_model_load_fixture.h"
#include "kavor.h"

namespace {

using namespace kxload;

// ---- Column types ---------------------------------------------------------------

TEST(ModelLoad, VarTypesTightenBinaryBoundsAndNullMakesAllContinuous) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // One letter per column, eight in all. Column 0 is the binary one, whose bounds must shrink;
  // columns 2 and 7 are integer.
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
  // A mixed pattern as the starting state: had a refused call reset the types to continuous, the
  // comparison below would notice.
  ASSERT_EQ(0, KXloadVarType(f.model, "CICCCCCI"));
  const Snapshot before = snap(f.model);
  // A binary column 0 would be tightened before column 1 ([2, 3]) is refused.
  EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, KXloadVarType(f.model, "BBCCCCCC"));
  // The unknown letter stands at column 3, behind a valid 'B' at column 0, so the whole string has
  // to be checked before a bound is touched.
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
  // The casts are needed because the name arrays are passed as char **. The last argument, the
  // cone names, is null because no cones were loaded.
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
  // A null argument means "leave this kind alone", not "clear it"; the row name and title checks
  // below depend on that difference.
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
  // One column without entries: its start and the closing start are both 0. With no rows, the
  // right-hand sides, row types, row indices and values can all be null.
  const int starts[2] = {0, 0};
  const double c[1] = {1.0};
  ASSERT_EQ(0, KXloadLPData(f.model, 0, 1, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr,
                            nullptr, nullptr, nullptr, nullptr));
  const char *rows[1] = {"ghost"};
  const char *cols[1] = {"x"};
  ASSERT_EQ(0, KXloadNameData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr,
                              const_cast<char **>(rows), const_cast<char **>(cols), nullptr));
  // The getter fills eleven separate counts. The two checked here are the bytes held by the column
  // names, d[8], and by the row names, d[9]; a stored "ghost" would make d[9] 6.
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
  // Seven terms go in and four stay. Row 3 has (4,4) twice, 1 and 3, which average to 2. The
  // objective's (1,0) has no partner, so it keeps its value 1 and is not halved; it reads back as
  // (0,1), smaller column first.
  ASSERT_EQ(0, KXloadQCData(f.model, 7, rows, c1, c2, v));
  EXPECT_EQ((std::vector<Term>{{0, 0, 2.0}, {0, 1, 1.0}}), row_terms(f.model, -1));
  EXPECT_EQ((std::vector<Term>{{1, 2, 3.0}}), row_terms(f.model, 0));  // zero term dropped
  EXPECT_EQ((std::vector<Term>{{4, 4, 2.0}}), row_terms(f.model, 3));
  EXPECT_TRUE(row_terms(f.model, 1).empty());
  const Snapshot s = snap(f.model);
  // The count after merging and dropping zeros: two in the objective, one in row 0 and one in row
  // 3.
  EXPECT_EQ(4, s.dims[4]);
  EXPECT_EQ((std::vector<int>{-1, -1, 0, 3}), s.qcRows);  // objective block first
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));

  // A term in the 'E' row 2 marks the model as not convex; a reload replaces all terms.
  const int rowsE[] = {2};
  const int cE[] = {1};
  const double vE[] = {1.0};
  // cE serves as both column arrays, so this is the single term (1,1) in row 2.
  ASSERT_EQ(0, KXloadQCData(f.model, 1, rowsE, cE, cE, vE));
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
  EXPECT_TRUE(row_terms(f.model, 0).empty());
  EXPECT_EQ((std::vector<Term>{{1, 1, 1.0}}), row_terms(f.model, 2));

  // Terms whose values are all zero leave no quadratic data.
  const double zero[] = {0.0};
  // The load still replaces: the term stored in row 2 goes although nothing takes its place, and
  // the convexity parameter returns to 1.
  ASSERT_EQ(0, KXloadQCData(f.model, 1, rowsE, cE, cE, zero));
  EXPECT_EQ(0, snap(f.model).dims[4]);
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));
}

// A refused load must be all or nothing. One objective term is stored first, so that both a lost
// old term and a stray new one change the snapshot.
TEST(ModelLoad, RefusedQuadraticLoadsKeepTheOldTerms) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int r0[] = {-1};
  const int c0[] = {3};
  const double v0[] = {5.0};
  ASSERT_EQ(0, KXloadQCData(f.model, 1, r0, c0, c0, v0));
  const Snapshot before = snap(f.model);
  // Each case lies just past a limit. Rows run from -1, the objective, to 5, so -2 and 6 are
  // refused; columns run from 0 to 7, and -1 has no special meaning for them.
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
  // A count of zero does nothing and accepts null arrays. It does not clear the stored terms,
  // unlike a load whose values are all zero.
  EXPECT_EQ(0, KXloadQCData(f.model, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(before == snap(f.model));
}

// ---- Cones ------------------------------------------------------------------------

TEST(ModelLoad, ConesLoadReplaceAndExcludeQuadraticTerms) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Cone k owns cols[beg[k]] up to, but not including, cols[beg[k + 1]]: here {0, 1, 2} and {5,
  // 6}.
  const int beg[] = {0, 3, 5};
  const int cols[] = {0, 1, 2, 5, 6};
  ASSERT_EQ(0, KXloadConeData(f.model, 2, "QR", beg, cols));
  Snapshot s = snap(f.model);
  EXPECT_EQ((std::vector<char>{'Q', 'R'}), s.coneTypes);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {5, 6}}), s.cones);
  // This dimension counts the members of all cones, 3 + 2, not the cones.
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
  // b1 describes a cone with one member, which is too few for type 'R'. The 'Q' call with the same
  // b1 below gets past that check and fails on its column 9 instead.
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXloadConeData(f.model, 1, "R", b1, cols));
  // The cones would be {3, 4} and {4, 7}. A column may be in one cone at most, and a second use is
  // reported with the same code as an index out of range.
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadConeData(f.model, 2, "QQ", b2, twice));
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadConeData(f.model, 1, "Q", b1, outside));
  EXPECT_EQ(KXERR_INVALID_CONSTRAINT_TYPE, KXloadConeData(f.model, 1, "X", b1, cols));
  const int r0[] = {-1};
  const double v0[] = {1.0};
  // Cones and quadratic terms exclude each other, so both the load and the add are refused while
  // cones are stored, even for a term that is valid in itself.
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadQCData(f.model, 1, r0, cols, cols, v0));
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXaddQCterms(f.model, 1, r0, cols, cols, v0));
  EXPECT_TRUE(before == snap(f.model));

  // A reload replaces the cones (their old names no longer apply); the column that
  // was in a cone before may be used again.
  const int b3[] = {0, 2};
  const int again[] = {0, 1};
  // Columns 0 and 1 belonged to the old 'Q' cone. The load has to forget the old membership before
  // it checks the new cones, or it would refuse them as used twice.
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
  // Read for one set, these starts give the single member 3; read for two sets, they add a second,
  // empty one. The calls below use both readings.
  const int beg2[] = {0, 1, 1};
  const int mem[] = {3, 4, 5};
  const int card[] = {0, 2};
  // Set types are small numbers, not digits: the character '1' is a different value from 1 and is
  // refused.
  const char type1Char[] = {'1'};
  const char type2[] = {2};
  const char type4[] = {4};
  const char sets14[] = {1, 4};
  const int dupBeg[] = {0, 2};
  const int dup[] = {6, 6};
  const int negCard[] = {-1};
  EXPECT_EQ(KXERR_INVALID_CONSTRAINT_TYPE, KXloadSETSData(f.model, 1, type1Char, nullptr, beg2, mem));
  // A type-2 set needs at least two members, and beg2 gives it one.
  EXPECT_EQ(KXERR_INVALID_COLUMN_NONZEROES, KXloadSETSData(f.model, 1, type2, nullptr, beg2, mem));
  // The second set has type 4, which needs a cardinality, so the null card array is refused
  // although the type-1 set could do without it.
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadSETSData(f.model, 2, sets14, nullptr, beg2, mem));
  EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, KXloadSETSData(f.model, 1, type4, negCard, beg2, mem));
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXloadSETSData(f.model, 1, type2, nullptr, dupBeg, dup));
  EXPECT_TRUE(before == snap(f.model));

  // A type-1 set {3} and an empty cardinality set.
  ASSERT_EQ(0, KXloadSETSData(f.model, 2, sets14, card, beg2, mem));
  Snapshot s = snap(f.model);
  // The snapshot starts with the number of sets, 2, and of members, 1. Then come type,
  // cardinality, member count and start for each set, (1, 1, 1, 0) and (4, 2, 0, 1), and last the
  // members. The type-1 set reads back cardinality 1 although card gave 0.
  EXPECT_EQ((std::vector<int>{2, 1, 1, 1, 1, 0, 4, 2, 0, 1, 3}), s.sets);
  // Sets are not replaced by a second load as cones and quadratic terms are; even identical data
  // is refused.
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadSETSData(f.model, 2, sets14, card, beg2, mem));
}

TEST(ModelLoad, SemicontinuousColumnsGetLowerBoundZero) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const Snapshot before = snap(f.model);
  const int dup[] = {3, 5, 3};
  const double lo3[] = {2, 1, 2}, up3[] = {8, 9, 8};
  // Column 3 appears twice with the same limits, 2 and 8. The repeat is refused even though the
  // two entries agree.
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
  // The column may now also be zero, so its own lower bound drops from 2 to 0 while the 2 lives on
  // in the semicontinuous data. The upper bound shrinks from 10 to the given 8.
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
  // starts has one entry per column and no closing one, so the lengths are what end each column's
  // list: 2 + 1 + 2 = 5 entries.
  const int lens[8] = {2, 0, 0, 1, 0, 0, 2, 0};
  const int rows[5] = {5, 2, 2, 0, 5};
  const int obj[2] = {7, 3};
  const double objCoef[2] = {1.5, 2.5};
  // With null coefficients, entries already in the matrix keep their values and missing ones are
  // inserted as zeros. The objective coefficients are given, so they are stored.
  ASSERT_EQ(0, KXloadNLPData(f.model, starts, lens, nullptr, rows, 2, obj, objCoef));
  const Snapshot s = snap(f.model);
  EXPECT_EQ(14 + 2, s.dims[3]);  // rows 5 of column 0 and 0 of column 6 inserted
  // Five nonlinear entries in the rows; the two nonlinear objective columns are counted separately
  // in the next dimension.
  EXPECT_EQ(5, s.dims[6]);
  EXPECT_EQ(2, s.dims[7]);
  // Column 0 holds rows 0, 2, 5 in order; the new entry has value 0, the old ones
  // keep their coefficients.
  EXPECT_EQ((std::vector<int>{0, 2, 5}),
            std::vector<int>(s.rows.begin() + s.starts[0], s.rows.begin() + s.starts[1]));
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 0.0}),
            std::vector<double>(s.coef.begin() + s.starts[0], s.coef.begin() + s.starts[1]));
  // Column starts with a closing entry: column 0 holds entries 0 and 1, column 3 entry 2, column 6
  // entries 3 and 4. Rows are ascending within a column, so the {5, 2} given for column 0 reads
  // back as 2, 5.
  EXPECT_EQ((std::vector<int>{0, 2, 2, 2, 3, 3, 3, 5, 5}), s.nlpCols);
  EXPECT_EQ((std::vector<int>{2, 5, 2, 0, 5}), s.nlpRows);
  // These values are the matrix coefficients themselves: 0.0 marks the two inserted entries, row 5
  // of column 0 and row 0 of column 6.
  EXPECT_EQ((std::vector<double>{2.0, 0.0, 1.0, 0.0, 1.0}), s.nlpCoef);
  // The objective columns are sorted too, and their coefficients must move with them: 2.5 still
  // belongs to column 3 and 1.5 to column 7.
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
  // Column 3 is nonlinear both in row 2 and in the objective but counts once; column 7 counts
  // although it is nonlinear in the objective alone.
  EXPECT_EQ(4, info);  // columns 0, 3, 6 and 7
  // A row query sees the inserted entries.
  int rowN = 0;
  ASSERT_EQ(0, KXgetLPConstraintDatai(f.model, 5, nullptr, nullptr, &rowN, nullptr, nullptr));
  // Column 6 already had an entry in row 5, so one of the four, that of column 0, is new.
  EXPECT_EQ(4, rowN);
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
}

// A nonlinear load may insert matrix entries, so a refusal has two things to protect: the linear
// matrix and the pattern stored earlier.
TEST(ModelLoad, RefusedNonlinearLoadsKeepLinearAndNonlinearData) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int starts[8] = {0, 1, 1, 1, 1, 1, 1, 1};
  const int lens[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const int rows[1] = {4};
  const double coef[1] = {7.0};
  // Row 4 is not among the matrix entries of column 0, so the entry is inserted, this time with
  // the given value 7 and not zero.
  ASSERT_EQ(0, KXloadNLPData(f.model, starts, lens, coef, rows, 0, nullptr, nullptr));
  const Snapshot before = snap(f.model);
  ASSERT_EQ(7.0, before.nlpCoef[0]);

  // Column 1 gets a missing row first, so a late fault would find inserted entries.
  const int st2[8] = {0, 0, 2, 2, 2, 2, 2, 2};
  const int ln2[8] = {0, 2, 0, 0, 0, 0, 0, 0};
  // Row 4 is valid and row 6 is the first index past the six rows, so the fault comes second in
  // the list.
  const int outside[2] = {4, 6};
  const int twice[2] = {4, 4};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadNLPData(f.model, st2, ln2, nullptr, outside, 0, nullptr, nullptr));
  EXPECT_EQ(KXERR_INDEX_HAS_DUPLICATES, KXloadNLPData(f.model, st2, ln2, nullptr, twice, 0, nullptr, nullptr));
  const int objOut[1] = {8};
  const int objTwice[2] = {2, 2};
  const int ok[2] = {4, 5};
  // The row part is valid here and the fault sits in the objective list, so that list too must be
  // checked before the matrix is changed.
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 1, objOut, nullptr));
  EXPECT_EQ(KXERR_INDEX_HAS_DUPLICATES, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 2, objTwice, nullptr));
  // A count of one with no array to read the column from.
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadNLPData(f.model, st2, ln2, nullptr, ok, 1, nullptr, nullptr));
  EXPECT_TRUE(before == snap(f.model));

  // Quadratic data excludes a nonlinear pattern and survives the refusal.
  Fixture g;
  // A second model is needed because f already holds a nonlinear pattern.
  ASSERT_EQ(0, load_base(g.model));
  const int qr[] = {-1};
  const int qc[] = {2};
  const double qv[] = {1.0};
  ASSERT_EQ(0, KXloadQCData(g.model, 1, qr, qc, qc, qv));
  const Snapshot gBefore = snap(g.model);
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXloadNLPData(g.model, starts, lens, coef, rows, 0, nullptr, nullptr));
  EXPECT_TRUE(gBefore == snap(g.model));
}

// A pattern without row entries: the zero lengths let one array of zeros stand in for the starts,
// lengths and rows.
TEST(ModelLoad, ObjectiveOnlyNonlinearPattern) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int zeros[8] = {};
  const int obj[1] = {4};
  ASSERT_EQ(0, KXloadNLPData(f.model, zeros, zeros, nullptr, zeros, 1, obj, nullptr));
  const Snapshot s = snap(f.model);
  EXPECT_EQ(0, s.dims[6]);
  EXPECT_EQ(1, s.dims[7]);
  // No coefficient was given, so the value reported is the linear cost of column 4.
  EXPECT_EQ((std::vector<double>{5.0}), s.nlpObjCoef);  // the cost is kept
  int info = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_NUM_NLP_CONS, &info));
  // The objective counts as one nonlinear constraint even when no row is nonlinear.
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
  // The pair given as (3,1) reads back as (1,3), and it stays behind (3,3): terms within a row are
  // not sorted by their smaller column.
  EXPECT_EQ((std::vector<Term>{{3, 3, 1.0}, {1, 3, 2.0}}), row_terms(f.model, 4));

  // Rows 1 and the objective come after row 4 in the call but before it in the model.
  const int r[] = {1, 1, -1, 1, 1};
  const int a[] = {1, 0, 2, 3, 0};
  const int b[] = {0, 1, 2, 3, 3};
  const double v[] = {2.0, 4.0, 6.0, 0.0, 1.0};
  // In row 1, (1,0) with 2 and (0,1) with 4 average to 3, the zero (3,3) is dropped and (0,3)
  // stays, so merging works as in a load. The row 4 terms must survive the insertion ahead of
  // them.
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
  // Row 2 is free and comes first, yet its term must not be kept when the second one is refused.
  EXPECT_EQ(2062, KXaddQCterms(f.model, 2, again, c, c, one));  // row 4 has terms
  const int bad[] = {2, 9};
  EXPECT_EQ(KXERR_ROW_INDEX_OUT_OF_RANGE, KXaddQCterms(f.model, 2, bad, c, c, one));
  EXPECT_TRUE(before == snap(f.model));
  // Both refused calls carried a term in the 'E' row 2, which would have set this parameter to 0
  // had it been applied early.
  EXPECT_EQ(1, int_param(f.model, KX_IPARAM_NLP_CONVEX));

  // The 'E' row 2 marks the model as not convex.
  const int e[] = {2};
  ASSERT_EQ(0, KXaddQCterms(f.model, 1, e, c, c, one));
  EXPECT_EQ(0, int_param(f.model, KX_IPARAM_NLP_CONVEX));
  EXPECT_EQ((std::vector<Term>{{0, 0, 1.0}}), row_terms(f.model, 2));

  const int beg[] = {0, 1};
  // The exclusion works in both directions: with quadratic terms stored, cones cannot be added.
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXaddCones(f.model, 1, "Q", nullptr, beg, c));
}

TEST(ModelAdd, ConesKeepMembershipAndNames) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  const int beg1[] = {0, 2};
  const int m1[] = {0, 1};
  const char *n1[] = {"first"};
  // The model has no cones yet, so the first addition also has to set up the membership and name
  // data that later calls extend.
  ASSERT_EQ(0, KXaddCones(f.model, 1, "Q", const_cast<char **>(n1), beg1, m1));
  const Snapshot before = snap(f.model);
  // The second new cone reuses a member of the first new one; then one reuses a
  // member of the stored cone.
  const int beg2[] = {0, 2, 4};
  const int m2[] = {2, 3, 3, 4};
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXaddCones(f.model, 2, "QR", nullptr, beg2, m2));
  // Column 5 is free and column 1 is taken. Column 5 is checked first, so a mark left behind by
  // this refusal would block its use further down.
  const int m3[] = {5, 1};
  EXPECT_EQ(KXERR_COLUMN_INDEX_OUT_OF_RANGE, KXaddCones(f.model, 1, "R", nullptr, beg1, m3));
  const int beg0[] = {0, 0};
  // An empty cone is refused even for type 'Q', which accepts a single member, as {5} shows below.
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
  // Members over all three cones: 2 + 2 + 1.
  EXPECT_EQ(5, s.dims[5]);
  char name[16];
  ASSERT_EQ(0, KXgetConeNamei(f.model, 1, name));
  EXPECT_STREQ("second", name);
  ASSERT_EQ(0, KXgetConeNamei(f.model, 2, name));
  // A null name becomes an empty one, so the cone still has a name entry and the call succeeds.
  EXPECT_STREQ("", name);
  int idx = -1;
  ASSERT_EQ(0, KXgetConeIndex(f.model, "second", &idx));
  EXPECT_EQ(1, idx);
}

// Unlike cones, sets do not own their columns, and further sets may be added while others are
// stored, where a second load would be refused.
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
  // Three sets with six members in total, then (type, cardinality, count, start) for each: (2, 0,
  // 2, 0), (2, 0, 2, 2) and (4, 1, 2, 4). The members 1, 2 follow three times, because shared
  // columns are stored again for each set.
  EXPECT_EQ((std::vector<int>{3, 6, 2, 0, 2, 0, 2, 0, 2, 2, 4, 1, 2, 4, 1, 2, 1, 2, 1, 2}), s.sets);
}

// ---- Ranges ----------------------------------------------------------------------

TEST(ModelLoad, RangeDataNeedsRanges) {
  Fixture f;
  double r[6];
  // Still an empty model. The answer is the same after the load below, because rows without ranges
  // have nothing to report either.
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetRangeData(f.model, r));
  ASSERT_EQ(0, load_base(f.model));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetRangeData(f.model, r));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXgetRangeData(nullptr, r));
}

}  // namespace
