// The embedded bound solve of an auxiliary variable: absent bounds need no solve, an
// index out of range and a variable without a defining row are refused, and the row
// code is left as it was.
#include <gtest/gtest.h>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/lin_services.h"

using kxinst::Code;
using kxinst::InstModel;

TEST(ReformEmbeddedGop, BoundsIndicesAndDefiningRows) {
  EnvModel e;
  ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  // x1 is defined by the row x0·x0 - x1 = 0.
  InstModel im;
  im.nVars = 2;
  im.objective.var(1);
  im.rows.push_back(Code().var(0).var(0).op(EP_MULTIPLY).var(1).op(EP_MINUS));
  im.rowTypes = "E";
  im.lower = {-2, -10};
  im.upper = {3, 10};
  ASSERT_EQ(im.load(e.model), 0);
  const CodeBlock *rows = e.model->pInstructList->pRows;
  const int used = rows->nCodeUsed;

  double lo = 0.0, up = 0.0;
  EXPECT_EQ(lin_solve_embedded_gop(e.model, 1, &lo, &up), 0);
  EXPECT_EQ(lo, -1e30);
  EXPECT_EQ(up, 1e30);

  lo = -1.0, up = 1.0;
  EXPECT_EQ(lin_solve_embedded_gop(e.model, 2, &lo, &up), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(up, 0.0);
  lo = -1.0, up = 1.0;
  EXPECT_EQ(lin_solve_embedded_gop(e.model, -1, &lo, &up), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(lo, 0.0);

  // x0 has no defining row.
  lo = -1.0, up = 1.0;
  EXPECT_EQ(lin_solve_embedded_gop(e.model, 0, &lo, &up), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(lo, -1.0);
  EXPECT_EQ(up, 1.0);

  // A finite range asks for the global solve; a range it does not prove narrower stays
  // as given, and x1 = x0^2 over [-2, 3] never leaves [0.5, 4] wider.
  lo = 0.5, up = 4.0;
  EXPECT_EQ(lin_solve_embedded_gop(e.model, 1, &lo, &up), 0);
  EXPECT_GE(lo, 0.5);
  EXPECT_LE(up, 4.0);
  EXPECT_LE(lo, up);
  EXPECT_EQ(rows->nCodeUsed, used);
  EXPECT_EQ(lin_solve_embedded_gop(nullptr, 1, &lo, &up), KXERR_ILLEGAL_NULL_POINTER);
}
