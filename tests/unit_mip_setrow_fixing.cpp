// The set-row fixing heuristic at the root of a small model whose neighbourhood it
// settles: the "HEU" row it adds and the re-evaluation of the node that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/heur/setrow.h"
#include "model/model.h"
#include "unit_mip_support.h"

// Three set partitions R0: x0 + x1 + x2 = 1, R1: x3 + x4 + x5 = 1, R2: x6 + x7 + x8 = 1
// and x0 + x3 + x6 <= 1.5; costs 0, 0.1, 0.2 on x0, x3, x6 and 1 or 1.1 elsewhere.  The
// relaxation (1.55) sits at x0 = 1, x3 = x4 = 0.5, x7 = 1; the rule fixes x0 and x7 at 1,
// whose sub-MIP reaches the optimum 2 and settles the neighbourhood, cut off by the row
// x0 + x7 <= 1.  The node is then evaluated again: propagation at the root with the
// incumbent's reduced costs leaves a relaxation that cannot beat 2 (on the objective
// grid of 0.1), so the node is reported cut off.
TEST(MipSetRowFixing, SettledNeighbourhoodIsCutOffAndTheNodeBoundRecorded) {
  miptest::MipWork w;
  std::vector<std::vector<double>> a(4, std::vector<double>(9, 0.0));
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) a[r][3 * r + k] = 1.0;
  a[3][0] = a[3][3] = a[3][6] = 1.0;
  ASSERT_EQ(w.load(miptest::rows(a, "EEEL", {1, 1, 1, 1.5}, {0, 1, 1.1, 0.1, 1, 1.1, 0.2, 1, 1.1},
                                 std::vector<double>(9, 0.0), std::vector<double>(9, 1.0)),
                   std::string(9, 'B')),
            0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0);
  w.run_loaded_root();
  BnbContext &c = *w.ctx;
  ASSERT_NEAR(c.node_lp.objective, 1.55, 1e-9);
  ASSERT_NE(c.cut_groups.rowGroups, nullptr);
  const int pool0 = miptest::pool_size(w.m);
  std::vector<int> marks(9, 0), list2(64, 0), main(4096, 0);
  int cuts = 0, status = 0, nodeFlag = -1;
  EXPECT_EQ(heu_setrow_fixing(&c, marks.data(), list2.data(), main.data(), 64, 4096, &cuts, 10, 1, 1, &status,
                              &nodeFlag, 0.05, 0),
            0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nodeFlag, 1);
  ASSERT_EQ(c.bnb_status, 3);
  EXPECT_NEAR(c.incumbent_obj, 2.0, 1e-9);
  EXPECT_EQ(miptest::pool_size(w.m), pool0 + 1);
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(marks, std::vector<int>(9, 0));
}
