// The time file of an SMPS or SMPI set: its first pass and its reader, which give the
// stochastic structure its stages (period names, and the stage of every row and column
// of the core) and collect the stages and core values of the stochastic parameters.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/info/model_stats.h"
#include "io/file_error.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/timestamp.h"
#include "runtime/util.h"
#include "stoch/line_reader.h"
#include "stoch/smps_io.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

// Reads a time file in two passes over one SpLineReader and turns it into stages.
// sp_read_time_file opens the file and calls TimeReader::run, which first has sp_time_scan count
// the entries, so that wrong totals are refused before names are looked up. read_lines then walks
// the sections and gathers periods, begins or stages in the reader's own vectors, while parameter
// lines go straight to the caller's SpTimeSpars. Only finish writes the stages to the structure
// and the model, after its own checks, so the calls must keep this order.
bool starts(const char *line, const char *key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

}  // namespace

int sp_time_scan(SpLineReader *r, SpTimeScan *out) {
  *out = SpTimeScan();
  enum { kNone, kPeriods, kRows, kCols, kSpars, kEnd } section = kNone;
  int rc = 0;
  std::string f[3];
  int n = 0;
  for (;;) {
    rc = sp_next_data_line(r);
    if (rc || !r->line) break;
    const char *line = r->line;
    // Only headers that start in column 1 are seen here.
    if (line[0] != ' ' && line[0] != '\t') {
      if (starts(line, "ROWS")) section = kRows;
      else if (starts(line, "COLS") || starts(line, "COLUMNS")) section = kCols;
      else if (starts(line, "PERIODS")) section = kPeriods;
      else if (starts(line, "SP") || starts(line, "SV")) section = kSpars;
      else if (starts(line, "ENDATA")) section = kEnd;
    }
    // Headers are split like other lines. "ROWS" alone gives n = 1, so the n >= 2 tests below
    // leave it out of the entry counts.
    sp_split_fields3(line, f, &n);
    switch (section) {
      case kPeriods:
        if (f[0] == "PERIODS") {
          if (n >= 2 && f[1].compare(0, 8, "EXPLICIT") == 0) out->explicitForm = true;
        } else {
          ++out->periodLines;
        }
        break;
      case kRows:
      case kCols:
        if (!out->explicitForm) {
          // The inner break leaves only the switch; the test of rc after the switch ends the loop.
          rc = KXERR_TIME_FILE_ERROR;
          break;
        }
        if (n >= 2) ++(section == kRows ? out->rowEntries : out->colEntries);
        break;
      case kSpars:
        if (n >= 2) ++out->sparLines;
        break;
      default:
        break;
    }
    if (rc) break;
  }
  // After a refused file the reader stays where it stopped, for the error report.
  if (rc != KXERR_TIME_FILE_ERROR) sp_reader_rewind(r);
  return rc;
}

namespace {

// Compares the whole first field, unlike the prefix test of the scan: a period called "ROWSET" is
// a name here, not a header.
bool is_header(const std::string &k) {
  return k == "PERIODS" || k == "ROWS" || k == "COLS" || k == "COLUMNS" || k == "SPARS" || k == "SVARS" ||
         k == "ENDATA";
}

// The reading proper, after the file was opened; st receives the stages.
class TimeReader {
 public:
  TimeReader(StocData *s, SpLineReader *r, SpTimeSpars *spars) : s_(s), m_(s->model), r_(r), spars_(spars) {}

  // The counts of the first pass are held against the model before anything is stored. A count of
  // 0 passes, since the implicit form has no ROWS or COLUMNS entries; for the explicit form
  // finish() catches the missing stages.
  int run() {
    SpTimeScan scan;
    int rc = sp_time_scan(r_, &scan);
    if (rc) return rc;
    if (scan.rowEntries > 0 && scan.rowEntries != m_->nCons) return KXERR_TIME_FILE_ERROR;
    if (scan.colEntries > 0 && scan.colEntries != m_->nVars) return KXERR_TIME_FILE_ERROR;
    if (scan.periodLines == 0) return KXERR_INVALID_TIME_STAGE_NUMBER;
    explicit_ = scan.explicitForm;
    const int nspar = spar_count();
    // Parameters must be present on both sides or on neither: a model with parameters needs
    // entries in the file, and a model without them accepts none.
    if (nspar > 0 && scan.sparLines == 0) return KXERR_TIME_FILE_PARAMETER_NOT_FOUND;
    if (scan.sparLines > 0 && nspar == 0) return KXERR_STOCHASTIC_PARAMETER_NOT_EXPECTED_IN_TIME_FILE;
    if (spars_) {
      // Sized by the model's parameter count before the second pass, because spar_line stores by
      // parameter index and checks that index against this size.
      spars_->stage.assign(static_cast<size_t>(nspar), 0);
      spars_->value.assign(static_cast<size_t>(nspar), 0.0);
      spars_->lines = 0;
    }
    rc = read_lines();
    if (rc) return rc;
    // A caller that passed no SpTimeSpars cannot read a file for a model with parameters, as their
    // stages and values would have nowhere to go.
    if (nspar > 0 && (!spars_ || spars_->lines != nspar)) return KXERR_PARAMETER_NUMBER_CORE_TIME_NOT_MATCH;
    return finish();
  }

