// Internals of the two line-oriented text readers (the KAVOR format and the LP format).
//
// Both readers share one driver, the token routines below and the model-building
// routines of text_build.cpp.  Nothing is written into the model while a text is read:
// rows, columns, bounds and names are collected in the TextReadContext, and only a text
// read to its end without a fault is turned into the model's arrays and handed to the
// model in one exchange.  A failed read therefore leaves the model as it was.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "io/mps_read.h"
#include "kavor.h"

// A line holds at most this many characters before its line feed.
constexpr int TEXT_LINE_MAX = 1024;
// The format's infinity.
constexpr double TEXT_INFINITY = 1e30;

// Name-start characters besides letters, and name delimiters, of the two formats.
extern const char KMF_NAME_GOODCHARS[];
extern const char LPF_NAME_GOODCHARS[];
extern const char KMF_NAME_DELIMS[];
extern const char LPF_NAME_DELIMS[];

struct TextModelArrays;

// Working record of one read.
struct TextReadContext {
  TextReadContext() = default;
  ~TextReadContext();
  TextReadContext(const TextReadContext &) = delete;
  TextReadContext &operator=(const TextReadContext &) = delete;

  KXmodel model = nullptr;
  MpsNameTable cols;  // column names -> indices

  // Rows, row-wise: row 0 is the objective, constraint i is row i + 1.
  std::vector<int> rowStart{0};
  std::vector<int> entryCol;
  std::vector<double> entryValue;
  std::vector<double> rhs;
  std::vector<char> rowType;
  std::vector<std::string> rowName;
  bool objectiveClosed = false;
  int sense = KX_MIN;
  double objConst = 0.0;

  // Columns, one entry per column created so far.
  std::vector<double> lower, upper;
  std::vector<char> colType;

  // Terms of the objective or row being read, and the merge positions (per column the
  // position of its term in `terms`, -1 when it has none).
  std::vector<std::pair<int, double>> terms;
  std::vector<int> termPos;

  // Model name taken from a title line.
  bool hasTitle = false;
  std::string title;

  // Set between the hand-over to the model and its confirmation.
  TextModelArrays *previous = nullptr;

  int columnCount() const { return cols.count(); }
  int constraintCount() const { return static_cast<int>(rowType.size()); }
};

// ---- Model building ----------------------------------------------------------------

// Appends the collected terms as a constraint of type 'L', 'G' or 'E'.  0 or 2001.
int kxi_addRow(TextReadContext &ctx, char type, double rhs, const std::string &name);
// Stores the collected terms as the objective with the sense.  0 or 2001.
int kxi_closeObjective(TextReadContext &ctx, int sense);
// kind 0 lower bound, 1 upper bound, 3 upper = value and lower = -value, 4 both.
// 2014 for an unknown column, 2015 for an unknown kind.
int kxi_setBound(TextReadContext &ctx, int col, double value, int kind);
// 2014 for an unknown column.
int kxi_setVarType(TextReadContext &ctx, int col, char type);
// Adds a term (column, coefficient) to the objective or row being read.  0 or 2001.
int kxi_addTerm(TextReadContext &ctx, int col, double value);
// Turns what was read into the model's arrays and hands them to the model, keeping
// its previous contents.  0, 2003 (two rows of the same name) or 2001; on failure the
// model is unchanged.
int kxi_finishModel(TextReadContext &ctx);
// Gives the model back its previous contents.
void kxi_rollbackModel(TextReadContext &ctx);
// Confirms the hand-over.
void kxi_acceptModel(TextReadContext &ctx);

// ---- Lines and tokens -----------------------------------------------------------------

bool kxi_isBlank(char c);
bool kxi_isValue(char c);
bool kxi_isRelation(char c);
bool kxi_isLetter(char c);
// Whether c begins a name, with the format's set of extra name-start characters.
bool kxi_isColname(char c, const char *goodChars);

// Next line of the text at *pos (total length `length`) without its line feed, in
// `line`.  Returns 1 for a line, 0 at the end of the text, -1 for a line longer than
// TEXT_LINE_MAX characters.  *pos moves past the line and its line feed.
int kxi_getStreamLine(const char *text, std::size_t length, std::size_t *pos, std::string &line);

// Whether the keyword (lower case, bracketed optional parts) stands at *p; on a match
// *p moves past it.
bool kxi_matchKeyword(const char **p, const char *keyword);

// Reads a number at *p (the character there passes kxi_isValue) and skips one blank
// after it.  *finite is cleared for a number outside the double range.
double kxi_readValue(const char **p, bool *finite);

