// The basis LU factor record: creation and freeing, options, information items,
// small queries and the option print.
#include <cstdio>
#include <new>

#include "factor/lu.h"
#include "factor/lu_core.h"

// Sets up and tears down the record that a caller holds for one basis factor, and gives access to
// its options and counters. Creation sizes the work vectors that the solves share; the core,
// reached through f->core, holds the factor itself. The option setters write only the record,
// whereas the solves read tolerances and update type from the core. Queries that need the core
// test for it first and return a fallback or an error code when it is absent.
static bool alloc_work_vector(LuWorkVector &v, int m) {
  try {
    // One slot more than m: the joint L sweep writes a candidate index at the end of the pattern
    // before deciding to keep it, so with all m rows listed it still writes slot m.
    v.indices.assign(static_cast<size_t>(m) + 1, 0);
    // The values must start at zero, because the solves take a zero entry to mean that its index
    // is not yet in the pattern list.
    v.values.assign(static_cast<size_t>(m) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  v.count = 0;
  return true;
}

LuFactor *lu_create(int m, void *context, LuColumnFn column_fn, int *status) {
  int dummy;
  // Lets the code below store a status without testing the pointer each time.
  if (!status) status = &dummy;
  if (m < 0) {
    *status = LU_NOROWS;
    return nullptr;
  }
  LuFactor *f = new (std::nothrow) LuFactor;
  if (!f) {
    *status = LU_NOMEM;
    return nullptr;
  }
  f->m = m;
  f->context = context;
  f->column_fn = column_fn;
  // The first failure ends the chain, and deleting the record then releases whatever was already
  // sized. The two scatter_more buffers take the second and third right-hand sides of a joint
  // FTRAN.
  if (!alloc_work_vector(f->scatter, m) || !alloc_work_vector(f->result, m) ||
      !alloc_work_vector(f->kept, m) || !alloc_work_vector(f->scatter_more[0], m) ||
      !alloc_work_vector(f->scatter_more[1], m)) {
    delete f;
    *status = LU_NOMEM;
    return nullptr;
  }
  *status = LU_OK;
  return f;
}

void lu_free(LuFactor **factor) {
  if (!factor || !*factor) return;
  // The core goes first, as it is reachable only through the record. The caller's pointer is
  // cleared at the end, so a repeated call returns at once.
  lu_core_free(&(*factor)->core);
  delete *factor;
  *factor = nullptr;
}

int lu_set_int_param(LuFactor *f, int id, int value) {
  // A negative value asks for the default; zero is stored as given, except for SLU_IPAR_MEM_EXP.
  bool dflt = value < 0;
  switch (id) {
    case SLU_IPAR_NUM_CANDITS: f->num_candits = dflt ? 4 : value; break;
    case SLU_IPAR_MAX_UPDATES: f->max_updates = dflt ? 500 : value; break;
    case SLU_IPAR_PRINT_LEVEL: f->print_level = dflt ? 2 : value; break;
    case SLU_IPAR_UPDATE_TYPE: f->update_type = dflt ? 1 : value; break;
    case SLU_IPAR_USE_PIVCOL: f->use_pivcol = dflt ? 0 : value; break;
    // Here 0 and 1 also select the default: 1 stores 5, while 2 stores 2.
    case SLU_IPAR_MEM_EXP: f->mem_exp = value < 2 ? 5 : value; break;
    case SLU_IPAR_ISDEBUG: f->isdebug = dflt ? 7003120 : value; break;
    default: return LU_UNKNOWN_ID;
  }
  return LU_OK;
}

int lu_set_dou_param(LuFactor *f, int id, double value) {
  bool dflt = value < 0.0;
  switch (id) {
    case SLU_DPAR_EPS_DIAG: f->eps_diag = dflt ? 1e-6 : value; break;
    case SLU_DPAR_EPS_NONZ: f->eps_nonz = dflt ? 2.22044604925032e-16 : value; break;
    case SLU_DPAR_EPS_PIVABS: f->eps_pivabs = dflt ? 1e-10 : value; break;
    case SLU_DPAR_EPS_PIVREL: f->eps_pivrel = dflt ? 0.01 : value; break;
    case SLU_DPAR_INI_RCOND: f->ini_rcond = dflt ? 0.01 : value; break;
    case SLU_DPAR_SPVTOL_UPDATE: f->spvtol_update = dflt ? 0.001 : value; break;
    case SLU_DPAR_SPVTOL_FTRAN: f->spvtol_ftran = dflt ? 0.2 : value; break;
    case SLU_DPAR_SPVTOL_BTRAN: f->spvtol_btran = dflt ? 0.1 : value; break;
    default: return LU_UNKNOWN_ID;
  }
  return LU_OK;
}

int lu_get_int_info(const LuFactor *f, int id, int *value) {
  int v;
  switch (id) {
    case LU_INFO_CALLER_1: v = f->info_caller1; break;
    case LU_INFO_CALLER_2: v = f->info_caller2; break;
    case LU_INFO_PASSES_DONE: v = f->n_passes_ok; break;
    case LU_INFO_STABLE: v = f->n_stable; break;
    case LU_INFO_PASSES_ALL: v = f->n_passes; break;
    case LU_INFO_PASSES_LAST: v = f->n_passes_last; break;
    default: return LU_UNKNOWN_ID;
  }
  // A null pointer is accepted, which lets a caller just test whether the id is known.
  if (value) *value = v;
  return LU_OK;
}

int lu_set_int_info(LuFactor *f, int id, int value) {
  switch (id) {
    case LU_INFO_CALLER_1: f->info_caller1 = value; return LU_OK;
    case LU_INFO_CALLER_2: f->info_caller2 = value; return LU_OK;
    case LU_INFO_PIVCOL_SIGN:
      // The pivot column items live in the core, so without one they are refused with the same
      // code as an unknown id.
      if (!f->core) return LU_UNKNOWN_ID;
      f->core->pivcol_sign = value;
      return LU_OK;
    default: return LU_UNKNOWN_ID;
  }
}

int lu_set_dou_info(LuFactor *f, int id, double value) {
  if (id != LU_INFO_PIVCOL_VALUE || !f->core) return LU_UNKNOWN_ID;
  f->core->pivcol_value = value;
  return LU_OK;
}

// Without a core the answer is LU_NOMEM, not LU_OK, in line with the solves, which also refuse to
// run then.
int lu_get_status(const LuFactor *f) { return f->core ? f->core->status : LU_NOMEM; }

int lu_get_num_rejected(const LuFactor *f, int *count) {
  // The count bounds k in lu_get_rejected: with 2 unpivoted positions, k may be 0 or 1.
  if (count) *count = f->core ? f->core->n_unpiv : 0;
  return LU_OK;
}

// The k-th unpivoted basis position and the k-th unpivoted row: both lists are in
// increasing order, so they pair up by k.  A k outside the list writes nothing.
int lu_get_rejected(const LuFactor *f, int *position, int *row, int k) {
  const LuCore *c = f->core;
  if (!c || k < 0 || k >= c->n_unpiv) return LU_UNKNOWN_ID;
  if (position) *position = c->unpiv_pos[k];
  if (row) *row = c->unpiv_row[k];
  return LU_OK;
}

int lu_num_updates(const LuFactor *f) {
  const LuCore *c = f->core;
  // The core's type takes precedence, since the solves interpret the stored etas by it and the
  // option in the record can be changed separately.
  int type = c ? c->update_type : f->update_type;
  // Under type 0 the etas beyond those of the factorization are the updates: 40 etas with 30 from
  // the factorization give 10.
  if (type == 0) return c ? c->n_etas - c->n_fact_etas : 0;
  return f->n_updates;
}

int lu_get_l_nonzeros(const LuFactor *f) { return f->core ? f->core->l_nnz : 0; }
int lu_get_u_nonzeros(const LuFactor *f) { return f->core ? f->core->u_nnz : 0; }
int lu_get_fill(const LuFactor *f) { return f->fill; }
int lu_get_refactor_code(const LuFactor *) { return LU_REFACTOR_ADVISED; }
void lu_noop() {}

void lu_print_options(const LuFactor *f) {
  // The default level of 2 prints nothing; it takes 4 or more.
  if (f->print_level <= 3) return;
  std::printf("\nWorking LU options \n");
  std::printf("%s : %d\n", "SLU_IPAR_PRINT_LEVEL", f->print_level);
  std::printf("%s : %d\n", "SLU_IPAR_MAX_UPDATES", f->max_updates);
  std::printf("%s : %d\n", "SLU_IPAR_NUM_CANDITS", f->num_candits);
  std::printf("%s : %d\n", "SLU_IPAR_USE_PIVCOL", f->use_pivcol);
  std::printf("%s : %d\n", "SLU_IPAR_MEM_EXP", f->mem_exp);
  std::printf("%s : %d\n", "SLU_IPAR_UPDATE_TYPE", f->update_type);
  std::printf("%s : %d\n", "SLU_IPAR_ISDEBUG", f->isdebug);
  std::printf("%s : %g\n", "SLU_DPAR_INI_RCOND", f->ini_rcond);
  std::printf("%s : %g\n", "SLU_DPAR_EPS_NONZ", f->eps_nonz);
  std::printf("%s : %g\n", "SLU_DPAR_EPS_DIAG", f->eps_diag);
  std::printf("%s : %g\n", "SLU_DPAR_EPS_PIVREL", f->eps_pivrel);
  std::printf("%s : %g\n", "SLU_DPAR_EPS_PIVABS", f->eps_pivabs);
  std::printf("%s : %g\n", "SLU_DPAR_SPVTOL_UPDATE", f->spvtol_update);
  std::printf("%s : %g\n", "SLU_DPAR_SPVTOL_FTRAN", f->spvtol_ftran);
  std::printf("%s : %g\n", "SLU_DPAR_SPVTOL_BTRAN", f->spvtol_btran);
  std::fflush(stdout);
}
