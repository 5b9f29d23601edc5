// Source text in C that rebuilds a loaded stochastic program: the core instruction
// list, the stages, every event, scenario and chance constraint, the correlation target
// and the sample sizes, each as a brace-enclosed block that declares its arguments,
// calls one exported function and checks its error.
#include "stoch/c_source_export.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "factor/containers.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/util.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"

namespace {

// Turns a stochastic program held in a StocData into C source that makes the matching KX calls.
// The *_text functions each append one block to a Text in memory, and emit writes the finished
// Text to a file or, where allowed, to the log relay. sp_export_c_source has to run before the
// appending exporters if the stoch file is to start empty, because it truncates that file while
// the others open it with mode "a". The per-call exporters take their data from arguments;
// sp_export_stored_events reads the same kinds of data back from the event tree and shares their
// block writers.
const char kCheck[] = "\n  if (errorcode !=0) { fprintf(stdout,\"\\nError=%d\\n\",errorcode); exit(1);}\n";

// A text being built.
struct Text {
  std::string t;
  // One call adds at most 511 characters, since vsnprintf cuts the rest, so add is meant for
  // single declarations and items. The attribute counts the implicit this as argument 1, which
  // makes fmt number 2 and the values start at 3.
  void add(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    t += buf;
  }
  // Copies without formatting. Text that itself holds a printf format, such as the %d in kCheck,
  // must go through here; add would consume it as a conversion of its own.
  void raw(const char *s) { t += s; }
  // An array: its header, the items, the separator after every k-th, the terminator.
  template <typename F>
  void array(const char *header, int n, int k, F item, const char *term = "  -1\n  };\n") {
    t += header;
    for (int i = 0; i < n; ++i) {
      item(i);
      // With n = 23 and k = 11 the line breaks after items 11 and 22. A k of 0 puts all items on
      // one line.
      if (k > 0 && (i + 1) % k == 0) t += "\n   ";
    }
    // Every item ends in a comma, and the terminator supplies the element that follows it. The
    // generated array therefore has at least one element even when n is 0, as C requires of an
    // initialised array without a size.
    t += term;
  }
};

// The file name of a piece: base.c, or base%02d.c for a sampled copy.
std::string file_name(const StocData *s, const char *base) {
  char buf[64];
  // Sample number 3 turns "addstoc" into addstoc03.c, so a sampled copy does not write over the
  // files of the model, whose number is below 1.
  if (s->sample_no >= 1) std::snprintf(buf, sizeof buf, "%s%02d.c", base, s->sample_no);
  else std::snprintf(buf, sizeof buf, "%s.c", base);
  return buf;
}

// Writes the text to the file; a file that cannot be opened sends the text to the
// model's log relay, unless fallback is off (then 2002, or 2001 when the stream could
// not be made for want of memory).  Text that does not reach an opened file gives 2002.
int emit(StocData *s, const char *base, const char *mode, const Text &text, bool fallback) {
  const std::string name = file_name(s, base);
  int rc = 0;
  std::FILE *f = util_fopen(name.c_str(), mode, &rc);
  if (!f) {
    if (!fallback) return rc;
    // Once the relay has been given the text the result is 0, so a caller that allows the fallback
    // does not learn that the file failed to open.
    sp_log_relay(s, text.t.c_str(), nullptr);
    return 0;
  }
  const bool wrote = std::fwrite(text.t.data(), 1, text.t.size(), f) == text.t.size();
  // fclose is called first and unconditionally, so the stream is closed after a short write too.
  // Its result counts because buffered text may fail only when it is flushed here.
  return std::fclose(f) == 0 && wrote ? 0 : KXERR_COULD_NOT_OPEN_FILE;
}

// Decides how generated calls name a random element: by its stochastic parameter index when the
// flag is set, by a row and column pair otherwise.
bool ilist_core(const StocData *s) { return (s->stoc.sflags & SP_SF_ILIST) != 0; }

// stored changes only the spacing and the number of values per line, not the call that is
// generated. starts needs nRealz + 1 entries, the last being the element total, and rows and cols
// are read only when ilist is false.
void block_text(Text &x, bool ilist, bool stored, int stage, int nRealz, const double *probs, const int *starts,
                const int *rows, const int *cols, const int *stvs, const double *vals) {
  x.raw("\n\n{ // begin-block\n");
  x.add("  int      errorcode   = %d;\n", 0);
  x.add("  int      iStage      = %d;\n", stage);
  if (stored) x.add("  int      nRealzBlock= %d;\n", nRealz);
  else x.add("  int      nRealzBlock     = %d;\n", nRealz);
  x.raw("  int      iModifyRule = KX_REPLACE;\n");
  // Realization i owns elements starts[i] up to starts[i + 1]. Two realizations of 3 and 2
  // elements have starts {0, 3, 5}, so total is 5 and sizes the element arrays below.
  const int total = starts[nRealz];
  x.array("  double   padProb[]   = \n  {\n   ", nRealz, 10, [&](int i) { x.add(" %5g,", probs[i]); });
  std::string term;
  {
    char buf[64];
    // The total goes into the terminator, so pakStart comes out as 0, 3, 5, -1 for the starts {0,
    // 3, 5}. The generated call needs that closing offset to know where the last realization ends.
    std::snprintf(buf, sizeof buf, " %5d, -1\n  };\n", total);
    term = buf;
  }
  x.array("  int      pakStart[]  = \n  {\n   ", nRealz, 10, [&](int i) { x.add(" %5d,", starts[i]); }, term.c_str());
  // The declarations for both ways of naming elements are written in either case, one of them as
  // NULL pointers, because the call below passes all three names.
  if (ilist) {
    x.raw("  int      *paiRows   = NULL;  \n");
    x.raw("  int      *paiCols   = NULL;  \n");
    x.array("  int      paiStvs[]   = \n  {\n   ", total, 10, [&](int i) { x.add(" %5d,", stvs ? stvs[i] : -1); });
  } else {
    x.array("  int      paiRows[]   = \n  {\n   ", total, 10, [&](int i) { x.add(" %5d,", rows[i]); });
    x.array("  int      paiCols[]   = \n  {\n   ", total, 10, [&](int i) { x.add(" %5d,", cols[i]); });
    x.raw("  int      *paiStvs   = NULL;  \n");
  }
  if (stored) x.array("  double  padVals[]   = \n  {\n   ", total, 10, [&](int i) { x.add(" %5g,", vals[i]); });
  else x.array("  double  padVals[]   = \n  {\n   ", total, 6, [&](int i) { x.add(" %10g,", vals[i]); });
  x.raw("  errorcode=KXaddDiscreteBlocks(pModel,iStage,nRealzBlock,\n        padProb,pakStart,paiRows,paiCols,paiStvs,padVals,iModifyRule);\n");
  x.raw(kCheck);
  x.raw("} // end-block\n\n\n");
}

// Rows and columns are written as NULL, so this fits only cores whose elements have a stochastic
// parameter index; both callers test ilist_core first. A null stvs gives -1 for each element.
void scenario_text(Text &x, int j, int parent, int stage, double prob, int n, const int *stvs, const double *vals) {
  x.raw("\n\n{ // begin-scenario\n");
  x.add("  int      errorcode   = %d;\n", 0);
  x.add("  int      jScenario   = %d;\n", j);
  x.add("  int      iParentScen = %d;\n", parent);
  x.add("  int      iStage      = %d;\n", stage);
  x.add("  double   dProb       = %g;\n", prob);
  x.raw("  int      iModifyRule = KX_REPLACE;\n");
  x.add("  int      nElems      = %d;\n", n);
  x.raw("  int      *paiRows   = NULL;  \n");
  x.raw("  int      *paiCols   = NULL;  \n");
  x.array("  int      paiStvs[]   = \n  {\n   ", n, 11, [&](int i) { x.add(" %d, ", stvs ? stvs[i] : -1); });
  x.array("  double  padVals[]   = \n  {\n   ", n, 6, [&](int i) { x.add(" %10g, ", vals[i]); });
  x.raw("  errorcode=KXaddScenario(pModel,jScenario,iParentScen,\n       iStage,dProb,nElems,paiRows,paiCols,paiStvs,padVals,iModifyRule);\n");
  x.raw(kCheck);
  x.raw("} // end-scenario\n\n\n");
}

// Only the closing comment depends on stored. The statement string can end at its semicolon
// because kCheck begins with a line break.
void param_text(Text &x, bool stored, int row, int col, int stv, int code, int np, const double *params) {
  x.raw("\n\n");
  x.raw("{// begin indep parametric event\n");
  x.add("  int      errorcode = %d;\n", 0);
  x.add("  int      iRow      = %d;\n", row);
  x.add("  int      jCol      = %d;\n", col);
  x.add("  int      iStv      = %d;\n", stv);
  x.add("  int      nDistType = %d;\n", code);
  x.add("  int      nParams   = %d;\n", np);
  x.raw("  int      iModifyRule = KX_REPLACE;\n");
  x.array("  double   padParams[]   = \n  {\n   ", np, 11, [&](int i) { x.add(" %10g, ", params[i]); });
  x.raw("\n  errorcode=KXaddParamDistIndep(pModel,iRow,jCol,\n        iStv,nDistType,nParams,padParams,iModifyRule);");
  x.raw(kCheck);
  x.raw(stored ? "} // end indep event\n\n\n" : "} // end indep parametric event\n\n\n");
}

// The values are declared before the probabilities, but the generated call passes padProbs first.
// Both are double arrays, so a swap there would still compile.
void discrete_text(Text &x, int row, int col, int stv, int n, const double *probs, const double *vals) {
  x.raw("\n\n");
  x.raw("{// begin indep discrete event\n");
  x.add("  int      errorcode = %d;\n", 0);
  x.add("  int      iRow      = %d;\n", row);
  x.add("  int      jCol      = %d;\n", col);
  x.add("  int      iStv      = %d;\n", stv);
  x.add("  int      nRealizations = %d;\n", n);
  x.raw("  int      iModifyRule = KX_REPLACE;\n");
  x.array("  double   padVals[]   = \n  {\n   ", n, 11, [&](int i) { x.add(" %10g, ", vals[i]); });
  x.array("  double   padProbs[]   = \n  {\n   ", n, 11, [&](int i) { x.add(" %10g, ", probs[i]); });
  x.raw("\n  errorcode=KXaddDiscreteIndep(pModel,iRow,jCol,\n        iStv,nRealizations,padProbs,padVals,iModifyRule);");
  x.raw(kCheck);
  x.raw("} // end indep event\n\n\n");
}

// The core block: the model's instruction list.
int core_text(StocData *s, Text &x) {
  KXmodel m = s->model;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  // A null list here covers both a model without loaded instructions and one whose list is
  // missing. The tests return before any text is added, so on an error the driver opens no core
  // file.
  const InstructionList *il = m->nInstructLoaded ? m->pInstructList : nullptr;
  if (!il || !il->pObjectives || !il->pObjectives->paiCode) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int nVars = m->nVars, nCons = m->nCons;
  const int nNum = il->pNumbers ? il->pNumbers->nCount : 0;
  const CodeBlock &ob = *il->pObjectives;
  const int nObjs = ob.nFuncs;
  int objLen = 0;
  // The objective code length is summed up front because it is also the offset at which the row
  // code starts in the joined instruction array.
  for (int k = 0; k < nObjs; ++k) objLen += ob.panLength[k];
  const CodeBlock *rw = il->pRows;
  int rowLen = 0;
  for (int i = 0; rw && i < nCons; ++i) rowLen += rw->panLength[i];
  x.raw("\n\n{ // begin core instructions \n");
  x.add("  int      errorcode      = %d;\n", 0);
  x.add("  int      nVars          = %d;\n", nVars);
  x.add("  int      nCons          = %d;\n", nCons);
  x.add("  int      nNumbers       = %d;\n", nNum);
  x.raw("  int      *paiVars       = NULL;\n");
  x.raw("  double   *padVarVal     = NULL;\n");
  x.array("  double   padNumVal[]    = \n  {\n   ", nNum, 11, [&](int i) { x.add(" %g, ", il->pNumbers->padValues[i]); });
  x.add("  int      nObjs          = %d;\n", nObjs);
  x.array("  int      panObjSense[]  = \n  {\n   ", nObjs, 11,
          [&](int i) { x.add(" %s, ", ob.pachType[i] == 'G' ? "KX_MAX" : "KX_MIN"); });
  x.array("  int      panObjLen[]    = \n  {\n   ", nObjs, 11, [&](int i) { x.add(" %d, ", ob.panLength[i]); });
  // The last entry is the end of the objective code.
  x.array("  int      paiObjBeg[]    = \n  {\n   ", nObjs + 1, 11,
          [&](int i) { x.add(" %d, ", i < nObjs ? ob.paiBegin[i] : objLen); });
  // Row offsets count from the start of the row code, while the text holds objective code and row
  // code in one array, so each is shifted by objLen. With objLen 7 and rows of length 5 and 6
  // starting at 0 and 5, the entries are 7, 12 and, as the closing end, 18.
  x.array("  int      paiConBeg[]    = \n  {\n   ", nCons + 1, 11,
          [&](int i) { x.add(" %d, ", objLen + (i < nCons && rw ? rw->paiBegin[i] : rowLen)); });
  x.array("  int      panConLen[]    = \n  {\n   ", nCons, 11, [&](int i) { x.add(" %d, ", rw->panLength[i]); });
  x.add("  int      nInstruct      = %d;\n", objLen + rowLen);
  x.raw("  int      panInstruct[]  = \n  {\n   ");
  for (int i = 0; i < objLen; ++i) {
    x.add(" %6d, ", ob.paiCode[i]);
    if ((i + 1) % 11 == 0) x.raw("\n   ");
  }
  // The row loop restarts its count of items per line, so the line is broken here whatever the
  // objective loop left on it.
  x.raw("\n   ");
  for (int i = 0; rw && i < rowLen; ++i) {
    x.add(" %6d, ", rw->paiCode[i]);
    if ((i + 1) % 11 == 0) x.raw("\n   ");
  }
  x.raw("  -1\n  };\n");
  // A model without a variable type array is written as all 'C'.
  x.array("  char   pszVarType[]     = \n  {\n   ", nVars, 11,
          [&](int i) { x.add(" '%c', ", m->pachVarTypes ? m->pachVarTypes[i] : 'C'); });
  x.array("  char   pszConType[]   = \n  {\n   ", nCons, 11, [&](int i) { x.add(" '%c', ", m->pachConTypes[i]); });
  x.array("  double   padLB[]   = \n  {\n   ", nVars, 11, [&](int i) { x.add(" %g, ", m->padL[i]); });
  x.array("  double   padUB[]   = \n  {\n   ", nVars, 11, [&](int i) { x.add(" %g, ", m->padU[i]); }, "  -1\n  };\n\n");
  x.raw("\n  /* Load core instructions... */ \n");
  x.raw("  errorcode = KXloadInstruct(pModel,nCons,nObjs,nVars,nNumbers,panObjSense,pszConType,\n  \tpszVarType,panInstruct,nInstruct,paiVars,padNumVal,padVarVal,paiObjBeg,panObjLen,\n  \tpaiConBeg,panConLen,padLB,padUB);");
  x.raw(kCheck);
  x.raw("\n} // end core instructions \n\n\n");
  return 0;
}

void time_text(StocData *s, Text &x) {
  const StocStruct &st = s->stoc;
  x.raw("\n\n{ // begin time data\n");
  x.add("  int      errorcode   = %s;\n", "KXERR_NO_ERROR");
  x.add("  int      numStages   = %d;\n", st.nstages);
  // Without column stages there is nothing to declare or load, so the stage arrays and their calls
  // are left out.
  if (!st.col_stage) {
    x.raw("\n // no time data or already in temporal order\n");
    return;
  }
  x.raw("\n  /* Stage indices of columns */\n");
  x.array("  int      colStages[]   = \n  {\n   ", st.ncol_stage, 0, [&](int i) { x.add(" %d, ", st.col_stage[i]); });
  x.raw("\n  /* Stage indices of rows */\n");
  // Missing row stages give a count of 0, so row_stage is not read and the array holds just the
  // terminator.
  x.array("  int      rowStages[]   = \n  {\n   ", st.row_stage ? st.nrow_stage : 0, 0,
          [&](int i) { x.add(" %d, ", st.row_stage[i]); });
  const SparTable *t = st.spar_table;
  if (t) {
    x.raw("\n  /* Stage indices of stochastic parameters */\n");
    x.array("  int      panSparStage[]   = \n  {\n   ", t->count, 0, [&](int i) { x.add(" %d, ", t->entries[i].stage); });
    x.raw("\n  /* Default values of stochastic parameters (optional)*/\n");
    x.array("  double   padSparValue[]   = \n  {\n   ", t->count, 0,
            [&](int i) { x.add(" %10g, ", t->entries[i].value); });
  }
  x.raw("\n\n");
  x.raw("\n  /* Load stage data */\n");
  x.raw("\n  errorcode=KXsetNumStages(pModel,numStages);");
  x.raw(kCheck);
  x.raw("\n  errorcode=KXloadVariableStages(pModel,colStages);");
  x.raw(kCheck);
  x.raw("\n  errorcode=KXloadConstraintStages(pModel,rowStages);");
  x.raw(kCheck);
  // The two arrays are declared only when the parameter table exists, so the call has to pass NULL
  // in their place when it does not.
  x.raw(t ? "\n  errorcode=KXloadStocParData(pModel,panSparStage,padSparValue);"
          : "\n  errorcode=KXloadStocParData(pModel,NULL,NULL);");
  x.raw(kCheck);
  x.raw("\n} // end time data\n\n\n");
}

}  // namespace

