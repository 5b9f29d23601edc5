// Basis files written from the model's solution record: the basis matrix as a
// fixed-form MPS file, and the text file of one KX_BASTYPE_* token per column and row.
// (The binary basis file is read and written by the model interface itself.)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "driver/info/size.h"
#include "io/mps_format.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/util.h"

namespace {

const char *status_token(int status) {
  switch (status) {
    case KX_BASTYPE_ATLO: return "KX_BASTYPE_ATLO";
    case KX_BASTYPE_ATUP: return "KX_BASTYPE_ATUP";
    case KX_BASTYPE_FNUL: return "KX_BASTYPE_FNUL";
    case KX_BASTYPE_SBAS: return "KX_BASTYPE_SBAS";
    default: return status >= 0 ? "KX_BASTYPE_BAS " : "KX_BASTYPE_UNKN";
  }
}

bool has_basis(const LpNlpSolution *s) {
  return s && s->nBasisStatus != KX_STATUS_UNLOADED && s->panCstatus;
}

// Closes the stream of a file being written (every way out of a writer closes it, an
// exception from a name's text included), reporting a failed write.
int close_checked(UtilFile &out, int rc) {
  std::FILE *fp = out.release();
  const bool bad = std::fflush(fp) != 0 || std::ferror(fp);
  if (std::fclose(fp) != 0 || bad) return rc ? rc : KXERR_COULD_NOT_OPEN_FILE;
  return rc;
}

}  // namespace

namespace {

// The names of the basis-matrix file: the model's where the fixed form can carry them
// (as the MPS writer decides), else generated ones; a column is also not named like a
// slack column of a basic row, which would make one name come back in COLUMNS.
struct BasisMatrixNames {
  MpsWriteNames kinds;
  KXmodel m;
  char buf[MPS_NUMBER_TEXT];
  const char *row(int i) {
    if (kinds.rows) return mps_row_name(m, i, buf);
    std::snprintf(buf, sizeof buf, "R%07d", i);
    return buf;
  }
  const char *col(int j) {
    if (kinds.cols) return mps_col_name(m, j, buf);
    std::snprintf(buf, sizeof buf, "C%07d", j);
    return buf;
  }
};

void choose_names(KXmodel m, const LpNlpSolution *s, BasisMatrixNames *nm) {
  nm->m = m;
  nm->kinds = mps_write_names(m, false, false);
  if (!nm->kinds.cols || !has_basis(s) || (m->nCons > 0 && !s->panRstatus)) return;
  char slack[MPS_NUMBER_TEXT];
  for (int j = 0; j < m->nVars && nm->kinds.cols; ++j) {
    if (s->panCstatus[j] < 0) continue;
    const char *name = nm->col(j);
    int i = -1;
    char tail = 0;
    if (std::sscanf(name, "A%7d%c", &i, &tail) != 1 || i < 0 || i >= m->nCons) continue;
    std::snprintf(slack, sizeof slack, "A%07d", i);
    if (std::strcmp(slack, name) == 0 && s->panRstatus[i] >= 0) nm->kinds.cols = false;
  }
}

int write_basis_matrix(KXmodel m, const char *fileName) {
  const LpNlpSolution *s = m->pSolution;
  BasisMatrixNames nm;
  choose_names(m, s, &nm);
  int openRc = 0;
  UtilFile out(util_fopen(fileName, "w", &openRc));
  if (!out) return openRc;
  std::FILE *fp = out.get();
  char nb[3][MPS_NUMBER_TEXT], num[2][MPS_NUMBER_TEXT];
  const char *obj = nm.kinds.objective;
  auto row = [&](int slot, int i) {
    std::snprintf(nb[slot], sizeof nb[slot], "%s", nm.row(i));
    return nb[slot];
  };
  std::fprintf(fp, "NAME          %8s\n", nm.kinds.title);
  std::fputs("ROWS\n", fp);
  std::fprintf(fp, " N  %8s\n", obj);
  for (int i = 0; i < m->nCons; ++i) {
    const char t = m->pachConTypes[i];
    if (t != 'E' && t != 'G' && t != 'L' && t != 'R')
      return close_checked(out, KXERR_MODEL_DATA_INCONSISTENT);
    std::fprintf(fp, " E  %8s\n", row(0, i));
  }
  if (!has_basis(s) || (m->nCons > 0 && !s->panRstatus))
    return close_checked(out, KXERR_MODEL_DATA_INCONSISTENT);

  std::fputs("COLUMNS\n", fp);
  for (int j = 0; j < m->nVars; ++j) {
    if (s->panCstatus[j] < 0) continue;
    std::snprintf(nb[0], sizeof nb[0], "%s", nm.col(j));
    const char *name = nb[0];
    const int beg = m->paiAcols[j], len = m->panAcols[j];
    const double c = m->padC[j];
    if (c == 0.0 && len == 0) std::fprintf(fp, "    %8s\n", name);
    if (c != 0.0)
      std::fprintf(fp, "    %8s  %8s  %12s\n", name, obj, mps_format_fixed_number(c, num[0]));
    for (int p = 0; p < len; ++p) {
      const char *r1 = row(1, m->paiArows[beg + p]);
      const char *v1 = mps_format_fixed_number(m->padAcoef[beg + p], num[0]);
      if (p + 1 < len) {
        std::fprintf(fp, "    %8s  %8s  %12s   %8s  %12s\n", name, r1, v1,
                     row(2, m->paiArows[beg + p + 1]),
                     mps_format_fixed_number(m->padAcoef[beg + p + 1], num[1]));
        ++p;
      } else {
        std::fprintf(fp, "    %8s  %8s  %12s\n", name, r1, v1);
      }
    }
  }
  char slack[MPS_NUMBER_TEXT];
  for (int i = 0; i < m->nCons; ++i) {
    if (s->panRstatus[i] < 0) continue;
    std::snprintf(slack, sizeof slack, "A%07d", i);
    std::fprintf(fp, "    %8s  %8s  %12s\n", slack, row(1, i),
                 mps_format_fixed_number(1.0, num[0]));
  }
  std::fputs("RHS\n", fp);
  std::fputs("BOUNDS\n", fp);
  // Names keep the "%8s" of COLUMNS, so that each bound names the column it frees.
  for (int j = 0; j < m->nVars; ++j)
    if (s->panCstatus[j] >= 0) std::fprintf(fp, " FR BND1      %8s\n", nm.col(j));
  for (int i = 0; i < m->nCons; ++i)
    if (s->panRstatus[i] >= 0) {
      std::snprintf(slack, sizeof slack, "A%07d", i);
      std::fprintf(fp, " FR BND1      %8s\n", slack);
    }
  std::fputs("ENDATA\n", fp);
  return close_checked(out, 0);
}

}  // namespace

