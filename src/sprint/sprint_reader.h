// Streaming reader of the restricted free-form MPS files that the file-based LP method
// solves.  The file is walked forward through one chunk of about 100 bytes at a time
// (completed to the end of its last line), so a pass over a file of any length needs a
// few hundred bytes of buffer besides the data it extracts.  The reader is its own
// component: it shares only the section names of the format with the library's MPS
// reader.
//
// Lines end with a newline.  Leading spaces are skipped; a line whose first other byte
// is '*', a newline or a carriage return is a comment or empty line.  A field is a run
// of bytes 33 to 127; fields after the first are found by skipping spaces only, so any
// other byte (a tab, a carriage return) ends the line's field list.  Names and numbers
// have at most 29 characters and data lines at most 99 (the line end not counted);
// longer ones, numbers that are not numbers and names of rows that the ROWS section
// does not define are syntax errors of their section, reported with the zero-based
// number of the offending line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "io/name_hash.h"
#include "kavor.h"

// Longest name or number, and longest data line (without its line end).
constexpr int SPRINT_FIELD_MAX = 29;
constexpr int SPRINT_LINE_MAX = 99;
// Bytes read per chunk before its last line is completed.
constexpr int SPRINT_CHUNK_BYTES = 100;
// Largest line fields looked at: one more than any section allows.
constexpr int SPRINT_MAX_FIELDS = 6;

constexpr double SPRINT_INF = 1e30;

struct SprintReader {
  std::FILE *stream;  // the MPS file, opened for reading; closed by the owner
  char *chunk;        // the current chunk, ending at a line end
  int length;         // bytes in the chunk
  int position;       // next unread byte
  std::int64_t lines; // lines consumed since the start of the file
  int eof;            // set once the stream has been read to its end
};

// One line of the chunk split into fields (pointers into the chunk, not terminated).
struct SprintLine {
  int comment;                           // comment or empty line
  int count;                             // fields found, at most SPRINT_MAX_FIELDS + 1
  const char *field[SPRINT_MAX_FIELDS];  // the first SPRINT_MAX_FIELDS fields
  int size[SPRINT_MAX_FIELDS];
  int tooLong;                           // a field or the line is beyond the limits
  int bytes;                             // bytes of the line with its newline
};

// Creates a reader on an open stream and reads its first chunk; null when memory runs
// out or the first read fails (*rc receives the code).
SprintReader *sprint_reader_open(std::FILE *stream, int *rc);
// Frees the chunk and the record (not the stream); null is accepted.
void sprint_reader_free(SprintReader *reader);
// Replaces the chunk by the next one: 0, or 2597 once the file has been read.
int sprint_refill(SprintReader *reader);
// Splits the line at the reader's position (refilling first when the chunk is used
// up): 0 or 2597.  The line stays unread until sprint_consume.
int sprint_peek_line(SprintReader *reader, SprintLine *line);
// Moves past the line that the last peek split and counts it.
void sprint_consume(SprintReader *reader, const SprintLine &line);
// Like sprint_peek_line, after moving past comment and blank lines.
int sprint_peek_data_line(SprintReader *reader, SprintLine *line);
// Skips every line up to and including the first whose first field is `tag`: 0, or
// 2597 when the file ends first.
int sprint_skip_past(SprintReader *reader, const char *tag);

// Field helpers: equality with a keyword, a copy into a buffer of SPRINT_FIELD_MAX + 1
// bytes, and the value of a number field (0, or -1 when the field is no number).
bool sprint_field_is(const SprintLine &line, int k, const char *keyword);
void sprint_field_copy(const SprintLine &line, int k, char *buffer);
int sprint_field_number(const SprintLine &line, int k, double *value);
// Index of the row named by field k in the row-name table, or -1.
int sprint_field_row(NameHash *rows, const SprintLine &line, int k);

// Sends one progress line to the model's log function, when one is set.
void sprint_print(KXmodel model, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The file's section tags in order: ROWS, COLUMNS, a first field beginning with RHS,
// ENDATA.  0, 2002 (the file cannot be opened) or 2577 to 2580.
int sprint_check_tags(KXmodel log, const char *path);

// ROWS section, from the start of the file: the objective row's name (empty when the
// file has none), the row count, every row's name (owned copies, freed with
// sprint_free_names) and type character, and the number of 'E' rows.
int sprint_read_rows(SprintReader *reader, char *objName, int *rowCount, char ***rowNames,
                     char **rowTypes, int *eqCount, std::int64_t *errorLine);
void sprint_free_names(char ***names, int count);

// Counting scan of the COLUMNS section, after its tag line, up to and including the
// RHS line: columns, nonzeros outside the objective row and the largest absolute cost.
// Every row name is checked against the row-name table.
int sprint_count_columns(SprintReader *reader, NameHash *rows, const char *objName,
                         std::int64_t *columnCount, std::int64_t *nonzeroCount, double *costMax,
                         std::int64_t *errorLine);

// RHS section, after its tag line: right-hand sides [row count], the objective
// constant (the negated value given to the objective row) and the BOUNDS flag, from
// the lines of the section's first set.
int sprint_read_rhs(SprintReader *reader, NameHash *rows, int rowCount, const char *objName,
                    double *rhs, double *objConst, int *boundsFlag, std::int64_t *errorLine);

// One column of the COLUMNS section.  *got is 1 when a column was read (name into a
// buffer of 50 bytes, cost, entries in file order into arrays grown through the
// allocation helpers, *capacity their room; of a row named twice the first entry
// counts); *end is set when the RHS line ended the section.
int sprint_read_column(SprintReader *reader, NameHash *rows, const char *objName, char *name,
                       double *cost, int *count, int **rowIndex, double **coef, int *capacity,
                       int *got, int *end, std::int64_t *errorLine);

// One group of BOUNDS lines: the consecutive lines of the file's first bound set that
// name one column.
struct SprintBoundsGroup {
  char name[SPRINT_FIELD_MAX + 1];  // the column (kept from the previous group when empty)
  double lower, upper;              // 0 and 1e30 unless a line set them
  int lowerSet, upperSet;           // which of the two a line set
  int mustAdd;                      // the column must be in the working model
  int lineCount;                    // lines read into the group
  int exhausted;                    // ENDATA was reached
  char set[SPRINT_FIELD_MAX + 1];   // the first bound set of the file; lines of others are skipped
  int setKnown;                     // a line has named the first set
};
int sprint_read_bounds(SprintReader *reader, SprintBoundsGroup *group, std::int64_t *errorLine);

// Bounds of every column that the BOUNDS section names, whatever the order of its
// lines: read once per run, at the first pricing pass.
struct SprintBound {
  double lower = 0.0, upper = SPRINT_INF;
  int mustAdd = 0;
};
struct SprintBoundsTable {
  int loaded = 0;
  std::unordered_map<std::string, SprintBound> columns;
};
// Reads the BOUNDS section of the file into the table: 0, 2002, 2001, 2587 to 2592 or
// 2597.
int sprint_load_bounds(const char *path, SprintBoundsTable *table, std::int64_t *errorLine);
