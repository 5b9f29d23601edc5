// Progress reports of the two simplex methods: a compact line for the model's log
// callback at trace level 0, and developer columns on standard output at levels 1 to
// 5 (and 7 for the primal method).
#include <cmath>
#include <cstdio>

#include "driver/info/model_stats.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"

namespace {

// Writes the text with fputs rather than as a printf format, so a percent sign in it prints as
// itself. The flush makes the line visible at once, even when standard output is a buffered pipe.
void emit(const char *text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Maps a status code to the one-letter flag that progress_line puts at the front of its line.
// Codes 6 and 8 share a letter. The 0 for other codes means "no flag", so the caller has to test
// it before storing it; a stored 0 would end the string there.
char status_mark(int stat) {
  switch (stat) {
    case 2: return '*';
    case 3: return 'I';
    case 4: return '?';
    case 5: return 'U';
    case 6:
    case 8: return 'L';
    case 7: return 'E';
    case 9: return 'R';
    case 10: return 'C';
    default: return 0;
  }
}

// The compact progress line for the model's log callback.
void progress_line(SimplexWork *w, bool dual) {
  KXmodel m = w->pModel;
  // Without a model, a log callback or options, or with a print level of zero or less, the line is
  // dropped before any formatting work is done.
  if (!m || !m->pfLogRelay || !m->pLpOptions || m->pLpOptions->nPrintLevel <= 0) return;
  const TimeStamp start = m->pSolution ? m->pSolution->tsSolveStart : w->tsStart;
  const double secs = tim_to_seconds(tim_diff(tim_now(), start));
  // load_vectors negates the costs of a maximisation, so the dual value is multiplied by nSense to
  // restore the model's sign: a held -12 with nSense -1 is shown as 12. dPrimalObj is shown as it
  // stands.
  const double obj = dual ? w->dDualObjDual * w->nSense : w->dPrimalObj;
  char sObj[64], sP[64], sD[64], sT[64];
  // Each formatted number is copied into its own buffer before the next one is requested, so the
  // line does not depend on how long the returned text stays valid.
  std::snprintf(sObj, sizeof sObj, "%s", opt_number_format(m, 1, obj, 18, 7));
  std::snprintf(sP, sizeof sP, "%s", opt_number_format(m, 2, w->dPinf, 17, 7));
  std::snprintf(sD, sizeof sD, "%s", opt_number_format(m, 3, w->dDinf, 17, 7));
  std::snprintf(sT, sizeof sT, "%s", opt_number_format(m, 4, secs, 8, 2));
  int count;
  // A dual run shows the primal infeasibility count, except that nDualNpinf at -1 switches the
  // column to the dual count. A primal run shows the dual count.
  if (dual)
    count = w->nDualNpinf == -1 ? w->nDinfCount : w->nPinfCount;
  else
    count = w->nDinfCount;
  char line[512];
  // The added 1.0 keeps the percentage defined before the first pivot: 0 of 0 gives 0.00, and 5
  // degenerate steps in 99 pivots give 500 / 100 = 5.00.
  std::snprintf(line, sizeof line, "\n%8g %6.2f %s %s %s %7d %s %4s", w->dPivots,
                w->nDegit * 100.0 / (w->dPivots + 1.0), sObj, sP, sD, count, sT,
                dual ? "(D)" : "(P)");
  // line[0] is the newline, so line[1] is the first character of the eight-wide pivot field, which
  // is padding while the count is shorter than that. The flag therefore does not shift the columns
  // after it.
  if (const char mark = status_mark(w->nStat)) line[1] = mark;
  m->pfLogRelay(m, line, m->pvLogData);
}

// Prints the column titles that belong to the current trace level. Level 0 goes to the callback
// and returns early; the developer levels fill buf and share the emit at the end. The field widths
// repeat those of dual_line and primal_line, and the blank after the newline stands above their D
// or P, so a format changed in one place must be changed in the other.
void header(SimplexWork *w, bool dual) {
  char buf[512];
  switch (w->nTrace) {
    case 0: {
      KXmodel m = w->pModel;
      if (!m || !m->pfLogRelay || !m->pLpOptions || m->pLpOptions->nPrintLevel <= 0) return;
      // The widths 18, 17, 17 and 8 are the ones progress_line passes to opt_number_format for the
      // objective, the two infeasibilities and the time.
      std::snprintf(buf, sizeof buf, "\n%8s %6s %18s %17s %17s %7s %8s %4s", "Iter", "Deg(%)",
                    dual ? "Dual obj" : "Prim obj", "Prim inf", "Dual inf", "Ninf", "Time", "   ");
      m->pfLogRelay(m, buf, m->pvLogData);
      return;
    }
    case 1:
      if (dual)
        std::snprintf(buf, sizeof buf, "\n %6s %6s %6s %6s %6s %14s %14s %14s %6s %4s", "#Fct",
                      "#Iter", "Swaps", "#Pinf", "#Dinf", "TRUE-OBJ", "||Ax-b||", "||yA-c||",
                      "pcolal", "Pert");
      else
        std::snprintf(buf, sizeof buf, "\n %6s %6s %6s %6s %14s %14s %14s", "#Fct", "#Iter",
                      "#Pinf", "#Dinf", "TRUE-OBJ", "||Ax-b||", "||yA-c||");
      break;
    case 2:
      // Both methods share this layout, but the last column differs: dual_line fills it with nPert
      // and primal_line with nWorse, hence the two titles.
      std::snprintf(buf, sizeof buf,
                    "\n %6s %6s %6s %6s %6s %6s %6s %6s %14s %14s %14s [%3s,%3s]", "#Fct",
                    "#Iter", "#Degit", "#Unnz", "#Lnnz", "#Pnnz", "#Pinf", "#Dinf", "PERT-OBJ",
                    "TRUE-OBJ", dual ? "||Ax-b|||" : "||Ax-b||", "#ni", dual ? "Pert" : "#nw");
      break;
    case 3:
      if (dual)
        std::snprintf(buf, sizeof buf,
                      "\n %6s %6s %6s %6s %6s %6s %16s %16s [%3s,%3s] %12s %12s", "#Fct",
                      "#Iter", "#Degit", "Ginf2", "#Pinf", "#Dinf", "TRUE-OBJ", "||Ax-b||",
                      "#ni", "#nw", "ceps", "pvteps");
      else
        std::snprintf(buf, sizeof buf,
                      "\n %6s %6s %6s %6s %6s %6s %6s %6s %4s %16s %16s [%3s,%3s]", "#Fct",
                      "#Iter", "#Degit", "Pivi", "Pivj", "Ginfs", "#Pinf", "#Dinf", "PER", "OBJ",
                      "||Ax-b||", "#ni", "#nw");
      break;
    case 4:
      if (dual)
        std::snprintf(buf, sizeof buf, "\n %6s %6s %6s %6s %6s %16s %16s %12s %12s [%3s,%3s]",
                      "#Fct", "#Iter", "#Pinf", "#Dinf", "#Ginf2", "PERT-OBJ", "TRUE-OBJ",
                      "||Ax-b||", "||yA-c||", "#ni", "#nw");
      else
        std::snprintf(buf, sizeof buf, "\n %6s %6s %6s %6s %6s %14s %14s %14s %14s [%3s,%3s]",
                      "#Fct", "#Iter", "#Pinf", "#Dinf", "Ginf2", "PERT-OBJ", "TRUE-OBJ",
                      "||Ax-b||", "||yA-c||", "#ni", "#nw");
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "\n %6s %6s %6s %6s %6s %6s %16s %16s %16s [%3s,%3s]",
                    "#Fct", "#Iter", "#Degit", "SWING", "#Pinf", "#Dinf", "OBJ", "DSTEP(MRAT)",
                    "PIVCOE(smax)", "#ni", "#nw");
      break;
    case 7:
      // Level 7 exists for the primal method alone; dual_line has no case for it either, so a dual
      // run at this level prints neither titles nor rows.
      if (dual) return;
      std::snprintf(buf, sizeof buf,
                    "\n %6s %6s %6s %8s %8s %6s %6s %14s %14s %14s [%3s,%3s]", "#Fct", "#Iter",
                    "#Degit", "ceps", "reps", "#Pinf", "#Dinf", "PERT-OBJ", "TRUE-OBJ",
                    "||Ax-b||", "#ni", "#nw");
      break;
    default:
      return;
  }
  emit(buf);
}

// Formats one developer row of the dual method and emits it. Levels without a case return before
// emit, since buf would still be uninitialised.
void dual_line(SimplexWork *w) {
  char buf[512];
  const double trueObj = w->dDualObjDual * w->nSense;
  // Magnitudes are compared because only trueObj has been multiplied by nSense: -5 and 5 count as
  // equal. The 1e-10 is an absolute tolerance. Levels 2 and 4 then print dashes in the PERT-OBJ
  // column instead of repeating the number.
  const bool same = std::fabs(std::fabs(w->dPertObj) - std::fabs(trueObj)) <= 1e-10;
  const int pinf = w->nDualNpinf;
  switch (w->nTrace) {
    case 1:
      // dPcolal is cast because its column uses an integer conversion; passing the value uncast
      // would mismatch the format.
      std::snprintf(buf, sizeof buf, "\nD%6d %6g %6d %6d %6d %14.6e %14.6e %14.6e %6d %4d",
                    w->nFct, w->dPivots, w->nSwaps, pinf, w->nDinfCount, trueObj, w->dMaxPinf,
                    w->dMaxDinf, static_cast<int>(w->dPcolal), w->nPert);
      break;
    case 2:
      // The two formats differ only in the PERT-OBJ field, text or number at the same width, so
      // the columns stay aligned. A new column has to go into both.
      if (same)
        std::snprintf(buf, sizeof buf,
                      "\nD%6d %6g %6d %6d %6d %6d %6d %6d %14s %14.6e %14.6e [%3d,%3d]", w->nFct,
                      w->dPivots, w->nDegit, spx_lu_u_nonzeros(w), spx_lu_l_nonzeros(w),
                      spx_lu_fill(w), pinf, w->nDinfCount, "  --  ", trueObj, w->dMaxPinf,
                      w->nNoImp, w->nPert);
      else
        std::snprintf(buf, sizeof buf,
                      "\nD%6d %6g %6d %6d %6d %6d %6d %6d %14.6e %14.6e %14.6e [%3d,%3d]",
                      w->nFct, w->dPivots, w->nDegit, spx_lu_u_nonzeros(w), spx_lu_l_nonzeros(w),
                      spx_lu_fill(w), pinf, w->nDinfCount, w->dPertObj, trueObj, w->dMaxPinf,
                      w->nNoImp, w->nPert);
      break;
    case 3:
      std::snprintf(buf, sizeof buf,
                    "\nD%6d %6g %6d %6d %6d %6d %16.8e %16.8e [%3d,%3d], %12e, %12e", w->nFct,
                    w->dPivots, w->nDegit, w->nGinf2, pinf, w->nDinfCount, trueObj, w->dMaxPinf,
                    w->nNoImp, w->nWorse, w->dOptTol, w->dPivTol);
      break;
    case 4:
      if (same)
        std::snprintf(buf, sizeof buf, "\nD%6d %6g %6d %6d %6d %16s %16.8e %12.4e %12.4e [%3d,%3d]",
                      w->nFct, w->dPivots, pinf, w->nDinfCount, w->nGinf2, "  --  ", trueObj,
                      w->dMaxPinf, w->dMaxDinf, w->nNoImp, w->nWorse);
      else
        std::snprintf(buf, sizeof buf,
                      "\nD%6d %6g %6d %6d %6d %16.8e %16.8e %12.4e %12.4e [%3d,%3d]", w->nFct,
                      w->dPivots, pinf, w->nDinfCount, w->nGinf2, w->dPertObj, trueObj,
                      w->dMaxPinf, w->dMaxDinf, w->nNoImp, w->nWorse);
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "\nD%6d %6g %6d %6d %6d %6d %16.8e %16.8e %16.8e [%3d,%3d]",
                    w->nFct, w->dPivots, w->nDegit, w->nSwing, pinf, w->nDinfCount, trueObj,
                    w->dDstep, w->dPivCoeMax, w->nNoImp, w->nWorse);
      break;
    default:
      return;
  }
  emit(buf);
}

