// Improvement, extension and lifting of a minimal cover: single, tail and pair swaps
// replace the heaviest cover item by lighter ones closer to one, every item at least
// as heavy as the heaviest cover item joins as an extension member, unneeded items at
// one leave, and heavy extension members get lifted coefficients.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/cuts/cut_util.h"
#include "mip/sep/knap_cover.h"
#include "model/model.h"

namespace {

// Value of choice that tells an extension member from a proper one (1.0) and a non-member (0.0).
// It is compared exactly, so it must be assigned from this constant. In the tail, y = -1 plays the
// same part.
constexpr double kExtension = 0.99;

// Must keep the layout that cut_cmp_fscore_dval expects: int, float key, double weight.
struct SRec {
  int item;
  float y;
  double a;
};

bool member(const KnapItems &K, int k) {
  if (k < K.m) return K.choice[k] == 1.0 || K.choice[k] == kExtension;
  return K.y[k] == 0.0 || K.y[k] == -1.0;
}

}  // namespace

// The heaviest unmarked member (first on ties), its weight and the weight sum of the
// unmarked members.
static void knap_cover_max_item(const KnapItems &K, const std::vector<int> &marks, double *aMax, int *item,
                                double *wsum) {
  *aMax = 0.0;
  *item = -1;
  *wsum = 0.0;
  for (int k = 0; k < K.N; ++k) {
    if (!member(K, k) || marks[k] != 0) continue;
    *wsum += K.a[k];
    if (*item < 0 || K.a[k] > *aMax) {
      *aMax = K.a[k];
      *item = k;
    }
  }
}

