// Core stage blocks: the core is reordered by stage into a working copy and cut into
// one block per stage pair (row stage r, column stage c <= r).  Diagonal blocks also
// carry the stage's bounds, costs, types, right-hand sides and cones.
#include "stoch/stage_blocks.h"

#include <algorithm>
#include <vector>

#include "driver/info/items.h"
#include "model/model.h"
#include "model/sort_columns.h"
#include "runtime/callback.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"
#include "stoch/stoc_sort.h"
#include "model/model_life.h"

namespace {

inline int col_begin(KXmodel m, int j) { return m->paiAcols[j]; }
// Without a length array the columns are packed, so the next column's begin ends this one.
inline int col_len(KXmodel m, int j) {
  return m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - m->paiAcols[j];
}

// Stage of a position of the stage-ordered copy from the begin arrays.
int stage_of(const int *beg, int nstages, int index) {
  // The first stage that ends beyond the index is taken, which passes over empty stages: with
  // begins 0, 2, 2, 5 the index 2 belongs to stage 2. An index past the last begin gives -1.
  for (int s = 0; s < nstages; ++s)
    if (index < beg[s + 1]) return s;
  return -1;
}

// The working copy in stage order (step 4 of the build).
int make_working_copy(StocStruct *st, KXmodel model, KXmodel *out) {
  StocData *s = st->back;
  int rc = 0;
  *out = nullptr;
  // There are three roads: without begins the stage order is worked out here; with begins and no
  // SP_SF_ORDERED the model already stands in stage order and is copied plainly; with the flag the
  // stored permutation is applied again.
  if (!st->stage_row_beg || !st->stage_col_beg) {
    // Option value 0 forbids reordering, so a model that comes without stage begins is refused.
    if (s && s->opt.core_order_by_stage == 0) return KXERR_INVALID_TEMPORAL_ORDER;
    if (!st->row_stage || !st->col_stage || st->nrow_stage != st->nrows ||
        st->ncol_stage != st->ncols)
      return KXERR_STAGE_NUMBER_NOT_SET;
    // The orders and the sorted stage arrays replace the old ones only once the stage
    // begins pass their check, so that a refused build can be tried again.
    const int m = st->nrows, n = st->ncols;
    std::vector<int> rowOrder(static_cast<size_t>(m)), colOrder(static_cast<size_t>(n));
    std::vector<int> rowStage(st->row_stage, st->row_stage + m), colStage(st->col_stage, st->col_stage + n);
    for (int i = 0; i < m; ++i) rowOrder[i] = i;
    for (int j = 0; j < n; ++j) colOrder[j] = j;
    // The order is sorted by its stage keys, and the keys move along: row stages 2, 0, 1 become 0,
    // 1, 2 with the order 1, 2, 0.
    sp_isort_ikey_i(rowOrder.data(), rowStage.data(), m);
    sp_isort_ikey_i(colOrder.data(), colStage.data(), n);
    std::vector<int> oldRowStage(st->row_stage, st->row_stage + m), oldColStage(st->col_stage, st->col_stage + n);
    std::copy(rowStage.begin(), rowStage.end(), st->row_stage);
    std::copy(colStage.begin(), colStage.end(), st->col_stage);
    // The begins are positions in stage order, so they describe the sorted arrays just stored and
    // not the model's own row and column numbers.
    rc = spc_stage_begins(st, 1);
    if (rc) {
      std::copy(oldRowStage.begin(), oldRowStage.end(), st->row_stage);
      std::copy(oldColStage.begin(), oldColStage.end(), st->col_stage);
      // The begins must go too: if they stayed, the next call would skip this branch and take the
      // model for one that is already ordered.
      mem_free(&st->stage_row_beg);
      mem_free(&st->stage_col_beg);
      return rc;
    }
    mem_free(&st->row_order);
    mem_free(&st->row_pos);
    mem_free(&st->col_order);
    mem_free(&st->col_pos);
    if (sp_calloc(&st->row_order, std::max(m, 1)) || sp_calloc(&st->row_pos, std::max(m, 1)) ||
        sp_calloc(&st->col_order, std::max(n, 1)) || sp_calloc(&st->col_pos, std::max(n, 1))) {
      std::copy(oldRowStage.begin(), oldRowStage.end(), st->row_stage);
      std::copy(oldColStage.begin(), oldColStage.end(), st->col_stage);
      mem_free(&st->stage_row_beg);
      mem_free(&st->stage_col_beg);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    std::copy(rowOrder.begin(), rowOrder.end(), st->row_order);
    std::copy(colOrder.begin(), colOrder.end(), st->col_order);
    spc_invert_order(st->row_order, st->row_pos, m);
    spc_invert_order(st->col_order, st->col_pos, n);
    // With this flag a later build repeats the permutation from the stored orders instead of
    // sorting again.
    st->sflags |= SP_SF_ORDERED;
    *out = KXcopyPermutedModel(model, 0, st->row_order, st->col_order, &rc, st);
  } else if (!(st->sflags & SP_SF_ORDERED)) {
    *out = KXcopyModel(model, &rc);
    // KXcopyModel is not given st, so the core values of the stochastic parameters are put into
    // the plain copy by a separate step.
    if (*out && !rc) rc = spc_apply_spar_core_values(st, *out);
  } else {
    *out = KXcopyPermutedModel(model, 0, st->row_order, st->col_order, &rc, st);
  }
  // The caller uses the copy whenever the code is 0, so a null copy must not pass without an
  // error.
  if (!*out && !rc) rc = KXERR_INTERNAL_ERROR;
  return rc;
}

// Allocations of step 7.
int alloc_stage_arrays(StocStruct *st) {
  const int ns = st->nstages;
  // Arrays that exist are kept, so a build tried again after a failure reuses them.
  if (!st->blocks && sp_calloc(&st->blocks, st->nblocks)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->stage_deps) {
    if (sp_calloc(&st->stage_deps, ns)) return KXERR_NOT_ENOUGH_MEMORY;
    // The extra entry at index ns holds the number of nonempty blocks in the stage's row;
    // auto_aggregate reads it as d[T].
    for (int r = 0; r < ns; ++r)
      if (sp_calloc(&st->stage_deps[r], ns + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!st->stage_nnz && sp_calloc(&st->stage_nnz, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->stage_nints && sp_calloc(&st->stage_nints, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->stage_ones && sp_calloc(&st->stage_ones, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->sample_sizes) {
    if (sp_calloc(&st->sample_sizes, ns)) return KXERR_NOT_ENOUGH_MEMORY;
    // A negative size means that none was given for the stage; spc_set_sample_sizes counts such
    // entries in the same way.
    for (int k = 0; k < ns; ++k) st->sample_sizes[k] = -1;
  }
  return 0;
}

// Stage arrays from the begin arrays when neither exists (step 8).
int derive_stage_arrays(StocStruct *st) {
  if (st->row_stage || st->col_stage) return 0;
  if (sp_calloc(&st->row_stage, std::max(st->nrows, 1)) ||
      sp_calloc(&st->col_stage, std::max(st->ncols, 1)))
    return KXERR_NOT_ENOUGH_MEMORY;
  st->nrow_stage = st->nrows;
  st->ncol_stage = st->ncols;
  for (int s = 0; s < st->nstages; ++s) {
    // The second bound keeps the writes inside the array even if the begins run past the number of
    // rows.
    for (int i = st->stage_row_beg[s]; i < st->stage_row_beg[s + 1] && i < st->nrows; ++i)
      st->row_stage[i] = s;
    for (int j = st->stage_col_beg[s]; j < st->stage_col_beg[s + 1] && j < st->ncols; ++j)
      st->col_stage[j] = s;
  }
  return 0;
}

// Staircase scan (step 9): true when some entry lies above the block diagonal.
bool staircase_violated(StocStruct *st, KXmodel copy) {
  StocData *s = st->back;
  bool violated = false;
  // Positions in the copy are already in stage order, so the begins alone give the stages. A
  // violation is only logged here; cut_blocks uses the result to choose its error code when the
  // nonzeros do not add up.
  for (int j = 0; j < copy->nVars; ++j) {
    const int cs = stage_of(st->stage_col_beg, st->nstages, j);
    for (int k = col_begin(copy, j); k < col_begin(copy, j) + col_len(copy, j); ++k) {
      const int i = copy->paiArows[k];
      const int rs = stage_of(st->stage_row_beg, st->nstages, i);
      if (rs < cs) {
        violated = true;
        sp_log(s, 2,
               "*** Warning: Block angularity of core matrix is violated by A(%d,%d), "
               "(rstg,cstg):(%d,%d).\n",
               i, j, rs, cs);
      }
    }
  }
  return violated;
}

// Cone stages (step 10): each cone's line goes to the log.
int place_cones(StocStruct *st, KXmodel copy) {
  st->ncones = copy->nCones;
  if (st->ncones <= 0) return 0;
  mem_free(&st->cone_stage);
  if (sp_calloc(&st->cone_stage, st->ncones)) return KXERR_NOT_ENOUGH_MEMORY;
  // This reads st->core and st->col_stage, so the copy must be stored in the record and the stage
  // arrays derived before cones are placed.
  int rc = spc_cone_stages(st, st->cone_stage);
  if (rc) return rc;
  for (int k = 0; k < st->ncones; ++k)
    sp_log(st->back, 1, "\nCone %d belongs to stage: %d", k, st->cone_stage[k]);
  // The refusal has a loop of its own, so the log shows the stage of every cone, including the -1
  // of those that span stages, before the build stops.
  for (int k = 0; k < st->ncones; ++k)
    if (st->cone_stage[k] < 0) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  return 0;
}

// Replaces *dst by n values of src starting at from, or by the fill value when the model has no
// such array. At least one element is allocated, so the pointer is not null for an empty stage.
template <typename T>
int copy_range(T **dst, const T *src, int from, int n, T fill) {
  mem_free(dst);
  if (sp_calloc(dst, std::max(n, 1))) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < n; ++k) (*dst)[k] = src ? src[from + k] : fill;
  return 0;
}

// Block shells and the diagonal blocks' stage data (step 11).
int make_shells(StocStruct *st, KXmodel copy) {
  for (int r = 0; r < st->nstages; ++r)
    for (int c = 0; c <= r; ++c) {
      // Blocks lie row by row in a packed lower triangle: r = 2, c = 1 gives 2 * 3 / 2 + 1 = 4.
      StageBlock &b = st->blocks[r * (r + 1) / 2 + c];
      // Explicit stage counts win over the begins; fill_block later checks that the two agree on
      // the columns.
      b.ncols = st->stage_ncols ? st->stage_ncols[c] : st->stage_col_beg[c + 1] - st->stage_col_beg[c];
      b.nrows = st->stage_nrows ? st->stage_nrows[r] : st->stage_row_beg[r + 1] - st->stage_row_beg[r];
      b.rstage = r;
      b.cstage = c;
      mem_free(&b.col_beg);
      if (sp_calloc(&b.col_beg, b.ncols + 1)) return KXERR_NOT_ENOUGH_MEMORY;
      st->max_stage_rows = std::max(st->max_stage_rows, b.nrows);
      st->max_stage_cols = std::max(st->max_stage_cols, b.ncols);
      // Off-diagonal blocks end here with their sizes and a zeroed column array.
      if (r != c) continue;
      const int c0 = st->stage_col_beg[r], r0 = st->stage_row_beg[r];
      if (copy_range(&b.lb, copy->padL, c0, b.ncols, 0.0) ||
          copy_range(&b.ub, copy->padU, c0, b.ncols, 0.0) ||
          copy_range(&b.cost, copy->padC, c0, b.ncols, 0.0) ||
          copy_range(&b.col_type, copy->pachVarTypes, c0, b.ncols, 'C') ||
          copy_range(&b.rhs, copy->padB, r0, b.nrows, 0.0) ||
          copy_range(&b.row_type, copy->pachConTypes, r0, b.nrows, 'G'))
        return KXERR_NOT_ENOUGH_MEMORY;
      // Cones of this stage, members local to the stage.
      mem_free(&b.cone_beg);
      mem_free(&b.cone_col);
      mem_free(&b.cone_type);
      b.ncones = b.cone_nnz = 0;
      // The leading 0 lets cone k of the stage run from beg[k] to beg[k + 1].
      std::vector<int> beg{0}, cols;
      std::vector<char> types;
      for (int k = 0; k < st->ncones; ++k) {
        if (st->cone_stage[k] != r) continue;
        char type = 'Q';
        int nnz = 0;
        std::vector<int> members(static_cast<size_t>(std::max(copy->nVars, 1)));
        int rc = KXgetConeDatai(st->core, k, &type, &nnz, members.data());
        if (rc) return rc;
        types.push_back(type);
        // With the stage starting at column 10, member 12 becomes 2. place_cones has refused cones
        // that span stages, so each member lies in this stage.
        for (int m = 0; m < nnz; ++m) cols.push_back(members[m] - c0);
        beg.push_back(static_cast<int>(cols.size()));
      }
      b.ncones = static_cast<int>(types.size());
      b.cone_nnz = static_cast<int>(cols.size());
      if (b.ncones > 0) {
        if (copy_range(&b.cone_beg, beg.data(), 0, b.ncones + 1, 0) ||
            copy_range(&b.cone_col, cols.data(), 0, b.cone_nnz, 0) ||
            copy_range(&b.cone_type, types.data(), 0, b.ncones, 'Q'))
          return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
  return 0;
}

// Fills block (r, c) from the copy's columns of stage c (step 13).
int fill_block(StocStruct *st, KXmodel copy, int r, int c) {
  StageBlock &b = st->blocks[r * (r + 1) / 2 + c];
  // Values left from an earlier fill mean the block was not released; spc_build_stage_blocks frees
  // them when a build fails.
  if (b.val) return KXERR_INTERNAL_ERROR;
  const int ns = st->nstages;
  // The first guess is an even spread over ns * ns blocks, but at least 100: 9000 nonzeros in 3
  // stages give 1000 entries. The guess need not hold, since the arrays grow below.
  b.cap = std::max({b.cap, 100, (copy->nNonz / ns) / ns});
  b.nnz = 0;
  mem_free(&b.ent_row);
  mem_free(&b.ent_col);
  if (sp_calloc(&b.val, b.cap) || sp_calloc(&b.ent_row, b.cap) || sp_calloc(&b.ent_col, b.cap))
    return KXERR_NOT_ENOUGH_MEMORY;
  const int r0 = st->stage_row_beg[r], r1 = st->stage_row_beg[r + 1];
  int walked = 0;
  for (int j = st->stage_col_beg[c]; j < st->stage_col_beg[c + 1]; ++j, ++walked) {
    const int jj = j - st->stage_col_beg[c];
    // Checked before col_beg is written, because the column range comes from the begins while the
    // array was sized by b.ncols.
    if (jj >= b.ncols) return KXERR_INTERNAL_ERROR;
    b.col_beg[jj] = b.nnz;
    for (int k = col_begin(copy, j); k < col_begin(copy, j) + col_len(copy, j); ++k) {
      const int i = copy->paiArows[k];
      // Entries of other row stages are left to the other blocks of this column stage. One above
      // the diagonal fits no block and shows up as a shortfall in the total of cut_blocks.
      if (i < r0 || i >= r1) continue;
      if (b.nnz >= b.cap) {
        const int grown = 2 * b.cap;
        if (sp_grow(&b.val, b.cap, grown) || sp_grow(&b.ent_row, b.cap, grown) ||
            sp_grow(&b.ent_col, b.cap, grown))
          return KXERR_NOT_ENOUGH_MEMORY;
        b.cap = grown;
      }
      b.val[b.nnz] = copy->padAcoef[k];
      b.ent_row[b.nnz] = i - r0;
      b.ent_col[b.nnz] = jj;
      ++b.nnz;
    }
  }
  // Fewer columns than the shell expects would leave begins in col_beg that were not set.
  if (walked != b.ncols) return KXERR_INTERNAL_ERROR;
  b.col_beg[b.ncols] = b.nnz;
  return 0;
}

// Steps 5 to 16 on a working copy that is already in st->core.
int cut_blocks(StocStruct *st, KXmodel model, KXmodel copy, double clockStart) {
  StocData *s = st->back;
  // Blocks take their entries in the order of the copy, so sorting the columns once here orders
  // the entries in every block.
  int rc = mdl_sort_column_entries(copy);
  if (rc) return rc;
  // Class and sense are read from the caller's model and kept in the record, where the solve
  // driver tests the class to choose or refuse a method.
  if (s) {
    rc = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &s->results.model_class);
    if (!rc) rc = KXgetModelIntParameter(model, KX_IPARAM_OBJSENSE, &s->results.objsense);
    if (rc) return rc;
  }
  // The order matters: the stage arrays must exist before the cones are placed, and the cone
  // stages before the shells collect their cones.
  rc = alloc_stage_arrays(st);
  if (!rc) rc = derive_stage_arrays(st);
  if (rc) return rc;
  const bool violated = staircase_violated(st, copy);
  rc = place_cones(st, copy);
  if (!rc) rc = make_shells(st, copy);
  if (rc) return rc;
  sp_log(s, 1, "\nGenerating block matrices\n");
  const TimeStamp start = s ? s->results.start_stamp : TimeStamp{0, 0};
  for (int r = 0; r < st->nstages; ++r)
    for (int c = 0; c <= r; ++c) {
      const int b = r * (r + 1) / 2 + c;
      // The callback runs before each block, so a long build can be interrupted between blocks;
      // the caller then releases what was filled.
      if (env_callback_dispatch(model, start, -1.0, KX_LOC_SP_BUILD, 1) < 0)
        return KXERR_USER_INTERRUPT;
      if (b % 100 == 0) sp_log(s, 10, "\nGenerated %d block matrices", b + 1);
      rc = fill_block(st, copy, r, c);
      if (rc) return rc;
    }
  sp_log(s, 1, "\nDone generating %d block matrices, time: %.2f secs \n", st->nblocks,
         tim_clock_seconds() - clockStart);
  long long total = 0;
  int nonEmpty = 0;
  for (int r = 0; r < st->nstages; ++r) {
    st->stage_nnz[r] = 0;
    st->stage_deps[r][st->nstages] = 0;
    for (int c = 0; c <= r; ++c) {
      StageBlock &b = st->blocks[r * (r + 1) / 2 + c];
      if (b.nnz != b.col_beg[b.ncols]) return KXERR_INVALID_TOTAL_NONZEROES;
      // For a plain staircase with 3 stages the row of stage 2 reads 0, 1, 1 and then the count 2,
      // which is the pattern auto_aggregate looks for.
      st->stage_deps[r][c] = b.nnz > 0 ? 1 : 0;
      if (b.nnz > 0) {
        ++st->stage_deps[r][st->nstages];
        ++nonEmpty;
        total += b.nnz;
      }
      // The arrays are cut down to the entries in use, but an empty block keeps one element so
      // that its pointers stay valid.
      const int keep = std::max(b.nnz, 1);
      if (sp_grow(&b.val, b.cap, keep) || sp_grow(&b.ent_row, b.cap, keep) ||
          sp_grow(&b.ent_col, b.cap, keep))
        return KXERR_NOT_ENOUGH_MEMORY;
      b.cap = b.nnz;
      st->stage_nnz[r] += b.nnz;
    }
    st->max_stage_nnz = std::max(st->max_stage_nnz, st->stage_nnz[r] + 1);
    const StageBlock &d = st->blocks[r * (r + 1) / 2 + r];
    // Integers are counted on the diagonal block, which holds the stage's own columns;
    // spc_solve_decomp adds these counts up to see whether integers fall into the later stages.
    st->stage_nints[r] = 0;
    for (int k = 0; k < d.ncols; ++k)
      if (d.col_type[k] == 'B' || d.col_type[k] == 'I') ++st->stage_nints[r];
  }
  // Each nonzero must land in exactly one block. With entries above the diagonal the shortfall is
  // the model's structure and gets its own code; without them it is an internal error.
  if (total != copy->nNonz) {
    sp_log(s, 1, "\nError: Expecting %d nonz, found %lld...", copy->nNonz, total);
    if (violated) {
      sp_log(s, 1, "\nError: Core matrix is not block angular.");
      return KXERR_INVALID_TOTAL_NONZEROES;
    }
    return KXERR_INTERNAL_ERROR;
  }
  sp_log(s, 2, "\nCore model (MPS) has %d time stages, %d blocks, %d of which are nzs.",
         st->nstages, st->nblocks, nonEmpty);
  if (!(st->sflags & SP_SF_ILIST))
    for (int r = 0; r < st->nstages; ++r)
      sp_log(s, 3, "\nStage %d has %d cons, %d vars (%d ints).", r,
             st->blocks[r * (r + 1) / 2 + r].nrows, st->blocks[r * (r + 1) / 2 + r].ncols,
             st->stage_nints[r]);
  sp_log(s, 1, "\n");
  return 0;
}

}  // namespace

void spc_invert_order(const int *order, int *pos, int n) {
  // The order 1, 2, 0 gives the positions 2, 0, 1, so pos[order[i]] == i for each i.
  for (int i = 0; i < n; ++i) pos[order[i]] = i;
}

// With rebuild the begins are counted from the stage arrays; without it the call only checks the
// stage counts, and just those counts that are present.
int spc_stage_begins(StocStruct *st, int rebuild) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  const int ns = st->nstages;
  if (rebuild) {
    if (!st->row_stage || !st->col_stage) return KXERR_STAGE_NUMBER_NOT_SET;
    // An old length of 0 stands for an array that does not exist yet.
    if (sp_grow(&st->stage_row_beg, st->stage_row_beg ? ns + 1 : 0, ns + 1) ||
        sp_grow(&st->stage_col_beg, st->stage_col_beg ? ns + 1 : 0, ns + 1))
      return KXERR_NOT_ENOUGH_MEMORY;
    // The begin of stage s is the number of rows or columns in earlier stages: row stages 0, 1, 1,
    // 2 give the begins 0, 1, 3, 4. The entry at ns closes the last stage.
    for (int s = 0; s <= ns; ++s) {
      int nr = 0, nc = 0;
      for (int i = 0; i < st->nrows; ++i) nr += st->row_stage[i] < s ? 1 : 0;
      for (int j = 0; j < st->ncols; ++j) nc += st->col_stage[j] < s ? 1 : 0;
      st->stage_row_beg[s] = nr;
      st->stage_col_beg[s] = nc;
    }
  }
  for (int s = 0; s < ns; ++s) {
    // Stage 0 may have no rows and gets only the warning; a later stage without rows, or a stage
    // without columns, ends the build.
    if (st->stage_nrows && st->stage_nrows[s] == 0) {
      sp_log(st->back, 1, "\n***Warning: No rows were assigned to stage %d.\n", s);
      if (s > 0) return KXERR_NO_ROWS_ASSIGNED_TO_STAGE;
    }
    if (st->stage_ncols && st->stage_ncols[s] == 0) {
      sp_log(st->back, 1, "\n***Error: No columns were assigned to stage %d.", s);
      return KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE;
    }
  }
  return 0;
}

// The member numbers index col_stage directly, so st->core and col_stage must be in the same
// column order.
int spc_cone_stages(StocStruct *st, int *stage) {
  if (!st || !st->core || !st->col_stage || !stage) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel core = st->core;
  std::vector<int> members(static_cast<size_t>(std::max(core->nVars, 1)));
  std::vector<int> count(static_cast<size_t>(std::max(st->nstages, 1)));
  for (int k = 0; k < core->nCones; ++k) {
    char type = 'Q';
    int nnz = 0;
    const int rc = KXgetConeDatai(core, k, &type, &nnz, members.data());
    if (rc) return rc;
    std::fill(count.begin(), count.end(), 0);
    for (int m = 0; m < nnz; ++m) {
      const int j = members[m];
      // A member without a valid stage is counted nowhere, which leaves its cone at -1.
      const int s = j >= 0 && j < st->ncol_stage ? st->col_stage[j] : -1;
      if (s >= 0 && s < st->nstages) ++count[s];
    }
    stage[k] = -1;
    // A stage is set only if it holds the whole cone: three members counted 2 and 1 in two stages
    // leave -1, which place_cones refuses.
    for (int s = 0; s < st->nstages; ++s)
      if (count[s] == nnz) stage[k] = s;
  }
  return 0;
}

// Copies the model in stage order, cuts the copy into blocks and marks the record final. On
// failure the earlier core comes back and the fills are dropped, so the call can be repeated.
int spc_build_stage_blocks(StocStruct *st, KXmodel model) {
  if (!st || !model) return KXERR_ILLEGAL_NULL_POINTER;
  // A finished record is left as it is, even if the model has changed since; the blocks are built
  // again only once this flag is cleared.
  if (st->sflags & SP_SF_FINAL) return 0;
  if (st->nstages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
  // The earlier core is set aside rather than deleted, because it is needed again if this build
  // fails.
  KXmodel previous = st->core;
  st->core = nullptr;
  st->objsense = model->nObjSense;
  st->objconst = model->dObjConst;
  st->ncols = model->nVars;
  st->nrows = model->nCons;
  // Three stages give 3 * 4 / 2 = 6 blocks, the lower triangle with its diagonal.
  st->nblocks = st->nstages * (st->nstages + 1) / 2;
  const double clockStart = tim_clock_seconds();
  KXmodel copy = nullptr;
  int rc = make_working_copy(st, model, &copy);
  if (!rc) {
    mdl_mark_kept(copy);
    // The copy is stored before the cut because the cone steps read it through st->core.
    st->core = copy;
    rc = cut_blocks(st, model, copy, clockStart);
  }
  if (rc) {
    // The blocks filled by this call go, so that a later call starts over.
    for (int b = 0; st->blocks && b < st->nblocks; ++b) {
      // fill_block refuses a block whose val is set, so freeing it here is what makes another
      // attempt possible.
      mem_free(&st->blocks[b].val);
      mem_free(&st->blocks[b].ent_row);
      mem_free(&st->blocks[b].ent_col);
      st->blocks[b].nnz = 0;
    }
    mdl_delete_kept(&copy);
    st->core = previous;
    return rc;
  }
  // The earlier core goes only now, when nothing can fail any more and the new one has taken its
  // place.
  mdl_delete_kept(&previous);
  // The record now holds linear blocks, so the instruction-list mark, on which spc_solve_decomp
  // refuses a record, is taken off.
  st->sflags &= ~SP_SF_ILIST;
  st->sflags |= SP_SF_FINAL;
  return 0;
}
