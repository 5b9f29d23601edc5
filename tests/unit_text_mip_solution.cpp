// Solution report and short file of an integer solution record, and the report of a
// model without linear, quadratic, cone or nonlinear part.
#include <gtest/gtest.h>

#include <string>

#include "api_mps_support.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

using mpstest::TempFile;

struct MipFixture {
  mpstest::EnvModel em;
  KXenv &env = em.env;
  KXmodel &m = em.model;
  TempFile file{"text_mip"};
  const char *path = file.c_str();
  MipFixture() {
    // max x + 2 y, x + y <= 3.5 (unnamed), x integer in [0, 10], y continuous.
    const double c[] = {1, 2}, b[] = {3.5}, a[] = {1, 1}, l[] = {0, 0}, u[] = {10, 2};
    const int starts[] = {0, 1, 2}, rows[] = {0, 0};
    EXPECT_EQ(0, KXloadLPData(m, 1, 2, KX_MAX, 0.0, c, b, "L", 2, starts, nullptr, a, rows, l, u));
    EXPECT_EQ(0, KXloadVarType(m, "IC"));
    EXPECT_EQ(0, mdl_init_mip_solution(m));
    MipSolution *s = m->pMipSolution;
    s->nMipStatus = KX_STATUS_OPTIMAL;
    s->dMipObj = 5.5;
    s->padX[0] = 1;
    s->padX[1] = 2;
  }
};

TEST(TextMipSolution, ReportAndShortFile) {
  MipFixture f;
  ASSERT_EQ(0, KXwriteSolutionOfType(f.m, f.path, 1));
  const std::string t = f.file.read();
  EXPECT_NE(std::string::npos, t.find("*  PROBLEM NAME\n* \n*   MILP GLOBAL OPTIMUM FOUND\n* \n"));
  EXPECT_NE(std::string::npos, t.find("*   TOTAL NUMBER OF CUTS GENERATED  = "));
  EXPECT_NE(std::string::npos, t.find("*    1)                 5.500000000\n"));
  EXPECT_NE(std::string::npos, t.find("* VARIABLES                     VALUE             REDUCED COST\n\n"));
  // Unnamed rows of the integer table are R followed by index + 2.
  EXPECT_NE(std::string::npos, t.find("\n  R2                       0.500000000              0.000000000\n"));
  EXPECT_NE(std::string::npos, t.find("\n* END OF REPORT\n"));

  // KXwriteSolution takes the integer record when there is one; style 1 its short file.
  ASSERT_EQ(0, KXsetModelIntParameter(f.m, KX_IPARAM_SOL_REPORT_STYLE, 1));
  ASSERT_EQ(0, KXwriteSolution(f.m, f.path));
  const std::string s = f.file.read();
  EXPECT_EQ(0u, s.find("SOLUTION LP (OPTIMAL)\nPROBLEM NAME        \nOBJECTIVE VALUE     5.5000000000e+00\n"));
  EXPECT_NE(std::string::npos, s.find("\n     1                      EQ   1.0000000000e+00\n"));
  EXPECT_NE(std::string::npos, s.find("\n     2                      UL   2.0000000000e+00\n"));

  // Status 5 is written under the plain banner; status 3 is refused.
  f.m->pMipSolution->nMipStatus = KX_STATUS_FEASIBLE;
  ASSERT_EQ(0, KXwriteSolutionOfType(f.m, f.path, 4));
  EXPECT_EQ(0u, f.file.read().find("SOLUTION LP \n"));
  f.m->pMipSolution->nMipStatus = KX_STATUS_INFEASIBLE;
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteSolutionOfType(f.m, f.path, 4));
  // The report of an infeasible record has no iteration block and no row values.
  ASSERT_EQ(0, KXwriteSolutionOfType(f.m, f.path, 1));
  const std::string r = f.file.read();
  EXPECT_NE(std::string::npos, r.find("*   MILP SOLUTION INFEASIBLE\n* \n*   OBJECTIVE"));
  EXPECT_EQ(std::string::npos, r.find("\n  R2 "));
}

TEST(TextMipSolution, UnknownModel) {
  MipFixture f;
  // A model without any rows or entries: no class word.
  KXmodel e = nullptr;
  int err = 0;
  e = KXcreateModel(f.env, &err);
  const double c[] = {1}, l[] = {0}, u[] = {1};
  const int starts[] = {0, 0};
  ASSERT_EQ(0, KXloadLPData(e, 0, 1, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr, nullptr,
                            nullptr, l, u));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(e, KX_METHOD_AUTO, &status));
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXwriteSolutionOfType(e, f.path, 0));
  const std::string t = f.file.read();
  EXPECT_NE(std::string::npos, t.find("\n*  UNKNOWN MODEL\n\n*  Error 2009 occured while writing solution report.\n"));
  EXPECT_NE(std::string::npos, t.find("\n* END OF REPORT\n"));
  KXdeleteModel(&e);
}

}  // namespace
