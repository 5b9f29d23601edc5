// The sub-MIP solve of a neighbourhood taken component by component: when the root
// split the model into independent components (one search tree each), every
// unfinished component is solved on its own with the others fixed at a reference point
// (or relaxed to continuous columns), and each point found is stored through the
// per-tree incumbent routine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/submip_run.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

bool holds_point(const MipSolution *ms) {
  return ms && (ms->nMipStatus == KX_STATUS_OPTIMAL || ms->nMipStatus == KX_STATUS_FEASIBLE ||
                ms->nMipStatus == 8);
}

// One recorded change of a column's type or bound, with the value it had.
template <typename T>
struct Change {
  int col;
  T value;
  T old;
};

// The three change lists of one component solve.
struct ChangeLists {
  std::vector<Change<char>> types;
  std::vector<Change<double>> lower, upper;

  void clear() {
    types.clear();
    lower.clear();
    upper.clear();
  }
  // Sends the new values (bounds only, or types too) to the model.
  void apply(KXmodel w, bool withTypes, std::vector<int> &cols, std::vector<double> &vals,
             std::vector<char> &chars) const {
    if (withTypes && !types.empty()) {
      cols.clear();
      chars.clear();
      for (const auto &c : types) {
        cols.push_back(c.col);
        chars.push_back(c.value);
      }
      (void)KXmodifyVariableType(w, static_cast<int>(cols.size()), cols.data(), chars.data());
    }
    send(w, lower, true, false, cols, vals);
    send(w, upper, false, false, cols, vals);
  }
  // Puts every recorded old value back, the types last.
  void undo(KXmodel w, std::vector<int> &cols, std::vector<double> &vals,
            std::vector<char> &chars) const {
    send(w, lower, true, true, cols, vals);
    send(w, upper, false, true, cols, vals);
    if (types.empty()) return;
    cols.clear();
    chars.clear();
    for (const auto &c : types) {
      cols.push_back(c.col);
      chars.push_back(c.old);
    }
    (void)KXmodifyVariableType(w, static_cast<int>(cols.size()), cols.data(), chars.data());
  }

 private:
  static void send(KXmodel w, const std::vector<Change<double>> &list, bool isLower, bool old,
                   std::vector<int> &cols, std::vector<double> &vals) {
    if (list.empty()) return;
    cols.clear();
    vals.clear();
    // Old values go back newest first, so that a bound changed twice ends as it began.
    if (old) {
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (void)(isLower ? KXmodifyLowerBounds(w, 1, &it->col, &it->old)
                       : KXmodifyUpperBounds(w, 1, &it->col, &it->old));
      }
      return;
    }
    for (const auto &c : list) {
      cols.push_back(c.col);
      vals.push_back(c.value);
    }
    const int k = static_cast<int>(cols.size());
    (void)(isLower ? KXmodifyLowerBounds(w, k, cols.data(), vals.data())
                   : KXmodifyUpperBounds(w, k, cols.data(), vals.data()));
  }
};

}  // namespace

