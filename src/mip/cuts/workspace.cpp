// The cut workspace and scratch of a cut-generation phase: sizes, carving of the int
// and double blocks, release, and the phase's choice of flow rows.
#include "mip/cuts/workspace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Sizes, carves and releases buffers whose lengths follow the model's rows and columns and the cut
// pool's current count. cut_workspace_alloc lays several arrays end to end in one int block and
// binds the bound views. cut_select_flow_rows reads those views with vubLiteral and colMark, so
// the variable-bound data must be in place first. The scratch pair is separate: the first reserve
// creates it and later ones only grow it.
int pool_count(const BnbContext *ctx) {
  int c = 0;
  pool_get_count(ctx->work_model, &c, nullptr);
  return c;
}

int row_entries(const BbLpData &lp, int i) {
  if (static_cast<int>(lp.termCount.size()) > i) return lp.termCount[i];
  return static_cast<int>(lp.rowMatrix.size()) > i ? static_cast<int>(lp.rowMatrix[i].size()) : 0;
}

int column_length(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.colMatrixReady && static_cast<int>(lp.colMatrix.size()) > j)
    return static_cast<int>(lp.colMatrix[j].size());
  return ctx->work_model->panAcols[j];
}

bool flow_eligible(const BbLpData &lp, int i) {
  if (lp.rowFlags[i] & (4u | 16u)) return false;
  switch (lp.rowClass[i]) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 12: case 13: case 15:
    case 17: case 19: case 22: case 23: case 26: case 27:
      return false;
    default:
      return row_entries(lp, i) >= 3;
  }
}

}  // namespace

int cut_workspace_alloc(CutWorkspace *w, BnbContext *ctx, int k) {
  // Zeroing first means no pointer holds garbage when a later step fails and the caller frees the
  // workspace. It also leaves treeBounds 0, so the final bind takes the working model's bounds.
  std::memset(w, 0, sizeof *w);
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, p = pool_count(ctx);
  const int nint = ctx->ipdata.nIntCols;
  const long long T1 = static_cast<long long>(p) + k + m + 1;
  // The second figure covers the carving below, where rowUsed starts at 4n + 6m + 1 and gets the
  // rest. With m = 2, n = 3, p = 1, k = 4, T1 is 8 and the figure is 8 + 8 + 10 + 12 = 38, leaving
  // rowUsed 13 entries from offset 25. An array added to the carving needs its length added here.
  const long long L = std::max(T1 + 3LL * nint + 2LL * n + 1,
                               T1 + std::max<long long>(m + 1, T1) + 5LL * m + 4LL * n);
  if (L >= 0x7fffffffLL) return 0;
  w->tailLength = static_cast<int>(T1);
  w->intBlockLength = static_cast<int>(L);
  w->rowColCount = m + n;
  char *marks = nullptr;
  if (mem_calloc_chars(&marks, static_cast<mem_count_t>(m) + n + 1, MEM_HERE)) return 0;
  w->rowMark = reinterpret_cast<std::uint8_t *>(marks);
  w->colMark = w->rowMark + m;
  if (mem_calloc_ints(&w->intBlock, L, MEM_HERE)) return 0;
  if (mem_calloc_doubles(&w->dblBlock, static_cast<mem_count_t>(m) + n + 1, MEM_HERE)) return 0;
  if (mem_calloc_doubles(&w->vlbCoef, n + 1, MEM_HERE)) return 0;
  if (mem_calloc_doubles(&w->vubCoef, n + 1, MEM_HERE)) return 0;
  if (mem_calloc_ints(&w->intArea, static_cast<mem_count_t>(std::max(m, n)) + m + 2LL * n + 1, MEM_HERE))
    return 0;
  if (mem_calloc_doubles(&w->dblArea, static_cast<mem_count_t>(std::max(2 * m, n)) + 1, MEM_HERE))
    return 0;
  int *b = w->intBlock;
  w->vlbLiteral = b;
  w->vubLiteral = w->vlbLiteral + n + m;
  w->vubSetRow = w->vubLiteral + n + m;
  w->rowBinaryPos = w->vubSetRow + n;
  w->rowAux = w->rowBinaryPos + m;
  w->rowLiteral = w->rowAux + m;
  w->colAux = w->rowLiteral + m;
  w->rowOrder = w->colAux + n;
  w->rowUsed = w->rowOrder + m + 1;
  w->rhs = w->dblBlock;
  w->colScore = w->rhs + m;
  w->intArea2 = w->intArea + m;
  w->intArea3 = w->intArea2 + n;
  w->dblArea2 = w->dblArea + m;
  cut_workspace_bind_bounds(w, ctx);
  return 1;
}

void cut_workspace_bind_bounds(CutWorkspace *w, const BnbContext *ctx) {
  if (!w || !ctx) return;
  if (w->treeBounds) {
    w->lb = cut_sep_lb(ctx);
    w->ub = cut_sep_ub(ctx);
  } else if (ctx->work_model) {
    w->lb = ctx->work_model->padL;
    w->ub = ctx->work_model->padU;
  }
}

