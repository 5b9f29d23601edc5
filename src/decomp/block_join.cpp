// The linked-blocks MIP run: three dual-angular blocks are taken out with their
// linking columns, joined one after another into one model, which is solved once as
// it stands and once with equality rows that tie the copies of every linking column;
// the two results go to the log.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "decomp/block.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

void log_text(KXmodel m, const char *text) {
  if (m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}

// The names of a block model, with the block index in the second character of every
// linking column's name.
struct Names {
  // The pointer arrays are kept beside the character buffers handed to the same name query, so a
  // Names object has to live until the load or add call that takes rows or cols has returned.
  std::vector<char> rowText, colText;
  std::vector<char *> rows, cols;
};

// Works in two steps: the dimension query gives the counts and text lengths that size the buffers,
// then the name query fills them. The extra element in each array keeps it non-empty for a block
// without rows or columns.
int block_names(KXmodel block, Names *nm) {
  int n = 0, m = 0, colLen = 0, rowLen = 0;
  int rc = KXgetDimensions(block, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &colLen, &rowLen,
                           nullptr);
  if (rc) return rc;
  nm->rowText.assign(static_cast<size_t>(rowLen) + 1, '\0');
  nm->colText.assign(static_cast<size_t>(colLen) + 1, '\0');
  nm->rows.assign(static_cast<size_t>(m) + 1, nullptr);
  nm->cols.assign(static_cast<size_t>(n) + 1, nullptr);
  // A block model without rows (or columns) holds no names of that kind.
  rc = KXgetNameData(block, nullptr, nullptr, nullptr, nullptr, nullptr, nm->rows.data(),
                     m > 0 ? nm->rowText.data() : nullptr, nm->cols.data(), n > 0 ? nm->colText.data() : nullptr);
  if (rc) return rc;
  const BlockStructure *bs = block->pBlockStructure;
  // A negative panColBlock entry marks a linking column. Its copies in different blocks would
  // otherwise bring the same name into the joined model, so the second character takes the block
  // index: in block 2, "C0000012" becomes "C2000012". Names shorter than two characters stay as
  // they are.
  for (int j = 0; j < n && bs; ++j)
    if (bs->panColBlock[j] < 0 && nm->cols[j] && nm->cols[j][0] && nm->cols[j][1])
      nm->cols[j][1] = static_cast<char>('0' + block->nBlockOfParent);
  return 0;
}

}  // namespace