 private:
  // Gives 0 for a model without a loaded instruction list, so that run() then expects no parameter
  // lines.
  int spar_count() const {
    const InstructionList *il = m_->nInstructLoaded ? m_->pInstructList : nullptr;
    if (!il || !il->pOccurrences) return 0;
    return il->pOccurrences->nCount > 0 ? il->pOccurrences->nCount : 0;
  }

  int period_of(const std::string &name) const {
    const auto it = periodIndex_.find(name);
    return it == periodIndex_.end() ? -1 : it->second;
  }

  // A period's stage is its position in the file, counted from 0: the third name gets stage 2.
  // Names must be unique because ROWS, COLUMNS and parameter lines find their stage by name alone.
  int add_period(const std::string &name) {
    if (name.empty() || periodIndex_.count(name)) return KXERR_TIME_FILE_ERROR;
    periodIndex_.emplace(name, static_cast<int>(periods_.size()));
    periods_.push_back(name);
    return 0;
  }

  // A state machine over the sections. The implicit form goes from PERIODS to ENDATA, with a
  // parameter section between them if there is one; the explicit form needs ROWS or COLUMNS after
  // PERIODS. Success is returned only at an ENDATA line, and whether each row and column got a
  // stage is left to finish().
  int read_lines() {
    enum { kTitle, kPeriods, kRows, kCols, kSpars } state = kTitle;
    std::string f[3];
    int n = 0;
    for (;;) {
      int rc = sp_next_data_line(r_);
      if (rc) return rc;
      if (!r_->line) return KXERR_TIME_FILE_ERROR;  // the end before ENDATA
      sp_split_fields3(r_->line, f, &n);
      const std::string &k = f[0];
      switch (state) {
        case kTitle:
          // Lines before PERIODS can only give the title, which is their second field; if several
          // have one, the last counts.
          if (k == "PERIODS") state = kPeriods;
          else if (n >= 2) title_ = f[1];
          break;
        case kPeriods:
          if (is_header(k) && k != "PERIODS") {
            if (explicit_) {
              if (k == "ROWS") state = kRows;
              else if (k == "COLUMNS" || k == "COLS") state = kCols;
              else return KXERR_TIME_FILE_ERROR;
              // The stage vector must have its full size before the first entry, since stage_line
              // refuses an index beyond the vector's size.
              seen(state == kRows);
            } else if (k == "ENDATA") {
              return 0;
            } else if (k == "SPARS" || k == "SVARS") {
              state = kSpars;
            } else {
              return KXERR_TIME_FILE_ERROR;
            }
            break;
          }
          // An explicit period line gives just a name in its first field; an implicit one carries
          // the name in its third, after a column and a row.
          rc = explicit_ ? add_period(k) : implicit_period(f, n);
          if (rc) return rc;
          break;
        case kRows:
          if (k == "COLUMNS" || k == "COLS") {
            state = kCols;
            seen(false);
          } else if (k == "SPARS" || k == "SVARS") {
            state = kSpars;
          } else if (k == "ENDATA") {
            return KXERR_TIME_FILE_ERROR;
          } else {
            rc = stage_line(f, n, true);
            if (rc) return rc;
          }
          break;
        case kCols:
          if (k == "SPARS" || k == "SVARS") {
            state = kSpars;
          } else if (k == "ROWS") {
            state = kRows;
            seen(true);
          } else if (k == "ENDATA") {
            return 0;
          } else {
            rc = stage_line(f, n, false);
            if (rc) return rc;
          }
          break;
        case kSpars:
          if (k == "ENDATA") return 0;
          rc = spar_line(f, n);
          if (rc) return rc;
          break;
      }
    }
  }

  // A period line of the implicit form: first column, first row, period name.
  int implicit_period(const std::string f[3], int n) {
    int j = -1, i = -1;
    if (n < 3) return KXERR_TIME_FILE_ERROR;
    // A name table that could not be made is no unknown name.
    int rc = KXgetVariableIndex(m_, f[0].c_str(), &j);
    if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
    if (rc != 0 || j < 0) return KXERR_TIME_FILE_ERROR;
    // The objective is not among the constraints, so its name would not be found by the lookup
    // below. A period that begins with it begins at constraint 0.
    if (m_->pszObjName && f[1] == m_->pszObjName) {
      i = 0;
    } else {
      rc = KXgetConstraintIndex(m_, f[1].c_str(), &i);
      if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
      if (rc != 0 || i < 0) return KXERR_TIME_FILE_ERROR;
    }
    // Both begins are pushed together with the name, so entry k of rowBeg_, colBeg_ and periods_
    // belongs to the same stage.
    colBeg_.push_back(j);
    rowBeg_.push_back(i);
    return add_period(f[2]);
  }

