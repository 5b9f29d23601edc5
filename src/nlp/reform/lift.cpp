// Lifting of quadratic functions to product variables: each product x_i*x_j of a
// function of linearity class 2 gets a product variable w_ij defined by the row
// x_i*x_j - w_ij = 0 (shared by every function that uses the same product), and the
// function becomes the linear row c + sum a_k x_k + sum q_ij w_ij - z = 0, so that it
// reduces to the single variable z.  On the atomic model the pairs are recorded in the
// product table, and every pair of each connected group of variables gets its product.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/eval/taylor.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/quadmode.h"
#include "nlp/reform/reform_records.h"
#include "nlp/reform/sparse_pairs.h"

namespace {

constexpr double kTiny = 2.220446049250313e-16;

struct Term {
  int i, j;
  double q;
  int w;
};

// The product variable of function f when it is a product row of x_i*x_j; else -1.
int product_row_var(const CodeBlock *rows, int f, int i, int j) {
  const int s = rows->paiBegin[f], e = rows->paiEnd[f];
  const int *c = rows->paiCode;
  if (e - s == 8 && c[s] == EP_PUSH_VAR && c[s + 2] == EP_PUSH_VAR && c[s + 4] == EP_MULTIPLY &&
      c[s + 5] == EP_PUSH_VAR && c[s + 7] == EP_MINUS &&
      ((c[s + 1] == i && c[s + 3] == j) || (c[s + 1] == j && c[s + 3] == i)))
    return c[s + 6];
  if (i == j && e - s == 6 && c[s] == EP_PUSH_VAR && c[s + 1] == i && c[s + 2] == EP_SQR &&
      c[s + 3] == EP_PUSH_VAR && c[s + 5] == EP_MINUS)
    return c[s + 4];
  return -1;
}

long long tri(int a, int b) {
  const long long hi = std::max(a, b), lo = std::min(a, b);
  return hi * (hi + 1) / 2 + lo;
}

// Gives the table room for pairs of variables below n: the triangular index covers
// every pair of the variables that exist now, also after columns were added since the
// table was first sized.
void reserve_table(ProductTable *t, int n) {
  const long long need = static_cast<long long>(n) * (n + 1) / 2;
  if (need <= t->nPairCap) return;
  t->nPairCap = static_cast<int>(need);
  t->triangular.resize(static_cast<size_t>(need), -1);
}

void record_pair(ProductTable *t, int i, int j, int w, int nVars) {
  reserve_table(t, std::max({i, j, nVars - 1}) + 1);
  const long long at = tri(i, j);
  if (t->triangular[static_cast<size_t>(at)] != -1) return;
  t->triangular[static_cast<size_t>(at)] = t->nPairs++;
  t->first.push_back(i);
  t->second.push_back(j);
  t->product.push_back(w);
}

void free_lists(InstructionList *il) {
  if (il->evVarListHead.pData && il->evVarListHead.pData[0] >= 0) {
    ev_free_node_list(il->evVarListHead.pData[0], &il->nFreeHead, il->evNodeNext.pData);
    il->evVarListHead.pData[0] = -1;
  }
  if (il->evLevelLink.pData)
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
}

}  // namespace

int lin_find_product_row(const CodeBlock *rows, int i, int j, int *w) {
  *w = -1;
  for (int f = 0; rows && f < rows->nFuncs; ++f) {
    const int v = product_row_var(rows, f, i, j);
    if (v >= 0) {
      *w = v;
      return v;
    }
  }
  return -1;
}

