// The progress log of the MIP solve: every call publishes the search counters and the
// best bound into the MIP records, polls the callback dispatcher (a stop it answers is
// kept for the next stop test of the search), and at a positive print level sends one
// line of the progress table, with the header before the first line and then every 25
// calls, to the working model's log callback.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/tree/mip_counters.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

// The counters are unsigned: a '+' flag would change nothing in their columns, so the
// formats leave it out.
namespace {

const char *kHeaderLp =
    "\n\n#BRANCHs  #NODEs    #LPs    BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n";
const char *kHeaderNlp =
    "\n\n#BRANCHs  #NODEs    #NLPs   BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n";
const char *kHeader2 = "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n";

// The tag of a new-solution line by its solution source.
const char *source_tag(int tag, bool dash) {
  switch (tag) {
    case 2: return dash ? "(*K-)" : "(*K)";
    case 3: return dash ? "(*SB-)" : "(*SB)";
    case 4: return dash ? "(*SRH-)" : "(*SRH)";
    case 5: return dash ? "(*T-)" : "(*T)";
    case 6: return dash ? "(*C-)" : "(*C)";
    case 7: return dash ? "(*AH-)" : "(*AH)";
    case 8: return dash ? "(*AB-)" : "(*AB)";
    case 9: return dash ? "(*SE-)" : "(*SE)";
    case 10: return dash ? "(*SBB-)" : "(*SBB)";
    case 11: return dash ? "(*AHI-)" : "(*AHI)";
    case 12: return dash ? "(*FP-)" : "(*FP)";
    default: return dash ? "(*-)" : "(*)";
  }
}

const char *code_text(int tag, bool dash) {
  if (tag == 20) return dash ? "(CAT-)" : "(CAT)";
  return dash ? "(-)" : "";
}

void publish(BnbContext *ctx, MipSolution *s, double timeToStop) {
  s->dTimeToStop = timeToStop;
  bnb_publish_progress(ctx, s);
}

// lineKind -1 is the heuristic line of bnb_log_incumbent_line (kind 2 there, without a
// tag); hasTag says whether tag selects the code text.
int log_progress(BnbContext *ctx, int lineKind, double timeLimit, int tag, bool incumbentLine) {
  KXmodel w = ctx->work_model;
  if (!w || !w->pMipSolution) return 0;
  if (!ctx->is_submip && ctx->ipdata.nIntCols == 0) return 0;
  if (incumbentLine) lineKind = ctx->solve_mode == 0 ? 2 : 0;
  if (ctx->solve_mode != 0) lineKind = 0;
  const double s = ctx->lpdata.objSign;
  double B = ctx->best_bound;
  bool dash = false;
  if (ctx->submip_mode == 1) {
    B = ctx->parent_bound;
    dash = true;
  } else if (ctx->submip_mode > 1) {
    B = std::fmax(ctx->best_bound, ctx->parent_bound);
  }
  double g1 = 1e30, g2 = -1.0;
  (void)bnb_current_gap(ctx, &g1, &g2);
  MipSolution *ws = w->pMipSolution;
  publish(ctx, ws, g2);
  KXmodel c = ctx->caller_model;
  MipSolution *cs = c ? c->pMipSolution : nullptr;
  if (cs) {
    publish(ctx, cs, g2);
    cs->tsOptTime = ws->tsOptTime;
  }
  // The header before the first line and then every 25 calls.
  if (ws->nLogLineCount % 25 == 0 && ctx->print_level > 0 && w->pfLogRelay) {
    w->pfLogRelay(w, ctx->lpdata.nonlinearMarked ? kHeaderNlp : kHeaderLp, w->pvLogData);
    w->pfLogRelay(w, kHeader2, w->pvLogData);
  }
  if (ctx->submip_mode == 0) ws->dBestBound = s * bnb_reported_bound(ctx, B);
  else if (ctx->submip_mode > 1) ws->dBestBound = s * B;
  if (cs && (!ctx->is_submip || ctx->submip_mode > 1)) cs->dBestBound = ws->dBestBound;
  // The dispatcher's answer is kept so that the search stops at its next test.
  ws->nNewIpSol = 4;
  const int a = env_callback_dispatch(w, ctx->start_stamp, incumbentLine ? -1.0 : timeLimit, KX_LOC_MIP, 0);
  ws->nNewIpSol = 0;
  if (a > 0) bnb_keep_stop(ctx, KXERR_TIME_LIMIT_REACHED);
  else if (a < 0) bnb_keep_stop(ctx, KXERR_USER_INTERRUPT);
  ws->nLogLineCount += 1;
  if (ctx->print_level < 1 || !w->pfLogRelay) return 0;

  double scale = 1.0;
  if (KXgetModelDouParameter(w, KX_DPARAM_OBJPRINTMUL, &scale) != 0) scale = 1.0;
  const double elapsed = tim_centiseconds(tim_diff(tim_now(), ws->tsStart)) / 100.0;
  const double optime = tim_centiseconds(ws->tsOptTime) / 100.0;
  const double bound = s * B * scale;
  bool incumbent = ctx->solve_mode > 1;
  if (ctx->solve_mode == 0)
    incumbent = ctx->bnb_status == 3 || ctx->bnb_status == 4 || ctx->bnb_status == 5 || ctx->use_cutoff > 1;
  double I = 0.0;
  if (ctx->solve_mode > 1) I = ctx->external_obj;
  else if (ctx->use_cutoff > 1) I = s * std::fmin(s * ctx->incumbent_obj, s * ctx->cutoff_value);
  else I = ctx->incumbent_obj;
  const double shown = I * scale;
  char stop[48] = "";
  if (g2 >= 0.0) std::snprintf(stop, sizeof stop, "(%.2fopt)", g2);
  const unsigned br = static_cast<unsigned>(ctx->branch_count);
  const unsigned act = static_cast<unsigned>(ctx->open_nodes + ctx->parent_open_nodes);
  const unsigned lps = static_cast<unsigned>(ctx->lp_count);
  const unsigned pass = static_cast<unsigned>(ws->nCutPassCount);
  const unsigned cuts = static_cast<unsigned>(ctx->cut_line_count);
  const double hv = ctx->heur_line_value;
  const bool cutLine = ctx->cut_line_active != 0 && !dash, heurLine = ctx->heurLineActive != 0;
  char line[320];
  if (!incumbent) {
    const char *code = incumbentLine ? (dash ? "(-)" : "") : code_text(tag, dash);
    if (cutLine)
      std::snprintf(line, sizeof line, "\nC(%4u) (%6u) %8u  % e                         %.2f  %.2f %s", pass,
                    cuts, lps, bound, elapsed, optime, code);
    else if (heurLine)
      std::snprintf(line, sizeof line, "\n                 %8u    (%2.1e)                           %.2f  %.2f %s",
                    lps, hv, elapsed, optime, code);
    else
      std::snprintf(line, sizeof line, "\n %8u %6u %8u  % e                         %.2f  %.2f %s", br, act,
                    lps, bound, elapsed, optime, code);
  } else if ((lineKind == 1 || lineKind == 2) && (ctx->use_cutoff < 2 || I == ctx->incumbent_obj)) {
    const char *t = lineKind == 2 ? (dash ? "(*H-)" : "(*H) ") : source_tag(tag, dash);
    if (heurLine)
      std::snprintf(line, sizeof line, "\n                 %8u    (%2.1e)    % e %2.1e  %.2f  %s %s", lps, hv,
                    shown, g1, elapsed, t, stop);
    else
      std::snprintf(line, sizeof line, "\n %8u %6u %8u  % e  % e %2.1e  %.2f  %s %s", br, act, lps, bound,
                    shown, g1, elapsed, t, stop);
  } else {
    const char *code = incumbentLine ? (dash ? "(-)" : "") : code_text(tag, dash);
    if (cutLine)
      std::snprintf(line, sizeof line, "\nC(%4u) (%6u) %8u  % e  % e %2.1e  %.2f  %.2f %s %s", pass, cuts,
                    lps, bound, shown, g1, elapsed, optime, code, stop);
    else if (heurLine)
      std::snprintf(line, sizeof line, "\n                 %8u    (%2.1e)    % e %2.1e  %.2f  %.2f %s %s", lps,
                    hv, shown, g1, elapsed, optime, code, stop);
    else
      std::snprintf(line, sizeof line, "\n %8u %6u %8u  % e  % e %2.1e  %.2f  %.2f %s %s", br, act, lps,
                    bound, shown, g1, elapsed, optime, code, stop);
  }
  w->pfLogRelay(w, line, w->pvLogData);
  return 0;
}

}  // namespace

int bnb_log_progress(BnbContext *ctx, int lineKind, double timeLimit, int tag) {
  return log_progress(ctx, lineKind, timeLimit, tag, false);
}

int bnb_log_incumbent_line(BnbContext *ctx) {
  if (ctx->bnb_status != 3) return 0;
  return log_progress(ctx, 2, -1.0, 0, true);
}

int bnb_log_header(BnbContext *ctx) { return bnb_log_progress(ctx, 0, -1.0, 0); }
