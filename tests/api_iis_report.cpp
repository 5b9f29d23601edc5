// KXwriteIIS on pure LPs: the text file's layout, and that it reads back as a model
// that is infeasible and becomes feasible without any one of its rows or IIS bounds
// (numbers that six decimals would change are written in full);
// the refusals of the writer; crossed bounds of one column.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

std::string temp_path(const std::string &leaf) {
  return "/tmp/kavor_iis_" + std::to_string(getpid()) + "_" + leaf;
}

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

// Status of a loaded model solved from scratch.
int solve_fresh(KXmodel m) {
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  return status;
}

int solve_copy(KXenv env, const kxtest::DenseLp &lp) {
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_EQ(kxtest::load(m, lp), 0);
  const int status = solve_fresh(m);
  KXdeleteModel(&m);
  return status;
}

// r0: 1.6e-6 x0 + x1 >= 1 with x0 in [0, 5e5], x1 in [0, 0.15]: at most 0.95.  Written
// with six decimals the coefficient became 0.000002 and the file read back feasible.
kxtest::DenseLp tiny_coefficient() {
  kxtest::DenseLp lp;
  lp.c = {0, 0};
  lp.l = {0, 0};
  lp.u = {5e5, 0.15};
  lp.a = {{1.6e-6, 1}};
  lp.b = {1};
  lp.types = "G";
  return lp;
}

// r0: x0 >= 1 with x0 <= 0.9999996, which six decimals round up to 1.
kxtest::DenseLp bound_below_one() {
  kxtest::DenseLp lp;
  lp.c = {1};
  lp.l = {0};
  lp.u = {0.9999996};
  lp.a = {{1}};
  lp.b = {1};
  lp.types = "G";
  return lp;
}

struct ReportCase {
  const char *name;
  kxtest::DenseLp (*make)();
  int level;
  std::vector<std::string> lines;  // lines the file must hold
};

const ReportCase kReports[] = {
    {"A level 1", model_a, 1,
     {"! Necessary rows       : 2", "! Necessary cols       : 0", "MINIMIZE  0 DUMMY",
      "SUBJECT TO", "! The necessary rows in the IIS:", "R0000001)", "   +1.000000 C0000001",
      "   > 2.000000", "R0000003)", "   < 3.000000", "END", "SLB   C0000000 2.",
      "SUB   C0000000 10.", "SUB   C0000001 10."}},
    {"A level 3", model_a, 3,
     {"! Analysis level       : 3", "! Necessary cols       : 1",
      "! The necessary variable bounds in the IIS:", "SLB  C0000000 2.000000",
      "SUB  C0000000 1000000000000000019884624838656.000000", "FREE C0000001",
      "FREE C0000002"}},
    {"B level 1", model_b, 1,
     {"! Necessary rows       : 1", "R0000000)", "   +1.000000 C0000000", "   > 3.000000",
      "SUB   C0000000 1.", "SUB   C0000001 1."}},
    {"B level 3", model_b, 3,
     {"SUB  C0000000 1.000000", "SUB  C0000001 1.000000",
      "SLB  C0000000 -1000000000000000019884624838656.000000"}},
    {"tiny coefficient level 3", tiny_coefficient, 3,
     {"   +1.5999999999999999e-06 C0000000", "   +1.000000 C0000001", "   > 1.000000",
      "SUB  C0000000 500000.000000", "SUB  C0000001 0.150000"}},
    {"bound just below the row's limit level 3", bound_below_one, 3,
     {"   +1.000000 C0000000", "SUB  C0000000 0.99999959999999999"}},
};

TEST(IisReport, TextFileLayoutAndReadBack) {
  for (const ReportCase &c : kReports) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(load_and_solve(em.model, c.make()), KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXfindIIS(em.model, c.level), 0);
    const std::string path = temp_path("report.iis");
    ASSERT_EQ(KXwriteIIS(em.model, path.c_str()), 0);
    const std::string text = slurp(path);
    for (const std::string &line : c.lines) EXPECT_TRUE(has_line(text, line)) << line;

    int err = 0;
    KXmodel back = KXcreateModel(em.env, &err);
    ASSERT_EQ(KXreadKAVORFile(back, path.c_str()), 0);
    std::remove(path.c_str());
    const kxtest::DenseLp lp = read_lp(back);
    KXdeleteModel(&back);
    EXPECT_EQ(solve_copy(em.env, lp), KX_STATUS_INFEASIBLE);
    for (int r = 0; r < lp.rows(); ++r) {
      kxtest::DenseLp less = lp;
      less.types[r] = 'N';
      EXPECT_TRUE(feasible(solve_copy(em.env, less))) << "without row " << r;
    }
    if (c.level & 2) {
      // The bounds that the file states are the IIS bounds: any one of them dropped
      // makes the model feasible.
      const Iis iis = get_iis(em.model);
      ASSERT_GT(iis.bndsN, 0);
      for (int j = 0; j < lp.cols(); ++j) {
        for (int side : {-1, 1}) {
          kxtest::DenseLp less = lp;
          const bool stated = side < 0 ? lp.l[j] > -kInf && lp.l[j] != 0.0 : lp.u[j] < kInf;
          if (!stated) continue;
          (side < 0 ? less.l[j] : less.u[j]) = side < 0 ? -kInf : kInf;
          EXPECT_TRUE(feasible(solve_copy(em.env, less))) << "without bound " << j << side;
        }
      }
    }
  }
}

