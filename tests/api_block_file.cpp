// Block and time structure files: the explicit form written from a found structure and
// read back, the implicit form, the generated names and the format errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "api_support.h"
#include "block_test_support.h"
#include "kavor.h"

namespace {

using blocktest::named_model;

void load_names(KXmodel m) {
  std::vector<std::string> rn = {"A1", "A2", "B1", "B2"}, cn = {"x1", "x2", "y1", "y2", "e"};
  std::vector<char *> rp, cp;
  for (auto &s : rn) rp.push_back(&s[0]);
  for (auto &s : cn) cp.push_back(&s[0]);
  ASSERT_EQ(KXloadNameData(m, "NAMED", "OBJ", nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr), 0);
}

std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TempFile {
  std::string path;
  explicit TempFile(const std::string &tag) {
    path = "/tmp/kavor_blockfile_" + tag + "_" + std::to_string(getpid()) + ".tim";
  }
  ~TempFile() { std::remove(path.c_str()); }
  void write(const std::string &text) const {
    std::ofstream out(path);
    out << text;
  }
};

std::vector<int> blocks_of(KXmodel m, int rows, int cols, bool ofRows, int *nb) {
  std::vector<int> r(rows), c(cols);
  EXPECT_EQ(KXgetBlockStructure(m, nb, r.data(), c.data(), nullptr), 0);
  return ofRows ? r : c;
}

// 12 rows and 10 columns, one entry per row (row i in column i mod 10), with names
// R0.. and C0.. unless asked for without.
void load_grid(KXmodel m, bool named = true) {
  kxtest::DenseLp lp;
  lp.c.assign(10, 1.0);
  lp.l.assign(10, 0.0);
  lp.u.assign(10, 1.0);
  lp.a.assign(12, std::vector<double>(10, 0.0));
  for (int i = 0; i < 12; ++i) lp.a[i][i % 10] = 1.0;
  lp.b.assign(12, 1.0);
  lp.types.assign(12, 'L');
  ASSERT_EQ(kxtest::load(m, lp), 0);
  if (!named) return;
  std::vector<std::string> rn, cn;
  for (int i = 0; i < 12; ++i) rn.push_back("R" + std::to_string(i));
  for (int j = 0; j < 10; ++j) cn.push_back("C" + std::to_string(j));
  std::vector<char *> rp, cp;
  for (auto &s : rn) rp.push_back(&s[0]);
  for (auto &s : cn) cp.push_back(&s[0]);
  ASSERT_EQ(KXloadNameData(m, nullptr, "OBJ", nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr), 0);
}

}  // namespace

TEST(ApiBlockFile, ExplicitFormRoundTrip) {
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
  load_names(em.model);
  ASSERT_EQ(KXfindBlockStructure(em.model, 0, 2), 0);
  TempFile first("first"), second("second");
  ASSERT_EQ(KXwriteBlockStructure(em.model, first.path.c_str()), 0);
  const std::string text = slurp(first.path);
  EXPECT_NE(text.find("PERIODS       EXPLICIT\n"), std::string::npos);
  EXPECT_NE(text.find("TIME          NO_TITLE\n"), std::string::npos);
  EXPECT_NE(text.find("    A1        TIME0001                         \n"), std::string::npos);
  EXPECT_NE(text.find("    e         TIME0000                         \n"), std::string::npos);
  // Into a fresh copy with the same labels; written again, the file is the same.
  int err = 0;
  KXmodel copy = KXcopyModel(em.model, &err);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(KXreadBlockStructure(copy, first.path.c_str()), 0);
  int nb = 0;
  EXPECT_EQ(blocks_of(copy, 4, 5, false, &nb), (std::vector<int>{1, 1, 2, 2, 0}));
  EXPECT_EQ(nb, 3);
  char name[64];
  ASSERT_EQ(KXgetStageName(copy, 2, name), 0);
  EXPECT_STREQ(name, "TIME0002");
  ASSERT_EQ(KXwriteBlockStructure(copy, second.path.c_str()), 0);
  EXPECT_EQ(slurp(second.path), text);
  // A second read into the same model is refused.
  EXPECT_EQ(KXreadBlockStructure(copy, first.path.c_str()), KXERR_INTERNAL_ERROR);
  KXdeleteModel(&copy);
  // Without names: generated row, column and period names.
  EnvModel bare;
  ASSERT_EQ(kxtest::load(bare.model, named_model()), 0);
  ASSERT_EQ(KXfindBlockStructure(bare.model, 0, 2), 0);
  ASSERT_EQ(KXwriteBlockStructure(bare.model, first.path.c_str()), 0);
  const std::string gen = slurp(first.path);
  EXPECT_NE(gen.find("    TIME0000\n"), std::string::npos);
  EXPECT_NE(gen.find("    R0000000  TIME0001"), std::string::npos);
  EXPECT_NE(gen.find("    C0000000  TIME0001"), std::string::npos);
}

