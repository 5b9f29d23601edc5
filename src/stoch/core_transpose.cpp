// Two small services of the decomposition solvers: the product of a row vector with one
// block of the stage-ordered core (cut coefficients over a parent's columns), and the
// print of a lower-triangular matrix record for inspection.
#include <cstdio>

#include "model/model.h"
#include "stoch/core_transpose.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"

void sp_block_transpose_multiply(const StocStruct *st, const double *v, double alpha, int t, int tp, double *y) {
  const StageBlock &b = st->blocks[sp_block_index(t, tp)];
  for (int e = 0; e < b.nnz; ++e) y[b.ent_col[e]] += v[b.ent_row[e]] * alpha * b.val[e];
}

void sp_print_lower_matrix(KXmodel relay, const LowerMatrix *m, const char *title) {
  if (!m) return;
  auto out = [&](const char *line) {
    if (relay && relay->pfLogRelay) relay->pfLogRelay(relay, line, relay->pvLogData);
  };
  char line[256];
  std::snprintf(line, sizeof line, "%s (nvec=%d, maxnvec=%d, maxnnz=%d)\n", title ? title : "", m->nvec, m->maxnvec,
                m->maxnnz);
  out(line);
  for (int j = 0; j < m->nvec; ++j) {
    out("\n");
    if (m->maxnnz < 1) {
      for (int i = j; i < m->nvec; ++i) {
        std::snprintf(line, sizeof line, "L[%d][%d] = %15.6f\n", j, i, m->values[j * m->nvec + i]);
        out(line);
      }
    } else {
      for (int k = m->starts[j]; k < m->starts[j + 1]; ++k) {
        std::snprintf(line, sizeof line, "L[%d][%d] = %15.6f\n", m->rows[k], j, m->values[k]);
        out(line);
      }
    }
  }
}
