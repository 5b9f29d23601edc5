// The core readers of the SMPS and SMPI file sets (an MPS or MPI file into the model,
// with the print levels quietened and the default names set), and the services the
// time and stoch readers share: the failing-line report, name lists and lookups.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "model/solver_memory.h"
#include "model/sort_columns.h"
#include "runtime/mem.h"
#include "stoch/line_reader.h"
#include "stoch/smps_io.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

void sp_record_line_error(KXmodel model, const SpLineReader &r) {
  // KXgetFileError hands the text out in a buffer of 256 bytes: a line too long for
  // the reader is recorded as far as it fits.
  const std::string text = r.text.substr(0, SP_LINE_MAX);
  (void)io_record_file_error(model, r.lineNumber, text.c_str());
}

int sp_pack_names(const std::vector<std::string> &names, char **text, int **offsets) {
  *text = nullptr;
  *offsets = nullptr;
  size_t len = 0;
  for (const std::string &n : names) len += n.size() + 1;
  if (mem_calloc_chars(text, static_cast<mem_count_t>(len) + 1, MEM_HERE) ||
      mem_calloc_ints(offsets, static_cast<mem_count_t>(names.size()) + 1, MEM_HERE)) {
    mem_free(text);
    mem_free(offsets);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  size_t at = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    (*offsets)[k] = static_cast<int>(at);
    std::memcpy(*text + at, names[k].c_str(), names[k].size() + 1);
    at += names[k].size() + 1;
  }
  return 0;
}

int sp_set_name_list(NameList *list, const std::vector<std::string> &names) {
  char *text = nullptr;
  int *ofs = nullptr;
  if (sp_pack_names(names, &text, &ofs)) return KXERR_NOT_ENOUGH_MEMORY;
  mem_free(&list->names);
  mem_free(&list->text);
  mem_free(&list->offsets);
  list->text = text;
  list->offsets = ofs;
  list->count = static_cast<int>(names.size());
  return 0;
}

int sp_install_stage_names(KXmodel m, const std::vector<std::string> &names) {
  char *pool = nullptr;
  int *ofs = nullptr;
  if (sp_pack_names(names, &pool, &ofs)) return KXERR_NOT_ENOUGH_MEMORY;
  mem_free(&m->pachStageNames);
  mem_free(&m->paiStageNameOfs);
  opt_release_name_table(&m->stageHash, &m->nStageHashBuilt);
  m->pachStageNames = pool;
  m->paiStageNameOfs = ofs;
  return 0;
}

int sp_row_index_by_name(KXmodel model, const std::string &name, int *index) {
  *index = -1;
  const int rc = KXgetConstraintIndex(model, name.c_str(), index);
  if (rc) return rc;
  return *index < 0 ? KXERR_ROW_TOKEN_NOT_FOUND : 0;
}

int sp_col_index_by_name(KXmodel model, const std::string &name, int *index) {
  *index = -1;
  const int rc = KXgetVariableIndex(model, name.c_str(), index);
  if (rc) return rc;
  return *index < 0 ? KXERR_COLUMN_TOKEN_NOT_FOUND : 0;
}

