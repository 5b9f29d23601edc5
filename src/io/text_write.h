// Helpers of the text model writers (KAVOR format and BRAXE model text): number texts
// that read back to the same value, names kept distinct after the writers' rewriting,
// the row-wise index of the column-wise matrix, and a file that reports write faults.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kavor.h"

// "%+.16f" with trailing zeros after the period removed (2 -> "+2.", 0.5 -> "+0.5"),
// or, when that text would not read back to the same value (very small or very
// precise numbers), the shortest exponent form that does.  Infinite values are
// written as the format's infinity 1e30 with their sign.
std::string text_kavor_number(double v);

// "%+f" (or "%f" without plus), or, when that text would not read back to the same
// value, the shortest exponent form that does.
std::string text_fixed_number(double v, bool plus);

// A name as the KAVOR reader reads it back as one name: blanks, signs, relations, "!"
// and ")" become "_", and a name that would not begin a name (a digit, a period, ...)
// gets a leading "_".
std::string text_kavor_safe_name(std::string name);

// The model's name of column j or row i ("" when the model holds none).
std::string text_column_name(KXmodel m, int j);
std::string text_row_name(KXmodel m, int i);

// Makes the written names distinct.  Names the writer did not rewrite (rewritten[k]
// false) keep their text first; a name equal to one kept before is replaced by
// fallback(k) and, if that is taken too, by that text with "_1", "_2", ... appended.
void text_unique_names(std::vector<std::string> &names, const std::vector<char> &rewritten,
                       const char *fallbackFormat);

// Row-wise index of the column-wise matrix: entries of row i are at start[i] ..
// start[i+1]-1 in increasing column order, each with its column and position.
struct TextRowIndex {
  std::vector<int> start, col, pos;
  void build(KXmodel m);
};

// A file opened for writing; close() reports a stream that failed at any point.
struct TextOutFile {
  std::FILE *fp = nullptr;
  // 0; 2002 when the file cannot be opened, 2001 when the C library had no memory for
  // the stream.
  int open(const char *name);
  // 0, or 2002 when a write failed or the file could not be closed.
  int close();
  ~TextOutFile() { close(); }
};
