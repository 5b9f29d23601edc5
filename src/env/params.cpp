#include "env/params.h"

#include <climits>
#include <cmath>
#include <cstddef>

#include "env/env.h"
#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "runtime/callback.h"
#include "env/options/lp_options.h"

namespace {

// 0x7f78032de0c00000: identifiers 22, 23, 29-32, 34, 35, 37, 40, 41, 51-54 and 56-62.
constexpr unsigned long long kForwardMask = 0x7f78032de0c00000ULL;

int *model_int_field(const ParamModelFields &m, std::size_t offset) {
  if (offset == offsetof(ParamModelFields, objSense)) return m.objSense;
  if (offset == offsetof(ParamModelFields, solReportStyle)) return m.solReportStyle;
  if (offset == offsetof(ParamModelFields, instructLoadType)) return m.instructLoadType;
  if (offset == offsetof(ParamModelFields, stringLenLimit)) return m.stringLenLimit;
  if (offset == offsetof(ParamModelFields, useNameData)) return m.useNameData;
  return nullptr;
}

// Address of the field that holds the definition's value in this block set, or null
// when its record is missing here.
void *field_address(const ParamBlocks *b, const ParamDef *d) {
  char *base = nullptr;
  switch (d->home) {
    case PH_LP: base = reinterpret_cast<char *>(b->lp); break;
    case PH_MIP: base = reinterpret_cast<char *>(b->mip); break;
    case PH_NLP: base = reinterpret_cast<char *>(b->nlp); break;
    case PH_GOP: base = reinterpret_cast<char *>(b->gop); break;
    case PH_IIS: base = reinterpret_cast<char *>(b->iis); break;
    case PH_CORR: base = reinterpret_cast<char *>(b->corr); break;
    case PH_TIMELIMIT: return b->timeLimit;
    case PH_MODEL:
      if (d->fieldType == PT_DOUBLE)
        return d->offset == offsetof(ParamModelFields, objPrintMul) ? b->model.objPrintMul
                                                                     : nullptr;
      return model_int_field(b->model, d->offset);
    default: return nullptr;
  }
  return base ? base + d->offset : nullptr;
}

bool has_value_at(const ParamDef *d, ParamLevel level) {
  switch (d->access) {
    case PA_BOTH: return true;
    case PA_MODEL_ONLY: return level == PAR_LEVEL_MODEL;
    case PA_ENV_ONLY: return level == PAR_LEVEL_ENV;
    default: return false;
  }
}

bool in_range(const ParamRange &r, double v) {
  // NaN compares false everywhere and is refused by every range.
  if (!(r.flags & PR_LO_OPEN) ? !(v >= r.lo) : !(v > r.lo)) return false;
  if (!(r.flags & PR_HI_OPEN) ? !(v <= r.hi) : !(v < r.hi)) return false;
  if ((r.flags & PR_NO_ZERO) && v == 0.0) return false;
  return true;
}

// Int readings of double fields.  Values outside the int range never go through an
// undefined conversion.
int trunc_to_int(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return static_cast<int>(d);
}

int read_time(double d) { return d < 0.0 ? -1 : trunc_to_int(d); }

int read_limit(double d) {
  if (!(d >= 0.0) || d >= 2147483648.0) return INT_MAX;
  return static_cast<int>(d);
}

int double_to_int_field(double d) { return trunc_to_int(d); }

}  // namespace

void par_env_blocks(KXenv env, ParamBlocks *b) {
  *b = ParamBlocks();
  b->level = PAR_LEVEL_ENV;
  if (!env) return;
  b->timeLimit = env->timeLimit;
  b->lp = env->lpOptions;
  b->mip = env->mipOptions;
  b->nlp = env->nlpOptions;
  b->gop = env->gopOptions;
  b->iis = env->iisOptions;
  b->corr = env->corrOptions;
}

const ParamDef *par_set_handler(const ParamBlocks *b, int id, int *err) {
  *err = KXERR_PARAMETER_CANNOT_BE_SET;
  const ParamDef *d = par_find(id);
  if (!d) return nullptr;
  if (d->access == PA_RESERVED && b->level == PAR_LEVEL_MODEL) {
    *err = KXERR_FEATURE_NOT_YET_SUPPORTED;
    return nullptr;
  }
  if (!has_value_at(d, b->level) || !field_address(b, d)) return nullptr;
  *err = 0;
  return d;
}

