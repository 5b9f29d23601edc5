// Save, override and restore of the settings of a KXfindIIS run.
#include "iis/iis_settings.h"

#include "iis/iis_pending.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/loader.h"

namespace {

// Saves, changes and puts back the solver parameters and the objective of a model around a run.
// The override records each old value or change in an IisSettings together with a flag, and the
// restore acts on those flags alone, so it also works after an override that stopped halfway. Both
// calls need the same record, and the saved presolve level can be looked up only between them,
// because the restore clears the flags.
constexpr double kRunCallbackFreq = 0.85;

// The integer settings in the order of the restore.
const int kRestoreOrder[14] = {
    KX_IPARAM_LP_PRINTLEVEL,     KX_IPARAM_NLP_PRINTLEVEL,   KX_IPARAM_MIP_PRINTLEVEL,
    KX_IPARAM_GOP_PRINTLEVEL,    KX_IPARAM_MIP_PREPRINTLEVEL, KX_IPARAM_SOLVER_IUSOL,
    KX_IPARAM_ALLOW_CNTRLBREAK,  KX_IPARAM_LP_PRELEVEL,      KX_IPARAM_SOLVER_RESTART,
    KX_IPARAM_GOP_USE_NLPSOLVE,  KX_IPARAM_GOP_LSOLBRANLIM,  KX_IPARAM_SOLVER_USECUTOFFVAL,
    KX_IPARAM_MIP_FP_MODE,       KX_IPARAM_MIP_HEULEVEL};

// Gives nullptr for an id outside kRestoreOrder. override_int uses the result untested, so a
// setting it overrides must be listed in that table.
IisSavedInt *slot(IisSettings *s, int id) {
  for (IisSavedInt &v : s->ints)
    if (v.id == id) return &v;
  return nullptr;
}

// Reads one integer setting and, when `apply`, sets it to value.  A failed read or
// write is returned only for the checked settings.
int override_int(KXmodel model, IisSettings *s, int id, int value, bool apply, bool checked) {
  IisSavedInt *v = slot(s, id);
  int rc = KXgetModelIntParameter(model, id, &v->value);
  v->read = rc == 0;
  // A setting that could not be read is not changed either, since there would be no value to put
  // back.
  if (rc) return checked ? rc : 0;
  // The value is saved even when nothing is applied, so the restore then writes back what was read
  // at the start.
  if (!apply) return 0;
  rc = KXsetModelIntParameter(model, id, value);
  return checked ? rc : 0;
}

// Negates the objective costs and the objective's quadratic coefficients in place.
void negate_objective(KXmodel model) {
  // A negative row index marks a quadratic entry of the objective; entries of constraints keep
  // their sign. A second call brings back the first state.
  if (model->padC)
    for (int j = 0; j < model->nVars; ++j) model->padC[j] = -model->padC[j];
  if (model->padQCcoef && model->paiQCrows)
    for (int k = 0; k < model->nQCnnz; ++k)
      if (model->paiQCrows[k] < 0) model->padQCcoef[k] = -model->padQCcoef[k];
}

}  // namespace

