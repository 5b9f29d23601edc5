// The interior-point layer's simplex optimizers as an external LP solver: the
// operations of an ExtSolverRecord working on one layer task per model.
#pragma once

#include "kavor.h"
#include "platform/msk/msk.h"

struct MskSolverData {
  void (*pfExit)(void *data, const char *file, int line, const char *message);
  void *pvExitData;
  MSKenv_t mskEnv;
};

struct MskSimplexTask {
  double *padWork;
  int *paiWork;
  int nWorkCap;
  int nIWorkCap;
  int *paiBasisHead;
  int nBasisHeadCap;
  int (*pfProgress)(KXmodel model, int location, void *data, void *solverTask);
  void *pvProgressData;
  KXmodel pModel;
  MSKtask_t mskTask;
  int nCutoffHit;
  int nLastResponse;
  int nBasisStale;
  int nConcurrentMode;
  // Set by a solve that found a row no finite point meets: the verdict "infeasible"
  // stands without a solve by the layer and without a basis.
  int nNoPoint;
};

int opt_install_mosek_simplex(KXenv env);
