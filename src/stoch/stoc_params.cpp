// Stochastic options by identifier: the range checks of each option, and the typed
// entry points.  The general parameter functions route the stochastic identifiers here.
#include <cmath>
#include <initializer_list>
#include <cstring>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// A generated name format: printable text with exactly one integer conversion (flags,
// width and precision allowed, no length modifier) and "%%" escapes otherwise.
bool is_name_format(const char *f) {
  // strnlen stops after 255 bytes, so text with no terminator in that span is refused without
  // reading further. The longest accepted format has 254 characters.
  const size_t n = strnlen(f, 255);
  if (n >= 255) return false;
  int conversions = 0;
  for (size_t i = 0; i < n; ++i) {
    if (f[i] != '%') continue;
    ++i;
    // An escaped percent sign prints itself and takes no argument, so it does not count as a
    // conversion.
    if (i < n && f[i] == '%') continue;
    while (i < n && std::strchr("-+ #0", f[i])) ++i;
    while (i < n && f[i] >= '0' && f[i] <= '9') ++i;
    if (i < n && f[i] == '.') {
      ++i;
      while (i < n && f[i] >= '0' && f[i] <= '9') ++i;
    }
    // Running out of text here means a lone percent sign or an unfinished conversion. A length
    // modifier or a star also lands here: "%ld" stops at 'l' and is refused, while "_ND%06d" skips
    // the flag 0 and the width 6 and arrives at 'd'.
    if (i >= n || !std::strchr("diuxXo", f[i])) return false;
    ++conversions;
  }
  // The generator supplies one integer, so "NODE" with no conversion and "%d_%d" with two are both
  // refused.
  return conversions == 1;
}

// Maps an identifier to the address of its integer option, so that setting and reading share one
// table. Null means that the identifier is not a stored integer option, and the caller then tries
// dou_field. A new option needs a case here, a range in int_ok and a place in sp_is_int_param;
// without the range every value is refused.
int *int_field(StocData *s, int id) {
  StocOptions &o = s->opt;
  switch (id) {
    case 600: return &o.nsample_spar;
    case 601: return &o.nsample_stage;
    case 602: return &o.rg_seed;
    case 603: return &o.method;
    case 604: return &o.reopt;
    case 605: return &o.topopt;
    case 606: return &o.iter_lim;
    case 607: return &o.print_level;
    case 608: return &o.deteq_type;
    case 609: return &o.calc_evpi;
    case 610: return &o.debug_level;
    case 611: return &o.samp_cont_only;
    case 612: return &o.bucket_size;
    case 613: return &o.max_numscens;
    case 614: return &o.share_begstage;
    case 615: return &o.nodelp_prelevel;
    case 620: return &o.varcontrol_method;
    case 621: return &o.correlation_type;
    case 622: return &o.wsbas;
    case 623: return &o.ald_outer_iter_lim;
    case 624: return &o.ald_inner_iter_lim;
    case 629: return &o.core_order_by_stage;
    case 632: return &o.map_mpi2lp;
    case 633: return &o.autoaggr;
    case 634: return &o.benchmark_scen;
    case 636: return &o.add_mpi;
    case 637: return &o.elim_fxvar;
    case 639: return &o.sbd_objcutflag;
    case 640: return &o.sbd_numcandid;
    // Two identifiers share one field. They differ in their checks: int_ok wants 642 to be zero or
    // more and takes any value for 43.
    case 642: case 43: return &o.namedata_level;
    case 643: return &o.sbd_maxcuts;
    default: return nullptr;
  }
}

// Counterpart of int_field for the double options. The two tables share no identifier, so the
// order in which the callers try them does not change the result.
double *dou_field(StocData *s, int id) {
  StocOptions &o = s->opt;
  switch (id) {
    case 616: return &o.time_lim;
    case 617: return &o.reloptol;
    case 618: return &o.absoptol;
    case 625: return &o.ald_dual_feastol;
    case 626: return &o.ald_primal_feastol;
    case 627: return &o.ald_dual_steplen;
    case 628: return &o.ald_primal_steplen;
    case 635: return &o.infbnd;
    case 638: return &o.sbd_objcutval;
    case 641: return &o.bigm;
    default: return nullptr;
  }
}

