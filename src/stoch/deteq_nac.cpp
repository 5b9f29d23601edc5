// Non-anticipativity rows of the explicit deterministic equivalent: scenarios that pass
// through one node of stage t take the same decisions at t.  For each node of the
// stages before the last, every scenario b below it after the first one, a, gets one
// row per column c of the stage: x(n a + c) - x(n b + c) = 0.
#include <vector>

#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// The scenarios [a, e) below node k of stage t.
void scenario_range(const StocData *s, int t, int k, int S, int *a, int *e) {
  const EventTree *tree = &s->tree;
  const int T = s->stoc.nstages;
  // Leaves are numbered in scenario order from leaf0, so leaf q is scenario q - leaf0.
  const int leaf0 = tree->stage_node_beg[T - 1];
  auto first_leaf = [&](int q) {
    while (q < leaf0) q = tree->first_child[q];
    // With stage starts 0, 1, 3, 7 and first children 0 to 1, 1 to 3 and 2 to 5, node 1 covers
    // scenarios [0, 2). Node 2, the last of its stage, covers [2, 4), its end taken from S = 4.
    // This needs the nodes numbered stage by stage, with children in their parents' order.
    return q - leaf0;
  };
  *a = first_leaf(k);
  *e = k + 1 < tree->stage_node_beg[t + 1] ? first_leaf(k + 1) : S;
}

// Core columns of stage t: the stage's range, or every column whose stage is t.
std::vector<int> stage_columns(const StocStruct *st, int t, bool byRange) {
  // Both ways list the columns in ascending order. The range needs a stage's columns to be
  // consecutive; the scan does not, but gives an empty list when col_stage is null.
  std::vector<int> cols;
  if (byRange) {
    for (int c = 0; c < st->stage_ncols[t]; ++c) cols.push_back(st->stage_col_beg[t] + c);
  } else {
    for (int j = 0; st->col_stage && j < st->ncols && j < st->ncol_stage; ++j)
      if (st->col_stage[j] == t) cols.push_back(j);
  }
  return cols;
}

// Sizes shared by the linear and the instruction builders; S bounds the scenario ranges and T the
// stage loops.
struct NacFrame {
  int S = 0, N = 0, T = 0;
};

// Also refuses a tree without first_child, which scenario_range follows without a check of its
// own.
int read_frame(StocData *s, NacFrame *f) {
  int rc = sp_get_info(s, 2220, -1, &f->S);
  if (!rc) rc = sp_get_info(s, 2223, -1, &f->N);
  if (!rc) rc = sp_get_info(s, 2222, -1, &f->T);
  if (!rc && !s->tree.first_child) rc = KXERR_INFORMATION_NOT_AVAILABLE;
  return rc;
}

void log_pair(StocData *s, int a, int b, int t, int added) {
  KXmodel e = s->tree.deteqe_model;
  sp_log(s, 20, "\nLinking scens %d & %d in stage %d, deteqe has %d cons, %d vars, %d (+%d) nonzs", a, b, t, e->nCons,
         e->nVars, e->nNonz, added);
}

// The instruction rows, either all at once or one call per scenario pair.
int add_instr(StocData *s, bool byRange, bool pairwise) {
  // The full set of S copies must be in the model before this runs, because the rows refer to
  // columns of every scenario that shares a node.
  KXmodel e = s->tree.deteqe_model;
  if (!e) return KXERR_INTERNAL_ERROR;
  sp_log(s, 6, "\nAdding non-anticipativity instructions ...\n");
  const StocStruct *st = &s->stoc;
  NacFrame f;
  int cols = 0, n = 0, N = 0;
  int rc = read_frame(s, &f);
  if (!rc) rc = sp_get_info(s, 2234, -1, &cols);
  if (!rc) rc = sp_get_info(s, 2240, -1, &n);
  if (!rc) rc = sp_get_info(s, 2239, -1, &N);
  if (rc) return rc;
  // With S = 4 and n = 5 the model must hold exactly 20 columns; otherwise n * b + c could name a
  // wrong or absent one.
  if (cols != f.S * n || e->nVars != cols) return KXERR_INTERNAL_ERROR;
  std::vector<int> code, beg, len;
  std::vector<char> types;
  // Adds the collected rows with no new variables or objectives, then empties the buffers. Row
  // starts count from the beginning of code, so they begin at 0 again for the next batch. An empty
  // batch succeeds without a call.
  auto flush = [&]() {
    const int rows = static_cast<int>(beg.size());
    if (rows == 0) return 0;
    types.push_back('\0');
    const int r = KXaddInstruct(e, rows, 0, 0, 0, nullptr, types.data(), nullptr, code.data(),
                                static_cast<int>(code.size()), nullptr, nullptr, nullptr, nullptr, nullptr,
                                beg.data(), len.data(), nullptr, nullptr);
    code.clear();
    beg.clear();
    len.clear();
    types.clear();
    return r;
  };
  int written = 0;
  // The last stage is left out because each of its nodes belongs to one scenario and has nothing
  // to link.
  for (int t = 0; t + 1 < f.T; ++t) {
    int stageCols = 0;
    rc = sp_get_info(s, 2242, t, &stageCols);
    if (rc) return rc;
    if (stageCols > st->max_stage_cols) return KXERR_INTERNAL_ERROR;
    const std::vector<int> sc = stage_columns(st, t, byRange);
    for (int k = s->tree.stage_node_beg[t]; k < s->tree.stage_node_beg[t + 1]; ++k) {
      int a = 0, end = 0;
      scenario_range(s, t, k, f.S, &a, &end);
      // Linking each scenario to the first is enough: scenarios 0 to 3 need the pairs (0,1), (0,2)
      // and (0,3), and the remaining equalities follow.
      for (int b = a + 1; b < end; ++b) {
        for (int c : sc) {
          beg.push_back(static_cast<int>(code.size()));
          len.push_back(5);
          types.push_back('E');
          // Five words in postfix order. With n = 5, a = 0, b = 2 and c = 1 they push columns 1
          // and 11 and subtract; type 'E' sets the difference to 0.
          code.insert(code.end(), {EP_PUSH_VAR, n * a + c, EP_PUSH_VAR, n * b + c, EP_MINUS});
        }
        written += static_cast<int>(sc.size());
        if (pairwise) {
          // Checked before the flush, so a pair whose column list disagrees with the stage's
          // column count is not added.
          if (static_cast<int>(sc.size()) != stageCols) return KXERR_INTERNAL_ERROR;
          rc = flush();
          if (rc) return rc;
        }
        log_pair(s, a, b, t, 2 * stageCols);
      }
    }
    if (pairwise) {
      rc = spc_build_poll(s, e, KX_LOC_SP_BUILD);
      if (rc) return rc;
    }
  }
  // In the all-at-once mode a wrong total stops before any row reaches the model; in pairwise mode
  // the pairs are already in.
  if (written != N) return KXERR_INTERNAL_ERROR;
  if (!pairwise) {
    rc = flush();
    if (rc) return rc;
    rc = spc_build_poll(s, e, KX_LOC_SP_BUILD);
  }
  return rc;
}

}  // namespace

