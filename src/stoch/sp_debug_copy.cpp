// Debug copies of the stochastic program a solve is about to work on: the core, time
// and stoch files of the record (and the stoch file of its sampled copy) written into
// the working directory.  Each file is written only when the one before it was; write
// errors never change the solve.
#include <cstdio>
#include <string>

#include "model/model.h"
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
  int rc = ilist ? KXwriteMPIFile(s->model, core.c_str()) : KXwriteMPSFile(s->model, core.c_str(), 0);
  if (!rc) rc = sp_write_time_file(s->model, time.c_str());
  if (!rc) rc = sp_write_stoc_file(s, stoch.c_str(), !ilist && sp_mps_flips_costs(s->model));
  if (!rc && ilist && s->sampled) (void)sp_write_stoc_file(s->sampled, numbered(stoch, s->sampled->sample_no).c_str());
}
