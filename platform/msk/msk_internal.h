// Records behind the handles of our interior-point layer.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/msk/msk.h"

struct MskEnv {
  static constexpr int kStreams = 4;
  void *userHandle = nullptr;
  bool initialised = false;
  MSKexitfunc exitFunc = nullptr;
  void *exitHandle = nullptr;
  MSKstreamfunc streamFunc[kStreams] = {};
  void *streamHandle[kStreams] = {};
};

struct MskQuadTerm {
  int i, j;  // i >= j (lower triangle)
  double v;
};

// A stored solution: keys, primal and dual values in the task's own sense.
struct MskSolution {
  bool defined = false;
  int prosta = 0, solsta = 0;
  std::vector<int> skc, skx;
  std::vector<double> xc, xx, y, slc, suc, slx, sux, snx;
  double pobj = 0.0, dobj = 0.0;
  double pinf = 0.0, dinf = 0.0;  // largest primal and dual residuals
};

struct MskBasisFactor;  // KLU factor of an optimal basis (basis_solve.cpp)

struct MskTask {
  MskEnv *env = nullptr;
  std::string name;
  int maxCons = 0;
  int maxVars = 0;
  std::vector<std::pair<std::string, double>> douParams;
  std::vector<std::pair<std::string, int>> intParams;

  // Problem data.
  int numCon = 0, numVar = 0;
  int sense = 1;  // 1 minimise, 2 maximise
  double cfix = 0.0;
  std::vector<double> c;
  std::vector<std::vector<std::pair<int, double>>> cols;  // column-wise A (row, value)
  std::vector<int> bkc, bkx;
  std::vector<double> blc, buc, blx, bux;
  std::vector<std::pair<int, std::vector<int>>> cones;  // (type, members)
  std::vector<MskQuadTerm> qobj;
  std::vector<std::vector<MskQuadTerm>> qcon;  // per row (empty when linear)

  // Exit function, callback and streams.
  MSKexitfunc exitFunc = nullptr;
  void *exitHandle = nullptr;
  MSKcallbackfunc callback = nullptr;
  void *callbackHandle = nullptr;
  MSKstreamfunc streamFunc[MskEnv::kStreams] = {};
  void *streamHandle[MskEnv::kStreams] = {};

  // Results of the last optimisation.
  MskSolution sol[2];  // interior, basic
  int intpntIter = 0, biIter = 0, simPrimalIter = 0, simDualIter = 0;
  int fastestOptimizer = 0;
  bool inOptimize = false;
  double liveObj[2] = {0.0, 0.0}, liveInf[2] = {0.0, 0.0};

  std::shared_ptr<MskBasisFactor> basis;

  int int_param(const char *n, int dflt) const;
  double dou_param(const char *n, double dflt) const;
  void drop_results();
};

// The task's stream line writer (stream 1, falling back to the environment's).
void msk_task_log(MskTask *task, const char *text);
// Basis factor management (basis_solve.cpp).
MSKrescodee msk_basis_factor(MskTask *task, std::vector<int> &head);
MSKrescodee msk_basis_solve(MskTask *task, int transp, int *numnz, int *sub, double *val);
