// GUB cover construction and lifting.  The row's binaries are assigned greedily to
// disjoint GUBs (the GUB holding most fractional binaries first), complemented to a
// common orientation, and every GUB's most negative coefficient is taken up by the GUB's
// slack, so that all coefficients are non-negative.  A minimal cover is chosen at the
// point; its members at one are lifted down, the others keep coefficient 1, and the
// remaining members are lifted up, the fractional ones first.  The knapsack tables hold
// per inequality value k the least weight reaching k, each GUB contributing one member.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/prop/row_class.h"
#include "mip/sep/gub.h"

namespace {

// Sorting moves a member around, but pos and col travel with it, so the lifted coefficients can be
// put back into row order at the end.
struct Member {
  int pos = 0;      // 0-based position among the row's binaries
  int col = 0;
  int gub = 0;      // GUB id (1-based)
  double c = 0.0;   // coefficient
  int code = 1;     // +-1 literal x or 1 - x; +-2 the GUB slack standing for that literal
  double v = 0.0;   // literal value at the point
  bool cover = false;
  // Coefficient of the literal, or of the slack when code is +-2, in the inequality being built.
  // It is integral because it comes from differences of table indices.
  long long alpha = 0;
  int status = 0;   // 1, 2 cover; 3, 4 outside; 5 lifted
};

typedef std::vector<double> Table;

// Adds a group (one member at most) to table t: t[k] = min(t[k], c + t[k - alpha]).
void add_group(Table &t, const std::vector<Member> &mem, int from, int to, int kmin, bool clampLow,
               bool (*take)(const Member &)) {
  const int top = static_cast<int>(t.size()) - 1;
  // k runs downward so that t[k - alpha] still holds its value from before this group. Upward, two
  // members of one GUB could be counted together: with alpha 1, t[2] would read a t[1] that
  // already contains a member.
  for (int k = top; k >= kmin; --k) {
    double best = t[static_cast<size_t>(k)];
    for (int q = from; q < to; ++q) {
      const Member &e = mem[static_cast<size_t>(q)];
      if (!take(e)) continue;
      long long src = k - e.alpha;
      if (src < 0) {
        if (!clampLow) continue;
        // A member worth more than k reaches k by itself, so its weight is added to an empty rest:
        // alpha 3 at k = 2 reads t[0].
        src = 0;
      }
      best = std::min(best, e.c + t[static_cast<size_t>(src)]);
    }
    t[static_cast<size_t>(k)] = best;
  }
}

bool status1(const Member &e) { return e.status == 1; }
// Members whose alpha is settled. Statuses 2, 3 and 4 still wait for theirs and must not enter a
// table.
bool status15(const Member &e) { return e.status == 1 || e.status == 5; }

// B[k] = min(k b, min over j of T[j] + A[k - j]) from beta down, stopping at the first k
// below eps + rr; the entries below stay unread.
void combine(Table &B, const Table &T, const Table &A, int beta, double b, double eps, double rr) {
  // T and A need at least beta + 1 entries, because the inner loop reads both up to index beta.
  B.assign(static_cast<size_t>(beta) + 1, 0.0);
  for (int k = 0; k <= beta; ++k) B[static_cast<size_t>(k)] = k * b;
  for (int k = beta; k >= 0; --k) {
    double best = k * b;
    for (int j = 0; j <= k; ++j) best = std::min(best, T[static_cast<size_t>(j)] + A[static_cast<size_t>(k - j)]);
    B[static_cast<size_t>(k)] = best;
    // rr is the capacity left by the heaviest member of the GUB still to be lifted. The others
    // leave at least as much, so their search from the top ends here or at a larger k.
    if (best < eps + rr) break;
  }
}

// The largest k <= top with B[k] < limit, or -1.
int largest_below(const Table &B, int top, double limit) {
  for (int k = std::min(top, static_cast<int>(B.size()) - 1); k >= 0; --k)
    if (B[static_cast<size_t>(k)] < limit) return k;
  // Even k = 0 does not fit under the limit. Lifting up turns this into beta + 1, lifting down
  // gives up the cut.
  return -1;
}

// For ids GUBs start has ids + 2 entries; slot 0 is unused and the last one closes the final
// range.
struct Gubs {
  std::vector<int> start;          // per GUB id (1-based): first member; start[G + 1] the end
  int count() const { return static_cast<int>(start.size()) - 2; }
};

}  // namespace