// Decides whether v may be stored under the identifier. The record is needed just for 614, whose
// upper limit depends on the number of stages.
bool int_ok(const StocData *s, int id, int v) {
  auto one_of = [v](std::initializer_list<int> l) {
    for (int x : l)
      if (x == v) return true;
    return false;
  };
  switch (id) {
    case 600: case 601: return v == -1 || v >= 1;
    case 602: case 623: case 624: return v >= 1;
    case 603: case 620: return v >= -1 && v <= 3;
    case 604: return v >= 0 && v <= 4;
    case 605: return one_of({0, 1, 2, 3, 4, 6, 7});
    case 606: case 613: case 640: case 643: return v == -1 || v >= 0;
    // The accepted values have a gap: 4 and 6 pass, 5 does not.
    case 607: case 609: case 610: case 612: case 615: case 642: return v >= 0;
    case 608: case 611: case 629: case 632: case 633: case 636: case 637: case 639: return v == 0 || v == 1;
    // With nstages = 4 the accepted values are -1, 1, 2 and 3. With a single stage the range is
    // empty and -1 alone remains.
    case 614: return v == -1 || (v >= 1 && v <= s->stoc.nstages - 1);
    case 621: return v >= 0 && v <= 2;
    case 622: return v >= -1 && v <= 2;
    case 634: return v >= -5 && v <= -1;
    case 43: return true;
    default: return false;
  }
}

// Range checks of the double options. A NaN fails every comparison here and is therefore refused
// for each identifier.
bool dou_ok(int id, double v) {
  switch (id) {
    // Apart from the exact value -1.0 no negative limit is accepted, so -0.5 is refused.
    case 616: return v == -1.0 || v >= 0.0;
    case 617: return v > 0.0 && v < 1.0;
    case 618: case 625: case 626: case 627: case 628: case 635: return v >= 0.0;
    case 638: return std::fabs(v) < 1e30;
    case 641: return v >= 1.0 && v < 1e30;
    default: return false;
  }
}

// The record of the model, created when missing.
int model_record(KXmodel model, StocData **out) {
  if (!model->pStocData) {
    // sp_stoc_create attaches the finished record to the model itself, so after a zero return
    // pStocData can be handed out directly.
    const int rc = sp_stoc_create(model);
    if (rc) return rc;
  }
  *out = model->pStocData;
  return 0;
}

}  // namespace

// Tells the typed entry points which identifiers carry an integer. It is wider than int_field: 619
// counts as an integer parameter but has no field behind it, so setting it ends in the
// out-of-range code.
int sp_is_int_param(int id) {
  if (id == 43) return 1;
  if (id >= 600 && id <= 615) return 1;
  if (id >= 619 && id <= 624) return 1;
  switch (id) {
    case 629: case 632: case 633: case 634: case 636: case 637:
    case 639: case 640: case 642: case 643:
      return 1;
    default:
      return 0;
  }
}

// Lists the same identifiers as dou_field, and the two have to stay in step.
int sp_is_dou_param(int id) {
  if (id >= 616 && id <= 618) return 1;
  if (id >= 625 && id <= 628) return 1;
  return id == 635 || id == 638 || id == 641 ? 1 : 0;
}

// Stores one option in the given record. The identifier alone decides how value is read: as text
// for 630 and 631, else as an int or a double, so the caller must point at the matching type. The
// check comes before the write, and a refused value leaves the old one in place.
int sp_set_stoc_param(StocData *s, int id, const void *value) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  if (!value) return KXERR_ILLEGAL_NULL_POINTER;
  if (id == 630 || id == 631) {
    // The text becomes the printf format of generated node or scenario names.
    const char *f = static_cast<const char *>(value);
    // Checked before the copy because the stored text later serves as a printf format with one
    // integer argument; another conversion would read an argument that is not there.
    if (!is_name_format(f)) return KXERR_PARAMETER_OUT_OF_RANGE;
    std::strcpy(id == 630 ? s->node_fmt : s->scen_fmt, f);
    return 0;
  }
  if (int *f = int_field(s, id)) {
    const int v = *static_cast<const int *>(value);
    if (!int_ok(s, id, v)) return KXERR_PARAMETER_OUT_OF_RANGE;
    *f = v;
    return 0;
  }
  if (double *f = dou_field(s, id)) {
    const double v = *static_cast<const double *>(value);
    if (!dou_ok(id, v)) return KXERR_PARAMETER_OUT_OF_RANGE;
    *f = v;
    return 0;
  }
  return KXERR_PARAMETER_OUT_OF_RANGE;
}

