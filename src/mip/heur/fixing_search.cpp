// The fixing neighbourhood search of the root improvement heuristic: a leading part of
// the ranked candidates is fixed, the rest solved as a sub-MIP and the prefix adapted
// round by round; settled neighbourhoods are cut off by exclusion rows, which are raised
// by distance levels at the end or deleted when they no longer bind.  The time budget of
// its sub-MIPs is in submip_budget.cpp.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/heur.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/submip_run.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kImproveTol = 1e-5;

// Case of the budget extension of a round (see extend_budget).
enum class Ext { A, B, C, D, E, F, G, Done };

int heu_level_of(KXmodel w) {
  int h = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, &h);
  return h;
}

// The incumbent point of the working model, or null.
const double *incumbent_point(const BnbContext *ctx) {
  const MipSolution *ms = ctx->work_model->pMipSolution;
  return ctx->bnb_status == 3 && ms && ms->padX ? ms->padX : nullptr;
}

bool improved_since(const BnbContext *ctx, double z) {
  return ctx->incumbent_val < z - (std::fabs(z) + 1.0) * kImproveTol;
}

// One call of the search: its arguments and the state the steps share.
struct FixingSearch {
  BnbContext *ctx = nullptr;
  KXmodel w = nullptr;
  int *cutsAdded = nullptr;
  int cutRoom = 0;
  int *count = nullptr;
  HeuColumnCode *list = nullptr;
  int *exclRow = nullptr, *errorCode = nullptr, *finished = nullptr;
  const double *x = nullptr;
  int *idxWork = nullptr;
  double *coefWork = nullptr;
  bool keepBasis = false, hasReference = false;
  double sLarge = 0, absGap = 0, sSmall = 0, absBound = 0, g = 0;  // g: the objective step
  int callMode = 0, iteration = 0, timeFactor = 1, roundLimit = 0;
  int *binaryDone = nullptr, *fixingDone = nullptr;
  double boundFactor = 0.75;

  int nInt = 0, m = 0;
  std::vector<int> L0, U0;    // saved integer bounds
  std::vector<int> pushIdx;   // work arrays of the bound pushes
  std::vector<double> pushVal;
  HeuBasis basis;
  std::vector<int> created;   // exclusion rows of this call (pool indices)
  double zEntry = 0.0;
  bool hadIncumbent = false;
  int classed = 0;
  double F = 2.0;
  int k = 0, p = 0;
  double lastRate = 0.0, r = 0.0;
  int round = 0, ext = 0, fixFound = 0;
  bool boundsFixed = false, improved = false, binarySucceeded = false;
  double lastBudget = 0.0;
  double lastRhs = 0.0;
  int lastNnz = 0;
  int level0 = 0;             // heuristic level on entry to the rounds
  bool level0Read = false;

