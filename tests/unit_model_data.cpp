// Model data kinds that no loader fills yet (names, types, sets, semicontinuous
// columns, quadratic terms, cones, nonlinear pattern, instruction lists) are written
// into the model record here directly, in the stored forms the getters read, and
// read back through the getters; plus the column-type counts, the number formatting
// of the statistics reports and the size information items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/info/size.h"
#include "driver/info/model_stats.h"
#include "kavor.h"
#include "model/model.h"
#include "model/name_release.h"
#include "nlp/loader/records.h"
#include "runtime/mem.h"

namespace {

// Allocates through the library's own allocator because the block is handed to the model, which
// later releases it with mem_free or one of its own freeing calls; memory from new or a vector's
// buffer would not match that. One spare element is requested, so an empty vector still asks for a
// nonzero size and yields a real block.
template <typename T>
T *copy_of(const std::vector<T> &v) {
  T *p = nullptr;
  void *raw = nullptr;
  // A nonfatal check is used because gtest's ASSERT macros return without a value, which does not
  // compile in a function that returns a pointer.
  EXPECT_EQ(mem_calloc_chars(reinterpret_cast<char **>(&raw), sizeof(T) * (v.size() + 1), MEM_HERE),
            0);
  p = static_cast<T *>(raw);
  // Bytewise copying is valid only for trivially copyable T; the tests use char, int and double.
  if (!v.empty()) std::memcpy(p, v.data(), sizeof(T) * v.size());
  return p;
}

// Names laid end to end with their offsets, as the model stores them.
void set_names(const std::vector<std::string> &names, int **offsets, char **text) {
  std::vector<int> ofs;
  std::vector<char> buf;
  for (const auto &n : names) {
    ofs.push_back(static_cast<int>(buf.size()));
    buf.insert(buf.end(), n.begin(), n.end());
    buf.push_back('\0');
  }
  *offsets = copy_of(ofs);
  *text = copy_of(buf);
}

// Gives each test a fresh environment and one small loaded LP. The tests then write further arrays
// straight into the model record, and the expected values below are worked out from the matrix,
// costs and bounds set here, so changing those numbers changes the expectations of several tests.
class ModelData : public ::testing::Test {
 protected:
  KXenv env = nullptr;
  KXmodel m = nullptr;

