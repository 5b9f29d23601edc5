// Block models taken out of a model with a block structure: the rows and columns of
// one block with the linking columns, the maps back to the source, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "decomp/block.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Two blocks of two columns and two rows, one linking column (column 2) with entries
// in rows of both blocks:
//   r0: x0 + 2x1 + x2 <= 4      (block 1)
//   r1: 3x0 + x1      <= 6      (block 1)
//   r2: 2x3 + 2x4 + x2 <= 5     (block 2)
//   r3: x3 - x4       <= 1      (block 2)
kxtest::DenseLp linked() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.objConst = 10.0;
  lp.c = {2, 3, 1, 3, 2};
  lp.a = {{1, 2, 1, 0, 0}, {3, 1, 0, 0, 0}, {0, 0, 1, 2, 2}, {0, 0, 0, 1, -1}};
  lp.b = {4, 6, 5, 1};
  lp.types = "LLLL";
  lp.l.assign(5, 0.0);
  lp.u = {10, 10, 5, 10, 10};
  return lp;
}

struct Source {
  EnvModel em;
  explicit Source(const kxtest::DenseLp &lp, const std::vector<int> &rows, const std::vector<int> &cols,
                  int blocks) {
    EXPECT_EQ(kxtest::load(em.model, lp), 0);
    EXPECT_EQ(KXloadVarType(em.model, "IICII"), 0);
    EXPECT_EQ(KXloadBlockStructure(em.model, blocks, rows.data(), cols.data(), 3), 0);
  }
};

}  // namespace

TEST(DecompBlockModel, BlockWithItsLinkingColumnsAndMapsBack) {
  Source src(linked(), {1, 1, 2, 2}, {1, 1, 0, 2, 2}, 3);
  for (int k : {1, 2}) {
    int err = 0;
    KXmodel target = KXcreateModel(src.em.env, &err);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(dec_extract_block_model(src.em.model, target, k, 1), 0) << k;
    int n = 0, m = 0, nnz = 0;
    ASSERT_EQ(KXgetDimensions(target, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
              0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(nnz, 5);
    int sense = 0;
    double constant = 0.0;
    std::vector<double> c(3), b(2), l(3), u(3);
    std::vector<char> t(3, 0), vt(4, 0);
    ASSERT_EQ(KXgetLPData(target, &sense, &constant, c.data(), b.data(), t.data(), nullptr, nullptr, nullptr,
                          nullptr, l.data(), u.data()),
              0);
    ASSERT_EQ(KXgetVarType(target, vt.data()), 0);
    EXPECT_EQ(sense, KX_MAX);
    EXPECT_EQ(constant, 10.0);
    // Columns in source order: block 1 keeps x0, x1, then x2; block 2 has x2 first.
    const std::vector<double> wantC = k == 1 ? std::vector<double>{2, 3, 1} : std::vector<double>{1, 3, 2};
    EXPECT_EQ(c, wantC);
    EXPECT_EQ(std::string(vt.data(), 3), k == 1 ? "IIC" : "CII");
    EXPECT_EQ(u[k == 1 ? 2 : 0], 5.0);
    EXPECT_EQ(b, k == 1 ? std::vector<double>({4, 6}) : std::vector<double>({5, 1}));
    const BlockStructure *bs = target->pBlockStructure;
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->nBlocks, 0);
    EXPECT_EQ(bs->nLinkType, 1);
    EXPECT_EQ(target->nBlockOfParent, k);
    const std::vector<int> wantMap = k == 1 ? std::vector<int>{0, 1, -3} : std::vector<int>{-3, 3, 4};
    EXPECT_EQ(std::vector<int>(bs->panColBlock, bs->panColBlock + 3), wantMap);
    const std::vector<int> wantRows = k == 1 ? std::vector<int>{0, 1} : std::vector<int>{2, 3};
    EXPECT_EQ(std::vector<int>(bs->panRowBlock, bs->panRowBlock + 2), wantRows);
    // A block model is refused by the finder.
    EXPECT_EQ(KXfindBlockStructure(target, 0, 2), KXERR_MODEL_ALREADY_A_BLOCK);
    KXdeleteModel(&target);
  }
}

TEST(DecompBlockModel, Refusals) {
  Source src(linked(), {1, 1, 2, 2}, {1, 1, 0, 2, 2}, 3);
  int err = 0;
  KXmodel target = KXcreateModel(src.em.env, &err);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(dec_extract_block_model(nullptr, target, 1, 1), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(dec_extract_block_model(src.em.model, nullptr, 1, 1), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(dec_extract_block_model(src.em.model, target, 3, 1), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(dec_extract_block_model(src.em.model, target, -1, 1), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(dec_extract_block_model(src.em.model, target, 1, 2), KXERR_ERROR_IN_INPUT);
  // Block 0 with linking columns counts them twice.
  EXPECT_EQ(dec_extract_block_model(src.em.model, target, 0, 1), KXERR_INTERNAL_ERROR);
  // The named variant needs names.
  EXPECT_EQ(dec_extract_named_block_model(src.em.model, target, 1, 1), KXERR_INFORMATION_NOT_AVAILABLE);
  // Without a block structure, and with quadratic terms.
  EnvModel plain;
  ASSERT_EQ(kxtest::load(plain.model, linked()), 0);
  EXPECT_EQ(dec_extract_block_model(plain.model, target, 1, 1), KXERR_INFORMATION_NOT_AVAILABLE);
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {1.0};
  ASSERT_EQ(KXloadQCData(src.em.model, 1, qr, q1, q2, qv), 0);
  const std::vector<int> rows = {1, 1, 2, 2}, cols = {1, 1, 0, 2, 2};
  ASSERT_EQ(KXloadBlockStructure(src.em.model, 3, rows.data(), cols.data(), 3), 0);
  EXPECT_EQ(dec_extract_block_model(src.em.model, target, 1, 1), KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&target);
}

TEST(DecompBlockModel, NamedVariantPutsLinkingColumnsFirst) {
  Source src(linked(), {1, 1, 2, 2}, {1, 1, 0, 2, 2}, 3);
  std::vector<std::string> rn = {"A1", "A2", "B1", "B2"}, cn = {"x1", "x2", "e", "y1", "y2"};
  std::vector<char *> rp, cp;
  for (auto &s : rn) rp.push_back(&s[0]);
  for (auto &s : cn) cp.push_back(&s[0]);
  ASSERT_EQ(KXloadNameData(src.em.model, "T", "OBJ", nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr), 0);
  const std::vector<int> rows = {1, 1, 2, 2}, cols = {1, 1, 0, 2, 2};
  ASSERT_EQ(KXloadBlockStructure(src.em.model, 3, rows.data(), cols.data(), 3), 0);
  int err = 0;
  KXmodel target = KXcreateModel(src.em.env, &err);
  ASSERT_EQ(dec_extract_named_block_model(src.em.model, target, 1, 1), 0);
  char name[64];
  ASSERT_EQ(KXgetVariableNamej(target, 0, name), 0);
  EXPECT_STREQ(name, "e");
  ASSERT_EQ(KXgetVariableNamej(target, 1, name), 0);
  EXPECT_STREQ(name, "x1");
  ASSERT_EQ(KXgetConstraintNamei(target, 1, name), 0);
  EXPECT_STREQ(name, "A2");
  EXPECT_EQ(target->pBlockStructure->panColBlock[0], -3);
  KXdeleteModel(&target);
}
