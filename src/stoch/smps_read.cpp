// Reading SMPS and SMPI file sets: the core, the time file, the stage blocks (or the
// instruction-list set-up) and the stoch file, in this order; the first failure ends
// the sequence and becomes the record's read status.
#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/ilist_core.h"
#include "stoch/smps_io.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_free.h"
#include "runtime/c_locale.h"

namespace {

// The steps after the core read, on the record the model holds at that moment.
int read_time_and_stoch(KXmodel m, const char *time, const char *stoch) {
  if (!time) return 0;
  StocData *s = m->pStocData;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  SpTimeSpars spars;
  int rc = sp_read_time_file(s, time, &spars);
  if (rc) return rc;
  const bool ilist = !spars.stage.empty();
  rc = spc_load_stoc_par_data(m, ilist ? spars.stage.data() : nullptr, ilist ? spars.value.data() : nullptr);
  if (rc) return rc;
  if (!stoch) return 0;
  return sp_read_stoc_file(m->pStocData, stoch);
}

int read_set(KXmodel m, const char *core, const char *time, const char *stoch, int type, bool mpi) {
  int rc = 0;
  const bool created = !m->pStocData;
  if (created) {
    rc = sp_stoc_create(m);
    if (rc) return rc;
  }
  rc = mpi ? sp_read_core_mpi(m, core) : sp_read_core_mps(m, core, type);
  // A core that could not be read leaves the model as it was.
  if (rc && created && m->nCons == 0 && m->nVars == 0) {
    sp_free_model_record(m);
    return rc;
  }
  if (!rc) rc = read_time_and_stoch(m, time, stoch);
  if (m->pStocData) m->pStocData->results.read_status = rc;
  return rc;
}

}  // namespace

KXAPI int KXreadSMPSFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                         const char *pszStocFile, int nMPStype) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    return read_set(pModel, pszCoreFile, pszTimeFile, pszStocFile, nMPStype, false);
  });
}

KXAPI int KXreadSMPIFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                         const char *pszStocFile) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    return read_set(pModel, pszCoreFile, pszTimeFile, pszStocFile, 0, true);
  });
}
