// Recorded cuts of the convex model: gradient cuts at the cut point for the functions
// declared convex, concave, quasi-convex or quasi-concave (KXsetConstraintProperty)
// that the point violates, and eigenvector cuts of the lifted matrix [[X, x], [x', 1]]
// of each product clique that the point leaves indefinite.  Every such cut is kept in
// the relaxation model's cut table with the index of its row.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "factor/dense.h"
#include "global/relax/tgc.h"
#include "model/model.h"
#include "nlp/reform/reform_records.h"
#include "random/rg_perm_stats.h"

namespace {

// Evaluates functions or a small matrix at the point, and where the result is violated builds one
// linear row, adds it to the convex model and logs it. Both kinds of cut keep the same order: room
// in the table is reserved first, the row count is read as the new index, the row is added, and
// the entry is appended. So a failed reservation cannot leave a row without its entry. An entry
// stores coefficients and a source number instead of columns, which lets the driver rebuild the
// row from the property pattern or the clique's slots.
constexpr double kTiny = 2.220446049250313e-16;
// Up to 20 clique members are handled as one matrix; larger sets are cut into chunks of 15. The
// work arrays are sized for 20 members plus the border row.
constexpr int kMaxChunk = 20, kChunk = 15;

double opt_tol(KXmodel C) { return C->pGopOptions ? C->pGopOptions->dOptTol : 1e-6; }

// Coefficients merged by column (first occurrence fixes the place), tiny ones dropped.
void merge(int n, const double *coef, const int *cols, std::vector<double> *v, std::vector<int> *c) {
  v->clear();
  c->clear();
  for (int i = 0; i < n; ++i) {
    // The size test looks at each input, not at the sum. Coefficients 2, 3, 1 on columns 5, 7, 5
    // give 3 on column 5 and 3 on column 7.
    if (std::fabs(coef[i]) <= kTiny) continue;
    const auto at = std::find(c->begin(), c->end(), cols[i]);
    if (at != c->end()) (*v)[static_cast<size_t>(at - c->begin())] += coef[i];
    else c->push_back(cols[i]), v->push_back(coef[i]);
  }
}

int add_row(KXmodel m, char sense, const std::vector<double> &v, const std::vector<int> &c,
            double rhs) {
  const char type[2] = {sense, 0};
  const int starts[2] = {0, static_cast<int>(v.size())};
  return KXaddConstraints(m, 1, type, nullptr, starts, v.data(), c.data(), &rhs);
}

// f and its partial derivatives in the columns of function index of set of G at x.
int value_and_gradient(KXmodel G, int set, int index, const double *x, int n, const int *cols,
                       double *f, double *g) {
  int rc = KXexecuteInstruct(G, 1, set, index, -1, 0, 0, x, nullptr, nullptr, f, nullptr, nullptr,
                             nullptr);
  for (int j = 0; j < n && !rc; ++j) {
    double fj = 0.0;
    rc = KXexecuteInstruct(G, 2, set, index, cols[j], 0, 0, x, nullptr, nullptr, &fj, &g[j], nullptr,
                           nullptr);
  }
  return rc;
}

}  // namespace

