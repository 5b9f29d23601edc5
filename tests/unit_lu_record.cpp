// Basis LU factor record: options, information items, queries and the option print.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "unit_lu_support.h"

namespace {

// Checks what a factor record holds before and after its first factorization: defaults, setters,
// information items and the option print. Options live in the record itself and can be set at
// once, while some items belong to the core, which is null until lu_factor has run; setting them
// earlier returns LU_UNKNOWN_ID. The holder keeps the factor together with the pool that its
// column callback reads, so the pool lives until the factor is freed.
struct FactorHolder {
  LuFactor *f = nullptr;
  lutest::ColumnPool pool;
  explicit FactorHolder(int m) {
    pool.m = m;
    int st = -1;
    // The factor keeps the address of this pool for later lu_factor calls, so the holder has to
    // stay where it was built.
    f = lu_create(m, &pool, lutest::ColumnPool::callback, &st);
    EXPECT_EQ(st, LU_OK);
  }
  // Runs before the pool member is destroyed, and is harmless after a test has freed the factor
  // itself, since lu_free has then set f to null.
  ~FactorHolder() { lu_free(&f); }
};

TEST(LuRecord, CreateFillsDefaultsAndFreeClearsPointer) {
  FactorHolder h(5);
  LuFactor *f = h.f;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m, 5);
  EXPECT_EQ(f->num_candits, 4);
  EXPECT_EQ(f->max_updates, 500);
  EXPECT_EQ(f->print_level, 2);
  EXPECT_EQ(f->update_type, 1);
  EXPECT_EQ(f->use_pivcol, 0);
  EXPECT_EQ(f->mem_exp, 5);
  EXPECT_EQ(f->isdebug, 7003120);
  EXPECT_DOUBLE_EQ(f->eps_diag, 1e-6);
  EXPECT_DOUBLE_EQ(f->eps_nonz, 2.22044604925032e-16);
  EXPECT_DOUBLE_EQ(f->eps_pivabs, 1e-10);
  EXPECT_DOUBLE_EQ(f->eps_pivrel, 0.01);
  EXPECT_DOUBLE_EQ(f->ini_rcond, 0.01);
  EXPECT_DOUBLE_EQ(f->spvtol_update, 0.001);
  EXPECT_DOUBLE_EQ(f->spvtol_ftran, 0.2);
  EXPECT_DOUBLE_EQ(f->spvtol_btran, 0.1);
  EXPECT_DOUBLE_EQ(f->piv_tol, 0.01);
  EXPECT_DOUBLE_EQ(f->stab_target, 0.01);
  // A new record has no core; lu_factor supplies it.
  EXPECT_EQ(f->core, nullptr);
  // One more than the row count: 5 + 1.
  EXPECT_EQ(f->scatter.values.size(), 6u);
  for (double v : f->kept.values) EXPECT_EQ(v, 0.0);
  // Goes through h.f because lu_free clears the pointer it is handed. The local f still holds the
  // old address and must not be used from here on.
  lu_free(&h.f);
  EXPECT_EQ(h.f, nullptr);
  lu_free(&h.f);  // a null pointer is ignored
  lu_free(nullptr);
}

TEST(LuRecord, NegativeRowCountIsRefused) {
  int st = -1;
  // Neither pool nor callback is given, so the row count has to be refused before either is
  // needed.
  EXPECT_EQ(lu_create(-1, nullptr, nullptr, &st), nullptr);
  EXPECT_EQ(st, LU_NOROWS);
}

