// The counters of cuts added per family: the "cuts added" report and their sum into the
// model's MIP solution record.
#include <cstdio>

#include "mip/cuts/workspace.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Turns the per-family cut counters into log lines and adds them to the model's MIP solution
// record. Two constant tables drive this: one pairs counters with a line format, the other maps
// each counter to a slot of the record. Both functions only read the statistics and return
// silently when a pointer they need is null.
struct Line {
  int first, second;  // counters summed (second -1: none)
  const char *format;
};

// The table order is the print order, and each format takes exactly one integer. Counter 11 has no
// line here and no slot in the table below.
const Line kLines[] = {
    {1, -1, "\n Contra cuts added          :%u"},
    {0, -1, "\n Obj cuts added             :%u"},
    {2, -1, "\n Gub cuts added             :%u"},
    {3, -1, "\n Lift cuts added            :%u"},
    {19, -1, "\n Lift cuts added            :%u (basis)"},
    {4, 5, "\n Flow cuts added            :%u"},
    {6, -1, "\n PFlow cuts added           :%u"},
    {20, 21, "\n Flow cuts added            :%u (basis)"},
    {8, -1, "\n MIR cuts added             :%d"},
    {9, -1, "\n DISJUN cuts added          :%u"},
    {18, -1, "\n DISJUN cuts added          :%u (basis)"},
    {7, -1, "\n Gomory cuts added          :%d"},
    {10, -1, "\n Gcd cuts added             :%u"},
    {22, -1, "\n Gcd cuts added             :%u (basis)"},
    {12, -1, "\n Clique cuts added          :%u"},
    {13, -1, "\n Disagg cuts added          :%u"},
    {14, -1, "\n Planloc cuts added         :%u"},
    {15, -1, "\n Latice cuts added          :%u"},
    {23, -1, "\n Latice cuts added          :%u (basis)"},
    {16, -1, "\n Coef cuts added            :%u"},
    {24, -1, "\n Coef cuts added            :%u (basis)"},
    {17, -1, "\n Cover cuts added           :%u"},
    {25, -1, "\n Cover cuts added           :%u (basis)"},
    {26, -1, "\n Cardinality cuts added     :%u"},
    {27, -1, "\n ECardinality cuts added    :%u"},
};

// MIP solution counter of each statistics counter (-1: none).
const int kMipCounter[CUT_STATS_COUNT] = {0,  1, 2, 3,  4,  4,  4,  5, 5,  5,  6, -1, 7, 8,
                                          9, 10, 11, 12, 5, 3, 4, 4, 6, 10, 11, 12, 13, 13};

}  // namespace

void cut_stats_report(const CutStats *stats, KXmodel model) {
  if (!stats || !model || !model->pfLogRelay) return;
  unsigned total = 0;
  // This sum only decides whether line breaks frame the report. Counters 12 and 14 stay out of it
  // but still print their own lines.
  for (int i = 0; i < CUT_STATS_COUNT; ++i)
    if (i != 11 && i != 12 && i != 14) total += stats->count[i];
  if (total > 0) model->pfLogRelay(model, "\n", model->pvLogData);
  char buf[128];
  for (const Line &l : kLines) {
    // Counters 4 and 5 at 3 and 2 print one line with 5.
    const unsigned v = stats->count[l.first] + (l.second >= 0 ? stats->count[l.second] : 0u);
    if (v == 0) continue;
    std::snprintf(buf, sizeof buf, l.format, v);
    model->pfLogRelay(model, buf, model->pvLogData);
  }
  if (total > 0) model->pfLogRelay(model, "\n", model->pvLogData);
}

void cut_stats_to_mip_solution(const CutStats *stats, KXmodel model) {
  if (!stats || !model || !model->pMipSolution) return;
  MipSolution *s = model->pMipSolution;
  // Counters can share a slot, hence the addition: 4, 5, 6, 20 and 21 all go to slot 4. Nothing is
  // cleared first, so a second call with the same statistics counts the cuts twice.
  for (int i = 0; i < CUT_STATS_COUNT; ++i)
    if (kMipCounter[i] >= 0) s->anCutCount[kMipCounter[i]] += static_cast<int>(stats->count[i]);
}
