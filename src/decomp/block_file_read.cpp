// Reading a block and time structure file into a model's block structure; the period
// names become the model's stage names.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "decomp/block.h"
#include "io/file_error.h"
#include "io/token_names.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "runtime/util.h"
#include "stoch/line_reader.h"
#include "stoch/smps_io.h"
#include "runtime/c_locale.h"

namespace {

// Without a log relay the text is dropped.
void log_text(KXmodel m, const char *text) {
  if (m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}
void log_text(KXmodel m, const std::string &text) { log_text(m, text.c_str()); }

bool is_key(const std::string &f, const char *key) { return f == key; }
// These words are tested before a line is read as an entry, so a period, row or column of such a
// name cannot stand in the first field of its line.
bool is_keyword(const std::string &f) {
  return f == "PERIODS" || f == "ROWS" || f == "COLS" || f == "COLUMNS" || f == "SPARS" || f == "SVARS" ||
         f == "ENDATA";
}

// The index of a generated name (the letter, then the index with at least 7 digits, as
// the writer formats it) below `count`, or -1.
int generated_index(const std::string &name, char letter, int count) {
  // One letter and 7 to 10 digits. Ten digits hold any int index, and v, a long long, cannot
  // overflow on them.
  if (name.size() < 8 || name.size() > 11 || name[0] != letter) return -1;
  long long v = 0;
  for (size_t p = 1; p < name.size(); ++p) {
    if (name[p] < '0' || name[p] > '9') return -1;
    v = 10 * v + (name[p] - '0');
  }
  // Besides the range test, this keeps v small enough for the cast to int below.
  if (v >= count) return -1;
  char text[16];
  std::snprintf(text, sizeof text, "%c%07d", letter, static_cast<int>(v));
  // Formatting the index again refuses spare leading zeros: R0000012 gives 12, but R00000012 also
  // reads as 12, formats as R0000012, differs and gives -1.
  return name == text ? static_cast<int>(v) : -1;
}

// Row and column lookups by name.  A model that holds no names of that kind was
// written under generated names, which stand for the rows and columns themselves.
// 0, 2302 for a name the model does not have, 2001 when the name table could not be
// made (the name may well be there).
int row_index(KXmodel m, const std::string &name, int *i) {
  // Running out of memory is passed on by itself, so that callers do not take it for a name the
  // model lacks.
  const int rc = io_row_of_token(m, name.c_str(), i);
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) *i = generated_index(name, 'R', m->nCons);
  else if (rc) *i = -1;
  return *i >= 0 ? 0 : KXERR_TIME_FILE_ERROR;
}
int column_index(KXmodel m, const std::string &name, int *j) {
  const int rc = io_column_of_token(m, name.c_str(), j);
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) *j = generated_index(name, 'C', m->nVars);
  else if (rc) *j = -1;
  return *j >= 0 ? 0 : KXERR_TIME_FILE_ERROR;
}

