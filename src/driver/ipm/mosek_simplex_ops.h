// Shared pieces of the operations of the interior-point layer's simplex engine: the
// handling of the layer's response codes, the per-model task and its scratch arrays,
// and the operations that read the solution and solve with its basis.
#pragma once

#include "driver/ext_solver.h"
#include "driver/ipm/bridge.h"
#include "driver/ipm/mosek_simplex.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace msksim {

// Response handling shared by every operation: 0 or >= 5000 go on; 4007 records a user
// stop and ends the operation with its result so far; 4006 makes the result 2019 and
// goes on; anything else ends it with its mapped code.
struct Rule {
  KXmodel m;
  int result = 0;
  bool done = false;
  bool go(int r) {
    if (r == 0 || r >= 5000) return true;
    if (r == 4007) {
      if (m) m->nLastError = KXERR_USER_INTERRUPT;
      done = true;
      return false;
    }
    if (r == 4006) {
      result = KXERR_NUMERICAL_INSTABILITY;
      return true;
    }
    result = opt_mosek_result_code(r);
    if (result == KXERR_NOT_ENOUGH_MEMORY && m) m->nLastError = result;
    done = true;
    return false;
  }
};

inline MskSimplexTask *rec(void *data) { return static_cast<MskSimplexTask *>(data); }

// Grows paiWork / padWork to at least n entries; false (capacity 0) on failure.
inline bool grow_ints(MskSimplexTask *t, int n) {
  if (t->nIWorkCap >= n && t->paiWork) return true;
  mem_free(&t->paiWork);
  t->nIWorkCap = 0;
  if (mem_malloc_ints(&t->paiWork, n + 1, __FILE__, __LINE__) != 0) return false;
  t->nIWorkCap = n;
  return true;
}

inline bool grow_doubles(MskSimplexTask *t, int n) {
  if (t->nWorkCap >= n && t->padWork) return true;
  mem_free(&t->padWork);
  t->nWorkCap = 0;
  if (mem_malloc_doubles(&t->padWork, n + 1, __FILE__, __LINE__) != 0) return false;
  t->nWorkCap = n;
  return true;
}


// The last solution with its statuses and basis; the basis is factored for the solves.
int opt_msksim_get_solution(KXmodel model, void *data, int which, int *pms, int *pps, int *pds,
                            int *pbs, int *cs, int *rs, double *x, double *slacks, double *duals,
                            double *dj, double *pobj, double *dobj, double *pinf, double *dinf);
int opt_msksim_get_info(KXmodel model, void *data, int item, void *result);
// Solves with the basis of the last solution read (2044 while it is stale).
int opt_msksim_btran_sparse(KXmodel m, void *d, int *ic, const int *ii, const double *iv, int *oc,
                            int *oi, double *ov);
int opt_msksim_ftran_sparse(KXmodel m, void *d, int *ic, const int *ii, const double *iv, int *oc,
                            int *oi, double *ov);
int opt_msksim_btran_dense(KXmodel m, void *d, const double *in, double *out);
int opt_msksim_ftran_dense(KXmodel m, void *d, const double *in, double *out);

}  // namespace msksim