// The steps share four quantities: c, the capacity including the items at one; wsum and aMax, over
// the unmarked members; and v, the violation, which grows by the LP value of each member that
// joins. *rho goes down by one for each member that joins without raising the right-hand side,
// because the builder counts all members. The cover property wsum >= c has to survive every
// exchange.
double knap_extend_and_lift(KnapItems &K, double value, double *cap, int *lifted, int *rho, std::vector<int> &marks) {
  const int N = K.N, m = K.m;
  double c = K.bAdj;
  for (int k = m; k < N; ++k)
    if (K.y[k] == 0.0) c += K.a[k];
  *cap = c;
  *lifted = 0;
  *rho = 0;
  double v = 1.0 - value;
  marks.assign(static_cast<size_t>(N), 0);
  double aMax, wsum;
  int heavy;
  knap_cover_max_item(K, marks, &aMax, &heavy, &wsum);
  if (heavy < 0) return -1.0;
  if (K.hasSaved) {
    for (int k = 0; k < m; ++k) {
      if (K.a[k] == 0.0 && K.saved[k] != 0.0) {
        K.a[k] = K.saved[k];
        K.saved[k] = 0.0;
      }
      K.y[k] = 1.0 - K.value(k);
    }
  }
  // The replaced item stays in the cut as a marked member and only stops counting towards wsum and
  // aMax.
  auto swap_out_heaviest = [&]() {
    marks[heavy] = 1;
    knap_cover_max_item(K, marks, &aMax, &heavy, &wsum);
  };
  // Single swaps.
  std::vector<SRec> list;
  for (int k = 0; k < m; ++k)
    if (K.choice[k] == 0.0 && K.a[k] < aMax) list.push_back({k, static_cast<float>(K.y[k]), K.a[k]});
  if (!list.empty()) std::qsort(list.data(), list.size(), sizeof(SRec), cut_cmp_fscore_dval);
  for (;;) {
    int pick = -1;
    for (const SRec &e : list) {
      const int k = e.item;
      // The cover must still reach c after the exchange: wsum - aMax + a >= c. For weights 6 and 5
      // with c = 10, a replacement needs at least 10 + 6 - 11 = 5. The scan restarts after each
      // swap because the threshold has moved.
      if (K.choice[k] == 0.0 && K.a[k] != 0.0 && K.a[k] < aMax && K.a[k] >= c + aMax - wsum) {
        pick = k;
        break;
      }
    }
    if (pick < 0) break;
    --*rho;
    K.choice[pick] = 1.0;
    v += 1.0 - K.y[pick];
    swap_out_heaviest();
    if (heavy < 0) return -1.0;
  }
  // Tail swaps.
  for (int k = m; k < N; ++k) {
    if (K.y[k] != 1.0 || marks[k] != 0) continue;
    // These items have LP value zero, so joining leaves v unchanged.
    if (c + aMax - wsum <= K.a[k] && K.a[k] < aMax) {
      --*rho;
      K.y[k] = 0.0;
      swap_out_heaviest();
      if (heavy < 0) return -1.0;
    }
  }
  int extended = 0;
  // An item as heavy as the heaviest proper member can stand in for any of them, so it joins at no
  // cost to the right-hand side.
  auto extend_fractional = [&]() {
    for (int k = 0; k < m; ++k)
      if (K.choice[k] == 0.0 && K.a[k] != 0.0 && K.a[k] >= aMax) {
        K.choice[k] = kExtension;
        marks[k] = 1;
        v += 1.0 - K.y[k];
        --*rho;
        ++extended;
      }
  };
  extend_fractional();
  // Pair swaps.
  if (list.size() >= 2 && v < K.minViol) {
    bool swapped = false, done = false;
    for (size_t p = 0; p < list.size() && !done; ++p) {
      const int i = list[p].item;
      if (K.choice[i] != 0.0 || K.a[i] == 0.0 || !(K.a[i] < aMax)) continue;
      if (swapped && !(K.y[i] < 1.0)) continue;
      bool paired = false;
      for (size_t q = p + 1; q < list.size(); ++q) {
        const int j = list[q].item;
        // The list is ordered by distance, so no later partner can do better and the whole pair
        // step ends.
        if (K.y[i] + K.y[j] >= 1.0) {
          done = true;
          break;
        }
        if (K.choice[j] != 0.0 || K.a[j] == 0.0 || !(K.a[j] < aMax)) continue;
        // Two members join but the right-hand side rises by one, so v gains 1 - y_i - y_j;
        // distances 0.2 and 0.3 add 0.5.
        if (K.y[i] + K.y[j] < 0.999 && K.a[j] + K.a[i] + wsum - aMax >= c) {
          K.choice[i] = 1.0;
          K.choice[j] = 1.0;
          --*rho;
          v += 1.0 - K.y[i] - K.y[j];
          swap_out_heaviest();
          if (heavy < 0) return -1.0;
          paired = swapped = true;
          break;
        }
      }
      if (!paired) done = true;
    }
  }
  // The pair swaps may have lowered aMax, which lets more items qualify.
  extend_fractional();
  for (int k = m; k < N; ++k)
    if (K.y[k] == 1.0 && K.a[k] >= aMax && K.a[k] != 0.0) {
      K.y[k] = -1.0;
      marks[k] = 1;
      --*rho;
      ++extended;
    }
  // Tail reduction: items at one that the cover does not need leave, the one with the
  // smallest objective coefficient first.
  const KXmodel md = K.ctx->work_model;
  auto objAbs = [&](int k) {
    const int j = K.column(k);
    return md && md->padC && j < md->nVars ? std::fabs(md->padC[j]) : 0.0;
  };
  while (wsum >= c) {
    int best = -1;
    double bo = 0.0;
    for (int k = m; k < N; ++k) {
      // An item may leave only if the remaining weight still reaches c. Its LP value is one, so
      // the member count and the right-hand side fall together and v stays the same.
      if (K.y[k] != 0.0 || marks[k] != 0 || wsum - K.a[k] < c) continue;
      const double o = objAbs(k);
      if (best < 0 || o < bo - (bo + 1.0) * K.epsA ||
          (std::fabs(o - bo) <= (bo + 1.0) * K.epsA && K.a[k] < K.a[best])) {
        best = k;
        bo = o;
      }
    }
    if (best < 0) break;
    K.y[best] = 1.0;
    wsum -= K.a[best];
  }
  // Lifting of the heavy extension members.
  if (extended > 0 && K.hasSaved && v >= K.minViol && K.all_unit()) {
    std::vector<double> light;
    for (int k = 0; k < N; ++k)
      if (member(K, k) && marks[k] == 0) light.push_back(static_cast<float>(K.a[k]));
    std::sort(light.begin(), light.end());
    const int q = static_cast<int>(light.size());
    for (int k = 0; k < N; ++k) {
      const bool mk = k < m ? (K.choice[k] == 1.0 || K.choice[k] == kExtension) : K.y[k] <= 0.0;
      if (!mk || marks[k] == 0 || !(K.a[k] > aMax)) continue;
      // h counts the lightest proper members that fit beside item k. The coefficient becomes q - 1
      // - h, stored negated in marks, and is used only when it is at least 2. With c = 10, four
      // members of weight 3 and a_k = 9, nothing fits, h = 0 and the coefficient is 3.
      int h = 0;
      double run = 0.0;
      while (h < q && run + light[h] < c - K.a[k]) run += light[h++];
      if (q > h + 2) {
        marks[k] = h + 1 - q;
        *lifted = 1;
      }
    }
  }
  return v;
}

int knap_build_lifted_cover(KnapItems &K, const std::vector<int> &marks, std::vector<int> &cols,
                            std::vector<double> &coefs, double *rhs, double *properSum) {
  cols.clear();
  coefs.clear();
  *properSum = 0.0;
  int members = 0;
  double compUnits = 0.0;
  for (int k = 0; k < K.N; ++k) {
    if (!member(K, k)) continue;
    const int j = K.column(k);
    const int mark = marks.empty() ? 0 : marks[k];
    const double mag = mark < 0 ? -mark : 1.0;
    const double coef = K.complemented(k) ? -mag : mag;
    if (K.complemented(k)) compUnits += mag;
    const bool ext = k < K.m ? K.choice[k] == kExtension : K.y[k] == -1.0;
    if (ext || mark != 0) {
      cols.push_back(-1 - j);
      // The extension codes are turned back into plain membership here, so a second call on the
      // same K would tell extensions apart only through marks.
      if (k < K.m) K.choice[k] = 1.0;
      else K.y[k] = 0.0;
    } else {
      cols.push_back(j);
      for (int e = 0; e < K.n; ++e)
        if (K.indices[e] == j) {
          *properSum += std::fabs(K.coefs[e]);
          break;
        }
    }
    coefs.push_back(coef);
    if (K.lb[j] != 0.0) *rhs += coef * K.lb[j];
    ++members;
  }
  *rhs += members - compUnits - 1.0;
  return static_cast<int>(cols.size());
}
