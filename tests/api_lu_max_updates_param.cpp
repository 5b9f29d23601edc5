// KX_IPARAM_LU_MAX_UPDATES accepts any value from 1 up.  The basis factor sized its
// eta arrays for that many updates before the first one, so the largest accepted
// value made the factor of a 27-row model claim about 8 GB (and many seconds to clear
// it).  The arrays grow when a run needs them; the solve takes what the model needs.
#include <sys/resource.h>

#include <climits>
#include <cmath>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

// Peak resident size of this process in bytes.
long long peak_resident_bytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<long long>(u.ru_maxrss) * 1024;
}

TEST(LuMaxUpdatesParam, LargestValueSolvesWithoutClaimingTheMemoryUpFront) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE(method);
    for (int updates : {1, 500, INT_MAX}) {
      SCOPED_TRACE(updates);
      const long long before = peak_resident_bytes();
      EnvModel em;
      ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
      ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LU_MAX_UPDATES, updates));
      int stored = 0;
      ASSERT_EQ(0, KXgetModelIntParameter(em.model, KX_IPARAM_LU_MAX_UPDATES, &stored));
      EXPECT_EQ(updates, stored);
      int status = 0;
      ASSERT_EQ(0, KXoptimize(em.model, method, &status));
      EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      double obj = 0.0;
      ASSERT_EQ(0, KXgetObjective(em.model, &obj));
      EXPECT_NEAR(-4.6475314286e+02, obj, 1e-6);
      // A 27-row model needs a few megabytes, not a gigabyte.
      EXPECT_LT(peak_resident_bytes() - before, 1LL << 30);
    }
  }
}

}  // namespace