int sp_export_c_source(StocData *s, int) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  // The bits are independent: a level of 6 writes the time block and empties the stoch file but
  // leaves the core alone.
  const int bits = s->opt.debug_level;
  if ((bits & 1) && ilist_core(s)) {
    Text x;
    const int rc = core_text(s, x);
    // An error from the core block ends the run here, before the time block is written or the
    // stoch file is emptied.
    if (rc) return rc;
    (void)emit(s, "addcore", "wt", x, true);
  }
  if (bits & 2) {
    Text x;
    time_text(s, x);
    (void)emit(s, "addtime", "wt", x, true);
  }
  if (bits & 4) {
    // The stoch file starts empty; one that cannot be emptied is passed over.
    const std::string name = file_name(s, "addstoc");
    if (std::FILE *f = std::fopen(name.c_str(), "wt")) std::fclose(f);
  }
  return 0;
}

int sp_export_block_call(StocData *s, int stage, int nRealz, const double *probs, const int *starts, const int *rows,
                         const int *cols, const int *stvs, const double *values) {
  // Missing input or an empty block is not an error at this point: no text is written and 0 is
  // returned.
  if (!s || !probs || !starts || nRealz < 1) return 0;
  Text x;
  block_text(x, ilist_core(s), false, stage, nRealz, probs, starts, rows, cols, stvs, values);
  // With the fallback off, a failure to open or write the file goes back to the caller, unlike in
  // the two void exporters below, which drop the result.
  return emit(s, "addstoc", "a", x, false);
}

