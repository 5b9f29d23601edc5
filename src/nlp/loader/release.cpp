// Release of a model's loaded form before its instruction lists are analysed again:
// solutions and derived records, solver work, the linear, quadratic, set, cone,
// semicontinuous and nonlinear data, the analysis results kept in the record, and the
// load's bookkeeping.  Names, the code, the numbers, the variables and the strings stay.
#include <cstring>

#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/loader.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"

namespace {

// Clears what an earlier analysis left per function: the nonlinear flag, row constant, mark and
// link. Only the first nFuncs entries are wiped, not the whole capacity, and an array that was not
// allocated is skipped. Code words, function bounds, lengths and types stay, since the rebuild
// reads them again.
void zero_functions(CodeBlock *b) {
  if (!b) return;
  const size_t n = static_cast<size_t>(b->nFuncs);
  if (b->panNonlinear) std::memset(b->panNonlinear, 0, sizeof(int) * n);
  if (b->padConstant) std::memset(b->padConstant, 0, sizeof(double) * n);
  if (b->panMark) std::memset(b->panMark, 0, sizeof(int) * n);
  if (b->panLink) std::memset(b->panLink, 0, sizeof(int) * n);
}

}  // namespace

// Needs a non-null model and leaves it empty, so a caller must first save what it wants to keep.
// inl_refresh_model_form reads nCons and nVars and detaches the linearisation lists and operator
// codes beforehand; the frees below then meet null pointers and its saved arrays survive.
void inl_release_model_form(KXmodel m) {
  mdl_free_lp_solution(&m->pSolution);
  mdl_free_mip_solution(&m->pMipSolution);
  mdl_free_gop_solution(&m->pGopSolution);
  mdl_free_block_structure(&m->pBlockStructure);
  mdl_free_iis_record(&m->pIisResult);
  mdl_free_ius_record(&m->pIusResult);
  mdl_free_and_null(reinterpret_cast<void **>(&m->pBindingHandles));

  KXfreeSolverMemory(m);
  KXfreeHashMemory(m);
  KXfreeCutpool(m);
  m->pCutPool = pool_alloc();

  mem_free(&m->padAcoef);
  mem_free(&m->paiAcols);
  mem_free(&m->panAcols);
  mem_free(&m->paiArows);
  mem_free(&m->padB);
  mem_free(&m->padR);
  mem_free(&m->padC);
  m->dObjConst = 0.0;
  mem_free(&m->padL);
  mem_free(&m->padU);
  mem_free(&m->pachConTypes);
  mem_free(&m->pachVarTypes);
  mem_free(&m->paiColScanPos);
  // Cleared without a mem_free, unlike its neighbours, so nothing is released through this field
  // here.
  m->panRowNnz = nullptr;
  mem_free(&m->paiWork3);
  m->nWork3Alloc = 0;

  mem_free(&m->panQCBlockLen);
  mem_free(&m->paiQCBlockRow);
  mem_free(&m->paiQCRowBlock);
  mem_free(&m->paiQCBlockBeg);
  mem_free(&m->panQCConeClass);
  mem_free(&m->paiQCrows);
  mem_free(&m->paiQCcols1);
  mem_free(&m->paiQCcols2);
  mem_free(&m->padQCcoef);
  mem_free(&m->padQCdiag);
  // Counts and capacities drop to zero together with their arrays; a capacity left over would
  // claim room in an array that is now null.
  m->nQCnnz = m->nQCRows = m->nQCRowCursor = m->nQCCompactPending = m->nQCConeRows = 0;
  m->nQCRowsAlloc = m->nQCnnzAlloc = 0;
  mem_free(&m->pachSETtype);
  mem_free(&m->paiCardnum);
  mem_free(&m->paiSETbegcol);
  mem_free(&m->paiSETvarndx);
  mem_free(&m->panSETlen);
  m->nSets = m->nSetsAlloc = m->nSETnnz = m->nSETnnzAlloc = 0;
  mem_free(&m->pachConeTypes);
  mem_free(&m->paiConebegcone);
  mem_free(&m->paiConecols);
  mem_free(&m->panConeLen);
  mem_free(&m->pachVarConeCount);
  m->nCones = m->nConennz = m->nConennzAlloc = 0;
  mem_free(&m->paiSCvarndx);
  mem_free(&m->paiSCpos);
  mem_free(&m->padSClower);
  m->nSCVars = m->nSCVarsAlloc = 0;
  mem_free(&m->paiNLPobj);
  mem_free(&m->paiNLPobjPos);
  mem_free(&m->paiNLPcols);
  mem_free(&m->panNLPcols);
  mem_free(&m->paiNLPpos);
  mem_free(&m->panNLPRowLen);
  mem_free(&m->pachGradRows);
  mem_free(&m->paiGradWork);
  mem_free(&m->padGradWork);
  m->nGradWorkLen = 0;
  m->nNLPnnz = m->nNLPobj = m->nNLPVars = m->nNLPCons = m->nNLPnnzAlloc = 0;

  if (InstructionList *il = m->pInstructList) {
    il->nQuadTerms = 0;
    il->nQuadForm = 0;
    il->nObjNlOcc = il->nRowNlOcc = 0;
    il->nObjEntries = il->nRowEntries = 0;
    il->nFailingFunc = 0;
    il->nFunEvals = il->nDevEvals = il->nHesEvals = 0;
    // -1 switches the marker off. inl_derive_model_form sets it again from the variable count when
    // the quadratic check is on: with 5 variables, indices 0 to 4, it becomes 5.
    il->nLinearMarker = -1;
    il->nReserved = -1;
    zero_functions(il->pObjectives);
    zero_functions(il->pRows);
    // These marks record which variables were already counted as nonlinear, so they cannot outlive
    // the occurrence counts zeroed above.
    inl_free_work(&il->varNonlinear);
    if (il->pVars) mem_free(&il->pVars->padWork);
  }

  mem_free(&m->paiLnzObjList);
  mem_free(&m->paiLnzRowList);
  m->nLnzObjCount = m->nLnzObjCap = m->nLnzRowCount = m->nLnzRowCap = 0;
  mem_free(&m->paiOpCodes);
  m->nOpCodeCount = m->nOpCodeCap = 0;
  // Whether a start point existed must be noted before this, as detach does in its start field.
  mem_free(&m->padVarStartPoint);
  mem_free(&m->padMIPStartPoint);
  mem_free(&m->padReformKeptStart);
  mem_free(&m->padReformKeptMIPStart);
  mem_free(&m->paiInstRowBeg);
  mem_free(&m->paiInstRowCols);
  mem_free(&m->padInstRowCoef);
  mem_free(&m->panInstRowLen);
  util_lmat_free(&m->pNlpMat1);
  util_lmat_free(&m->pNlpMat2);
  util_lmat_free(&m->pNlpMat3);

  m->nCons = m->nVars = m->nNonz = 0;
  m->nConsAlloc = m->nVarsAlloc = m->nNonzAlloc = 0;
  m->nSortedCols = 0;
  m->nVarsRead = 0;
  m->nObjSense = KX_MIN;
  m->nInstructLoaded = m->nInstructAnalysed = m->nInstructLoading = 0;
  m->nDeriveDepth = 0;
  m->nGopFuncCount = 0;
  m->nLnzRowsBefore = m->nLnzVarsBefore = m->nLnzIntsBefore = 0;
  m->nLnzRowsAdded = m->nLnzVarsAdded = m->nLnzIntsAdded = m->nLnzIntsAfter = 0;
  // The extremes start reversed, so an ordinary first coefficient such as 4 lies below the minimum
  // and above the maximum.
  m->dInstMinCoef = 1e30;
  m->dInstMaxCoef = -1e30;
  m->nInstMinCoefVar = m->nInstMinCoefCon = -1;
  m->nInstMaxCoefVar = m->nInstMaxCoefCon = -1;
  m->dGenPercent = 0.0;
  m->nGenNonzTotal = m->nGenNonzNl = 0;
  // The refresh sets the loaded state only after its rebuild succeeds.
  m->nLoadState = KX_STATUS_UNLOADED;
}
