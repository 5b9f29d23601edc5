// Forward map: a point over the loaded columns follows the recorded reductions from
// the oldest to the newest and ends on the reduced columns.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "presolve/mip/mip_presolve.h"

namespace {

// Ints below the type word and reals of a record with type word at position q - 1
// (q the position above it); -1 for a type word that is not a MIP record.
int record_size(const int *I, int q, int t, int *nr) {
  *nr = 0;
  switch (t) {
    case MIP_UNDO_ROW: return 0;
    case MIP_UNDO_FIX_REAL:
    case MIP_UNDO_BOUND:
    case MIP_UNDO_SHIFT:
    case MIP_UNDO_SCALE: *nr = 1; return 1;
    case MIP_UNDO_FIX_INT:
    case MIP_UNDO_EQUAL: return 2;
    case MIP_UNDO_FROM_ROW: {
      if (q < 4) return -1;
      const int m = I[q - 4];
      *nr = m + 4;
      return m + 3;
    }
    case MIP_UNDO_COLMAP: return q >= 2 ? I[q - 2] + 1 : -1;
    case MIP_UNDO_AGGREGATE: *nr = 5; return 3;
    case MIP_UNDO_SCALE_SHIFT: *nr = 2; return 1;
    case MIP_UNDO_SPLIT: {
      if (q < 2) return -1;
      const int m = I[q - 2];
      *nr = 2 * m;
      return 2 * m + 1;
    }
    case MIP_UNDO_MIN_LITERALS: return q >= 3 ? I[q - 3] + 2 : -1;
    default: return -1;
  }
}

}  // namespace

int mpre_map_point_forward(const PresolveRecord *rec, double *out, const double *in,
                           int *positions, int capacity, double *w) {
  const int n = rec->nCols, added = rec->slackCount > 0 ? rec->slackCount : 0;
  std::memcpy(w, in, sizeof(double) * static_cast<size_t>(n));
  for (int k = 0; k < added; ++k) w[n + k] = 0.0;
  const int *I = rec->intStack;
  const double *R = rec->realStack;
  // Backward walk: note where each record's type word sits.
  int count = 0, p = rec->intTop, rpos = rec->realTop, before = -1;
  while (p > 0) {
    if (count >= capacity) return 0;
    positions[count++] = p;
    const int t = I[p - 1];
    int nr = 0;
    const int ni = record_size(I, p, t, &nr);
    if (ni < 0 || ni > p - 1 || nr > rpos) {
      std::printf("\n fault in mippre stack stack_num=%d ostack_num=%d ", t, before);
      std::printf("\n nidata=%d nrdata=%d", p, rec->realTop - rpos);
      // The rest of the stack cannot be read in step: nothing is mapped.
      return 0;
    }
    before = t;
    p -= ni + 1;
    rpos -= nr;
  }
  if (count >= capacity) return 0;
  const int nRed = rec->nReducedCols;
  if (count == 0) {
    std::memcpy(out, w, sizeof(double) * static_cast<size_t>(nRed));
    return 1;
  }
  bool mapped = false;
  int r = 0;
  for (int k = count - 1; k >= 0; --k) {
    const int q = positions[k] - 1;  // the type word
    const int t = I[q];
    auto word = [&](int i) { return I[q - i]; };
    switch (t) {
      case MIP_UNDO_ROW:
      case MIP_UNDO_FIX_INT:
      case MIP_UNDO_EQUAL:
      case MIP_UNDO_MIN_LITERALS: break;
      case MIP_UNDO_FIX_REAL:
      case MIP_UNDO_BOUND: r += 1; break;
      case MIP_UNDO_FROM_ROW: r += word(3) + 4; break;
      case MIP_UNDO_COLMAP: {
        const int m = word(1);
        std::memset(out, 0, sizeof(double) * static_cast<size_t>(nRed));
        for (int i = 0; i < m; ++i) {
          const int j = word(2 + i);
          if (j >= 0 && m - 1 - i < nRed) out[m - 1 - i] = w[j];
        }
        mapped = true;
        break;
      }
      case MIP_UNDO_AGGREGATE: {
        const int tw = word(1);
        const int c = tw >= 0 ? tw : -1 - tw, b = word(2), a = word(3);
        w[c] = w[a] * R[r + 4] + w[b];
        r += 5;
        break;
      }
      case MIP_UNDO_SHIFT: w[word(1)] -= R[r]; r += 1; break;
      case MIP_UNDO_SCALE_SHIFT: {
        const int c = word(1);
        w[c] = (w[c] - R[r]) / R[r + 1];
        r += 2;
        break;
      }
      case MIP_UNDO_SCALE: w[word(1)] /= R[r]; r += 1; break;
      case MIP_UNDO_SPLIT: {
        const int m = word(1);
        double colSum = 0.0, litSum = 0.0;
        for (int i = 0; i < m; ++i) {
          const int col = word(3 + 2 * i), lit = word(2 + 2 * i);
          colSum += R[r + 2 * m - 2 - 2 * i] * w[col];
          const double v = w[std::abs(lit) - 1];
          litSum += lit >= 0 ? v : 1.0 - v;
        }
        w[word(3)] = colSum;
        w[std::abs(word(2)) - 1] = litSum;
        r += 2 * m;
        break;
      }
      default: break;
    }
  }
  if (!mapped) std::memcpy(out, w, sizeof(double) * static_cast<size_t>(nRed));
  return 1;
}
