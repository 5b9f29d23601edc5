// Histograms: values (optionally weighted) sorted into equal-width bins over a given
// or automatic range, with each bin's count, share, extreme members and edges, and a
// bar chart on the stochastic log of the model.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "random/histogram.h"
#include "runtime/guard.h"
#include "runtime/util.h"
#include "stoch/stoc_data.h"

namespace {

constexpr double kEdgeTol = 1e-13;

struct Bins {
  int *counts;
  double *probs, *low, *high, *left, *right;
};

// n^(1/3), exact when n is a cube: the floating cube root of a cube may come out just
// below the whole number (cbrt(3375) < 15), and the floor of the first rule below then
// loses a bin exactly where 1.5 n^(1/3) + 0.5 is whole.
double cube_root(int n) {
  const double c = std::cbrt(static_cast<double>(n));
  const double r = std::nearbyint(c);
  return r * r * r == static_cast<double>(n) ? r : c;
}

// The automatic number of bins: 1 the rule 1.5 n^(1/3), otherwise the normal reference
// rule (high - low) n^(1/3) / (3.49 s); between 1 and n.
int auto_bins(int n, const double *v, double lo, double hi, int rule) {
  double k = 0;
  if (rule == 1) {
    k = std::floor(1.5 * cube_root(n) + 0.5);
  } else {
    double m = 0, ss = 0;
    for (int i = 0; i < n; ++i) m += v[i];
    m /= n;
    for (int i = 0; i < n; ++i) ss += (v[i] - m) * (v[i] - m);
    const double s = n > 1 ? std::sqrt(ss / (n - 1)) : 0.0;
    k = s > 0 ? std::trunc((hi - lo) * cube_root(n) / (3.49 * s)) : 1;
  }
  if (!(k >= 1)) k = 1;
  if (k > n) k = n;
  return static_cast<int>(k);
}

// Steps shared by the histogram and the stand-alone binning: range, bin count, width,
// and the sorting of the values.  p: the weights to accumulate (null: count / n).
int bin_values(int n, const double *v, const double *p, double lo, double hi, int rule, int *nbins, Bins out,
               std::vector<int> &counts) {
  const double vmax = util_vector_max(v, n, "double");
  const double vmin = util_vector_min(v, n, "double");
  const double vabs = util_vector_max_abs(v, n, "double", 0);
  bool zeroOne = true;
  for (int i = 0; i < n && zeroOne; ++i) {
    const double a = std::fabs(v[i]);
    zeroOne = a <= 1e-8 || (a > 0.5 && 1.0 - a <= 1e-8);
  }
  // Ends that are not numbers or infinite give no bins of equal finite width (a NaN
  // end passed every range test, and infinite ends lost values or gave NaN edges).
  if (!std::isfinite(lo) || !std::isfinite(hi)) return KXERR_ERROR_IN_INPUT;
  // A value that is not a number lies in no range and no bin: it passed the range
  // tests, fell out of every bin and still counted in n, so the shares of the bins
  // summed to less than 1.  Like an infinite value, it is refused.
  for (int i = 0; i < n; ++i)
    if (std::isnan(v[i])) return KXERR_ERROR_IN_INPUT;
  const bool automatic = lo == hi;
  if (automatic) {
    lo = vmin - kEdgeTol * vabs;
    hi = vmax + kEdgeTol * vabs;
    // An infinite value, or values so close to the largest double that the widened
    // range overflows, has no finite range to cover it.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return KXERR_ERROR_IN_INPUT;
  } else if (lo > hi || vmax - hi > kEdgeTol || vmin - lo < -kEdgeTol) {
    return KXERR_ERROR_IN_INPUT;
  }
  const int k = *nbins < 1 ? auto_bins(n, v, lo, hi, rule) : *nbins;
  if (*nbins < 1) *nbins = k;
  // hi - lo overflows for ends of opposite sign near the largest double; the halves
  // do not, and the width then comes from them.
  const double halfSpan = 0.5 * hi - 0.5 * lo;
  double w = std::isfinite(hi - lo) ? (hi - lo) / k : halfSpan / k * 2.0;
  if (!std::isfinite(w)) return KXERR_ERROR_IN_INPUT;
  if (automatic && zeroOne) {
    w = std::trunc(w) + 1.0;
    hi = lo + k * w;
    // Whole values near the largest double count as zero-one too; their widened
    // high end may overflow.
    if (!std::isfinite(hi)) return KXERR_ERROR_IN_INPUT;
  }
  std::vector<double> left(k);
  for (int i = 0; i < k; ++i) left[i] = lo + i * w;
  counts.assign(k, 0);
  for (int i = 0; i < k; ++i) {
    if (out.probs) out.probs[i] = 0.0;
    if (out.low) out.low[i] = 1e30;
    if (out.high) out.high[i] = -1e30;
  }
  const double span = 0.5 * hi - 0.5 * lo;
  for (int i = 0; i < n; ++i) {
    const double x = v[i];
    // k (x - lo) may pass the largest double where its quotient by the span does not.
    const double t = 0.5 * x - 0.5 * lo, kt = k * t;
    const double bd = span > 0 ? std::floor(std::isfinite(kt) ? kt / span : k * (t / span)) : 0.0;
    if (!(bd > -2.0 && bd < k + 1.0)) continue;  // far outside, or not a number
    int b = static_cast<int>(bd);
    if (b == k && std::fabs(x - hi) < kEdgeTol) b = k - 1;
    // A value below low by less than the tolerance belongs to the first bin.
    if (b < 0 && x >= lo - kEdgeTol) b = 0;
    if (b < 0 || b >= k) continue;
    ++counts[b];
    if (out.probs && p) out.probs[b] += p[i];
    if (out.low && x < out.low[b]) out.low[b] = x;
    if (out.high && x > out.high[b]) out.high[b] = x;
  }
  for (int i = 0; i < k; ++i) {
    if (out.left) out.left[i] = left[i];
    if (out.right) out.right[i] = left[i] + w;
    if (out.counts) out.counts[i] = counts[i];
    if (out.probs && !p) out.probs[i] = static_cast<double>(counts[i]) / n;
  }
  return 0;
}

void print_chart(StocData *s, int n, int k, const std::vector<int> &counts, const Bins &out) {
  std::vector<double> h(k);
  double m = 0;
  for (int i = 0; i < k; ++i) {
    h[i] = out.probs ? out.probs[i] * n : counts[i];
    if (h[i] > 0 && std::floor(h[i]) + 1 > m) m = std::floor(h[i]) + 1;
  }
  const double scale = m > 50 ? m / 50 : 1.0;
  const bool bounds = out.low && out.high;
  sp_log(s, 1, "%s", "\nHistogram of scenario objectives\n\n");
  if (bounds)
    sp_log(s, 1, "%6s [%13s,%13s]\n", "Bin", "Low", "High");
  else
    sp_log(s, 1, "%6s\n", "Bin");
  char prefix[128];
  for (int i = 0; i < k; ++i) {
    if (bounds && h[i] > 0)
      std::snprintf(prefix, sizeof prefix, "%06d [%13g,%13g] : ", i, out.low[i], out.high[i]);
    else if (bounds)
      std::snprintf(prefix, sizeof prefix, "%06d [%13s,%13s] : ", i, "-", "-");
    else
      std::snprintf(prefix, sizeof prefix, "%06d : ", i);
    std::string line = prefix;
    const double stars = std::trunc(h[i] / scale);
    const std::size_t room = line.size() < 601 ? 601 - line.size() : 0;
    if (stars > static_cast<double>(room)) {
      line.append(room >= 2 ? room - 2 : 0, '*');
      line += "++";
    } else if (stars >= 1) {
      line.append(static_cast<std::size_t>(stars), '*');
    } else if (h[i] > 0) {
      line += ".";
    }
    sp_log(s, 1, "%s (%g)\n", line.c_str(), h[i] / n);
  }
  sp_log(s, 1, "%s", "\n");
}

}  // namespace

