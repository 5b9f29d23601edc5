// Debug copies of the stochastic program a solve is about to work on: the core, time
// and stoch files of the record (and the stoch file of its sampled copy) written into
// the working directory.  Each file is written only when the one before it was; write
// errors never change the solve.
#include <cstdio>
#include <string>

#include "io/mps_format.h"
#include "model/model.h"
#include "runtime/c_locale.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

namespace {

// "name.ext" numbered as "name_N.ext"; a name without '.' as "name_N".
std::string numbered(const std::string &name, int n) {
  const size_t dot = name.rfind('.');
  char num[16];
  std::snprintf(num, sizeof num, "_%d", n);
  if (dot == std::string::npos) return name + num;
  return name.substr(0, dot) + num + name.substr(dot);
}

}  // namespace

void spc_write_debug_copies(StocData *s) {
  if (!s || !s->model || !(s->opt.debug_level & 8)) return;
  const bool ilist = (s->stoc.sflags & SP_SF_ILIST) != 0;
  const std::string stem = s->parent ? "fooslave" : "foomaster";
  const std::string core = stem + ".core", time = stem + ".time", stoch = stem + ".stoc";
  // The MPS core is written as in an SMPS set: it names its bound set for the stoch
  // file's bound lines, a maximised probabilistic objective keeps its sense, and the
  // stoch file's costs flip only with the core's.
  const int style = ilist ? -1 : sp_smps_core_obj_style(s->model);
  int rc = 0;
  if (ilist) {
    rc = KXwriteMPIFile(s->model, core.c_str());
  } else if (s->model->nNLPnnz > 0 || s->model->nNLPobj > 0) {
    rc = KXERR_MODEL_NOT_LINEAR;  // an MPS file would leave the nonlinear terms out
  } else {
    const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
    rc = mps_write_file(s->model, core.c_str(), 0, true, style);
  }
  if (!rc) rc = sp_write_time_file(s->model, time.c_str());
  if (!rc) rc = sp_write_stoc_file(s, stoch.c_str(), !ilist && style < 0 && sp_mps_flips_costs(s->model));
  if (!rc && ilist && s->sampled) (void)sp_write_stoc_file(s->sampled, numbered(stoch, s->sampled->sample_no).c_str());
}