int sp_export_scenario_call(StocData *s, int j, int parent, int stage, double prob, int n, const int *stvs,
                            const double *values) {
  if (!s) return 0;
  Text x;
  // A scenario of an LP core names rows and columns, which this text does not carry;
  // the comment says so, and the scenario is added as usual.
  if (!ilist_core(s)) x.raw("\n// Turn on DEBUG_SAVE_ROWCOL.\n");
  else scenario_text(x, j, parent, stage, prob, n, stvs, values);
  return emit(s, "addstoc", "a", x, false);
}

void sp_export_param_call(StocData *s, int row, int col, int stv, int code, int nParams, const double *params) {
  // A null params is accepted when nParams is 0, because the array loop then reads nothing.
  if (!s || (nParams > 0 && !params)) return;
  Text x;
  param_text(x, false, row, col, stv, code, nParams, params);
  (void)emit(s, "addstoc", "a", x, true);
}

void sp_export_discrete_call(StocData *s, int row, int col, int stv, int n, const double *probs,
                             const double *values) {
  if (!s || (n > 0 && (!probs || !values))) return;
  Text x;
  discrete_text(x, row, col, stv, n, probs, values);
  (void)emit(s, "addstoc", "a", x, true);
}

// Walks the events three times, so the text groups blocks first, then discrete events, then
// parametric ones, whatever their order in the tree. All of it is gathered in one Text and written
// once at the end. The first error stops the walk.
int sp_export_stored_events(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  const EventTree &t = s->tree;
  const bool il = ilist_core(s);
  Text x;
  int rc = 0;
  auto loc = [&](const ElemLoc &l, int *row, int *col, int *stv) {
    *stv = -1;
    const int e = sp_public_location(st, l.block, l.pos, l.kind, row, col, stv);
    // For a core without the instruction-list flag the parameter index is forced back to -1, so
    // the generated call names the element by row and column alone.
    if (!il) *stv = -1;
    return e;
  };
  for (int e = 0; e < t.nevents && !rc; ++e) {
    const BlockEventData *b = t.events[e].block;
    if (!b) continue;
    // starts begins with 0 and takes the running element count after each realization.
    // Realizations of 2 and 3 elements give {0, 2, 5}, the layout block_text expects.
    std::vector<int> starts{0}, rows, cols, stvs;
    std::vector<double> probs(b->probs, b->probs + b->nrealz), vals;
    for (int r = 0; r < b->nrealz && !rc; ++r) {
      const BlockRealization &z = b->realz[r];
      for (int k = 0; k < z.n && !rc; ++k) {
        int row = 0, col = 0, stv = -1;
        rc = sp_public_location(st, z.blocks[k], z.positions[k], z.kinds[k], &row, &col, &stv);
        rows.push_back(row);
        cols.push_back(col);
        stvs.push_back(stv);
        vals.push_back(z.values[k]);
      }
      starts.push_back(static_cast<int>(rows.size()));
    }
    // A block whose elements could not all be located is left out whole, while the blocks before
    // it stay in the text.
    if (!rc)
      block_text(x, il, true, t.events[e].stage, b->nrealz, probs.data(), starts.data(), rows.data(), cols.data(),
                 stvs.data(), vals.data());
  }
  for (int e = 0; e < t.nevents && !rc; ++e) {
    const DiscreteIndepData *d = t.events[e].discrete;
    if (!d) continue;
    int row = 0, col = 0, stv = -1;
    rc = loc(d->loc, &row, &col, &stv);
    if (!rc) discrete_text(x, row, col, stv, d->n, d->probs, d->values);
  }
  for (int e = 0; e < t.nevents && !rc; ++e) {
    const ParamIndepData *p = t.events[e].param;
    if (!p) continue;
    int row = 0, col = 0, stv = -1;
    rc = loc(p->loc, &row, &col, &stv);
    // The event's type is written as the distribution code, so it must be a value
    // KXaddParamDistIndep takes for nDistType.
    if (!rc) param_text(x, true, row, col, stv, t.events[e].type, p->nparams, p->params);
  }
  if (!rc && t.nexplicit == 0) x.raw("\n // No explicit scenarios exist... ");
  for (int j = 0; j < t.nexplicit && !rc; ++j) {
    int parent = 0, stage = 0, n = 0;
    double prob = 0;
    // The first call passes null arrays to learn n; the second, with buffers of that size, fetches
    // the elements.
    rc = KXgetScenario(s->model, j, &parent, &stage, &prob, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc) break;
    // The extra entry keeps the vectors non-empty when n is 0. An empty vector's data() may be
    // null, which would look like an array that was not asked for.
    std::vector<int> rows(static_cast<size_t>(n) + 1), cols(static_cast<size_t>(n) + 1), stvs(static_cast<size_t>(n) + 1);
    std::vector<double> vals(static_cast<size_t>(n) + 1);
    rc = KXgetScenario(s->model, j, &parent, &stage, &prob, &n, rows.data(), cols.data(), stvs.data(), vals.data(),
                       nullptr);
    if (rc) break;
    if (!il) x.raw("\n// Turn on DEBUG_SAVE_ROWCOL.\n");
    else scenario_text(x, j, parent, stage, prob, n, stvs.data(), vals.data());
  }
  for (int k = 0; k < s->chance.count && !rc; ++k) {
    const ChanceConstraint &c = s->chance.items[k];
    x.raw("\n\n");
    x.raw("{// begin chance constraint \n");
    x.add("  int      errorcode = %d;\n", 0);
    x.add("  int      nCons     = %d;\n", c.nrows);
    x.add("  double   dProb     = %g;\n", c.prob);
    x.add("  int      iSense    = %d;\n", c.sense);
    x.array("  int    paiRows[]   = \n  {\n   ", c.nrows, 11, [&](int i) { x.add(" %10d, ", c.rows[i]); });
    x.raw("\n  errorcode=KXaddChanceConstraint(pModel,iSense,nCons,paiRows,dProb);");
    x.raw(kCheck);
    x.raw("} // end chance constraint\n\n\n");
  }
  // Decoding errors stop the text; the reader does not fail for them.
  (void)emit(s, "addstoc", "a", x, true);
  // The first error is returned even though the text gathered before it has been written, so a
  // nonzero result can come with a partly extended stoch file.
  return rc;
}

