// MPS reader: KXreadMPSFile and KXreadMPSFileFR.
//
// The file is read twice.  The first pass counts rows, columns, names and the other
// items so that the name tables get a fitting size; the second pass runs the section
// state machine (mps_read_sections.cpp) over every line.  When ENDATA is reached the
// collected data becomes the model's (mps_read_complete.cpp).  Any fault of the file
// gives 2003, and the model keeps the number and the text of the line at which reading
// stopped for KXgetFileError; the model data itself is left as it was.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "driver/info/model_stats.h"
#include "io/file_error.h"
#include "io/mps_read.h"
#include "model/model.h"
#include "runtime/errors.h"
#include "runtime/util.h"
#include "env/options/lp_options.h"
#include "runtime/guard.h"

namespace {

constexpr int kProgressLines = 5000;

double elapsed_seconds(const MpsReader &r) {
  return tim_centiseconds(tim_diff(tim_now(), r.start)) / 100.0;
}

bool is_marker(const MpsLine &l) {
  const char *const *f = l.field;
  if (!f[2] || std::strcmp(f[2], "'MARKER'") != 0) return false;
  return !f[0] || std::strcmp(f[0], "S1") == 0 || std::strcmp(f[0], "S2") == 0;
}

// Splits the current line for the given section; false for an invalid free-form
// token count.  Lines that hold only a free-form comment come back with no fields.
bool split(MpsReader &r, int section) {
  if (r.fixedForm) return mps_split_fixed(r.line);
  return mps_split_free(r.line, section);
}

bool empty_free_line(const MpsReader &r) {
  return !r.fixedForm && !r.line.header && r.line.tokens == 0;
}

// Section that a header keyword opens, for the first pass; -1 for ENDATA, -2 for an
// unknown keyword.
int counted_section(const MpsLine &l) {
  if (mps_keyword_is(l, "NAME")) return MPS_AFTER_NAME;
  if (mps_keyword_is(l, "OBJSENSE")) return MPS_OBJSENSE;
  if (mps_keyword_is(l, "ROWS")) return MPS_ROWS;
  if (mps_keyword_is(l, "COLUMNS")) return MPS_COLUMNS;
  if (mps_keyword_is(l, "RHS")) return MPS_RHS;
  if (mps_keyword_is(l, "RANGES")) return MPS_RANGES;
  if (mps_keyword_is(l, "BOUNDS")) return MPS_BOUNDS;
  if (mps_keyword_is(l, "QSECTION") || mps_keyword_is(l, "QMATRIX") ||
      mps_keyword_is(l, "QUADS") || mps_keyword_is(l, "QUADOBJ"))
    return MPS_QUADRATIC;
  if (mps_keyword_is(l, "CSECTION")) return MPS_CONE;
  if (mps_keyword_is(l, "ENDATA")) return -1;
  return -2;
}

int second_pass(MpsReader &r, MpsLineSource &src) {
  for (;;) {
    const int got = src.next(r.line);
    if (got < 0) return KXERR_COULD_NOT_OPEN_FILE;
    if (got == 0) {
      r.log(5, "\nMPS Reader: Unexpected end of file. ENDATA section missing.");
      return MPS_FILE_FAULT;
    }
    r.linesHandled = src.line_number();
    if (mps_line_is_skipped(r.line)) continue;
    // A zero byte cannot be part of a name; in the free form every character counts,
    // so a line longer than the line record must end in blanks.
    if (r.line.hasNul || (!r.fixedForm && r.line.longNonBlank)) return MPS_FILE_FAULT;
    if (!split(r, r.state)) return MPS_FILE_FAULT;
    if (empty_free_line(r)) continue;
    if (r.printLevel >= 10) {
      r.log(10, "\nline%07lld:", src.line_number());
      const MpsLine &l = r.line;
      if (l.header) {
        r.log(10, "%s ", l.keyword);
        for (int k = 0; k < l.nArgs; ++k) r.log(10, "%s ", l.args[k]);
      } else {
        for (const char *f : l.field)
          if (f) r.log(10, "%s ", f);
      }
      std::fflush(stdout);
    }
    int rc = mps_handle_line(r);
    if (rc) return rc;
    if (r.state == MPS_ENDATA) return mps_complete_model(r);
    if (r.printLevel >= 6 && src.line_number() % kProgressLines == 0)
      r.log(6, "\nMPS Reader: processed %8u lines (state %u) in %.2f secs",
            static_cast<unsigned>(src.line_number()), static_cast<unsigned>(r.state),
            elapsed_seconds(r));
  }
}

// Name tables, then the second pass up to the model's completion.
int read_body(MpsReader &r, MpsLineSource &src) {
  auto expect = [](std::uint64_t n) {
    return static_cast<std::uint32_t>(n > 0xFFFFFFF0u ? 0xFFFFFFF0u : n);
  };
  int rc = r.dropped.create(10);
  if (!rc) rc = r.rows.create(expect(r.counts.rows));
  if (!rc) rc = r.cols.create(expect(r.counts.columns));
  if (!rc) rc = r.cones.create(expect(r.counts.cones));
  if (rc) return rc;
  r.log(5, "\nMPS Reader: Initial pass completed in %.2f secs.", elapsed_seconds(r));
  r.log(5, "\nMPS Reader: Found %u rows, %u columns, %u nonzs",
        static_cast<unsigned>(r.counts.rows), static_cast<unsigned>(r.counts.columns),
        static_cast<unsigned>(r.counts.nonzeros));
  if (r.counts.cones)
    r.log(5, "\nMPS Reader: Found %u cones, %u cone nonzs", static_cast<unsigned>(r.counts.cones),
          static_cast<unsigned>(r.counts.coneMembers));
  if (r.counts.sets)
    r.log(5, "\nMPS Reader: Found %u sets, %u set nonzs", static_cast<unsigned>(r.counts.sets),
          static_cast<unsigned>(r.counts.setMembers));
  r.log(5, "\nMPS Reader:");
  r.secondPass = true;
  return second_pass(r, src);
}

int run_reports(KXmodel model) {
  int rc = opt_report_lp_stats(model);
  if (!rc) rc = opt_report_integer_stats(model);
  if (!rc) rc = opt_report_qc_stats(model);
  if (!rc) rc = opt_report_sets_stats(model);
  if (!rc) rc = opt_report_semicont_stats(model);
  return rc;
}

int read_mps(KXmodel model, const char *fileName, int format, int objOrdinal, int keepFree) {
  if (!model || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  if (model->nCons > 0 || model->nVars > 0) return KXERR_MODEL_ALREADY_LOADED;

  MpsReader r;
  r.model = model;
  r.start = tim_now();
  r.fixedForm = !(format == 0 || format == 2);
  r.binaryDefault = format == 2 || format == 3;
  r.objOrdinal = objOrdinal;
  r.keepFreeRows = keepFree != 0;
  r.printLevel = model->pLpOptions ? model->pLpOptions->nPrintLevel : 0;
  if (model->pEnv) r.infinity = model->pEnv->infinity;
  io_record_model_path(model, fileName);
  io_clear_file_error(model);

  int openRc = 0;
  std::FILE *fp = util_fopen(fileName, "rb", &openRc);
  if (!fp) return openRc;
  MpsLineSource src(fp);
  int rc = 0;
  try {
    rc = src.init() ? 0 : KXERR_NOT_ENOUGH_MEMORY;
    if (!rc) rc = mps_first_pass(r, src);
    if (!rc && !src.rewind()) rc = KXERR_COULD_NOT_OPEN_FILE;
    if (!rc) rc = read_body(r, src);
    // An ordinal that names no N row of the file would load a zero objective.
    if (!rc && !r.hasObj && r.objOrdinal != 0) rc = MPS_FILE_FAULT;
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc && r.previous) mps_rollback_model(r);

  if (r.secondPass)
    r.log(5, "\nMPS Reader: processed %8u lines (state %u) in %.2f secs",
          static_cast<unsigned>(r.linesHandled), static_cast<unsigned>(r.state),
          elapsed_seconds(r));
  if (rc == MPS_FILE_FAULT) {
    // Without memory for the text the line number is still kept.
    io_record_file_error(
        model, static_cast<int>(src.line_number() > 0x7FFFFFFF ? 0x7FFFFFFF : src.line_number()),
        r.line.text);
    r.log(5, "\nMPS Reader: Last line processed: %s", r.line.text);
  }
  if (rc) {
    char message[ERR_MESSAGE_MAX] = {0};
    KXgetErrorMessage(model->pEnv, rc, message);
    r.log(1, "\nMPS Reader: %s", message);
  }
  r.log(5, "\nMPS Reader:");
  std::fclose(fp);
  if (rc) return rc;

  r.log(5, "\nMPS Reader: Completed successfully... (%.2f secs)\n", elapsed_seconds(r));
  rc = run_reports(model);
  if (rc) {
    mps_rollback_model(r);
    return rc;
  }
  mps_accept_model(r);
  return 0;
}

}  // namespace

void MpsReader::log(int level, const char *fmt, ...) {
  if (!model || !model->pfLogRelay || printLevel < level) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  model->pfLogRelay(model, buf, model->pvLogData);
}

int mps_first_pass(MpsReader &r, MpsLineSource &src) {
  int section = MPS_EXPECT_NAME;
  bool setOpen = false;
  bool haveColumn = false;
  std::string previous;
  for (;;) {
    const int got = src.next(r.line);
    if (got < 0) return KXERR_COULD_NOT_OPEN_FILE;
    if (got == 0) return 0;
    if (mps_line_is_skipped(r.line) || r.line.hasNul) continue;
    if (!split(r, section) || empty_free_line(r)) continue;
    const MpsLine &l = r.line;
    if (l.header) {
      const int s = counted_section(l);
      if (s == -1) return 0;
      if (s == MPS_CONE) ++r.counts.cones;
      if (s >= 0) section = s;
      continue;
    }
    MpsCounts &c = r.counts;
    switch (section) {
      case MPS_ROWS: ++c.rows; break;
      case MPS_COLUMNS:
        if (is_marker(l)) {
          const char *word = l.field[4];
          if (word && std::strcmp(word, "'SOSORG'") == 0) {
            ++c.sets;
            setOpen = true;
          } else if (word && std::strcmp(word, "'SOSEND'") == 0) {
            if (!setOpen) return MPS_FILE_FAULT;
            setOpen = false;
          }
        } else if (l.field[1]) {
          if (!haveColumn || previous != l.field[1]) {
            ++c.columns;
            if (setOpen) ++c.setMembers;
            previous = l.field[1];
            haveColumn = true;
          }
          c.nonzeros += l.field[4] ? 2 : 1;
        }
        break;
      case MPS_QUADRATIC: ++c.terms; break;
      case MPS_CONE: ++c.coneMembers; break;
      default: break;
    }
  }
}

static int read_mps_file_fr(KXmodel pModel, const char *pszFname, int nFormat, int nObjOrdinal,
                            int nKeepFreeRows) {
  try {
    return read_mps(pModel, pszFname, nFormat, nObjOrdinal, nKeepFreeRows);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

KXAPI int KXreadMPSFileFR(KXmodel pModel, const char *pszFname, int nFormat, int nObjOrdinal,
                          int nKeepFreeRows) {
  return run_model_change(pModel, [&] {
    return read_mps_file_fr(pModel, pszFname, nFormat, nObjOrdinal, nKeepFreeRows);
  });
}

KXAPI int KXreadMPSFile(KXmodel pModel, const char *pszFname, int nFormat) {
  return run_model_change(pModel, [&] { return read_mps_file_fr(pModel, pszFname, nFormat, 0, 0); });
}