// Reads one option back through the same tables as the setter. For 630 and 631 the caller's buffer
// must have room for the whole format and its terminator, since no size is passed.
int sp_get_stoc_param(const StocData *s, int id, void *value) {
  if (!s || !value) return KXERR_ILLEGAL_NULL_POINTER;
  // The field tables return writable addresses and so take a non-const record. The record is only
  // read through them here.
  StocData *w = const_cast<StocData *>(s);
  if (id == 630 || id == 631) {
    std::strcpy(static_cast<char *>(value), id == 630 ? s->node_fmt : s->scen_fmt);
    return 0;
  }
  if (const int *f = int_field(w, id)) {
    *static_cast<int *>(value) = *f;
    return 0;
  }
  if (const double *f = dou_field(w, id)) {
    *static_cast<double *>(value) = *f;
    return 0;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

// Integer-only access to a given record, without going through a model. 619 is turned away by name
// because sp_is_int_param accepts it; reading it would otherwise return the not-available code
// instead of out of range.
int sp_set_int_option(StocData *s, int id, int value) {
  if (!sp_is_int_param(id) || id == 619) return KXERR_PARAMETER_OUT_OF_RANGE;
  return sp_set_stoc_param(s, id, &value);
}

int sp_get_int_option(const StocData *s, int id, int *value) {
  if (!sp_is_int_param(id) || id == 619) return KXERR_PARAMETER_OUT_OF_RANGE;
  return sp_get_stoc_param(s, id, value);
}

KXAPI int KXsetModelStocParameter(KXmodel pModel, int nParameter, void *pvValue) {
  return run_guarded([&] {
    if (!pModel || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
    StocData *s = nullptr;
    const int rc = model_record(pModel, &s);
    if (rc) return rc;
    return sp_set_stoc_param(s, nParameter, pvValue);
  });
}

// Reading also creates a missing record, so a model without stochastic data answers with the
// default options.
KXAPI int KXgetModelStocParameter(KXmodel pModel, int nParameter, void *pvValue) {
  return run_guarded([&] {
    if (!pModel || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
    StocData *s = nullptr;
    const int rc = model_record(pModel, &s);
    if (rc) return rc;
    return sp_get_stoc_param(s, nParameter, pvValue);
  });
}

// The type check comes before model_record, so an identifier of the wrong type does not create a
// record as a side effect.
KXAPI int KXsetModelStocIntParameter(KXmodel pModel, int nParameter, int nValue) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!sp_is_int_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
    StocData *s = nullptr;
    int rc = model_record(pModel, &s);
    if (!rc) rc = sp_set_stoc_param(s, nParameter, &nValue);
    // An existing sampled copy holds its own options and gets the same value, but only after the
    // model's own record has accepted it.
    if (!rc && s->sampled) rc = sp_set_stoc_param(s->sampled, nParameter, &nValue);
    return rc;
  });
}

KXAPI int KXgetModelStocIntParameter(KXmodel pModel, int nParameter, int *pnValue) {
  return run_guarded([&] {
    if (!pModel || !pnValue) return KXERR_ILLEGAL_NULL_POINTER;
    if (!sp_is_int_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
    StocData *s = nullptr;
    const int rc = model_record(pModel, &s);
    if (rc) return rc;
    return sp_get_stoc_param(s, nParameter, pnValue);
  });
}

// Unlike the integer setter, this one writes to the model's own record and leaves a sampled copy's
// options as they are.
KXAPI int KXsetModelStocDouParameter(KXmodel pModel, int nParameter, double dValue) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!sp_is_dou_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
    StocData *s = nullptr;
    const int rc = model_record(pModel, &s);
    if (rc) return rc;
    return sp_set_stoc_param(s, nParameter, &dValue);
  });
}

KXAPI int KXgetModelStocDouParameter(KXmodel pModel, int nParameter, double *pdValue) {
  return run_guarded([&] {
    if (!pModel || !pdValue) return KXERR_ILLEGAL_NULL_POINTER;
    if (!sp_is_dou_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
    StocData *s = nullptr;
    const int rc = model_record(pModel, &s);
    if (rc) return rc;
    return sp_get_stoc_param(s, nParameter, pdValue);
  });
}
