// The row separation chain: one separator, chosen by mode, on a row that the dispatcher
// has shifted to nonnegative variables; its cut is tagged, scored, strengthened when it
// is violated enough, and offered to the candidate record.
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow_violation.h"
#include "mip/sep/mir.h"
#include "mip/sep/row_sep.h"
#include "mip/sep/sep_pending.h"

namespace {

// The normalised violation of modes 2 to 5: per unit of the largest coefficient that
// can move against the cut, slack terms weighed by their row's largest coefficient once
// there are two of them.
double normalised_violation(const BnbContext *ctx, int length, const int *indices, const double *c, double rhs,
                            int sigma, const double *x, const double *slack, const double *lb, const double *ranges,
                            int n) {
  const int nc = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  // Starting d at -rhs makes it activity minus right-hand side after the loop. S and T start at
  // 1e-6, so if no coefficient qualifies the division below is skipped rather than dividing by
  // almost nothing.
  double d = -rhs, S = 1e-6, T = 1e-6;
  int t = 0;
  for (int k = 0; k < length; ++k) {
    if (!(std::fabs(c[k]) > 1e-10)) continue;
    const int j = indices[k];
    // With n negative the slack entries are numbered from nCols, otherwise from n.
    const bool column = n < 0 || j < n;
    double y, u;
    if (column && j < nc) {
      y = x[j] - lb[j];
      // ranges runs parallel to the row's positions k, whereas x and lb are indexed by column j.
      u = ranges[k];
    } else {
      const int r = j - (n < 0 ? nc : n);
      y = slack ? std::fabs(slack[r]) : 0.0;
      u = 1e30;
      // Slack numbers from m upwards belong to pool cuts, so the pool index is r - m. Without
      // row_max_abs a model row weighs 1.
      const double scale = r >= m ? pool_get_max_coef(ctx->work_model, r - m) : ctx->row_max_abs ? ctx->row_max_abs[r] : 1.0;
      T = std::fmax(T, scale * std::fabs(c[k]));
      ++t;
    }
    d += c[k] * y;
    // Only a coefficient whose variable still has room to reduce the violation counts. For a <=
    // cut (sigma 1) with c = 3 and y = 0 the variable cannot go lower, so the 3 does not enter S.
    if ((c[k] * sigma > 0.0 && y > 0.0) || (c[k] * sigma < 0.0 && y < u)) S = std::fmax(S, std::fabs(c[k]));
  }
  if (t > 1) S = std::fmax(S, T);
  if (S > 1e-6) d /= S;
  // For sigma -1 the sign is turned, so a positive result means violated for both senses: a >= cut
  // with right-hand side 4, activity 3 and S = 1 has d = -1 and returns 1.
  return sigma > 0 ? d : -d;
}

}  // namespace

int tab_row_separation_chain(int direction, double *coefs, double *work1, const double *x, const double *slack,
                             double rhs, int length, int *indices, double *cutCoefs, const double *ranges,
                             double *work2, int freeLength, int work2Capacity, double minViolation, double cutTol,
                             int n, BnbContext *ctx, CutCandidate *cand, int mode, double *violation, int sourceRow,
                             int variant, CutWorkspace *work) {
  // An unknown mode leaves *violation untouched; mode 6 reaches the default case and stores 0.
  if (mode < 1 || mode > 6) return 0;
  const double *lb = work->lb, *ub = work->ub;
  // A sense of 0 means that no cut was found. The separators report through sense and cutRhs, and
  // the scoring lambdas capture both by reference, so each call scores the cut as it stands then.
  int sense = 0;
  double score = 0.0, cutRhs = rhs;
  char tag[8] = {0};
  auto flow_score = [&](const double *sl) {
    double v = 0.0;
    flow_cut_violation(length, sense, cutCoefs, cutRhs, x, sl, lb, ub, indices, &v, 1, 1, ctx);
    return v;
  };
  auto norm_score = [&]() {
    return normalised_violation(ctx, length, indices, cutCoefs, cutRhs, sense, x, slack, lb, ranges, n);
  };
  auto strengthen = [&](const char *t) {
    return cut_strengthen_cut(length, cutCoefs, x, slack, ranges, &cutRhs, indices, sense, cutTol, t, ctx, work, 0) !=
           0;
  };
  // The initialisers follow the member order of TabChainRow. The last two hand out the addresses
  // of the local cutRhs and sense, through which modes 3 to 5 return their cut.
  TabChainRow row{direction, coefs, work1, x, slack, rhs, length, indices, cutCoefs, ranges, work2, freeLength,
                  work2Capacity, minViolation, cutTol, n, cand, sourceRow, variant, work, &cutRhs, &sense};
  switch (mode) {
    case 1:
      // The lifted cover is tried only when the row fits into freeLength; a longer row leaves
      // sense at 0 and ends without a cut.
      if (length <= freeLength) {
        knap_lifted_cover_cut(ctx, rhs, length, indices, coefs, cutCoefs, &cutRhs, &sense, x, slack, lb, ranges,
                              &score, work1, freeLength, work2, work2Capacity, direction, n, cutTol, minViolation);
        if (sense != 0) {
          std::strcpy(tag, "LIFT");
          score = flow_score(slack);
          // Strengthening starts at a quarter of the required violation, e.g. above 0.005 for
          // minViolation 0.02, because it may lift a weak cut over the limit. The score is then
          // taken again, as coefficients and right-hand side may have changed.
          if (score > minViolation / 4.0 && strengthen(nullptr)) score = flow_score(nullptr);
        }
      }
      break;
    case 2:
      mir_round_row(ctx, work, length, coefs, x, slack, lb, rhs, direction, ranges, cutCoefs, &cutRhs, indices, &sense,
                    cutTol, minViolation, work2, work2Capacity, 0, variant);
      if (sense != 0) {
        std::strcpy(tag, "GMRY");
        score = norm_score();
      }
      break;
    case 3:
      (void)cofr_separate_row(ctx, &row);
      if (sense != 0) {
        std::strcpy(tag, "COFR");
        score = norm_score();
        if (score > minViolation / 4.0 && strengthen(nullptr)) score = norm_score();
      }
      break;
    case 4:
      (void)tab_gcd_cut(ctx, &row);
      if (sense != 0) {
        score = norm_score();
        if (score > minViolation / 4.0 && strengthen(nullptr)) score = norm_score();
        std::strcpy(tag, "GCDC");
      }
      break;
    case 5: {
      (void)tab_divisor_mir_cut(ctx, &row);
      bool fromCmir = false;
      // The second separator runs only when the first found nothing, since both write to the same
      // cutCoefs. Both results carry the tag MIGC, but only a cut of the second one is
      // strengthened.
      if (sense == 0) {
        (void)tab_cmir_cut(ctx, &row);
        fromCmir = sense != 0;
      }
      if (sense != 0) {
        std::strcpy(tag, "MIGC");
        score = norm_score();
        if (fromCmir && score > minViolation / 4.0 && strengthen(nullptr)) score = norm_score();
      }
      break;
    }
    default:
      // The lattice slot: no lattice separator exists, so it reports no cut.
      sense = 0;
      score = 0.0;
      break;
  }
  if (sense == 0) score = 0.0;
  *violation = score;
  // *violation is already stored here, so the caller sees the score even when nothing is recorded.
  // The negated test also turns away a NaN score.
  if (!(score > 0.0) || sense == 0) return 0;
  return cut_record_candidate(cand, sense, length, indices, cutCoefs, cutRhs, tag, score, minViolation, ctx->zero_tol,
                              ctx->int_tol, lb, ub, x, ranges, n, 0, ctx);
}
