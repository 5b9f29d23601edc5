// The MIP driver's report lines: size banners, presolve outcome lines, the result
// report, the statistics block and the error line.  Every line is formatted into the
// driver's buffer and handed to the model's log function when the MIP print level is
// above 0.
#include "mip/mip_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "model/model.h"
#include "model/solution.h"

// Callers need no test for a missing model, log function or buffer: the line is then dropped. The
// text stays in r.buf only until the next line overwrites it, so r.buf must not be passed as a %s
// argument, since vsnprintf forbids overlapping source and target.
void mip_log(const MipReport &r, const char *fmt, ...) {
  if (r.printLevel <= 0 || !r.model || !r.model->pfLogRelay || !r.buf) return;
  va_list ap;
  va_start(ap, fmt);
  // A line longer than 254 characters is cut to fit with its terminator, and then loses its
  // closing newline.
  std::vsnprintf(r.buf, 255, fmt, ap);
  va_end(ap);
  r.model->pfLogRelay(r.model, r.buf, r.model->pvLogData);
}

namespace {

// The zero defaults matter: a null model, or a count the query does not write, shows as 0 in the
// banner.
struct Sizes {
  int cols = 0, rows = 0, cones = 0, nnz = 0, qnz = 0, conenz = 0, nlnz = 0, nlobj = 0;
};

Sizes sizes_of(KXmodel m) {
  Sizes s;
  if (m)
    (void)KXgetDimensions(m, &s.cols, &s.rows, &s.cones, &s.nnz, &s.qnz, &s.conenz, &s.nlnz,
                          &s.nlobj, nullptr, nullptr, nullptr);
  return s;
}

}  // namespace

void mip_report_size(const MipReport &r, KXmodel m, int nInt, bool reduced) {
  const Sizes s = sizes_of(m);
  // Quadratic and nonlinear entries share one figure: 4, 3 and 1 give an nlpnz of 8. Cones are
  // tested first below, so a model with cones gets the cone banner and this sum is not shown.
  const int nl = s.qnz + s.nlnz + s.nlobj;
  if (!reduced) {
    if (s.cones > 0)
      mip_log(r, "\nOri. size (m, n, c, nz,  nip): %6d, %6d, , %6u, %8d,  %6u\n", s.rows, s.cols,
              static_cast<unsigned>(s.cones), s.nnz, static_cast<unsigned>(nInt));
    else if (nl > 0)
      mip_log(r, "\nOri. size (m, n, nz, nlpnz,  nip): %6d, %6d, %8d, %6d,  %6u\n", s.rows, s.cols,
              s.nnz, nl, static_cast<unsigned>(nInt));
    else
      mip_log(r, "\nOri. size (m, n, nz,  nip): %6d, %6d, %8d,  %6u\n", s.rows, s.cols, s.nnz,
              static_cast<unsigned>(nInt));
    return;
  }
  if (s.cones > 0)
    mip_log(r, "New  size (m, n, c, nz,  nip): %6u, %6u, %6u, %8u,  %6d\n",
            static_cast<unsigned>(s.rows), static_cast<unsigned>(s.cols),
            static_cast<unsigned>(s.cones), static_cast<unsigned>(s.nnz), nInt);
  else if (nl > 0)
    mip_log(r, "\nNew. size (m, n, nz, nlpnz,  nip): %6d, %6d, %8d, %6d,  %6u\n", s.rows, s.cols,
            s.nnz, nl, static_cast<unsigned>(nInt));
  else
    mip_log(r, "New  size (m, n, nz,  nip): %6u, %6u, %8u,  %6d\n", static_cast<unsigned>(s.rows),
            static_cast<unsigned>(s.cols), static_cast<unsigned>(s.nnz), nInt);
}

