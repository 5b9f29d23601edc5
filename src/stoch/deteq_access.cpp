// What the host may take of the stochastic code's own models: the deterministic
// equivalents (kept by the record; a second request returns the same model), a block
// structure of the implicit equivalent that separates the first stage from one block
// per scenario, the stage-block decomposition's model, and the names of the
// stochastic parameters.
#include <cstring>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "stoch/deteq.h"
#include "stoch/sp_solve.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// Returns the equivalent of the sampled record when there is one, otherwise that of the exact
// tree, and falls back to sampling when the exact tree is too large.
KXmodel get_deteq(KXmodel model, int type, int *err) {
  if (!model) {
    *err = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  StocData *s = model->pStocData;
  if (!s) {
    *err = KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return nullptr;
  }
  if (s->sampled) return spc_build_deteq(s->sampled, type, err);
  KXmodel out = spc_build_deteq(s, type, err);
  // These two codes alone lead to sampling; success and other errors go straight back to the
  // caller.
  if (*err != KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS && *err != KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER) return out;
  // The exact tree cannot be built: sample it when a sample size is set.
  std::vector<int> sizes(static_cast<size_t>(s->stoc.nstages) + 1, 0);
  int rc = spc_sample_sizes(s, sizes.data(), *err);
  // This step is expected to leave a sampled record in s->sampled, which is checked before it is
  // used.
  if (!rc) rc = spc_set_sample_sizes(s, sizes.data());
  if (rc) {
    *err = rc;
    return nullptr;
  }
  if (!s->sampled) {
    *err = KXERR_INTERNAL_ERROR;
    return nullptr;
  }
  // The sampled record takes the options before its build, so that the equivalent is built under
  // the same settings.
  spc_copy_options(s->sampled, s);
  return spc_build_deteq(s->sampled, type, err);
}

int set_block_structure(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *own = model->pStocData;
  if (!own) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  int rc = 0;
  // The equivalent must exist first, because its column and row counts size the block arrays.
  KXmodel e = get_deteq(model, SP_DETEQ_IMPLICIT, &rc);
  if (rc) return rc;
  if (!e) return KXERR_INTERNAL_ERROR;
  // Chosen after get_deteq, since that call may just have created the sampled record; the tree
  // read below must be the one the equivalent was built from.
  StocData *s = own->sampled ? own->sampled : own;
  int T = 0, N = 0, S = 0, cols = 0, rows = 0;
  rc = KXgetStocInfo(model, 2222, -1, &T);
  if (!rc) rc = KXgetStocInfo(model, 2223, -1, &N);
  if (!rc) rc = KXgetStocInfo(model, 2220, -1, &S);
  if (!rc) rc = KXgetInfo(e, KX_IINFO_NUM_VARS, &cols);
  if (!rc) rc = KXgetInfo(e, KX_IINFO_NUM_CONS, &rows);
  if (rc) return rc;
  std::vector<int> rowBlock(static_cast<size_t>(rows) + 1, 0), colBlock(static_cast<size_t>(cols) + 1, 0);
  // The group of every stage.
  std::vector<int> group(static_cast<size_t>(T) + 1, 0);
  int groups = T;
  // Up to two stages need no aggregation, as each stage is its own group. A single stage gives one
  // group and is refused by the test for two groups below.
  if (T <= 2) {
    for (int t = 0; t < T; ++t) group[static_cast<size_t>(t)] = t;
  } else {
    const EventTree &tree = s->tree;
    if (!tree.aggr_scheme || tree.aggr_groups <= 0) {
      sp_log(s, 1, "\nError: Aggregation into two-stages is required to set block structure.\n");
      return KXERR_INFORMATION_NOT_AVAILABLE;
    }
    int sum = 0;
    // The scheme holds the number of consecutive stages in each group: {3, 1} with T = 4 gives the
    // groups 0, 0, 0, 1. The bound sum + q < T keeps a scheme that is too long from writing past
    // the array, and its sum is then refused.
    for (int g = 0; g < tree.aggr_groups; ++g) {
      if (tree.aggr_scheme[g] < 1) {
        // A sum of -1 cannot equal T, so an empty or negative group ends in the refusal below.
        sum = -1;
        break;
      }
      for (int q = 0; q < tree.aggr_scheme[g] && sum + q < T; ++q) group[static_cast<size_t>(sum + q)] = g;
      sum += tree.aggr_scheme[g];
    }
    if (sum != T) {
      sp_log(s, 1, "\nError: Invalid aggregation scheme in setting block structure.\n");
      return KXERR_AGGREGATION_STRUCTURE_NOT_COMPATIBLE;
    }
    groups = tree.aggr_groups;
  }
  if (groups != 2) {
    sp_log(s, 1, "\nError: Aggregation into two-stages is required to set block structure.\n");
    return KXERR_ERROR_IN_INPUT;
  }
  // The last S nodes are taken as the leaves, one per scenario, so L is the number of nodes before
  // them. With two stages, S = 3 and N = 4, L is 1: node 0 goes to block 0 and nodes 1, 2, 3 go to
  // blocks 1, 2, 3, which makes the S + 1 blocks loaded at the end.
  const int L = N - S;
  for (int i = 0; i < N; ++i) {
    int c0 = 0, r0 = 0, t = 0, c1 = cols, r1 = rows;
    rc = KXgetStocInfo(model, 2228, i, &c0);
    if (!rc) rc = KXgetStocInfo(model, 2229, i, &r0);
    if (!rc) rc = KXgetStocInfo(model, 2219, i, &t);
    // A node's columns and rows end where those of the next node begin, and the last node runs to
    // the end of the model. This relies on nodes being numbered in the order of their offsets.
    if (!rc && i + 1 < N) rc = KXgetStocInfo(model, 2228, i + 1, &c1);
    if (!rc && i + 1 < N) rc = KXgetStocInfo(model, 2229, i + 1, &r1);
    if (rc) return rc;
    // Checked before the loops, because these offsets index rowBlock and colBlock directly.
    if (t < 0 || t >= T || c0 < 0 || r0 < 0 || c1 > cols || r1 > rows) return KXERR_INTERNAL_ERROR;
    const int g = group[static_cast<size_t>(t)];
    const int block = i < L ? g : (i - L) + g;
    for (int c = c0; c < c1; ++c) colBlock[static_cast<size_t>(c)] = block;
    for (int r = r0; r < r1; ++r) rowBlock[static_cast<size_t>(r)] = block;
  }
  return KXloadBlockStructure(e, S + 1, rowBlock.data(), colBlock.data(), 3);
}

int load_names(KXmodel model, int n, char **names) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = sp_ensure_record(model);
  if (rc) return rc;
  // A null list leaves the names already loaded in place; only the record is ensured. An n of 0
  // with a list clears them.
  if (!names) return 0;
  if (n < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  long long size = 0;
  // Summed in 64 bits and limited before any narrowing, because the offsets are int. The names
  // "a", null, "bc" take 2 + 1 + 3 = 6 characters with offsets 0, 2, 3; a null name is stored as
  // an empty one.
  for (int k = 0; k < n; ++k) size += static_cast<long long>(names[k] ? std::strlen(names[k]) : 0) + 1;
  if (size > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  StocData *s = model->pStocData;
  NameList &list = s->spar_names;
  // A lookup table of the old names would answer with stale indices.
  opt_release_name_table(&s->spar_hash, &s->spar_hash_used);
  mem_free(&list.text);
  mem_free(&list.offsets);
  mem_free(&list.names);
  list.count = 0;
  model->nStocParTextLen = 0;
  if (n == 0) return 0;
  // The old names are gone by now, so running out of memory leaves an empty list with count 0.
  if (mem_malloc_chars(&list.text, static_cast<mem_count_t>(size), MEM_HERE) ||
      mem_malloc_ints(&list.offsets, static_cast<mem_count_t>(n), MEM_HERE)) {
    mem_free(&list.text);
    mem_free(&list.offsets);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int at = 0;
  for (int k = 0; k < n; ++k) {
    const char *name = names[k] ? names[k] : "";
    const size_t len = std::strlen(name);
    list.offsets[k] = at;
    std::memcpy(list.text + at, name, len + 1);
    at += static_cast<int>(len) + 1;
  }
  list.count = n;
  model->nStocParTextLen = at;
  return 0;
}

}  // namespace

KXAPI KXmodel KXgetDeteqModel(KXmodel pModel, int nType, int *pnErrorcode) {
  int dummy = 0;
  int &err = pnErrorcode ? *pnErrorcode : dummy;
  err = 0;
  KXmodel out = nullptr;
  const int rc = run_model_change(pModel, [&] {
    int e = 0;
    out = get_deteq(pModel, nType, &e);
    return e;
  });
  // The wrapper's code is the final one. A model can come back together with a nonzero code, for
  // instance when the host interrupts at the end of the build.
  err = rc;
  return out;
}

KXAPI int KXsetDeteqBlockStructure(KXmodel pModel) {
  return run_model_change(pModel, [&] { return set_block_structure(pModel); });
}

KXAPI KXmodel KXgetSBDModel(KXmodel pModel, int *pnErrorcode) {
  int e = 0;
  KXmodel out = nullptr;
  const int rc = run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    StocData *s = pModel->pStocData;
    // Uses the sampled record when there is one, as get_deteq does, so both models describe the
    // same tree.
    out = sbd_build_model(s->sampled ? s->sampled : s, &e);
    return e;
  });
  if (pnErrorcode) *pnErrorcode = rc;
  return out;
}

KXAPI int KXloadStocParNames(KXmodel pModel, int nNames, char **paszNames) {
  return run_model_change(pModel, [&] { return load_names(pModel, nNames, paszNames); });
}