// Goes over the file twice: a scan counts the entries and tells the form, then a state machine
// reads the sections. In the explicit form each row and column line names its period; in the other
// a period line names the column and row where the period starts. The reader belongs to the
// caller, which needs its last line after a failure.
int read_file(KXmodel m, const char *fileName, SpLineReader *rd) {
  int type = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_DECOMPOSITION_TYPE, &type);
  log_text(m, std::string("\nReading block/time structure from ") + fileName + "\n");
  io_clear_file_error(m);
  int openRc = 0;
  UtilFile f(util_fopen(fileName, "r", &openRc));
  if (!f) return openRc == KXERR_NOT_ENOUGH_MEMORY ? openRc : KXERR_UNABLE_TO_OPEN_TIME_FILE;
  int rc = sp_reader_open(rd, f.get(), 262145);
  if (rc) return rc;
  SpTimeScan scan;
  rc = sp_time_scan(rd, &scan);
  if (rc) return rc;
  const int n = m->nVars, mr = m->nCons;
  // A section lists all rows or columns, or none. For a model of 5 rows, 3 row entries are an
  // error, while 0 pass and leave each row in block 0, as rowBlock starts.
  if ((scan.rowEntries && scan.rowEntries != mr) || (scan.colEntries && scan.colEntries != n))
    return KXERR_TIME_FILE_ERROR;
  if (scan.periodLines == 0) return KXERR_INVALID_TIME_STAGE_NUMBER;
  // Stage names of an earlier read, successful or not, are not replaced.
  if (m->pachStageNames || m->paiStageNameOfs) return KXERR_INTERNAL_ERROR;
  const bool explicitForm = scan.explicitForm;
  std::vector<std::string> periods;
  std::unordered_map<std::string, int> periodIndex;
  std::vector<int> firstRow, firstCol, rowBlock(static_cast<size_t>(mr), 0), colBlock(static_cast<size_t>(n), 0);
  if (!explicitForm) {
    // One place more than there are periods, for the end marker set by sentinels.
    firstRow.assign(static_cast<size_t>(scan.periodLines) + 1, 0);
    firstCol.assign(static_cast<size_t>(scan.periodLines) + 1, 0);
  }
  enum { kBefore, kPeriods, kRows, kCols, kAfterSpars } state = kBefore;
  bool closed = false;
  std::string fld[3];
  int nf = 0;
  // Puts the model's sizes behind the last start, so that period b runs from firstRow[b] up to but
  // not including firstRow[b + 1]. Starts 0 and 3 in a model of 5 rows become 0, 3, 5: rows 0 to
  // 2, then 3 and 4. It has to run after the last period line, as it cuts the arrays to the
  // periods read.
  auto sentinels = [&]() {
    firstRow.resize(periods.size() + 1);
    firstCol.resize(periods.size() + 1);
    firstRow[periods.size()] = mr;
    firstCol[periods.size()] = n;
  };
  // Only an ENDATA line that the current state accepts ends the loop normally. Straight after the
  // row entries it is an error; the column section has to come in between.
  while (!closed) {
    rc = sp_next_data_line(rd);
    if (rc) return rc;
    if (!rd->line) return KXERR_TIME_FILE_ERROR;  // end of file before the read closed
    sp_split_fields3(rd->line, fld, &nf);
    const std::string &k = fld[0];
    switch (state) {
      case kBefore:
        // Lines ahead of PERIODS, such as a heading, are passed over unread.
        if (is_key(k, "PERIODS")) state = kPeriods;
        break;
      case kAfterSpars:
        return KXERR_TIME_FILE_ERROR;
      case kPeriods:
        if (is_keyword(k)) {
          if (!explicitForm) {
            if (is_key(k, "ENDATA")) {
              sentinels();
              closed = true;
            } else if (is_key(k, "SPARS") || is_key(k, "SVARS")) {
              sentinels();
              state = kAfterSpars;
            } else {
              return KXERR_TIME_FILE_ERROR;
            }
          } else if (is_key(k, "ROWS")) {
            state = kRows;
          } else if (is_key(k, "COLUMNS") || is_key(k, "COLS")) {
            state = kCols;
          } else {
            return KXERR_TIME_FILE_ERROR;
          }
          break;
        }
        {
          // The period's name is the first field in the explicit form, and the third, after column
          // and row, in the other.
          const std::string &name = explicitForm ? fld[0] : fld[2];
          if (!explicitForm) {
            int j = -1, i = -1;
            if (nf < 3) return KXERR_TIME_FILE_ERROR;
            rc = column_index(m, fld[0], &j);
            if (rc) return rc;
            rc = row_index(m, fld[1], &i);
            if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
            if (rc) {
              // The objective is no row of the model, so a period that starts at its name starts
              // at row 0.
              if (!m->pszObjName || fld[1] != m->pszObjName) return KXERR_TIME_FILE_ERROR;
              i = 0;
            }
            // Keeps the two writes below inside the arrays, which were sized by the scan, and the
            // last place free for the end marker.
            if (periods.size() >= firstRow.size() - 1) return KXERR_TIME_FILE_ERROR;
            firstCol[periods.size()] = j;
            firstRow[periods.size()] = i;
          }
          // A period's block number is its place in the file. A repeated name would make the
          // lookups by name ambiguous, so it is refused.
          if (name.empty() || periodIndex.count(name)) return KXERR_TIME_FILE_ERROR;
          periodIndex.emplace(name, static_cast<int>(periods.size()));
          periods.push_back(name);
        }
        break;
      case kRows:
        if (is_key(k, "COLUMNS") || is_key(k, "COLS")) {
          state = kCols;
        } else if (is_keyword(k)) {
          return KXERR_TIME_FILE_ERROR;
        } else {
          int i = -1;
          rc = row_index(m, k, &i);
          if (rc) return rc;
          if (i >= mr) return KXERR_TIME_FILE_ERROR;
          const auto it = periodIndex.find(fld[1]);
          if (it == periodIndex.end()) return KXERR_INTERNAL_ERROR;
          // A row listed twice keeps the period of its later line.
          rowBlock[static_cast<size_t>(i)] = it->second;
        }
        break;
      case kCols:
        if (is_key(k, "ROWS")) {
          // Row and column sections may alternate, as each can lead back to the other.
          state = kRows;
        } else if (is_key(k, "ENDATA")) {
          closed = true;
        } else if (is_keyword(k)) {
          return KXERR_TIME_FILE_ERROR;
        } else {
          int j = -1;
          rc = column_index(m, k, &j);
          if (rc) return rc;
          if (j >= n) return KXERR_TIME_FILE_ERROR;
          const auto it = periodIndex.find(fld[1]);
          if (it == periodIndex.end()) return KXERR_TIME_FILE_ERROR;
          colBlock[static_cast<size_t>(j)] = it->second;
        }
        break;
    }
  }
  const int nb = static_cast<int>(periods.size());
  if (nb < 1) return KXERR_INVALID_TIME_STAGE_NUMBER;
  if (!explicitForm) {
    for (int b = 0; b < nb; ++b) {
      for (int i = firstRow[b]; i < firstRow[b + 1] && i < mr; ++i) rowBlock[static_cast<size_t>(i)] = b;
      for (int j = firstCol[b]; j < firstCol[b + 1] && j < n; ++j) colBlock[static_cast<size_t>(j)] = b;
    }
  }
  // The names go in before the block structure is loaded, so a failure of the loader has to take
  // them out again below.
  rc = sp_install_stage_names(m, periods);
  if (rc) return rc;
  m->nStages = static_cast<int>(periods.size());
  char text[96];
  std::snprintf(text, sizeof text, "\nModel contains %d explicit blocks.", nb);
  log_text(m, text);
  // The loader refuses null arrays; a model without rows or columns has empty ones.
  int none = 0;
  // The explicit form hands over one block number for each row and column, the other the nb + 1
  // starts with their end markers.
  rc = explicitForm ? KXloadBlockStructure(m, nb, rowBlock.empty() ? &none : rowBlock.data(),
                                           colBlock.empty() ? &none : colBlock.data(), type)
                    : KXloadTemporalBlockStructure(m, nb, firstRow.data(), firstCol.data(), type);
  if (rc) {
    // The names of a read that failed are not kept.
    mem_free(&m->pachStageNames);
    // Both name pointers count: a later read of this model is refused at the start while either is
    // set.
    mem_free(&m->paiStageNameOfs);
    m->nStages = 0;
  }
  return rc;
}

}  // namespace

KXAPI int KXreadBlockStructure(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  // Declared outside the try block so that the line number and text of the failing line are still
  // there after an exception.
  SpLineReader rd;
  int rc = 0;
  try {
    rc = read_file(pModel, pszFname, &rd);
  } catch (const std::bad_alloc &) {
    // The strings, vectors and map of the read may throw; here that becomes an error code, as in
    // the other failures.
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  // A file that did not open has no line to record.
  if (rc && rc != KXERR_UNABLE_TO_OPEN_TIME_FILE) {
    (void)io_record_file_error(pModel, rd.lineNumber, rd.text.c_str());
    log_text(pModel, "\nFailed to read time/block structure.");
  }
  return rc;
}
