// The box of a re-optimisation around a point whose columns take the run's root bounds
// (the widest kind): an integer column stays fixed at the rounded point, also when the
// box search had fixed it in the re-optimised model, which then holds it as a continuous
// column.  Widened to its root range it would turn the solve into one of the continuous
// relaxation, whose point need not be integral.
#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "global/box_pool.h"
#include "global/gop.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"

using kxinst::InstModel;

namespace {

// min x0 * x1 with x0 integer in [-20, 20] and x1 in [-1, 1].
int load(KXmodel m) {
  InstModel im;
  im.nVars = 2;
  im.objective.var(0).var(1).op(EP_MULTIPLY);
  im.varTypes = "IC";
  im.lower = {-20, -1};
  im.upper = {20, 1};
  if (const int rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1)) return rc;
  return im.load(m);
}

}  // namespace

TEST(GopReoptBoxes, RootRangeBoxKeepsIntegerColumnsFixed) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel root = KXcreateModel(env, &err), sub = KXcreateModel(env, &err);
  ASSERT_EQ(load(root), 0);
  ASSERT_EQ(load(sub), 0);
  sub->gop_top_model = root;
  // A box of the search fixes x0 at 3: the re-optimised model then holds x0 continuous.
  GopBoxPool *b = gop_boxpool_new(1, 2);
  const double lo[2] = {3, -1}, up[2] = {3, 1}, pt[2] = {3, 0};
  const int typ = 0;
  gop_box_init(b, 2, nullptr, nullptr, lo, up, pt, nullptr, nullptr, &typ);
  ASSERT_EQ(gop_load_box(sub, b, nullptr, -1, 1), 0);
  ASSERT_EQ(sub->pInstructList->pVars->pachType[0], 'C');
  // Around the start point (2.6, 0.25), by the continuous and integer columns the run has.
  const double start[2] = {2.6, 0.25};
  ASSERT_EQ(KXloadVarStartPoint(sub, start), 0);
  ASSERT_EQ(gop_box_around_point(sub, b, 0, 1e-6, 6), 0);
  EXPECT_DOUBLE_EQ(b->lower[0], 3.0);
  EXPECT_DOUBLE_EQ(b->upper[0], 3.0);
  EXPECT_DOUBLE_EQ(b->point[0], 3.0);
  EXPECT_DOUBLE_EQ(b->lower[1], -1.0);
  EXPECT_DOUBLE_EQ(b->upper[1], 1.0);
  EXPECT_DOUBLE_EQ(b->point[1], 0.25);
  gop_boxpool_free(b);
  KXdeleteModel(&sub);
  KXdeleteModel(&root);
  KXdeleteEnv(&env);
}