// A model without names (or with row names only) writes generated names; reading the
// file into a copy of that model finds its rows and columns under those names.
TEST(ApiBlockFile, GeneratedNamesReadBack) {
  struct Case {
    bool rowNames;
    int nBlock, type;
  };
  for (const Case cs : {Case{false, 0, 2}, Case{false, 2, 4}, Case{true, 2, 3}, Case{true, 0, 2}}) {
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
    if (cs.rowNames) {
      std::vector<std::string> rn = {"A1", "A2", "B1", "B2"};
      std::vector<char *> rp;
      for (auto &s : rn) rp.push_back(&s[0]);
      ASSERT_EQ(KXloadNameData(em.model, "HALF", "OBJ", nullptr, nullptr, nullptr, rp.data(), nullptr,
                               nullptr),
                0);
    }
    ASSERT_EQ(KXfindBlockStructure(em.model, cs.nBlock, cs.type), 0);
    int nb = 0, type = 0;
    std::vector<int> rows(4), cols(5);
    ASSERT_EQ(KXgetBlockStructure(em.model, &nb, rows.data(), cols.data(), &type), 0);
    TempFile f("generated");
    ASSERT_EQ(KXwriteBlockStructure(em.model, f.path.c_str()), 0);
    int err = 0;
    KXmodel copy = KXcopyModel(em.model, &err);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(KXreadBlockStructure(copy, f.path.c_str()), 0) << cs.type;
    int nb2 = 0;
    std::vector<int> rows2(4, -9), cols2(5, -9);
    EXPECT_EQ(KXgetBlockStructure(copy, &nb2, rows2.data(), cols2.data(), nullptr), 0);
    EXPECT_EQ(nb2, nb) << cs.type;
    EXPECT_EQ(rows2, rows) << cs.type;
    EXPECT_EQ(cols2, cols) << cs.type;
    KXdeleteModel(&copy);
  }
  // A generated name past the model's rows, or not in the generated form, is unknown.
  for (const char *row : {"R0000004", "R000001", "R00000001", "X0000001"}) {
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
    TempFile f("generated_bad");
    f.write(std::string("TIME\nPERIODS       EXPLICIT\n    P0\nROWS\n    R0000000  P0\n") +
            "    R0000001  P0\n    R0000002  P0\n    " + row + "  P0\nCOLUMNS\n    C0000000  P0\n" +
            "    C0000001  P0\n    C0000002  P0\n    C0000003  P0\n    C0000004  P0\nENDATA\n");
    EXPECT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), KXERR_TIME_FILE_ERROR) << row;
  }
}

TEST(ApiBlockFile, ImplicitFormGivesRangesOfRowsAndColumns) {
  EnvModel em;
  load_grid(em.model);
  TempFile f("implicit");
  f.write("TIME          GRID\nPERIODS       LP\n    C0        R0                       P0\n"
          "    C4        R5                       P1\n    C7        R9                       P2\nENDATA\n");
  ASSERT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), 0);
  int nb = 0;
  const std::vector<int> rows = blocks_of(em.model, 12, 10, true, &nb);
  const std::vector<int> cols = blocks_of(em.model, 12, 10, false, &nb);
  EXPECT_EQ(nb, 3);
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(cols, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2}));
  // Written again in the implicit form.
  TempFile out("implicit_out");
  ASSERT_EQ(KXwriteBlockStructure(em.model, out.path.c_str()), 0);
  const std::string text = slurp(out.path);
  EXPECT_NE(text.find("PERIODS       LP\n"), std::string::npos);
  EXPECT_NE(text.find("    C4        R5                       P1      \n"), std::string::npos);
  // The objective row may stand for the first row.
  EnvModel obj;
  load_grid(obj.model);
  f.write("TIME\nPERIODS       LP\n    C0        OBJ                      P0\n    C5        R6        P1\nENDATA\n");
  ASSERT_EQ(KXreadBlockStructure(obj.model, f.path.c_str()), 0);
  EXPECT_EQ(blocks_of(obj.model, 12, 10, true, &nb)[5], 0);
}

