// Bases, priorities and start points: loading a basis from arrays or the binary basis
// file, writing the model's basis in the three file kinds, branching priorities from
// arrays or a priority file, and start points from arrays or a start-point file.
//
// A loaded basis goes into the solution record, where the getters and solvers find
// it, and into a kept simplex context when that context can take it, so that the
// next simplex solve starts from it.
#include "model/basis_start.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <vector>

#include "driver/ext_solver.h"
#include "env/env.h"
#include "io/mps_format.h"
#include "io/token_names.h"
#include "model/col_infinity.h"
#include "model/load_common.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "presolve/presolve_record.h"
#include "presolve/presolve_start_point.h"
#include "runtime/mem.h"
#include "simplex/basis_install.h"
#include "simplex/simplex.h"
#include "runtime/guard.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kPiece = 255;  // file lines are read in pieces of at most 254 characters

void log_line(KXmodel m, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void log_line(KXmodel m, const char *fmt, ...) {
  if (!m->pfLogRelay) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

bool has_nonlinear(KXmodel m) {
  return m->nNLPnnz > 0 || m->nNLPobj > 0 || (m->nInstructLoaded && m->pInstructList);
}

int column_capacity(KXmodel m) { return std::max(m->nVars, m->nVarsAlloc); }

// A status array of the caller's size, or null when the count is 0.
struct IntArray {
  int *p = nullptr;
  ~IntArray() { mem_free(&p); }
  int make(int n) { return n > 0 ? mem_calloc_ints(&p, n, MEM_HERE) : 0; }
};

// A start value read as a decimal number (0 for a token that is no number).  False
// for a token that strtod would read as NaN, an infinity, hexadecimal text or a value
// beyond the double range: none is a start value a solver can use.
bool parse_double(const char *text, double *value) {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  *value = 0.0;
  const char *p = text;
  if (*p == '+' || *p == '-') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  const double v = loc ? strtod_l(text, nullptr, loc) : std::strtod(text, nullptr);
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Binary basis file: 32-bit little-endian integers.
bool read_ints(std::FILE *fp, int *out, int n) {
  unsigned char b[4];
  for (int k = 0; k < n; ++k) {
    if (std::fread(b, 1, 4, fp) != 4) return false;
    const unsigned u = static_cast<unsigned>(b[0]) | static_cast<unsigned>(b[1]) << 8 |
                       static_cast<unsigned>(b[2]) << 16 | static_cast<unsigned>(b[3]) << 24;
    std::memcpy(&out[k], &u, sizeof u);
  }
  return true;
}

bool write_ints(std::FILE *fp, const int *in, int n) {
  for (int k = 0; k < n; ++k) {
    unsigned u;
    std::memcpy(&u, &in[k], sizeof u);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16),
                                static_cast<unsigned char>(u >> 24)};
    if (std::fwrite(b, 1, 4, fp) != 4) return false;
  }
  return true;
}

// The checks of step 4 of the procedure: each column status against its column's
// bounds, each row status against the codes a slack may carry, and the count of the
// basic ones.  Nothing is written, so that a refused basis leaves the solution record
// as it was: a record that kept the columns and rows before the refused one would
// pass for the solved basis (its basis status is left alone) with too few or too
// many basic statuses, and the getters, range queries and basis files would hand it
// on as such.
int check_record_statuses(KXmodel md, const int *cs, const int *rs, int m, int *basic) {
  *basic = 0;
  for (int j = 0; j < md->nVars; ++j) {
    const int c = cs[j];
    const double l = mdl_col_lower(md, j), u = mdl_col_upper(md, j);
    if (c >= 0) {
      ++*basic;
    } else if (c == KX_BASTYPE_ATLO) {
      if (!(l > -kInf)) return KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND;
    } else if (c == KX_BASTYPE_ATUP) {
      if (!(u < kInf)) return KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND;
    } else if (c == KX_BASTYPE_FNUL) {
      if (!(l <= -kInf && u >= kInf)) return KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND;
    } else if (c != KX_BASTYPE_SBAS) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  for (int i = 0; i < m; ++i) {
    const int c = rs[i];
    if (c >= 0)
      ++*basic;
    else if (c != KX_BASTYPE_ATLO && c != KX_BASTYPE_FNUL && c != KX_BASTYPE_SBAS)
      return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

// Step 4's copy of checked statuses into the solution record.
void copy_into_record(KXmodel md, const int *cs, const int *rs, int m) {
  LpNlpSolution *s = md->pSolution;
  if (md->nVars > 0)
    std::memcpy(s->panCstatus, cs, sizeof(int) * static_cast<std::size_t>(md->nVars));
  if (m > 0) std::memcpy(s->panRstatus, rs, sizeof(int) * static_cast<std::size_t>(m));
}

int load_procedure(KXmodel md, const int *cs, const int *rs) {
  const int n = md->nVars;
  const int m = mdl_lp_row_count(md);
  // 1. Null arrays withdraw the basis.
  if ((n > 0 && !cs) || (m > 0 && !rs)) {
    if (LpNlpSolution *s = md->pSolution) {
      KXfreeSolverMemory(md);
      s->nBasisStatus = KX_STATUS_UNLOADED;
      if (s->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL) {
        s->nPrimalStatus = KX_STATUS_OPTIMAL;
        s->nModelStatus = KX_STATUS_OPTIMAL;
      }
    }
    return 0;
  }
  // 2. A reduced model no longer matches.
  opt_discard_presolved_model(md);
  // The record's checks come first, so that neither the context nor the record takes
  // a basis that the record refuses; the context's own codes still take precedence.
  int basic = 0;
  const int recordRc = check_record_statuses(md, cs, rs, m, &basic);
  // 3. The kept simplex context.
  if (md->pSimplexWork) {
    const bool poolRows = m > md->nCons && !md->nCutPoolMergeCurrent;
    if (spx_work_cannot_patch(md->pSimplexWork) || poolRows) {
      KXfreeSolverMemory(md);
    } else {
      const int rc = recordRc ? spx_work_check_basis(md->pSimplexWork, n, m, cs, rs)
                              : spx_work_load_basis(md->pSimplexWork, n, m, cs, rs);
      if (rc == KXERR_INVALID_BASIS) {
        KXfreeSolverMemory(md);
        if (md->pSolution) md->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
        return rc;
      }
      if (rc) {
        spx_work_mark_basis_invalid(md->pSimplexWork);
        return rc;
      }
    }
  }
  // 4. The solution record.
  int rc = recordRc;
  LpNlpSolution *s = md->pSolution;
  if (!rc && (!s || s->nVarsCap < n || s->nConsCap < m || (n > 0 && !s->panCstatus) ||
              (m > 0 && !s->panRstatus)))
    rc = s ? mdl_resize_lp_solution(md) : mdl_init_lp_solution(md);
  if (!rc) copy_into_record(md, cs, rs, m);
  // 5. The number of basic statuses must match the rows, except for quadratic and
  //    nonlinear models, which may hold superbasic columns.
  if (!rc) {
    s = md->pSolution;
    const bool solveAsLp = md->pNlpOptions && md->pNlpOptions->nSolveAsLp;
    if (basic != m && ((md->nQCnnz == 0 && !has_nonlinear(md)) || solveAsLp)) {
      KXfreeSolverMemory(md);
      s->nBasisStatus = KX_STATUS_UNLOADED;
      rc = KXERR_INVALID_BASIS;
    } else {
      s->nBasisStatus = KX_STATUS_LOADED;
    }
  }
  // 6. An external solver's task gets the basis too.
  ExtSolverRecord *ext = md->pEnv ? md->pEnv->extSolver : nullptr;
  if (!rc && md->pExtSolverData && ext && ext->loadBasis) {
    const int saved = md->nCons;
    md->nCons = m;
    rc = ext->loadBasis(md, md->pExtSolverData, md->pSolution->panCstatus,
                        md->pSolution->panRstatus);
    md->nCons = saved;
  }
  // 7. A failed load leaves the context to start afresh.
  if (rc && md->pSimplexWork) spx_work_mark_basis_invalid(md->pSimplexWork);
  return rc;
}

// Default status of a column that a start-point file gives none for: nonbasic at a
// finite bound, else free; rows without a status are basic.
int default_column_status(KXmodel md, int j) {
  if (mdl_col_lower(md, j) > -kInf) return KX_BASTYPE_ATLO;
  if (mdl_col_upper(md, j) < kInf) return KX_BASTYPE_ATUP;
  return KX_BASTYPE_FNUL;
}

int status_of_token(const char *tok, bool *known) {
  static const char *const names[] = {"KX_BASTYPE_BAS", "KX_BASTYPE_ATLO", "KX_BASTYPE_ATUP",
                                      "KX_BASTYPE_FNUL", "KX_BASTYPE_SBAS"};
  for (int k = 0; k < 5; ++k)
    if (std::strcmp(tok, names[k]) == 0) {
      *known = true;
      return -k;
    }
  *known = false;
  return KX_BASTYPE_ATLO;
}

int read_start_point(KXmodel md, const char *fileName) {
  const int n = md->nVars;
  const int m = md->nCons;
  if (md->padVarStartPoint) {
    if (n > 0) std::memset(md->padVarStartPoint, 0, sizeof(double) * static_cast<std::size_t>(n));
  } else if (mem_calloc_doubles(&md->padVarStartPoint, std::max(column_capacity(md), 1), MEM_HERE)) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int openRc = 0;
  std::FILE *fp = util_fopen(fileName, "r", &openRc);
  log_line(md, "\n\nReading initial solution from file %s", fileName);
  if (!fp) {
    log_line(md, "\nFailed to open %s", fileName);
    return openRc;
  }
  std::vector<int> status;  // columns, then rows; made at the first status token
  int stored = 0, lookupRc = 0, lineNo = 0;
  char piece[kPiece + 1];
  while (std::fgets(piece, kPiece, fp)) {
    ++lineNo;
    const char *p = piece;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '!' || *p == '*') continue;
    char tok[4][kPiece + 1];
    const int got = std::sscanf(p, "%255s %255s %255s %255s", tok[0], tok[1], tok[2], tok[3]);
    if (got < 2) continue;
    int index = -1;
    const bool columnPart = stored < n;
    lookupRc = columnPart ? io_column_of_token(md, tok[0], &index) : io_row_of_token(md, tok[0], &index);
    // A name table that could not be made leaves every name unknown: the read fails
    // rather than skipping lines it could have read.
    if (lookupRc == KXERR_NOT_ENOUGH_MEMORY) {
      std::fclose(fp);
      opt_free_col_name_hash(md);
      return lookupRc;
    }
    if (lookupRc || index < 0) {
      log_line(md, "\nSkipping unknown token %s", tok[0]);
      continue;
    }
    double value = 0.0;
    const bool usable = parse_double(tok[1], &value);
    if (!usable) log_line(md, "\nSkipping invalid value %s at line %d", tok[1], lineNo);
    if (columnPart) {
      // The line still counts as the column's, so that the rows' lines stay rows.
      if (usable) md->padVarStartPoint[index] = value;
      ++stored;
    }
    if (got < 4) continue;
    if (status.empty()) {
      try {
        status.assign(static_cast<std::size_t>(n) + m, 0);
      } catch (const std::bad_alloc &) {
        std::fclose(fp);
        opt_free_col_name_hash(md);
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      for (int j = 0; j < n; ++j) status[j] = default_column_status(md, j);
    }
    bool known = false;
    const int code = status_of_token(tok[3], &known);
    if (!known)
      log_line(md, columnPart ? "\nUnknown column basis status %s at line %d"
                              : "\nUnknown row basis status %s at line %d",
               tok[3], lineNo);
    if (columnPart) {
      if (index >= n)
        log_line(md, "\nVariable index %d out of range %s at line %d", index, tok[0], lineNo);
      else
        status[index] = code;
    } else {
      if (index >= m)
        log_line(md, "\nConstraint index %d out of range %s at line %d in .sol", index, tok[0],
                 lineNo);
      else
        status[static_cast<std::size_t>(n) + index] = code;
    }
  }
  std::fclose(fp);
  opt_free_col_name_hash(md);
  if (status.empty()) return lookupRc;
  int rc;
  if (mdl_lp_row_count(md) > m) {
    // Cut rows that the file cannot name keep basic slacks.
    std::vector<int> rows(static_cast<std::size_t>(mdl_lp_row_count(md)), 0);
    std::copy(status.begin() + n, status.end(), rows.begin());
    rc = load_procedure(md, n > 0 ? status.data() : nullptr, rows.data());
  } else {
    rc = load_procedure(md, n > 0 ? status.data() : nullptr, m > 0 ? status.data() + n : nullptr);
  }
  if (rc) log_line(md, "\nFailed loading the given basis in file.");
  return rc;
}

}  // namespace

int mdl_load_basis(KXmodel model, const int *cs, const int *rs) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return load_procedure(model, cs, rs);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int mdl_get_mip_start_point(KXmodel model, double *x) {
  if (!model || !x) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->padMIPStartPoint) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (model->nVars > 0)
    std::memcpy(x, model->padMIPStartPoint, sizeof(double) * static_cast<std::size_t>(model->nVars));
  return 0;
}

static int load_basis(KXmodel pModel, const int *panCstatus, const int *panRstatus) {
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return mdl_load_basis(pModel, panCstatus, panRstatus);
}

KXAPI int KXloadBasis(KXmodel pModel, const int *panCstatus, const int *panRstatus) {
  return run_model_change(pModel, [&] { return load_basis(pModel, panCstatus, panRstatus); });
}

static int read_basis(KXmodel pModel, const char *pszFname, int nFormat) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (nFormat != 1 && nFormat != -1) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (!pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = pModel->nVars, m = pModel->nCons;
  const int rows = std::max(m, mdl_lp_row_count(pModel));
  IntArray cs, rs;
  if (cs.make(n) || rs.make(rows)) return KXERR_NOT_ENOUGH_MEMORY;
  int openRc = 0;
  std::FILE *fp = util_fopen(pszFname, "rb", &openRc);
  if (!fp) return openRc;
  const bool ok = read_ints(fp, cs.p, n) && read_ints(fp, rs.p, m);
  std::fclose(fp);
  if (!ok) return KXERR_INTERNAL_ERROR;
  // Cut rows beyond the model's own rows are not in the file; their slacks stay basic.
  return mdl_load_basis(pModel, n > 0 ? cs.p : nullptr, rows > 0 ? rs.p : nullptr);
}

KXAPI int KXreadBasis(KXmodel pModel, const char *pszFname, int nFormat) {
  return run_model_change(pModel, [&] { return read_basis(pModel, pszFname, nFormat); });
}

KXAPI int KXwriteBasis(KXmodel pModel, const char *pszFname, int nFormat) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = pModel->nVars;
  const int rows = mdl_lp_row_count(pModel);
  IntArray cs, rs;
  if (cs.make(n) || rs.make(rows)) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = KXgetBasis(pModel, cs.p, rs.p);
  if (rc && nFormat >= 0) return rc;
  if (nFormat < 0 || rc) {
    if (pModel->pSimplexWork) {
      rc = spx_put_solution(pModel);
      if (rc) return rc;
      const int location = pModel->nCbLocation;
      pModel->nCbLocation = 0;
      rc = KXgetBasis(pModel, cs.p, rs.p);
      pModel->nCbLocation = location;
      if (rc) return rc;
    } else if (rc) {
      return rc;
    }
  }
  if (!pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  switch (nFormat < 0 ? -nFormat : nFormat) {
    case 1: {
      int openRc = 0;
      std::FILE *fp = util_fopen(pszFname, "wb", &openRc);
      if (!fp) return openRc;
      bool ok = write_ints(fp, cs.p, n) && write_ints(fp, rs.p, pModel->nCons);
      if (std::fclose(fp) != 0) ok = false;
      return ok ? 0 : KXERR_INTERNAL_ERROR;
    }
    case 2: return mps_write_basis_matrix(pModel, pszFname);
    case 3: return io_write_basis_file(pModel, pszFname);
    default: return KXERR_PARAMETER_OUT_OF_RANGE;
  }
}

static int load_var_priorities(KXmodel pModel, const int *panCprior) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!panCprior) {
    mem_free(&pModel->panPriority);
    return 0;
  }
  if (!pModel->panPriority &&
      mem_calloc_ints(&pModel->panPriority, std::max(column_capacity(pModel), 1), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int rc = 0;
  for (int j = 0; j < pModel->nVars; ++j) {
    if (panCprior[j] >= 0)
      pModel->panPriority[j] = panCprior[j];
    else
      rc = KXERR_INDEX_OUT_OF_RANGE;
  }
  return rc;
}

KXAPI int KXloadVarPriorities(KXmodel pModel, const int *panCprior) {
  return run_model_change(pModel, [&] { return load_var_priorities(pModel, panCprior); });
}

static int read_var_priorities(KXmodel pModel, const char *pszFname) {
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pModel->panPriority) {
    if (pModel->nVars > 0)
      std::memset(pModel->panPriority, 0, sizeof(int) * static_cast<std::size_t>(pModel->nVars));
  } else if (mem_calloc_ints(&pModel->panPriority, std::max(column_capacity(pModel), 1), MEM_HERE)) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int openRc = 0;
  std::FILE *fp = util_fopen(pszFname, "r", &openRc);
  if (!fp) return openRc;
  int rc = 0;
  char piece[kPiece + 1], name[kPiece + 1];
  while (std::fgets(piece, kPiece, fp)) {
    int priority = 0;
    if (std::sscanf(piece, " %255s %d ", name, &priority) != 2) continue;
    int j = -1;
    rc = io_column_of_token(pModel, name, &j);
    if (rc) break;
    if (priority > 0 && j >= 0 && j < pModel->nVars) pModel->panPriority[j] = priority;
  }
  std::fclose(fp);
  opt_free_col_name_hash(pModel);
  return rc;
}

KXAPI int KXreadVarPriorities(KXmodel pModel, const char *pszFname) {
  return run_model_change(pModel, [&] { return read_var_priorities(pModel, pszFname); });
}

namespace {

// Maps a start point of the full model into the reduced model that presolve kept and
// loads it there; false when the mapping or the load fails.
bool load_mapped_start_point(KXmodel model, const double *x0) {
  const PresolveRecord *rec = model->pPresolveRecord;
  try {
    std::vector<double> out(static_cast<std::size_t>(std::max(rec->nReducedCols, 1)));
    if (!pre_map_model_start_point(model, rec, x0, out.data())) return false;
    return KXloadVarStartPoint(model->pPresolvedModel, out.data()) == 0;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace

static int load_var_start_point(KXmodel pModel, const double *padPrimal) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!padPrimal) {
    mem_free(&pModel->padVarStartPoint);
    return 0;
  }
  if (!pModel->padVarStartPoint &&
      mem_calloc_doubles(&pModel->padVarStartPoint, std::max(column_capacity(pModel), 1), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (pModel->nVars > 0)
    std::memcpy(pModel->padVarStartPoint, padPrimal,
                sizeof(double) * static_cast<std::size_t>(pModel->nVars));
  // A reduced model kept from presolve takes the point carried through the undo stack;
  // when that fails the reduced model is dropped and the next solve presolves again.
  if (pModel->pPresolveRecord) {
    if (!pModel->pPresolvedModel || !load_mapped_start_point(pModel, padPrimal))
      opt_discard_presolved_model(pModel);
  }
  return 0;
}

KXAPI int KXloadVarStartPoint(KXmodel pModel, const double *padPrimal) {
  return run_model_change(pModel, [&] { return load_var_start_point(pModel, padPrimal); });
}

KXAPI int KXgetVarStartPoint(KXmodel pModel, double *padPrimal) {
  if (!pModel || !padPrimal) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pModel->padVarStartPoint) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pModel->nVars > 0)
    std::memcpy(padPrimal, pModel->padVarStartPoint,
                sizeof(double) * static_cast<std::size_t>(pModel->nVars));
  return 0;
}

static int read_var_start_point(KXmodel pModel, const char *pszFname) {
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  try {
    return read_start_point(pModel, pszFname);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXreadVarStartPoint(KXmodel pModel, const char *pszFname) {
  return run_model_change(pModel, [&] { return read_var_start_point(pModel, pszFname); });
}

static int load_mip_var_start_point(KXmodel pModel, const double *padPrimal) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!padPrimal) {
    mem_free(&pModel->padMIPStartPoint);
    return 0;
  }
  if (!pModel->padMIPStartPoint &&
      mem_calloc_doubles(&pModel->padMIPStartPoint, std::max(column_capacity(pModel), 1), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (pModel->nVars > 0)
    std::memcpy(pModel->padMIPStartPoint, padPrimal,
                sizeof(double) * static_cast<std::size_t>(pModel->nVars));
  return 0;
}

KXAPI int KXloadMIPVarStartPoint(KXmodel pModel, const double *padPrimal) {
  return run_model_change(pModel, [&] { return load_mip_var_start_point(pModel, padPrimal); });
}
