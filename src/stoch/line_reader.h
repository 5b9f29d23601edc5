// Line reader of the SMPS time and stoch files (and of block and time structure files,
// which share the time file's layout), the field splitters, and the file paths of the
// SMPS and SMPI readers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kavor.h"

// Longest data line the readers take; a longer one is refused with overlongCode.
constexpr int SP_LINE_MAX = 255;
// Size of the read-ahead buffer of the readers.
constexpr size_t SP_READ_AHEAD = 262144;

struct SpLineReader {
  std::FILE *fp = nullptr;
  std::vector<char> buffer;  // read-ahead
  size_t pos = 0, len = 0;
  bool eof = false;
  int lineNumber = 0;        // lines read so far, comment and blank lines included
  std::string text;          // the current line (carriage returns as blanks); at the end
                             // of the file the last line read
  std::string last;
  const char *line = nullptr;  // text.c_str(), null at the end of the file
  // Code returned for a data line longer than SP_LINE_MAX characters; 0 takes lines of
  // any length.
  int overlongCode = 0;
  bool crEnd = false;  // the current line ended with a carriage return
};

// Opens the reader on fp with a read-ahead buffer of bufferSize bytes; 0 or 2001.
int sp_reader_open(SpLineReader *r, std::FILE *fp, size_t bufferSize);
// The next line that is neither blank nor begins with '*'; r->line is null at the end
// of the file.  0, 2001, or overlongCode for a data line that is too long (it is then
// the current line).
int sp_next_data_line(SpLineReader *r);
// Rewinds the file and forgets every line read (the first passes end with it).
void sp_reader_rewind(SpLineReader *r);
// Splits a line at blanks and tabs into at most three fields (empty when absent).
void sp_split_fields3(const char *line, std::string fields[3], int *count);
// At most max fields.
void sp_split_fields(const char *line, std::string *fields, int max, int *count);
// The same for at most six fields (the stoch file's lines).
void sp_tokenize_stoc(const char *line, std::string fields[6], int *count);

// What the first pass of a time file found: entry lines of ROWS and COLUMNS sections,
// period lines, SPARS lines, and whether the PERIODS header says EXPLICIT.
struct SpTimeScan {
  int rowEntries = 0, colEntries = 0, periodLines = 0, sparLines = 0;
  bool explicitForm = false;
};
// Reads the whole file once, then rewinds it and resets the reader.  0, 2001, or 2302
// when a ROWS or COLUMNS section comes before EXPLICIT was seen (or a line is too long
// while overlongCode is 2302).
int sp_time_scan(SpLineReader *r, SpTimeScan *out);

// A path of the SMPS and SMPI readers: expanded (a leading "$NAME/" replaced by the
// variable's value) and split at its last '/' or '\' into directory and file name.
// False when the expanded path, or either part, does not fit the record's 255-byte
// fields; the caller then refuses the file with its open error.
bool sp_expand_split_path(const char *path, std::string *expanded, char dir[255], char file[255]);
