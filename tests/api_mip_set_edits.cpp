// Sets edited after loading (KXmodifySET, KXaddSETS, KXdeleteSETS): the stored members
// and the MIP optimum follow every edit, the optimum checked against enumeration of the
// binary points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 4x0 + 3x1 + 2x2 + x3 + 2x4, x0 + x1 + x2 + x3 + x4 <= 4, binary.
const std::vector<double> kCost = {4, 3, 2, 1, 2};

kxtest::DenseLp five_items() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = kCost;
  lp.a = {{1, 1, 1, 1, 1}};
  lp.b = {4};
  lp.types = "L";
  lp.l.assign(5, 0.0);
  lp.u.assign(5, 1.0);
  return lp;
}

struct Set {
  int type, card;
  std::vector<int> members;
};

// The best objective over the binary points that respect the row and every set
// (type 1: at most one member nonzero; type 4: at most card).
double enumerate(const std::vector<Set> &sets) {
  double best = -INFINITY;
  for (int mask = 0; mask < 32; ++mask) {
    int count = 0;
    double obj = 0;
    for (int j = 0; j < 5; ++j)
      if (mask >> j & 1) {
        ++count;
        obj += kCost[j];
      }
    bool ok = count <= 4;
    for (const Set &s : sets) {
      int nonzero = 0;
      for (int j : s.members) nonzero += mask >> j & 1;
      ok = ok && nonzero <= (s.type == 4 ? s.card : 1);
    }
    if (ok) best = std::fmax(best, obj);
  }
  return best;
}

void expect_sets(KXmodel m, const std::vector<Set> &sets) {
  int count = -1, total = -1;
  ASSERT_EQ(KXgetSETSData(m, &count, &total, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(count, static_cast<int>(sets.size()));
  for (int i = 0; i < count; ++i) {
    char type = 0;
    int card = -1, len = -1;
    std::vector<int> members(5, -1);
    ASSERT_EQ(KXgetSETSDatai(m, i, &type, &card, &len, members.data()), 0);
    EXPECT_EQ(type, sets[i].type) << "set " << i;
    members.resize(static_cast<size_t>(len));
    EXPECT_EQ(members, sets[i].members) << "set " << i;
  }
}

double mip_optimum(KXmodel m) {
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = NAN;
  EXPECT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
  return obj;
}

}  // namespace

TEST(ApiMipSetEdits, EditedSetsGiveTheOptimaOfTheirMembers) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, five_items(), "IIIII"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
  std::vector<Set> sets = {{1, 0, {0, 1}}, {1, 0, {2, 3}}};
  const int beg[] = {0, 2, 4}, members[] = {0, 1, 2, 3};
  ASSERT_EQ(KXloadSETSData(em.model, 2, "\1\1", nullptr, beg, members), 0);
  EXPECT_NEAR(mip_optimum(em.model), enumerate(sets), 1e-9);  // x0 + x2 + x4: 8

  // Each edit: the set changed (-1 for an added set, -2 for a deleted first set), its
  // members, and the optimum by enumeration.  Growing the first set moves the
  // members of the second.
  struct Edit {
    int set;
    std::vector<int> members;
  };
  const Edit edits[] = {{0, {0, 1, 2, 4}}, {1, {0, 3}}, {-1, {1, 3, 4}}, {0, {1}}, {-2, {}}};
  for (const Edit &ed : edits) {
    if (ed.set >= 0) {
      const Set &s = sets[static_cast<size_t>(ed.set)];
      ASSERT_EQ(KXmodifySET(em.model, static_cast<char>(s.type), ed.set,
                            static_cast<int>(ed.members.size()), ed.members.data()),
                0);
      sets[static_cast<size_t>(ed.set)].members = ed.members;
    } else if (ed.set == -1) {
      const int b[] = {0, static_cast<int>(ed.members.size())}, card[] = {2};
      ASSERT_EQ(KXaddSETS(em.model, 1, "\4", card, b, ed.members.data()), 0);
      sets.push_back({4, 2, ed.members});
    } else {
      const int first = 0;
      ASSERT_EQ(KXdeleteSETS(em.model, 1, &first), 0);
      sets.erase(sets.begin());
    }
    SCOPED_TRACE(ed.set);
    expect_sets(em.model, sets);
    EXPECT_NEAR(mip_optimum(em.model), enumerate(sets), 1e-9);
  }

  // A refused edit leaves the set as it was.
  const int repeated[] = {3, 3}, outside[] = {0, 5};
  EXPECT_EQ(KXmodifySET(em.model, 1, 0, 2, repeated), KXERR_INDEX_HAS_DUPLICATES);
  EXPECT_EQ(KXmodifySET(em.model, 1, 0, 2, outside), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXmodifySET(em.model, 1, 5, 1, repeated), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  expect_sets(em.model, sets);
}
