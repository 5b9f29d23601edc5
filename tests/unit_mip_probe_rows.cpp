// The rows a root probe of a binary leaves slack: each record moves the slack onto the
// probed column (coefficient, and with the column lowered the right-hand side), and the
// rewritten row keeps every 0/1 point of the row as it stood.  Seeded rows with
// fractional coefficients over five binaries, both probe directions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "mip/tree/strong_branch.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

TEST(ProbeRows, RecordsKeepEveryPointOfTheRow) {
  const int n = 5;
  int records = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 gen(seed);
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> b;
    for (int i = 0; i < 3; ++i) {
      std::vector<double> row(n);
      double pos = 0.0, neg = 0.0;
      for (int j = 0; j < n; ++j) {
        row[j] = 0.25 * static_cast<double>(static_cast<int>(gen() % 25) - 8);
        (row[j] > 0 ? pos : neg) += row[j];
      }
      const bool le = gen() % 2 == 0;
      types += le ? 'L' : 'G';
      // A right-hand side inside the row's range, so that both probes can leave room.
      b.push_back(std::floor(neg + (pos - neg) * (le ? 0.7 : 0.3)) + 0.5);
      a.push_back(row);
    }
    MipWork t;
    kxtest::DenseLp lp = rows(a, types, b, std::vector<double>(n, 1.0), std::vector<double>(n, 0.0),
                              std::vector<double>(n, 1.0));
    t.run_root(lp, std::string(n, 'B'));
    BnbContext &c = *t.ctx;
    if (!c.row_rhs || static_cast<int>(c.lpdata.rowMatrix.size()) < c.lpdata.nRows) continue;
    for (int col = 0; col < n; ++col) {
      const int k = c.ipdata.colToInt[col];
      if (c.ipdata.intLower[k] == c.ipdata.intUpper[k]) continue;
      for (int value : {0, 1}) {
        // The child: the probed column at its value, the others free.
        const int lo = c.ipdata.intLower[k], up = c.ipdata.intUpper[k];
        c.ipdata.intLower[k] = c.ipdata.intUpper[k] = value;
        std::vector<ChangeRecord> rec(1000);
        double measure = 0.0;
        int count = 0;
        node_probe_row_list(&c, &count, rec.data(), 1000, value, col, nullptr, &measure);
        c.ipdata.intLower[k] = lo;
        c.ipdata.intUpper[k] = up;
        for (int q = 0; q < count; ++q) {
          ++records;
          const int r = rec[q].row;
          EXPECT_EQ(rec[q].col, col);
          std::vector<double> coef(n, 0.0);
          for (const BbEntry &e : c.lpdata.rowMatrix[r]) coef[e.index] = e.value;
          const double rhs = c.row_rhs[r], le = c.lpdata.rowSense[r] == BB_SENSE_L ? 1.0 : -1.0;
          std::vector<double> coef2 = coef;
          coef2[col] += rec[q].dCoef;
          const double rhs2 = rhs + rec[q].dRhs;
          // Every 0/1 point of the old row meets the new one (with the bounds the
          // other rows do not narrow here, the child is the probed value alone).
          for (int x = 0; x < (1 << n); ++x) {
            double act = 0.0, act2 = 0.0;
            for (int j = 0; j < n; ++j)
              if (x >> j & 1) act += coef[j], act2 += coef2[j];
            const bool fixedOk = c.ipdata.intLower[k] <= ((x >> col) & 1) && ((x >> col) & 1) <= c.ipdata.intUpper[k];
            if (!fixedOk || le * (act - rhs) > 1e-9) continue;
            EXPECT_LE(le * (act2 - rhs2), 1e-9) << "seed " << seed << " row " << r << " column " << col
                                               << " value " << value << " point " << x;
          }
        }
      }
    }
  }
  EXPECT_GT(records, 20) << "the seeded rows should leave room in many probes";
}