int lin_lift_quadratic(KXmodel m, int set, int index) {
  if (set != 0 && set != 1) return KXERR_INTERNAL_ERROR;
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
  CodeBlock *rows = il->pRows;
  const int n = vars->nCount;
  double constant = 0.0;
  int rc = KXexecuteInstruct(m, 0, set, index, 0, 0, 0, vars->padStart, nullptr, nullptr,
                             &constant, nullptr, nullptr, nullptr);
  if (rc) {
    free_lists(il);
    return rc;
  }
  if (ev_function_class(il->pEvalWork, set, index) != 2) {
    free_lists(il);
    return 0;
  }
  if (m->relax_atomic_mark) {
    if (!il->pProductTable) il->pProductTable = new ProductTable();
    if (il->pProductTable->nPairCap == 0) reserve_table(il->pProductTable, n);
  }
  // The terms: outer nodes (variable i or -1) with inner nodes (variable j or -1, coef).
  double c = 0.0;
  std::vector<std::pair<int, double>> linear;
  std::vector<Term> products;
  for (int r = il->evLevelLink.pData ? il->evLevelLink.pData[0] : -1; r >= 0;
       r = il->evNodeNext.pData[r]) {
    const int i = il->evNodeVar.pData[r];
    for (int q = il->evNodeAux.pData[r]; q >= 0; q = il->evNodeNext.pData[q]) {
      const int j = il->evNodeVar.pData[q];
      const double coef = il->evNodeCoef.pData[q];
      if (std::fabs(coef) < kTiny) continue;
      if (i < 0 && j < 0) {
        c += coef;
      } else if (i < 0 || j < 0) {
        linear.push_back({std::max(i, j), coef});
      } else {
        products.push_back({i, j, coef, -1});
      }
    }
  }
  free_lists(il);
  for (Term &t : products) {
    lin_find_product_row(rows, t.i, t.j, &t.w);
    if (t.w < 0 && (rc = lin_add_product_row(m, t.i, t.j, -1e30, 1e30, &t.w))) return rc;
    if (m->relax_atomic_mark) record_pair(il->pProductTable, t.i, t.j, t.w, vars->nCount);
  }
  if (products.size() == 1 && linear.size() == 1 && c == 0.0 && linear[0].second == -1.0 &&
      vars->paiMap && vars->paiMap[linear[0].first] < 0)
    return 0;  // already the definition row of its product
  const int s = b->paiBegin[index], e = b->paiEnd[index];
  int z = -1;
  bool taken = false;
  if (set == 1 && index >= m->relax_row_base && e - s >= 3 && b->paiCode[e - 3] == EP_PUSH_VAR &&
      b->paiCode[e - 1] == EP_MINUS) {
    z = b->paiCode[e - 2];
    taken = true;
  } else if ((rc = lin_add_variable(vars, -1e30, 1e30, 'C', &z))) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  auto num = [&](double v) -> int {
    int k = -1;
    if (lin_add_number(il->pNumbers, v, &k)) return KXERR_NOT_ENOUGH_MEMORY;
    return lin_emit(rows, EP_PUSH_NUM, k);
  };
  rc = num(c);
  for (const auto &t : linear) {
    if (rc || std::fabs(t.second) < kTiny || t.first == z) continue;
    rc = num(t.second);
    rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, t.first);
    rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
    rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
  }
  for (const Term &t : products) {
    if (rc || std::fabs(t.q) < kTiny) continue;
    rc = num(t.q);
    rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, t.w);
    rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
    rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
  }
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, z);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'E');
  if (rc) return rc;
  if (rows->panNonlinear) rows->panNonlinear[rows->nFuncs - 1] = 0;
  // The function is now z (or, when z was its own variable, the new row takes its place).
  CodeBlock *fb = set == 0 ? il->pObjectives : il->pRows;
  const int fs = fb->paiBegin[index], fe = fb->paiEnd[index];
  if (!taken) {
    fb->paiCode[fs] = EP_PUSH_VAR;
    fb->paiCode[fs + 1] = z;
    lin_blank_code_range(fb, fs + 2, fe);
  } else {
    lin_blank_code_range(fb, fs, fe);
  }
  if (fb->panNonlinear) fb->panNonlinear[index] = 0;
  return 0;
}

int lin_complete_products(KXmodel m) {
  if (!m || !m->pInstructList || !m->pInstructList->pProductTable) return 0;
  InstructionList *il = m->pInstructList;
  ProductTable *t = il->pProductTable;
  if (t->nPairs == 0) return 0;
  const int n = il->pVars->nCount;
  std::vector<int> starts(static_cast<size_t>(n) + 1), entries(static_cast<size_t>(t->nPairs));
  lin_triplets_to_compressed(n, t->nPairs, t->first.data(), t->second.data(), nullptr,
                             starts.data(), entries.data(), nullptr);
  std::vector<int> group(static_cast<size_t>(n)), copy(static_cast<size_t>(n));
  int groups = 0;
  int rc = lin_connected_components(n, starts.data(), entries.data(), &groups, group.data(),
                                    copy.data());
  if (rc) return rc;
  t->nGroups = groups;
  t->groups.assign(static_cast<size_t>(groups), ProductGroup());
  std::vector<int> local(static_cast<size_t>(n), -1);
  for (int v = 0; v < n; ++v) {
    if (group[v] < 0) continue;
    ProductGroup &g = t->groups[static_cast<size_t>(group[v])];
    local[v] = g.nMembers++;
    g.slots.push_back(v);
  }
  for (ProductGroup &g : t->groups) {
    const int mm = g.nMembers;
    g.slots.resize(static_cast<size_t>(mm + mm * (mm + 1) / 2), -1);
  }
  for (int k = 0; k < t->nPairs; ++k) {
    const int a = t->first[k], b = t->second[k];
    ProductGroup &g = t->groups[static_cast<size_t>(group[a])];
    const int h = std::max(local[a], local[b]), l = std::min(local[a], local[b]);
    g.slots[static_cast<size_t>(g.nMembers + h * (h + 1) / 2 + l)] = t->product[k];
  }
  for (ProductGroup &g : t->groups) {
    for (int h = 0; h < g.nMembers; ++h)
      for (int l = 0; l <= h; ++l) {
        int &slot = g.slots[static_cast<size_t>(g.nMembers + h * (h + 1) / 2 + l)];
        if (slot != -1) continue;
        int w = -1;
        if ((rc = lin_add_product_row(m, g.slots[static_cast<size_t>(h)],
                                      g.slots[static_cast<size_t>(l)], -1e30, 1e30, &w)))
          return rc;
        slot = w;
      }
  }
  t->generator = KXcreateRG(m->pEnv, -1);
  if (t->generator) KXsetRGSeed(t->generator, 0);
  return 0;
}
