// Writing SMPS and SMPI file sets: the time file, and the drivers that write the core,
// time and stoch files of a set (and, for an SMPI set, the sampled copy's stoch file).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "io/mps_format.h"
#include "stoch/stoc_sort.h"
#include "stoch/smps_write.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"
#include "stoch/stoc_services.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

const char *const kSmpsRuler1 = "*000000001111111111222222222233333333334444444444555555555566";
const char *const kSmpsRuler2 = "*>>4>678901<34>678901<34>6789012345<789>123456<89>1234567890<";

bool sp_name_fits(const char *name) { return name && std::strlen(name) < 255; }

namespace {

struct File {
  std::FILE *f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// "    %-8s  %-8s                 %-8s": two names and a third from column 40.
void name_line(std::FILE *f, const char *a, const char *b, const char *c) {
  std::fprintf(f, "    %-8s  %-8s                 %-8s\n", a, b, c);
}

}  // namespace

int sp_write_time_file(KXmodel model, const char *name) {
  if (!model || !name) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = model->pStocData;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  const StocStruct &st = s->stoc;
  if (st.nstages == 0 || !st.stage_ncols) return KXERR_STAGE_NUMBER_NOT_SET;
  if (!sp_name_fits(name)) return KXERR_COULD_NOT_OPEN_FILE;
  File out;
  int openRc = 0;
  out.f = util_fopen(name, "w", &openRc);
  if (!out.f) return openRc;
  std::FILE *f = out.f;
  std::fprintf(f, "%s\n%s\n", kSmpsRuler1, kSmpsRuler2);
  std::fprintf(f, "TIME          %s\n", s->time_prob_name ? s->time_prob_name : "NEWTITLE");
  char a[256], b[256], stage[256];
  int rc = 0;
  if (st.stage_col_beg && !(st.sflags & SP_SF_ORDERED)) {
    std::fprintf(f, "PERIODS       LP\n");
    for (int k = 0; k < st.nstages; ++k) {
      rc = spc_smps_col_name(model, st.stage_col_beg[k], a);
      if (!rc) rc = spc_smps_row_name(model, st.stage_row_beg[k], b);
      if (!rc) rc = sp_stage_name_or_default(s, k, stage);
      if (rc) return rc;
      name_line(f, a, b, stage);
    }
  } else {
    if (!st.row_stage || !st.col_stage) return KXERR_INTERNAL_ERROR;
    std::fprintf(f, "PERIODS       EXPLICIT\n");
    for (int k = 0; k < st.nstages; ++k) {
      rc = sp_stage_name_or_default(s, k, stage);
      if (rc) return rc;
      std::fprintf(f, "    %-8s\n", stage);
    }
    std::fprintf(f, "ROWS\n");
    for (int k = 0; k < st.nrows; ++k) {
      rc = spc_smps_row_name(model, st.row_order ? st.row_order[k] : k, a);
      if (!rc) rc = sp_stage_name_or_default(s, st.row_stage[k], stage);
      if (rc) return rc;
      name_line(f, a, stage, "");
    }
    std::fprintf(f, "COLUMNS\n");
    for (int k = 0; k < st.ncols; ++k) {
      rc = spc_smps_col_name(model, st.col_order ? st.col_order[k] : k, a);
      if (!rc) rc = sp_stage_name_or_default(s, st.col_stage[k], stage);
      if (rc) return rc;
      name_line(f, a, stage, "");
    }
  }
  const InstructionList *il = model->nInstructLoaded ? model->pInstructList : nullptr;
  const int nspar = il && il->pOccurrences ? il->pOccurrences->nCount : 0;
  if (nspar > 0) {
    std::vector<int> stages(static_cast<size_t>(nspar), 0);
    std::vector<double> values(static_cast<size_t>(nspar), 0.0);
    // The stage and core value of each parameter are those of the structure's parameter
    // table (given by KXloadStocParData or a SPARS section).  The element registry that
    // KXgetStocParData reads is filled only when a solve indexes the tree: before that
    // it would give every parameter stage 0 and value 0.
    const SparTable *t = st.spar_table;
    if (t && t->entries && t->count == nspar) {
      for (int k = 0; k < nspar; ++k) {
        stages[static_cast<size_t>(k)] = t->entries[k].stage;
        values[static_cast<size_t>(k)] = t->entries[k].value;
      }
    } else {
      rc = KXgetStocParData(model, stages.data(), values.data());
      if (rc) return rc;
    }
    std::fprintf(f, "SPARS\n");
    for (int k = 0; k < nspar; ++k) {
      rc = sp_get_spar_name(s, k, a);
      if (!rc) rc = sp_stage_name_or_default(s, stages[static_cast<size_t>(k)], stage);
      if (rc) return rc;
      char value[32];
      sp_sprint_exact_g(value, values[static_cast<size_t>(k)]);
      std::fprintf(f, "    %-8s  %-8s                 %s\n", a, stage, value);
    }
  }
  std::fprintf(f, "ENDATA\n");
  return 0;
}

namespace {

int write_set(KXmodel m, const char *core, const char *time, const char *stoch, int type, bool mpi) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = m->pStocData;
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  for (const char *name : {core, time, stoch})
    if (name && !sp_name_fits(name)) return KXERR_COULD_NOT_OPEN_FILE;
  int rc = 0;
  const int style = sp_smps_core_obj_style(m);
  if (core) rc = mpi ? KXwriteMPIFile(m, core) : mps_write_file(m, core, type, true, style);
  if (!rc && time) rc = sp_write_time_file(m, time);
  if (!rc && stoch) rc = sp_write_stoc_file(s, stoch, !mpi && style < 0 && sp_mps_flips_costs(m), mpi);
  if (!rc && stoch && mpi && s->sampled) {
    // The sampled copy's stoch file, numbered with the copy: name_N.ext.
    const std::string name(stoch);
    const size_t dot = name.rfind('.');
    char num[16];
    std::snprintf(num, sizeof num, "_%d", s->sampled->sample_no);
    const std::string numbered =
        dot == std::string::npos ? name + num : name.substr(0, dot) + num + name.substr(dot);
    if (!sp_name_fits(numbered.c_str())) return KXERR_COULD_NOT_OPEN_FILE;
    rc = sp_write_stoc_file(s->sampled, numbered.c_str(), false, true);
  }
  return rc;
}

}  // namespace

KXAPI int KXwriteSMPSFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile, const char *pszStocFile,
                          int nMPStype) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] { return write_set(pModel, pszCoreFile, pszTimeFile, pszStocFile, nMPStype, false); });
}

KXAPI int KXwriteSMPIFile(KXmodel pModel, const char *pszCoreFile, const char *pszTimeFile,
                          const char *pszStocFile) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] { return write_set(pModel, pszCoreFile, pszTimeFile, pszStocFile, 0, true); });
}