bool heu_submip_components(BnbContext *ctx, HeuComponentRun *run, int *rc) {
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  const int n = ctx->lpdata.nCols, nInt = ctx->ipdata.nIntCols, K = ctx->tree_count;
  const int *curLower = ctx->ipdata.intLower, *curUpper = ctx->ipdata.intUpper;
  const double *cost = w->padC;
  // The work storage of the whole loop: without it the caller solves the neighbourhood
  // as one model.
  ChangeLists lists;
  std::vector<int> cols;
  std::vector<double> vals, x;
  std::vector<char> chars;
  try {
    const size_t cap = 2 * static_cast<size_t>(n) + 1;
    x.resize(static_cast<size_t>(n));
    lists.types.reserve(cap);
    lists.lower.reserve(cap);
    lists.upper.reserve(cap);
    cols.reserve(cap);
    vals.reserve(cap);
    chars.reserve(cap);
  } catch (const std::bad_alloc &) {
    return false;
  }
  {
    // Reference mode and point.
    int c2 = run->cutoffCode > 1 ? 2 : 1;
    const double *ref = run->refPoint;
    if (!ref && ctx->tree_fixed_val && ctx->tree_type) {
      bool all = true;
      for (int t = 0; t < K && all; ++t) all = ctx->tree_type[t] == 3 || ctx->tree_type[t] == 4;
      if (all) ref = ctx->tree_fixed_val;
    }
    const double refCutoff = run->cutoffValue;
    int R = 0;
    for (int k = 0; k < K; ++k) {
      if (ctx->tree_type[k] == 4) continue;
      lists.clear();
      int code = 0;
      double v = 0.0;
      const char *types = w->pachVarTypes;
      auto typeOf = [&](int j) { return types ? types[j] : 'C'; };
      if (ref) {
        v = w->dObjConst;
        for (int j = 0; j < n; ++j) {
          if (ctx->col_tree[j] == k + 1) continue;
          if (typeOf(j) != 'C') lists.types.push_back({j, 'C', typeOf(j)});
          if (ctx->col_lb[j] == ctx->col_ub[j]) {
            v += cost[j] * ctx->col_lb[j];
            continue;
          }
          v += cost[j] * ref[j];
          if (ref[j] != ctx->col_lb[j]) lists.lower.push_back({j, ref[j], w->padL[j]});
          if (ref[j] != ctx->col_ub[j]) lists.upper.push_back({j, ref[j], w->padU[j]});
        }
        if (ctx->tree_type[k] == 3) {
          v += ctx->tree_target[k];
          code = 2;
        }
      } else {
        for (int q = 0; q < nInt; ++q) {
          const int j = ctx->ipdata.intCols[q];
          if (ctx->col_tree[j] == k + 1) continue;
          lists.types.push_back({j, 'C', typeOf(j)});
          if (run->savedLower[q] != curLower[q]) lists.lower.push_back({j, ctx->col_lb[j], w->padL[j]});
          if (run->savedUpper && run->savedUpper[q] != curUpper[q])
            lists.upper.push_back({j, ctx->col_ub[j], w->padU[j]});
        }
        code = run->cutoffCode;
        v = run->cutoffValue;
      }
      lists.apply(w, true, cols, vals, chars);

      SubMipSettings set = run->base;
      set.limits_mode = 0;
      set.iter_limit = set.iter_limit_sim = set.iter_limit_nlp = set.iter_limit_ipm = -1.0;
      set.branch_limit = -1;
      set.incumbent_cap = 1e30;
      set.incumbent_mode = c2;
      set.parent_incumbent = refCutoff;
      if (run->mode < 2) {
        set.use_cutoff = code;
        set.cutoff_value = v;
        // The first solve starts its presolve without the search's conflict graph;
        // the second one below gets it.
        int inc = 0;
        R = heu_call_submip(ctx, &set, &run->bound, &inc, run->progress, nullptr, false);
      }
      const bool found = holds_point(ms);
      if (R == 0 && ((found && run->mode >= 2) || (!found && run->mode != 0))) {
        // The caller's fixings inside the component are undone for the second solve.
        int kInt = 0;
        for (int q = 0; q < nInt; ++q) {
          const int j = ctx->ipdata.intCols[q];
          if (ctx->col_tree[j] != k + 1) continue;
          ++kInt;
          if (run->savedLower[q] != curLower[q]) lists.lower.push_back({j, ctx->col_lb[j], w->padL[j]});
          if (run->savedUpper && run->savedUpper[q] != curUpper[q])
            lists.upper.push_back({j, ctx->col_ub[j], w->padU[j]});
        }
        lists.apply(w, false, cols, vals, chars);
        set = run->base;
        set.limits_mode = 0;
        set.iter_limit = set.iter_limit_sim = set.iter_limit_nlp = set.iter_limit_ipm = -1.0;
        set.branch_limit = -1;
        set.incumbent_cap = 1e30;
        set.incumbent_mode = c2;
        set.parent_incumbent = refCutoff;
        set.use_cutoff = code;
        set.cutoff_value = v;
        set.time_limit = (2 * kInt < nInt && kInt > 20) ? (run->T + K) / K : run->T / 2.0;
        int inc = 0;
        R = heu_call_submip(ctx, &set, &run->bound, &inc, run->progress, nullptr);
      }
      lists.undo(w, cols, vals, chars);

      if (holds_point(ms)) {
        const int solStatus = ms->nMipStatus;
        ms->nMipStatus = KX_STATUS_UNKNOWN;
        std::memcpy(x.data(), ms->padX, sizeof(double) * static_cast<size_t>(n));
        int st = 0;
        const int typeBefore = ctx->tree_type[k];
        const double targetBefore = ctx->tree_target[k];
        if (bnb_store_incumbent(ctx, x.data(), 0.0, 11, 1, &st, -1.0, 1) != 0) {
          *run->improved = 1;
          // The nested point holds the other components at the reference point (or
          // relaxed), so it is no point of the whole model's search.  The combined
          // point, once accepted, is what the record holds now (status feasible),
          // whatever status the nested solve ended with: that point and its objective
          // become the cutoff and the point put back at the end.
          if (ms->nMipStatus == KX_STATUS_FEASIBLE) {
            c2 = 2;
            run->cutoffCode = 2;
            run->cutoffValue = run->z0 = ms->dMipObj;
            run->hasIncumbent = true;
            std::memcpy(run->point, ms->padX, sizeof(double) * static_cast<size_t>(n));
          }
        }
        // An optimal nested solve closes the component only when its point became the
        // component's part here: a nested optimum that does not beat the part already
        // held proves nothing about the component (the nested search may close on the
        // reference objective it was handed).
        const bool ownPart = ctx->tree_type[k] == 3 &&
                             (typeBefore != 3 || ctx->tree_target[k] != targetBefore);
        if (run->mode >= 2 && solStatus == KX_STATUS_OPTIMAL && ownPart) ctx->tree_type[k] = 4;
        if (R == 0) R = st;
      }
      if (R == KXERR_ITERATION_LIMIT_REACHED || R == KXERR_USER_INTERRUPT ||
          R == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND)
        break;
      R = 0;
    }
    *rc = R;
  }
  return true;
}
