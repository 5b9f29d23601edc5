// KXgetFormattedInfo: a header line and a values line laid out by a report template
// (built in, the parameter listing, or read from a template file).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/info/names.h"
#include "runtime/c_locale.h"
#include "env/formatted_info.h"
#include "runtime/mem.h"
#include "runtime/util.h"

namespace {

constexpr int kTextMax = 255;   // longest text an information item writes
constexpr int kLineMax = KX_FORMATTED_INFO_BUFLEN - 1;

enum RowKind { ROW_NONE, ROW_DINFO, ROW_IINFO, ROW_SINFO, ROW_DPARAM, ROW_IPARAM };

// A fixed-size field as a terminated text.
template <std::size_t N>
void field_text(const char (&field)[N], char (&out)[N + 1]) {
  const std::size_t n = strnlen(field, N);
  std::memcpy(out, field, n);
  out[n] = '\0';
}

RowKind kind_of(const char *name) {
  if (std::strstr(name, "DINFO")) return ROW_DINFO;
  if (std::strstr(name, "IINFO")) return ROW_IINFO;
  if (std::strstr(name, "SINFO")) return ROW_SINFO;
  if (std::strstr(name, "DPARAM")) return ROW_DPARAM;
  if (std::strstr(name, "IPARAM")) return ROW_IPARAM;
  return ROW_NONE;
}

FmtKind value_kind(RowKind k) {
  switch (k) {
    case ROW_DINFO:
    case ROW_DPARAM: return FMT_DOUBLE;
    case ROW_SINFO: return FMT_TEXT;
    default: return FMT_INT;
  }
}

// One row ready to print: identifier, kind and its checked formats.
struct Prepared {
  int id;
  RowKind kind;
  char format[kFmtFormatLen + 1];
  char sqlFormat[kFmtSqlFormatLen + 1];
  char labelFormat[kFmtFormatLen + 16];
  char label[kFmtLabelLen + 1];
  FormatSpec spec;
};

// A line that never grows beyond kLineMax characters; all-zero is the empty line.
struct Line {
  char text[KX_FORMATTED_INFO_BUFLEN];
  int len;
  void append(const char *s, int n) {
    if (n <= 0) return;
    if (n > kLineMax - len) n = kLineMax - len;
    std::memcpy(text + len, s, static_cast<std::size_t>(n));
    len += n;
    text[len] = '\0';
  }
};

// Prints one value through a checked format into the line.
template <typename T>
void print_value(Line *line, const char *format, T v) {
  char buf[1024];
  const int n = std::snprintf(buf, sizeof(buf), format, v);
  if (n > 0) line->append(buf, std::min(n, static_cast<int>(sizeof(buf)) - 1));
}

void print_int(Line *line, const char *format, const FormatSpec &spec, int v) {
  if (spec.conversion == 'd' || spec.conversion == 'i')
    print_value(line, format, v);
  else
    print_value(line, format, static_cast<unsigned>(v));
}

void print_double(Line *line, const char *format, double v) { print_value(line, format, v); }
void print_text(Line *line, const char *format, const char *v) { print_value(line, format, v); }

// Checks a row and adds its longest texts to the two bounds; false for a bad format.
bool prepare_row(const FormattedInfo &row, Prepared *p, long *headerMax, long *valuesMax) {
  char name[kFmtNameLen + 1];
  field_text(row.name, name);
  p->id = row.id;
  opt_info_name_lookup(name, &p->id);
  p->kind = kind_of(name);
  if (p->kind == ROW_NONE) return true;
  field_text(row.format, p->format);
  field_text(row.sqlFormat, p->sqlFormat);
  field_text(row.label, p->label);
  const FmtKind vk = value_kind(p->kind);
  if (!fmt_check(p->format, vk, &p->spec)) return false;
  if (!fmt_label_format(p->format, p->spec, p->labelFormat, sizeof(p->labelFormat))) return false;
  int longest = fmt_max_length(p->spec, kTextMax);
  if (p->kind == ROW_SINFO && p->sqlFormat[0]) {
    FormatSpec sql;
    if (!fmt_check(p->sqlFormat, FMT_TEXT, &sql)) return false;
    const int sqlMax = fmt_max_length(sql, kTextMax);
    if (sqlMax > longest) longest = sqlMax;
  }
  FormatSpec labelSpec;
  if (!fmt_check(p->labelFormat, FMT_TEXT, &labelSpec)) return false;
  *valuesMax += longest;
  // The label is part of the template, so its own length bounds the header text.
  *headerMax += fmt_max_length(labelSpec, static_cast<int>(std::strlen(p->label)));
  return true;
}

// The format of a text row whose value could not be read: the row's format with its
// last 'd' (or, without one, its last 'e') turned into 's', printing one blank.
void print_missing_text(Line *line, const Prepared &p) {
  char f[kFmtFormatLen + 1];
  std::memcpy(f, p.format, sizeof(f));
  char *at = std::strrchr(f, 'd');
  if (!at) at = std::strrchr(f, 'e');
  if (at) *at = 's';
  FormatSpec spec;
  if (fmt_check(f, FMT_TEXT, &spec))
    print_text(line, f, " ");
  else
    print_text(line, p.labelFormat, " ");
}

// Reads and prints one row; returns the status of its read.
int print_row(KXmodel model, const Prepared &p, Line *header, Line *values) {
  int status = 0;
  switch (p.kind) {
    case ROW_DINFO:
    case ROW_DPARAM: {
      double v = -1.0;
      if (p.kind == ROW_DINFO) {
        // Room for whatever the item writes.
        alignas(double) char buf[kTextMax + 1];
        std::memcpy(buf, &v, sizeof(v));
        status = KXgetInfo(model, p.id, buf);
        std::memcpy(&v, buf, sizeof(v));
      } else {
        status = KXgetModelDouParameter(model, p.id, &v);
      }
      print_double(values, p.format, v);
      break;
    }
    case ROW_IINFO:
    case ROW_IPARAM: {
      int v = -1;
      if (p.kind == ROW_IINFO) {
        alignas(double) char buf[kTextMax + 1];
        std::memcpy(buf, &v, sizeof(v));
        status = KXgetInfo(model, p.id, buf);
        std::memcpy(&v, buf, sizeof(v));
      } else {
        status = KXgetModelIntParameter(model, p.id, &v);
      }
      print_int(values, p.format, p.spec, v);
      break;
    }
    case ROW_SINFO: {
      alignas(double) char text[kTextMax + 1];
      std::memset(text, 0, sizeof(text));
      status = KXgetInfo(model, p.id, text);
      text[kTextMax] = '\0';
      if (status == 0) {
        int sql = 0;
        const bool asSql =
            KXgetModelIntParameter(model, KX_IPARAM_FMT_ISSQL, &sql) == 0 && sql == 1;
        if (!asSql)
          print_text(values, p.format, text);
        else if (p.sqlFormat[0])
          print_text(values, p.sqlFormat, text);
      } else {
        print_missing_text(values, p);
      }
      break;
    }
    default: return 0;
  }
  print_text(header, p.labelFormat, p.label);
  return status;
}

void copy_out(char *out, const Line &line) {
  if (out) std::memcpy(out, line.text, static_cast<std::size_t>(line.len) + 1);
}

// Reads a template file into rows (kFmtFileRows of them, zeroed).  0, 2015 for a
// line of more than three tokens, 2025 for more lines than the rows can hold.
int read_template(std::FILE *f, FormattedInfo *rows) {
  char line[256];
  int r = 0;
  while (std::fgets(line, sizeof(line), f)) {
    if (r >= kFmtFileRows - 1) return KXERR_ERROR_IN_INPUT;
    FormattedInfo &row = rows[r++];
    char *save = nullptr;
    const char *delim = " \t,;\r\n";
    char *tok[4] = {nullptr, nullptr, nullptr, nullptr};
    int n = 0;
    for (char *t = util_strtok_r(line, delim, &save); t; t = util_strtok_r(nullptr, delim, &save)) {
      if (n == 3) return KXERR_INTERNAL_ERROR;
      tok[n++] = t;
    }
    if (tok[0]) std::snprintf(row.label, sizeof(row.label), "%s", tok[0]);
    if (tok[1]) std::snprintf(row.format, sizeof(row.format), "%s", tok[1]);
    if (tok[2]) std::snprintf(row.name, sizeof(row.name), "%s", tok[2]);
  }
  return 0;
}

int format_builtin(KXmodel model, int index, char *header, char *values) {
  if (static_cast<unsigned>(index) > 15u) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (index == 10) return fmt_param_listing(model, header, values);
  const FormattedInfo *rows = fmt_builtin_template(index);
  int n = 0;
  while (rows[n].name[0]) ++n;
  return fmt_format_template(model, rows, n + 1, header, values);
}

}  // namespace