// Returns 1 with a cut in the output arguments, 0 when there is none, and -1 when the tables would
// outgrow the limit set by L. posMap must give the row's binaries their 1-based positions, and
// count and score in inc must be zero on entry.
int gub_cover_lift(BnbContext *ctx, const GubRow &row, const int *posMap, const double *x, const double *lb,
                   const double *ub, GubIncidence &inc, double eps, double vmin, int L, int gmax, int *outNnz,
                   double *outRhs, std::vector<double> *outCoef, std::vector<int> *outCols) {
  *outNnz = 0;
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  // The row's binaries in position order.
  std::vector<Member> bin;
  for (int k = 0; k < row.nnz; ++k) {
    const int j = row.cols[k];
    // Columns without a mark are left out here; the caller has already moved their bounds into
    // row.b.
    if (j < 0 || j >= lp.nCols || posMap[j] <= 0) continue;
    Member e;
    e.col = j;
    e.c = row.coefs[k];
    e.gub = -1;
    bin.push_back(e);
  }
  // This order makes bin[posMap[c] - 1] the member of column c, which the assignment relies on
  // until step 7 sorts by GUB.
  std::sort(bin.begin(), bin.end(), [&](const Member &a, const Member &b) { return posMap[a.col] < posMap[b.col]; });
  const int P = static_cast<int>(bin.size());
  if (P == 0) return 0;
  for (int q = 0; q < P; ++q) bin[static_cast<size_t>(q)].pos = q;
  auto fractional = [&](int j) { return x[j] > lb[j] + eps && x[j] < ub[j] - eps; };
  // 2. Scores of the GUBs touched.
  std::vector<int> touched;
  for (const Member &e : bin)
    for (int q = inc.colStart[static_cast<size_t>(e.col)]; q < inc.colStart[static_cast<size_t>(e.col) + 1]; ++q) {
      const int g = inc.colGub[static_cast<size_t>(q)];
      if (g < 0) continue;
      // A zero count together with a zero score identifies the first visit, so values left over
      // from another row would hide a GUB from this list.
      if (inc.count[static_cast<size_t>(g)] == 0 && inc.score[static_cast<size_t>(g)] == 0) touched.push_back(g);
      inc.count[static_cast<size_t>(g)] += 1;
      // Two fractional binaries and one at a bound score 11, while one fractional and four at
      // bounds score 9, so the first of these GUBs is preferred.
      inc.score[static_cast<size_t>(g)] += fractional(e.col) ? 5 : 1;
    }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // inc is shared by the rows of a round, so both arrays must be zero again before any return that
  // follows the scoring.
  auto cleanup = [&]() {
    for (int g : touched) inc.count[static_cast<size_t>(g)] = inc.score[static_cast<size_t>(g)] = 0;
  };
  // 3. Greedy assignment.
  int ids = 0;
  std::vector<char> used(touched.size(), 0);
  for (;;) {
    int pick = -1;
    for (size_t t = 0; t < touched.size(); ++t) {
      const int g = touched[t];
      // With a single unassigned binary left, a GUB says nothing about the row that a GUB of one
      // member would not say.
      if (used[t] || inc.count[static_cast<size_t>(g)] <= 1) continue;
      // The comparison is strict and touched is sorted, so ties go to the lowest GUB index.
      if (pick < 0 || inc.score[static_cast<size_t>(g)] > inc.score[static_cast<size_t>(touched[static_cast<size_t>(pick)])])
        pick = static_cast<int>(t);
    }
    if (pick < 0 || inc.score[static_cast<size_t>(touched[static_cast<size_t>(pick)])] < 2) break;
    used[static_cast<size_t>(pick)] = 1;
    const int g = touched[static_cast<size_t>(pick)];
    const int id = ++ids;
    const int r = inc.gubRow[static_cast<size_t>(g)];
    int cls = 3;
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    std::vector<int> rIdx;
    std::vector<double> rVal;
    // Values below m are model rows; the others are pool cuts stored as m plus the pool index.
    if (r < m) {
      cls = lp.rowClass[r];
      for (const BbEntry &e : lp.rowMatrix[r]) {
        rIdx.push_back(e.index);
        rVal.push_back(e.value);
      }
      nnz = static_cast<int>(rIdx.size());
      idx = rIdx.data();
      val = rVal.data();
    } else {
      char sense = 'L';
      pool_peek_cut(ctx->work_model, r - m, nullptr, &sense, nullptr, &nnz, &idx, &val, nullptr);
      cls = sense == 'G' ? ROWCLASS_SETPACK_COMP : ROWCLASS_SETPACK;
    }
    for (int q = 0; q < nnz; ++q) {
      const int c = idx[q];
      if (c < 0 || c >= lp.nCols || posMap[c] <= 0 || val[q] == 0.0) continue;
      if (val[q] != 1.0 && val[q] != -1.0) continue;
      const int at = posMap[c] - 1;
      Member *e = at < P && bin[static_cast<size_t>(at)].col == c ? &bin[static_cast<size_t>(at)] : nullptr;
      // The first GUB to claim a binary keeps it, which makes the GUBs disjoint.
      if (!e || e->gub != -1) continue;
      e->gub = id;
      // If a SETPACK row reads x1 + x2 - x3 <= 0, at most one of x1, x2 and 1 - x3 is one, so x3
      // gets code -1. For the other class the signs swap roles.
      e->code = (cls == ROWCLASS_SETPACK && val[q] == 1.0) || (cls == ROWCLASS_SETPACK_COMP && val[q] == -1.0) ? 1 : -1;
      for (int h = inc.colStart[static_cast<size_t>(c)]; h < inc.colStart[static_cast<size_t>(c) + 1]; ++h) {
        const int g2 = inc.colGub[static_cast<size_t>(h)];
        if (g2 < 0) continue;
        // The binary leaves the tally of the GUBs that hold it, so the next pick is scored on
        // unassigned binaries alone.
        inc.count[static_cast<size_t>(g2)] -= 1;
        inc.score[static_cast<size_t>(g2)] -= fractional(c) ? 5 : 1;
      }
    }
  }
  cleanup();
  // 4.-5.
  if (ids > gmax) return 0;
  for (Member &e : bin)
    if (e.gub == -1) {
      // A leftover binary becomes a GUB of its own, so the loops over the ids reach the whole row.
      e.gub = ++ids;
      e.code = 1;
    }
  // 6. Coefficients of the side.
  double b = row.b;
  // Any side other than 1 is negated into a less-or-equal row: with s = 1, 3x + 2y >= 4 becomes
  // -3x - 2y <= -4.
  for (Member &e : bin) e.c = row.side == 1 ? row.s * e.c : -row.s * e.c;
  if (row.side != 1) b = -b;
  // 7. Members in GUB order.
  std::stable_sort(bin.begin(), bin.end(), [](const Member &a, const Member &c) { return a.gub < c.gub; });
  Gubs G;
  G.start.assign(static_cast<size_t>(ids) + 2, 0);
  for (int id = 1, q = 0; id <= ids + 1; ++id) {
    while (q < P && bin[static_cast<size_t>(q)].gub < id) ++q;
    G.start[static_cast<size_t>(id)] = q;
  }
  G.start[static_cast<size_t>(ids) + 1] = P;
  auto first = [&](int id) { return G.start[static_cast<size_t>(id)]; };
  auto last = [&](int id) { return G.start[static_cast<size_t>(id) + 1]; };
  // 8. Complement.
  for (Member &e : bin)
    if (e.code == -1) {
      // With y = 1 - x, 3x <= 5 reads -3y <= 2: the sign flips and b drops from 5 to 2.
      e.c = -e.c;
      b += e.c;
    }
  // 9. The GUB slack takes up the most negative coefficient.
  for (int id = 1; id <= ids; ++id) {
    int k = -1;
    for (int q = first(id); q < last(id); ++q)
      if (bin[static_cast<size_t>(q)].c < 0.0 && (k < 0 || bin[static_cast<size_t>(q)].c < bin[static_cast<size_t>(k)].c))
        k = q;
    if (k < 0) continue;
    const double ck = bin[static_cast<size_t>(k)].c;
    // The literal with coefficient ck is replaced by one minus the other literals minus the slack.
    // For 2y1 - 3y2 <= 4 this gives 5y1 + 3s <= 7, and the slack s takes over the slot of y2.
    b -= ck;
    for (int q = first(id); q < last(id); ++q)
      if (q != k) bin[static_cast<size_t>(q)].c -= ck;
    bin[static_cast<size_t>(k)].c = -ck;
    // Doubling keeps the sign, so step 24 can recognise the slack and still knows the orientation
    // of the literal it replaced.
    bin[static_cast<size_t>(k)].code *= 2;
  }
  // An infeasible row or a nonsensical capacity gives no cut.
  if (!(b >= 0.0) || !(b < 1e12)) return 0;
  // 10. Largest coefficient first inside every GUB.
  for (int id = 1; id <= ids; ++id)
    for (int p = first(id); p + 1 < last(id); ++p)
      for (int q = p + 1; q < last(id); ++q)
        if (bin[static_cast<size_t>(q)].c > bin[static_cast<size_t>(p)].c) std::swap(bin[static_cast<size_t>(p)], bin[static_cast<size_t>(q)]);
  // 11. Literal values.
  for (Member &e : bin) e.v = e.code < 0 ? ub[e.col] - x[e.col] : x[e.col] - lb[e.col];
  for (int id = 1; id <= ids; ++id) {
    double sum = 0.0;
    for (int q = first(id); q < last(id); ++q) sum += bin[static_cast<size_t>(q)].v;
    for (int q = first(id); q < last(id); ++q) {
      Member &e = bin[static_cast<size_t>(q)];
      // sum still contains the literal that the slack replaced, so literals at 0.5 and 0.3 give a
      // slack of 0.2.
      if (e.code == 2 || e.code == -2) e.v = 1.0 - sum;
    }
  }
  // 12. Initial cover.
  double W = 0.0;
  const double cap = b + eps;
  for (Member &e : bin)
    if (e.v > 1.0 - eps) {
      e.cover = true;
      W += e.c;
    }
  while (W < cap) {
    int best = -1;
    for (int q = 0; q < P; ++q) {
      const Member &e = bin[static_cast<size_t>(q)];
      if (e.cover || !(e.v > eps)) continue;
      if (best < 0 || e.v > bin[static_cast<size_t>(best)].v) best = q;
    }
    // Nothing positive is left to add and the weight still does not exceed the capacity, so the
    // point yields no cover.
    if (best < 0) return 0;
    bin[static_cast<size_t>(best)].cover = true;
    W += bin[static_cast<size_t>(best)].c;
  }
  // 13. Minimal cover.
  for (;;) {
    int drop = -1;
    for (int q = 0; q < P; ++q) {
      const Member &e = bin[static_cast<size_t>(q)];
      // What remains must still outweigh the capacity. With b = 7 and fractional weights 5, 4 and
      // 3, the 4 or the 3 may go, but not the 5, which would leave exactly 7. Members at one stay
      // unless their weight is negligible.
      if (!e.cover || !(W - e.c > cap) || !(e.v < 1.0 - eps || e.c < eps)) continue;
      if (drop < 0 || e.v < bin[static_cast<size_t>(drop)].v) drop = q;
    }
    if (drop < 0) break;
    bin[static_cast<size_t>(drop)].cover = false;
    W -= bin[static_cast<size_t>(drop)].c;
  }
  // 14. Classes.
  double r = b;
  std::vector<int> down;
  std::vector<double> frac(static_cast<size_t>(ids) + 1, 0.0);
  std::vector<char> has1(static_cast<size_t>(ids) + 1, 0);
  int n1 = 0;
  for (int q = 0; q < P; ++q) {
    Member &e = bin[static_cast<size_t>(q)];
    if (e.cover && e.v < 1.0 - eps) {
      e.status = 1;
      e.alpha = 1;
      ++n1;
      has1[static_cast<size_t>(e.gub)] = 1;
    } else if (e.cover) {
      e.status = 2;
      down.push_back(q);
      // r is the capacity left while the cover members at one are fixed there; step 21 gives their
      // weights back one by one.
      r -= e.c;
    } else if (e.v > eps) {
      e.status = 3;
      frac[static_cast<size_t>(e.gub)] += e.v;
    } else {
      e.status = 4;
    }
  }
  // The n1 fractional cover members do not fit into r together, so at most n1 - 1 of them can be
  // one. Without any there is no inequality to start from.
  int beta = n1 - 1;
  if (beta < 0) return 0;
  std::vector<int> lift;
  std::vector<char> inLift(static_cast<size_t>(ids) + 1, 0);
  for (int id = 1; id <= ids; ++id)
    if (frac[static_cast<size_t>(id)] > eps) {
      lift.push_back(id);
      inLift[static_cast<size_t>(id)] = 1;
    }
  // 15. Lifting order: largest fractional sum first.
  for (size_t p = 0; p + 1 < lift.size(); ++p)
    for (size_t q = p + 1; q < lift.size(); ++q)
      if (frac[static_cast<size_t>(lift[q])] > frac[static_cast<size_t>(lift[p])]) std::swap(lift[p], lift[q]);
  const int limit2 = 2 * L;
  if (beta + 1 > limit2) return -1;
  auto base_table = [&](int size) {
    Table t(static_cast<size_t>(size) + 1);
    // Charging the full capacity per unit gives a starting value that the members then lower;
    // entry 0 costs nothing.
    for (int k = 0; k <= size; ++k) t[static_cast<size_t>(k)] = k * b;
    return t;
  };
  // 16. Tables of the cover members: the GUBs outside the lifting list, then one more
  // table per lifting GUB from the last back to the second.
  std::vector<Table> tables;
  tables.push_back(base_table(beta));
  for (int id = 1; id <= ids; ++id)
    if (has1[static_cast<size_t>(id)] && !inLift[static_cast<size_t>(id)])
      add_group(tables.back(), bin, first(id), last(id), 1, true, status1);
  // If the list is g5, g2, g7 and all three hold cover members, the tables are: outside, outside +
  // g7, outside + g7 + g2. The last one serves g5, and each step back leaves out the GUB lifted
  // next.
  for (size_t t = lift.size(); t-- > 1;) {
    const int id = lift[t];
    if (!has1[static_cast<size_t>(id)]) continue;
    if (static_cast<int>(tables.size()) >= gmax + 1) return 0;
    tables.push_back(tables.back());
    add_group(tables.back(), bin, first(id), last(id), 1, true, status1);
  }
  // 17.-18. Lifting up the fractional members.
  Table A = base_table(beta), B;
  int at = static_cast<int>(tables.size()) - 1;
  for (size_t t = 0; t < lift.size(); ++t) {
    const int id = lift[t];
    double rr = 0.0;
    bool haveFirst = false;
    for (int q = first(id); q < last(id); ++q)
      if (bin[static_cast<size_t>(q)].status == 3 && !haveFirst) {
        // Step 10 put the largest coefficient first, so the first hit is the heaviest member and
        // gives the smallest rr.
        rr = r - bin[static_cast<size_t>(q)].c;
        haveFirst = true;
      }
    if (t == 0) {
      B = tables[static_cast<size_t>(at)];
    } else {
      // The step back mirrors the construction: a GUB without cover members got no table of its
      // own. T then covers the GUBs still to come and A those already lifted, so the GUB at hand
      // is in neither.
      if (has1[static_cast<size_t>(id)] && at > 0) --at;
      combine(B, tables[static_cast<size_t>(at)], A, beta, b, eps, rr);
    }
    for (int q = first(id); q < last(id); ++q) {
      Member &e = bin[static_cast<size_t>(q)];
      if (e.status != 3) continue;
      const double rt = r - e.c;
      if (rt < -eps) {
        // The literal cannot be one beside the fixed members, so even a coefficient above beta
        // cuts off nothing feasible.
        e.alpha = beta + 1;
      } else {
        const int k = largest_below(B, beta, rt + eps);
        // With beta = 3 and the rest able to reach 1 in the remaining capacity, the member can
        // take coefficient 2.
        e.alpha = k < 0 ? beta + 1 : beta - k;
      }
      e.status = 5;
    }
    // The GUB enters A after all its fractional members are lifted. They share one B because at
    // most one of them is one.
    add_group(A, bin, first(id), last(id), 0, true, status15);
  }
  // 19. First check.
  double viol = -beta;
  for (const Member &e : bin)
    if (e.status == 1 || e.status == 5) viol += static_cast<double>(e.alpha) * e.v;
  // The later steps hardly change viol: lifting down adds about the same amount to both sides, and
  // lifting up concerns members within eps of zero. A weak cut can therefore stop here.
  if (viol < vmin) return 0;
  // 20. The table of every member lifted so far.
  long long total = 0;
  for (int id = 1; id <= ids; ++id) {
    long long mx = 0;
    for (int q = first(id); q < last(id); ++q)
      if (status15(bin[static_cast<size_t>(q)])) mx = std::max(mx, bin[static_cast<size_t>(q)].alpha);
    // One member per GUB bounds the reachable value, so total + 1 entries cover all of it.
    total += mx;
  }
  if (total >= limit2) return -1;
  B = base_table(static_cast<int>(total));
  for (int id = 1; id <= ids; ++id) add_group(B, bin, first(id), last(id), 0, true, status15);
  // 21. Lifting down the cover members at one.
  for (int q : down) {
    Member &e = bin[static_cast<size_t>(q)];
    r += e.c;
    const int k = largest_below(B, static_cast<int>(total), r + eps);
    if (k < 0) return 0;
    // With this literal at zero the others can reach k, so the new right-hand side must be k: beta
    // 2 and k 3 give a = 1 and beta 3.
    const long long a = k - beta;
    // A negative coefficient would read above the table; no cut then.
    if (a < 0) return 0;
    e.alpha = a;
    e.status = 5;
    beta += static_cast<int>(a);
    if (total + a >= limit2) return -1;
    const long long newTotal = total + a;
    B.resize(static_cast<size_t>(newTotal) + 1);
    // Values above the old total need this member, so there is no minimum to take. The member is
    // added as a separate item, without regard to its GUB.
    for (long long kk = newTotal; kk > total; --kk) B[static_cast<size_t>(kk)] = e.c + B[static_cast<size_t>(kk - a)];
    if (a > 0)
      for (long long kk = total; kk >= a; --kk)
        B[static_cast<size_t>(kk)] = std::min(B[static_cast<size_t>(kk)], e.c + B[static_cast<size_t>(kk - a)]);
    total = newTotal;
  }
  // 22. Lifting up the members at zero.
  {
    std::vector<char> h15(static_cast<size_t>(ids) + 1, 0), h4(static_cast<size_t>(ids) + 1, 0);
    int f = -1;
    for (int id = 1; id <= ids; ++id)
      for (int q = first(id); q < last(id); ++q) {
        if (status15(bin[static_cast<size_t>(q)])) h15[static_cast<size_t>(id)] = 1;
        if (bin[static_cast<size_t>(q)].status == 4) h4[static_cast<size_t>(id)] = 1;
      }
    for (int id = 1; id <= ids && f < 0; ++id)
      if (h4[static_cast<size_t>(id)]) f = id;
    if (f > 0) {
      if (beta + 1 > limit2) return -1;
      tables.clear();
      tables.push_back(base_table(beta));
      for (int id = 1; id <= ids; ++id)
        if (h15[static_cast<size_t>(id)] && !h4[static_cast<size_t>(id)])
          add_group(tables.back(), bin, first(id), last(id), 1, true, status15);
      // This is the stack of step 16 again, now in id order, with the last table covering all GUBs
      // but f.
      for (int id = ids; id > f; --id) {
        if (!(h15[static_cast<size_t>(id)] && h4[static_cast<size_t>(id)])) continue;
        if (static_cast<int>(tables.size()) >= gmax + 1) return 0;
        tables.push_back(tables.back());
        add_group(tables.back(), bin, first(id), last(id), 1, true, status15);
      }
      A = base_table(beta);
      at = static_cast<int>(tables.size()) - 1;
      bool firstGub = true;
      for (int id = f; id <= ids; ++id) {
        if (!h4[static_cast<size_t>(id)]) continue;
        double rr = 0.0;
        bool haveFirst = false;
        for (int q = first(id); q < last(id); ++q)
          if (bin[static_cast<size_t>(q)].status == 4 && !haveFirst) {
            rr = r - bin[static_cast<size_t>(q)].c;
            haveFirst = true;
          }
        if (firstGub) {
          B = tables[static_cast<size_t>(at)];
          firstGub = false;
        } else {
          if (h15[static_cast<size_t>(id)] && at > 0) --at;
          combine(B, tables[static_cast<size_t>(at)], A, beta, b, eps, rr);
        }
        for (int q = first(id); q < last(id); ++q) {
          Member &e = bin[static_cast<size_t>(q)];
          if (e.status != 4) continue;
          const int k = largest_below(B, beta, r - e.c + eps);
          // A member heavier than the capacity needs no test of its own: no table entry is
          // negative, so the search fails and gives beta + 1.
          e.alpha = k < 0 ? beta + 1 : beta - k;
          e.status = 5;
        }
        // Without the clamp a member counts just for k at or above its alpha, so one with alpha
        // beta + 1 leaves A unchanged.
        add_group(A, bin, first(id), last(id), 0, false, status15);
      }
    }
  }
  // 23. Final check.
  viol = -beta;
  for (const Member &e : bin) viol += static_cast<double>(e.alpha) * e.v;
  if (viol < vmin) return 0;
  // 24. Back to the columns.
  double pi0 = beta;
  for (int id = 1; id <= ids; ++id)
    for (int q = first(id); q < last(id); ++q) {
      Member &e = bin[static_cast<size_t>(q)];
      if (e.code != 2 && e.code != -2) continue;
      // The slack is written back as one minus the GUB's literals. From y1 + 2s <= 2 with literals
      // y1 and y2 comes -y1 - 2y2 <= 0. This must precede the complementing below, which needs the
      // final literal coefficients.
      e.alpha = -e.alpha;
      pi0 += static_cast<double>(e.alpha);
      for (int p = first(id); p < last(id); ++p)
        if (p != q) bin[static_cast<size_t>(p)].alpha += e.alpha;
    }
  for (Member &e : bin)
    if (e.code < 0) {
      // Here 2(1 - x) <= 3 becomes -2x <= 1.
      e.alpha = -e.alpha;
      pi0 += static_cast<double>(e.alpha);
    }
  std::sort(bin.begin(), bin.end(), [](const Member &a, const Member &c) { return a.pos < c.pos; });
  outCoef->clear();
  outCols->clear();
  for (const Member &e : bin) {
    // Coefficients can cancel when the slack is substituted, and such columns are not part of the
    // cut.
    if (e.alpha == 0) continue;
    outCols->push_back(e.col);
    outCoef->push_back(static_cast<double>(e.alpha));
  }
  *outNnz = static_cast<int>(outCols->size());
  *outRhs = pi0;
  return *outNnz > 0 ? 1 : 0;
}
