// One scenario, or a deterministic equivalent a solve built, written as an ordinary
// model file (MPI, MPS or KAVOR format) through the model writers.
#include <cstdio>
#include <new>
#include <string>

#include "io/mps_format.h"
#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/scenario_model.h"
#include "stoch/smps_write.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"
#include "model/model_life.h"
#include "runtime/c_locale.h"

namespace {

enum class Format { kMpi, kMps, kKavor };

// The file name of scenario j when the caller gives none: the core file's name with
// the scenario number, in the core's directory; "scen_%d" in the working directory
// when no core file was read.
std::string default_name(const StocData *own, int j, Format format) {
  const char *ext = format == Format::kMpi ? "mpi" : format == Format::kMps ? "mps" : "kmf";
  char buf[600];
  if (!own->core_file[0]) std::snprintf(buf, sizeof buf, "scen_%d.%s", j, ext);
  else if (!own->core_dir[0]) std::snprintf(buf, sizeof buf, "%s_%d.%s", own->core_file, j, ext);
  else std::snprintf(buf, sizeof buf, "%s/%s_%d.%s", own->core_dir, own->core_file, j, ext);
  return buf;
}

int load_and_write(KXmodel m, KXmodel scen, int j, const char *name, Format format, int mpsType) {
  StocData *s = sampled_or_own(m);
  double prob = 0;
  int rc = spc_load_scenario_model(s, scen, j, 1, &prob);
  std::string file;
  if (!rc) {
    file = name ? std::string(name) : default_name(m->pStocData, j, format);
    if (!sp_name_fits(file.c_str())) rc = KXERR_COULD_NOT_OPEN_FILE;
  }
  if (!rc) {
    if (format == Format::kMpi) rc = KXwriteMPIFile(scen, file.c_str());
    else if (format == Format::kMps) rc = mps_write_file(scen, file.c_str(), mpsType, false);
    else rc = KXwriteKAVORFile(scen, file.c_str());
  }
  if (!rc)
    sp_log(m->pStocData, 2, "\nWritten scenario %d in %s format ...", j,
           format == Format::kMpi ? "MPI" : format == Format::kMps ? "MPS" : "KAVOR");
  return rc;
}

int write_scenario(KXmodel m, int j, const char *name, Format format, int mpsType) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  KXenv env = nullptr;
  int rc = KXgetModelEnv(m, &env);
  if (rc) return rc;
  KXmodel scen = KXcreateModel(env, &rc);
  if (!scen || rc) {
    if (scen) mdl_delete_kept(&scen);
    return KXERR_INTERNAL_ERROR;
  }
  // The scenario model lives for the call only, also when the heap runs out on the way.
  try {
    rc = load_and_write(m, scen, j, name, format, mpsType);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  mdl_delete_kept(&scen);
  return rc;
}

KXmodel deteq_slot(const StocData *s, int type) {
  switch (type) {
    case 0: return s->tree.deteqi_model;
    case 1: return s->tree.deteqe_model;
    case 2: return s->tree.deteqc_model;
    default: return nullptr;
  }
}

}  // namespace

KXAPI int KXwriteScenarioMPIFile(KXmodel pModel, int jScenario, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] { return write_scenario(pModel, jScenario, pszFname, Format::kMpi, 0); });
}

KXAPI int KXwriteScenarioMPSFile(KXmodel pModel, int jScenario, const char *pszFname, int nMPStype) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] {
    return write_scenario(pModel, jScenario, pszFname, nMPStype < 0 ? Format::kKavor : Format::kMps, nMPStype);
  });
}

KXAPI int KXwriteScenarioKAVORFile(KXmodel pModel, int jScenario, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] { return write_scenario(pModel, jScenario, pszFname, Format::kKavor, 0); });
}

KXAPI int KXwriteDeteqMPSFile(KXmodel pModel, const char *pszFname, int nMPStype, int nType) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (nType < 0 || nType > 2) return KXERR_ILLEGAL_NULL_POINTER;
    KXmodel e = deteq_slot(sampled_or_own(pModel), nType);
    if (!e) return KXERR_INFORMATION_NOT_AVAILABLE;
    return mps_write_file(e, pszFname, nMPStype, false);
  });
}

KXAPI int KXwriteDeteqKAVORFile(KXmodel pModel, const char *pszFname, int nType) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    // The model's own record, also after sampling; type 0 implicit, any other explicit.
    KXmodel e = deteq_slot(pModel->pStocData, nType == 0 ? 0 : 1);
    if (!e) return KXERR_INFORMATION_NOT_AVAILABLE;
    return KXwriteKAVORFile(e, pszFname);
  });
}