TEST(ApiBlockFile, FormatErrorsAndARetryAfterAFailure) {
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
  load_names(em.model);
  TempFile f("errors");
  const std::string periods = "TIME          T\nPERIODS       EXPLICIT\n    P0\n    P1\n";
  // A ROWS section that lists fewer rows than the model has.
  f.write(periods + "ROWS\n    A1        P0\nCOLUMNS\n    x1        P0\nENDATA\n");
  EXPECT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), KXERR_TIME_FILE_ERROR);
  // A file without ENDATA records the last line read.
  f.write(periods + "ROWS\n    A1        P0\n    A2        P0\n    B1        P1\n    B2        P1\n"
                    "COLUMNS\n    x1        P0\n    x2        P0\n    y1        P1\n    y2        P1\n"
                    "    e         P0\n");
  EXPECT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), KXERR_TIME_FILE_ERROR);
  int line = 0;
  char text[256];
  ASSERT_EQ(KXgetFileError(em.model, &line, text), 0);
  EXPECT_EQ(line, 15);
  EXPECT_NE(std::string(text).find("e"), std::string::npos);
  // No periods.
  f.write("TIME\nPERIODS       EXPLICIT\nROWS\nENDATA\n");
  EXPECT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), KXERR_INVALID_TIME_STAGE_NUMBER);
  EXPECT_EQ(KXreadBlockStructure(em.model, "/nonexistent-kavor-folder/x.tim"), KXERR_UNABLE_TO_OPEN_TIME_FILE);
  // After the failures a correct file reads.
  f.write(periods + "ROWS\n    A1        P0\n    A2        P0\n    B1        P1\n    B2        P1\n"
                    "COLUMNS\n    x1        P0\n    x2        P0\n    y1        P1\n    y2        P1\n"
                    "    e         P0\nENDATA\n");
  ASSERT_EQ(KXreadBlockStructure(em.model, f.path.c_str()), 0);
  int nb = 0;
  EXPECT_EQ(blocks_of(em.model, 4, 5, true, &nb), (std::vector<int>{0, 0, 1, 1}));
  // Writing: no structure, a null name.
  EnvModel plain;
  ASSERT_EQ(kxtest::load(plain.model, named_model()), 0);
  EXPECT_EQ(KXwriteBlockStructure(plain.model, f.path.c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXwriteBlockStructure(plain.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXwriteBlockStructure(nullptr, f.path.c_str()), KXERR_STOCHASTIC_DATA_NOT_LOADED);
}

// A fixed-form MPS file holds its names filled with blanks to 8 characters; the block
// file lists them without the filling, and both forms read back for the same model.
TEST(ApiBlockFile, NamesOfAFixedFormModelReadBack) {
  TempFile mps("fixed_names");
  mps.write(
      "NAME          SHORT\n"
      "ROWS\n"
      " N  COST\n"
      " L  R1\n"
      " L  R2\n"
      " G  LONGROW8\n"
      "COLUMNS\n"
      "    X1        COST               1.0   R1                 1.0\n"
      "    X2        COST               2.0   R2                 1.0\n"
      "    X3        COST               3.0   LONGROW8           1.0\n"
      "    COLUMN08  COST               1.0   R1                 1.0\n"
      "RHS\n"
      "    RHS       R1                 4.0   R2                 4.0\n"
      "    RHS       LONGROW8           1.0\n"
      "ENDATA\n");
  struct Case {
    bool temporal;
    std::vector<int> rows, cols;
  };
  const Case cases[] = {{false, {1, 0, 1}, {0, 1, 1, 0}}, {true, {0, 1, 1}, {0, 0, 1, 1}}};
  for (const Case &cs : cases) {
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, mps.path.c_str(), 1), 0);
    char name[64] = "";
    ASSERT_EQ(KXgetVariableNamej(em.model, 0, name), 0);
    ASSERT_EQ(std::string(name), "X1      ");
    if (cs.temporal) {
      const int rowBegin[] = {0, 1, 3}, colBegin[] = {0, 2, 4};
      ASSERT_EQ(KXloadTemporalBlockStructure(em.model, 2, rowBegin, colBegin, 3), 0);
    } else {
      ASSERT_EQ(KXloadBlockStructure(em.model, 2, cs.rows.data(), cs.cols.data(), 3), 0);
    }
    TempFile f("fixed_blocks");
    ASSERT_EQ(KXwriteBlockStructure(em.model, f.path.c_str()), 0);
    EnvModel back;
    ASSERT_EQ(KXreadMPSFile(back.model, mps.path.c_str(), 1), 0);
    ASSERT_EQ(KXreadBlockStructure(back.model, f.path.c_str()), 0) << cs.temporal;
    int nb = 0;
    EXPECT_EQ(blocks_of(back.model, 3, 4, true, &nb), cs.rows) << cs.temporal;
    EXPECT_EQ(blocks_of(back.model, 3, 4, false, &nb), cs.cols) << cs.temporal;
    EXPECT_EQ(nb, 2);
  }
}

