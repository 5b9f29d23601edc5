// Copies of a model in the same environment, plain or with rows and columns
// reordered.  A copy is built only through the public loaders, so that it passes the
// same checks as a model that a host loads; it takes over the option blocks, the
// model data, start points, names and the evaluation and log callbacks, but no
// solutions, bases, priorities, sets or semicontinuous columns.
#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "env/env.h"
#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "stoch/stoc_pending.h"
#include "model/qc_build.h"
#include "model/queries.h"
#include "nlp/loader/loader.h"
#include "nlp/loader/records.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

void copy_options(KXmodel dst, KXmodel src) {
  if (dst->pLpOptions && src->pLpOptions) *dst->pLpOptions = *src->pLpOptions;
  if (dst->pMipOptions && src->pMipOptions) *dst->pMipOptions = *src->pMipOptions;
  if (dst->pNlpOptions && src->pNlpOptions) *dst->pNlpOptions = *src->pNlpOptions;
  if (dst->pGopOptions && src->pGopOptions) *dst->pGopOptions = *src->pGopOptions;
  if (dst->pIisOptions && src->pIisOptions) *dst->pIisOptions = *src->pIisOptions;
}

void copy_callbacks(KXmodel dst, KXmodel src) {
  dst->pfCallback = src->pfCallback;
  dst->pvCbData = src->pvCbData;
  dst->pvFuncEvalData = src->pvFuncEvalData;
  dst->pfGradcalc = src->pfGradcalc;
  dst->pfGradcalcFP = src->pfGradcalcFP;
  dst->pvGradData = src->pvGradData;
  dst->pfFuncalc = src->pfFuncalc;
  dst->pfHessdc = src->pfHessdc;
  dst->pvHessData = src->pvHessData;
  dst->pfUsercalc = src->pfUsercalc;
  dst->pvUsercalcData = src->pvUsercalcData;
  dst->pfLogFunc = src->pfLogFunc;
  dst->pfLogRelay = src->pfLogRelay;
  dst->pvLogData = src->pvLogData;
}

// Name pointers into a model's name text, in the order given by perm (identity when
// null); empty when the model has no such names.
std::vector<char *> name_list(const int *ofs, char *text, int count, const int *perm) {
  std::vector<char *> out;
  if (!ofs || !text || count < 1) return out;
  out.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[i] = text + ofs[perm ? perm[i] : i];
  return out;
}

char **or_null(std::vector<char *> &v) { return v.empty() ? nullptr : v.data(); }

