// KXreadMPIFile: an MPI file into an empty model, loaded as an instruction-list model.
//
// The file is read twice.  The first pass collects every number, string and stochastic
// parameter name that the instructions use, so that the tables are sorted and loaded
// before any instruction is encoded; the second pass runs the section state machine
// (mpi_read_code.cpp).  The model then gets the string table, the instruction lists
// with bounds, start values and types, the convexity properties and the names through
// the public loading functions.  Any fault of the file gives 2008 with the number and
// the text of the line at which reading stopped for KXgetFileError.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "io/file_error.h"
#include "io/mpi_read.h"
#include "model/model.h"
#include "model/solver_memory.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"
#include "runtime/util.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_free.h"
#include "runtime/guard.h"
#include "runtime/c_locale.h"

namespace {

// Order of the number table: ascending (the reader takes finite numbers only).
bool number_less(double a, double b) { return a < b; }

struct Collected {
  std::vector<double> numbers;
  std::set<std::string> strings;
};

int collect_lines(MpiReader &r, long long n, bool number, Collected &c) {
  for (long long k = 0; k < n; ++k) {
    if (!r.next()) return MPI_FAULT;
    if (number) {
      double v;
      if (!mpi_number(r.line->words[0], &v)) return MPI_FAULT;
      c.numbers.push_back(v);
    } else
      c.strings.insert(r.line->words[0]);
  }
  return 0;
}

int collect_line(MpiReader &r, Collected &c) {
  char **w = r.line->words;
  const char *op = w[0];
  int n = 0, a = 0, b = 0;
  if (std::strcmp(op, "EP_PUSH_STR") == 0) {
    if (!w[1]) return MPI_FAULT;
    c.strings.insert(w[1]);
  } else if (std::strcmp(op, "EP_VPUSH_STR") == 0) {
    if (!w[1] || !mpi_integer(w[1], &n) || n < 1) return MPI_FAULT;
    return collect_lines(r, n, false, c);
  } else if (std::strcmp(op, "EP_PUSH_NUM") == 0) {
    double v;
    if (!w[1] || !mpi_number(w[1], &v)) return MPI_FAULT;
    c.numbers.push_back(v);
  } else if (std::strcmp(op, "EP_VPUSH_NUM") == 0) {
    if (!w[1] || !mpi_integer(w[1], &n)) return MPI_FAULT;
    return collect_lines(r, n, true, c);
  } else if (std::strcmp(op, "EP_LSQ") == 0) {
    if (!w[1] || !w[2] || !mpi_integer(w[1], &a) || !mpi_integer(w[2], &b) || a < 0 || b < 0)
      return MPI_FAULT;
    for (int k = 0; k < a; ++k)
      if (!r.next()) return MPI_FAULT;
    return collect_lines(r, (static_cast<long long>(a) + 1) * b, true, c);
  } else if (std::strcmp(op, "EP_PUSH_SVAR") == 0 || std::strcmp(op, "EP_PUSH_SPAR") == 0) {
    if (!w[1]) return MPI_FAULT;
    if (r.stocIndex.emplace(w[1], static_cast<int>(r.stocNames.size())).second)
      r.stocNames.emplace_back(w[1]);
  }
  return 0;
}

// The stochastic parameter names go to the model's StocData: the names in index order
// in one text, and the offset of each.
int keep_stoc_names(MpiReader &r) {
  KXmodel m = r.model;
  if (r.stocNames.empty()) {
    sp_free_model_record(m);
    return 0;
  }
  NameList &names = m->pStocData->spar_names;
  // A lookup table of earlier names would answer with stale indices.
  opt_release_name_table(&m->pStocData->spar_hash, &m->pStocData->spar_hash_used);
  long long size = 0;
  for (const std::string &n : r.stocNames) size += static_cast<long long>(n.size()) + 1;
  if (size > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  mem_free(&names.text);
  mem_free(&names.offsets);
  mem_free(&names.names);
  names.count = 0;
  if (mem_malloc_chars(&names.text, static_cast<mem_count_t>(size), MEM_HERE) ||
      mem_malloc_ints(&names.offsets, static_cast<mem_count_t>(r.stocNames.size()), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  int at = 0;
  for (size_t k = 0; k < r.stocNames.size(); ++k) {
    names.offsets[k] = at;
    std::memcpy(names.text + at, r.stocNames[k].c_str(), r.stocNames[k].size() + 1);
    at += static_cast<int>(r.stocNames[k].size()) + 1;
  }
  names.count = static_cast<int>(r.stocNames.size());
  m->nStocParTextLen = at;
  return 0;
}

// Names of the rows and columns, with generated names for what the load's
// linearisation added.
int load_names(MpiReader &r) {
  KXmodel m = r.model;
  std::vector<std::string> varNames, conNames;
  for (const MpiVar &v : r.vars) varNames.push_back(v.name);
  conNames = r.conNames;
  char buf[32];
  for (int j = static_cast<int>(varNames.size()); j < m->nVars; ++j) {
    std::snprintf(buf, sizeof buf, "AUXC%04d", j);
    varNames.emplace_back(buf);
  }
  for (int i = static_cast<int>(conNames.size()); i < m->nCons; ++i) {
    std::snprintf(buf, sizeof buf, "AUXR%04d", i);
    conNames.emplace_back(buf);
  }
  std::vector<char *> vp, cp;
  for (std::string &s : varNames) vp.push_back(&s[0]);
  for (std::string &s : conNames) cp.push_back(&s[0]);
  vp.resize(std::max<size_t>(vp.size(), static_cast<size_t>(m->nVars)), nullptr);
  cp.resize(std::max<size_t>(cp.size(), static_cast<size_t>(m->nCons)), nullptr);
  return KXloadNameData(m, r.title.c_str(), r.objName.c_str(), "RHS", "RANGES", "BOUNDS",
                        cp.empty() ? nullptr : cp.data(), vp.empty() ? nullptr : vp.data(),
                        nullptr);
}

// The ranges of the functions closed at the ends recorded by the state machine.
int close_ranges(MpiReader &r, std::vector<int> *objLen, std::vector<int> *conLen) {
  r.objStart.push_back(static_cast<int>(r.objEnd));
  r.conStart.push_back(static_cast<int>(r.conEnd));
  for (size_t k = 0; k + 1 < r.objStart.size(); ++k)
    objLen->push_back(r.objStart[k + 1] - r.objStart[k]);
  for (size_t k = 0; k + 1 < r.conStart.size(); ++k)
    conLen->push_back(r.conStart[k + 1] - r.conStart[k]);
  r.objStart.pop_back();
  r.conStart.pop_back();
  for (int len : *objLen)
    if (len < 0) return MPI_FAULT;
  for (int len : *conLen)
    if (len < 0) return MPI_FAULT;
  return 0;
}

int load_model(MpiReader &r) {
  KXmodel m = r.model;
  // Declared counts above 0 must match what the file holds.
  if ((r.declVars > 0 && r.declVars != static_cast<int>(r.vars.size())) ||
      (r.declCons > 0 && r.declCons != static_cast<int>(r.conType.size())) ||
      (r.declObjs > 0 && r.declObjs != static_cast<int>(r.objSense.size())))
    return MPI_FAULT;
  std::vector<int> objLen, conLen;
  int rc = close_ranges(r, &objLen, &conLen);
  if (rc) return rc;
  const size_t nv = r.vars.size();
  std::vector<char> types(nv + 1, 0);
  std::vector<double> lo(nv + 1), start(nv + 1), up(nv + 1);
  for (size_t j = 0; j < nv; ++j) {
    types[j] = r.vars[j].type;
    lo[j] = r.vars[j].lower;
    start[j] = r.vars[j].start;
    up[j] = r.vars[j].upper;
  }
  std::vector<char> conTypes(r.conType);
  conTypes.push_back('\0');
  rc = KXloadNLPCode(m, static_cast<int>(r.conType.size()), static_cast<int>(r.objSense.size()),
                     static_cast<int>(nv), static_cast<int>(r.numbers.size()),
                     r.objSense.empty() ? nullptr : r.objSense.data(), conTypes.data(),
                     types.data(), r.code.empty() ? nullptr : r.code.data(),
                     static_cast<int>(r.code.size()), nullptr,
                     r.numbers.empty() ? nullptr : r.numbers.data(), start.data(),
                     r.objStart.empty() ? nullptr : r.objStart.data(),
                     objLen.empty() ? nullptr : objLen.data(),
                     r.conStart.empty() ? nullptr : r.conStart.data(),
                     conLen.empty() ? nullptr : conLen.data(), lo.data(), up.data());
  if (rc) return rc;
  if (r.objProperty[0] != 0) {
    rc = KXsetConstraintProperty(m, -1, r.objProperty[0]);
    if (rc) return rc;
  }
  for (size_t i = 0; i < r.conProperty.size(); ++i)
    if (r.conProperty[i] != 0) {
      rc = KXsetConstraintProperty(m, static_cast<int>(i), r.conProperty[i]);
      if (rc) return rc;
    }
  rc = load_names(r);
  if (rc) return rc;
  rc = keep_stoc_names(r);
  if (rc) return rc;
  std::printf("%s\n", ("\nProcessed " + std::to_string(r.code.size()) +
                       " instructions in MPI format.").c_str());
  std::fflush(stdout);
  return 0;
}

int read_passes(MpiReader &r) {
  Collected c;
  int rc = 0;
  // A file that cannot be read to its end gives 2002, not the fault its cut text shows.
  while (r.next()) {
    rc = collect_line(r, c);
    if (rc) return r.readFailed ? KXERR_COULD_NOT_OPEN_FILE : rc;
  }
  if (r.readFailed) return KXERR_COULD_NOT_OPEN_FILE;
  std::sort(c.numbers.begin(), c.numbers.end(), number_less);
  c.numbers.erase(std::unique(c.numbers.begin(), c.numbers.end(),
                              [](double a, double b) {
                                return !number_less(a, b) && !number_less(b, a);
                              }),
                  c.numbers.end());
  r.numbers = std::move(c.numbers);
  r.strings.assign(c.strings.begin(), c.strings.end());

  std::rewind(r.file);
  mpi_reset_block(&r.block);
  if (!r.strings.empty()) {
    std::vector<const char *> p;
    for (const std::string &s : r.strings) p.push_back(s.c_str());
    rc = KXloadStringData(r.model, static_cast<int>(p.size()), p.data());
    if (rc) return rc;
  }
  rc = mpi_encode(r);
  if (r.readFailed) return KXERR_COULD_NOT_OPEN_FILE;
  if (rc) return rc;
  return load_model(r);
}

// The names a read gives an empty model, noted before it starts: a read that fails
// after the load frees those it added where the model had none.
struct NamesBefore {
  bool header[5], rows, cols;
  explicit NamesBefore(KXmodel m)
      : header{m->pszTitle != nullptr, m->pszObjName != nullptr, m->pszRhsName != nullptr,
               m->pszRngName != nullptr, m->pszBndName != nullptr},
        rows(m->pachConNames != nullptr), cols(m->pachVarNames != nullptr) {}
  void drop_added(KXmodel m) const {
    char **fields[5] = {&m->pszTitle, &m->pszObjName, &m->pszRhsName, &m->pszRngName,
                        &m->pszBndName};
    for (int k = 0; k < 5; ++k)
      if (!header[k]) mem_free(fields[k]);
    if (!rows) {
      opt_free_row_name_hash(m);
      mem_free(&m->pachConNames);
      mem_free(&m->paiConNameOfs);
      m->nConNamesAlloc = 0;
    }
    if (!cols) {
      opt_free_col_name_hash(m);
      mem_free(&m->pachVarNames);
      mem_free(&m->paiVarNameOfs);
      m->nVarNamesAlloc = 0;
    }
  }
};

// Takes back a load that a later step of the read (properties, names) could not
// follow: the evaluator routines the load installed, the loaded form and the record.
void unload_failed_read(KXmodel m, const NamesBefore &names) {
  int autoDeriv = 0, autoHess = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_AUTODERIV, &autoDeriv);
  (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_AUTOHESS, &autoHess);
  const int callbacks = 1 | (autoDeriv ? 2 : 0) | (autoHess ? 4 : 0);
  inl_undo_load(m, callbacks, true);
  names.drop_added(m);
}

void log_error(KXmodel m, int rc) {
  if (!m->pfLogRelay) return;
  char text[1024] = {0};
  if (KXgetErrorMessage(m->pEnv, rc, text) != 0) return;
  m->pfLogRelay(m, text, m->pvLogData);
}

int read_mpi(KXmodel m, const char *name) {
  if (!m || !name) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons > 0 || m->nVars > 0) return KXERR_MODEL_ALREADY_LOADED;
  MpiReader r;
  r.model = m;
  int openRc = 0;
  r.file = util_fopen(name, "rb", &openRc);
  if (!r.file) {
    log_error(m, openRc);
    return openRc;
  }
  io_clear_file_error(m);
  io_record_model_path(m, name);
  const bool hadRecord = m->pInstructList != nullptr;
  const bool hadStoc = m->pStocData != nullptr;
  const int loadState = m->nLoadState;
  const NamesBefore names(m);
  int rc = 0;
  try {
    r.buffer.assign(static_cast<size_t>(MPI_BLOCK_SIZE) + 2, '\0');
    r.line.reset(new MpiLine());
    r.block.buffer = r.buffer.data();
    mpi_reset_block(&r.block);
    if (!m->pStocData) rc = sp_stoc_create(m);
    if (!rc) rc = read_passes(r);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  std::fclose(r.file);
  if (!rc) return 0;
  // A read that ran out of memory after the model got its data unloads it again.
  if (rc == KXERR_NOT_ENOUGH_MEMORY && (m->nCons > 0 || m->nVars > 0 || m->nInstructLoaded)) {
    unload_failed_read(m, names);
    m->nLoadState = loadState;
  }
  // A read that failed before the model got its data takes back the string table and
  // the stochastic record it made, so that the model is as it was.
  if (m->nCons == 0 && m->nVars == 0 && !m->nInstructLoaded) {
    if (!hadRecord) inl_drop_record(m);
    if (!hadStoc) sp_free_model_record(m);
  }
  if (rc == MPI_FAULT) {
    (void)io_record_file_error(m, r.errLine, r.errText.c_str());
    std::printf("\n\nError in line %d: %s\n", r.errLine, r.errText.c_str());
    std::fflush(stdout);
  } else {
    log_error(m, rc);
  }
  return rc;
}

}  // namespace

bool MpiReader::next() {
  mpi_read_line(file, &block, line.get());
  if (!block.cursor) {
    errLine = block.line_no;
    if (std::ferror(file)) readFailed = true;
    return false;
  }
  errLine = block.line_no;
  errText.assign(line->start, static_cast<size_t>(std::max(line->length, 0)));
  mpi_split_tokens(line.get());
  return true;
}

bool mpi_number(const char *word, double *value) {
  *value = 0.0;
  if (!word) return true;
  const char *p = word;
  if (*p == '+' || *p == '-') ++p;
  // strtod also reads hexadecimal text; the format's numbers are decimal.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  const double v = std::strtod(word, nullptr);
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool mpi_integer(const char *word, int *value) {
  if (!word) return false;
  const double d = std::strtod(word, nullptr);
  const long long i = std::strtoll(word, nullptr, 10);
  if (!(d == static_cast<double>(i)) || i < -2147483647LL - 1 || i > 2147483647LL) return false;
  *value = static_cast<int>(i);
  return true;
}

bool mpi_begins(const char *word, const char *keyword) {
  return word && std::strncmp(word, keyword, std::strlen(keyword)) == 0;
}

int mpi_property_of_tag(const char *word) {
  if (mpi_begins(word, "LINEAR")) return 1;
  if (mpi_begins(word, "CONVEX")) return 2;
  if (mpi_begins(word, "CONCAVE")) return 3;
  if (mpi_begins(word, "QUASI_CONVEX")) return 4;
  if (mpi_begins(word, "QUASI_CONCAVE")) return 5;
  return -1;
}

static int read_mpi_file(KXmodel pModel, const char *pszFname) {
  try {
    return read_mpi(pModel, pszFname);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

KXAPI int KXreadMPIFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_model_change(pModel, [&] { return read_mpi_file(pModel, pszFname); });
}
