// MPS files: the pieces shared by the reader, the writer and the basis-file writers.
//
// An MPS file is read in one of two layouts.  In the fixed form a data line holds up
// to six fields at fixed columns (1-based):
//
//   field 1: 2-3  (row, bound or set type)    field 4: 25-36 (number)
//   field 2: 5-12 (name)                      field 5: 40-47 (name or marker word)
//   field 3: 15-22 (name)                     field 6: 50-61 (number)
//
// and a name keeps its blanks ("X1" in columns 5-6 is "X1" and six blanks).  In the
// free form a line is split at blanks and tabs, and the tokens are placed into the
// same six fields by section and count, so both forms are read by one set of section
// handlers.
#pragma once

#include <cstddef>
#include <cstdio>

#include "kavor.h"

// Characters of a line that the reader keeps; longer lines are handled in
// mps_read_lines.cpp (fixed form: the rest lies beyond every field; free form: the
// rest must be blank).
constexpr int MPS_LINE_MAX = 255;
// Bytes read from the file at a time.
constexpr std::size_t MPS_BLOCK_SIZE = 262144;
// Width of a number in the fixed form.
constexpr int MPS_FIXED_NUMBER_WIDTH = 12;
// Largest text mps_format_number writes, with its zero byte.
constexpr int MPS_NUMBER_TEXT = 32;
// Bounds at or beyond this magnitude are infinite for the writer.
constexpr double MPS_WRITE_INFINITY = 1e29;

// Reader sections, numbered as the progress message prints them.
enum MpsState {
  MPS_EXPECT_NAME = 0,
  MPS_AFTER_NAME = 1,
  MPS_OBJSENSE = 2,
  MPS_ROWS = 3,
  MPS_COLUMNS = 4,
  MPS_RHS = 5,
  MPS_RANGES = 6,
  MPS_BOUNDS = 7,
  MPS_ENDATA = 8,
  MPS_QUADRATIC = 9,
  MPS_CONE = 11
};

// Converts the text of a number field: optional leading blanks, then only digits,
// '+', '-', '.', and the exponent letters E and D in either case (D stands for E),
// read with a period as decimal point whatever the process locale.  Returns false
// for any other character, for text that is not one whole number, and for a value
// too large for a double.
bool mps_parse_number(const char *text, double *value);

// Free-form text of a value: the most precise of "%.*G" (or "%.*E" for magnitudes
// below 0.002) with 22 down to 6 digits that fits in 22 characters, its exponent
// written without sign padding ("E-5", "E30").  When that text would not read back
// as the same double, the shortest text that does is used instead.  Returns buffer,
// which must hold MPS_NUMBER_TEXT bytes.
char *mps_format_number(double value, char *buffer);

// Fixed-form text of a value: the shortest text of at most 12 characters that reads
// back as the same double, or, when none exists, the most precise one that fits.
// Returns buffer (MPS_NUMBER_TEXT bytes); the caller right-aligns it with "%12s".
char *mps_format_fixed_number(double value, char *buffer);

// Name of row i, column j or cone k as the writers use it: the model's own name when
// it carries names of that kind (and its cut-pool rows are not merged into it) and
// the name is not empty, else the generated "R%07d", "C%07d" or "CONE%04d".  The
// result points into the model or into buffer (MPS_NUMBER_TEXT bytes).
const char *mps_row_name(KXmodel model, int i, char *buffer);
const char *mps_col_name(KXmodel model, int j, char *buffer);
const char *mps_cone_name(KXmodel model, int k, char *buffer);

// Which names the MPS writer takes from the model in the free or the fixed form: for
// rows, columns and cones, whether the model's names (as mps_row_name and its twins
// give them) read back as themselves and distinct, else all of that kind are generated;
// the objective name, the generated "OBJ" when the model's cannot be written or
// equals a row's; and the title, "NO_TITLE" when the model has none or a too long one.
struct MpsWriteNames {
  bool rows = true, cols = true, cones = true;
  const char *title = "NO_TITLE";
  const char *objective = "OBJ";
  bool generatedObjective = true;
};
// With readFree (a fixed-form file holding cone sections, which only the free form
// reads) the names must also read back whole and distinct in the free form.
MpsWriteNames mps_write_names(KXmodel model, bool free, bool readFree);
// True when a RHS, range or bound set name can be written in the form (with readFree,
// also read back in the free form).
bool mps_set_name_fits(const char *name, bool free, bool readFree);

// KXwriteMPSFile's writer.  With boundSetLine a BOUNDS section that would hold no line
// gets one that changes nothing, so that the file names its bound set: the stoch file of
// an SMPS set names that set on its bound lines, and a core without one accepts none.
// objStyle: the objective write style of a maximising model (KX_IPARAM_MPS_OBJ_WRITESTYLE
// values), or -1 for the model's own setting.
int mps_write_file(KXmodel model, const char *fileName, int format, bool boundSetLine, int objStyle = -1);

// Writes the basis matrix of the model's current basis as a fixed-form MPS file: one
// equality row per model row, one free column per basic structural column and one
// ("A%07d") per basic slack.  Returns 0, 2002 (file cannot be created or written),
// or 2005 when a row has a type other than 'E', 'G', 'L' and 'R' or the model has no
// solution record with a basis (the file then ends after or within ROWS).
int mps_write_basis_matrix(KXmodel model, const char *fileName);

// Writes the model's basis as text: one line per column, then one per row, each the
// name and the KX_BASTYPE_* token of its status.  Returns 0, 2010 (null model),
// 2009 (no solution record), 2015 (dimensions or column counts cannot be read, or
// the model holds quadratic terms, cone members or nonlinear data), or 2002.
int io_write_basis_file(KXmodel model, const char *fileName);