int load_names(KXmodel dst, KXmodel src, const int *rowPerm, const int *colPerm) {
  std::vector<char *> rows = name_list(src->paiConNameOfs, src->pachConNames, src->nCons, rowPerm);
  std::vector<char *> cols = name_list(src->paiVarNameOfs, src->pachVarNames, src->nVars, colPerm);
  std::vector<char *> cones = name_list(src->paiConeNameOfs, src->pachConeNames, src->nCones, nullptr);
  int rc = KXloadNameData(dst, src->pszTitle, src->pszObjName, src->pszRhsName, src->pszRngName,
                          src->pszBndName, or_null(rows), or_null(cols), or_null(cones));
  if (rc) return rc;
  // Stage names are copied as they stand.
  if (src->pachStageNames && src->paiStageNameOfs && src->nStages > 0) {
    const int len = mdl_name_text_size(src->paiStageNameOfs, src->pachStageNames, src->nStages);
    if (mem_calloc_chars(&dst->pachStageNames, len + 1, MEM_HERE) ||
        mem_calloc_ints(&dst->paiStageNameOfs, src->nStages + 1, MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    std::memcpy(dst->pachStageNames, src->pachStageNames, static_cast<size_t>(len));
    std::memcpy(dst->paiStageNameOfs, src->paiStageNameOfs, sizeof(int) * static_cast<size_t>(src->nStages));
    dst->nStages = src->nStages;
  }
  return 0;
}

// Quadratic terms with rows and columns renumbered through the inverse arrays (null:
// unchanged); the objective keeps row -1.
int load_quadratic(KXmodel dst, KXmodel src, const std::vector<int> *rowInv,
                   const std::vector<int> *colInv) {
  if (src->nQCnnz <= 0) return 0;
  std::vector<QcBlock> blocks;
  std::vector<QcTerm> terms;
  qc_read_model(src, blocks, terms);
  std::vector<int> r, c1, c2;
  std::vector<double> v;
  for (const QcBlock &b : blocks)
    for (int t = b.beg; t < b.beg + b.len; ++t) {
      const QcTerm &q = terms[t];
      r.push_back(q.row < 0 || !rowInv ? q.row : (*rowInv)[q.row]);
      c1.push_back(colInv ? (*colInv)[q.c1] : q.c1);
      c2.push_back(colInv ? (*colInv)[q.c2] : q.c2);
      v.push_back(q.v);
    }
  if (r.empty()) return 0;
  return KXloadQCData(dst, static_cast<int>(r.size()), r.data(), c1.data(), c2.data(), v.data());
}

int load_cones(KXmodel dst, KXmodel src, const std::vector<int> *colInv) {
  if (src->nCones <= 0 || !src->paiConebegcone) return 0;
  std::vector<int> beg(static_cast<size_t>(src->nCones) + 1, 0), cols;
  for (int k = 0; k < src->nCones; ++k) {
    beg[k] = static_cast<int>(cols.size());
    for (int t = src->paiConebegcone[k]; t < src->paiConebegcone[k] + src->panConeLen[k]; ++t)
      cols.push_back(colInv ? (*colInv)[src->paiConecols[t]] : src->paiConecols[t]);
  }
  beg[src->nCones] = static_cast<int>(cols.size());
  return KXloadConeData(dst, src->nCones, src->pachConeTypes, beg.data(), cols.data());
}

int load_nonlinear(KXmodel dst, KXmodel src) {
  if (src->nNLPnnz <= 0 && src->nNLPobj <= 0) return 0;
  const int n = src->nVars;
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0), lens(static_cast<size_t>(n), 0), rows;
  for (int j = 0; j < n; ++j) {
    starts[j] = static_cast<int>(rows.size());
    if (!src->panNLPcols || !src->paiNLPcols) continue;
    for (int q = src->paiNLPcols[j]; q < src->paiNLPcols[j] + src->panNLPcols[j]; ++q)
      rows.push_back(src->paiArows[src->paiAcols[j] + src->paiNLPpos[q]]);
    lens[j] = src->panNLPcols[j];
  }
  starts[n] = static_cast<int>(rows.size());
  if (rows.empty()) rows.push_back(0);
  return KXloadNLPData(dst, starts.data(), lens.data(), nullptr, rows.data(), src->nNLPobj,
                       src->nNLPobj > 0 ? src->paiNLPobj : nullptr, nullptr);
}

// The source's strings in load order, so that the copy's string operands name the same
// texts.
int copy_strings(KXmodel dst, KXmodel src) {
  const StringTable *t = src->pInstructList->pStrings;
  if (!t || t->nCount <= 0 || !t->paEntries || !t->paiPositions) return 0;
  std::vector<const char *> texts(static_cast<size_t>(t->nCount));
  for (int k = 0; k < t->nCount; ++k) {
    texts[k] = t->paEntries[t->paiPositions[k]].pszText;
    if (!texts[k]) return inl_copy_string_values(dst, t->nCount, t->padValues);
  }
  return KXloadStringData(dst, t->nCount, texts.data());
}

// True when the model's column types (all continuous without a type array) are not
// those that its lists hold.
bool types_differ(KXmodel src, const NlpVarData *vars) {
  for (int j = 0; j < src->nVars; ++j) {
    const char mine = src->pachVarTypes ? src->pachVarTypes[j] : 'C';
    const char listed = vars->pachType ? vars->pachType[j] : 'C';
    if (mine != listed) return true;
  }
  return false;
}

// Rows appended to a list-built model after its lists were loaded are linear rows of
// the model's data only (the lists keep their own row count); the source's rows from
// nListRows on, those that loading the lists did not make in the copy, are appended to
// the copy in the same way, with their types, right-hand sides and coefficients.
int add_rows_beyond_lists(KXmodel dst, KXmodel src, int nListRows) {
  const int extra = src->nCons - nListRows;
  if (extra <= 0) return 0;
  std::vector<std::vector<std::pair<int, double>>> byRow(static_cast<size_t>(extra));
  for (int j = 0; src->paiAcols && src->panAcols && j < src->nVars; ++j)
    for (int k = src->paiAcols[j]; k < src->paiAcols[j] + src->panAcols[j]; ++k) {
      const int r = src->paiArows[k] - nListRows;
      if (r >= 0 && r < extra) byRow[r].emplace_back(j, src->padAcoef[k]);
    }
  std::vector<int> starts(1, 0), cols;
  std::vector<double> vals;
  for (const auto &row : byRow) {
    for (const auto &e : row) {
      cols.push_back(e.first);
      vals.push_back(e.second);
    }
    starts.push_back(static_cast<int>(cols.size()));
  }
  if (cols.empty()) {
    cols.push_back(0);
    vals.push_back(0.0);
  }
  return KXaddConstraints(dst, extra, src->pachConTypes + nListRows, nullptr, starts.data(),
                          vals.data(), cols.data(), src->padB + nListRows);
}

// The right-hand sides, costs, objective constant and linear coefficients that the
// host edited after the lists were loaded live in the model's data only: loading the
// lists into the copy gives the values the lists were loaded with, so the source's
// current values are written over them.  Nonlinear positions keep the copy's values.
int copy_linear_edits(KXmodel dst, KXmodel src) {
  const int rows = std::min(dst->nCons, src->nCons);
  for (int i = 0; i < rows; ++i)
    if (dst->padB[i] != src->padB[i]) {
      const int rc = KXmodifyRHS(dst, 1, &i, &src->padB[i]);
      if (rc) return rc;
    }
  if (dst->nVars != src->nVars) return 0;
  for (int j = 0; j < src->nVars; ++j)
    if (dst->padC[j] != src->padC[j]) {
      const int rc = KXmodifyObjective(dst, 1, &j, &src->padC[j]);
      if (rc) return rc;
    }
  if (dst->dObjConst != src->dObjConst) {
    const int rc = KXmodifyObjConstant(dst, src->dObjConst);
    if (rc) return rc;
  }
  if (!src->paiAcols || !src->panAcols || !dst->paiAcols || !dst->panAcols) return 0;
  std::vector<char> nonlinear;
  std::vector<double> mine(static_cast<size_t>(rows), 0.0);
  std::vector<int> touched;
  for (int j = 0; j < src->nVars; ++j) {
    const int beg = src->paiAcols[j], len = src->panAcols[j];
    nonlinear.assign(static_cast<size_t>(len), 0);
    if (src->paiNLPcols && src->panNLPcols && src->paiNLPpos)
      for (int q = src->paiNLPcols[j]; q < src->paiNLPcols[j] + src->panNLPcols[j]; ++q)
        if (src->paiNLPpos[q] >= 0 && src->paiNLPpos[q] < len) nonlinear[src->paiNLPpos[q]] = 1;
    // The copy's column, scattered by row; an edit may move the column, so the rows
    // are kept to clear the scatter afterwards.
    touched.clear();
    for (int t = dst->paiAcols[j]; t < dst->paiAcols[j] + dst->panAcols[j]; ++t)
      if (dst->paiArows[t] >= 0 && dst->paiArows[t] < rows) {
        mine[dst->paiArows[t]] = dst->padAcoef[t];
        touched.push_back(dst->paiArows[t]);
      }
    int rc = 0;
    for (int k = 0; k < len && !rc; ++k) {
      const int r = src->paiArows[beg + k];
      if (nonlinear[k] || r < 0 || r >= rows || mine[r] == src->padAcoef[beg + k]) continue;
      rc = KXmodifyAj(dst, j, 1, &r, &src->padAcoef[beg + k]);
    }
    for (int r : touched) mine[r] = 0.0;
    if (rc) return rc;
  }
  return 0;
}

// A source built from instruction lists is copied by loading its lists into the copy:
// the objective's code and the rows' code joined into one array.
int fill_instruct(KXmodel dst, KXmodel src) {
  const InstructionList *il = src->pInstructList;
  const CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const NlpVarData *vars = il->pVars;
  if (!obj || !rows || !vars || obj->nFuncs < 1) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = KXsetModelIntParameter(dst, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  if (rc) return rc;
  std::vector<int> code, objBeg, objLen, conBeg, conLen;
  for (int k = 0; k < obj->nFuncs; ++k) {
    objBeg.push_back(static_cast<int>(code.size()));
    objLen.push_back(obj->panLength[k]);
    code.insert(code.end(), obj->paiCode + obj->paiBegin[k], obj->paiCode + obj->paiEnd[k]);
  }
  for (int i = 0; i < rows->nFuncs; ++i) {
    conBeg.push_back(static_cast<int>(code.size()));
    conLen.push_back(rows->panLength[i]);
    code.insert(code.end(), rows->paiCode + rows->paiBegin[i], rows->paiCode + rows->paiEnd[i]);
  }
  std::vector<int> senses;
  for (int k = 0; k < obj->nFuncs; ++k) senses.push_back(obj->pachType[k] == 'G' ? KX_MAX : KX_MIN);
  std::string conTypes(rows->pachType ? rows->pachType : "", static_cast<size_t>(rows->nFuncs));
  std::string varTypes(vars->pachType, static_cast<size_t>(vars->nCount));
  rc = copy_strings(dst, src);
  if (rc) return rc;
  const NumberTable *nums = il->pNumbers;
  const int nNumbers = nums ? nums->nCount : 0;
  rc = KXloadInstruct(dst, rows->nFuncs, obj->nFuncs, vars->nCount, nNumbers, senses.data(),
                      conTypes.c_str(), varTypes.c_str(), code.data(),
                      static_cast<int>(code.size()), nullptr,
                      nNumbers > 0 ? nums->padValues : nullptr, vars->padStart, objBeg.data(),
                      objLen.data(), conBeg.empty() ? nullptr : conBeg.data(),
                      conLen.empty() ? nullptr : conLen.data(), vars->padLower, vars->padUpper);
  // The lists keep the column types they were loaded with; the model's own types,
  // which the type edits change, are the ones that the source's solves use.
  if (!rc && vars->nCount == src->nVars && types_differ(src, vars))
    rc = KXloadVarType(dst, src->pachVarTypes);
  if (!rc) rc = copy_linear_edits(dst, src);
  if (!rc) rc = add_rows_beyond_lists(dst, src, dst->nCons);
  // Quadratic terms and cones loaded beside the lists are not part of them.
  if (!rc) rc = load_quadratic(dst, src, nullptr, nullptr);
  if (!rc) rc = load_cones(dst, src, nullptr);
  if (!rc && src->padVarStartPoint) rc = KXloadVarStartPoint(dst, src->padVarStartPoint);
  if (!rc && src->padMIPStartPoint) rc = KXloadMIPVarStartPoint(dst, src->padMIPStartPoint);
  if (!rc) rc = load_names(dst, src, nullptr, nullptr);
  return rc;
}

int fill_plain(KXmodel dst, KXmodel src) {
  if (src->nInstructLoaded && src->pInstructList) return fill_instruct(dst, src);
  int rc = KXloadLPData(dst, src->nCons, src->nVars, src->nObjSense, src->dObjConst, src->padC,
                        src->padB, src->pachConTypes, src->nNonz, src->paiAcols, src->panAcols,
                        src->padAcoef, src->paiArows, src->padL, src->padU);
  if (!rc && src->pachVarTypes) rc = KXloadVarType(dst, src->pachVarTypes);
  if (!rc) rc = load_nonlinear(dst, src);
  if (!rc) rc = load_quadratic(dst, src, nullptr, nullptr);
  if (!rc) rc = load_cones(dst, src, nullptr);
  if (!rc && src->padVarStartPoint) rc = KXloadVarStartPoint(dst, src->padVarStartPoint);
  if (!rc && src->padMIPStartPoint) rc = KXloadMIPVarStartPoint(dst, src->padMIPStartPoint);
  if (!rc) rc = load_names(dst, src, nullptr, nullptr);
  return rc;
}

// Checks that perm maps [0, count) onto itself.
bool is_permutation(const int *perm, int count) {
  std::vector<char> seen(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const int p = perm[i];
    if (p < 0 || p >= count || seen[p]) return false;
    seen[p] = 1;
  }
  return true;
}

int fill_permuted(KXmodel dst, KXmodel src, const int *rowPerm, const int *colPerm) {
  const int m = src->nCons, n = src->nVars;
  if (!src->paiAcols) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> rowInv(static_cast<size_t>(m)), colInv(static_cast<size_t>(n));
  for (int i = 0; i < m; ++i) rowInv[rowPerm[i]] = i;
  for (int j = 0; j < n; ++j) colInv[colPerm[j]] = j;
  std::vector<double> b(static_cast<size_t>(std::max(m, 1))), c(static_cast<size_t>(std::max(n, 1))),
      l(c.size()), u(c.size()), coef;
  std::vector<char> rt(static_cast<size_t>(m) + 1, 0), vt(static_cast<size_t>(n) + 1, 0);
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0), rows;
  for (int i = 0; i < m; ++i) {
    b[i] = src->padB[rowPerm[i]];
    rt[i] = src->pachConTypes[rowPerm[i]];
  }
  for (int j = 0; j < n; ++j) {
    const int s = colPerm[j];
    c[j] = src->padC[s];
    l[j] = src->padL[s];
    u[j] = src->padU[s];
    vt[j] = src->pachVarTypes ? src->pachVarTypes[s] : 'C';
    starts[j] = static_cast<int>(rows.size());
    std::vector<std::pair<int, double>> e;
    for (int k = src->paiAcols[s]; k < src->paiAcols[s] + src->panAcols[s]; ++k)
      e.emplace_back(rowInv[src->paiArows[k]], src->padAcoef[k]);
    std::sort(e.begin(), e.end());
    for (auto &p : e) {
      rows.push_back(p.first);
      coef.push_back(p.second);
    }
  }
  starts[n] = static_cast<int>(rows.size());
  if (starts[n] != src->nNonz) return KXERR_INTERNAL_ERROR;
  if (rows.empty()) {
    rows.push_back(0);
    coef.push_back(0.0);
  }
  int rc = KXloadLPData(dst, m, n, src->nObjSense, src->dObjConst, c.data(), b.data(), rt.data(),
                        starts[n], starts.data(), nullptr, coef.data(), rows.data(), l.data(), u.data());
  if (!rc) rc = KXloadVarType(dst, vt.data());
  auto permuted = [&](const double *x) {
    std::vector<double> out(static_cast<size_t>(std::max(n, 1)));
    for (int j = 0; j < n; ++j) out[j] = x[colPerm[j]];
    return out;
  };
  if (!rc && src->padVarStartPoint) rc = KXloadVarStartPoint(dst, permuted(src->padVarStartPoint).data());
  if (!rc && src->padMIPStartPoint)
    rc = KXloadMIPVarStartPoint(dst, permuted(src->padMIPStartPoint).data());
  if (!rc) rc = load_quadratic(dst, src, &rowInv, &colInv);
  if (!rc) rc = load_cones(dst, src, &colInv);
  // Names last: cone names need the cones, and loading cones drops the cone names.
  if (!rc) rc = load_names(dst, src, rowPerm, colPerm);
  return rc;
}

template <typename Fill>
KXmodel make_copy(KXmodel src, int *err, Fill fill) {
  int dummy = 0;
  int &rc = err ? *err : dummy;
  rc = 0;
  if (!src || !src->pEnv) {
    rc = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  KXmodel dst = KXcreateModel(src->pEnv, &rc);
  if (!dst) return nullptr;
  try {
    copy_options(dst, src);
    rc = fill(dst);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    KXdeleteModel(&dst);
    return nullptr;
  }
  copy_callbacks(dst, src);
  return dst;
}

}  // namespace

KXAPI KXmodel KXcopyModel(KXmodel pModel, int *pnErrorcode) {
  return make_copy(pModel, pnErrorcode, [&](KXmodel dst) { return fill_plain(dst, pModel); });
}

namespace {

// The body of KXcopyPermutedModel; the checks and the change record's values allocate,
// so the caller turns a failed allocation into 2001.
KXmodel copy_permuted(KXmodel pModel, int nCopyStoc, const int *paiRowPerm,
                      const int *paiColPerm, int *pnErrorcode, void *pChanges) {
  int dummy = 0;
  int &rc = pnErrorcode ? *pnErrorcode : dummy;
  if (!pModel || !pModel->pEnv) {
    rc = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  // Everything is checked before a model is made, so that a refused copy leaves the
  // environment's model list as it was.
  if ((pModel->nCons > 0 && !paiRowPerm) || (pModel->nVars > 0 && !paiColPerm)) {
    rc = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  if (!is_permutation(paiRowPerm, pModel->nCons)) {
    rc = KXERR_ROW_INDEX_OUT_OF_RANGE;
    return nullptr;
  }
  if (!is_permutation(paiColPerm, pModel->nVars)) {
    rc = KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    return nullptr;
  }
  // Copying the stochastic data itself is not done by this build's copies; a change
  // record is only taken when it is the stochastic structure of the model itself (or
  // of its sampled copy).
  if ((nCopyStoc && pModel->pStocData) || (pChanges && !sp_is_model_structure(pModel, pChanges))) {
    rc = KXERR_FEATURE_NOT_YET_SUPPORTED;
    return nullptr;
  }
  KXmodel copy = make_copy(pModel, pnErrorcode, [&](KXmodel dst) {
    return fill_permuted(dst, pModel, paiRowPerm, paiColPerm);
  });
  // Handed the stochastic structure, the copy receives the current values of the
  // mapped stochastic parameters, at the copy's positions of their rows and columns.
  if (copy && pChanges) {
    try {
      const int m = pModel->nCons, n = pModel->nVars;
      std::vector<int> rowInv(static_cast<size_t>(std::max(m, 1))), colInv(static_cast<size_t>(std::max(n, 1)));
      for (int i = 0; i < m; ++i) rowInv[paiRowPerm[i]] = i;
      for (int j = 0; j < n; ++j) colInv[paiColPerm[j]] = j;
      rc = spc_apply_spar_core_values(static_cast<StocStruct *>(pChanges), copy, rowInv.data(),
                                      colInv.data());
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (rc) KXdeleteModel(&copy);
  }
  return copy;
}

}  // namespace

KXAPI KXmodel KXcopyPermutedModel(KXmodel pModel, int nCopyStoc, const int *paiRowPerm,
                                  const int *paiColPerm, int *pnErrorcode, void *pChanges) {
  try {
    return copy_permuted(pModel, nCopyStoc, paiRowPerm, paiColPerm, pnErrorcode, pChanges);
  } catch (const std::bad_alloc &) {
    // Only the checks before any model is made get here: nothing to roll back.
    if (pnErrorcode) *pnErrorcode = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
}
