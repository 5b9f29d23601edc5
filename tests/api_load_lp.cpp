// Loading linear data: the sparse convention, bounds, and the rejection of malformed
// input with the model left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Arguments of one KXloadLPData call, held so that a test can break one of them.
struct LpInput {
  int nCons = 3, nVars = 2, sense = KX_MIN;
  double objConst = 1.5;
  std::vector<double> c{1.0, -2.0};
  std::vector<double> b{4.0, 5.0, 6.0};
  std::string types = "LGE";
  // Counts the entries in use, 2 + 2 from the lengths, not the five positions that coef and rows
  // hold.
  int nAnnz = 4;
  // Column 0 uses 2 of its 3 positions; column 1 names row 1 twice.
  std::vector<int> starts{0, 3, 5};
  std::vector<int> lengths{2, 2};
  // Position 2 is the gap behind column 0. Its 99.0, paired with row 7 of a three-row model, would
  // be rejected or show up in the matrix if the loader read it.
  std::vector<double> coef{1.0, 2.0, 99.0, 1.5, 2.5};
  std::vector<int> rows{0, 2, 7, 1, 1};
  std::vector<double> lower{-1e40, 0.5};
  std::vector<double> upper{1e40, 3.0};
  // False passes null in place of the vectors. Without lengths, a column runs from its start to
  // the next one; without bounds, the loader's defaults apply.
  bool useLengths = true, useBounds = true;

  // An emptied vector is handed over as a null pointer, so a test asks for a null argument by
  // clearing the member. The counts are passed as they stand and don't follow the vectors' sizes.
  int load(KXmodel m) const {
    return KXloadLPData(m, nCons, nVars, sense, objConst, c.empty() ? nullptr : c.data(),
                        b.empty() ? nullptr : b.data(), types.empty() ? nullptr : types.c_str(),
                        nAnnz, starts.empty() ? nullptr : starts.data(),
                        useLengths ? lengths.data() : nullptr, coef.empty() ? nullptr : coef.data(),
                        rows.empty() ? nullptr : rows.data(), useBounds ? lower.data() : nullptr,
                        useBounds ? upper.data() : nullptr);
  }
};

// A loaded model as the API gives it back, in the packed form: no gaps, repeated entries merged.
struct Packed {
  int sense = 0;
  double objConst = 0;
  std::vector<double> c, b, coef, l, u;
  std::vector<char> types;
  std::vector<int> starts, lengths, rows;
};

