// Closing steps shared by the model data loaders.
#include <cstring>

#include "runtime/mem.h"
#include "model/load_common.h"

#include "env/options/mip_options.h"
#include "model/solution.h"
#include "env/options/lp_options.h"

bool mdl_is_working_copy(KXmodel m) { return m->pLpOptions && m->pLpOptions->nBnbMode != 0; }

bool mdl_pool_rows_merged(KXmodel m) { return m->pLpOptions && m->pLpOptions->nCutRowsInLp != 0; }

// Without a solution record there is nothing to mark and the result is 0. The re-size comes last
// because it can fail, and its code is the result.
int mdl_mark_solution_stale(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return 0;
  s->nModelStatus = KX_STATUS_LOADED;
  if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
  s->nMethodPlus1 = 0;
  return mdl_resize_lp_solution(m);
}

// A failed re-size does not stop the later steps: the integer solution and the solver memory still
// go, and the code is returned at the end.
int mdl_load_closing(KXmodel m) {
  const int rc = mdl_mark_solution_stale(m);
  if (!mdl_pool_rows_merged(m) && m->pMipSolution) mdl_free_mip_solution(&m->pMipSolution);
  KXfreeSolverMemory(m);
  return rc;
}

void mdl_set_nlp_convex(KXmodel m, int value) {
  if (m->pMipOptions) m->pMipOptions->nNlpConvex = value;
}

int mdl_copy_sets(int n, int first, int pos, const char *types, const int *card,
                  const int *starts, const int *members, char *newTypes, int *newCard,
                  int *newBeg, int *newLen, int *newCols) {
  // starts needs n + 1 entries and need not begin at 0. With starts 2, 5, 6, first 1 and pos 4,
  // set 1 begins at 4 with 3 members, set 2 at 7 with 1, and 8 is returned.
  for (int i = 0; i < n; ++i) {
    const int s = first + i;
    const int len = starts[i + 1] - starts[i];
    newTypes[s] = types[i];
    if (newCard) newCard[s] = card ? card[i] : 0;
    newLen[s] = len;
    newBeg[s] = pos;
    if (len > 0) std::memcpy(newCols + pos, members + starts[i], sizeof(int) * len);
    pos += len;
  }
  return pos;
}

// The model takes over the arrays passed in. They must not be the ones it already holds, since
// those are freed first.
void mdl_install_set_arrays(KXmodel m, char *types, int *card, int *beg, int *len, int *cols) {
  mem_free(&m->pachSETtype);
  mem_free(&m->paiCardnum);
  mem_free(&m->paiSETbegcol);
  mem_free(&m->panSETlen);
  mem_free(&m->paiSETvarndx);
  m->pachSETtype = types;
  m->paiCardnum = card;
  m->paiSETbegcol = beg;
  m->panSETlen = len;
  m->paiSETvarndx = cols;
}
