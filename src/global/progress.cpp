// The progress table of a global run: one line every `freq` box iterations, one
// whenever a mark tells of an event on the current box, and the run's final line.
// The bounds are kept in the minimising sense inside the run and shown in the model's.
// The closing statistics of a solve go to the same log.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "global/gop.h"
#include "global/progress.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Codes without a text give an empty string, here and in the three functions below, so append adds
// nothing for them.
const char *outcome_text(int v) {
  switch (v) {
    case 1: return "(*I)";
    case 2: return "(*I-)";
    case 3: return "(*WA)";
    case 4: return "(*WM)";
    default: return "";
  }
}

const char *newsol_text(int v) {
  if (v == 1) return "(*N)";
  if (v == GOP_PROGRESS_FINAL) return "(*F)";
  return "";
}

const char *tree_text(int v) {
  if (v == 1) return "(*T1)";
  if (v == 2) return "(*T2)";
  return "";
}

// An unlisted nonzero code shows no mark, yet it still forces the line to be printed.
const char *error_text(int v) {
  switch (v) {
    case 1: return "(*E1)";
    case 2: return "(*E2)";
    case 3: return "(*E3)";
    case 4: return "(*E4)";
    case 5: return "(*E5)";
    case 6: return "(*ERX)";
    case 100: return "(*E100)";
    default: return "";
  }
}

// buf must already be terminated. Text that does not fit is cut: with size 8 and "(*I)" present,
// adding "(*N)" leaves "(*I)(*N".
void append(char *buf, size_t size, const char *text) {
  const size_t len = std::strlen(buf);
  if (len + 1 < size) std::snprintf(buf + len, size - len, "%s", text);
}

}  // namespace

void gop_print_progress(KXmodel model, const GopBox *box, int niter, double iterSum, int freq, int flags,
                        int headerMult, int outcome, int newsol, int error, int check, int tree, int seconds,
                        char *text, size_t textSize, char *marks, size_t marksSize, double sense, double upper,
                        double lower) {
  if (niter <= 0 || !model || !model->pfLogFunc || !(flags & 2) || !text || !marks || textSize == 0 ||
      marksSize == 0)
    return;
  // Keeps the remainders below from dividing by zero; every iteration is then due.
  if (freq <= 0) freq = 1;
  const bool anyMark = outcome || newsol || error || check || tree;
  if (niter % freq != 0 && niter != 1 && !anyMark) return;
  // A comparison of the whole value, not a bit test: flags 6 gives the wide table with ITERS,
  // flags 2 the narrow one.
  const bool wide = flags > 4;
  // Multiplied as long long so that a large freq and headerMult cannot overflow int. With 10 and
  // 20 the header comes at iterations 1, 200, 400 and so on; a line forced by a mark at 205 has
  // none.
  const long long period = static_cast<long long>(freq) * (headerMult > 0 ? headerMult : 1);
  if (newsol != GOP_PROGRESS_FINAL && (niter % period == 0 || niter == 1)) {
    gop_message(model, flags, "\n\n #NODEs  BOXES   ");
    gop_message(model, flags, "%s",
                wide ? "ITERS    LOWER BOUND     UPPER BOUND      RGAP   TIME(s)\n\n"
                     : "LOWER BOUND     UPPER BOUND      RGAP   TIME(s)\n\n");
  }
  // The caller's buffer may hold the previous line's marks, and append needs a terminated string
  // to start from.
  marks[0] = '\0';
  append(marks, marksSize, outcome_text(outcome));
  append(marks, marksSize, newsol_text(newsol));
  append(marks, marksSize, tree_text(tree));
  append(marks, marksSize, error_text(error));
  // Values outside 1 to 18 add no text. The longest mark, "(*M18)", fits easily in m.
  if (check >= 1 && check <= 18) {
    char m[16];
    std::snprintf(m, sizeof m, "(*M%d)", check);
    append(marks, marksSize, m);
  }
  double lo = lower, up = upper;
  // Negation also swaps the roles of the bounds: a maximisation with upper -5 and lower -8 is
  // shown as lower 5 and upper 8.
  if (sense == -1.0) {
    lo = -upper;
    up = -lower;
  }
  // The divisor is at least 1, so bounds near zero give an absolute gap and no division by zero.
  // Bounds 5 and 8 give 3/8 = 0.375.
  const double rgap = std::fabs(up - lo) / std::fmax(1.0, std::fmax(std::fabs(lo), std::fabs(up)));
  // A missing box or node id is shown as box 0.
  const unsigned boxNo = box && box->node_id ? static_cast<unsigned>(box->node_id[0]) : 0u;
  // A negative time becomes 0 before the cast, which would otherwise wrap it to a huge number.
  const unsigned secs = static_cast<unsigned>(seconds < 0 ? 0 : seconds);
  if (wide)
    std::snprintf(text, textSize, "%6u  %6u  %6u  %+8.6e  %+8.6e  %2.1e  %5u %s \n", static_cast<unsigned>(niter),
                  boxNo, static_cast<unsigned>(iterSum > 0 ? iterSum : 0), lo, up, rgap, secs, marks);
  else
    std::snprintf(text, textSize, "%6u  %6u  %+8.6e  %+8.6e  %2.1e  %5u %s \n", static_cast<unsigned>(niter), boxNo,
                  lo, up, rgap, secs, marks);
  // Passed as an argument rather than as the format. The finished line also stays in the caller's
  // text buffer.
  gop_message(model, flags, "%s", text);
}