  // Fills the vector with -1, meaning no stage yet. A second header of the same section finds it
  // filled and keeps the stages already read.
  void seen(bool rows) {
    std::vector<int> &v = rows ? rowStage_ : colStage_;
    if (v.empty()) v.assign(static_cast<size_t>(rows ? m_->nCons : m_->nVars), -1);
  }

  // A ROWS or COLUMNS line: the element's stage.  A row or column listed twice would
  // leave another without a stage, although the counts agree.
  int stage_line(const std::string f[3], int n, bool row) {
    int idx = -1;
    const int rc = row ? KXgetConstraintIndex(m_, f[0].c_str(), &idx) : KXgetVariableIndex(m_, f[0].c_str(), &idx);
    std::vector<int> &v = row ? rowStage_ : colStage_;
    if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
    if (rc || idx < 0 || idx >= static_cast<int>(v.size())) return KXERR_TIME_FILE_ERROR;
    const int p = n >= 2 ? period_of(f[1]) : -1;
    if (p < 0) return row ? KXERR_INTERNAL_ERROR : KXERR_TIME_FILE_ERROR;
    if (v[static_cast<size_t>(idx)] >= 0) return KXERR_TIME_FILE_ERROR;
    v[static_cast<size_t>(idx)] = p;
    return 0;
  }

