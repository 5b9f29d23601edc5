// The environment record: default option blocks that each new model copies, the
// message pool, the list of models and its lock, the numeric infinity, the
// environment-level log callback, the host's exit function and the connection to the
// interior-point library.
#pragma once

#include "kavor.h"

struct LpOptions;
struct MipOptions;
struct NlpOptions;
struct GopOptions;
struct IisOptions;
struct ModelListNode;
struct Lock;
struct ExtSolverRecord;
struct MskEnv;

// Message texts of the error codes, packed one after another (err_create_pool).
struct MessagePool {
  char *text;
  int *index;
  int used;
  int capacity;
};

// Correlation-induction options: one block per environment.
struct CorrInductionOptions {
  int corrInd701;
  int corrInd703;
  double corrInd702;
  double corrInd704;
  int corrInd705;
  int corrInd706;
  double corrInd707;
};

typedef void (*KXenvLogFunc)(KXenv env, const char *line, void *userData);
typedef KXexitFunc_t KXexitFunc;

struct KXenvRec {
  MessagePool messages;
  double *timeLimit;
  LpOptions *lpOptions;
  MipOptions *mipOptions;
  NlpOptions *nlpOptions;
  GopOptions *gopOptions;
  IisOptions *iisOptions;
  CorrInductionOptions *corrOptions;
  ModelListNode *models;
  int modelLockReady;
  Lock *modelLock;
  double infinity;
  KXenvLogFunc logFunc;
  void *logData;
  MskEnv *ipmEnv;
  KXexitFunc exitFunc;
  void *exitData;
  ExtSolverRecord *extSolver;
  void *bindingHandles;
};

int env_create_time_limit(KXenv env);
int env_create_corr_options(KXenv env);
int env_read_ipm_defaults(KXenv env, LpOptions *opts);
int env_copy_infinity(KXenv from, KXenv to);
void env_barrier_fatal_exit(void *env, const char *file, int line, const char *message);
