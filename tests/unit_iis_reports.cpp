// The IIS and IUS writers on hand-filled result records: the sanitised labels, the
// file names of the model forms, the MPS form of a quadratic model's IIS (rows outside
// it free, the model's row types unchanged after), the refusal of a name whose MPS
// form would not fit, and the IUS text file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iis/iis_report.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool has_line(const std::string &text, const std::string &line) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (l == line) return true;
  return false;
}

std::string temp_stem(const std::string &leaf) {
  return "/tmp/kavor_iis_unit_" + std::to_string(getpid()) + "_" + leaf;
}

TEST(IisLabels, SanitisedNames) {
  const struct {
    const char *in, *out;
  } cases[] = {{"x.1[2]", "x_1_2_"}, {"2nd", "V2nd"}, {"a#b+c-d", "a_b_c_d"}, {"plain", "plain"},
               {"", ""}};
  for (const auto &c : cases) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    EXPECT_EQ(iis_sanitize_name(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, c.out);
    std::string s = c.in;
    iis_sanitize_label(&s);
    EXPECT_EQ(s, c.out);
  }
  // A full buffer keeps its label without the 'V' rather than overrunning.
  char tight[4] = {'1', '2', '3', '\0'};
  EXPECT_EQ(iis_sanitize_name(tight, sizeof tight), 0);
  EXPECT_STREQ(tight, "123");
  EXPECT_EQ(iis_trimmed_number(3.0), "3.");
  EXPECT_EQ(iis_trimmed_number(-0.25), "-0.25");
  EXPECT_EQ(iis_trimmed_number(-1e30), "-1000000000000000019884624838656.");
}

TEST(IisLabels, ModelFileNames) {
  const struct {
    const char *in, *out;
  } cases[] = {{"iis.txt", "iis.mps"}, {"out", "out.mps"}, {"run.1/out", "run.mps"}};
  for (const auto &c : cases) {
    char buf[256];
    EXPECT_EQ(iis_model_file_name(c.in, ".mps", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.out);
  }
  char buf[256];
  const std::string fits(251, 'a'), tooLong(252, 'a');
  EXPECT_EQ(iis_model_file_name(fits.c_str(), ".mps", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), fits + ".mps");
  EXPECT_EQ(iis_model_file_name((tooLong + ".x").c_str(), ".mps", buf, sizeof buf),
            KXERR_COULD_NOT_OPEN_FILE);
}

// A loaded model of three rows and two columns with a quadratic objective, and an
// IIS record filled as a run would leave it.
class IisFilledResults : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    model = KXcreateModel(env, &rc);
    ASSERT_NE(model, nullptr);
    const double c[] = {1.0, 2.0}, b[] = {4.0, 1.0, 3.0}, l[] = {0.0, -1e30}, u[] = {5.0, 1e30};
    const int starts[] = {0, 2, 4};
    const int rows[] = {0, 2, 1, 2};
    const double vals[] = {1.0, 1.0, 1.0, -1.0};
    ASSERT_EQ(KXloadLPData(model, 3, 2, KX_MIN, 0.0, c, b, "LGE", 4, starts, nullptr, vals, rows,
                           l, u),
              0);
  }
  void TearDown() override {
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  void fill_iis(bool quadratic) {
    ASSERT_EQ(mdl_alloc_iis_record(model), 0);
    IisResult *r = model->pIisResult;
    r->nIisRows = 2;
    r->paiRows[0] = 2;
    r->paiRows[1] = 0;
    r->nSufRows = 1;
    r->nHasQuad = quadratic;
    r->nIsLp = !quadratic;
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

TEST_F(IisFilledResults, MpsFormFreesRowsOutsideTheIis) {
  const int qr[] = {-1}, q1[] = {0}, q2[] = {0};
  const double qv[] = {2.0};
  ASSERT_EQ(KXloadQCData(model, 1, qr, q1, q2, qv), 0);
  fill_iis(true);
  const std::string stem = temp_stem("qp");
  ASSERT_EQ(KXwriteIIS(model, (stem + ".txt").c_str()), 0);
  const std::string text = slurp(stem + ".mps");
  std::remove((stem + ".mps").c_str());
  EXPECT_FALSE(text.empty());
  // Row 1 (type 'G') is outside the IIS and written free; rows 0 and 2 keep theirs.
  EXPECT_TRUE(has_line(text, " L  R0000000")) << text;
  EXPECT_TRUE(has_line(text, " N  R0000001")) << text;
  EXPECT_TRUE(has_line(text, " E  R0000002")) << text;
  char types[4] = {0};
  ASSERT_EQ(KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, types, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_STREQ(types, "LGE");
  // A name whose MPS form does not fit is refused before anything is written.
  const std::string longName = temp_stem(std::string(260, 'n'));
  EXPECT_EQ(KXwriteIIS(model, longName.c_str()), KXERR_COULD_NOT_OPEN_FILE);
  // The instruction-list form waits for its writer.
  model->pIisResult->nHasNonlinear = 1;
  EXPECT_EQ(KXwriteIIS(model, (stem + ".txt").c_str()), KXERR_FEATURE_NOT_YET_SUPPORTED);
}

TEST_F(IisFilledResults, TextFileRefusesARowTypeItCannotWrite) {
  fill_iis(false);
  model->pachConTypes[2] = 'N';
  const std::string path = temp_stem("free.iis");
  EXPECT_EQ(KXwriteIIS(model, path.c_str()), KXERR_INVALID_CONSTRAINT_TYPE);
  std::remove(path.c_str());
  model->pachConTypes[2] = 'E';
  model->nObjSense = 0;
  EXPECT_EQ(KXwriteIIS(model, path.c_str()), KXERR_INVALID_OBJECTIVE_SENSE);
  std::remove(path.c_str());
}

TEST_F(IisFilledResults, IusTextFile) {
  ASSERT_EQ(mdl_alloc_ius_record(model), 0);
  IusResult *r = model->pIusResult;
  r->nIusCols = 1;
  r->nSufCols = 1;
  r->paiCols[0] = 1;
  const std::string path = temp_stem("ius.txt");
  ASSERT_EQ(KXwriteIUS(model, path.c_str()), 0);
  const std::string text = slurp(path);
  std::remove(path.c_str());
  const char *want[] = {"MINIMIZE", "   +2.000000 C0000001", "   ! sufficient column.",
                        "SUBJECT TO",
                        // Row 0 has no IUS column: a bare sense line after its label.
                        "R0000000)", "   < 4.000000", "R0000001)",
                        "   +1.000000 C0000001   ! sufficient column.", "   > 1.000000",
                        "   -1.000000 C0000001   ! sufficient column.", "   = 3.000000", "END",
                        "FREE C0000001"};
  for (const char *line : want) EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  EXPECT_EQ(text.find("C0000000"), std::string::npos);
}

}  // namespace
