// Derived models of the global optimiser: a complete model made from a parent, which
// carries the parent's instruction list, callbacks, parameters and remaining time, and
// whose instruction list is relaxed while it is loaded, as its kind asks.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "global/relax/relax.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

namespace {

void copy_links(KXmodel m, KXmodel p) {
  m->nCbLocation = -1;
  mdl_forward_hooks(m, p, HOOK_PROGRESS | HOOK_LOG);
  m->pfMIPCallback = p->pfMIPCallback;
  m->pvMIPCbData = p->pvMIPCbData;
  m->pfUsercalc = p->pfUsercalc;
  m->pvUsercalcData = p->pvUsercalcData;
  m->dObjPrintMul = p->dObjPrintMul;
  m->nDeriveDepth = p->nDeriveDepth + 1;
  m->nSolverLocation = 0;
  m->pUnreducedModel = p->pUnreducedModel;
  m->pParentModel = p;
  m->pTopParent = p->pTopParent ? p->pTopParent : p;
  m->gop_top_model = p->gop_top_model;
  m->nAppendedRowBoundary = p->nAppendedRowBoundary;
  m->relax_row_base = p->relax_row_base;
  m->nGopFuncCount = p->nGopFuncCount;
  if (m->pdTimeLimit && p->pdTimeLimit) *m->pdTimeLimit = *p->pdTimeLimit;
  if (m->pLpOptions && p->pLpOptions) *m->pLpOptions = *p->pLpOptions;
  if (m->pMipOptions && p->pMipOptions) *m->pMipOptions = *p->pMipOptions;
  if (m->pNlpOptions && p->pNlpOptions) *m->pNlpOptions = *p->pNlpOptions;
  if (m->pGopOptions && p->pGopOptions) *m->pGopOptions = *p->pGopOptions;
  if (m->pMipOptions) m->pMipOptions->nNlpConvex = 0;
  if (m->pLpOptions) m->pLpOptions->nBnbMode = 0;
}

// The parent's per-function flag words, handed to the loader through the
// linearisation-list slots (owned copies: the loader frees the slots).
int hand_flags(KXmodel m, const CodeBlock *b, int **list, int *cap, int *count) {
  if (*list || !b->panMark || b->nFuncs <= 0) return 0;
  if (mem_malloc_ints(list, b->nFuncs, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < b->nFuncs; ++i) (*list)[i] = b->panMark[i];
  *cap = b->nFuncs;
  *count = 0;
  (void)m;
  return 0;
}

template <typename T> int dup(T **to, const T *from, int n) {
  if (!from || n <= 0) return 0;
  char *raw = nullptr;
  if (mem_malloc_chars(&raw, sizeof(T) * static_cast<size_t>(n), MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(raw, from, sizeof(T) * static_cast<size_t>(n));
  *to = reinterpret_cast<T *>(raw);
  return 0;
}

// The parent's semicontinuous columns and sets, which the load of a model in a global
// solve writes into its instruction list as binary columns and linking rows.  The
// derived model's leading columns are the parent's, so the indices carry over.
int copy_sc_and_sets(KXmodel m, KXmodel p) {
  int rc = 0;
  if (p->nSCVars > 0 && p->paiSCvarndx && p->padSClower && !m->paiSCvarndx) {
    rc = dup(&m->paiSCvarndx, p->paiSCvarndx, p->nSCVars);
    rc = rc ? rc : dup(&m->padSClower, p->padSClower, p->nSCVars);
    rc = rc ? rc : dup(&m->paiSCpos, p->paiSCpos, p->nVars);
    if (!rc) m->nSCVars = m->nSCVarsAlloc = p->nSCVars;
  }
  if (!rc && p->nSets > 0 && p->pachSETtype && p->paiSETbegcol && p->paiSETvarndx && !m->pachSETtype) {
    rc = dup(&m->pachSETtype, p->pachSETtype, p->nSets);
    rc = rc ? rc : dup(&m->paiCardnum, p->paiCardnum, p->nSets);
    rc = rc ? rc : dup(&m->paiSETbegcol, p->paiSETbegcol, p->nSets + 1);
    rc = rc ? rc : dup(&m->panSETlen, p->panSETlen, p->nSets);
    rc = rc ? rc : dup(&m->paiSETvarndx, p->paiSETvarndx, p->nSETnnz);
    if (!rc) {
      m->nSets = m->nSetsAlloc = p->nSets;
      m->nSETnnz = m->nSETnnzAlloc = p->nSETnnz;
    }
  }
  return rc;
}

void drop_sc_and_sets(KXmodel m) {
  mem_free(&m->paiSCvarndx);
  mem_free(&m->padSClower);
  mem_free(&m->paiSCpos);
  m->nSCVars = m->nSCVarsAlloc = 0;
  mem_free(&m->pachSETtype);
  mem_free(&m->paiCardnum);
  mem_free(&m->paiSETbegcol);
  mem_free(&m->panSETlen);
  mem_free(&m->paiSETvarndx);
  m->nSets = m->nSetsAlloc = m->nSETnnz = m->nSETnnzAlloc = 0;
}

int load_copy(KXmodel m, KXmodel p, int kind) {
  const InstructionList *il = p->pInstructList;
  const CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const NlpVarData *vars = il->pVars;
  const NumberTable *nums = il->pNumbers;
  const int nNumbers = nums ? nums->nCount : 0;
  std::vector<int> code, objBeg, objLen, conBeg, conLen, senses;
  std::string conTypes, varTypes(vars->pachType, static_cast<size_t>(vars->nCount));
  const double *start = vars->padStart;
  int rc = 0;
  bool mapOk = vars->paiMap != nullptr;
  for (int j = 0; j < vars->nCount && mapOk; ++j) mapOk = vars->paiMap[j] >= 0;
  const int *map = mapOk ? vars->paiMap : nullptr;
  if (kind == -8) {
    // The evaluator's embedded problem after the last row: an objective of two words and
    // one row.
    const int from = rows->nFuncs > 0 ? rows->paiEnd[rows->nFuncs - 1] : 0;
    const int n = rows->nCodeUsed - from;
    if (n < 3) return KXERR_INSTRUCTION_LIST_TOO_SHORT;
    code.assign(rows->paiCode + from, rows->paiCode + rows->nCodeUsed);
    if ((rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, 0))) return rc;
    (void)KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
    senses.push_back(obj->nFuncs > 0 && obj->pachType[0] == 'G' ? KX_MAX : KX_MIN);
    const int ob = 0, ol = 2, cb = 2, cl = n - 2;
    return KXloadNLPCode(m, 1, 1, vars->nCount, nNumbers, senses.data(), "E", varTypes.c_str(),
                         code.data(), n, map, nNumbers > 0 ? nums->padValues : nullptr, start,
                         &ob, &ol, &cb, &cl, vars->padLower, vars->padUpper);
  }
  if ((rc = KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, kind))) return rc;
  for (int k = 0; k < obj->nFuncs; ++k) {
    objBeg.push_back(static_cast<int>(code.size()));
    objLen.push_back(obj->paiEnd[k] - obj->paiBegin[k]);
    code.insert(code.end(), obj->paiCode + obj->paiBegin[k], obj->paiCode + obj->paiEnd[k]);
    senses.push_back(obj->pachType[k] == 'G' ? KX_MAX : KX_MIN);
  }
  for (int i = 0; i < rows->nFuncs; ++i) {
    conBeg.push_back(static_cast<int>(code.size()));
    conLen.push_back(rows->paiEnd[i] - rows->paiBegin[i]);
    code.insert(code.end(), rows->paiCode + rows->paiBegin[i], rows->paiCode + rows->paiEnd[i]);
  }
  conTypes.assign(rows->pachType ? rows->pachType : "", static_cast<size_t>(rows->nFuncs));
  if ((rc = KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1))) return rc;
  if ((rc = hand_flags(m, obj, &m->paiLnzObjList, &m->nLnzObjCap, &m->nLnzObjCount)) ||
      (rc = hand_flags(m, rows, &m->paiLnzRowList, &m->nLnzRowCap, &m->nLnzRowCount)))
    return rc;
  if (il->pStrings && il->pStrings->nCount > 0 && il->pStrings->padValues &&
      (rc = inl_copy_string_values(m, il->pStrings->nCount, il->pStrings->padValues)))
    return rc;
  const bool scCopied = p->pGopOptions && p->pGopOptions->flg_in_gop;
  if (scCopied && (rc = copy_sc_and_sets(m, p))) return rc;
  rc = KXloadNLPCode(m, rows->nFuncs, obj->nFuncs, vars->nCount, nNumbers, senses.data(),
                     conTypes.c_str(), varTypes.c_str(), code.data(),
                     static_cast<int>(code.size()), map, nNumbers > 0 ? nums->padValues : nullptr,
                     start, objBeg.data(), objLen.data(), conBeg.empty() ? nullptr : conBeg.data(),
                     conLen.empty() ? nullptr : conLen.data(), vars->padLower, vars->padUpper);
  // The load has written them as binary columns and rows; the columns are ordinary ones
  // of the derived model from here on.
  if (scCopied) drop_sc_and_sets(m);
  if (rc || vars->nIntCount < 1 || !m->pInstructList) return rc;
  // Integer columns that only the objective uses need not be integer here: their linear
  // cost takes them to a bound.  That holds only for whole-numbered bounds; a column
  // with a fractional bound would come to rest on it.
  NlpVarData *nv = m->pInstructList->pVars;
  auto whole = [](double b) { return std::fabs(b) >= 1e30 || b == std::floor(b); };
  for (int j = 0; j < vars->nCount && j < nv->nCount; ++j) {
    if (nv->pachType[j] == 'C' || vars->pachType[j] == 'C' || gop_col_in_constraints(p, j))
      continue;
    if (!whole(vars->padLower[j]) || !whole(vars->padUpper[j])) continue;
    if ((rc = KXmodifyVariableType(m, 1, &j, "C"))) return rc;
    --nv->nIntCount;
    nv->pachType[j] = 'C';
  }
  return 0;
}

// The declared shapes of the parent's objective and rows.  A derived model of kind 0
// or below keeps the parent's functions as they are, so the declarations hold for it
// (relaxation models rewrite their rows and read the declarations of the global model).
int copy_properties(KXmodel m, KXmodel p) {
  const PropertyChangeList *l = p->pInstructList->pPropertyChanges;
  int rc = 0;
  for (int k = 0; l && k < l->nCount && !rc; ++k) {
    const int f = l->paiFunc[k];
    if (f >= m->nCons) continue;
    rc = KXsetConstraintProperty(m, f, l->panProperty[k]);
  }
  return rc;
}

}  // namespace

