// Quadratic terms, cones and the nonlinear pattern of the reduced MIP model.  Terms on
// columns that presolve fixed become objective constants, costs, right-hand-side
// changes or linear entries; the other terms, the members of the kept cones and the
// nonlinear positions are renumbered to the reduced rows and columns.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/queries.h"
#include "presolve/mip/nonlinear_data.h"

// The fixed parts are added straight into the objective constant, costs and right-hand sides of
// ctx, so a second call on the same ctx would count them twice. Kept terms go to out in reduced
// indices, while the entries of out->linear keep working indices, which the model builder maps
// itself.
int mpre_reduce_qterms(MipPresolveCtx *ctx, const QcTermList &terms, const std::vector<int> &rowMap,
                       const std::vector<int> &redIndex, MpreReducedQuad *out,
                       const std::vector<int> *substituted) {
  out->row.clear(), out->col1.clear(), out->col2.clear(), out->value.clear(), out->linear.clear();
  const double tol = mpre_zero_tol(ctx);
  const int nt = static_cast<int>(terms.row.size());
  auto live = [&](int j) { return j >= 0 && j < ctx->n && ctx->colCount[j] >= 0; };
  auto rowLive = [&](int r) { return r >= 0 && r < ctx->m && rowMap[r] >= 0; };
  for (int t = 0; t < nt; ++t) {
    const int r = terms.row[t];
    int i = terms.col1[t], j = terms.col2[t];
    const double q = terms.value[t];
    if (q == 0.0) continue;
    // The terms come from the loaded model, so columns are checked against nL, not n; row -1
    // stands for the objective.
    if (i < 0 || i >= ctx->nL || j < 0 || j >= ctx->nL || r < -1 || r >= ctx->m) return KXERR_INTERNAL_ERROR;
    if (!live(i) && live(j)) std::swap(i, j);
    // From here a removed column is j whenever one of the two is.
    if (live(i) && live(j)) {
      if (r >= 0 && !rowLive(r)) return KXERR_INTERNAL_ERROR;  // a term of a removed row
      out->row.push_back(r < 0 ? -1 : rowMap[r]);
      out->col1.push_back(redIndex[i]);
      out->col2.push_back(redIndex[j]);
      out->value.push_back(q);
      continue;
    }
    // The quadratic pass replaced the terms of the columns it took out.
    auto marked = [substituted](int c) {
      return substituted && static_cast<size_t>(c) < substituted->size() && (*substituted)[c] == 1;
    };
    // Reached only when at least one column is gone: a term whose two columns both survive has
    // been kept above, marked or not.
    if (marked(i) || marked(j)) continue;
    // A removed column enters the terms at its value, the lower bound it was fixed at.
    const double xj = ctx->lb[j];
    // The diagonal carries the factor one half and a mixed pair does not: q = 4 on a column fixed
    // at 3 gives 18, on two columns fixed at 2 and 3 it gives 24. A row's constant changes sign
    // because it moves to the right-hand side.
    if (!live(i)) {
      // Both fixed: a constant of the objective or of the row.
      const double v = i == j ? 0.5 * q * xj * xj : q * ctx->lb[i] * xj;
      if (r < 0) ctx->lp->objConstant += v;
      else if (rowLive(r)) ctx->rhs[r] -= v;
      continue;
    }
    // i survives, j fixed: a linear term q x_j x_i.
    const double a = q * xj;
    // The cost takes even a tiny a, whereas a row entry within the zero tolerance is dropped.
    if (r < 0) {
      ctx->cost[i] += a;
    } else if (rowLive(r) && std::fabs(a) > tol) {
      out->linear.push_back({r, i, a});
    }
  }
  return 0;
}

