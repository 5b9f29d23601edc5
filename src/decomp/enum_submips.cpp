// Enumerated sub-MIPs over listed binaries: every combination of values of a short list
// of range-one integer columns (the hub binaries) is walked depth first with the row
// tests of the enumeration, and at every complete fixing the remaining model, with the
// cut pool's rows merged into it, is solved as a sub-MIP.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "mip/mip_submip.h"
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

// dec_cmp_record_score casts its untyped arguments to this type, so it must only be given these
// records.
struct ScoreRecord {
  int col;
  double score;
};

bool class_is(int cls, int a, int b) { return cls == a || cls == b; }

// A positive callback result means the time limit and a negative one a user interrupt; zero lets
// the walk go on.
int poll(BnbContext *ctx, double timeLimit) {
  const int r = env_callback_dispatch(ctx->work_model, ctx->start_stamp, timeLimit, KX_LOC_MIP, 1);
  return r > 0 ? KXERR_TIME_LIMIT_REACHED : r < 0 ? KXERR_USER_INTERRUPT : 0;
}

// The current bounds are the context's own integer arrays, not copies, so the row tests, the
// propagation and the sub-MIP set-up see each fixing directly. Whatever is changed here must be
// undone from savedLo and savedUp before the call ends.
struct Search {
  BnbContext *ctx;
  BbLpData *lp;
  std::vector<int> savedLo, savedUp;
  int *lo() const { return ctx->ipdata.intLower; }
  int *up() const { return ctx->ipdata.intUpper; }
  int slot(int j) const { return ctx->ipdata.colToInt[j]; }
  void set_upper(int j, int v) {
    const int k = slot(j);
    // An unchanged bound is not reported to the activity record. For a real change the record is
    // told the old and new values before the array is overwritten, since the old value is read
    // from that array.
    if (up()[k] == v) return;
    prop_int_ub_changed(lp, j, up()[k], v);
    up()[k] = v;
  }
  void set_lower(int j, int v) {
    const int k = slot(j);
    if (lo()[k] == v) return;
    prop_int_lb_changed(lp, j, lo()[k], v);
    lo()[k] = v;
  }
  // Every integer column back to its saved bounds, upper first.
  void restore_all(const std::vector<int> *except) {
    const int nInt = ctx->ipdata.nIntCols;
    for (int k = 0; k < nInt; ++k) {
      const int j = ctx->ipdata.intCols[k];
      // The except vector is indexed by column, not by slot. Columns marked in it keep their
      // present fixing.
      if (except && (*except)[static_cast<size_t>(j)]) continue;
      set_upper(j, savedUp[static_cast<size_t>(k)]);
      set_lower(j, savedLo[static_cast<size_t>(k)]);
    }
  }
};

}  // namespace

// Ascending three-way order; the sort below asks for a result above zero and so gets the highest
// score first. Equal scores return 0, which keeps that sort predicate strict.
int dec_cmp_record_score(const void *a, const void *b) {
  const double x = static_cast<const ScoreRecord *>(a)->score, y = static_cast<const ScoreRecord *>(b)->score;
  return x > y ? 1 : x < y ? -1 : 0;
}

