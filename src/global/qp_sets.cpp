// Sets and semicontinuous columns of a quadratic sub-model become binary columns and
// linear rows behind the sub-model's other rows and columns, so that the solvers that
// take the sub-model need no set support.
#include <algorithm>

#include "env/options/mip_options.h"
#include "global/qp_sub.h"
#include "model/model.h"

namespace {

int set_type(KXmodel m, int k) {
  const int t = static_cast<unsigned char>(m->pachSETtype[k]);
  return t >= '0' ? t - '0' : t;
}

int set_len(KXmodel m, int k) {
  return m->panSETlen ? m->panSETlen[k] : m->paiSETbegcol[k + 1] - m->paiSETbegcol[k];
}

int cardinality(KXmodel m, int k) { return m->paiCardnum ? m->paiCardnum[k] : 0; }

// The kind of reformulation a set takes: 2 the neighbour chain of a type-2 set, 3 the
// members as binaries, 1 one binary per member, 0 none.  A type-2 set of two members
// allows both to be nonzero and so restricts nothing.
int set_kind(KXmodel m, int k) {
  const int t = set_type(m, k), n = set_len(m, k);
  if (t == 2) return n >= 3 ? 2 : 0;
  if (t == 3) return n >= 2 ? 3 : 0;
  if (n == 1 && !(t == 4 && cardinality(m, k) == 0)) return 0;
  if (t == 4 && cardinality(m, k) >= n) return 0;
  return n >= 1 ? 1 : 0;
}

}  // namespace

void gop_qsub_size_reform(KXmodel m, int *rows, int *cols, int *nnz) {
  int r = 2 * m->nSCVars, c = m->nSCVars, z = 4 * m->nSCVars;
  for (int k = 0; k < m->nSets; ++k) {
    const int n = set_len(m, k);
    switch (set_kind(m, k)) {
      case 2: r += n + 1; c += n - 1; z += 4 * n - 3; break;
      case 3: r += 1; z += n; break;
      case 1: r += n + 1; c += n; z += 3 * n; break;
      default: break;
    }
  }
  *rows = r;
  *cols = c;
  *nnz = z;
}

void gop_qsub_write_reform(KXmodel m, QsubWork &w) {
  const double M = m->pMipOptions ? m->pMipOptions->dLBigM : 1e5;
  auto binary = [&]() { return w.add_column(0.0, 0.0, 1.0, 'B'); };
  auto entry = [&](int r, int j, double v) { w.lin.push_back(QsubEntry{r, j, 0, v}); };
  for (int k = 0; k < m->nSCVars; ++k) {
    const int x = m->paiSCvarndx[k];
    const double l = m->padSClower ? m->padSClower[k] : 0.0;
    const int z = binary();
    int r = w.add_row('G', 0.0);
    entry(r, x, 1.0);
    entry(r, z, -l);
    r = w.add_row('L', 0.0);
    entry(r, x, 1.0);
    entry(r, z, -std::min(m->padU[x], M));
  }
  for (int k = 0; k < m->nSets; ++k) {
    const int n = set_len(m, k);
    const int *mem = m->paiSETvarndx + m->paiSETbegcol[k];
    const int kind = set_kind(m, k);
    if (kind == 2) {
      const int z0 = static_cast<int>(w.c.size());
      for (int i = 0; i < n - 1; ++i) binary();
      std::vector<double> cap(static_cast<size_t>(n - 1));
      for (int i = 0; i < n - 1; ++i) cap[i] = std::min(M, std::max(m->padU[mem[i]], m->padU[mem[i + 1]]));
      for (int i = 0; i < n; ++i) {
        const int r = w.add_row('L', 0.0);
        entry(r, mem[i], 1.0);
        if (i > 0) entry(r, z0 + i - 1, -cap[i - 1]);
        if (i < n - 1) entry(r, z0 + i, -cap[i]);
      }
      const int r = w.add_row('L', 1.0);
      for (int i = 0; i < n - 1; ++i) entry(r, z0 + i, 1.0);
    } else if (kind == 3) {
      const int r = w.add_row('L', 1.0);
      for (int i = 0; i < n; ++i) {
        w.ctype[mem[i]] = 'B';
        entry(r, mem[i], 1.0);
      }
    } else if (kind == 1) {
      const int z0 = static_cast<int>(w.c.size());
      for (int i = 0; i < n; ++i) {
        binary();
        const int r = w.add_row('L', 0.0);
        entry(r, mem[i], 1.0);
        entry(r, z0 + i, -std::min(m->padU[mem[i]], M));
      }
      const int r = w.add_row('L', set_type(m, k) == 1 ? 1.0 : cardinality(m, k));
      for (int i = 0; i < n; ++i) entry(r, z0 + i, 1.0);
    }
  }
  for (size_t j = 0; j < w.ctype.size(); ++j)
    if (w.ctype[j] == 'B') {
      w.lb[j] = std::max(w.lb[j], 0.0);
      w.ub[j] = std::min(w.ub[j], 1.0);
    }
}