// A temporal structure whose later blocks start past the last row or column (blocks
// without rows or without columns) has no row or column to name as their start; its
// file still reads back into the same blocks, for models with and without names.
TEST(ApiBlockFile, TemporalBlocksWithoutRowsOrColumnsReadBack) {
  struct Case {
    const char *what;
    std::vector<int> firstRow, firstCol;
  };
  const std::vector<Case> cases = {
      {"last block without rows", {0, 12, 12}, {0, 4, 10}},
      {"last block without columns", {0, 5, 12}, {0, 10, 10}},
      {"two blocks without rows", {0, 6, 12, 12, 12}, {0, 2, 5, 8, 10}},
      {"empty middle block and empty last block", {0, 4, 4, 12, 12}, {0, 3, 3, 7, 10}},
  };
  for (const Case &c : cases) {
    for (bool named : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", unnamed"));
      [&] {  // a failed assertion ends this case only
        EnvModel src, dst;
        load_grid(src.model, named);
        load_grid(dst.model, named);
        const int nBlock = static_cast<int>(c.firstRow.size()) - 1;
        ASSERT_EQ(KXloadTemporalBlockStructure(src.model, nBlock, c.firstRow.data(), c.firstCol.data(), 0), 0);
        int nb = 0;
        const std::vector<int> rows = blocks_of(src.model, 12, 10, true, &nb);
        const std::vector<int> cols = blocks_of(src.model, 12, 10, false, &nb);
        TempFile f("temporal_empty");
        ASSERT_EQ(KXwriteBlockStructure(src.model, f.path.c_str()), 0);
        ASSERT_EQ(KXreadBlockStructure(dst.model, f.path.c_str()), 0);
        int nb2 = 0;
        EXPECT_EQ(blocks_of(dst.model, 12, 10, true, &nb2), rows);
        EXPECT_EQ(blocks_of(dst.model, 12, 10, false, &nb2), cols);
        EXPECT_EQ(nb2, nBlock);
      }();
    }
  }
}

