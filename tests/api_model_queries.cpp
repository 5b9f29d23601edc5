// Model data queries on a loaded linear model, their refusals, and the statistics
// report that a load writes to the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_model_load_fixture.h"
#include "kavor.h"

namespace {

using kxload::Fixture;

// A 3x4 model whose columns leave free room and list their rows out of order:
//   row 0 (L, 10):  1 x0          + 4 x2
//   row 1 (G, 20):         2 x1          - 1 x3
//   row 2 (E, 30):  3 x0 + 5 x1   + 6 x2
const int kStarts[5] = {0, 3, 6, 8, 10};
// Shorter than the gaps between the starts: column 0 starts at 0 and column 1 at 3, but only
// entries 0 and 1 belong to column 0. The lengths add up to 7, the nonzero count given to the
// load, although the arrays hold 10 slots.
const int kLengths[4] = {2, 2, 2, 1};
// The -9 entries sit in the free room at positions 2, 5 and 9. They are not valid row indices, so
// a load that ignored the lengths would not go unnoticed.
const int kRows[10] = {2, 0, -9, 1, 2, -9, 2, 0, 1, -9};
const double kCoef[10] = {3, 1, 0, 2, 5, 0, 6, 4, -1, 0};
const double kC[4] = {1, 2, 3, 4};
const double kB[3] = {10, 20, 30};
// With kU, each column gets a different kind of range: lower bound only, upper bound only, fixed
// at 1, and boxed from 2 to 8. A magnitude of 1e30 stands for infinity.
const double kL[4] = {0, -1e30, 1, 2};
const double kU[4] = {1e30, 5, 1, 8};

int load_model(KXmodel m) {
  return KXloadLPData(m, 3, 4, KX_MAX, 2.5, kC, kB, "LGE", 7, kStarts, kLengths, kCoef, kRows, kL,
                      kU);
}

struct Row {
  char type;
  double rhs;
  std::vector<int> cols;
  std::vector<double> vals;
};

// Asks twice: first for the type, right-hand side and entry count, then, with buffers of that
// size, for the entries alone. This also exercises null for the outputs that are not wanted. The
// -1 fill is no valid column, so an unwritten slot shows up in the comparison.
Row query_row(KXmodel m, int i) {
  Row r{};
  int n = -1;
  EXPECT_EQ(KXgetLPConstraintDatai(m, i, &r.type, &r.rhs, &n, nullptr, nullptr), 0);
  r.cols.assign(n, -1);
  r.vals.assign(n, 0.0);
  EXPECT_EQ(KXgetLPConstraintDatai(m, i, nullptr, nullptr, nullptr, r.cols.data(), r.vals.data()),
            0);
  return r;
}

TEST(ModelQueries, WholeModelComesBackPacked) {
  Fixture f;
  ASSERT_EQ(load_model(f.model), 0);
  int sense = 0;
  // The buffers fit the packed model exactly: 4 columns, 3 rows and 7 nonzeros, not the 10 slots
  // that were loaded.
  double objConst = 0, c[4], b[3], l[4], u[4], coef[7];
  char types[3];
  int starts[5], lengths[4], rows[7];
  ASSERT_EQ(KXgetLPData(f.model, &sense, &objConst, c, b, types, starts, lengths, coef, rows, l, u),
            0);
  EXPECT_EQ(sense, KX_MAX);
  EXPECT_EQ(objConst, 2.5);
  EXPECT_EQ(std::vector<double>(c, c + 4), std::vector<double>(kC, kC + 4));
  EXPECT_EQ(std::vector<double>(b, b + 3), std::vector<double>(kB, kB + 3));
  EXPECT_EQ(std::string(types, 3), "LGE");
  // Running sums of the lengths 2, 2, 2, 1. The loaded starts 0, 3, 6, 8, 10 are not returned,
  // because the free room is gone.
  EXPECT_EQ(std::vector<int>(starts, starts + 5), (std::vector<int>{0, 2, 4, 6, 7}));
  EXPECT_EQ(std::vector<int>(lengths, lengths + 4), (std::vector<int>{2, 2, 2, 1}));
  // Packing drops the -9 slots but does not sort: column 0 still lists row 2 before row 0.
  EXPECT_EQ(std::vector<int>(rows, rows + 7), (std::vector<int>{2, 0, 1, 2, 2, 0, 1}));
  EXPECT_EQ(std::vector<double>(coef, coef + 7), (std::vector<double>{3, 1, 2, 5, 6, 4, -1}));
  EXPECT_EQ(std::vector<double>(l, l + 4), std::vector<double>(kL, kL + 4));
  EXPECT_EQ(std::vector<double>(u, u + 4), std::vector<double>(kU, kU + 4));

  // Starts alone are the running sums of the lengths as well.
  int onlyStarts[5] = {};
  ASSERT_EQ(KXgetLPData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr, onlyStarts, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(std::vector<int>(onlyStarts, onlyStarts + 5), (std::vector<int>{0, 2, 4, 6, 7}));

  int dims[11];
  ASSERT_EQ(KXgetDimensions(f.model, &dims[0], &dims[1], &dims[2], &dims[3], &dims[4], &dims[5],
                            &dims[6], &dims[7], &dims[8], &dims[9], &dims[10]),
            0);
  // In order, the first four are 4 columns, 3 rows, no cones and 7 nonzeros; the remaining kinds
  // were not loaded.
  EXPECT_EQ(std::vector<int>(dims, dims + 11), (std::vector<int>{4, 3, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ModelQueries, RowsAndColumnsOneByOne) {
  Fixture f;
  ASSERT_EQ(load_model(f.model), 0);
  // Collected across the columns, in ascending column order. Row 0 takes 1 from column 0 and 4
  // from column 2, each stored there as the second entry.
  const Row expect[3] = {
      {'L', 10, {0, 2}, {1, 4}}, {'G', 20, {1, 3}, {2, -1}}, {'E', 30, {0, 1, 2}, {3, 5, 6}}};
  // Ascending sweep, then a step back to row 0, then descending: the kept scan
  // positions must not change the answers.
  for (int i : {0, 1, 2, 0, 2, 1, 0}) {
    SCOPED_TRACE(i);
    Row r = query_row(f.model, i);
    EXPECT_EQ(r.type, expect[i].type);
    EXPECT_EQ(r.rhs, expect[i].rhs);
    EXPECT_EQ(r.cols, expect[i].cols);
    EXPECT_EQ(r.vals, expect[i].vals);
  }
  // `nlp` starts at a nonzero value so that the 0 expected below has to be written by the call.
  char type = 0, nlp = 7;
  double rhs = 0;
  EXPECT_EQ(KXgetConstraintDatai(f.model, 1, &type, &nlp, &rhs), 0);
  EXPECT_EQ(type, 'G');
  EXPECT_EQ(nlp, 0);
  EXPECT_EQ(rhs, 20);

  // Columns keep their stored order (the row query sorted them by row).
  const std::vector<std::vector<int>> colRows = {{0, 2}, {1, 2}, {0, 2}, {1}};
  const std::vector<std::vector<double>> colVals = {{1, 3}, {2, 5}, {4, 6}, {-1}};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    char t = 0;
    double cj = 0, lj = 0, uj = 0;
    int n = -1, r[3] = {-1, -1, -1};
    double v[3] = {};
    ASSERT_EQ(KXgetLPVariableDataj(f.model, j, &t, &cj, &lj, &uj, &n, r, v), 0);
    EXPECT_EQ(t, 'C');
    EXPECT_EQ(cj, kC[j]);
    EXPECT_EQ(lj, kL[j]);
    EXPECT_EQ(uj, kU[j]);
    // Must stop the test on a mismatch, since the next lines use `n` as a length into arrays of
    // three.
    ASSERT_EQ(n, static_cast<int>(colRows[j].size()));
    EXPECT_EQ(std::vector<int>(r, r + n), colRows[j]);
    EXPECT_EQ(std::vector<double>(v, v + n), colVals[j]);
  }
  char vt[4] = {};
  EXPECT_EQ(KXgetVarType(f.model, vt), 0);
  EXPECT_EQ(std::string(vt, 4), "CCCC");
}

TEST(ModelQueries, KindsNotLoadedReportEmpty) {
  Fixture f;
  ASSERT_EQ(load_model(f.model), 0);
  // Counts are reset to -1 before the calls so that a zero has to come from the getter and not
  // from an earlier result.
  int n = -1, tot = -1;
  EXPECT_EQ(KXgetSETSData(f.model, &n, &tot, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(tot, 0);
  n = -1;
  EXPECT_EQ(KXgetSemiContData(f.model, &n, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  n = -1;
  // Index -1 is accepted here and gives zero terms, unlike the indexed getters in
  // RefusalsInTheirOrder, which reject it.
  EXPECT_EQ(KXgetQCDatai(f.model, -1, &n, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(KXgetQCData(f.model, nullptr, nullptr, nullptr, nullptr), 0);
  n = -1;
  EXPECT_EQ(KXgetNLPObjectiveData(f.model, &n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  n = -1;
  EXPECT_EQ(KXgetNLPVariableDataj(f.model, 2, &n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  n = -1;
  EXPECT_EQ(KXgetNLPConstraintDatai(f.model, 2, &n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 0);
  // The nines prove that the arrays are really cleared: all five starts, the four counts and the
  // three row flags must come back as zero.
  int starts[5] = {9, 9, 9, 9, 9}, counts[4] = {9, 9, 9, 9};
  char flags[3] = {9, 9, 9};
  EXPECT_EQ(KXgetNLPData(f.model, starts, counts, nullptr, nullptr, &n, nullptr, nullptr, flags),
            0);
  EXPECT_EQ(std::vector<int>(starts, starts + 5), std::vector<int>(5, 0));
  EXPECT_EQ(std::vector<int>(counts, counts + 4), std::vector<int>(4, 0));
  EXPECT_EQ(std::vector<char>(flags, flags + 3), std::vector<char>(3, 0));
  // This kind does not report a zero count; it refuses.
  EXPECT_EQ(KXgetInstruct(f.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetConstraintProperty(f.model, 0, &n), KXERR_ILLEGAL_NULL_POINTER);

  // Without names every name getter refuses; the lookups leave -1.
  char title[8] = "x", name[8] = "x", text[8];
  char *ptrs[3];
  EXPECT_EQ(KXgetNameData(f.model, title, nullptr, nullptr, nullptr, nullptr, ptrs, text, nullptr,
                          nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_STREQ(title, "");
  // The same request without the text buffer succeeds, so the pointer array by itself does not
  // cause the refusal.
  EXPECT_EQ(KXgetNameData(f.model, title, nullptr, nullptr, nullptr, nullptr, ptrs, nullptr,
                          nullptr, nullptr),
            0);
  EXPECT_EQ(KXgetVariableNamej(f.model, 0, name), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_STREQ(name, "");
  int idx = 5;
  EXPECT_EQ(KXgetVariableIndex(f.model, "x0", &idx), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(idx, -1);
}

TEST(ModelQueries, RefusalsInTheirOrder) {
  Fixture f;
  // Left uninitialized because only their addresses are used; the test reads return codes alone.
  double d;
  char ch;
  int n;
  // Unloaded model.
  EXPECT_EQ(KXgetLPData(f.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetLPConstraintDatai(f.model, 0, &ch, &d, &n, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetDimensions(f.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  // Null model.
  EXPECT_EQ(KXgetLPVariableDataj(nullptr, 0, &ch, &d, &d, &d, &n, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetVariableIndex(nullptr, "a", &n), KXERR_ILLEGAL_NULL_POINTER);
  // The name getter answers a null model with a different code than the two calls before it, and
  // the test pins that difference.
  EXPECT_EQ(KXgetVariableNamej(nullptr, 0, &ch), KXERR_INFORMATION_NOT_AVAILABLE);

  ASSERT_EQ(load_model(f.model), 0);
  // One table entry per getter, with `count` as the number of valid indices in the loaded model.
  // `call` is a plain function pointer, so the lambdas must not capture anything; outputs they
  // need are locals.
  struct Indexed {
    const char *name;
    int (*call)(KXmodel, int);
    int count;
  };
  const Indexed calls[] = {
      {"KXgetConstraintDatai",
       [](KXmodel m, int i) { return KXgetConstraintDatai(m, i, nullptr, nullptr, nullptr); }, 3},
      {"KXgetLPConstraintDatai",
       [](KXmodel m, int i) {
         int k;
         return KXgetLPConstraintDatai(m, i, nullptr, nullptr, &k, nullptr, nullptr);
       },
       3},
      {"KXgetLPVariableDataj",
       [](KXmodel m, int j) {
         return KXgetLPVariableDataj(m, j, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
       },
       4},
      {"KXgetNLPConstraintDatai",
       [](KXmodel m, int i) { return KXgetNLPConstraintDatai(m, i, nullptr, nullptr, nullptr); },
       3},
      {"KXgetNLPVariableDataj",
       [](KXmodel m, int j) {
         // The count output is required by this getter, as the last checks of the test show, so
         // null would hide the index result.
         int k;
         return KXgetNLPVariableDataj(m, j, &k, nullptr, nullptr);
       },
       4},
      {"KXgetConeDatai",
       [](KXmodel m, int i) { return KXgetConeDatai(m, i, nullptr, nullptr, nullptr); }, 0},
      {"KXgetSETSDatai",
       [](KXmodel m, int i) { return KXgetSETSDatai(m, i, nullptr, nullptr, nullptr, nullptr); },
       0},
  };
  // Probes both edges of the range: -1 and `count` must be refused and `count - 1` accepted. For
  // the 3 rows that means -1 and 3 fail and 2 works. With a count of 0, index 0 is itself out of
  // range and there is nothing to accept.
  for (const Indexed &c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(f.model, -1), KXERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(c.call(f.model, c.count), KXERR_INDEX_OUT_OF_RANGE);
    if (c.count > 0) {
      EXPECT_EQ(c.call(f.model, c.count - 1), 0);
    }
  }
  // Required outputs.
  EXPECT_EQ(KXgetNLPVariableDataj(f.model, 0, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetNLPObjectiveData(f.model, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(ModelQueries, LoadWritesTheStatisticsReport) {
  // Level 1 yields just the three count lines; the range table is tested with level 2.
  Fixture f(1);
  // 2 rows, 3 columns, 4 nonzeros: one free column, one boxed, one fixed.
  const int starts[4] = {0, 2, 3, 4};
  const int rows[4] = {0, 1, 0, 1};
  const double coef[4] = {1, 2, 3, 4};
  const double c[3] = {1, 1, 1}, b[2] = {1, 2};
  const double l[3] = {-1e30, 0, 2}, u[3] = {1e30, 4, 2};
  ASSERT_EQ(
      KXloadLPData(f.model, 2, 3, KX_MIN, 0, c, b, "LG", 4, starts, nullptr, coef, rows, l, u), 0);
  // ASSERT, because the checks below index into `lines`.
  ASSERT_EQ(f.lines.size(), 3u);
  // Compared as whole strings, so padding and newlines count as well as the numbers.
  EXPECT_EQ(f.lines[0],
            "\nNumber of constraints:       2    le:       1, ge:       1, eq:       0, rn:"
            "       0 (ne:0)");
  // The fixed column [2, 2] is counted only under fx, not under bx: one free, one boxed and one
  // fixed make up the 3 variables.
  EXPECT_EQ(f.lines[1],
            "\nNumber of variables  :       3    lb:       0, ub:       0, fr:       1, bx:"
            "       1 (fx:1)");
  // 4 nonzeros in 2 x 3 positions are 66.7 percent, printed as 67.
  EXPECT_EQ(f.lines[2], "\nNumber of nonzeroes  :       4    density=67(%)\n");
}

TEST(ModelQueries, RangeTableFlagsBadScaling) {
  Fixture f(2);
  const int starts[3] = {0, 1, 2};
  const int rows[2] = {0, 0};
  // The condition figure is the largest magnitude divided by the smallest: 1e5 / 1e-5 = 1e10,
  // which earns the scaling remark. The objective, all ones, gives 1 and no remark.
  const double coef[2] = {1e-5, 1e5};
  const double c[2] = {1, 1}, b[1] = {1};
  ASSERT_EQ(KXloadLPData(f.model, 1, 2, KX_MIN, 0, c, b, "L", 2, starts, nullptr, coef, rows,
                         nullptr, nullptr),
            0);
  // Searching the joined log keeps the test independent of how the report is split into callback
  // calls.
  const std::string log = f.log();
  EXPECT_NE(log.find("\nAbs. Ranges     :         Min.          Max.    Condition."),
            std::string::npos);
  EXPECT_NE(log.find("\nMatrix Coef. (A):      0.00001    1.0000e+05    1.0000e+10 (badly scaled)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\nObj. Vector  (c):      1.00000       1.00000       1.00000 \n"),
            std::string::npos)
      << log;
  // All columns at [0, inf): the lower-bound figures are both 1e-100.
  EXPECT_NE(log.find("\nLower Bounds (l):  1.0000e-100"), std::string::npos) << log;
  EXPECT_NE(log.find("\nBadScale Measure: 1\n"), std::string::npos) << log;
}

TEST(ModelQueries, NoReportWithoutLogFunctionOrBelowPrintLevel) {
  // The fixture does install a log function here, so it is the print level alone that keeps
  // `lines` empty after a successful load.
  Fixture f(0);
  ASSERT_EQ(load_model(f.model), 0);
  EXPECT_TRUE(f.lines.empty());
}

}  // namespace