// The result of the dimension query on the joined model picks the path: success means columns are
// already there and the block is appended after them, while the two "no data" codes mean an empty
// model that takes the block as a full load. Other codes go back to the caller.
int dec_append_block_model(KXmodel joined, KXmodel block) {
  if (!joined || !block) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    int cJ = 0;
    const int dim = KXgetDimensions(joined, &cJ, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
    if (dim && dim != KXERR_INFORMATION_NOT_AVAILABLE && dim != KXERR_MODEL_DATA_NOT_LOADED) return dim;
    const int n = block->nVars, m = block->nCons;
    Names nm;
    int rc = block_names(block, &nm);
    if (rc) return rc;
    // Columns count as continuous when the block holds no type array.
    std::vector<char> vtypes(static_cast<size_t>(n) + 1, 'C');
    if (block->pachVarTypes) std::memcpy(vtypes.data(), block->pachVarTypes, static_cast<size_t>(n));
    if (dim) {
      // The joined model is still empty: the block is loaded into it.
      std::vector<int> starts(static_cast<size_t>(n) + 1, 0), idx;
      std::vector<double> val;
      for (int j = 0; j < n; ++j) {
        // panAcols, when present, gives the column lengths, and the storage may then have gaps
        // between columns. The copy is packed, so its starts alone describe it and the load below
        // gets no length array.
        const int b = block->paiAcols[j], len = block->panAcols ? block->panAcols[j] : block->paiAcols[j + 1] - b;
        for (int p = b; p < b + len; ++p) {
          idx.push_back(block->paiArows[p]);
          val.push_back(block->padAcoef[p]);
        }
        starts[static_cast<size_t>(j) + 1] = static_cast<int>(idx.size());
      }
      std::vector<char> rtypes(block->pachConTypes, block->pachConTypes + m);
      rtypes.push_back('\0');
      // The objective sense and constant enter the joined model only here. Later appends pass
      // neither, so a constant carried by several blocks counts once.
      rc = KXloadLPData(joined, m, n, block->nObjSense, block->dObjConst, block->padC, block->padB, rtypes.data(),
                        static_cast<int>(idx.size()), starts.data(), nullptr, val.data(), idx.data(), block->padL,
                        block->padU);
      if (!rc) rc = KXloadVarType(joined, vtypes.data());
      if (!rc) rc = KXloadNameData(joined, nullptr, nullptr, nullptr, nullptr, nullptr, nm.rows.data(), nm.cols.data(), nullptr);
      return rc;
    }
    // Loaded: the block's columns, then its rows row-wise with the columns shifted by cJ.
    rc = KXaddVariables(joined, n, vtypes.data(), nm.cols.data(), nullptr, nullptr, nullptr, nullptr, block->padC,
                        block->padL, block->padU);
    if (rc) return rc;
    // The columns above were added without entries, so the rows must bring them. This turns the
    // column-wise matrix into a row-wise one by counting: row counts go one place up and are then
    // summed, so rows with 2, 0 and 1 entries give starts 0, 2, 2, 3.
    std::vector<int> rs(static_cast<size_t>(m) + 1, 0);
    for (int j = 0; j < n; ++j) {
      const int b = block->paiAcols[j], len = block->panAcols ? block->panAcols[j] : block->paiAcols[j + 1] - b;
      for (int p = b; p < b + len; ++p) ++rs[static_cast<size_t>(block->paiArows[p]) + 1];
    }
    for (int i = 0; i < m; ++i) rs[static_cast<size_t>(i) + 1] += rs[static_cast<size_t>(i)];
    // fill holds the next free position of each row and moves as entries are placed, while rs must
    // keep the true starts for the call below.
    std::vector<int> ci(static_cast<size_t>(rs[static_cast<size_t>(m)]) + 1), fill(rs.begin(), rs.end() - 1);
    std::vector<double> cv(ci.size());
    for (int j = 0; j < n; ++j) {
      const int b = block->paiAcols[j], len = block->panAcols ? block->panAcols[j] : block->paiAcols[j + 1] - b;
      for (int p = b; p < b + len; ++p) {
        const int at = fill[static_cast<size_t>(block->paiArows[p])]++;
        // With 10 columns already joined, the block's column 0 becomes column 10.
        ci[static_cast<size_t>(at)] = j + cJ;
        cv[static_cast<size_t>(at)] = block->padAcoef[p];
      }
    }
    std::vector<char> rtypes(block->pachConTypes, block->pachConTypes + m);
    rtypes.push_back('\0');
    return KXaddConstraints(joined, m, rtypes.data(), nm.rows.data(), rs.data(), cv.data(), ci.data(), block->padB);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Expects the models in blocks[1] to blocks[K], appended to joined in that order, with the L
// linking columns first and in the same order in each. For K = 3, L = 2 and blocks of 5, 4 and 6
// columns, the rows tie columns 0-5, 1-6, 5-9 and 6-10.
int dec_append_linking_rows(KXmodel joined, KXmodel *blocks, int K) {
  if (!joined || !blocks || K < 1) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    const KXmodel last = blocks[K];
    int L = 0;
    for (int j = 0; j < last->nVars; ++j) L += last->pBlockStructure && last->pBlockStructure->panColBlock[j] < 0 ? 1 : 0;
    std::vector<int> starts(1, 0), cols;
    std::vector<double> vals, rhs;
    std::vector<char> types;
    int o = 0;
    // Each block is tied to the next one only; equality along the chain makes all copies equal
    // with (K - 1) * L rows.
    for (int k = 1; k < K; ++k) {
      const int nk = blocks[k]->nVars;
      for (int t = 0; t < L; ++t) {
        cols.push_back(o + t);
        vals.push_back(1.0);
        cols.push_back(o + nk + t);
        vals.push_back(-1.0);
        starts.push_back(static_cast<int>(cols.size()));
        rhs.push_back(0.0);
        types.push_back('E');
      }
      o += nk;
    }
    const int rows = static_cast<int>(rhs.size());
    if (rows != (K - 1) * L || static_cast<int>(cols.size()) != 2 * (K - 1) * L) return KXERR_INTERNAL_ERROR;
    // One block, or no linking columns, leaves nothing to tie and no repeated cost to remove.
    if (rows == 0) return 0;
    std::vector<std::string> names(static_cast<size_t>(rows));
    std::vector<char *> np(static_cast<size_t>(rows));
    // names has its full size before this loop, so the strings do not move and the pointers in np
    // stay valid.
    for (int r = 0; r < rows; ++r) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "L%07d", r);
      names[static_cast<size_t>(r)] = buf;
      np[static_cast<size_t>(r)] = &names[static_cast<size_t>(r)][0];
    }
    types.push_back('\0');
    int rc = KXaddConstraints(joined, rows, types.data(), np.data(), starts.data(), vals.data(), cols.data(), rhs.data());
    if (rc) return rc;
    // Each linking column is paid once, in block 1.
    std::vector<int> idx;
    // The offset starts past block 1, whose costs stay. In the example above, columns 5, 6, 9 and
    // 10 get a zero cost; otherwise a tied column would be charged three times.
    o = blocks[1]->nVars;
    for (int k = 2; k <= K; ++k) {
      for (int t = 0; t < L; ++t) idx.push_back(o + t);
      o += blocks[k]->nVars;
    }
    std::vector<double> zero(idx.size(), 0.0);
    return idx.empty() ? 0 : KXmodifyObjective(joined, static_cast<int>(idx.size()), idx.data(), zero.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// The run only reports: objectives and statuses go to the log, and the solve codes are not
// returned. What stays on the model is the block structure that the search stored.
int dec_solve_mip_linked_blocks(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  // Three row blocks need at least three rows.  A smaller model has no such form: the
  // run is left out and the driver's own search solves the model as it stands, as it
  // does after the run in every other case.
  if (model->nCons < 3) {
    log_text(model, "\nNo three row blocks in a model with fewer than three rows; solving it undecomposed.\n");
    return 0;
  }
  // Type 3 is the dual-angular form: rows are split into three parts, and a column with entries in
  // more than one part becomes a linking column in block 0. The count read back therefore includes
  // block 0.
  int rc = KXfindBlockStructure(model, 3, 3);
  if (rc) return rc;
  int nb = 0;
  rc = KXgetBlockStructure(model, &nb, nullptr, nullptr, nullptr);
  if (rc) return rc;
  int err = 0;
  KXmodel joined = KXcreateModel(model->pEnv, &err);
  if (!joined) return err ? err : KXERR_NOT_ENOUGH_MEMORY;
  std::vector<KXmodel> blocks;
  try {
    // Slot 0 stays null, so that the index of a model is its block number.
    blocks.assign(static_cast<size_t>(nb > 0 ? nb : 1), nullptr);
  } catch (const std::bad_alloc &) {
    KXdeleteModel(&joined);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int k = 1; k < nb && !rc; ++k) {
    blocks[static_cast<size_t>(k)] = KXcreateModel(model->pEnv, &err);
    if (!blocks[static_cast<size_t>(k)]) {
      rc = err ? err : KXERR_NOT_ENOUGH_MEMORY;
      break;
    }
    rc = dec_extract_named_block_model(model, blocks[static_cast<size_t>(k)], k, 1);
    int st = 0;
    // The outcome of a single block's solve is dropped, and the block is joined whatever its
    // status.
    if (!rc) (void)KXsolveMIP(blocks[static_cast<size_t>(k)], &st);
    // The order of joining fixes the column offsets that dec_append_linking_rows computes later.
    if (!rc) rc = dec_append_block_model(joined, blocks[static_cast<size_t>(k)]);
  }
  if (!rc && nb >= 2) {
    mdl_forward_hooks(joined, model, HOOK_PROGRESS | HOOK_LOG | HOOK_INCUMBENT);
    double mul = 1.0;
    if (KXgetModelDouParameter(model, KX_DPARAM_OBJPRINTMUL, &mul) == 0)
      (void)KXsetModelDouParameter(joined, KX_DPARAM_OBJPRINTMUL, mul);
    // The results go to the model's log (not to standard output).
    auto result_line = [&]() {
      // The first call solves the blocks untied, with each copy of a linking column free and
      // paying its own cost; the second solves the same model after the rows and zero costs are
      // in. A query that fails leaves the zeros set here in the printed line.
      int st = 0;
      (void)KXsolveMIP(joined, &st);
      double obj = 0.0;
      int status = 0;
      (void)KXgetInfo(joined, KX_DINFO_MIP_OBJ, &obj);
      (void)KXgetMIPSolutionStatus(joined, &status);
      char line[128];
      std::snprintf(line, sizeof line, "k=%d, obj=%f, stat=%d\n", 0, obj, status);
      log_text(model, line);
    };
    log_text(model, "\nSolving without linking rows\n");
    result_line();
    log_text(model, "\nappending linking rows\n");
    // nb counts block 0, so nb - 1 is the index of the last block model. The block models must
    // still exist here, since their column counts give the offsets.
    const int lr = dec_append_linking_rows(joined, blocks.data(), nb - 1);
    log_text(model, "\nsolving with linking rows\n");
    // A failure to add the rows skips the second solve and does not change the return value.
    if (!lr) result_line();
  }
  // Failures inside the loop above also end here, so models made before the failure are freed;
  // slots never filled are null and passed over.
  for (KXmodel &b : blocks)
    if (b) KXdeleteModel(&b);
  KXdeleteModel(&joined);
  return rc;
}