  int spar_line(const std::string f[3], int n) {
    // The parameter table is set up only after this file; the names the core file gave
    // are already loaded.
    int k = -1;
    const NameList &names = s_->spar_names;
    if (!names.text || !names.offsets || names.count <= 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    // The names lie in one text block, and offsets[i] tells where name i begins. The search stops
    // at the first match.
    for (int i = 0; i < names.count && k < 0; ++i)
      if (f[0] == names.text + names.offsets[i]) k = i;
    if (k < 0) return KXERR_STOC_FILE_PARAMETER_NOT_FOUND;
    const int p = n >= 2 ? period_of(f[1]) : -1;
    if (p < 0) return KXERR_TIME_FILE_ERROR;
    // The core value is required: a line without it is not a parameter's line.
    if (n < 3) return KXERR_TIME_FILE_ERROR;
    char *end = nullptr;
    // The whole field must be used up: "1.5" leaves *end at the terminator, while "1.5x" stops at
    // the x and is refused.
    const double v = std::strtod(f[2].c_str(), &end);
    // Only a finite decimal number is a core value ("nan", "inf" and 1e400 are not).
    if (end == f[2].c_str() || *end || !std::isfinite(v)) return KXERR_TIME_FILE_ERROR;
    if (!spars_ || k < 0 || k >= static_cast<int>(spars_->stage.size())) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
    spars_->stage[static_cast<size_t>(k)] = p;
    spars_->value[static_cast<size_t>(k)] = v;
    // Counted here so that run() can compare the lines read with the model's parameter count.
    ++spars_->lines;
    return 0;
  }

  // Step 8: the stages into the structure and the model.
  int finish() {
    // All checks on periods, rows and columns come before the first change to the structure, so a
    // file refused by them leaves the stages of an earlier load in place.
    StocStruct *st = &s_->stoc;
    const int ns = static_cast<int>(periods_.size());
    const int m = m_->nCons, n = m_->nVars;
    std::vector<int> rows(static_cast<size_t>(ns), 0), cols(static_cast<size_t>(ns), 0);
    if (!explicit_) {
      // The totals close the last period, so that sizes are differences of neighbours. With 5 rows
      // and begins 0 and 2, the list becomes 0, 2, 5 and the periods get 2 and 3 rows.
      rowBeg_.push_back(m);
      colBeg_.push_back(n);
      for (int k = 0; k < ns; ++k) {
        rows[static_cast<size_t>(k)] = rowBeg_[static_cast<size_t>(k) + 1] - rowBeg_[static_cast<size_t>(k)];
        cols[static_cast<size_t>(k)] = colBeg_[static_cast<size_t>(k) + 1] - colBeg_[static_cast<size_t>(k)];
        // Each period needs at least one row and one column. This also forces the begins to rise,
        // so periods listed out of order are refused.
        if (rows[static_cast<size_t>(k)] < 1 || cols[static_cast<size_t>(k)] < 1) return KXERR_INVALID_TEMPORAL_ORDER;
      }
    } else {
      // An empty vector means that the section's header never came.
      if (rowStage_.empty() || colStage_.empty()) return KXERR_TIME_FILE_ERROR;
      // A -1 left over is a row that no line listed; the columns are tested the same way below.
      for (int st_ : rowStage_)
        if (st_ < 0) return KXERR_TIME_FILE_ERROR;
      for (int st_ : colStage_)
        if (st_ < 0) return KXERR_TIME_FILE_ERROR;
    }
    int rc = spc_set_num_stages(st, ns);
    if (rc) return rc;
    if (explicit_) {
      rc = spc_set_row_stages(st, m, rowStage_.data());
      if (!rc) rc = spc_set_col_stages(st, n, colStage_.data());
      if (rc) return rc;
    } else {
      // Arrays of an earlier load are released before new ones are made. The begin arrays take ns
      // + 1 entries, so stage k covers the indices from beg[k] up to, but not including, beg[k +
      // 1].
      mem_free(&st->stage_row_beg);
      mem_free(&st->stage_col_beg);
      mem_free(&st->stage_nrows);
      mem_free(&st->stage_ncols);
      if (sp_calloc(&st->stage_row_beg, ns + 1) || sp_calloc(&st->stage_col_beg, ns + 1) ||
          sp_calloc(&st->stage_nrows, ns) || sp_calloc(&st->stage_ncols, ns))
        return KXERR_NOT_ENOUGH_MEMORY;
      for (int k = 0; k <= ns; ++k) {
        st->stage_row_beg[k] = rowBeg_[static_cast<size_t>(k)];
        st->stage_col_beg[k] = colBeg_[static_cast<size_t>(k)];
      }
      for (int k = 0; k < ns; ++k) {
        st->stage_nrows[k] = rows[static_cast<size_t>(k)];
        st->stage_ncols[k] = cols[static_cast<size_t>(k)];
      }
    }
    rc = sp_install_stage_names(m_, periods_);
    if (rc) return rc;
    // Set only once the structure and the stage names have been accepted.
    m_->nStages = ns;
    // The old title goes even if this file has none, so it cannot be written out later with the
    // new stages.
    mem_free(&s_->time_prob_name);
    if (!title_.empty()) {
      if (sp_calloc(&s_->time_prob_name, static_cast<long long>(title_.size()) + 1)) return KXERR_NOT_ENOUGH_MEMORY;
      std::memcpy(s_->time_prob_name, title_.c_str(), title_.size() + 1);
    }
    sp_log(s_, 1, "Core model contains %d explicit stages.\n", ns);
    return 0;
  }

  // These pointers are borrowed: the class frees none of them, and they must outlive it.
  StocData *s_;
  KXmodel m_;
  SpLineReader *r_;
  SpTimeSpars *spars_;
  bool explicit_ = false;
  std::string title_;
  std::vector<std::string> periods_;
  // Maps a name to its position in periods_, which is its stage; add_period keeps the two in step.
  std::unordered_map<std::string, int> periodIndex_;
  // The begins serve the implicit form and the stage vectors the explicit one; the other pair
  // stays empty.
  std::vector<int> rowBeg_, colBeg_, rowStage_, colStage_;
};

}  // namespace

int sp_read_time_file(StocData *s, const char *path, SpTimeSpars *spars) {
  if (!s || !s->model) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel m = s->model;
  std::string expanded;
  io_clear_file_error(m);
  // A path whose parts do not fit the record's fields is not opened.
  if (!sp_expand_split_path(path, &expanded, s->time_dir, s->time_file)) return KXERR_UNABLE_TO_OPEN_TIME_FILE;
  sp_log(s, 1, "\nReading time structure from %s\n", expanded.c_str());
  int openRc = 0;
  UtilFile f(util_fopen(expanded.c_str(), "r", &openRc));
  // Running out of memory is reported as such; any other failure to open becomes the one code for
  // the time file.
  if (!f) return openRc == KXERR_NOT_ENOUGH_MEMORY ? openRc : KXERR_UNABLE_TO_OPEN_TIME_FILE;
  SpLineReader r;
  int rc = sp_reader_open(&r, f.get(), SP_READ_AHEAD);
  // Returns without a line error, as no line has been read yet.
  if (rc) return rc;
  r.overlongCode = KXERR_TIME_FILE_ERROR;
  // The reader's strings, vectors and map may throw; the exception becomes a return code here.
  try {
    TimeReader reader(s, &r, spars);
    rc = reader.run();
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    // Uses the reader's present position, which is why the scan does not rewind after refusing a
    // file.
    sp_record_line_error(m, r);
    return rc;
  }
  // After a good read the result is the code of this call, made when the stages are already in
  // place.
  return opt_stats_allowed(m);
}