// Returns 1 on success and 0 when a term names a column that is out of range or removed. That
// check finishes before out is touched, so a failed merge leaves out as it was.
int mpre_merge_extra_qterms(const MipPresolveCtx *ctx, const QuadTermList &list, const std::vector<int> &redIndex,
                            MpreReducedQuad *out) {
  std::vector<int> c1(static_cast<size_t>(list.count)), c2(static_cast<size_t>(list.count));
  for (int t = 0; t < list.count; ++t) {
    const int i = list.first[t], j = list.second[t];
    if (i < 0 || i >= ctx->n || j < 0 || j >= ctx->n || redIndex[i] < 0 || redIndex[j] < 0) return 0;
    // Ordered pairs make (5, 2) and (2, 5) the same key in the map below.
    c1[t] = std::min(redIndex[i], redIndex[j]), c2[t] = std::max(redIndex[i], redIndex[j]);
  }
  // The objective terms lead; a list term on a pair they hold adds into it, the others
  // follow them in the list's order.
  std::vector<size_t> order(out->row.size());
  for (size_t t = 0; t < order.size(); ++t) order[t] = t;
  // The partition is stable, so objective terms and row terms each keep their relative order.
  std::stable_partition(order.begin(), order.end(), [out](size_t t) { return out->row[t] < 0; });
  MpreReducedQuad sorted;
  for (size_t t : order) {
    sorted.row.push_back(out->row[t]), sorted.col1.push_back(out->col1[t]);
    sorted.col2.push_back(out->col2[t]), sorted.value.push_back(out->value[t]);
  }
  out->row.swap(sorted.row), out->col1.swap(sorted.col1), out->col2.swap(sorted.col2);
  out->value.swap(sorted.value);
  const size_t nObj = static_cast<size_t>(std::find_if(out->row.begin(), out->row.end(), [](int r) { return r >= 0; }) -
                                          out->row.begin());
  // Maps a column pair to its position among the objective terms. Positions below nObj lie in out,
  // later ones in the new lists at position - nObj: with nObj = 3, the first new pair gets
  // position 3 and lives in newV[0].
  std::map<std::pair<int, int>, size_t> at;
  for (size_t t = 0; t < nObj; ++t)
    at.emplace(std::make_pair(std::min(out->col1[t], out->col2[t]), std::max(out->col1[t], out->col2[t])), t);
  std::vector<int> newC1, newC2;
  std::vector<double> newV;
  for (int t = 0; t < list.count; ++t) {
    const auto key = std::make_pair(c1[t], c2[t]);
    const auto it = at.find(key);
    if (it != at.end() && it->second < nObj) {
      out->value[it->second] += list.value[t];
      continue;
    }
    if (it != at.end()) {
      newV[it->second - nObj] += list.value[t];
      continue;
    }
    at.emplace(key, nObj + newV.size());
    newC1.push_back(c1[t]), newC2.push_back(c2[t]), newV.push_back(list.value[t]);
  }
  // The new terms go between the objective terms and the row terms, at the same offset in all four
  // arrays, which must stay parallel.
  const auto pos = static_cast<std::ptrdiff_t>(nObj);
  out->row.insert(out->row.begin() + pos, newV.size(), -1);
  out->col1.insert(out->col1.begin() + pos, newC1.begin(), newC1.end());
  out->col2.insert(out->col2.begin() + pos, newC2.begin(), newC2.end());
  out->value.insert(out->value.begin() + pos, newV.begin(), newV.end());
  return 1;
}

// Entries of status are matched to the loaded cones by index, and a negative one leaves its cone
// out. Member order is preserved, since the heads are recognised by position.
int mpre_reduced_cones(MipPresolveCtx *ctx, KXmodel model, const std::vector<int> &status,
                       const std::vector<int> &redIndex, MpreReducedCones *out) {
  out->types.clear(), out->starts.assign(1, 0), out->members.clear();
  std::vector<int> buf(static_cast<size_t>(ctx->nL) + 1);
  for (int k = 0; k < static_cast<int>(status.size()); ++k) {
    if (status[k] < 0) continue;
    char type = 0;
    int cnt = 0;
    if (KXgetConeDatai(model, k, &type, &cnt, buf.data()) != 0) continue;
    const size_t first = out->members.size();
    for (int p = 0; p < cnt; ++p) {
      const int j = buf[p];
      if (j < 0 || j >= ctx->n) return KXERR_INTERNAL_ERROR;
      if (ctx->colCount[j] >= 0) {
        out->members.push_back(redIndex[j]);
        continue;
      }
      // A removed member counts only when fixed at 0 and not a head.
      const bool head = p == 0 || (p == 1 && type == 'R');
      if (head || ctx->lb[j] != 0.0) return KXERR_INTERNAL_ERROR;
    }
    // A removed head has already ended the call with an error, so only a cone reported with no
    // members is skipped here.
    if (out->members.size() == first) continue;
    out->types.push_back(type);
    // starts holds one entry more than types: cones of 3 and 2 members give 0, 3, 5.
    out->starts.push_back(static_cast<int>(out->members.size()));
  }
  return 0;
}