// Asks for the dimensions first, because the second call writes into caller-owned arrays that must
// already have the right size. The nonzero count is the merged one: 3 for the default input, not
// the 4 passed in. The checks are EXPECT since ASSERT can't be used in a function that returns a
// value.
Packed read_lp(KXmodel m) {
  int nVars = 0, nCons = 0, nNonz = 0;
  EXPECT_EQ(KXgetDimensions(m, &nVars, &nCons, nullptr, &nNonz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  Packed p;
  p.c.resize(nVars);
  p.b.resize(nCons);
  p.types.resize(nCons);
  // One more than the columns: the last start is the total number of entries.
  p.starts.resize(nVars + 1);
  p.lengths.resize(nVars);
  p.coef.resize(nNonz);
  p.rows.resize(nNonz);
  p.l.resize(nVars);
  p.u.resize(nVars);
  EXPECT_EQ(
      KXgetLPData(m, &p.sense, &p.objConst, p.c.data(), p.b.data(), p.types.data(), p.starts.data(),
                  p.lengths.data(), p.coef.data(), p.rows.data(), p.l.data(), p.u.data()),
      0);
  return p;
}

// Column 1 names row 1 with 1.5 and 2.5, which become one entry of 4.0. Column 0 keeps two entries
// once its gap is dropped, so the starts go from 0, 3, 5 to 0, 2, 3.
TEST(LoadLP, SumsRepeatedEntriesAndKeepsGapsOutOfThePackedMatrix) {
  EnvModel em;
  LpInput in;
  ASSERT_EQ(in.load(em.model), 0);
  Packed p = read_lp(em.model);
  EXPECT_EQ(p.sense, KX_MIN);
  EXPECT_DOUBLE_EQ(p.objConst, 1.5);
  EXPECT_EQ(p.c, in.c);
  EXPECT_EQ(p.b, in.b);
  // The types come back as plain characters, so the string is built from the range and needs no
  // terminator.
  EXPECT_EQ(std::string(p.types.begin(), p.types.end()), "LGE");
  EXPECT_EQ(p.starts, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(p.lengths, (std::vector<int>{2, 1}));
  EXPECT_EQ(p.rows, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(p.coef, (std::vector<double>{1.0, 2.0, 4.0}));
  // Bounds are clamped to the infinity 1e30.
  EXPECT_EQ(p.l, (std::vector<double>{-1e30, 0.5}));
  EXPECT_EQ(p.u, (std::vector<double>{1e30, 3.0}));
}

// Row 2 comes first and sums to 1 + 3 = 4, row 0 sums to 0 + 0 and stays as an explicit zero, and
// row 1 follows with 5. Sorting the rows or dropping zeros would fail here.
TEST(LoadLP, FirstOccurrencesKeepTheirOrderAndZerosStay) {
  EnvModel em;
  LpInput in;
  in.nCons = 3;
  in.nVars = 1;
  in.c = {1.0};
  in.nAnnz = 5;
  in.starts = {0, 5};
  in.useLengths = false;
  in.rows = {2, 0, 2, 1, 0};
  in.coef = {1.0, 0.0, 3.0, 5.0, 0.0};
  // Null bounds must read back as 0 and 1e30.
  in.useBounds = false;
  ASSERT_EQ(in.load(em.model), 0);
  Packed p = read_lp(em.model);
  EXPECT_EQ(p.rows, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(p.coef, (std::vector<double>{4.0, 0.0, 5.0}));
  EXPECT_EQ(p.l, (std::vector<double>{0.0}));
  EXPECT_EQ(p.u, (std::vector<double>{1e30}));
}

TEST(LoadLP, ModelWithoutColumnsOrWithoutRows) {
  {
    EnvModel em;
    const double b[2] = {1, 2};
    // Even with no columns the starts hold one element, the end of the empty matrix.
    const int starts[1] = {0};
    ASSERT_EQ(KXloadLPData(em.model, 2, 0, KX_MAX, 0.0, nullptr, b, "EN", 0, starts, nullptr,
                           nullptr, nullptr, nullptr, nullptr),
              0);
    // The second element is a guard: for zero columns the query may write one start and nothing
    // behind it.
    int out[2] = {-7, -7};
    EXPECT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, out, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -7);
    // Row queries on a model without columns report empty rows.
    int n = -1;
    EXPECT_EQ(KXgetLPConstraintDatai(em.model, 1, nullptr, nullptr, &n, nullptr, nullptr), 0);
    EXPECT_EQ(n, 0);
  }
  {
    EnvModel em;
    const double c[2] = {1, 2};
    const int starts[3] = {0, 0, 0};
    ASSERT_EQ(KXloadLPData(em.model, 0, 2, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr,
                           nullptr, nullptr, nullptr, nullptr),
              0);
    int n = -1, nCons = -1;
    EXPECT_EQ(KXgetDimensions(em.model, nullptr, &nCons, nullptr, &n, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(nCons, 0);
    EXPECT_EQ(n, 0);
  }
}

// The second input is valid by itself, so the refusal can come only from the model being loaded
// already.
TEST(LoadLP, SecondLoadIsRefusedAndKeepsTheFirstData) {
  EnvModel em;
  LpInput in;
  ASSERT_EQ(in.load(em.model), 0);
  LpInput other;
  other.c = {7.0, 8.0};
  EXPECT_EQ(other.load(em.model), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(read_lp(em.model).c, in.c);
}

// One way to spoil the default LpInput, and the error code the load must then return.
struct BadCase {
  const char *name;
  std::function<void(LpInput &)> breakIt;
  int code;
};

TEST(LoadLP, MalformedInputIsRejectedAndTheModelIsLeftAsItWas) {
  const std::vector<BadCase> cases = {
      {"null costs", [](LpInput &i) { i.c.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"null rhs", [](LpInput &i) { i.b.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"null row types", [](LpInput &i) { i.types.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"null row indices", [](LpInput &i) { i.rows.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"null values", [](LpInput &i) { i.coef.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"null starts", [](LpInput &i) { i.starts.clear(); }, KXERR_ILLEGAL_NULL_POINTER},
      {"negative rows", [](LpInput &i) { i.nCons = -1; }, KXERR_INDEX_OUT_OF_RANGE},
      {"negative columns", [](LpInput &i) { i.nVars = -2; }, KXERR_INDEX_OUT_OF_RANGE},
      {"negative entry count", [](LpInput &i) { i.nAnnz = -1; }, KXERR_INVALID_TOTAL_NONZEROES},
      {"more entries than positions", [](LpInput &i) { i.nAnnz = 6; },
       KXERR_INVALID_TOTAL_NONZEROES},
      {"objective sense 0", [](LpInput &i) { i.sense = 0; }, KXERR_INVALID_OBJECTIVE_SENSE},
      {"row type X", [](LpInput &i) { i.types = "LXE"; }, KXERR_INVALID_CONSTRAINT_TYPE},
      {"length beyond its span",
       [](LpInput &i) {
         // Column 1 spans positions 3 and 4, so a length of 3 overruns it. The lengths now also
         // add up to 5 instead of 4, yet the column's error is the one expected.
         i.lengths = {2, 3};
       },
       KXERR_INVALID_COLUMN_NONZEROES},
      {"negative length",
       [](LpInput &i) {
         i.lengths = {-1, 2};
       },
       KXERR_INVALID_COLUMN_NONZEROES},
      {"decreasing starts",
       [](LpInput &i) {
         // The lengths are left out so that the starts alone define the columns. With nAnnz equal
         // to the last start, 2, the total agrees and the step from 3 down to 2 is what remains
         // wrong.
         i.useLengths = false;
         i.starts = {0, 3, 2};
         i.nAnnz = 2;
       },
       KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR},
      {"negative first start",
       [](LpInput &i) {
         // Both lengths still fit their spans and add up to 4, which leaves the sign as the sole
         // defect.
         i.starts = {-1, 3, 5};
       },
       KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR},
      {"lengths not adding up", [](LpInput &i) { i.nAnnz = 3; }, KXERR_INVALID_TOTAL_NONZEROES},
      {"row index past the rows", [](LpInput &i) { i.rows[3] = 3; }, KXERR_INDEX_OUT_OF_RANGE},
      {"negative row index", [](LpInput &i) { i.rows[0] = -1; }, KXERR_INDEX_OUT_OF_RANGE},
  };
  for (const BadCase &bc : cases) {
    SCOPED_TRACE(bc.name);
    // A fresh model for each case, as the valid load at the end of the loop body would block the
    // next one.
    EnvModel em;
    std::vector<std::string> lines;
    KXsetModelLogfunc(
        em.model,
        [](KXmodel, const char *line, void *data) {
          static_cast<std::vector<std::string> *>(data)->push_back(line);
        },
        &lines);
    LpInput bad;
    bc.breakIt(bad);
    EXPECT_EQ(bad.load(em.model), bc.code);
    // Still empty and unloaded ...
    int nVars = -1;
    // The query must fail and also leave its output argument alone, hence the -1 set beforehand.
    EXPECT_EQ(KXgetDimensions(em.model, &nVars, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              KXERR_INFORMATION_NOT_AVAILABLE);
    EXPECT_EQ(nVars, -1);
    // ... and otherwise untouched: a valid load succeeds on it.
    LpInput good;
    EXPECT_EQ(good.load(em.model), 0);
    EXPECT_EQ(read_lp(em.model).coef, (std::vector<double>{1.0, 2.0, 4.0}));
  }
  // The data is valid here; the null model handle alone causes the error.
  EXPECT_EQ(LpInput().load(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// Models are created and deleted in turn within one environment, which outlives them.
TEST(LoadLP, RepeatedLoadQueryDelete) {
  EnvModel em;
  for (int round = 0; round < 20; ++round) {
    int err = -1;
    KXmodel m = KXcreateModel(em.env, &err);
    ASSERT_NE(m, nullptr);
    LpInput in;
    // Even rounds load the layout with lengths and a gap, odd rounds the same matrix as contiguous
    // columns. Both must read back alike.
    in.useLengths = round % 2 == 0;
    if (!in.useLengths) {
      in.starts = {0, 2, 4};
      in.rows = {0, 2, 1, 1};
      in.coef = {1.0, 2.0, 1.5, 2.5};
    }
    ASSERT_EQ(in.load(m), 0);
    Packed p = read_lp(m);
    EXPECT_EQ(p.coef, (std::vector<double>{1.0, 2.0, 4.0}));
    // Two slots are enough for a row: the model has two columns, and merging leaves at most one
    // entry per column in a row.
    int n = 0, cols[2];
    double vals[2];
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(KXgetLPConstraintDatai(m, i, nullptr, nullptr, &n, cols, vals), 0);
    if (round % 3 == 0) {
      // A failed load in between changes nothing.
      LpInput bad;
      // This sense is invalid too, but the loaded state takes precedence in the code returned.
      bad.sense = 5;
      EXPECT_EQ(bad.load(m), KXERR_MODEL_ALREADY_LOADED);
    }
    EXPECT_EQ(KXdeleteModel(&m), 0);
  }
}

}  // namespace