  void save_bounds() {
    const BbIpData &ip = ctx->ipdata;
    L0.assign(ip.intLower, ip.intLower + nInt);
    U0.assign(ip.intUpper, ip.intUpper + nInt);
  }
  // The context's integer bounds into the working model where they differ from ref, or
  // the other way round.
  void push(const int *refL, const int *refU, const int *newL, const int *newU) {
    heu_reset_int_bounds(ctx, refL, refU, newL, newU, pushIdx.data(), pushVal.data());
  }
  void push_fixings() { push(L0.data(), U0.data(), ctx->ipdata.intLower, ctx->ipdata.intUpper); }
  void push_back_saved() { push(ctx->ipdata.intLower, ctx->ipdata.intUpper, L0.data(), U0.data()); }
  void restore_bounds() {
    heu_restore_int_bounds(ctx, L0.data(), U0.data());
    boundsFixed = false;
  }
  double rate(int i) const { return heu_candidate_rate(ctx, list[i]); }
  int resolve_root() {
    int fx = 0, row = -1;
    return heu_add_exclusion_row(ctx, cutRoom, cutsAdded, lastNnz, idxWork, coefWork, lastRhs, errorCode, finished,
                                 1, 1, &fx, &row, improved_since(ctx, zEntry) ? 1 : 0, 1);
  }
  // Retakes the basis; a failed KXgetBasis leaves the kept flag as it was.
  void retake_basis() {
    HeuBasis b;
    b.save(ctx);
    if (b.valid) basis = std::move(b);
  }
  // Room for every row and pool row in the basis copy, new rows basic.  false when the
  // copy cannot grow.
  bool grow_basis() {
    const size_t need = static_cast<size_t>(mdl_lp_row_count(w)) + 2;
    if (basis.rows.size() >= need) return true;
    try {
      basis.rows.resize(need, KX_BASTYPE_BAS);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  int fixing_neighbourhood();
  double extend_budget(double T, double R);
  void release(int *iStar);
  void round_accounting();
  int run();
  void finish_call();
  // After a failed allocation inside the rounds: bounds and level as on entry.
  void put_back() {
    if (L0.size() != static_cast<size_t>(nInt) || pushIdx.size() <= static_cast<size_t>(nInt)) return;
    push_back_saved();
    restore_bounds();
    if (level0Read) (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, level0);
  }
};

// Reduced-cost fixing neighbourhood, once per driver call, when many candidates have
// reduced costs large against the gap.  -1 to go on, else the search's result.
int FixingSearch::fixing_neighbourhood() {
  if (!hasReference || !basis.valid || callMode > 1 || *fixingDone || !ctx->root_redcost) return -1;
  int big = 0, medium = 0;
  for (int i = 0; i < *count; ++i) {
    const int j = list[i].column();
    const double a = std::fabs(ctx->root_redcost[j]);
    const double range = ctx->col_ub[j] - ctx->col_lb[j];
    const double e = range > 10 ? a : range * a;
    if (e > boundFactor * absGap) ++big;
    else if (a > (1 - boundFactor) * absGap) ++medium;
  }
  const int limit = std::min((*count + 4) / 5, 50);
  if (!(big > limit && (2LL * (big + medium) > nInt || big > 1000))) return -1;
  *fixingDone = 1;
  int st = 0;
  *errorCode = heu_redcost_fix_search(ctx, &st, idxWork, coefWork, list, *count, boundFactor);
  if (*errorCode) return 0;
  if (st < 0) {
    *finished = 1;
    return 1;
  }
  if (st == 0) return -1;
  if (st >= 2) {
    (void)resolve_root();
    if (*errorCode) return 0;
    if (*finished) return 1;
  }
  return 5;
}

// The round's budget after the extension rules (T the sub-MIP budget, R the time left).
double FixingSearch::extend_budget(double T, double R) {
  const double T0 = T;
  if (ctx->firstMethod == 3 && T < 20) T *= 2;
  const CutRowGroups &grp = ctx->cut_groups;
  const long long setRows = grp.grpClass15EqRows + grp.grpClass15IneqRows;
  Ext c;
  if (T < 20) c = R > 3 * T && hasReference && 10 * lastRate > absGap ? Ext::B : Ext::A;
  else if (2 * setRows <= m || 4 * lastRate <= absGap) c = Ext::A;
  else if (T >= 60 || R <= 3 * T) c = Ext::D;
  else if (hasReference) c = 10 * lastRate > absGap ? Ext::B : Ext::C;
  else c = Ext::E;
  while (c != Ext::Done) {
    switch (c) {
      case Ext::A: c = T >= 60 ? Ext::D : Ext::C; break;
      case Ext::B:
        if (m <= 100) {
          c = Ext::A;
          break;
        }
        T *= 4;
        c = T < 200 ? Ext::F : Ext::G;
        break;
      case Ext::C:
        if (R <= 3 * T) c = Ext::D;
        else if (!hasReference) c = Ext::E;
        else {
          T *= 3;
          c = T < 200 ? Ext::F : Ext::G;
        }
        break;
      case Ext::D:
        if (T < 200) T *= timeFactor;
        c = hasReference ? Ext::G : Ext::Done;
        break;
      case Ext::E:
        if (T < 200) T *= timeFactor;
        c = Ext::Done;
        break;
      case Ext::F:
        T *= timeFactor;
        c = hasReference ? Ext::G : Ext::Done;
        break;
      case Ext::G:
        (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, 1);
        c = Ext::Done;
        break;
      case Ext::Done: break;
    }
  }
  return std::min(T, 10 * T0);
}

// Release loop after a finished sub-MIP: fixings are given back from the prefix's end
// while their rates are small.  *iStar: where the loop stopped.
void FixingSearch::release(int *iStar) {
  const bool structure = ctx->root_structure_flag != 0;
  int i = k - 1;
  for (; i >= 0; --i) {
    const double s = rate(i);
    if ((10LL * i <= *count && i >= 20) || k >= 2 * i + 2) break;
    bool give;
    if (k > 20 && (i >= k - 5 || (i >= k - 10 && F == 2.0))) {
      give = true;
    } else if (g > 0) {
      if (s > sLarge * g && s > 6 * lastRate / F) break;
      if (k > 1000) give = (6LL * i >= 5LL * k || round > 1 || iteration > 0) && k < 2 * i;
      else if (k > 100 || structure) give = true;
      else if (i >= k - 20 && i >= std::min(std::max(9 * k / 10, k - 20), k - 5)) give = true;
      else give = F == 2.0;
    } else {
      if (s > sSmall * absBound && s > 6 * lastRate / F) break;
      if (k > 200) give = true;
      else if (i >= std::min(std::max(9 * k / 10, k - 20), 5)) give = true;
      else give = F == 2.0;
    }
    if (!give) break;
    lastRate = s;
    const int slot = ctx->ipdata.colToInt[list[i].column()];
    heu_set_int_lower(ctx, slot, L0[static_cast<size_t>(slot)]);
    heu_set_int_upper(ctx, slot, U0[static_cast<size_t>(slot)]);
  }
  *iStar = i;
  restore_bounds();
}

// Grows the round limit on a stalling or short search and counts the round.
void FixingSearch::round_accounting() {
  if (!ctx->root_structure_flag) {
    bool grow;
    if (iteration == 0 && roundLimit < 5 && bnb_stall_check(ctx, 0)) grow = true;
    else if (iteration >= 2) grow = k <= 20;
    else grow = k < 200 && ((F > 2 && roundLimit < 8) || k <= 20);
    if (grow) ++roundLimit;
  }
  ++round;
}

int FixingSearch::run() {
  const BbIpData &ip = ctx->ipdata;
  nInt = ip.nIntCols;
  m = ctx->lpdata.nRows;
  // Set-up.
  try {
    save_bounds();
    pushIdx.assign(static_cast<size_t>(nInt) + 1, 0);
    pushVal.assign(static_cast<size_t>(nInt) + 1, 0.0);
    basis.save(ctx);
    if (!grow_basis()) return 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
  *finished = 0;
  zEntry = ctx->incumbent_val;
  hadIncumbent = incumbent_point(ctx) != nullptr;
  classed = heu_count_classed_free_ints(ctx);
  if (*exclRow >= 0) created.push_back(*exclRow);
  const int fx = fixing_neighbourhood();
  if (fx >= 0) return fx;
  F = nInt > 2LL * *count ? 4.0 : 2.0;

  // Choice of the prefix.
  const HeuPrefixArgs pa{hasReference ? 1 : 0, absGap, absBound, g, sSmall, sLarge, F};
  k = heu_choose_prefix(ctx, *count, list, pa, &lastRate, &p, &r);
  if (k > 0) {
    level0 = heu_level_of(w);
    level0Read = true;
  }

  // Rounds.
  while (k > 0) {
    // The budget may raise the level for the nested search; the raise stands for the
    // later rounds (each raises from the level it finds) and is put back at the end.
    double T = 0.0, R = 0.0;
    heu_submip_time_budget(ctx, &T, &R, nullptr, k, classed);
    double budget = callMode > 0 || round > 0 ? extend_budget(T, R) : T;
    lastBudget = budget;
    if (hadIncumbent)
      if (const double *inc = incumbent_point(ctx)) (void)heu_drop_disagreeing(ctx, &k, list, inc);
    if (!boundsFixed) {
      heu_fix_candidates(ctx, k, list);
      boundsFixed = true;
    }
    push_fixings();
    const double zNoted = ctx->incumbent_val;
    const TimeStamp t0 = tim_now();
    HeuSubmipFlags flags;
    heu_run_light_submip(ctx, heu_level_of(w), budget, R, R, k, errorCode, &flags, L0.data(), U0.data(), x);
    const double used = tim_to_seconds(tim_diff(tim_now(), t0));
    improved = improved_since(ctx, zNoted);
    if (bnb_gap_satisfied(ctx)) *finished = 2;
    push_back_saved();
    if (*errorCode) break;
    if (round == 0 && iteration == 0 && ext == 0 && !flags.finish && !flags.empty && used < 0.9 * budget) ext = 1;

    if (!flags.finish) {
      // Not explored: the prefix may grow once, else the rounds end.
      if (ext == 1) {
        ext = -1;
        for (int q = k; q < *count && 16 * rate(q) >= lastRate; ++q) {
          p = q + 1;
          r = rate(q);
        }
        if (5LL * p > 6LL * k) {
          k = p;
          lastRate = r;
          restore_bounds();
          if (!ctx->root_structure_flag) --round;
          round_accounting();
          if (round <= roundLimit) continue;
          break;
        }
      }
      round_accounting();
      break;
    }

    // Explored completely: release fixings and cut the neighbourhood off.
    if (flags.incomplete || *finished) break;
    budget = budget > 5 ? std::max(5.0, budget - used) : budget;
    lastBudget = budget;
    sSmall *= 10;
    sLarge *= 10;
    if (incumbent_point(ctx)) absGap = std::fabs(ctx->incumbent_val - mip_best_bound(ctx));
    if (round <= 1) (void)bnb_stall_check(ctx, 0);
    int iStar = k - 1;
    release(&iStar);

    bool firstTests = false;
    if (k <= *count && cutRoom > 0) {
      double rhs = 0.0;
      int nnz = 0;
      heu_build_exclusion_row(ctx, k, list, L0.data(), U0.data(), &rhs, &nnz, coefWork, idxWork);
      if (nnz > 0) {
        lastRhs = rhs;
        lastNnz = nnz;
        int row = -1;
        const int res = heu_add_exclusion_row(ctx, cutRoom, cutsAdded, nnz, idxWork, coefWork, rhs, errorCode,
                                              finished, keepBasis ? 1 : 0, 1, &fixFound, &row, improved ? 1 : 0, 0);
        *exclRow = row;
        if (row >= 0) created.push_back(row);
        if (res == 0) {
          basis.valid = false;
        } else {
          if (!grow_basis()) {
            basis.valid = false;
            break;
          }
          if (keepBasis) retake_basis();
          if (!*finished) {
            save_bounds();
            if (ctx->rc_pair_count > 0 && keepBasis && !binarySucceeded) {
              int st = 0;
              const int e = heu_binary_redcost_search(ctx, &st, cutsAdded, cutRoom, *exclRow, errorCode, idxWork,
                                                      coefWork, k, L0.data(), U0.data(), &basis, x, budget, classed,
                                                      binaryDone);
              if (e) {
                *errorCode = e;
                break;
              }
              if (*errorCode) break;
              if (st < 0) {
                *finished = 1;
                break;
              }
              if (st > 0) {
                binarySucceeded = true;
                if (st == 2) {
                  (void)resolve_root();
                  retake_basis();
                }
                save_bounds();
              }
            }
            // Columns fixed on the way leave the list.
            int kept = 0;
            const int iBefore = iStar;
            for (int q = 0; q < *count; ++q) {
              const int s = ip.colToInt[list[q].column()];
              if (ip.intLower[s] != ip.intUpper[s]) list[kept++] = list[q];
              else if (q <= iBefore) --iStar;
            }
            *count = kept;
          }
          if (*exclRow >= 0 && keepBasis && basis.valid) {
            const size_t pos = static_cast<size_t>(m + *exclRow);
            if (pos < basis.rows.size() && basis.rows[pos] == KX_BASTYPE_BAS) {
              (void)pool_deactivate_cuts(w, 1, exclRow);
              *exclRow = -1;
            }
          }
          firstTests = true;
        }
      }
    }
    if (firstTests && (round > roundLimit || iStar == k - 1 || *finished)) {
      basis.valid = false;
      break;
    }
    if (*errorCode || iStar == k - 1 || ctx->stop_request) break;
    k = iStar + 1;
    round_accounting();
    if (round > roundLimit) break;
  }

  // End.
  if (!ctx->stop_request && level0Read) (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_HEULEVEL, level0);
  if (boundsFixed) restore_bounds();
  finish_call();
  if (*errorCode) return 0;
  const bool held = *exclRow >= 0;
  return (fixFound > 0 ? 1 : 0) + (held ? 1 : 0) + (round > roundLimit && held ? 1 : 0);
}

// The basis back, the held row's distance levels, and the call's exclusion rows that
// neither bind nor are held deleted.
void FixingSearch::finish_call() {
  if (basis.valid) {
    basis.load(ctx);
    if (!*errorCode && !*finished && *exclRow >= 0) {
      int st = 0;
      const int e = heu_exclusion_row_levels(ctx, *exclRow, lastBudget, &st, &basis);
      if (e) *errorCode = e;
      if (st > 0) {
        created.erase(std::remove(created.begin(), created.end(), *exclRow), created.end());
        *exclRow = -1;
        if (!*errorCode) (void)resolve_root();
      }
    }
  }
  if (!(created.size() > 1 || (created.size() == 1 && *exclRow < 0))) return;
  int pool = 0;
  pool_get_count(w, &pool, nullptr);
  std::vector<int> selected, work;
  try {
    for (const int c : created) {
      if (c < 0 || c >= pool || c == *exclRow) continue;
      int state = 0;
      pool_peek_cut(w, c, &state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (state != 0) continue;
      if (basis.valid) {
        const size_t pos = static_cast<size_t>(m + c);
        if (pos < basis.rows.size() && basis.rows[pos] < 0) continue;
      }
      selected.push_back(c);
    }
    if (selected.empty()) return;
    work.assign(static_cast<size_t>(pool) + 1, 0);
  } catch (const std::bad_alloc &) {
    return;  // the rows stay in the pool as valid cuts
  }
  if (*exclRow >= 0) {
    int below = 0;
    for (const int c : selected)
      if (c < *exclRow) ++below;
    *exclRow -= below;
  }
  int room = cutRoom;
  (void)cut_delete_keep_basis(ctx, work.data(), cutsAdded, &room, ctx->node_lp.x, 0.0, selected.data(),
                              static_cast<int>(selected.size()));
}

}  // namespace

int heu_fixing_search(BnbContext *ctx, int *cutsAdded, int cutRoom, int *count, HeuColumnCode *list, int *exclRow,
                      int *errorCode, int *finished, const double *x, int *idxWork, double *coefWork, int keepBasis,
                      int hasReference, double scaleLarge, double absGap, double scaleSmall, double absBound,
                      double objStep, int callMode, int iteration, int timeFactor, int roundLimit, int *binaryDone,
                      int *fixingDone, double boundFactor) {
  if (!ctx || !ctx->work_model || !count || !list || !exclRow || !errorCode || !finished || !x || !idxWork ||
      !coefWork || !cutsAdded || !binaryDone || !fixingDone)
    return 0;
  FixingSearch s;
  s.ctx = ctx;
  s.w = ctx->work_model;
  s.cutsAdded = cutsAdded;
  s.cutRoom = cutRoom;
  s.count = count;
  s.list = list;
  s.exclRow = exclRow;
  s.errorCode = errorCode;
  s.finished = finished;
  s.x = x;
  s.idxWork = idxWork;
  s.coefWork = coefWork;
  s.keepBasis = keepBasis != 0;
  s.hasReference = hasReference != 0;
  s.sLarge = scaleLarge;
  s.absGap = absGap;
  s.sSmall = scaleSmall;
  s.absBound = absBound;
  s.g = objStep;
  s.callMode = callMode;
  s.iteration = iteration;
  s.timeFactor = timeFactor;
  s.roundLimit = roundLimit;
  s.binaryDone = binaryDone;
  s.fixingDone = fixingDone;
  s.boundFactor = boundFactor;
  try {
    return s.run();
  } catch (const std::bad_alloc &) {
    s.put_back();
    *errorCode = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
}