void gop_send_statistics(KXmodel model, KXmodel logModel, int flags) {
  // Both models are dereferenced unchecked and must not be null: the figures come from model, the
  // callback from logModel.
  const GopSolution *g = model->pGopSolution;
  if (!(flags & 2) || !g || !logModel->pfLogFunc) return;
  KXmodel L = logModel;
  const int f = flags;
  gop_message(L, f, "\nGOPstatus=%d\n", g->nGopStatus);
  // Counters kept in other types are cast to match %d, so their values must fit in an int.
  gop_message(L, f, "gop_iter=%d\n", static_cast<int>(g->dBbIter));
  gop_message(L, f, "gop_box=%d\n", g->nBoxes);
  gop_message(L, f, "active_boxes=%d\n", g->nActiveBoxes);
  gop_message(L, f, "max_depth=%d\n", g->nMaxDepth);
  gop_message(L, f, "GOPtotaltime=%d\n", g->nTotTime);
  gop_message(L, f, "GOPfisttime=%12.8f\n", g->dFirstTime);
  gop_message(L, f, "GOPbesttime=%12.8f\n", g->dBestTime);
  gop_message(L, f, "bestobj  =%12.8f\n", g->dObj);
  gop_message(L, f, "bestbound=%12.8f\n", g->dBestBound);
  gop_message(L, f, "opt_gap=%12.8f\n", g->opt_gap);
  gop_message(L, f, "LP_count=%d\n", static_cast<int>(g->dLpCount));
  gop_message(L, f, "NLP_count=%d\n", static_cast<int>(g->dNlpCount));
  gop_message(L, f, "MIP_count=%d\n", static_cast<int>(g->dMipCount));
  gop_message(L, f, "sim_iter=%d\n", static_cast<int>(g->dSimIter));
  gop_message(L, f, "ipm_iter=%d\n", static_cast<int>(g->dBarIter));
  gop_message(L, f, "nlp_iter=%d\n", static_cast<int>(g->dNlpIter));
  gop_message(L, f, "mip_branch=%d\n", static_cast<int>(g->dMipBranch));
  // The three slots of anRefactor hold, in order, the ok, stb and tot counts.
  gop_message(L, f, "num_lufact_ok=%d\n", g->anRefactor[0]);
  gop_message(L, f, "num_lufact_stb=%d\n", g->anRefactor[1]);
  gop_message(L, f, "num_lufact_tot=%d\n", g->anRefactor[2]);
  gop_message(L, f, "best_iter=%d\n", static_cast<int>(g->best_iter));
}