// A model that took its period names from a file of two periods and holds a structure
// of more blocks since (loaded, found, or loaded in temporal order) writes a file in
// which the blocks past the held names carry generated names, and the file reads back.
TEST(ApiBlockFile, MoreBlocksThanHeldPeriodNamesReadBack) {
  struct Case {
    const char *what;
    int kind;  // 0 loaded, 1 found, 2 temporal
  };
  const std::vector<Case> cases = {{"loaded blocks", 0}, {"found blocks", 1}, {"temporal blocks", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    [&] {  // a failed assertion ends this case only
      EnvModel src, dst;
      load_grid(src.model);
      load_grid(dst.model);
      TempFile two("two_periods");
      two.write("TIME          GRID\nPERIODS       LP\n    C0        R0                       FIRST\n"
                "    C5        R6                       SECOND\nENDATA\n");
      ASSERT_EQ(KXreadBlockStructure(src.model, two.path.c_str()), 0);
      if (c.kind == 0) {
        std::vector<int> rows(12), cols(10);
        for (int i = 0; i < 12; ++i) rows[i] = i % 4;
        for (int j = 0; j < 10; ++j) cols[j] = j % 4;
        ASSERT_EQ(KXloadBlockStructure(src.model, 4, rows.data(), cols.data(), 2), 0);
      } else if (c.kind == 1) {
        ASSERT_EQ(KXfindBlockStructure(src.model, 0, 2), 0);
      } else {
        const int fr[4] = {0, 3, 7, 12}, fc[4] = {0, 3, 6, 10};
        ASSERT_EQ(KXloadTemporalBlockStructure(src.model, 3, fr, fc, 0), 0);
      }
      int nb = 0;
      const std::vector<int> rows = blocks_of(src.model, 12, 10, true, &nb);
      const std::vector<int> cols = blocks_of(src.model, 12, 10, false, &nb);
      ASSERT_GT(nb, 2);
      TempFile out("more_blocks");
      ASSERT_EQ(KXwriteBlockStructure(src.model, out.path.c_str()), 0);
      const std::string text = slurp(out.path);
      EXPECT_NE(text.find("FIRST"), std::string::npos);
      EXPECT_NE(text.find("TIME0002"), std::string::npos);
      ASSERT_EQ(KXreadBlockStructure(dst.model, out.path.c_str()), 0);
      int nb2 = 0;
      EXPECT_EQ(blocks_of(dst.model, 12, 10, true, &nb2), rows);
      EXPECT_EQ(blocks_of(dst.model, 12, 10, false, &nb2), cols);
      EXPECT_EQ(nb2, nb);
    }();
  }
}

// A model with rows but no columns, or columns but no rows: the explicit file has an
// empty COLUMNS (or ROWS) section and reads back into a copy with the same blocks.
TEST(ApiBlockFile, ModelsWithoutRowsOrWithoutColumnsReadBack) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side ? "two rows, no columns" : "two columns, no rows");
    const int rows = side ? 2 : 0, cols = side ? 0 : 2;
    const kxtest::DenseLp lp = kxtest::empty_entries_lp(rows, cols);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    // Block 1 holds the first row (or column), block 0 the second.
    const std::vector<int> labels = {1, 0};
    // A file written by hand, with generated names, reads into the model.
    const std::string item = side ? "R000000" : "C000000";
    TempFile hand(side ? "norows_hand" : "nocols_hand");
    hand.write(std::string("TIME          HAND\nPERIODS       EXPLICIT\n    P0\n    P1\n") +
               (side ? "ROWS\n" : "ROWS\nCOLUMNS\n") + "    " + item + "0  P1\n    " + item +
               "1  P0\n" + (side ? "COLUMNS\n" : "") + "ENDATA\n");
    EnvModel fresh;
    ASSERT_EQ(kxtest::load(fresh.model, lp), 0);
    EXPECT_EQ(KXreadBlockStructure(fresh.model, hand.path.c_str()), 0);
    int nbHand = 0;
    EXPECT_EQ(blocks_of(fresh.model, rows, cols, side == 1, &nbHand), labels);
    EXPECT_EQ(nbHand, 2);
    // Written from a loaded structure and read back into a copy.
    const int unused = 0;
    ASSERT_EQ(KXloadBlockStructure(em.model, 2, side ? labels.data() : &unused,
                                   side ? &unused : labels.data(), 3),
              0);
    TempFile file(side ? "norows" : "nocols");
    const int written = KXwriteBlockStructure(em.model, file.path.c_str());
    EXPECT_EQ(written, 0);
    if (written) continue;
    int err = 0;
    KXmodel copy = KXcopyModel(em.model, &err);
    ASSERT_NE(copy, nullptr);
    const int read = KXreadBlockStructure(copy, file.path.c_str());
    EXPECT_EQ(read, 0);
    if (!read) {
      int nb = 0;
      EXPECT_EQ(blocks_of(copy, rows, cols, side == 1, &nb), labels);
      EXPECT_EQ(nb, 2);
    }
    KXdeleteModel(&copy);
  }
}