TEST(LuRecord, SettersTakeDefaultsForNegativeValues) {
  FactorHolder h(3);
  LuFactor *f = h.f;
  // Each row carries a pointer to the member it should change, so one loop can set by id and read
  // the field directly. The rows share one factor and run in order: NUM_CANDITS is first set to 7,
  // so that the -1 after it visibly brings back the default 4. MEM_EXP also falls back for the
  // positive value 1, while 2 is kept.
  struct IntCase {
    int id, value, expect;
    int LuFactor::*field;
  } ints[] = {
      {SLU_IPAR_NUM_CANDITS, 7, 7, &LuFactor::num_candits},
      {SLU_IPAR_NUM_CANDITS, -1, 4, &LuFactor::num_candits},
      {SLU_IPAR_USE_PIVCOL, 1, 1, &LuFactor::use_pivcol},
      {SLU_IPAR_USE_PIVCOL, -1, 0, &LuFactor::use_pivcol},
      {SLU_IPAR_MEM_EXP, 1, 5, &LuFactor::mem_exp},
      {SLU_IPAR_MEM_EXP, 2, 2, &LuFactor::mem_exp},
      {SLU_IPAR_MAX_UPDATES, 30, 30, &LuFactor::max_updates},
      {SLU_IPAR_MAX_UPDATES, -3, 500, &LuFactor::max_updates},
      {SLU_IPAR_PRINT_LEVEL, -1, 2, &LuFactor::print_level},
      {SLU_IPAR_UPDATE_TYPE, 0, 0, &LuFactor::update_type},
      {SLU_IPAR_UPDATE_TYPE, -1, 1, &LuFactor::update_type},
      {SLU_IPAR_ISDEBUG, 12, 12, &LuFactor::isdebug},
  };
  for (const IntCase &c : ints) {
    EXPECT_EQ(lu_set_int_param(f, c.id, c.value), LU_OK) << c.id;
    EXPECT_EQ(f->*c.field, c.expect) << c.id << " " << c.value;
  }
  // Zero is a value of its own and not a request for the default: SPVTOL_FTRAN stays at 0.0,
  // whereas -1.0 for SPVTOL_BTRAN gives 0.1.
  struct DouCase {
    int id;
    double value, expect;
    double LuFactor::*field;
  } dous[] = {
      {SLU_DPAR_EPS_PIVREL, 0.3, 0.3, &LuFactor::eps_pivrel},
      {SLU_DPAR_EPS_PIVREL, -1.0, 0.01, &LuFactor::eps_pivrel},
      {SLU_DPAR_INI_RCOND, -1.0, 0.01, &LuFactor::ini_rcond},
      {SLU_DPAR_EPS_DIAG, 1e-9, 1e-9, &LuFactor::eps_diag},
      {SLU_DPAR_EPS_NONZ, -2.0, 2.22044604925032e-16, &LuFactor::eps_nonz},
      {SLU_DPAR_SPVTOL_FTRAN, 0.0, 0.0, &LuFactor::spvtol_ftran},
      {SLU_DPAR_SPVTOL_BTRAN, -1.0, 0.1, &LuFactor::spvtol_btran},
      {SLU_DPAR_SPVTOL_UPDATE, 0.5, 0.5, &LuFactor::spvtol_update},
      {SLU_DPAR_EPS_PIVABS, -1.0, 1e-10, &LuFactor::eps_pivabs},
  };
  for (const DouCase &c : dous) {
    EXPECT_EQ(lu_set_dou_param(f, c.id, c.value), LU_OK) << c.id;
    EXPECT_DOUBLE_EQ(f->*c.field, c.expect) << c.id << " " << c.value;
  }
}

TEST(LuRecord, UnknownIdsChangeNothing) {
  FactorHolder h(3);
  LuFactor *f = h.f;
  // A copy by value, because f points at the live record and would show any change on both sides
  // of the comparison.
  const LuFactor before = *f;
  EXPECT_EQ(lu_set_int_param(f, 1306, 9), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_set_int_param(f, 2400, 9), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_set_dou_param(f, 1300, 0.5), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_set_dou_param(f, 2408, 0.5), LU_UNKNOWN_ID);
  EXPECT_EQ(f->num_candits, before.num_candits);
  EXPECT_EQ(f->mem_exp, before.mem_exp);
  EXPECT_EQ(f->isdebug, before.isdebug);
  // The marker 77 has to survive both refused reads, which shows that a refusal leaves the output
  // untouched.
  int v = 77;
  EXPECT_EQ(lu_get_int_info(f, LU_INFO_PIVCOL_SIGN, &v), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_get_int_info(f, 2001, &v), LU_UNKNOWN_ID);
  EXPECT_EQ(v, 77);
}

