// Report templates of KXgetFormattedInfo: the template row, the built-in templates,
// the check of a row's formats and the formatter that writes the header and values
// lines.
//
// Template files come from outside the library, so their formats never reach the
// C formatting functions unchecked: a format must hold exactly one conversion that
// fits the kind of its value (d i u o x for ints, f e g a for doubles, s for texts),
// with flags, width and precision the conversion defines and no length modifier, and
// its conversion must be its first lowercase letter (the header line prints the label
// through the same format with that letter replaced by s).  A template whose lines
// could grow beyond KX_FORMATTED_INFO_BUFLEN - 1 characters is refused as well.
#pragma once

#include <cstddef>

#include "kavor.h"

constexpr int kFmtNameLen = 60;
constexpr int kFmtLabelLen = 255;
constexpr int kFmtFormatLen = 12;
constexpr int kFmtSqlFormatLen = 13;

struct FormattedInfo {
  int id;
  char name[kFmtNameLen];
  char label[kFmtLabelLen];
  char format[kFmtFormatLen];
  char sqlFormat[kFmtSqlFormatLen];
};

// Rows of a template read from a file: one per InfoName record, the last one always
// left empty to end the template.
constexpr int kFmtFileRows = 173;

// Widest field and largest precision a template format may ask for.
constexpr int kFmtMaxWidth = 255;

enum FmtKind { FMT_INT = 0, FMT_DOUBLE, FMT_TEXT };

// One checked format: the position of its conversion and what it asks for.
struct FormatSpec {
  int convStart;     // offset of the conversion's '%'
  int convEnd;       // offset just after the conversion character
  bool leftAlign;    // '-' flag
  bool alternate;    // '#' flag
  int width;         // -1 when none
  int precision;     // -1 when none
  char conversion;
  int literalLen;    // characters the text around the conversion prints
};

// Checks a format for values of the kind; fills spec and returns true when it may be
// handed to the formatting functions with one argument of that kind.
bool fmt_check(const char *format, FmtKind kind, FormatSpec *spec);

// Longest text the format prints for a value of its kind; a text value is at most
// maxText characters long.
int fmt_max_length(const FormatSpec &spec, int maxText);

// The label format of a checked format: its text with the conversion replaced by one
// for a text of the same alignment, width and precision.  Returns false when out
// (outSize bytes) is too small.
bool fmt_label_format(const char *format, const FormatSpec &spec, char *out,
                      std::size_t outSize);

// The built-in template of an index (0 to 9, 11, 13 to 15); null for other indexes.
const FormattedInfo *fmt_builtin_template(int index);

// Formats the rows (ended by a row with an empty name, at most maxRows rows) into the
// two lines.  0 or the status of the last value read; 2010 for a null model or rows;
// 2025 when a printed row's format fails the check or the lines could be too long
// (both outputs are then untouched).  A null output is left alone.
int fmt_format_template(KXmodel model, const FormattedInfo *rows, int maxRows, char *header,
                        char *values);

// The listing of model parameters (template index 10): names into the header line and
// values into the values line, separated by ", ".  0 or the status of the last value
// read; 2010 for a null model.
int fmt_param_listing(KXmodel model, char *header, char *values);