// The primal counterpart of dual_line. It has one objective value, so levels 2, 4 and 7 print obj
// under both PERT-OBJ and TRUE-OBJ to fill the shared layout.
void primal_line(SimplexWork *w) {
  char buf[512];
  const double obj = w->dPrimalObj;
  switch (w->nTrace) {
    case 1:
      std::snprintf(buf, sizeof buf, "\nP%6d %6g %6d %6d %14.6e %14.6e %14.6e", w->nFct,
                    w->dPivots, w->nPinfCount, w->nDinfCount, obj, w->dPinf, w->dDinf);
      break;
    case 2:
      std::snprintf(buf, sizeof buf,
                    "\nP%6d %6g %6d %6d %6d %6d %6d %6d %14.6e %14.6e %14.6e [%3d,%3d]", w->nFct,
                    w->dPivots, w->nDegit, spx_lu_u_nonzeros(w), spx_lu_l_nonzeros(w),
                    spx_lu_fill(w), w->nPinfCount, w->nDinfCount, obj, obj, w->dPinf, w->nNoImp,
                    w->nWorse);
      break;
    case 3:
      // The literal 0 fills the Ginfs column so that later values stay under their titles. The
      // last two counters are cast to match %3u.
      std::snprintf(buf, sizeof buf,
                    "\nP%6d %6g %6d %6d %6d %6d %6d %6d %4d %16.8e %16.8e [%3u,%3u]", w->nFct,
                    w->dPivots, w->nDegit, w->pivi, w->pivj, 0, w->nPinfCount, w->nDinfCount,
                    w->nPert, obj, w->dPinf, static_cast<unsigned>(w->nNoImp),
                    static_cast<unsigned>(w->nWorse));
      break;
    case 4:
      std::snprintf(buf, sizeof buf,
                    "\nP%6d %6g %6d %6d %6d %14.6e %14.6e %14.6e %14.6e [%3d,%3d]", w->nFct,
                    w->dPivots, w->nPinfCount, w->nDinfCount, w->nGinf2, obj, obj, w->dPinf,
                    w->dDinf, w->nNoImp, w->nWorse);
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "\nP%6d %6g %6d %6d %6d %6d %16.8e %16.8e %16.8e[%3d,%3d]",
                    w->nFct, w->dPivots, w->nDegit, w->nSwing, w->nPinfCount, w->nDinfCount, obj,
                    w->dDstep, w->dPivCoeMax, w->nNoImp, w->nWorse);
      break;
    case 7:
      std::snprintf(buf, sizeof buf,
                    "\nP%6d %6g %6d %8.1e %8.1e %6d %6d %14.6e %14.6e %14.6e [%3d,%3d]", w->nFct,
                    w->dPivots, w->nDegit, w->dOptTol, w->dFeasTol, w->nPinfCount, w->nDinfCount,
                    obj, obj, w->dPinf, w->nNoImp, w->nWorse);
      break;
    default:
      return;
  }
  emit(buf);
}

}  // namespace

void spx_trace_dual_header(SimplexWork *w) { header(w, true); }
void spx_trace_primal_header(SimplexWork *w) { header(w, false); }

// Titles are repeated when nFct is 30, 61, 92 and so on. The test looks at nFct and not at the
// number of rows printed, so two rows with the same nFct of 30 each get titles. At nFct 0 none
// appear, which leaves the first titles to spx_trace_dual_header.
void spx_trace_dual_line(SimplexWork *w) {
  if (w->nFct % 31 == 30) header(w, true);
  if (w->nTrace == 0)
    progress_line(w, true);
  else
    dual_line(w);
}

// Same title rhythm and split as the dual version: level 0 goes to the callback, other values to
// primal_line, which ignores levels it has no case for.
void spx_trace_primal_line(SimplexWork *w) {
  if (w->nFct % 31 == 30) header(w, false);
  if (w->nTrace == 0)
    progress_line(w, false);
  else
    primal_line(w);
}
