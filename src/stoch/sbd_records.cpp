// Records of the stage-block decomposition: the root's stack of candidate first-stage
// points, the context a stochastic record keeps for a run, and the release of the node
// tree with the block models its nodes own.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <numeric>

#include "model/model.h"
#include "stoch/node_solve.h"
#include "stoch/sbd_records.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "model/model_life.h"

// Keeps candidate first-stage points on a last-in, first-out stack: sbd_kbest_callback pushes
// points through sbd_cand_push, and sbd_cand_fix_root pops the newest and pins the root model's
// stage-0 columns to it until sbd_cand_unfix_root puts the block's bounds back. Allocation
// failures come back as error codes, and a candidate record built only in part is still returned
// so that its holder can release it. Teardown starts at sbd_free_context, which marks the nodes
// that own their block model before it frees anything. sbd_log finds the root's model through the
// context stored in the stochastic record.
SbdCandidates *sbd_cand_new(StocData *s, int count, int *error) {
  *error = 0;
  if (!s) {
    *error = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  SbdCandidates *c = new (std::nothrow) SbdCandidates;
  if (!c) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  c->owner = s;
  c->count = count > 0 ? count : 0;
  const int n0 = s->stoc.blocks ? s->stoc.blocks[0].ncols : 0;
  try {
    c->statuses.assign(static_cast<size_t>(c->count), KX_STATUS_UNKNOWN);
    c->values.assign(static_cast<size_t>(c->count), 0.0);
    c->lists.assign(static_cast<size_t>(c->count), nullptr);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    // The incomplete record goes back together with the error: run() hangs it on root->cand before
    // testing the code, so the later release of the context frees it.
    return c;
  }
  for (int k = 0; k < c->count; ++k) {
    c->lists[static_cast<size_t>(k)] = sp_idxval_new(n0 > 0 ? n0 : 1, error);
    if (*error) return c;
  }
  KXenv env = nullptr;
  if (!s->model || KXgetModelEnv(s->model, &env) || !(c->generator = KXcreateRG(env, -1))) {
    *error = KXERR_INTERNAL_ERROR;
    return c;
  }
  // A fixed seed gives the generator the same starting state in every run.
  KXsetRGSeed(c->generator, 999991);
  if (n0 < 1) {
    *error = KXERR_ERROR_IN_INPUT;
    return c;
  }
  c->sink = sbd_colmatrix_new(n0, 1, error);
  return c;
}

int sbd_cand_free(SbdCandidates **pc) {
  if (!pc || !*pc) return 0;
  SbdCandidates *c = *pc;
  sbd_free_colmatrix(&c->sink);
  for (IdxValList *&l : c->lists) {
    const int rc = sp_idxval_free(&l);
    if (rc) return rc;
  }
  if (c->generator) KXdisposeRG(&c->generator);
  delete c;
  *pc = nullptr;
  return 0;
}

int sbd_cand_push(SbdCandidates *c, int n, const double *values, double obj, int status) {
  // A full stack drops the new point and still returns 0. With count 3 the slots are 0 to 2, so a
  // push at index 2 changes nothing; with count 0 no push is ever stored.
  if (!c || c->index >= c->count - 1) return 0;
  ++c->index;
  const size_t i = static_cast<size_t>(c->index);
  c->statuses[i] = status;
  c->values[i] = obj;
  IdxValList *l = c->lists[i];
  const int m = std::min(n, l->cap);
  std::copy(values, values + m, l->val);
  l->count = m;
  return 0;
}

// *values points into the record's own list, not at a copy, so a later push into the same slot
// overwrites it. An empty stack sets only *status and a null record sets nothing, so callers must
// preset their outputs.
int sbd_cand_pop(SbdCandidates *c, int *count, const double **values, double *obj, int *status) {
  if (!c) return 0;
  if (c->index < 0) {
    if (status) *status = KX_STATUS_UNKNOWN;
    return 0;
  }
  const size_t i = static_cast<size_t>(c->index);
  if (count) *count = c->lists[i]->count;
  if (values) *values = c->lists[i]->val;
  if (obj) *obj = c->values[i];
  if (status) *status = c->statuses[i];
  --c->index;
  return 0;
}

int sbd_kbest_callback(KXmodel, void *data, double obj, double *values) {
  SbdNode *node = static_cast<SbdNode *>(data);
  if (!node || !node->cand || node->cand->lists.empty() || !values) return 0;
  // The length passed is the capacity of the first list, so values must hold at least that many
  // entries.
  return sbd_cand_push(node->cand, node->cand->lists[0]->cap, values, obj, KX_STATUS_FEASIBLE);
}

namespace {

// Writes bounds of the stage-0 columns straight into the root model's bound arrays.
void write_bounds(SbdNode *node, int n, const double *lo, const double *up) {
  KXmodel m = node->bm ? node->bm->model : nullptr;
  if (!m) return;
  std::vector<int> idx(static_cast<size_t>(n) + 1);
  std::iota(idx.begin(), idx.end(), 0);
  if (n > 0) {
    (void)KXmodifyLowerBounds(m, n, idx.data(), lo);
    (void)KXmodifyUpperBounds(m, n, idx.data(), up);
  }
}

}  // namespace

int sbd_cand_fix_root(StocData *s, SbdNode *node) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!node) return KXERR_ILLEGAL_NULL_POINTER;
  // These presets fail the test below, so a node without candidates keeps its bounds.
  int n = 0, st = 12;
  const double *v = nullptr;
  double obj = 0.0;
  sbd_cand_pop(node->cand, &n, &v, &obj, &st);
  if (n >= 1 && v && (st == 1 || st == 2 || st == 5)) {
    // The same array serves as lower and upper bounds: a candidate value of 3 gives 3 <= x <= 3.
    write_bounds(node, n, v, v);
    node->flags |= SBD_N_FIXED;
  }
  return 0;
}