void cut_workspace_free(CutWorkspace *w) {
  if (!w) return;
  mem_free(&w->intBlock);
  mem_free(&w->rowMark);
  mem_free(&w->dblBlock);
  mem_free(&w->vlbCoef);
  mem_free(&w->intArea);
  mem_free(&w->dblArea);
  w->cliqueCutList = nullptr;  // a view of the context's list
  mem_free(&w->vubCoef);
  mem_free(&w->selectedRows);
  mem_free(&w->extraList);
  // colMark points into the rowMark allocation, so it is cleared and not freed. Other carved
  // pointers keep their old values and must not be read afterwards.
  w->colMark = nullptr;
}

int cut_select_flow_rows(CutWorkspace *w, BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  w->selectedCount = 0;
  int c = 0;
  // Counted ahead of the choice because rows with over 100 entries are admitted only when c is
  // within limit. With m = 5000 limit is 50, so a 150-entry row is skipped at c = 60 and
  // considered at c = 40.
  for (int i = 0; i < m; ++i)
    if (flow_eligible(lp, i) && row_entries(lp, i) <= 1000) ++c;
  if (c == 0) return 0;
  const int limit = std::min(m / 100, 100);
  int result = 0, chosen = 0;
  int *tmp = w->intArea;
  for (int i = 0; i < m; ++i) {
    if (!flow_eligible(lp, i)) continue;
    const int F = row_entries(lp, i);
    if (F > 1000 || (F > 100 && c > limit)) continue;
    int vp = 0, vm = 0, op = 0, om = 0;
    bool singleton = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (w->lb[j] == w->ub[j]) continue;
      if (column_length(ctx, j) == 1) {
        singleton = true;
        break;
      }
      // While vubLiteral is all zero, V is false throughout, vp and vm stay 0 and no row can be
      // picked.
      const bool V = w->vubLiteral[j] > 0 && !(w->colMark[j] & 2);
      if (e.value > 0.0)
        ++(V ? vp : op);
      else
        ++(V ? vm : om);
    }
    if (singleton) continue;
    const int s = lp.rowSense[i];
    // A sense of 0 may pass through either half. For example, vp = 1, op = 1, vm = 0, om = 1 with
    // s = 0 passes the first: two positive entries, one of them with V set, against a negative
    // one.
    const bool pick = (vp > 0 && vm + om > 0 && vp + op >= 2 && s < 1) ||
                      (vm > 0 && vp + op > 0 && vm + om >= 2 && s >= 0);
    if (!pick) continue;
    if (s == BB_SENSE_E && ((vp > 0 && op > 0) || (vm > 0 && om > 0))) ++result;
    tmp[chosen++] = i;
  }
  if (chosen > 0 && mem_calloc_ints(&w->selectedRows, chosen, MEM_HERE) == 0) {
    for (int q = 0; q < chosen; ++q) {
      w->selectedRows[q] = tmp[q];
      w->rowMark[tmp[q]] |= 16;
    }
    w->selectedCount = chosen;
  }
  // tmp borrows intArea, which was allocated zeroed; only its first chosen entries were written,
  // so clearing those undoes the use.
  std::memset(tmp, 0, sizeof(int) * static_cast<size_t>(chosen));
  return result;
}

int cut_scratch_reserve(BnbContext *ctx, CutScratch *s, int k, int candidates, int L1, int L2) {
  const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, p = pool_count(ctx);
  const long long t = p + k + m;
  // With n = 10000, n / 50 is 200 and the floor of 1000 applies, so L1 = 1500 gives q = 2000.
  const long long q = 2 * std::min(std::max(n / 50, 1000LL), static_cast<long long>(L1));
  const long long dbl = m + 2 * std::max(n + 1, 1000LL) +
                        std::max((q + 11) * candidates + q + 4, 2 * t);
  const long long ints = 16LL * candidates + L2 + m + std::max(2 * t, 2 * n) + 12 +
                         2 * (std::max(n, 1000LL) + L1);
  if (dbl >= 0x7fffffffLL || ints >= 0x7fffffffLL) return 0;
  if (!s->doubles) {
    if (mem_calloc_doubles(&s->doubles, dbl, MEM_HERE) ||
        mem_calloc_ints(&s->ints, ints, MEM_HERE)) {
      cut_scratch_free(s);
      return 0;
    }
    s->doubleCapacity = static_cast<int>(dbl);
    s->intCapacity = static_cast<int>(ints);
    return 1;
  }
  if (dbl > s->doubleCapacity) {
    if (mem_realloc_doubles(&s->doubles, dbl, MEM_HERE)) return 0;
    // Each capacity is recorded as soon as its own array has grown, so a failure on the ints below
    // leaves both capacities true.
    s->doubleCapacity = static_cast<int>(dbl);
  }
  if (ints > s->intCapacity) {
    if (mem_realloc_ints(&s->ints, ints, MEM_HERE)) return 0;
    s->intCapacity = static_cast<int>(ints);
  }
  return 1;
}

void cut_scratch_free(CutScratch *s) {
  if (!s) return;
  mem_free(&s->ints);
  mem_free(&s->doubles);
  s->intCapacity = s->doubleCapacity = 0;
}