// The linear counterpart of add_instr, with one KXaddConstraints call per scenario pair. Starts,
// coefficients and right-hand sides are the same for each pair, so they are filled once for the
// widest stage and only the column indexes change.
int spc_add_nac_rows(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel e = s->tree.deteqe_model;
  if (!e) return KXERR_INTERNAL_ERROR;
  sp_log(s, 6, "\nAdding non-anticipativity constraints ...\n");
  const StocStruct *st = &s->stoc;
  NacFrame f;
  int rc = read_frame(s, &f);
  if (rc) return rc;
  const int n = st->ncols, P = st->max_stage_cols;
  std::vector<int> starts(static_cast<size_t>(P) + 1), cols(2 * static_cast<size_t>(P) + 1);
  std::vector<double> vals(2 * static_cast<size_t>(P) + 1), rhs(static_cast<size_t>(P) + 1, 0.0);
  std::vector<char> types(static_cast<size_t>(P) + 1, 'E');
  // Row r owns entries 2r and 2r + 1, holding +1 for the first scenario's column and -1 for the
  // other's.
  for (int r = 0; r <= P; ++r) starts[static_cast<size_t>(r)] = 2 * r;
  for (int r = 0; r < P; ++r) {
    vals[2 * static_cast<size_t>(r)] = 1.0;
    vals[2 * static_cast<size_t>(r) + 1] = -1.0;
  }
  for (int t = 0; t + 1 < f.T; ++t) {
    int nc = 0;
    rc = sp_get_info(s, 2242, t, &nc);
    if (rc) return rc;
    if (nc > P) return KXERR_INTERNAL_ERROR;
    // Ends the type string after nc rows; the arrays have P + 1 entries, so nc = P still fits.
    types[static_cast<size_t>(nc)] = '\0';
    for (int k = s->tree.stage_node_beg[t]; k < s->tree.stage_node_beg[t + 1]; ++k) {
      int a = 0, end = 0;
      scenario_range(s, t, k, f.S, &a, &end);
      for (int b = a + 1; b < end && nc > 0; ++b) {
        for (int r = 0; r < nc; ++r) {
          // With n = 5, a = 0, b = 2, a stage starting at column 0 and r = 1, the row links
          // columns 1 and 11.
          cols[2 * static_cast<size_t>(r)] = n * a + st->stage_col_beg[t] + r;
          cols[2 * static_cast<size_t>(r) + 1] = n * b + st->stage_col_beg[t] + r;
        }
        rc = KXaddConstraints(e, nc, types.data(), nullptr, starts.data(), vals.data(), cols.data(), rhs.data());
        if (rc) return rc;
        log_pair(s, a, b, t, 2 * nc);
      }
    }
    // Puts back the 'E' that the terminator replaced, or a later stage with more columns would
    // find its type string cut short.
    types[static_cast<size_t>(nc)] = 'E';
    rc = spc_build_poll(s, e, KX_LOC_SP_BUILD);
    if (rc) return rc;
  }
  return 0;
}

// The four entry points differ only in two flags: whether a stage's columns come from its range or
// from col_stage, and whether rows are added in one call or per pair.
int spc_add_nac_instr_by_range(StocData *s) { return s ? add_instr(s, true, false) : KXERR_ILLEGAL_NULL_POINTER; }
int spc_add_nac_instr_by_stage(StocData *s) { return s ? add_instr(s, false, false) : KXERR_ILLEGAL_NULL_POINTER; }
int spc_add_nac_instr_pairwise_by_range(StocData *s) {
  return s ? add_instr(s, true, true) : KXERR_ILLEGAL_NULL_POINTER;
}
int spc_add_nac_instr_pairwise_by_stage(StocData *s) {
  return s ? add_instr(s, false, true) : KXERR_ILLEGAL_NULL_POINTER;
}
