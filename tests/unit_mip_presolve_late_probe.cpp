// Probing at the late place of the MIP pass loop: a probing round that the early place
// leaves (odd and above 2) runs there once another step has changed the model, and its
// reductions reach the reduced model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"
#include "unit_mip_presolve_work.h"

// An integer model of the variable-bound families (3 columns and 1 row remain after the
// first probing rounds and the steps after them): the late probing settles the last
// row, so presolve solves the model (status 3) at the enumerated optimum; without it a
// reduced model of one row and three columns is left.
TEST(UnitMipPresolveLateProbe, LateProbingSolvesTheRestOfTheModel) {
  const mipfam::Family f = mipfam::vb_group_model(79, true);
  double best = 0.0;
  ASSERT_TRUE(mipfam::enumerate(f, &best));
  mpretest::Model md;
  ASSERT_EQ(mipapi::load_mip(md.m, f.lp, f.types), 0);
  PresolveRecord rec{};
  KXmodel reduced = nullptr;
  int status = 0;
  // The level of the first pass round (without bit 0x100).
  ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, 1022 & ~0x100, 0, 0, -1.0, &status, 0, 0.0, nullptr, nullptr,
                              1, 0, nullptr, 1),
            0);
  const bool leftReduced = reduced != nullptr;
  if (reduced) KXdeleteModel(&reduced);
  if (status != 3) pre_record_free(&rec);
  ASSERT_EQ(status, 3);
  EXPECT_FALSE(leftReduced);
  EXPECT_NEAR(rec.presolvedObj, best, 1e-9 * (1.0 + std::fabs(best)));
  std::vector<double> x(static_cast<size_t>(f.lp.cols()), 0.0);
  int err = 0;
  mpre_postsolve_mip(&rec, md.m, x.data(), nullptr, &err);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(mipfam::feasible(f.lp, f.types, x));
  double v = 0.0;
  for (int j = 0; j < f.lp.cols(); ++j) v += f.lp.c[j] * x[j];
  EXPECT_NEAR(v, best, 1e-9 * (1.0 + std::fabs(best)));
  pre_record_free(&rec);
}