// Reads a bound value written with digits at *p (the character there passes
// kxi_isValue).  False for a lone sign or period, which kxi_readValue reads as 1 with
// its sign, and for a number outside the double range.
bool kxi_readDigitsValue(const char **p, double *value);

// Reads a name up to the first delimiter.  With create set, an unknown name becomes a
// new column.  Returns the index, -1 for an unknown name without create, -2001 when
// memory runs out.  One blank after the name is skipped.
int kxi_readColname(TextReadContext &ctx, const char **p, bool create, const char *delims,
                    std::string *name);

// Label reader: the last word before the first `delim` of the text at *p (words are
// separated by spaces).  Returns true with the label and *p past the delimiter; what
// stands before the label on the line is not read.  False without a label (when only
// spaces precede a delimiter *p moves past it).
bool kxi_readRowLabel(const char **p, std::string &label, char delim);

// Normalisation: blank compaction and sign folding into `out`.  With compact cleared
// the text is copied unchanged (after leading blanks).  A blank is kept only before a
// letter or a character of compactSet (the format's name-start characters); numbers
// separated only by blanks run together into one.  Returns true.
bool kxi_normalise(const char *in, std::string &out, bool compact, const char *compactSet);

// Infinity words of the LP format: a sign and "inf[inity]" in any case.  The test looks
// at the sign and the letters "inf" only.  The reader gives the sign times 1e30 and
// moves past the word when the end of the line, a blank or a relation follows it, else
// past the sign only (the letters are then read again as the next item).
bool kxi_isInfinity(const char *p);
double kxi_readInfinity(const char **p);

// Relation at *p: 'L', 'G' or 'E'; *p moves past it and one following blank.
char kxi_readRelation(const char **p);

// Printing of the readers' messages on standard output.
struct TextPrinter {
  int level = 0;
  // Set once a message was written.  The messages begin with a line feed and end
  // without one; the read ends the last line, so the caller's next output starts on a
  // line of its own.
  mutable bool printed = false;
  void print(const char *fmt, ...) const __attribute__((format(printf, 2, 3)));
};

// The shared read driver.  `body` reads the lines of one format.
struct TextFormat;
int kxi_readText(KXmodel model, int mode, const char *source, std::size_t length,
                 const TextFormat &format);

// One format: its line handler and its messages.
struct TextLineState;
struct TextFormat {
  const char *name;        // "KAVOR" or "LP"
  const char *shortName;   // "KMF" or "LP" (stream too short)
  char comment;            // comment character
  // Handles one line (after the comment is cut and leading blanks skipped).  Returns
  // 0 or an error code.
  int (*handleLine)(TextReadContext &ctx, TextLineState &st, const char *line);
  // Called at the end of the text; 0 or an error code.
  int (*finish)(TextReadContext &ctx, TextLineState &st);
};

// State of a read that survives line ends.
struct TextLineState {
  TextPrinter out;
  int lineNo = 0;
  int state = 1;
  bool endSeen = false;
  // Objective and row tokens
  double coef = 1.0;
  bool pending = true;
  bool pendingDigits = false;  // the pending coefficient was written with digits
  char relation = 0;           // held relation ('L', 'G', 'E') or 0
  bool labelHeld = false;
  std::string label;
};

// Reads the label standing before `delim` at *p (see kxi_readRowLabel).  With keep set
// a label read is held for the current row (a later label of the same row replaces
// it); without it the label is dropped.
void kxi_takeRowLabel(TextLineState &st, const char **p, char delim, bool keep);

// Row and objective tokens shared by the two formats.
int kxi_objectiveTokens(TextReadContext &ctx, TextLineState &st, const char *p,
                        const char *goodChars, const char *delims);
// A right-hand side is a number written with digits; with infinityWords set (the LP
// format) it may also be an infinity word.
int kxi_rowTokens(TextReadContext &ctx, TextLineState &st, const char *p, const char *goodChars,
                  const char *delims, bool infinityWords);
// Resets the coefficient state for the next row.
void kxi_resetRow(TextLineState &st);
// Closes the objective (a number left without a name becomes the objective constant).
int kxi_endObjective(TextReadContext &ctx, TextLineState &st);
// Drops a row in progress whose right-hand side was never read (the rows ended at a
// keyword line or at the end of the text): its terms and label go, the columns its
// names created stay.
void kxi_dropOpenRow(TextReadContext &ctx, TextLineState &st);