namespace {

// Sets a missing name of the model to a default ("RHS", "OBJ").  0 or 2001.
int default_name(char **field, const char *text) {
  if (*field && **field) return 0;
  mem_free(field);
  const size_t n = std::strlen(text);
  if (mem_calloc_chars(field, static_cast<mem_count_t>(n) + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(*field, text, n + 1);
  return 0;
}

int info_int(KXmodel m, int item) {
  int v = 0;
  return KXgetInfo(m, item, &v) == 0 ? v : 0;
}

// Quietens the model's LP print level for a read unless the stochastic print level asks
// for the reader's output, and puts it back afterwards.
struct QuietRead {
  KXmodel m;
  int saved = -1;
  explicit QuietRead(KXmodel model) : m(model) {
    if (KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &saved) != 0) saved = -1;
    const StocData *s = m->pStocData;
    if (saved >= 0 && (!s || s->opt.print_level < 10)) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  }
  ~QuietRead() {
    if (saved >= 0) (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, saved);
  }
};

std::string trimmed(const char *text) {
  std::string t(text ? text : "");
  const size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

// The names of rows (cols false) or columns without their blanks, into *out; false when
// two of them would then be the same (the names are kept as read).
bool trimmed_names(KXmodel m, bool cols, int count, int width, std::vector<std::string> *out) {
  std::vector<char> buf(static_cast<size_t>(width > 0 ? width : 0) + 256, '\0');
  out->assign(static_cast<size_t>(count), std::string());
  std::vector<std::string> sorted;
  for (int k = 0; k < count; ++k) {
    buf[0] = '\0';
    const int rc = cols ? KXgetVariableNamej(m, k, buf.data()) : KXgetConstraintNamei(m, k, buf.data());
    if (rc) return false;
    (*out)[static_cast<size_t>(k)] = trimmed(buf.data());
  }
  sorted = *out;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// A fixed-form core keeps every name as it stands in its 8-character field, blanks
// included ("RHS" in columns 5-7 is "RHS" and five blanks), while the time and stoch
// files name rows, columns and vectors by blank-free tokens: no line of theirs could
// name such a row, column or vector.  The names lose their leading and trailing blanks
// (the rows', or the columns', only when no two of them become the same).
int trim_fixed_form_names(KXmodel m) {
  int n = 0, rows = 0, cw = 0, rw = 0;
  int rc = KXgetDimensions(m, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &cw, &rw, nullptr);
  if (rc) return rc;
  std::vector<std::string> rn, cn;
  const bool rowsOk = trimmed_names(m, false, rows, rw, &rn), colsOk = trimmed_names(m, true, n, cw, &cn);
  std::vector<char *> rp, cp;
  for (std::string &t : rn) rp.push_back(&t[0]);
  for (std::string &t : cn) cp.push_back(&t[0]);
  const std::string obj = trimmed(m->pszObjName), rhs = trimmed(m->pszRhsName), rng = trimmed(m->pszRngName),
                    bnd = trimmed(m->pszBndName);
  return KXloadNameData(m, nullptr, m->pszObjName ? obj.c_str() : nullptr, m->pszRhsName ? rhs.c_str() : nullptr,
                        m->pszRngName ? rng.c_str() : nullptr, m->pszBndName ? bnd.c_str() : nullptr,
                        rowsOk && rows > 0 ? rp.data() : nullptr, colsOk && n > 0 ? cp.data() : nullptr, nullptr);
}

}  // namespace

int sp_read_core_mps(KXmodel model, const char *path, int type) {
  if (!model || !model->pStocData) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = model->pStocData;
  std::string expanded;
  char dir[255], file[255];
  if (!sp_expand_split_path(path, &expanded, dir, file)) return KXERR_UNABLE_TO_OPEN_CORE_FILE;
  QuietRead quiet(model);
  sp_log(s, 2, "\nReading core model in MPS format from %s\n", expanded.c_str());
  int rc = KXreadMPSFileFR(model, expanded.c_str(), type, 0, 0);
  if (rc == KXERR_ERROR_IN_MPS_FILE) return KXERR_CORE_MPS_ERROR;
  if (rc == KXERR_COULD_NOT_OPEN_FILE) return KXERR_UNABLE_TO_OPEN_CORE_FILE;
  if (rc) return rc;
  // Formats 0 and 2 are the free form, every other value the fixed form.
  if (type != 0 && type != 2) {
    rc = trim_fixed_form_names(model);
    if (rc) return rc;
  }
  if (!model->nSortedCols) {
    rc = mdl_sort_column_entries(model);
    if (rc) return rc;
  }
  std::memcpy(s->core_dir, dir, sizeof dir);
  std::memcpy(s->core_file, file, sizeof file);
  if (default_name(&model->pszRhsName, "RHS") || default_name(&model->pszObjName, "OBJ"))
    return KXERR_NOT_ENOUGH_MEMORY;
  const int rows = info_int(model, KX_IINFO_NUM_CONS), cols = info_int(model, KX_IINFO_NUM_VARS);
  sp_log(s, 2, "Core model has %d cons, %d vars, %d nzs and %d integers.\n", rows, cols,
         info_int(model, KX_IINFO_NUM_NONZ), cols - info_int(model, KX_IINFO_NUM_CONT));
  return 0;
}

int sp_read_core_mpi(KXmodel model, const char *path) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  std::string expanded;
  char dir[255], file[255];
  if (!sp_expand_split_path(path, &expanded, dir, file)) return KXERR_UNABLE_TO_OPEN_CORE_FILE;
  QuietRead quiet(model);
  int linearz = -1;
  if (KXgetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, &linearz) != 0) linearz = -1;
  (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, 1);
  (void)KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  if (model->pStocData) sp_log(model->pStocData, 2, "\nReading core model in MPI format from %s\n", expanded.c_str());
  int rc = KXreadMPIFile(model, expanded.c_str());
  if (linearz >= 0) (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, linearz);
  if (rc == KXERR_ERROR_IN_MPI_FILE) return KXERR_CORE_MPI_ERROR;
  if (rc == KXERR_COULD_NOT_OPEN_FILE) return KXERR_UNABLE_TO_OPEN_CORE_FILE;
  if (rc) return rc;
  StocData *s = model->pStocData;
  const InstructionList *il = model->nInstructLoaded ? model->pInstructList : nullptr;
  if (!s || !il || !il->pOccurrences || il->pOccurrences->nCount <= 0)
    return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  // The record keeps the core's path as given.
  std::string asGiven(path);
  const size_t cut = asGiven.find_last_of("/\\");
  const std::string d = cut == std::string::npos ? "" : asGiven.substr(0, cut);
  const std::string n = cut == std::string::npos ? asGiven : asGiven.substr(cut + 1);
  if (d.size() >= sizeof s->core_dir || n.size() >= sizeof s->core_file) return KXERR_UNABLE_TO_OPEN_CORE_FILE;
  std::memcpy(s->core_dir, d.c_str(), d.size() + 1);
  std::memcpy(s->core_file, n.c_str(), n.size() + 1);
  if (default_name(&model->pszRhsName, "RHS") || default_name(&model->pszObjName, "OBJ"))
    return KXERR_NOT_ENOUGH_MEMORY;
  const int cols = info_int(model, KX_IINFO_NUM_VARS);
  sp_log(s, 2, "Core model has %d cons, %d vars, %d lp nzs, %d+%d nlp nzs, %d spars and %d ints.\n",
         info_int(model, KX_IINFO_NUM_CONS), cols, info_int(model, KX_IINFO_NUM_NONZ),
         info_int(model, KX_IINFO_NUM_NLPOBJ_NONZ), info_int(model, KX_IINFO_NUM_NLP_NONZ),
         il->pOccurrences->nCount, cols - info_int(model, KX_IINFO_NUM_CONT));
  return 0;
}