int stat_bin_counts(int n, const double *values, const double *weights, double low, double high, int rule,
                    int *nbins, int *counts, double *probs, double *binLow, double *binHigh, double *left,
                    double *right) {
  return run_guarded([&] {
    std::vector<int> c;
    return bin_values(n, values, weights, low, high, rule, nbins, Bins{counts, probs, binLow, binHigh, left, right},
                      c);
  });
}

KXAPI int KXgetHistogram(KXmodel pModel, int nSample, const double *padVals, const double *padWeights, double dLow,
                         double dHigh, int *pnBins, int *panBinCounts, double *padBinProbs, double *padBinLow,
                         double *padBinHigh, double *padBinLeftEdge, double *padBinRightEdge) {
  if (!pModel || !padVals || !pnBins || (!panBinCounts && !padBinProbs)) return KXERR_ILLEGAL_NULL_POINTER;
  if (nSample < 1) return KXERR_ERROR_IN_INPUT;
  return run_guarded([&] {
    const int n = nSample;
    std::vector<double> p;
    if (padWeights) {
      double sum = 0;
      for (int i = 0; i < n; ++i) {
        if (padWeights[i] < 0) return KXERR_ERROR_IN_INPUT;
        sum += padWeights[i];
      }
      // Weights that sum to 0 give no shares, and an infinite weight (or a sum past
      // the largest double) gives shares that are not numbers.
      if (!(sum > 0) || !std::isfinite(sum)) return KXERR_ERROR_IN_INPUT;
      p.resize(n);
      for (int i = 0; i < n; ++i) p[i] = padWeights[i] / sum;
    }
    std::vector<int> counts;
    const Bins out{panBinCounts, padBinProbs, padBinLow, padBinHigh, padBinLeftEdge, padBinRightEdge};
    const int rc = bin_values(n, padVals, padWeights ? p.data() : nullptr, dLow, dHigh, 1, pnBins, out, counts);
    if (rc) return rc;
    StocData *s = pModel->pStocData;
    if (s && s->log_fn) print_chart(s, n, *pnBins, counts, out);
    return 0;
  });
}