int mps_write_basis_matrix(KXmodel m, const char *fileName) {
  if (!m || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return write_basis_matrix(m, fileName);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

int write_basis_tokens(KXmodel m, const char *fileName) {
  const LpNlpSolution *s = m->pSolution;
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  int n = 0, rows = 0, qc = 0, conennz = 0, nlp = 0, nlpobj = 0, colText = 0, rowText = 0;
  if (KXgetDimensions(m, &n, &rows, nullptr, nullptr, &qc, &conennz, &nlp, &nlpobj, &colText,
                      &rowText, nullptr))
    return KXERR_INTERNAL_ERROR;
  int counts[3] = {0, 0, 0};
  if (opt_get_stats_info(m, KX_IINFO_NUM_CONT, &counts[0]) ||
      opt_get_stats_info(m, KX_IINFO_NUM_BIN, &counts[1]) ||
      opt_get_stats_info(m, KX_IINFO_NUM_INT, &counts[2]))
    return KXERR_INTERNAL_ERROR;
  if (qc > 0 || conennz > 0 || nlp > 0 || nlpobj > 0) return KXERR_INTERNAL_ERROR;
  if ((n > 0 && !s->panCstatus) || (rows > 0 && !s->panRstatus)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!fileName) return KXERR_ILLEGAL_NULL_POINTER;

  // Name of each column and row as written: its own, or the fallback text.  The name
  // getters copy a whole name: the buffer holds the longest, the size of all the
  // names' text of that kind.
  const std::size_t nameSize = static_cast<std::size_t>(std::max(colText, rowText)) + 32;
  auto col_name = [m, nameSize](int j) {
    std::string name(nameSize, '\0');
    if (KXgetVariableNamej(m, j, &name[0]) || name[0] == '\0') {
      char buf[32];
      std::snprintf(buf, sizeof buf, "  C%-7d", j + 1);
      return std::string(buf);
    }
    return std::string(name.c_str());
  };
  auto row_name = [m, nameSize](int i) {
    std::string name(nameSize, '\0');
    if (KXgetConstraintNamei(m, i, &name[0]) || name[0] == '\0') {
      char buf[32];
      std::snprintf(buf, sizeof buf, "R%-7d", i + 2);
      return std::string(buf);
    }
    return std::string(name.c_str());
  };
  std::size_t longest = 8;
  std::string buf(nameSize, '\0');
  for (int j = 0; j < n; ++j)
    if (!KXgetVariableNamej(m, j, &buf[0])) longest = std::max(longest, std::strlen(buf.c_str()));
  for (int i = 0; i < rows; ++i)
    if (!KXgetConstraintNamei(m, i, &buf[0])) longest = std::max(longest, std::strlen(buf.c_str()));
  const int width = static_cast<int>(longest) + 5;

  int openRc = 0;
  UtilFile out(util_fopen(fileName, "w", &openRc));
  if (!out) return openRc;
  std::FILE *fp = out.get();
  for (int j = 0; j < n; ++j)
    std::fprintf(fp, "  %-*s    %22s\n", width, col_name(j).c_str(), status_token(s->panCstatus[j]));
  for (int i = 0; i < rows; ++i)
    std::fprintf(fp, "  %-*s    %22s\n", width, row_name(i).c_str(), status_token(s->panRstatus[i]));
  return close_checked(out, 0);
}

}  // namespace

int io_write_basis_file(KXmodel m, const char *fileName) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return write_basis_tokens(m, fileName);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
