// What the builders of the deterministic equivalents share: the name lists, the
// callback poll, the marks of a model the record makes for itself, generated names.
#include <cstdio>

#include "model/model.h"
#include "runtime/callback.h"
#include "stoch/deteq.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "model/model_life.h"

void DeteqNames::size_to(int nrows, int ncols) {
  if (rows.empty() && nrows > 0) rows.resize(static_cast<size_t>(nrows));
  if (cols.empty() && ncols > 0) cols.resize(static_cast<size_t>(ncols));
}

namespace {

std::vector<char *> pointers(std::vector<std::string> &names) {
  std::vector<char *> p(names.size() + 1, nullptr);
  for (size_t k = 0; k < names.size(); ++k) p[k] = names[k].empty() ? nullptr : &names[k][0];
  return p;
}

}  // namespace

std::vector<char *> DeteqNames::row_ptrs() { return pointers(rows); }
std::vector<char *> DeteqNames::col_ptrs() { return pointers(cols); }

int spc_build_poll(StocData *s, KXmodel model, int location) {
  if (!model) return 0;
  return env_callback_dispatch(model, s->results.start_stamp, -1.0, location, 1) < 0 ? KXERR_USER_INTERRUPT : 0;
}

void spc_adopt_submodel(StocData *s, KXmodel model) {
  model->chOrigin = 'C';
  mdl_mark_kept(model);
  model->nStocSubModel = 1;
  model->pStocServed = s;
  // The host's model, not the stage-ordered working copy: the copy is made when the
  // core is set up and does not see options or callbacks the host sets later.
  spc_copy_model_options(model, s->model);
  (void)spc_copy_callbacks(model, s->model);
}

// Names are read from the model's text block (a name has no length limit).
std::string spc_col_name(KXmodel model, int j) {
  if (model && model->pachVarNames && model->paiVarNameOfs && j >= 0 && j < model->nVars)
    return model->pachVarNames + model->paiVarNameOfs[j];
  char buf[32];
  std::snprintf(buf, sizeof buf, "C%07d", j);
  return buf;
}

std::string spc_row_name(KXmodel model, int i) {
  if (model && model->pachConNames && model->paiConNameOfs && i >= 0 && i < model->nCons)
    return model->pachConNames + model->paiConNameOfs[i];
  char buf[32];
  std::snprintf(buf, sizeof buf, "R%07d", i);
  return buf;
}

int spc_cc_row(const StocData *s, int r) {
  const StocStruct &st = s->stoc;
  if ((st.sflags & SP_SF_ORDERED) && st.row_pos && r >= 0 && r < st.nrows) return st.row_pos[r];
  return r;
}

void spc_forget_cached_slacks(StocData *s) {
  if (s) s->flags &= ~(0x04 | 0x08);
}