const ParamDef *par_get_handler(const ParamBlocks *b, int id, int *err) {
  *err = KXERR_INFORMATION_NOT_AVAILABLE;
  const ParamDef *d = par_find(id);
  if (!d) return nullptr;
  if (d->access == PA_RESERVED && b->level == PAR_LEVEL_MODEL) {
    *err = KXERR_FEATURE_NOT_YET_SUPPORTED;
    return nullptr;
  }
  if (d->access == PA_READ_ONLY) {
    *err = 0;
    return d;
  }
  if (!has_value_at(d, b->level) || !field_address(b, d)) return nullptr;
  *err = 0;
  return d;
}

int par_check_value(const ParamBlocks *b, const ParamDef *d, const void *value) {
  double v = d->size == 4 ? static_cast<double>(*static_cast<const int *>(value))
                          : *static_cast<const double *>(value);
  const ParamRange &r = b->level == PAR_LEVEL_ENV ? d->envRange : d->modelRange;
  if (in_range(r, v)) return 0;
  return (d->flags & PF_SENSE_ERROR) ? KXERR_INVALID_OBJECTIVE_SENSE
                                     : KXERR_PARAMETER_OUT_OF_RANGE;
}

int par_store_value(const ParamBlocks *b, const ParamDef *d, const void *value) {
  void *field = field_address(b, d);
  if (!field) return KXERR_PARAMETER_CANNOT_BE_SET;
  const bool isInt = d->size == 4;
  const int iv = isInt ? *static_cast<const int *>(value) : 0;
  const double dv = isInt ? static_cast<double>(iv) : *static_cast<const double *>(value);

  if (d->flags & PF_OFF_SWITCH) {
    // The switch of a value/flag pair: only switching off has an effect.
    if (dv == 0.0) {
      if (d->fieldType == PT_INT)
        *static_cast<int *>(field) = 0;
      else
        *static_cast<double *>(field) = 0.0;
    }
  } else if (d->fieldType == PT_INT) {
    int stored = isInt ? iv : double_to_int_field(dv);
    if ((d->flags & PF_NEG_TO_ZERO) && stored < 0) stored = 0;
    if ((d->flags & PF_NEG_TO_MINUS1) && stored < 0) stored = -1;
    *static_cast<int *>(field) = stored;
  } else {
    double stored = dv;
    if ((d->flags & PF_NEG_TO_ZERO) && stored < 0.0) stored = 0.0;
    if ((d->flags & PF_NEG_TO_MINUS1) && stored < 0.0) stored = -1.0;
    *static_cast<double *>(field) = stored;
  }

  if (d->flags & PF_SETS_FLAG) {
    // Setting a cutoff value switches its flag on.
    const ParamDef *flag = par_find(d->flagId);
    void *flagField = flag ? field_address(b, flag) : nullptr;
    if (flagField && flag->fieldType == PT_INT) *static_cast<int *>(flagField) = 1;
  }

  if ((d->flags & PF_INSTALL_BREAK) && dv == 1.0) env_install_break_handler();
  return 0;
}

int par_set_value(const ParamBlocks *b, int id, void *value) {
  if (!b || !value) return KXERR_ILLEGAL_NULL_POINTER;
  int err = 0;
  const ParamDef *d = par_set_handler(b, id, &err);
  if (!d) return err;
  err = par_check_value(b, d, value);
  if (err) return err;
  return par_store_value(b, d, value);
}

int par_get_value(const ParamBlocks *b, int id, void *out) {
  if (!b || !out) return KXERR_ILLEGAL_NULL_POINTER;
  int err = 0;
  const ParamDef *d = par_get_handler(b, id, &err);
  if (!d) return err;

  if (d->access == PA_READ_ONLY) {
    if (d->size == 4)
      *static_cast<int *>(out) = d->constant;
    else
      *static_cast<double *>(out) = d->constant;
    return 0;
  }

  if (d->flags & PF_NEEDS_FLAG) {
    const ParamDef *flag = par_find(d->flagId);
    const void *flagField = flag ? field_address(b, flag) : nullptr;
    if (!flagField || *static_cast<const int *>(flagField) == 0)
      return KXERR_INFORMATION_NOT_AVAILABLE;
  }

  const void *field = field_address(b, d);
  if (d->size == 4) {
    int v;
    if (d->fieldType == PT_INT) {
      v = *static_cast<const int *>(field);
      if ((d->flags & PF_ENV_NEG_INTMAX) && b->level == PAR_LEVEL_ENV && v < 0) v = INT_MAX;
    } else {
      double f = *static_cast<const double *>(field);
      switch (d->intView) {
        case PV_TIME: v = read_time(f); break;
        case PV_LIMIT: v = read_limit(f); break;
        default: v = trunc_to_int(f); break;
      }
    }
    *static_cast<int *>(out) = v;
  } else {
    double v;
    if (d->fieldType == PT_DOUBLE) {
      v = *static_cast<const double *>(field);
      if ((d->flags & PF_READ_NEG_MINUS1) && v < 0.0) v = -1.0;
    } else {
      v = static_cast<double>(*static_cast<const int *>(field));
    }
    *static_cast<double *>(out) = v;
  }
  return 0;
}

