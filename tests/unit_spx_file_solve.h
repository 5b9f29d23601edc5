// One simplex solve of a model file of the test data folder with presolve off, as a
// plain LP or as the working model of a branch and bound, and what it reports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "env/options/lp_options.h"
#include "kavor.h"
#include "model/model.h"

namespace spxfile {

struct Run {
  int rc = -1, status = -1;
  int info = -1;  // return code of the objective query
  double obj = 0.0;
};

inline Run solve(const std::string &file, int method, int bnbMode) {
  Run r;
  EnvModel em;
  const int read = KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + file).c_str(), 0);
  EXPECT_EQ(read, 0) << file;
  if (read != 0) return r;
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  em.model->pLpOptions->nBnbMode = bnbMode;
  r.rc = KXoptimize(em.model, method, &r.status);
  r.info = KXgetInfo(em.model, KX_DINFO_POBJ, &r.obj);
  em.model->pLpOptions->nBnbMode = 0;
  return r;
}

}  // namespace spxfile