TEST(LuRecord, InformationItems) {
  FactorHolder h(2);
  LuFactor *f = h.f;
  // The two caller items need no core and can be stored and read back before any factorization.
  EXPECT_EQ(lu_set_int_info(f, LU_INFO_CALLER_1, 11), LU_OK);
  EXPECT_EQ(lu_set_int_info(f, LU_INFO_CALLER_2, 12), LU_OK);
  int v = 0;
  EXPECT_EQ(lu_get_int_info(f, LU_INFO_CALLER_1, &v), LU_OK);
  EXPECT_EQ(v, 11);
  EXPECT_EQ(lu_get_int_info(f, LU_INFO_CALLER_2, &v), LU_OK);
  EXPECT_EQ(v, 12);
  // Items that go into the core need one.
  EXPECT_EQ(lu_set_int_info(f, LU_INFO_PIVCOL_SIGN, 1), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_set_dou_info(f, LU_INFO_PIVCOL_VALUE, 2.0), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_set_int_info(f, LU_INFO_STABLE, 1), LU_UNKNOWN_ID);
  EXPECT_EQ(lu_get_status(f), LU_NOMEM);  // never factorized: no core
  // Starts at -1 so that the 0 below must have been written by the call.
  int n = -1;
  EXPECT_EQ(lu_get_num_rejected(f, &n), LU_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lu_num_updates(f), 0);
  EXPECT_EQ(lu_get_refactor_code(f), LU_REFACTOR_ADVISED);

  // The two columns get pool indices 0 and 1 and form the diagonal basis diag(2, 4), which factors
  // without rejected positions.
  h.pool.add_unit(0, 2.0);
  h.pool.add_unit(1, 4.0);
  int header[2] = {0, 1};
  ASSERT_EQ(lu_factor(f, header), LU_OK);
  // The same calls that were refused above are now accepted, and the values are read from the core
  // to show where they went.
  EXPECT_EQ(lu_set_int_info(f, LU_INFO_PIVCOL_SIGN, 1), LU_OK);
  EXPECT_EQ(f->core->pivcol_sign, 1);
  EXPECT_EQ(lu_set_dou_info(f, LU_INFO_PIVCOL_VALUE, 2.5), LU_OK);
  EXPECT_EQ(f->core->pivcol_value, 2.5);
  // After a single factorization all four items read 1.
  for (int id : {LU_INFO_PASSES_DONE, LU_INFO_STABLE, LU_INFO_PASSES_ALL, LU_INFO_PASSES_LAST}) {
    EXPECT_EQ(lu_get_int_info(f, id, &v), LU_OK);
    EXPECT_EQ(v, 1) << id;
  }
  // A k outside the (empty) list of rejected positions writes nothing.
  int pos = -7, row = -7;
  EXPECT_EQ(lu_get_rejected(f, &pos, &row, 0), LU_UNKNOWN_ID);
  EXPECT_EQ(pos, -7);
  EXPECT_EQ(row, -7);
}

TEST(LuRecord, PrintOptionsOnlyAboveLevelThree) {
  FactorHolder h(2);
  LuFactor *f = h.f;
  // Level 3 is the highest that stays silent; level 4 below is the first that prints.
  lu_set_int_param(f, SLU_IPAR_PRINT_LEVEL, 3);
  testing::internal::CaptureStdout();
  lu_print_options(f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  lu_set_int_param(f, SLU_IPAR_PRINT_LEVEL, 4);
  testing::internal::CaptureStdout();
  lu_print_options(f);
  std::string out = testing::internal::GetCapturedStdout();
  // The text fixes the order of the lines as well as the values. Numbers appear with six
  // significant digits, so the stored 2.22044604925032e-16 reads 2.22045e-16. Apart from the print
  // level just set, the values are the defaults.
  const char *expect =
      "\nWorking LU options \n"
      "SLU_IPAR_PRINT_LEVEL : 4\n"
      "SLU_IPAR_MAX_UPDATES : 500\n"
      "SLU_IPAR_NUM_CANDITS : 4\n"
      "SLU_IPAR_USE_PIVCOL : 0\n"
      "SLU_IPAR_MEM_EXP : 5\n"
      "SLU_IPAR_UPDATE_TYPE : 1\n"
      "SLU_IPAR_ISDEBUG : 7003120\n"
      "SLU_DPAR_INI_RCOND : 0.01\n"
      "SLU_DPAR_EPS_NONZ : 2.22045e-16\n"
      "SLU_DPAR_EPS_DIAG : 1e-06\n"
      "SLU_DPAR_EPS_PIVREL : 0.01\n"
      "SLU_DPAR_EPS_PIVABS : 1e-10\n"
      "SLU_DPAR_SPVTOL_UPDATE : 0.001\n"
      "SLU_DPAR_SPVTOL_FTRAN : 0.2\n"
      "SLU_DPAR_SPVTOL_BTRAN : 0.1\n";
  EXPECT_EQ(out, expect);
}

}  // namespace