int rlx_create_derived_model(KXmodel *out, KXmodel parent, int kind) {
  if (!out || !parent) return KXERR_ILLEGAL_NULL_POINTER;
  *out = nullptr;
  const InstructionList *pil = parent->pInstructList;
  if (!pil || !parent->nInstructLoaded || !pil->pObjectives || !pil->pRows || !pil->pVars)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  int err = 0;
  KXmodel m = KXcreateModel(parent->pEnv, &err);
  if (err || !m) {
    if (m) KXdeleteModel(&m);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  copy_links(m, parent);
  if (m->pGopOptions && parent->pGopOptions)
    m->pGopOptions->flg_in_gop = parent->pGopOptions->flg_in_gop;
  const double limit = parent->pdTimeLimit ? *parent->pdTimeLimit : -1.0;
  if (limit > -1.0) {
    if (m->pdTimeLimit) *m->pdTimeLimit = limit;
    m->tsBuild = tim_now();
  }
  NlpOptions *nlp = m->pNlpOptions;
  if (kind == 1) m->relax_atomic_mark = 1;
  if (kind > 1) m->relax_convex_mark = 1;
  if (nlp && kind != -6 && kind != -7 && kind != -8) nlp->nQuadChk = 0;
  int rc = load_copy(m, parent, kind == -6 ? 0 : kind);
  if (!rc && kind <= 0) rc = copy_properties(m, parent);
  if (!rc && limit > -1.0) {
    const double t = tim_seconds(tim_diff(tim_now(), m->tsBuild));
    if (t >= limit) {
      rc = KXERR_TIME_LIMIT_REACHED;
    } else {
      *parent->pdTimeLimit = limit - t;
      if (m->pdTimeLimit) *m->pdTimeLimit = limit - t;
    }
  }
  if (rc) {
    KXdeleteModel(&m);
    return rc;
  }
  *out = m;
  return 0;
}