// A return of 0 covers refused input, a finished walk and some early ends alike, so the caller
// must read *complete to tell them apart. It is 1 only when the rows already fail on entry or the
// walk has backed out of the first depth.
int dec_enumerate_submips(BnbContext *ctx, int count, const int *columns, const double *relaxPoint,
                          const double *weights, int *complete, int *intWork, double *realWork, int intCapacity,
                          int realCapacity, int stopAfterFirstLeaf, double timeLimit) {
  *complete = 0;
  BbLpData *lp = &ctx->lpdata;
  const KXmodel w = ctx->work_model;
  const int n = lp->nCols, m = lp->nRows, nInt = ctx->ipdata.nIntCols;
  if (!w || !columns || count < 1 || nInt <= 0 || !ctx->ipdata.colToInt || !ctx->ipdata.intLower ||
      !ctx->ipdata.intUpper || !intWork || !realWork)
    return 0;
  if (n + m > intCapacity || n + std::max(m, 2 * nInt) > realCapacity || nInt + n > intCapacity) return 0;
  if (static_cast<int>(lp->rowMatrix.size()) < m && !prop_lpdata_ensure_rowmat(lp)) return 0;
  MipSolution *ms = w->pMipSolution;
  const double s = lp->objSign, tol = ctx->feas_tol;
  Search S{ctx, lp, {}, {}};
  try {
    // 2. Scores of the listed columns, each an integer column of range one.
    std::vector<ScoreRecord> rec(static_cast<size_t>(count));
    const auto colClass = [&](int j) { return j < static_cast<int>(lp->colClass.size()) ? static_cast<int>(lp->colClass[j]) : 0; };
    for (int p = 0; p < count; ++p) {
      const int j = columns[p];
      if (j < 0 || j >= n) return 0;
      const int k = ctx->ipdata.colToInt[j];
      // The walk knows just two values per column, the saved lower bound and that plus one, so a
      // fixed column or a wider range refuses the whole call.
      if (k < 0 || S.up()[k] != S.lo()[k] + 1) return 0;
      const double c = w->padC[j];
      double score;
      if (!relaxPoint) {
        score = std::fabs(c) + prop_col_length(lp, j);
      } else {
        const double t = relaxPoint[j] - S.lo()[k];
        const double f = t - std::trunc(t);
        // Distance to the nearest integer: a relaxation value of 0.7 over a lower bound of 0 gives
        // f = 0.7 and g = 0.3. With |c| = 2, n = 10 and no weights the score is 0.2 + 0.3 = 0.5.
        double g = f <= 0.5 ? f : 1.0 - f;
        if (!weights) {
          score = std::fabs(c) / n + g;
        } else {
          const int cls = colClass(j);
          if ((class_is(cls, 3, 21) && relaxPoint[j] == 1.0) || (class_is(cls, 4, 22) && relaxPoint[j] == 0.0)) g = 1.0;
          // With g = 0.3, |c| = 2, n = 10 and a weight of 0.5 this is 0.06 + 0.3 + 0.15 = 0.51.
          // The floor of 1e-8 lets the weight still order columns whose relaxation value is
          // integral.
          score = std::fabs(c) * g / n + g + std::fabs(weights[j]) * std::max(g, 1e-8);
        }
      }
      rec[static_cast<size_t>(p)] = {j, score};
    }
    // 3. The order from the highest score down.
    std::sort(rec.begin(), rec.end(), [](const ScoreRecord &a, const ScoreRecord &b) { return dec_cmp_record_score(&a, &b) > 0; });
    if (2 * count + 2 * nInt + n > intCapacity) return 0;
    // Positions are stored plus one, so 0 in pos means that a column is not listed. The vector
    // listed is indexed by model column as well.
    std::vector<int> order(static_cast<size_t>(count)), pos(static_cast<size_t>(n), 0), listed(static_cast<size_t>(n), 0);
    std::vector<unsigned char> state(static_cast<size_t>(count), 0);
    for (int p = 0; p < count; ++p) {
      order[static_cast<size_t>(p)] = rec[static_cast<size_t>(p)].col;
      listed[static_cast<size_t>(rec[static_cast<size_t>(p)].col)] = 1;
    }
    // 4. Right-hand sides and coefficient maxima; columns of set rows move forward.
    std::vector<double> rhs(static_cast<size_t>(m) + 1, 0.0);
    if (m > 0 && KXgetLPData(w, nullptr, nullptr, nullptr, rhs.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != 0)
      return 0;
    // Without room for the maxima the walk still works: cmax stays null, and the tightest row is
    // then chosen by its residual alone.
    const bool maxima = realCapacity >= n + 2 * m;
    std::vector<double> coefMax(maxima ? static_cast<size_t>(m) + 1 : 0, 0.0);
    int moved = 0;
    for (int p = 0; p < count; ++p) {
      const int j = order[static_cast<size_t>(p)];
      bool setRow = false;
      prop_for_column(lp, j, [&](int r, double a) {
        if (maxima) coefMax[static_cast<size_t>(r)] = std::max(coefMax[static_cast<size_t>(r)], std::fabs(a));
        const int cls = r < static_cast<int>(lp->rowClass.size()) ? lp->rowClass[r] : 0;
        if (cls == 3 || cls == 15) setRow = true;
      });
      // The column swapped back to p was scanned earlier, so no column is missed or scanned twice
      // by the exchange. The positions are filled in only after this loop because the order still
      // changes here.
      if (setRow && p >= moved) std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(moved++)]);
    }
    for (int p = 0; p < count; ++p) pos[static_cast<size_t>(order[static_cast<size_t>(p)])] = p + 1;
    double *cmax = maxima ? coefMax.data() : nullptr;
    // 5. Rows infeasible before any fixing: no combination can be feasible.
    *complete = 1;
    // Nothing has been fixed yet, so this exit needs no restore, and *complete stays 1 because
    // there is no combination left to try.
    if (dec_enum_check_rows(ctx, lp, rhs.data(), S.lo(), S.up(), tol, 0, nullptr) < 0) return 0;
    // 6. The bounds on entry.
    S.savedLo.assign(S.lo(), S.lo() + nInt);
    S.savedUp.assign(S.up(), S.up() + nInt);
    std::vector<int> pwork(static_cast<size_t>(n + m + 2 * nInt + 2));
    std::vector<double> savedPoint(static_cast<size_t>(n) + 1, 0.0);
    std::vector<int> idxWork(static_cast<size_t>(nInt) + 1);
    std::vector<double> valWork(static_cast<size_t>(nInt) + 1);
    const double ctxLimit = ctx->has_time_limit ? ctx->time_limit : -1.0;
    auto lower_of = [&](int j) { return S.savedLo[static_cast<size_t>(S.slot(j))]; };
    // One bound change fixes a range-one column, provided both its bounds are at their saved
    // values. That is why each branch switch below first puts back the bound moved by the previous
    // value.
    auto fix_at = [&](int j, int v) {
      if (v == lower_of(j)) S.set_upper(j, v);
      else S.set_lower(j, v);
    };
    int stop = 0;
    bool done = false;
    long long iter = 0;
    int d = 0;
    // Each pass handles one depth by its state: 0 is not yet branched, 2 has tried the lower
    // value, 4 has tried the upper value, and 6 has no value left. A depth reached from above
    // starts at 0, since state 6 is cleared before backing up.
    while (!done) {
      if (iter > 0 && iter % 100 == 0 && (stop = poll(ctx, timeLimit)) != 0) break;
      ++iter;
      int j = order[static_cast<size_t>(d)];
      const int k = S.slot(j);
      int v = 0;
      // The state belongs to the depth, not to the column, so this reference stays right when
      // another column is swapped into the depth below.
      unsigned char &st = state[static_cast<size_t>(d)];
      if (st == 6) {
        if ((stop = poll(ctx, timeLimit)) != 0) break;
        S.set_upper(j, S.savedUp[static_cast<size_t>(k)]);
        S.set_lower(j, S.savedLo[static_cast<size_t>(k)]);
        if (cmax)
          prop_for_column(lp, j, [&](int r, double a) {
            if (cmax[r] > 0.0) cmax[r] = std::max(cmax[r], std::fabs(a));
          });
        st = 0;
        // Backing out of the first depth is the only way to set done, and by then every listed
        // column has its saved bounds again.
        if (d == 0) {
          done = true;
          break;
        }
        --d;
        continue;
      }
      // The lower value was tried first: reopen the upper bound, then raise the lower one. State 6
      // is set before the fixing, so the next visit to this depth backs up whether or not this
      // value leads anywhere.
      if (st == 2) {
        S.set_upper(j, S.savedUp[static_cast<size_t>(k)]);
        st = 6;
        v = lower_of(j) + 1;
        fix_at(j, v);
      } else if (st == 4) {
        S.set_lower(j, S.savedLo[static_cast<size_t>(k)]);
        st = 6;
        v = lower_of(j);
        fix_at(j, v);
      } else {
        int tight = -1;
        double tightScore = 0.0;
        const int cr = dec_enum_check_column(ctx, j, rhs.data(), S.lo(), S.up(), tol, &tight, &tightScore, cmax);
        // When the test reports all rows of the column as redundant, only the value better for the
        // objective is tried and the depth is closed at once. With s = 1 and a cost of -3 that is
        // the upper value.
        if (cr > 0) {
          st = 6;
          v = s * w->padC[j] < 0.0 ? lower_of(j) + 1 : lower_of(j);
          fix_at(j, v);
        } else {
          if (!relaxPoint && tight >= 0) {
            int cand = -1;
            double ca = 0.0, cc = 0.0;
            bool big = false;
            // Picks an open listed column of the tightest row. Until a coefficient exceeds
            // tightScore - tol, larger coefficients win and cost breaks ties; after that only a
            // larger absolute cost replaces the candidate. With tightScore = 2.5, a coefficient of
            // 3 ends the first phase.
            for (const BbEntry &en : lp->rowMatrix[tight]) {
              const int c = en.index >= 0 ? en.index : -1 - en.index;
              if (c < 0 || c >= n || en.value == 0.0 || pos[static_cast<size_t>(c)] == 0) continue;
              const int kc = S.slot(c);
              if (kc < 0 || S.lo()[kc] == S.up()[kc]) continue;
              const double a = std::fabs(en.value), cabs = std::fabs(w->padC[c]);
              bool take;
              if (cand < 0) take = true;
              else if (!big) take = a > tightScore - tol || a > ca + tol || (std::fabs(a - ca) <= tol && cabs > cc);
              else take = cabs > cc;
              if (take) {
                cand = c;
                ca = a;
                cc = cabs;
                if (a > tightScore - tol) big = true;
              }
            }
            // Open listed columns sit at depth d or deeper, so the swap never disturbs a column
            // already fixed. Both positions must be updated with it, or later picks would swap the
            // wrong entries.
            if (cand >= 0 && pos[static_cast<size_t>(cand)] - 1 > d) {
              const int p = pos[static_cast<size_t>(cand)] - 1;
              std::swap(order[static_cast<size_t>(d)], order[static_cast<size_t>(p)]);
              pos[static_cast<size_t>(order[static_cast<size_t>(d)])] = d + 1;
              pos[static_cast<size_t>(order[static_cast<size_t>(p)])] = p + 1;
              j = order[static_cast<size_t>(d)];
            }
          }
          bool upper;
          if (relaxPoint) {
            upper = relaxPoint[j] >= 0.5;
          } else {
            const int cls = j < static_cast<int>(lp->colClass.size()) ? lp->colClass[j] : 0;
            // With no relaxation point the column class decides first, then the cost; a zero cost
            // goes to the upper value.
            upper = class_is(cls, 4, 22) ? true : class_is(cls, 3, 21) ? false : !(s * w->padC[j] > 0.0);
          }
          v = upper ? lower_of(j) + 1 : lower_of(j);
          st = upper ? 4 : 2;
          fix_at(j, v);
        }
      }
      // 5. The rows after the fixing.
      {
        const int cls = j < static_cast<int>(lp->colClass.size()) ? lp->colClass[j] : 0;
        const int L = lower_of(j);
        // A failed test continues without changing d, so the next pass sees the same depth and
        // takes its other value or backs up.
        if (!((v == L && cls == 3) || (v == L + 1 && cls == 4)) &&
            dec_enum_check_column(ctx, j, rhs.data(), S.lo(), S.up(), tol, nullptr, nullptr, nullptr) < 0)
          continue;
      }
      // 6. Descend.
      if (d < count - 1) {
        // If the column just fixed held the row's largest coefficient, the maximum is taken again
        // over the listed columns still open. With coefficients 5 and 3, fixing the first lowers
        // it from 5 to 3.
        if ((st == 2 || st == 4) && cmax)
          prop_for_column(lp, j, [&](int r, double a) {
            const double aa = std::fabs(a);
            if (!(cmax[r] > 0.0 && cmax[r] == aa && aa > 1.0)) return;
            const int rc6 = r < static_cast<int>(lp->rowClass.size()) ? lp->rowClass[r] : 0;
            if (rc6 == 6 || rc6 == 23) {
              cmax[r] = 1.0;
              return;
            }
            double mx = 0.0;
            for (const BbEntry &en : lp->rowMatrix[r]) {
              const int c = en.index >= 0 ? en.index : -1 - en.index;
              if (c < 0 || c >= n || !listed[static_cast<size_t>(c)]) continue;
              const int kc = S.slot(c);
              if (kc >= 0 && S.up()[kc] == S.lo()[kc] + 1) mx = std::max(mx, std::fabs(en.value));
            }
            cmax[r] = mx;
          });
        ++d;
        continue;
      }
      // Leaf 1. Propagation over the whole model.
      int nImpl = 0;
      int pr = prop_propagate_bounds(ctx, &nImpl, pwork.data(), static_cast<int>(pwork.size()), -1,
                                     S.savedLo.data(), S.savedUp.data(), ctx->col_lb, ctx->col_ub);
      // The objective test runs only if propagation succeeded. A negative result from it rejects
      // the leaf too; otherwise its count joins nImpl, which later decides whether unlisted bounds
      // need restoring.
      if (pr >= 0 && ctx->root_redcost_valid && ctx->root_redcost) {
        const int o = prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, S.lo(), S.up(),
                                           ctx->col_lb, ctx->col_ub);
        if (o < 0) pr = -1;
        else nImpl += o;
      }
      if (pr < 0) {
        // A leaf rejected by propagation counts as the first leaf as well; leaving here makes the
        // walk incomplete.
        if (stopAfterFirstLeaf) break;
        // Propagation may have moved bounds before it failed, so the unlisted columns go back
        // whatever nImpl says. The listed ones stay fixed because the state steps undo them.
        S.restore_all(&listed);
        continue;
      }
      // 2. The integer bounds into the working model.
      heu_reset_int_bounds(ctx, S.savedLo.data(), S.savedUp.data(), S.lo(), S.up(), idxWork.data(), valWork.data());
      // 3. Time budget and the settings of the sub-MIP, all put back after it.
      HeuParamGuard guard(w);
      const double h = guard.saveDou(KX_DPARAM_MIP_HEUMINTIMLIM);
      // With h = 100, timeLimit = 10 and a context limit of 40 this is min(98, 30) = 30, so the
      // MIP limit parameter becomes 7.5 and the sub-MIP setting 32. Without a context limit the
      // cap is 0.75e30 and B is 98.
      const double B = std::min(std::max(h - 2.0, timeLimit), 0.75 * (ctxLimit < 0.0 ? 1e30 : ctxLimit));
      KXfreeSolverMemory(w);
      KXfreeHashMemory(w);
      (void)guard.setDou(KX_DPARAM_MIP_HEUMINTIMLIM, h / 2.0);
      (void)guard.saveDou(KX_DPARAM_MIP_CUTTIMLIM);
      (void)guard.setInt(KX_IPARAM_MIP_MAXNONIMP_CUTPASS, 0);
      (void)guard.setDou(KX_DPARAM_MIP_TIMLIM, B / 4.0);
      // 4. The cut pool's rows merged and the pool set aside.
      HeuPoolDetach pool;
      const int merged = heu_pool_detach(w, &pool);
      int subRc = 0;
      bool ran = false;
      HeuKnown known;
      // A nonzero result from detaching the pool skips the solve, but the pool and the settings
      // are still put back before the walk ends.
      if (merged == 0) {
        // 5. The sub-MIP.
        heu_known_point(ctx, &known, savedPoint.data());
        // Taken before the run, so that a sub-MIP without a usable result can have its objective
        // value replaced by the earlier one.
        const double noted = ms ? ms->dMipObj : 0.0;
        SubMipSettings set = heu_nested_settings(ctx, known.cutoffCode, known.best);
        set.time_limit = B + 2.0;
        set.time_limit_orig = ctxLimit;
        double bound = heu_bound_for_child(ctx);
        (void)heu_refresh_gap(ctx);
        subRc = heu_call_submip(ctx, &set, &bound, nullptr, nullptr, nullptr);
        ran = true;
        // 7. The result.
        ms = w->pMipSolution;
        // The solution record is fetched again after the run instead of relying on the pointer
        // read before it.
        if (ms) {
          const int status = ms->nMipStatus;
          if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_FEASIBLE) {
            ms->dMipObj = noted;
            ms->nMipStatus = KX_STATUS_UNKNOWN;
            if (known.hasPoint) heu_put_back(ctx, known.saved, savedPoint.data());
          } else {
            // Even an optimal result is optimal only for this one fixing, so it is recorded as
            // feasible.
            ms->nMipStatus = KX_STATUS_FEASIBLE;
            const double obj = ms->dMipObj;
            // Multiplying by s makes smaller better in both senses, and a tie keeps the known
            // point: with s = -1, a saved 10 beats a new 8 because -10 <= -8.
            if (known.hasPoint && s * known.saved <= s * obj) {
              heu_put_back(ctx, known.saved, savedPoint.data());
            } else if (!known.hasPoint && ctx->use_cutoff > 1 && s * ctx->cutoff_value <= s * obj) {
              ms->dMipObj = noted;
              ms->nMipStatus = KX_STATUS_UNKNOWN;
            } else {
              // The buffer held the known point, which is no longer needed once the new one has
              // won.
              std::copy(ms->padX, ms->padX + n, savedPoint.begin());
              int nst = 0;
              (void)bnb_new_solution(ctx, savedPoint.data(), obj, -1, 1, 0, 0, ctxLimit, &nst, 7);
              if (nst == KXERR_USER_INTERRUPT) stop = nst;
            }
          }
        }
      }
      // 6. The pool and the settings back (the MIP time limit too).
      heu_pool_attach(w, &pool, 0);
      (void)guard.restoreAll();
      // Only these three codes are passed to the caller. Another nonzero code also ends the walk
      // below, but the function then returns 0 with *complete cleared.
      if (subRc == KXERR_ITERATION_LIMIT_REACHED || subRc == KXERR_USER_INTERRUPT ||
          subRc == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND)
        stop = subRc;
      // 8. The bounds back in the working model.
      heu_reset_int_bounds(ctx, S.lo(), S.up(), S.savedLo.data(), S.savedUp.data(), idxWork.data(), valWork.data());
      // 9. Go on, or stop.
      if (stop || merged != 0 || (ran && subRc != 0) || stopAfterFirstLeaf) break;
      // The implied bounds hold only under this combination of fixings, so they must go before the
      // next one is tried.
      if (nImpl > 0) S.restore_all(&listed);
    }
    // An early end leaves listed columns fixed at several depths, so here all integer columns are
    // restored, without exceptions.
    if (!done) {
      S.restore_all(nullptr);
      *complete = 0;
    }
    return stop;
  } catch (const std::bad_alloc &) {
    if (!S.savedLo.empty()) S.restore_all(nullptr);
    *complete = 0;
    // Running out of memory is reported as an incomplete walk, not as an error code.
    return 0;
  }
}
