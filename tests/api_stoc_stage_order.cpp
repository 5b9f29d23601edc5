// A stochastic program whose rows and columns are not given in stage order: the
// library works on a stage-ordered copy of the core, while everything the host reads
// back (stages, scenario values, the written file set) stays in the host's order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Newsvendor: first-stage order x (cost 2, x <= 5), second-stage purchase y (cost 3)
// with x + y >= d, d = 2, 4, 6 with probabilities 0.3, 0.3, 0.4.  Ordering more pays
// while 3 P(d > x) > 2, so x = 4 and the optimum is 8 + 3 (0.4 x 2) = 10.4.
struct Layout {
  const char *name;
  bool rows_reversed;  // the stage-1 row comes first
  bool cols_reversed;  // the stage-1 column comes first
};

struct Program {
  int row_x5, row_demand, col_x, col_y;
  std::vector<int> row_stages, col_stages;
};

Program load(KXmodel m, const Layout &lay) {
  Program p;
  p.row_x5 = lay.rows_reversed ? 1 : 0;
  p.row_demand = 1 - p.row_x5;
  p.col_x = lay.cols_reversed ? 1 : 0;
  p.col_y = 1 - p.col_x;
  double c[2], b[2], l[2] = {0, 0}, u[2] = {1e30, 1e30};
  char types[3] = {0, 0, 0};
  c[p.col_x] = 2;
  c[p.col_y] = 3;
  b[p.row_x5] = 5;
  b[p.row_demand] = 0;
  types[p.row_x5] = 'L';
  types[p.row_demand] = 'G';
  // column x has entries in both rows (ascending row order), column y only in the
  // demand row
  std::vector<int> beg(3), idx;
  std::vector<double> val;
  for (int j = 0; j < 2; ++j) {
    beg[static_cast<size_t>(j)] = static_cast<int>(idx.size());
    if (j == p.col_x) {
      idx.push_back(0);
      idx.push_back(1);
      val.push_back(1);
      val.push_back(1);
    } else {
      idx.push_back(p.row_demand);
      val.push_back(1);
    }
  }
  beg[2] = static_cast<int>(idx.size());
  EXPECT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, types, beg[2], beg.data(), nullptr, val.data(), idx.data(), l, u),
            0);
  char rx[] = "CAP", rd[] = "DEMAND", cx[] = "ORDER", cy[] = "BUY";
  char *rn[2], *cn[2];
  rn[p.row_x5] = rx;
  rn[p.row_demand] = rd;
  cn[p.col_x] = cx;
  cn[p.col_y] = cy;
  EXPECT_EQ(KXloadNameData(m, "NEWS", "COST", "RHS", nullptr, "BND", rn, cn, nullptr), 0);
  p.row_stages.assign(2, 0);
  p.col_stages.assign(2, 0);
  p.row_stages[static_cast<size_t>(p.row_demand)] = 1;
  p.col_stages[static_cast<size_t>(p.col_y)] = 1;
  EXPECT_EQ(KXloadStageData(m, 2, p.row_stages.data(), p.col_stages.data()), 0);
  EXPECT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2, 4, 6};
  EXPECT_EQ(KXaddDiscreteIndep(m, p.row_demand, KX_COL_RHS, -1, 3, probs, vals, KX_REPLACE), 0);
  return p;
}

void expect_stages(KXmodel m, const Program &p, const char *when) {
  std::vector<int> rs(2, -7), cs(2, -7);
  ASSERT_EQ(KXgetConstraintStages(m, rs.data()), 0);
  ASSERT_EQ(KXgetVariableStages(m, cs.data()), 0);
  EXPECT_EQ(rs, p.row_stages) << when;
  EXPECT_EQ(cs, p.col_stages) << when;
}

// A scratch directory for the test's files, removed with everything in it.
struct ScratchDir {
  std::string dir;
  ScratchDir() {
    char tmpl[] = "/tmp/kavor_stage_order_XXXXXX";
    const char *made = mkdtemp(tmpl);
    dir = made ? made : "/tmp";
  }
  ~ScratchDir() {
    if (dir != "/tmp") (void)std::system(("rm -rf '" + dir + "'").c_str());
  }
};

const Layout kLayouts[] = {
    {"in stage order", false, false},
    {"rows reversed", true, false},
    {"columns reversed", false, true},
    {"both reversed", true, true},
};

TEST(StocStageOrder, StagesReadBackByHostIndex) {
  for (const Layout &lay : kLayouts) {
    SCOPED_TRACE(lay.name);
    EnvModel em;
    const Program p = load(em.model, lay);
    expect_stages(em.model, p, "before the solve");
    int status = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    double obj = 0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, 10.4, 1e-7);
    expect_stages(em.model, p, "after the solve");
    // scenario values come back at the host's column indices
    const double buy[] = {0, 0, 2};
    for (int j = 0; j < 3; ++j) {
      std::vector<double> x(2, -1);
      ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), nullptr), 0);
      EXPECT_NEAR(x[static_cast<size_t>(p.col_x)], 4, 1e-7) << "scenario " << j;
      EXPECT_NEAR(x[static_cast<size_t>(p.col_y)], buy[j], 1e-7) << "scenario " << j;
    }
  }
}

TEST(StocStageOrder, WrittenSetReadsBackToTheSameProgram) {
  for (const Layout &lay : kLayouts) {
    SCOPED_TRACE(lay.name);
    ScratchDir scratch;
    const std::string stem = scratch.dir + "/news";
    const std::string cor = stem + ".cor", tim = stem + ".tim", sto = stem + ".sto";
    {
      EnvModel em;
      load(em.model, lay);
      int status = -1;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      ASSERT_EQ(KXwriteSMPSFile(em.model, cor.c_str(), tim.c_str(), sto.c_str(), 0), 0);
    }
    EnvModel back;
    ASSERT_EQ(KXreadSMPSFile(back.model, cor.c_str(), tim.c_str(), sto.c_str(), 0), 0);
    // the core is written in the host's order: stages follow the names
    std::vector<int> rs(2), cs(2);
    ASSERT_EQ(KXgetConstraintStages(back.model, rs.data()), 0);
    ASSERT_EQ(KXgetVariableStages(back.model, cs.data()), 0);
    char name[64];
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(KXgetConstraintNamei(back.model, i, name), 0);
      EXPECT_EQ(rs[static_cast<size_t>(i)], std::string(name) == "DEMAND" ? 1 : 0) << name;
      ASSERT_EQ(KXgetVariableNamej(back.model, i, name), 0);
      EXPECT_EQ(cs[static_cast<size_t>(i)], std::string(name) == "BUY" ? 1 : 0) << name;
    }
    int status = -1;
    ASSERT_EQ(KXsolveSP(back.model, &status), 0);
    double obj = 0;
    ASSERT_EQ(KXgetStocInfo(back.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, 10.4, 1e-7);
  }
}

}  // namespace