int par_is_int_param(int id) {
  const ParamDef *d = par_find(id);
  return d && d->size == 4 && d->access != PA_STOC ? 1 : 0;
}

int par_is_double_param(int id) {
  const ParamDef *d = par_find(id);
  return d && d->size == 8 && d->access != PA_STOC ? 1 : 0;
}

int par_is_forwarded(int id) {
  if (id < 0 || id >= 64) return 0;
  return static_cast<int>((kForwardMask >> id) & 1ULL);
}

double *par_lp_double_field(LpOptions *opts, int id) {
  const ParamDef *d = par_find(id);
  if (!opts || !d || d->home != PH_LP || d->fieldType != PT_DOUBLE) return nullptr;
  return reinterpret_cast<double *>(reinterpret_cast<char *>(opts) + d->offset);
}

int *par_lp_int_field(LpOptions *opts, int id) {
  const ParamDef *d = par_find(id);
  if (!opts || !d || d->home != PH_LP || d->fieldType != PT_INT) return nullptr;
  return reinterpret_cast<int *>(reinterpret_cast<char *>(opts) + d->offset);
}

// ---- Environment level ----------------------------------------------------------

KXAPI int KXsetEnvParameter(KXenv pEnv, int nParameter, void *pvValue) {
  if (!pEnv || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
  ParamBlocks blocks;
  par_env_blocks(pEnv, &blocks);
  return par_set_value(&blocks, nParameter, pvValue);
}

KXAPI int KXgetEnvParameter(KXenv pEnv, int nParameter, void *pvValue) {
  if (!pEnv || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
  ParamBlocks blocks;
  par_env_blocks(pEnv, &blocks);
  return par_get_value(&blocks, nParameter, pvValue);
}

KXAPI int KXsetEnvIntParameter(KXenv pEnv, int nParameter, int nValue) {
  if (!par_is_int_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXsetEnvParameter(pEnv, nParameter, &nValue);
}

KXAPI int KXsetEnvDouParameter(KXenv pEnv, int nParameter, double dValue) {
  if (!par_is_double_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXsetEnvParameter(pEnv, nParameter, &dValue);
}

KXAPI int KXgetEnvIntParameter(KXenv pEnv, int nParameter, int *pnValue) {
  if (!par_is_int_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXgetEnvParameter(pEnv, nParameter, pnValue);
}

KXAPI int KXgetEnvDouParameter(KXenv pEnv, int nParameter, double *pdValue) {
  if (!par_is_double_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXgetEnvParameter(pEnv, nParameter, pdValue);
}

// ---- Range queries --------------------------------------------------------------

KXAPI int KXgetIntParameterRange(void *pHandle, int nParameter, int *pnValMin, int *pnValMax) {
  if (pnValMin) *pnValMin = 0;
  if (pnValMax) *pnValMax = 0;
  if (!par_is_int_param(nParameter)) return 0;
  if (!pHandle) return KXERR_ILLEGAL_NULL_POINTER;
  const ParamDef *d = par_find(nParameter);
  if (!(d->flags & PF_INT_QUERY)) return KXERR_INTERNAL_ERROR;
  if (pnValMin) *pnValMin = static_cast<int>(d->queryLo);
  if (pnValMax) *pnValMax = static_cast<int>(d->queryHi);
  return 0;
}

KXAPI int KXgetDouParameterRange(void *pHandle, int nParameter, double *pdValMin,
                                 double *pdValMax) {
  if (!par_is_double_param(nParameter)) return 0;
  if (!pHandle) return KXERR_ILLEGAL_NULL_POINTER;
  const ParamDef *d = par_find(nParameter);
  if (!(d->flags & PF_DOU_QUERY)) return KXERR_INTERNAL_ERROR;
  if (pdValMin) *pdValMin = d->queryLo;
  if (pdValMax) *pdValMax = d->queryHi;
  return 0;
}
