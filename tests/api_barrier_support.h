// Shared steps of the barrier verdict tests: a model of the test data folder solved by
// the barrier without presolve, and the check of an LP optimum against its known value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "api_support.h"
#include "kavor.h"

// Reads file (of the test data folder) into m and solves it by method at LP presolve
// level prelevel (a negative one keeps the default level); returns the solve's code
// and the model status in *status.  A read or parameter failure is a test failure and
// returns -1.
inline int solve_data_file(KXmodel m, const char *file, int method, int prelevel, int *status) {
  *status = -1;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  if (KXreadMPSFile(m, path.c_str(), 0) != 0) {
    ADD_FAILURE() << "cannot read " << file;
    return -1;
  }
  if (prelevel >= 0 && KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, prelevel) != 0) {
    ADD_FAILURE() << "cannot set the presolve level";
    return -1;
  }
  return KXoptimize(m, method, status);
}

// The same by the barrier without presolve.
inline int barrier_nopre_on_data_file(KXmodel m, const char *file, int *status) {
  return solve_data_file(m, file, KX_METHOD_BARRIER, 0, status);
}

// An optimal (or basic optimal) status whose objective is the known optimum to 1e-7
// relative.
inline void expect_lp_optimum(KXmodel m, int status, double optimum) {
  const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
  EXPECT_TRUE(optimal) << status;
  if (!optimal) return;
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, optimum, 1e-7 * std::fabs(optimum));
}

// Each file of the test data folder, solved by the barrier without presolve, ends
// "infeasible" with rc 0.
inline void expect_barrier_nopre_infeasible(std::initializer_list<const char *> files) {
  for (const char *file : files) {
    SCOPED_TRACE(file);
    EnvModel em;
    int status = -1;
    EXPECT_EQ(barrier_nopre_on_data_file(em.model, file, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}