int mpre_nl_read_pattern(KXmodel model, MpreNlPattern *nl) {
  const int n = model->nVars, m = model->nCons;
  const int total = model->nNLPnnz > 0 ? model->nNLPnnz : 0;
  // Each array gets at least one element, so the getter receives usable buffers even for an empty
  // model.
  nl->begin.assign(static_cast<size_t>(n) + 1, 0);
  nl->len.assign(static_cast<size_t>(n > 0 ? n : 1), 0);
  nl->rows.assign(static_cast<size_t>(total) + 1, 0);
  nl->coef.assign(static_cast<size_t>(total) + 1, 0.0);
  nl->obj.assign(static_cast<size_t>(n > 0 ? n : 1), 0);
  int nObj = 0;
  if (const int r = KXgetNLPData(model, nl->begin.data(), nl->len.data(), nl->coef.data(), nl->rows.data(), &nObj,
                                 nl->obj.data(), nullptr, nullptr))
    return r;
  nl->obj.resize(static_cast<size_t>(nObj > 0 ? nObj : 0));
  nl->rowNonlinear.assign(static_cast<size_t>(m) + 1, 0);
  for (int j = 0; j < n; ++j) {
    // These checks let the later passes index by begin, len and rows without testing them again.
    if (nl->len[j] < 0 || nl->begin[j] < 0 || nl->begin[j] + nl->len[j] > total) return KXERR_INTERNAL_ERROR;
    for (int e = nl->begin[j]; e < nl->begin[j] + nl->len[j]; ++e) {
      if (nl->rows[e] < 0 || nl->rows[e] >= m) return KXERR_INTERNAL_ERROR;
      nl->rowNonlinear[nl->rows[e]] = 1;
    }
  }
  for (int k : nl->obj)
    if (k < 0 || k >= n) return KXERR_INTERNAL_ERROR;
  nl->redBegin.clear(), nl->redLen.clear(), nl->redRows.clear(), nl->redObj.clear();
  return 0;
}

// Call with k ascending, and only after the column's linear entries are in rows and vals from
// start on: each call appends its segment at the end of redRows. With 4 entries there already and
// 2 surviving rows, redBegin[k] is 4 and redLen[k] is 2.
void mpre_nl_reduce_column(MpreNlPattern *nl, int j, int k, const std::vector<int> &rowMap, std::vector<int> &rows,
                           std::vector<double> &vals, int start) {
  if (static_cast<int>(nl->redBegin.size()) <= k) nl->redBegin.resize(k + 1, 0), nl->redLen.resize(k + 1, 0);
  nl->redBegin[k] = static_cast<int>(nl->redRows.size());
  nl->redLen[k] = 0;
  // Columns that presolve added have no loaded pattern and keep an empty segment.
  if (j < 0 || j >= static_cast<int>(nl->begin.size()) - 1 || nl->len[j] == 0) return;
  const int first = nl->redBegin[k];
  for (int e = nl->begin[j]; e < nl->begin[j] + nl->len[j]; ++e) {
    const int r = nl->rows[e];
    const int i = r < static_cast<int>(rowMap.size()) ? rowMap[r] : -1;
    if (i < 0) continue;
    bool present = false;
    for (int t = start; t < static_cast<int>(rows.size()) && !present; ++t) present = rows[t] == i;
    // A nonlinear position needs a matrix entry too; one already present keeps its value, so the
    // column never gets a second entry for that row from here.
    if (!present) rows.push_back(i), vals.push_back(nl->coef[e]);
    nl->redRows.push_back(i);
  }
  // Sorts this column's segment alone; rows and vals are left in their order.
  std::sort(nl->redRows.begin() + first, nl->redRows.end());
  nl->redLen[k] = static_cast<int>(nl->redRows.size()) - first;
}

// Row -1 asks for the objective. x must hold nVars values in loaded column order. On false, *value
// may hold whatever the callback left there, so test the result before using it.
bool mpre_nl_value(KXmodel model, int row, const double *x, double *value) {
  *value = 0.0;
  if (!model->pfFuncEval) return false;
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(model->pfFuncEval);
  std::vector<double> point(x, x + model->nVars);
  int errors = 0;
  const int rc = f(model, model->pvFuncEvalData, 0, row, 1, point.data(), 1, nullptr, 0, value, nullptr, &errors);
  // A NaN or infinite value counts as a failure even when the callback reports success, which
  // keeps it out of right-hand sides and the objective constant.
  return rc == 0 && errors == 0 && std::isfinite(*value);
}