int sbd_cand_unfix_root(StocData *s, SbdNode *node) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!node) return KXERR_ILLEGAL_NULL_POINTER;
  const StageBlock &d = s->stoc.blocks[0];
  std::vector<double> lo(static_cast<size_t>(d.ncols) + 1, 0.0), up(static_cast<size_t>(d.ncols) + 1, 1e30);
  for (int j = 0; j < d.ncols; ++j) {
    // A block without bound arrays gets the defaults 0 and 1e30.
    lo[static_cast<size_t>(j)] = d.lb ? d.lb[j] : 0.0;
    up[static_cast<size_t>(j)] = d.ub ? d.ub[j] : 1e30;
  }
  // Truncated bounds of the root stay truncated.
  const double inf = s->opt.infbnd;
  // With infbnd at 1e6, a column bounded by 0 and 1e30 returns to 0 and 1e6, not to its infinite
  // bound. Without this step the master would lose the cut-back bounds after its first fixed
  // candidate.
  if (inf < 1e30 && node->nchildren > 0)
    for (int j = 0; j < d.ncols; ++j) {
      lo[static_cast<size_t>(j)] = std::max(lo[static_cast<size_t>(j)], -inf);
      up[static_cast<size_t>(j)] = std::min(up[static_cast<size_t>(j)], inf);
    }
  write_bounds(node, d.ncols, lo.data(), up.data());
  node->flags &= ~SBD_N_FIXED;
  return 0;
}

SbdContext *sbd_new_context(StocData *s, int *error) {
  *error = 0;
  SbdContext *c = new (std::nothrow) SbdContext;
  if (!c) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  const int N = s->stoc.ncols, M = s->stoc.nrows;
  try {
    // Holds the identity 0, 1, 2 and so on; N = 4 and M = 3 give 11 entries, 0 to 10.
    c->index.resize(static_cast<size_t>(N + 1 + 2 * M));
    std::iota(c->index.begin(), c->index.end(), 0);
    c->short_index.resize(static_cast<size_t>(N) + 1);
    std::iota(c->short_index.begin(), c->short_index.end(), 0);
    c->row_scratch.assign(static_cast<size_t>(N + M) + 1, 0.0);
    c->work.assign(static_cast<size_t>(N + 1 + 2 * M), 0.0);
  } catch (const std::bad_alloc &) {
    delete c;
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  const int rc = node_size_solution_arrays(s);
  if (rc) {
    delete c;
    *error = rc;
    return nullptr;
  }
  return c;
}

// A node owns its block model when both carry the same stage; other nodes only refer to it. The
// whole tree has to be marked before the first release, because the test reads bm->stage, which is
// gone once the owner has deleted the model.
void sbd_mark_model_owners(SbdNode *node) {
  if (!node) return;
  if (node->bm && node->bm->stage == node->stage) node->flags |= SBD_N_OWNER;
  for (SbdNode *c : node->children) sbd_mark_model_owners(c);
}

// Deletes the descendants but not the node itself, which stays with the caller. A child may still
// hold the address of a block model its parent has just deleted; it tests that pointer but follows
// it only when flagged as owner.
void sbd_free_subtree(SbdNode *node) {
  if (!node) return;
  if ((node->flags & SBD_N_OWNER) && node->bm) {
    // The block model goes with the node that owns it.
    if (node->bm->model) (void)mdl_delete_kept(&node->bm->model);
    delete node->bm;
  }
  node->bm = nullptr;
  (void)sbd_cand_free(&node->cand);
  delete node->cut1;
  delete node->cut2;
  node->cut1 = node->cut2 = nullptr;
  sbd_free_colmatrix(&node->pending);
  for (SbdNode *c : node->children) {
    sbd_free_subtree(c);
    delete c;
  }
  node->children.clear();
}

void sbd_free_context(SbdContext **pctx) {
  if (!pctx || !*pctx) return;
  SbdContext *c = *pctx;
  if (c->tree) {
    if (SbdNode *root = c->tree->root) {
      sbd_mark_model_owners(root);
      sbd_free_subtree(root);
      delete root;
    }
    delete c->tree;
  }
  sbd_free_colmatrix(&c->objcut);
  delete c;
  *pctx = nullptr;
}

void sbd_log(StocData *s, int level, const char *fmt, ...) {
  // A message appears when its level does not exceed print_level: at print_level 0, level 1 is
  // dropped.
  if (!s || s->opt.print_level < level) return;
  SbdContext *c = static_cast<SbdContext *>(s->sbd_rec);
  // Each link is tested because run() stores the context before its tree, root and block model
  // exist.
  SbdNode *root = c && c->tree ? c->tree->root : nullptr;
  KXmodel m = root && root->bm ? root->bm->model : nullptr;
  va_list ap;
  va_start(ap, fmt);
  node_model_vlog(m, fmt, ap);
  va_end(ap);
}