// Adds the row without an entry in the cut table, so it cannot come back as a pending cut.
int tgc_add_merged_row(KXmodel m, int n, char sense, const double *coef, const int *cols,
                       double rhs) {
  try {
    std::vector<double> v;
    std::vector<int> c;
    merge(n, coef, cols, &v, &c);
    return add_row(m, sense, v, c, rhs);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Compares instead of subtracting, because the difference of two ints can overflow.
int tgc_compare_ints(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int tgc_add_property_cuts(KXmodel C, KXmodel A, KXmodel G, const double *x) {
  TangentCutTable *t = tgc_table_of(A);
  if (!t) return KXERR_INTERNAL_ERROR;
  if (int rc = tgc_table_reserve(t)) return rc;
  if (!G || !G->pInstructList || !G->pInstructList->pPropertyChanges) return 0;
  PropertyChangeList *p = G->pInstructList->pPropertyChanges;
  const double tol = opt_tol(C);
  const NlpVarData *gv = G->pInstructList->pVars;
  std::vector<double> g, coef;
  for (int i = 0; i < p->nCount; ++i) {
    const int code = p->panProperty[i];
    // Codes 2 and 4 take the convex path with a <= cut, codes 3 and 5 the concave path with a >=
    // cut; other codes are skipped.
    const bool convex = code == 2 || code == 4, concave = code == 3 || code == 5;
    if (!convex && !concave) continue;
    const char sense = convex ? 'L' : 'G';
    PropertyPattern &pat = p->paPattern[i];
    const int n = pat.nCols, func = p->paiFunc[i];
    // A function without columns in its snapshot has no gradient to cut with (its cut
    // would read 0 <= -v).
    bool columnsOk = gv && pat.paiCols && n > 0;
    // Each pattern column indexes both the global model's evaluation and the new row, so it must
    // be valid in both models.
    for (int j = 0; j < n && columnsOk; ++j)
      columnsOk = pat.paiCols[j] >= 0 && pat.paiCols[j] < gv->nCount && pat.paiCols[j] < C->nVars;
    if (!columnsOk) continue;
    g.assign(static_cast<size_t>(n) + 1, 0.0);
    double v = 0.0;
    int z = -1;
    if (func < 0) {
      // The convex model's objective must be a single column z.
      const CodeBlock *ob = C->pInstructList ? C->pInstructList->pObjectives : nullptr;
      if (!ob || ob->nFuncs < 1) return 0;
      int words = 0, b = ob->paiBegin[0];
      // Padding words are not counted, so exactly two real words, a column push and its index,
      // pass the test. Any other objective ends the call with success and no further cuts.
      for (int q = b; q < ob->paiEnd[0]; ++q) words += ob->paiCode[q] != EP_NO_OP;
      if (words != 2 || ob->paiCode[b] != EP_PUSH_VAR) return 0;
      z = ob->paiCode[b + 1];
      if (z < 0 || z >= C->nVars) return 0;
      if (int rc = value_and_gradient(G, 0, 0, x, n, pat.paiCols, &v, g.data())) return rc;
      // The objective relation is f(x) <= z when convex and f(x) >= z when concave; delta is how
      // far the point is from meeting it with equality.
      const double delta = v - x[z];
      if (convex ? delta <= tol : delta >= -tol) continue;
    } else {
      const CodeBlock *rows = G->pInstructList->pRows;
      if (!rows || func >= rows->nFuncs) continue;
      if (int rc = value_and_gradient(G, 1, func, x, n, pat.paiCols, &v, g.data())) return rc;
      const char type = rows->pachType[func];
      // Row functions are compared with 0. A convex function gives a cut for a <= or = row it
      // exceeds, and a concave one for a >= or = row it falls below. An equality is thus cut on
      // one side.
      const bool due = convex ? (type == 'L' || type == 'E') && v > tol
                              : (type == 'G' || type == 'E') && v < -tol;
      if (!due) continue;
    }
    // Linearising gives v + g·(x - x0) <= 0, so the constant part moves to the right side. For f =
    // x² - 4 at 3, v = 5 and g = 6, hence rhs = -5 + 18 = 13: the row 6x <= 13 removes 3 and keeps
    // all of [-2, 2].
    double rhs = -v;
    for (int j = 0; j < n; ++j) rhs += g[j] * x[pat.paiCols[j]];
    const int m = z >= 0 ? n + 1 : n;
    coef.assign(g.begin(), g.begin() + n);
    std::vector<int> cols(pat.paiCols, pat.paiCols + n);
    if (z >= 0) {
      // The pattern's column array must have room for one number more than nCols.
      pat.paiCols[n] = z;  // read again when the cut comes back pending
      coef.push_back(-1.0);
      cols.push_back(z);
    }
    if (int rc = tgc_table_reserve(t)) return rc;
    const int row = C->nCons;
    const int starts[2] = {0, m};
    const char type[2] = {sense, 0};
    if (int rc = KXaddConstraints(C, 1, type, nullptr, starts, coef.data(), cols.data(), &rhs)) return rc;
    // Logs the property's index i, not the function index, because that is how the driver finds
    // the pattern again.
    if (int rc = tgc_table_append(t, 1, i, sense, rhs, m, coef.data(), row)) return rc;
  }
  return 0;
}

// Writes matrix, vectors and values into the caller's arrays, which must hold (k+1)², (k+1)² and
// k+1 numbers. The positions in s are places within the clique, and their member columns must
// exist, as tgc_add_clique_psd_cuts checks beforehand.
int tgc_add_psd_cuts_subset(KXmodel C, KXmodel A, int clique, int k, const int *s, double *M,
                            double *Z, double *lambda, const double *x) {
  TangentCutTable *t = tgc_table_of(A);
  const ProductTable *pt = A->pInstructList->pProductTable;
  if (!t || !pt || clique < 0 || clique >= static_cast<int>(pt->groups.size()) || k < 1 || k > kMaxChunk)
    return KXERR_INTERNAL_ERROR;
  if (int rc = tgc_table_reserve(t)) return rc;
  const ProductGroup &grp = pt->groups[static_cast<size_t>(clique)];
  const int n = grp.nMembers, size = static_cast<int>(grp.slots.size()), K = k + 1;
  // Slots hold the n members first, then the lower triangle of products row by row. With n = 3,
  // positions 2 and 1 give 3 + 2·3/2 + 1 = 7. Taking the larger one as the row makes the order of
  // a and b irrelevant.
  auto prod = [&](int a, int b) {  // lifted position of x_sa·x_sb
    const int hi = std::max(s[a], s[b]), lo = std::min(s[a], s[b]);
    return n + hi * (hi + 1) / 2 + lo;
  };
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b <= a; ++b) {
      const int c = grp.slots[static_cast<size_t>(prod(a, b))];
      // A product without a column counts as 0 here and is left out of the row below, so matrix
      // and row agree at the point.
      M[a * K + b] = M[b * K + a] = c >= 0 ? x[c] : 0.0;
    }
    const int c = grp.slots[static_cast<size_t>(s[a])];
    M[k * K + a] = M[a * K + k] = x[c];
  }
  M[k * K + k] = 1.0;
  if (int rc = la_dense_sym_eigen(K, 'U', M, lambda, Z)) return rc > 0 ? KXERR_NUMERICAL_INSTABILITY : rc;
  // Relies on ascending eigenvalues: if the smallest is above -0.01, no cut is made.
  if (lambda[0] > -0.01) return 0;
  std::vector<double> coef(static_cast<size_t>(size));
  std::vector<double> v;
  std::vector<int> cols;
  // At most k cuts are possible, since the corner entry 1 keeps the matrix from having k + 1
  // negative eigenvalues. After the first, an eigenvalue must be at most -0.1: values -0.5 and
  // -0.05 give one cut.
  for (int e = 0; e < k; ++e) {
    if (e > 0 && lambda[e] > -0.1) break;
    const double *vec = Z + static_cast<size_t>(e) * K;
    const double vk = vec[k];
    std::fill(coef.begin(), coef.end(), 0.0);
    for (int a = 0; a < k; ++a) {
      // The row states vec'·M·vec >= 0 with the constant vk² moved to the right. For x = 2 and X =
      // 1 the matrix [[1, 2], [2, 1]] has eigenvalue -1 with vector (1, -1)/√2, giving 0.5X - x >=
      // -0.5. The point yields -1.5, short by 1, while X = x² satisfies it for every x.
      coef[static_cast<size_t>(s[a])] += 2.0 * vk * vec[a];
      for (int b = 0; b <= a; ++b)
        coef[static_cast<size_t>(prod(a, b))] += b < a ? 2.0 * vec[a] * vec[b] : vec[a] * vec[a];
    }
    const double rhs = -vk * vk;
    // Positions without a product column carry no row entry.
    std::vector<double> c2;
    std::vector<int> map;
    for (int q = 0; q < size; ++q) {
      const int col = grp.slots[static_cast<size_t>(q)];
      if (col < 0) continue;
      c2.push_back(coef[static_cast<size_t>(q)]);
      map.push_back(col);
    }
    merge(static_cast<int>(c2.size()), c2.data(), map.data(), &v, &cols);
    if (int rc = tgc_table_reserve(t)) return rc;
    const int row = C->nCons;
    if (int rc = add_row(C, 'G', v, cols, rhs)) return rc;
    // The full slot-indexed coefficients are logged, not the merged row, because the driver
    // accepts an entry when its count equals the number of slots.
    if (int rc = tgc_table_append(t, 2, clique, 'G', rhs, size, coef.data(), row)) return rc;
  }
  return 0;
}

int tgc_add_clique_psd_cuts(KXmodel C, KXmodel A, const double *x) {
  const ProductTable *pt = A->pInstructList ? A->pInstructList->pProductTable : nullptr;
  if (!pt || pt->groups.empty()) return 0;
  try {
    const int K = kMaxChunk + 1;
    // One set of work arrays, sized for the largest chunk, serves all cliques.
    std::vector<double> M(static_cast<size_t>(K) * K), Z(static_cast<size_t>(K) * K), lambda(K);
    const double tol = opt_tol(C);
    for (int e = 0; e < static_cast<int>(pt->groups.size()); ++e) {
      const ProductGroup &grp = pt->groups[static_cast<size_t>(e)];
      std::vector<int> chosen;
      bool complete = true;
      for (int j = 0; j < grp.nMembers; ++j) {
        const int c = grp.slots[static_cast<size_t>(j)];
        if (c < 0 || c >= C->nVars) {
          complete = false;
          break;
        }
        // Keeps positions within the clique, not columns. Members closer than the tolerance to
        // either bound are left out of the matrix.
        if (x[c] - C->padL[c] >= tol && C->padU[c] - x[c] >= tol) chosen.push_back(j);
      }
      const int m = static_cast<int>(chosen.size());
      if (!complete || m == 0) continue;
      if (m <= kMaxChunk) {
        if (int rc = tgc_add_psd_cuts_subset(C, A, e, m, chosen.data(), M.data(), Z.data(),
                                             lambda.data(), x))
          return rc;
        continue;
      }
      std::vector<int> perm(static_cast<size_t>(m));
      rg_permutation(pt->generator, m, perm.data());
      std::vector<int> order(static_cast<size_t>(m));
      // The permutation is read as numbers from 1 to m, hence the shift by one.
      for (int i = 0; i < m; ++i) order[i] = chosen[static_cast<size_t>(perm[i] - 1)];
      std::vector<std::vector<int>> chunks;
      size_t at = 0;
      // Chunks are split off while more than 20 positions remain, so the rest has 6 to 20. For 48
      // the sizes are 15, 15 and 18; for 36 they are 15, 15 and 6, and the last one then borrows 5
      // from the first chunk and 4 from the second to reach 15.
      while (static_cast<int>(order.size() - at) > kMaxChunk) {
        chunks.emplace_back(order.begin() + static_cast<long>(at), order.begin() + static_cast<long>(at + kChunk));
        at += kChunk;
      }
      std::vector<int> last(order.begin() + static_cast<long>(at), order.end());
      // A short last chunk is filled up from the earlier chunks: the first position of
      // each in turn, then the second, and so on.
      for (size_t r = 0; static_cast<int>(last.size()) < kChunk && r < static_cast<size_t>(kChunk); ++r)
        for (size_t q = 0; q < chunks.size() && static_cast<int>(last.size()) < kChunk; ++q)
          last.push_back(chunks[q][r]);
      chunks.push_back(last);
      for (std::vector<int> &ch : chunks) {
        std::qsort(ch.data(), ch.size(), sizeof(int), tgc_compare_ints);
        if (int rc = tgc_add_psd_cuts_subset(C, A, e, static_cast<int>(ch.size()), ch.data(), M.data(),
                                             Z.data(), lambda.data(), x))
          return rc;
      }
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