int sp_export_sampling(StocData *s, const int *sizes) {
  if (!s || !sizes) return KXERR_ILLEGAL_NULL_POINTER;
  if (s->sample_no > 0) return KXERR_INTERNAL_ERROR;
  Text x;
  const SparseMat *c = s->corr;
  // Without a correlation target this block is skipped and only the sample sizes are written.
  if (c) {
    x.raw("\n\n");
    x.raw("{/* Correlation structure */\n");
    x.raw("  int   errorcode         = 0;   \n");
    x.add("  int   CorrelType        = %d;  \n", s->opt.correlation_type);
    x.add("  int   nDim = %d;\n", c->order);
    x.add("  int   TargetQCnonzeros = %d;\n", c->count);
    x.array("  int   TargetQCvarndx1[]   = \n  {\n   ", c->count, 5, [&](int i) { x.add(" %10d, ", c->rows[i]); });
    x.array("  int   TargetQCvarndx2[]   = \n  {\n   ", c->count, 5, [&](int i) { x.add(" %10d, ", c->cols[i]); });
    x.array("  double TargetQCcoef[]   = \n  {\n   ", c->count, 5, [&](int i) { x.add(" %10g, ", c->values[i]); });
    x.raw("\n  errorcode = KXloadCorrelationMatrix(pModel,nDim,CorrelType,\n    TargetQCnonzeros,TargetQCvarndx2,TargetQCvarndx1,TargetQCcoef);\n");
    x.raw(kCheck);
    x.raw("} \n\n");
  }
  x.raw("\n\n");
  x.raw("{/* Sample sizes per stage */\n");
  x.raw("  int   errorcode         = 0;   \n");
  // sizes must hold one entry for each of the nstages stages; its length cannot be checked here.
  x.array("  int   panSampleSize[]   = \n  {\n   ", s->stoc.nstages, 11, [&](int i) { x.add(" %10d, ", sizes[i]); });
  x.raw("\n  errorcode=KXloadSampleSizes(pModel,panSampleSize);\n");
  x.raw(kCheck);
  x.raw("} \n\n");
  return emit(s, "addstoc", "a", x, true);
}
