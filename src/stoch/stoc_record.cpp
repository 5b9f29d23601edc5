// Creation, defaults and logging of a model's stochastic record.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_free.h"
#include "stoch/stoc_mem.h"

namespace {

// Steps shared by sp_stoc_create and sp_stoc_new: the zeroed record with its element
// registry and row slots, back pointers, defaults and its own generator.
int build_record(KXmodel model, StocData **out) {
  *out = nullptr;
  StocData *s = nullptr;
  if (sp_calloc(&s, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  // Both holders start zeroed, with no entries or rows yet. If either allocation fails,
  // sp_stoc_free can take the half-built record because it accepts null members.
  if (sp_calloc(&s->spars, 1) || sp_calloc(&s->spar_slots, 1)) {
    sp_stoc_free(&s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The structure and the tree point back to their record, since some services receive only one of
  // them; spc_apply_spar_core_values, for example, finds the parameter maps this way.
  s->stoc.back = s;
  s->tree.back = s;
  s->stoc.cur_scen = -1;
  s->stoc.cur_scen_prob = -1.0;
  // Must be set before the defaults below, which read several values from the model and refuse a
  // record without one.
  s->model = model;
  s->log_fn = sp_log_relay;
  s->log_data = model->pvLogData;
  s->block_name[0] = '\0';
  io_hash_clear(&s->spar_hash);
  io_hash_clear(&s->scen_hash);
  int rc = sp_stoc_default_options(s);
  if (!rc) rc = sp_stoc_default_bounds(s);
  if (!rc) {
    s->rg = KXcreateRG(model->pEnv, -1);
    if (!s->rg) rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    sp_stoc_free(&s);
    return rc;
  }
  *out = s;
  return 0;
}

}  // namespace

// Replaces whatever record the model has. The old one is released first, so a failed build does
// not bring it back. The new record is attached only once it is complete.
int sp_stoc_create(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (model->pStocData) KXfreeStocMemory(model);
  StocData *s = nullptr;
  const int rc = build_record(model, &s);
  if (rc) return rc;
  model->pStocData = s;
  return 0;
}

// Builds a record that is not attached to the model; the caller owns it and releases it with
// sp_stoc_free. On failure the result is null and the reason goes to *error, which may itself be
// null.
StocData *sp_stoc_new(KXmodel model, int *error) {
  int dummy = 0;
  int &rc = error ? *error : dummy;
  if (!model) {
    rc = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  StocData *s = nullptr;
  rc = build_record(model, &s);
  return s;
}

// Fills every option with its starting value, some of them taken from the model's general
// parameters. A failed parameter read returns at once with the later options unset, and
// build_record then discards the record.
int sp_stoc_default_options(StocData *s) {
  if (!s || !s->model) return KXERR_ILLEGAL_NULL_POINTER;
  s->tree.path_scen = -1;
  // Passing the format through "%s" copies its percent sign literally instead of expanding it.
  std::snprintf(s->node_fmt, sizeof s->node_fmt, "%s", "_ND%06d");
  std::snprintf(s->scen_fmt, sizeof s->scen_fmt, "%s", "_SC%06d");
  StocOptions &o = s->opt;
  o.topopt = 0;
  o.reopt = 0;
  o.method = -1;
  o.deteq_method = -1;
  o.deteq_type = -1;
  int rc = KXgetModelIntParameter(s->model, KX_IPARAM_STOC_DEBUG_MASK, &o.debug_level);
  if (rc) return rc;
  o.print_level = 2;
  o.lp_print_level = 0;
  o.mip_print_level = 0;
  o.iter_lim = -1;
  o.bucket_size = 2;
  o.max_numscens = 40000;
  o.share_begstage = -1;
  o.nodelp_prelevel = 0;
  o.nsample_stage = -1;
  o.nsample_spar = -1;
  o.rg_seed = 1031;
  o.calc_evpi = 1;
  o.samp_cont_only = 0;
  o.varcontrol_method = 1;
  o.correlation_type = 0;
  o.wsbas = -1;
  o.ald_inner_iter_lim = 1000;
  o.ald_outer_iter_lim = 200;
  o.core_order_by_stage = 1;
  o.map_mpi2lp = 0;
  o.nbd_stage_span = 1;
  o.autoaggr = 1;
  o.benchmark_scen = -2;
  o.add_mpi = 0;
  o.elim_fxvar = 1;
  o.sbd_numcandid = -1;
  o.sbd_objcutflag = 1;
  o.sbd_maxcuts = -1;
  rc = KXgetModelIntParameter(s->model, KX_IPARAM_USE_NAMEDATA, &o.namedata_level);
  if (rc) return rc;
  o.sbd_objcutval = -1e30;
  o.feastol = 1e-7;
  rc = KXgetModelDouParameter(s->model, KX_DPARAM_SOLVER_FEASTOL, &o.feastol);
  if (rc) return rc;
  o.reloptol = 1e-7;
  o.absoptol = 1e-7;
  o.time_lim = -1.0;
  o.nbd_tol = 1e-8;
  o.infbnd = 1e9;
  o.bigm = 1e7;
  o.ald_dual_steplen = 0.9;
  o.ald_primal_steplen = 0.5;
  o.ald_primal_feastol = 1e-4;
  o.ald_dual_feastol = 1e-4;
  return 0;
}

int sp_stoc_default_bounds(StocData *s) {
  if (!s || !s->model) return KXERR_ILLEGAL_NULL_POINTER;
  StocResults &r = s->results;
  r.ws_stop_scen = -5;
  // The objective values start at 1e30. ws_min starts above ws_max, so the untouched pair reads as
  // an empty range.
  r.obj = r.evmu = r.ws_obj = r.ev_obj = r.bench_obj = r.ws_min = 1e30;
  r.ws_max = -1e30;
  r.status = KX_STATUS_UNKNOWN;
  return 0;
}

// Default log function of a record. It ignores its last argument and takes the user data from the
// model at the time of the call, so a later change of the model's relay or data takes effect.
void sp_log_relay(StocData *s, const char *line, void *) {
  if (!s || !s->model || !line) return;
  KXmodel m = s->model;
  if (m->pfLogRelay) m->pfLogRelay(m, line, m->pvLogData);
}

// Formats a line and hands it to the log function when its level does not exceed print_level. With
// the default print_level of 2, lines of level 1 and 2 pass and level 3 is dropped. Lines longer
// than 1023 characters are cut. A suppressed line leaves s->msg unchanged.
void sp_log(StocData *s, int level, const char *fmt, ...) {
  if (!s || !s->log_fn || (s->flags & SP_F_QUIET) || s->opt.print_level < level) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // The record keeps the line as far as it fits.
  const std::size_t kept = std::min(std::strlen(buf), sizeof s->msg - 1);
  std::memcpy(s->msg, buf, kept);
  s->msg[kept] = '\0';
  s->log_fn(s, buf, s->log_data);
}

void sp_free_stoc_hashes(KXmodel model) {
  if (!model) return;
  // The stage table belongs to the model, so it is released even when there is no record.
  opt_release_name_table(&model->stageHash, &model->nStageHashBuilt);
  if (!model->pStocData) return;
  StocData *s = model->pStocData;
  opt_release_name_table(&s->scen_hash, &s->scen_hash_used);
  opt_release_name_table(&s->spar_hash, &s->spar_hash_used);
}

void sp_free_model_record(KXmodel model) {
  if (!model) return;
  // The hashes go first because the stage table hangs on the model, where sp_stoc_free does not
  // reach it.
  sp_free_stoc_hashes(model);
  if (model->pStocData) sp_stoc_free(&model->pStocData);
  model->nStocParTextLen = 0;
}

KXAPI void KXfreeStocHashMemory(KXmodel pModel) {
  (void)run_model_change(pModel, [&] {
    sp_free_stoc_hashes(pModel);
    return 0;
  });
}

KXAPI int KXfreeStocMemory(KXmodel pModel) {
  return run_model_change(pModel, [&] {
    sp_free_model_record(pModel);
    return 0;
  });
}

// Copies a loaded name only; it makes up no default. Names lie in one text block, each starting at
// its offset, and the caller's buffer must hold the name and its terminator.
int sp_loaded_spar_name(KXmodel model, int index, char *buffer) {
  if (!model || !buffer) return KXERR_ILLEGAL_NULL_POINTER;
  const StocData *s = model->pStocData;
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  const NameList &n = s->spar_names;
  if (!n.text || !n.offsets || index < 0 || index >= n.count) return KXERR_INFORMATION_NOT_AVAILABLE;
  std::strcpy(buffer, n.text + n.offsets[index]);
  return 0;
}