// best_bound is held in the minimisation sense and incumbent_obj in the model's own, so only the
// bound is multiplied by s. The print multiplier applies to the printed objective and bound, not
// to the gaps.
void mip_report_result(const MipReport &r, const BnbContext *ctx, KXmodel w, int nInt) {
  const double mul = w->dObjPrintMul, s = ctx->lpdata.objSign;
  const int st = ctx->bnb_status;
  // Without integer columns just these two outcomes get a line; other statuses stay silent.
  if (nInt == 0) {
    if (st == 1) mip_log(r, "\nThe Problem is unbounded.\n");
    else if (st == 2) mip_log(r, "\nThe Problem is infeasible.\n");
    return;
  }
  const MipSolution *ms = w->pMipSolution;
  const bool localOpt = ms && ms->nLocalOpt;
  const double bound = ctx->best_bound * s;
  const char *inf = s > 0.0 ? "-Infinity" : "Infinity";
  // One test serves both senses because the bound is still in the minimisation sense here; a
  // maximisation shows the missing bound as plus Infinity.
  const bool noBound = ctx->best_bound <= -1e30;
  // Statuses 3, 4 and 5 leave the switch and go on to the bound and gap lines; the others return
  // from within it. The value lines end without a newline because the bound line starts with one.
  switch (st) {
    case 5:
      mip_log(r, "\nSolved the MIP to approximate optimality.\n");
      mip_log(r, "Optimum value= %f", ctx->incumbent_obj * mul);
      break;
    case 4:
      if (localOpt && ms->dRelaxBound < 1e30)
        mip_log(r, "\nSolved the MIP to local optimality with relax bound=%2.1e \n", ms->dRelaxBound);
      else if (localOpt)
        mip_log(r, "\nSolved the MIP to local optimality.\n");
      else
        mip_log(r, "\nSolved the MIP to optimality.\n");
      mip_log(r, "Optimum value= %f", ctx->incumbent_obj * mul);
      break;
    case 3: mip_log(r, "\nBest IP = %f", ctx->incumbent_obj * mul); break;
    case 2: mip_log(r, "\nThe MIP is infeasible.\n"); return;
    case 1: mip_log(r, "\nRoot node LP is unbounded. MIP is likely unbounded.\n"); return;
    case 0:
      if (ctx->solver_type == 2) return;
      mip_log(r, "\nCould not solve the problem to completion. ");
      if (s > 0.0 && ctx->incumbent_obj < 1e30) mip_log(r, "\nBest IP = %f", ctx->incumbent_obj * mul);
      if (noBound) mip_log(r, "\nGlobal bound = %s\n", inf);
      else mip_log(r, "\nGlobal bound = %f\n", bound * mul);
      return;
    default: return;
  }
  // Without a bound a gap would only measure the 1e30 placeholder, so the report ends here.
  if (noBound) {
    mip_log(r, "\nGlobal bound = %s\n", inf);
    return;
  }
  mip_log(r, "\nGlobal bound = %f", bound * mul);
  // Maximising with best_bound -105 and incumbent 100: s is -1, the bound becomes 105 and the gap
  // 5. The relative gap is 5 / max(1, 100, 105), printed as 4.76e-02; the 1 keeps the divisor from
  // zero when both values are 0.
  const double d = std::fabs(s * ctx->best_bound - ctx->incumbent_obj);
  mip_log(r, "\nRel. MIP gap = %.2e",
          d / std::max({1.0, std::fabs(ctx->incumbent_obj), std::fabs(ctx->best_bound)}));
  mip_log(r, "\nAbs. MIP gap = %f\n", d);
}

// Two levels gate this block: the context's here and the report's own in mip_log.
void mip_report_statistics(const MipReport &r, const BnbContext *ctx, KXmodel m) {
  if (ctx->print_level <= 0) return;
  mip_log(r, "\nNumber of Branch's solved : %d \n", ctx->branch_count);
  if (ctx->is_nonlinear) mip_log(r, "Number of NLPs solved     : %d\n", ctx->lp_count);
  else mip_log(r, "Number of LPs solved      : %d\n", ctx->lp_count);
  // The iteration counters are printed with %g, which keeps six significant digits: 1234567
  // appears as 1.23457e+06.
  mip_log(r, "Number of simplex iter    : %g\n", ctx->sim_iters);
  mip_log(r, "Number of ipm     iter    : %g\n", ctx->bar_iters);
  // A model with an evaluation callback gets this line even at zero iterations.
  if (m->pfFuncEval || ctx->nlp_iters != 0.0)
    mip_log(r, "Number of nlp     iter    : %g\n", ctx->nlp_iters);
  if (ctx->cutoffPruneCount != 0)
    mip_log(r, "Number of nodes cutoff of cutoff obj: %d\n", ctx->cutoffPruneCount);
  const MipSolution *s = m->pMipSolution;
  // The driver must store tsTotTime before calling this, or an old time is shown. 1234
  // centiseconds print as 12.34.
  const double secs = s ? tim_centiseconds(s->tsTotTime) / 100.0 : 0.0;
  mip_log(r, "Total time(seconds) used in BB : %.2f\n", secs);
}

// The driver calls this at the end of a solve with err possibly 0, which prints nothing. It passes
// a null ctx when branch and bound did not run, hence the null tests below.
void mip_report_error(const MipReport &r, KXmodel m, int err, const BnbContext *ctx) {
  if (err == 0) return;
  // A separate array, because mip_log formats into r.buf and the message is one of its arguments.
  char text[255] = {0};
  (void)KXgetErrorMessage(m->pEnv, err, text);
  text[254] = '\0';
  mip_log(r, "\nError %d: %s\n", err, text);
  if (err == KXERR_TIME_LIMIT_REACHED && ctx && ctx->trace_index == 2)
    mip_log(r, "Stopped due to time limit from last MIP sol.\n");
  // The driver has put the caller's options back by now, so nSolverType is the caller's setting,
  // not one changed during the solve.
  if (err == KXERR_INTERNAL_ERROR &&
      (!ctx || (m->pMipOptions && m->pMipOptions->nSolverType == 2))) {
    mip_log(r, "Enumeration solver error. \n");
    mip_log(r, "\n");
  }
}