int fmt_format_template(KXmodel model, const FormattedInfo *rows, int maxRows, char *header,
                        char *values) {
  if (!model || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  int n = 0;
  while (n < maxRows && rows[n].name[0]) ++n;

  char *rawRows = nullptr;
  if (n > 0 && mem_calloc_chars(&rawRows, static_cast<mem_count_t>(n) * sizeof(Prepared),
                                MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  Prepared *prepared = reinterpret_cast<Prepared *>(rawRows);
  long headerMax = 0;
  long valuesMax = 0;
  for (int i = 0; i < n; ++i) {
    if (!prepare_row(rows[i], &prepared[i], &headerMax, &valuesMax)) {
      mem_free(&prepared);
      return KXERR_ERROR_IN_INPUT;
    }
  }
  if (headerMax > kLineMax || valuesMax > kLineMax) {
    mem_free(&prepared);
    return KXERR_ERROR_IN_INPUT;
  }

  char *rawLines = nullptr;
  if (mem_calloc_chars(&rawLines, 2 * sizeof(Line), MEM_HERE) != 0) {
    mem_free(&prepared);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  Line *lines = reinterpret_cast<Line *>(rawLines);
  Line &head = lines[0];
  Line &vals = lines[1];
  int status = 0;
  {
    // The values line is one record of a comma-separated table or an SQL statement.
    CLocaleScope cLocale;
    for (int i = 0; i < n; ++i) {
      if (prepared[i].kind == ROW_NONE) continue;
      status = print_row(model, prepared[i], &head, &vals);
    }
  }
  copy_out(header, head);
  copy_out(values, vals);
  mem_free(&lines);
  mem_free(&prepared);
  return status;
}

KXAPI int KXgetFormattedInfo(KXmodel pModel, const char *pszFname, char *pachHeader,
                             char *pachValues, int nIndex) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pszFname) return format_builtin(pModel, nIndex, pachHeader, pachValues);

  int openRc = 0;
  UtilFile f(util_fopen(pszFname, "r", &openRc));
  if (!f) return openRc;
  // Rows that cannot be had end the call: a built-in template in place of the caller's
  // would be another report under a result of success.
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, kFmtFileRows * sizeof(FormattedInfo), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  FormattedInfo *rows = reinterpret_cast<FormattedInfo *>(raw);
  int rc = read_template(f.get(), rows);
  f.reset();
  if (rc == 0) rc = fmt_format_template(pModel, rows, kFmtFileRows, pachHeader, pachValues);
  mem_free(&rows);
  return rc;
}