  void SetUp() override {
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    // 3 rows, 4 columns:
    //   row 0: x0 + x1,  row 1: x1 + x2 + x3,  row 2: x0 + x3
    const int starts[5] = {0, 2, 4, 5, 7};
    // Column-wise storage: column j owns entries starts[j] up to starts[j + 1] - 1. Column 1 owns
    // entries 2 and 3, which is coefficient 3 in row 0 and 4 in row 1; column 3 owns entries 5 and
    // 6, which is 6 in row 1 and 7 in row 2.
    const int rows[7] = {0, 2, 0, 1, 1, 1, 2};
    const double coef[7] = {1, 2, 3, 4, 5, 6, 7};
    const double c[4] = {1, 0, 2, 0}, b[3] = {1, 1, 1};
    // The 1e30 stands for no upper bound, so column 0 is bounded only from below while the other
    // three have finite bounds on both sides. The statistics test counts on that split.
    const double l[4] = {0, 0, 0, 0}, u[4] = {1e30, 1, 1, 5};
    ASSERT_EQ(KXloadLPData(m, 3, 4, KX_MIN, 0, c, b, "LLG", 7, starts, nullptr, coef, rows, l, u),
              0);
  }
  // gtest runs this even when an ASSERT in SetUp has failed, so either handle can still be null.
  // The model goes first because it was created inside the environment.
  void TearDown() override {
    if (m) KXdeleteModel(&m);
    if (env) KXdeleteEnv(&env);
  }
};

// Checks that integer columns are sorted into binary and general by their bounds, that the row
// counts say how many rows hold a column of a kind, and that a model without a type array is
// treated as purely continuous.
TEST_F(ModelData, ColumnAndRowTypeCounts) {
  m->pachVarTypes = copy_of(std::vector<char>{'C', 'B', 'I', 'I'});
  int cont = -1, bin = -1, gen = -1;
  ASSERT_EQ(util_count_column_types(m, &cont, &bin, &gen), 0);
  // x2 is 'I' with bounds [0, 1]: binary; x3 is 'I' with [0, 5]: general.
  EXPECT_EQ(cont, 1);
  EXPECT_EQ(bin, 2);
  EXPECT_EQ(gen, 1);
  // Set members and semicontinuous columns are added to the binary count: 2 binaries + 3 set
  // members + 2 semicontinuous columns = 7. The null outputs show that a caller may ask for a
  // single count.
  m->nSETnnz = 3;
  m->nSCVars = 2;
  ASSERT_EQ(util_count_column_types(m, nullptr, &bin, nullptr), 0);
  EXPECT_EQ(bin, 7);
  // Back to zero, since no set or semicontinuous arrays stand behind these counts.
  m->nSETnnz = m->nSCVars = 0;

  // Row 0 holds x0 (C) and x1 (B); row 1 x1 (B), x2 (B), x3 (I); row 2 x0 (C), x3 (I).
  ASSERT_EQ(util_count_row_column_types(m, &cont, &bin, &gen), 0);
  // A row with mixed columns is counted once under each kind it holds, so the three results add up
  // to 6 although there are 3 rows.
  EXPECT_EQ(cont, 2);
  EXPECT_EQ(bin, 2);
  EXPECT_EQ(gen, 2);

  // Integer statistics: the report fills ModelStats.
  ASSERT_EQ(opt_report_integer_stats(m), 0);
  EXPECT_EQ(m->pModelStats->nBin, 2);
  EXPECT_EQ(m->pModelStats->nInt, 1);
  // Rows 1 and 2 hold the general integer x3. Row 0 has the binary x1 but is not counted here.
  EXPECT_EQ(m->pModelStats->nConsWithInt, 2);

  // With the type array gone, each of the three rows holds a continuous column and no row holds an
  // integer one.
  mem_free(&m->pachVarTypes);
  ASSERT_EQ(util_count_row_column_types(m, &cont, &bin, &gen), 0);
  EXPECT_EQ(cont, 3);
  EXPECT_EQ(bin + gen, 0);
  char types[4];
  ASSERT_EQ(KXgetVarType(m, types), 0);
  EXPECT_EQ(std::string(types, 4), "CCCC");

  // Only the state flag changes and the data stay in place, so the refusal comes from the flag
  // alone. It is put back before the null-model check, so that check is not mixed with this one.
  m->nLoadState = KX_STATUS_UNLOADED;
  EXPECT_EQ(util_count_column_types(m, &cont, nullptr, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(util_count_row_column_types(m, &cont, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  m->nLoadState = KX_STATUS_LOADED;
  EXPECT_EQ(util_count_column_types(nullptr, &cont, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

// Runs the name getters over stored names, then the reverse lookups, then the two situations in
// which they must refuse: inside a callback that forbids queries and after the names are released.
TEST_F(ModelData, NamesByIndexAndByName) {
  // Column 1 gets an empty name on purpose: it must read back as an empty string, yet it cannot be
  // found by searching for an empty name further down.
  set_names({"c0", "", "c2", "c3"}, &m->paiVarNameOfs, &m->pachVarNames);
  set_names({"r0", "r1", "r2"}, &m->paiConNameOfs, &m->pachConNames);
  m->pszTitle = copy_of(std::vector<char>{'T', '\0'});
  m->pszRngName = copy_of(std::vector<char>{'R', 'G', '\0'});

  // The buffers start as "?" so that an empty result proves the getter wrote a terminator; the
  // objective name is never set and must come back empty.
  char title[8] = "?", obj[8] = "?", rng[8] = "?", conText[16], varText[16];
  char *conPtr[3] = {}, *varPtr[4] = {};
  ASSERT_EQ(KXgetNameData(m, title, obj, nullptr, rng, nullptr, conPtr, conText, varPtr, varText),
            0);
  EXPECT_STREQ(title, "T");
  EXPECT_STREQ(obj, "");
  EXPECT_STREQ(rng, "RG");
  EXPECT_STREQ(conPtr[2], "r2");
  EXPECT_STREQ(varPtr[0], "c0");
  EXPECT_STREQ(varPtr[1], "");
  EXPECT_STREQ(varPtr[3], "c3");

  int dims[3] = {};
  ASSERT_EQ(KXgetDimensions(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, &dims[0], &dims[1], &dims[2]),
            0);
  EXPECT_EQ(dims[0], 10);  // "c0\0" "\0" "c2\0" "c3\0"
  EXPECT_EQ(dims[1], 9);
  EXPECT_EQ(dims[2], 0);

  char name[8];
  EXPECT_EQ(KXgetConstraintNamei(m, 1, name), 0);
  EXPECT_STREQ(name, "r1");
  // Index 4 is one past the last column. The buffer still holds "r1" from the call before, so the
  // empty string shows that a failed lookup clears it.
  EXPECT_EQ(KXgetVariableNamej(m, 4, name), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_STREQ(name, "");
  // No cone names are stored at this point, and that is reported as missing information, not as a
  // bad index.
  EXPECT_EQ(KXgetConeNamei(m, 0, name), KXERR_INFORMATION_NOT_AVAILABLE);

  int idx = -5;
  // The first search by name builds the lookup table for columns and marks it as built; the
  // searches after it run with the mark already set.
  EXPECT_EQ(KXgetVariableIndex(m, "c3", &idx), 0);
  EXPECT_EQ(idx, 3);
  EXPECT_EQ(m->nVarHashBuilt, 1);
  EXPECT_EQ(KXgetVariableIndex(m, "c2", &idx), 0);
  EXPECT_EQ(idx, 2);
  // A failed search stores -1 in the index as well as returning the error, so the earlier result 2
  // does not linger.
  EXPECT_EQ(KXgetVariableIndex(m, "nope", &idx), KXERR_COLUMN_TOKEN_NOT_FOUND);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(KXgetVariableIndex(m, "", &idx), KXERR_COLUMN_TOKEN_NOT_FOUND);
  EXPECT_EQ(KXgetConstraintIndex(m, "r0", &idx), 0);
  EXPECT_EQ(idx, 0);
  // Rows and columns are searched separately: "c0" exists as a column but is unknown among the
  // rows, which have their own error code.
  EXPECT_EQ(KXgetConstraintIndex(m, "c0", &idx), KXERR_ROW_TOKEN_NOT_FOUND);

  // A name given twice keeps its first index; the other names stay reachable.
  set_names({"k", "k", "z"}, &m->paiConeNameOfs, &m->pachConeNames);
  m->nCones = 3;
  EXPECT_EQ(KXgetConeIndex(m, "k", &idx), 0);
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(KXgetConeIndex(m, "z", &idx), 0);
  EXPECT_EQ(idx, 2);
  // An unknown cone name gives the out-of-range error, unlike columns and rows, which have
  // token-not-found codes.
  EXPECT_EQ(KXgetConeIndex(m, "q", &idx), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(idx, -1);
  // Only names were stored, with no cone data behind the count, so the count is cleared before
  // other getters run.
  m->nCones = 0;

  // A callback that forbids data queries.
  m->nCbLocation = -1;
  EXPECT_EQ(KXgetVariableIndex(m, "c0", &idx), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetVariableNamej(m, 0, name), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetLPData(m, &idx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  m->nCbLocation = 0;

  // Releasing the names: the getters then refuse, the built table stays until freed.
  EXPECT_EQ(KXfreeNameData(m), 0);
  EXPECT_EQ(m->pszTitle, nullptr);
  EXPECT_EQ(m->pachConeNames, nullptr);
  EXPECT_EQ(KXgetVariableNamej(m, 0, name), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetVariableIndex(m, "c0", &idx), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXfreeNameData(nullptr), 0);
}

// Stores three sets that share columns (column 1 is in sets 0 and 1), reads them back together and
// singly, and checks that the member statistics are split by set type.
TEST_F(ModelData, SetsAndSemicontinuousColumns) {
  m->nSets = 3;
  m->nSETnnz = 5;
  m->pachSETtype = copy_of(std::vector<char>{2, 4, 1});
  // The stored counts are 0, 2, 0 but the getter is expected to return 0, 2, 1: the set of type 1
  // reads back as 1, while the set of type 2 keeps its 0.
  m->paiCardnum = copy_of(std::vector<int>{0, 2, 0});
  // Four begins are stored for three sets, the last one closing the list. The getter returns
  // three, which is what the caller's begs array has room for.
  m->paiSETbegcol = copy_of(std::vector<int>{0, 2, 4, 5});
  m->panSETlen = copy_of(std::vector<int>{2, 2, 1});
  m->paiSETvarndx = copy_of(std::vector<int>{0, 1, 1, 2, 3});
  int n = 0, tot = 0, card[3], lens[3], begs[3], members[5];
  char types[3];
  ASSERT_EQ(KXgetSETSData(m, &n, &tot, types, card, lens, begs, members), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(tot, 5);
  EXPECT_EQ(std::vector<char>(types, types + 3), (std::vector<char>{2, 4, 1}));
  EXPECT_EQ(std::vector<int>(card, card + 3), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(std::vector<int>(begs, begs + 3), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(std::vector<int>(members, members + 5), (std::vector<int>{0, 1, 1, 2, 3}));
  char t = 0;
  int c = -1, len = -1, mem[2] = {};
  // Set 1 begins at position 2 with length 2, so its members are columns 1 and 2.
  ASSERT_EQ(KXgetSETSDatai(m, 1, &t, &c, &len, mem), 0);
  EXPECT_EQ(t, 4);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(mem[1], 2);
  EXPECT_EQ(KXgetSETSDatai(m, 3, &t, &c, &len, mem), KXERR_INDEX_OUT_OF_RANGE);

  ASSERT_EQ(opt_report_sets_stats(m), 0);
  // Type 2 counts as SOS2, type 4 as cardinality and type 1 as SOS1, with the set lengths 2, 2 and
  // 1 as member counts.
  EXPECT_EQ(m->pModelStats->nSos2Members, 2);
  EXPECT_EQ(m->pModelStats->nCardMembers, 2);
  EXPECT_EQ(m->pModelStats->nSos1Members, 1);

  m->nSCVars = 2;
  // The columns are deliberately out of order: results follow the stored order, so entry 0 is
  // column 3 and entry 1 is column 1. Lower limits come from their own array, whereas the upper
  // ones are taken from the column bounds.
  m->paiSCvarndx = copy_of(std::vector<int>{3, 1});
  m->padSClower = copy_of(std::vector<double>{2.0, 0.5});
  int cols[2];
  double lo[2], up[2];
  ASSERT_EQ(KXgetSemiContData(m, &n, cols, lo, up), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(cols[0], 3);
  EXPECT_EQ(lo[1], 0.5);
  EXPECT_EQ(up[0], 5.0);  // the column's current upper bound
  EXPECT_EQ(up[1], 1.0);
}

// Stores quadratic terms grouped in blocks by row, reads them back whole and row by row, and then
// does the same for two cones that share column 1.
TEST_F(ModelData, QuadraticTermsAndCones) {
  // Blocks: objective (-1) with 2 terms, row 2 with 1 term.
  m->nQCRows = 2;
  m->nQCnnz = m->nQCnnzAlloc = 3;
  m->panQCBlockLen = copy_of(std::vector<int>{2, 1});
  m->paiQCBlockRow = copy_of(std::vector<int>{-1, 2});
  // Block 0 covers terms 0 and 1 and block 1 covers term 2. The row array below repeats the owner
  // of each term, so it must agree with the block lengths.
  m->paiQCBlockBeg = copy_of(std::vector<int>{0, 2});
  m->paiQCrows = copy_of(std::vector<int>{-1, -1, 2});
  m->paiQCcols1 = copy_of(std::vector<int>{0, 1, 3});
  m->paiQCcols2 = copy_of(std::vector<int>{0, 2, 3});
  m->padQCcoef = copy_of(std::vector<double>{1.5, 2.5, 3.5});

  int rows[3], c1[3], c2[3];
  double v[3];
  ASSERT_EQ(KXgetQCData(m, rows, c1, c2, v), 0);
  EXPECT_EQ(std::vector<int>(rows, rows + 3), (std::vector<int>{-1, -1, 2}));
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{1.5, 2.5, 3.5}));
  // Rows asked in any order, including rows without terms.
  for (int i : {2, -1, 1, 0, 2, -1}) {
    SCOPED_TRACE(i);
    int n = -1;
    ASSERT_EQ(KXgetQCDatai(m, i, &n, c1, c2, v), 0);
    if (i == -1) {
      ASSERT_EQ(n, 2);
      EXPECT_EQ(c2[1], 2);
      EXPECT_EQ(v[1], 2.5);
    } else if (i == 2) {
      ASSERT_EQ(n, 1);
      EXPECT_EQ(c1[0], 3);
      EXPECT_EQ(v[0], 3.5);
    } else {
      EXPECT_EQ(n, 0);
    }
  }
  int qcRows = -1;
  ASSERT_EQ(opt_get_size_info(m, KX_IINFO_NUM_QC_ROWS, &qcRows), 0);
  // The objective block counts as a row here, hence 2 although only one constraint has quadratic
  // terms.
  EXPECT_EQ(qcRows, 2);
  ASSERT_EQ(opt_report_qc_stats(m), 0);
  EXPECT_EQ(m->pModelStats->nQCNonzStat, 3);
  EXPECT_EQ(m->pModelStats->nQCVarsStat, 2);

  // Block lengths that do not cover the terms are an internal error, not a crash.
  m->panQCBlockLen[1] = 5;
  EXPECT_EQ(KXgetQCData(m, rows, c1, c2, v), KXERR_INTERNAL_ERROR);
  m->panQCBlockLen[1] = 1;

  m->nCones = 2;
  m->nConennz = 5;
  m->pachConeTypes = copy_of(std::vector<char>{'Q', 'R'});
  // Cone 1 starts at position 2 and has length 3, which gives columns 1, 2, 3.
  m->paiConebegcone = copy_of(std::vector<int>{0, 2, 5});
  m->panConeLen = copy_of(std::vector<int>{2, 3});
  m->paiConecols = copy_of(std::vector<int>{0, 1, 1, 2, 3});
  char t = 0;
  int n = 0, cols[3];
  ASSERT_EQ(KXgetConeDatai(m, 1, &t, &n, cols), 0);
  EXPECT_EQ(t, 'R');
  EXPECT_EQ(std::vector<int>(cols, cols + n), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(KXgetConeDatai(m, 2, &t, &n, cols), KXERR_INDEX_OUT_OF_RANGE);
}

// Stores a nonlinear pattern that holds positions but no coefficients of its own; the getters must
// fetch those from the linear matrix and the costs of the fixture.
TEST_F(ModelData, NonlinearPattern) {
  // Nonlinear entries: column 1 in rows 0 and 1 (positions 0 and 1 of the column),
  // column 3 in row 1 (position 0); objective nonlinear in columns 0 and 2.
  m->nNLPnnz = 3;
  m->nNLPobj = 2;
  m->paiNLPcols = copy_of(std::vector<int>{0, 0, 2, 2, 3});
  m->panNLPcols = copy_of(std::vector<int>{0, 2, 0, 1});
  // Positions count from the start of the column, not of the matrix. Column 1 starts at entry 2,
  // so positions 0 and 1 lead to coefficients 3 and 4; column 3 starts at entry 5, so position 0
  // leads to 6.
  m->paiNLPpos = copy_of(std::vector<int>{0, 1, 0});
  m->panNLPRowLen = copy_of(std::vector<int>{1, 2, 0, 0});
  m->paiNLPobj = copy_of(std::vector<int>{0, 2});
  // One value per column: the one-based place in the objective list above, with 0 for a column
  // that is not in it. Column 0 is first and column 2 second.
  m->paiNLPobjPos = copy_of(std::vector<int>{1, 0, 2, 0});
  m->nNLPCons = 4;
  m->nNLPVars = 4;

  int n = -1, rows[2];
  double v[2];
  ASSERT_EQ(KXgetNLPVariableDataj(m, 1, &n, rows, v), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 1);
  EXPECT_EQ(v[0], 3.0);
  EXPECT_EQ(v[1], 4.0);

  // The same three entries seen by row: row 0 has column 1 with 3, row 1 has column 1 with 4 and
  // column 3 with 6, and row 2 has none.
  const std::vector<std::vector<int>> rowCols = {{1}, {1, 3}, {}};
  const std::vector<std::vector<double>> rowCoef = {{3}, {4, 6}, {}};
  for (int i : {0, 1, 2, 1, 0}) {
    SCOPED_TRACE(i);
    int cnt = -1, cols[2] = {-1, -1};
    double coef[2] = {};
    ASSERT_EQ(KXgetNLPConstraintDatai(m, i, &cnt, cols, coef), 0);
    // This must be fatal: the count sets how far the two-element arrays are read in the next
    // checks.
    ASSERT_EQ(cnt, static_cast<int>(rowCols[i].size()));
    EXPECT_EQ(std::vector<int>(cols, cols + cnt), rowCols[i]);
    EXPECT_EQ(std::vector<double>(coef, coef + cnt), rowCoef[i]);
  }
  char isNlp = 0;
  EXPECT_EQ(KXgetConstraintDatai(m, 0, nullptr, &isNlp, nullptr), 0);
  EXPECT_EQ(isNlp, 1);

  int starts[5], counts[4], nlpRows[3], objCount = 0, objCols[2];
  double coefs[3], objCoef[2];
  char flags[3];
  ASSERT_EQ(KXgetNLPData(m, starts, counts, coefs, nlpRows, &objCount, objCols, objCoef, flags), 0);
  EXPECT_EQ(std::vector<int>(starts, starts + 5), (std::vector<int>{0, 0, 2, 2, 3}));
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{0, 2, 0, 1}));
  EXPECT_EQ(std::vector<int>(nlpRows, nlpRows + 3), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(std::vector<double>(coefs, coefs + 3), (std::vector<double>{3, 4, 6}));
  EXPECT_EQ(objCount, 2);
  EXPECT_EQ(objCols[1], 2);
  EXPECT_EQ(objCoef[1], 2.0);
  // A row is flagged when it has at least one nonlinear entry, so rows 0 and 1 are flagged and row
  // 2 is not.
  EXPECT_EQ(std::vector<char>(flags, flags + 3), (std::vector<char>{1, 1, 0}));

  ASSERT_EQ(KXgetNLPObjectiveData(m, &objCount, objCols, objCoef), 0);
  EXPECT_EQ(objCount, 2);
  EXPECT_EQ(objCols[0], 0);
  EXPECT_EQ(objCoef[0], 1.0);

  // Objective columns: costs 1 and 2 (columns 0 and 2), nonlinear in 0 and 2.
  int objVars = -1;
  ASSERT_EQ(opt_get_size_info(m, KX_IINFO_NUM_OBJ_VARS, &objVars), 0);
  // Columns 0 and 2 have both a cost and a nonlinear part, and each is counted once, giving 2 and
  // not 4.
  EXPECT_EQ(objVars, 2);
  ASSERT_EQ(opt_report_nlp_stats(m), 0);
  EXPECT_EQ(m->pModelStats->nNlpNonz, 3);
  EXPECT_EQ(m->pModelStats->nNlpObjNonz, 2);
}

// Builds an instruction list from local vectors and attaches it to the model. The getter must join
// the objective and row code into one array and report begins within that joined array.
TEST_F(ModelData, InstructionListsAndProperties) {
  std::vector<int> objBeg{0, 2}, objLen{2}, objEnd{2}, objCode{7, 8}, objProp{5};
  std::vector<int> rowBeg{0, 3, 4}, rowLen{3, 1}, rowEnd{3, 4}, rowCode{1, 2, 3, 4}, rowProp{9, 10};
  std::vector<char> objType{'G'}, rowType{'L', 'E'}, varType{'C', 'I'};
  std::vector<double> nums{3.5}, lo{0, 1}, up{4, 5}, vals{1, 2};
  // Value initialization leaves the fields not assigned below null or zero.
  CodeBlock objective{}, rows{};
  objective.nFuncs = 1;
  objective.paiBegin = objBeg.data();
  objective.paiEnd = objEnd.data();
  objective.paiCode = objCode.data();
  objective.panLength = objLen.data();
  objective.pachType = objType.data();
  objective.panProperty = objProp.data();
  rows.nFuncs = 2;
  rows.paiBegin = rowBeg.data();
  rows.paiEnd = rowEnd.data();
  rows.paiCode = rowCode.data();
  rows.panLength = rowLen.data();
  rows.pachType = rowType.data();
  rows.panProperty = rowProp.data();
  NumberTable numbers{1, 1, 0, nums.data()};
  NlpVarData vars{};
  vars.nCount = 2;
  vars.padLower = lo.data();
  vars.padUpper = up.data();
  vars.padStart = vals.data();
  vars.pachType = varType.data();
  InstructionList il{};
  il.pObjectives = &objective;
  il.pRows = &rows;
  il.pNumbers = &numbers;
  il.pVars = &vars;
  m->pInstructList = &il;
  m->nInstructLoaded = 1;

  int sense = 0, code[6], ob = -1, ol = -1, cb[2], cl[2];
  char ct[2], vt[2];
  double nv[1], vv[2], l[2], u[2];
  ASSERT_EQ(KXgetInstruct(m, &sense, ct, vt, code, nv, vv, &ob, &ol, cb, cl, l, u), 0);
  // The sense comes from the objective's type letter 'G', not from the KX_MIN the fixture loaded.
  EXPECT_EQ(sense, KX_MAX);
  EXPECT_EQ(std::vector<int>(code, code + 6), (std::vector<int>{7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(ob, 0);
  EXPECT_EQ(ol, 2);
  // The objective's two instructions come first, so the row begins 0 and 3 are moved by 2 and read
  // back as 2 and 5.
  EXPECT_EQ(cb[0], 2);
  EXPECT_EQ(cb[1], 5);
  EXPECT_EQ(cl[1], 1);
  EXPECT_EQ(vt[1], 'I');
  EXPECT_EQ(nv[0], 3.5);
  EXPECT_EQ(u[1], 5.0);

  int prop = -1;
  // Index -1 asks for the objective and indices from 0 on ask for rows, so -2 is the first value
  // out of range on the low side.
  EXPECT_EQ(KXgetConstraintProperty(m, -1, &prop), 0);
  EXPECT_EQ(prop, 5);
  EXPECT_EQ(KXgetConstraintProperty(m, 1, &prop), 0);
  EXPECT_EQ(prop, 10);
  EXPECT_EQ(KXgetConstraintProperty(m, -2, &prop), KXERR_INDEX_OUT_OF_RANGE);
  rows.panProperty = nullptr;
  EXPECT_EQ(KXgetConstraintProperty(m, 0, &prop), KXERR_ILLEGAL_NULL_POINTER);

  // The record belongs to this test, not to the model.
  m->pInstructList = nullptr;
  m->nInstructLoaded = 0;
}

// Checks the two families of information items: sizes read from the model record, and statistics
// that are filled in when first asked for.
TEST_F(ModelData, SizeAndStatisticsItems) {
  int v = -1;
  ASSERT_EQ(opt_get_size_info(m, KX_IINFO_NUM_NONZ, &v), 0);
  EXPECT_EQ(v, 7);
  ASSERT_EQ(opt_get_size_info(m, KX_IINFO_NUM_CONS, &v), 0);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(opt_get_size_info(m, KX_IINFO_LEN_STAGENAMES, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(opt_is_size_info_item(KX_IINFO_NUM_CONE_NONZ), 1);
  // The binary count needs the column types to be examined, and it is not accepted as a size item.
  EXPECT_EQ(opt_is_size_info_item(KX_IINFO_NUM_BIN), 0);
  EXPECT_EQ(opt_get_size_info(m, KX_IINFO_NUM_VARS, nullptr), KXERR_ILLEGAL_NULL_POINTER);

  // Rows by type and columns by bound class, refreshed on first request.
  ASSERT_EQ(opt_get_stats_info(m, KX_IINFO_NUM_CONS_L, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(m->pModelStats->nStatsValid, 1);
  ASSERT_EQ(opt_get_stats_info(m, KX_IINFO_NUM_VARS_LUB, &v), 0);
  // Columns 1, 2 and 3 have finite bounds on both sides; column 0 has only its lower bound and is
  // the one counted below.
  EXPECT_EQ(v, 3);
  ASSERT_EQ(opt_get_stats_info(m, KX_IINFO_NUM_VARS_LB, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(opt_get_stats_info(m, KX_IINFO_NUM_CONT, &v), 0);
  // No type array was loaded, so all four columns count as continuous.
  EXPECT_EQ(v, 4);

  ASSERT_EQ(opt_get_model_status_info(m, &v), 0);
  EXPECT_EQ(v, KX_STATUS_LOADED);

  // Bits of the data ranges: the matrix spans 1..7, the costs 1..2.
  EXPECT_EQ(m->pModelStats->dAMin, 1.0);
  EXPECT_EQ(m->pModelStats->dAMax, 7.0);
  EXPECT_EQ(m->pModelStats->nBadScale, 0);
  // The infinite upper bound of column 0 is left out of the range; otherwise this would be 1e30.
  EXPECT_EQ(m->pModelStats->dUMax, 5.0);
}

// Uses its own model because the fixture's is already loaded, and this test needs a first load
// that fails late, after the data have been taken in.
TEST(LoadLPUndo, FailedReportLeavesTheModelAsItWas) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  // Without ModelStats the report refuses; the load is then undone.
  mem_free(&m->pModelStats);
  const int starts[2] = {0, 1}, rows[1] = {0};
  const double coef[1] = {2.0}, c[1] = {1.0}, b[1] = {3.0};
  EXPECT_EQ(KXloadLPData(m, 1, 1, KX_MIN, 0, c, b, "E", 1, starts, nullptr, coef, rows, nullptr,
                         nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  // State, counts and array pointers are all checked, since a leftover in one of them would make
  // the model look partly loaded.
  EXPECT_EQ(m->nLoadState, KX_STATUS_UNLOADED);
  EXPECT_EQ(m->nVars, 0);
  EXPECT_EQ(m->nCons, 0);
  EXPECT_EQ(m->padC, nullptr);
  EXPECT_EQ(m->paiArows, nullptr);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

// Covers the formatting and range helpers of the reports, which mostly work on plain arguments and
// need the model just for the formatting calls and the refusals at the end.
TEST(StatsFormat, NumberFormsAndRanges) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(opt_number_format(m, 0, 12345.0, 12, 5), " 12345.00000");
  // In fixed form with five decimals this number would fill the whole width of 12, leaving no
  // blank in front; the exponent form is expected instead.
  EXPECT_STREQ(opt_number_format(m, 1, 123456.7, 12, 5), "  1.2346e+05");
  // Five decimals would show this as zero, so the exponent form is expected, while a true zero
  // below stays in fixed form.
  EXPECT_STREQ(opt_number_format(m, 2, 0.000001, 12, 5), "  1.0000e-06");
  EXPECT_STREQ(opt_number_format(m, 0, 0.0, 12, 5), "     0.00000");
  EXPECT_STREQ(opt_number_format(m, 0, -2.5, 12, 5), "    -2.50000");
  // A ratio of exactly 1e9 is flagged (the threshold is 1/1e-9).
  EXPECT_STREQ(opt_bad_scale_text(m, 3, 1e9, 1e-9), "(badly scaled)");
  EXPECT_STREQ(opt_bad_scale_text(m, 3, 1e8, 1e-9), "");

  // Vectors without a counted value.
  const double b[2] = {0, 1e30}, l[2] = {-1e30, 0}, u[2] = {1e30, 1e30};
  double bx, bn, lx, ln, ux, un;
  opt_range_vectors(2, 2, 1e30, b, l, u, &bx, &bn, &lx, &ln, &ux, &un);
  EXPECT_EQ(bx, 1e-100);
  EXPECT_EQ(bn, 1e-100);
  EXPECT_EQ(lx, 1e-100);
  EXPECT_EQ(ux, 1e30);
  EXPECT_EQ(un, 1e30);
  // Only the used part of each column counts.
  const int starts[3] = {0, 3, 4}, lens[2] = {1, 1};
  const double vals[4] = {2.0, 1e-20, 1e20, 8.0};
  // Zero costs are skipped and the rest are taken by magnitude, so the single cost -3 gives 3 as
  // both largest and smallest.
  const double costs[2] = {0.0, -3.0};
  double ax, an, cx, cn;
  opt_range_matrix_cost(2, starts, lens, vals, costs, &ax, &an, &cx, &cn);
  EXPECT_EQ(ax, 8.0);
  EXPECT_EQ(an, 2.0);
  EXPECT_EQ(cx, 3.0);
  EXPECT_EQ(cn, 3.0);

  // The counting routines refuse without ModelStats.
  mem_free(&m->pModelStats);
  EXPECT_EQ(opt_report_lp_stats(m), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(opt_stats_allowed(m), KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