// x0 in [3, 1] (crossed bounds), x1 in [0, 4]; r0: x0 + x1 <= 5, r1: x1 >= 0.  The
// IIS is the two bounds of x0 and nothing else.  Only one of them was listed (a
// feasible set), and the file then wrote the other one as infinite.
TEST(IisReport, CrossedBoundsOfAnLpAreListedAndWrittenBoth) {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {3, 0};
  lp.u = {1, 4};
  lp.b = {5, 0};
  lp.types = "LG";
  lp.a = {{1, 1}, {0, 1}};
  for (int method : {1, 3, 4, 6})
    for (int level : {3, 11}) {
      SCOPED_TRACE(testing::Message() << "method " << method << ", level " << level);
      EnvModel em;
      ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(KXfindIIS(em.model, level), 0);
      const Iis iis = get_iis(em.model);
      EXPECT_EQ(iis.rowsN, 0);
      ASSERT_EQ(iis.bndsN, 2);
      EXPECT_EQ(iis.cols, (std::vector<int>{0, 0}));
      EXPECT_EQ(iis.types[0] + iis.types[1], 0);
      expect_irreducible(em.env, lp, iis, true);

      const std::string path = temp_path("crossed.iis");
      ASSERT_EQ(KXwriteIIS(em.model, path.c_str()), 0);
      const std::string text = slurp(path);
      std::remove(path.c_str());
      EXPECT_TRUE(has_line(text, "SLB  C0000000 3.000000")) << text;
      EXPECT_TRUE(has_line(text, "SUB  C0000000 1.000000")) << text;
      EXPECT_FALSE(has_line(text, "SUB  C0000000 1000000000000000019884624838656.000000"));
      EXPECT_FALSE(has_line(text, "SLB  C0000000 -1000000000000000019884624838656.000000"));
      EXPECT_TRUE(has_line(text, "FREE C0000001"));
    }
}

TEST(IisReport, WriterRefusals) {
  EnvModel em;
  EXPECT_EQ(KXwriteIIS(nullptr, "x"), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXwriteIIS(em.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXwriteIUS(nullptr, "x"), KXERR_ILLEGAL_NULL_POINTER);
  ASSERT_EQ(load_and_solve(em.model, model_a()), KX_STATUS_INFEASIBLE);
  // No IIS and no IUS yet.
  EXPECT_EQ(KXwriteIIS(em.model, temp_path("none").c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXwriteIUS(em.model, temp_path("none").c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  ASSERT_EQ(KXfindIIS(em.model, 1), 0);
  EXPECT_EQ(KXwriteIIS(em.model, "/nonexistent-dir/x.iis"), KXERR_COULD_NOT_OPEN_FILE);
  // A run refused at its level leaves an empty IIS: nothing to write, an empty file.
  EXPECT_EQ(KXfindIIS(em.model, 0), KXERR_PARAMETER_OUT_OF_RANGE);
  const std::string path = temp_path("empty.iis");
  EXPECT_EQ(KXwriteIIS(em.model, path.c_str()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(slurp(path), "");
  std::remove(path.c_str());
}

// Names pass through the sanitiser, the same on every line, so that the file reads
// back with the IIS intact.
TEST(IisReport, NamedModelReadsBack) {
  EnvModel em;
  ASSERT_EQ(load_and_solve(em.model, model_a()), KX_STATUS_INFEASIBLE);
  char r0[] = "r0", r1[] = "need y", r2[] = "r2", r3[] = "cap limit", r4[] = "r4";
  char c0[] = "x.1[2]", c1[] = "2nd", c2[] = "z";
  char *rows[] = {r0, r1, r2, r3, r4};
  char *cols[] = {c0, c1, c2};
  ASSERT_EQ(KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols,
                           nullptr),
            0);
  ASSERT_EQ(KXoptimize(em.model, 0, nullptr), 0);
  ASSERT_EQ(KXfindIIS(em.model, 3), 0);
  const std::string path = temp_path("named.iis");
  ASSERT_EQ(KXwriteIIS(em.model, path.c_str()), 0);
  const std::string text = slurp(path);
  EXPECT_TRUE(has_line(text, "cap_limit)   +1.000000 x_1_2_")) << text;
  EXPECT_TRUE(has_line(text, "   +1.000000 V2nd"));
  EXPECT_TRUE(has_line(text, "SLB    x_1_2_ 2.000000"));
  int err = 0;
  KXmodel back = KXcreateModel(em.env, &err);
  ASSERT_EQ(KXreadKAVORFile(back, path.c_str()), 0);
  std::remove(path.c_str());
  EXPECT_EQ(solve_fresh(back), KX_STATUS_INFEASIBLE);
  KXdeleteModel(&back);
}

}  // namespace
