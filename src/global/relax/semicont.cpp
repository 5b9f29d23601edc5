// Semicontinuous columns and sets of a derived model written into its instruction
// list as binary columns and linear rows: x = 0 or l <= x <= u with a binary per
// semicontinuous column; one binary per member (or per pair of neighbours for SOS2)
// and a row bounding their sum for the sets.  A member's big-M is its own upper bound;
// the model's big-M option stands in only for an infinite bound, so that no feasible
// value above that option is cut off.
#include <algorithm>
#include <vector>

#include "env/options/mip_options.h"
#include "global/relax/rlx_app.h"
#include "nlp/reform/pending.h"

namespace {

double big_m(KXmodel m, double upper) {
  const double M = m->pMipOptions ? m->pMipOptions->dLBigM : 100000.0;
  return upper < 1e30 ? upper : M;
}

double upper_of(KXmodel m, int j) { return m->pInstructList->pVars->padUpper[j]; }

int new_binary(KXmodel m, int *b) { return rlx_new_col(m, 0.0, 1.0, 'B', 0.5, b); }

// m - sum c_k b_k <= 0
int member_row(KXmodel m, int member, const std::vector<std::pair<double, int>> &terms) {
  RlxRow r(m);
  r.var(member);
  for (const auto &t : terms) r.num(t.first).var(t.second).op(EP_MULTIPLY).op(EP_MINUS);
  return r.close('L');
}

// -K + sum cols <= 0
int sum_row(KXmodel m, double K, const std::vector<int> &cols) {
  RlxRow r(m);
  if (K == 1.0) {
    r.idx(-7);
  } else {
    int k = 0;
    if (const int rc = rlx_number(m, -K, &k)) return rc;
    r.idx(k);
  }
  for (int c : cols) r.var(c).op(EP_PLUS);
  return r.close('L');
}

int semicontinuous(KXmodel m) {
  int rc = 0;
  for (int k = 0; k < m->nSCVars && !rc; ++k) {
    const int x = m->paiSCvarndx[k];
    if (x < 0 || x >= m->pInstructList->pVars->nCount) continue;
    int b = -1;
    if ((rc = new_binary(m, &b))) break;
    rc = RlxRow(m).var(x).num(m->padSClower[k]).var(b).op(EP_MULTIPLY).op(EP_MINUS).close('G');
    rc = rc ? rc : member_row(m, x, {{big_m(m, upper_of(m, x)), b}});
  }
  return rc;
}

int one_set(KXmodel m, int k) {
  const int type = static_cast<unsigned char>(m->pachSETtype[k]);
  const int c = m->panSETlen[k];
  const int *mem = m->paiSETvarndx + m->paiSETbegcol[k];
  const int K = m->paiCardnum ? m->paiCardnum[k] : 0;
  const int nv = m->pInstructList->pVars->nCount;
  for (int i = 0; i < c; ++i)
    if (mem[i] < 0 || mem[i] >= nv) return 0;
  int rc = 0;
  if (c == 0 || (type != 4 && c == 1)) return 0;
  if (type == 2 && c == 2) return 0;  // two neighbours: nothing to restrict
  if (type == 2) {
    std::vector<int> b(c - 1);
    std::vector<double> M(c - 1);
    for (int i = 0; i + 1 < c && !rc; ++i) {
      rc = new_binary(m, &b[i]);
      M[i] = big_m(m, std::max(upper_of(m, mem[i]), upper_of(m, mem[i + 1])));
    }
    for (int i = 0; i < c && !rc; ++i) {
      std::vector<std::pair<double, int>> t;
      if (i > 0) t.push_back({M[i - 1], b[i - 1]});
      if (i + 1 < c) t.push_back({M[i], b[i]});
      rc = member_row(m, mem[i], t);
    }
    return rc ? rc : sum_row(m, 1.0, b);
  }
  if (type == 3) {
    NlpVarData *v = m->pInstructList->pVars;
    std::vector<int> cols(mem, mem + c);
    for (int j : cols) v->pachType[j] = 'B';
    return sum_row(m, 1.0, cols);
  }
  if (type == 4 && ((c >= 2 && c <= K) || (c == 1 && K != 0))) return 0;
  std::vector<int> b(c);
  for (int i = 0; i < c && !rc; ++i) {
    const double M = big_m(m, upper_of(m, mem[i]));
    rc = new_binary(m, &b[i]);
    rc = rc ? rc : member_row(m, mem[i], {{M, b[i]}});
  }
  return rc ? rc : sum_row(m, type == 4 ? K : 1.0, b);
}

}  // namespace

int rlx2_reform_semicont(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pInstructList || !m->pInstructList->pVars || !m->pInstructList->pRows) return 0;
  int rc = 0;
  if (m->nSCVars > 0 && m->paiSCvarndx && m->padSClower) rc = semicontinuous(m);
  for (int k = 0; !rc && k < m->nSets && m->pachSETtype && m->panSETlen && m->paiSETbegcol &&
                  m->paiSETvarndx;
       ++k)
    rc = one_set(m, k);
  return rc;
}
