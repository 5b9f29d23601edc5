// Lookups of stages, explicit scenarios and stochastic parameters by name through the
// name tables that the first lookup fills, and their renewal when the names change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "stoc_bug_support.h"
#include "stoch/stoc_data.h"

namespace {

// Names one after another in one text, with the offset of each (owned by mem_*).
void fill_names(const std::vector<std::string> &names, char **text, int **offsets) {
  std::string all;
  std::vector<int> ofs;
  for (const std::string &n : names) {
    ofs.push_back(static_cast<int>(all.size()));
    all += n;
    all += '\0';
  }
  ASSERT_EQ(mem_malloc_chars(text, static_cast<mem_count_t>(all.size()), MEM_HERE), 0);
  ASSERT_EQ(mem_malloc_ints(offsets, static_cast<mem_count_t>(ofs.size() + 1), MEM_HERE), 0);
  std::memcpy(*text, all.data(), all.size());
  std::memcpy(*offsets, ofs.data(), sizeof(int) * ofs.size());
}

void set_list(NameList *l, const std::vector<std::string> &names) {
  fill_names(names, &l->text, &l->offsets);
  l->count = static_cast<int>(names.size());
}

int index_of(int (*fn)(KXmodel, const char *, int *), KXmodel m, const char *name, int *rc) {
  int i = 99;
  *rc = fn(m, name, &i);
  return i;
}

struct Case {
  const char *name;
  int rc;
  int index;
};

void check(int (*fn)(KXmodel, const char *, int *), KXmodel m, const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    int rc = -1;
    const int i = index_of(fn, m, c.name, &rc);
    EXPECT_EQ(rc, c.rc) << c.name;
    EXPECT_EQ(i, c.index) << c.name;
  }
}

TEST(StocNameLookup, StagesFoundMissingAndRenamed) {
  EnvModel em;
  KXmodel m = em.model;
  stocbug::load_program(m);
  fill_names({"FIRST", "SECOND"}, &m->pachStageNames, &m->paiStageNameOfs);
  check(KXgetStageIndex, m, {{"SECOND", 0, 1}, {"FIRST", 0, 0}, {"THIRD", KXERR_INDEX_OUT_OF_RANGE, -1},
                             {"", KXERR_INDEX_OUT_OF_RANGE, -1}});
  EXPECT_EQ(m->nStageHashBuilt, 1);
  // New stage names replace the table: the old names are gone, the new ones answer.
  ASSERT_EQ(KXfreeNameData(m), 0);
  EXPECT_EQ(m->nStageHashBuilt, 0);
  check(KXgetStageIndex, m, {{"FIRST", KXERR_INFORMATION_NOT_AVAILABLE, -1}});
  fill_names({"SECOND", "FIRST"}, &m->pachStageNames, &m->paiStageNameOfs);
  check(KXgetStageIndex, m, {{"SECOND", 0, 0}, {"FIRST", 0, 1}});
  // Released tables are filled again by the next lookup.
  KXfreeHashMemory(m);
  EXPECT_EQ(m->nStageHashBuilt, 0);
  check(KXgetStageIndex, m, {{"FIRST", 0, 1}});
}

TEST(StocNameLookup, ScenariosSkipEmptyNamesAndKeepTheFirstOfTwins) {
  EnvModel em;
  KXmodel m = em.model;
  stocbug::load_program(m);
  StocData *s = m->pStocData;
  // Two explicit scenarios; a third name lies beyond them and is not looked up.
  set_list(&s->scen_names, {"", "LOW", "HIGH"});
  check(KXgetScenarioIndex, m, {{"LOW", 0, 1}, {"", KXERR_INDEX_OUT_OF_RANGE, -1},
                                {"HIGH", KXERR_INDEX_OUT_OF_RANGE, -1}});
  EXPECT_EQ(s->scen_hash_used, 1);
  KXfreeStocHashMemory(m);
  EXPECT_EQ(s->scen_hash_used, 0);
  mem_free(&s->scen_names.text);
  mem_free(&s->scen_names.offsets);
  set_list(&s->scen_names, {"LOW", "LOW", "HIGH"});
  check(KXgetScenarioIndex, m, {{"LOW", 0, 0}});
  m->nCbLocation = -1;
  check(KXgetScenarioIndex, m, {{"LOW", KXERR_INFORMATION_NOT_AVAILABLE, -1}});
  m->nCbLocation = 0;
}

TEST(StocNameLookup, StochasticParametersOfAnInstructionListCore) {
  EnvModel em;
  KXmodel m = em.model;
  // min x0 + x1, R0: x0 - 1 >= 0, R1: p x1 + x0 - 2 >= 0 with parameter p of stage 1.
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {1.0, 2.0};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows = {kxinst::Code().var(0).num(0).op(EP_MINUS),
             kxinst::Code().op(EP_PUSH_SPAR, 0).var(1).op(EP_MULTIPLY).var(0).op(EP_PLUS).num(1).op(EP_MINUS)};
  im.rowTypes = "GG";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, 10.0};
  ASSERT_EQ(im.load(m), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  const int stages[] = {1};
  const double values[] = {1.0};
  ASSERT_EQ(KXloadStocParData(m, stages, values), 0);
  StocData *s = m->pStocData;
  ASSERT_NE(s->stoc.spar_table, nullptr);
  set_list(&s->spar_names, {"PRICE"});
  check(KXgetStocParIndex, m, {{"PRICE", 0, 0}, {"COST", KXERR_INDEX_OUT_OF_RANGE, -1}});
  EXPECT_EQ(s->spar_hash_used, 1);
}

}  // namespace