int iis_override_settings(KXmodel model, const IisResult *r, int nLevel, int nlpObjNonz,
                          IisSettings *s) {
  // Filled before the first early return, so that a restore after any failure finds valid ids with
  // read still false.
  for (int k = 0; k < 14; ++k) s->ints[k] = IisSavedInt{kRestoreOrder[k], 0, false};
  int rc = 0;
  if (nlpObjNonz > 0) {
    if (!r->nHasNonlinear) {
      s->solveAsLp.id = KX_IPARAM_NLP_SOLVE_AS_LP;
      rc = KXgetModelIntParameter(model, KX_IPARAM_NLP_SOLVE_AS_LP, &s->solveAsLp.value);
      if (rc) return rc;
      s->solveAsLp.read = true;
      rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_SOLVE_AS_LP, 1);
      if (rc) return rc;
      s->solveAsLpSet = true;
    } else {
      rc = inl_objective_to_lp(model, 1);
      if (rc) return rc;
      s->objectiveLinearised = true;
    }
  }
  int sense = KX_MIN;
  // The costs are negated only once the model has accepted the new sense, so the two change
  // together: maximising 3x becomes minimising -3x.
  if (KXgetModelIntParameter(model, KX_IPARAM_OBJSENSE, &sense) == 0 && sense == KX_MAX &&
      KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MIN) == 0) {
    negate_objective(model);
    s->senseFlipped = true;
  }
  int iisPrint = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_PRINT_LEVEL, &iisPrint);
  // From print level 10 on, the two MIP print levels are saved but left as the caller set them. If
  // the level cannot be read, iisPrint starts from 0 and they are silenced.
  const bool quietMip = iisPrint < 10;
  (void)override_int(model, s, KX_IPARAM_SOLVER_USECUTOFFVAL, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_LP_PRINTLEVEL, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_GOP_PRINTLEVEL, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_NLP_PRINTLEVEL, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_MIP_PRINTLEVEL, 0, quietMip, false);
  (void)override_int(model, s, KX_IPARAM_MIP_PREPRINTLEVEL, 0, quietMip, false);
  (void)override_int(model, s, KX_IPARAM_MIP_FP_MODE, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_MIP_HEULEVEL, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_LP_PRELEVEL, 0, r->nIsLp != 0, false);
  (void)override_int(model, s, KX_IPARAM_SOLVER_RESTART, 0, true, false);
  // From here a refused setting ends the override, unlike the unchecked ones above; what was
  // changed so far is on record in s.
  rc = override_int(model, s, KX_IPARAM_SOLVER_IUSOL, 1, true, true);
  if (!rc) rc = override_int(model, s, KX_IPARAM_ALLOW_CNTRLBREAK, 1, true, true);
  if (rc) return rc;
  rc = KXgetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, &s->callbackFreq);
  if (rc) return rc;
  // Set before the write, so the old frequency is put back even if the write below fails.
  s->callbackFreqRead = true;
  rc = KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, kRunCallbackFreq);
  if (rc) return rc;
  (void)override_int(model, s, KX_IPARAM_GOP_USE_NLPSOLVE, 0, true, false);
  (void)override_int(model, s, KX_IPARAM_GOP_LSOLBRANLIM, 0, true, false);
  return KXsetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, nLevel);
}

// A failed call does not stop the restore; the remaining settings are still put back and the
// failure is reported at the end.
int iis_restore_settings(KXmodel model, IisSettings *s) {
  int bad = 0;
  for (const IisSavedInt &v : s->ints)
    if (v.read && KXsetModelIntParameter(model, v.id, v.value) != 0) bad = 1;
  if (s->callbackFreqRead && KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, s->callbackFreq) != 0)
    bad = 1;
  if (s->solveAsLpSet && KXsetModelIntParameter(model, s->solveAsLp.id, s->solveAsLp.value) != 0)
    bad = 1;
  if (s->objectiveLinearised && inl_objective_to_lp_reset(model) != 0) bad = 1;
  if (s->senseFlipped) {
    // The costs are turned back only if the sense was accepted; otherwise the model stays a
    // consistent minimisation.
    if (KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX) == 0)
      negate_objective(model);
    else
      bad = 1;
  }
  // Clearing the flags makes a second call with the same record change nothing, even after a
  // failure.
  s->callbackFreqRead = s->solveAsLpSet = s->objectiveLinearised = s->senseFlipped = false;
  for (IisSavedInt &v : s->ints) v.read = false;
  return bad ? KXERR_INTERNAL_ERROR : 0;
}

// Leaves *value untouched when it returns false, so a caller can preset a default.
bool iis_saved_lp_prelevel(const IisSettings *s, int *value) {
  for (const IisSavedInt &v : s->ints)
    if (v.id == KX_IPARAM_LP_PRELEVEL && v.read) {
      *value = v.value;
      return true;
    }
  return false;
}
