// Line reader and first pass of time files (and of block and time structure files,
// which share their layout).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct SpLineReader {
  std::FILE *fp = nullptr;
  std::vector<char> buffer;  // read-ahead
  size_t pos = 0, len = 0;
  bool eof = false;
  int lineNumber = 0;
  std::string text;          // the current line (carriage returns as blanks); at the end
                             // of the file the last line read
  std::string last;
  const char *line = nullptr;  // text.c_str(), null at the end of the file
};

// Opens the reader on fp with a read-ahead buffer of bufferSize bytes; 0 or 2001.
int sp_reader_open(SpLineReader *r, std::FILE *fp, size_t bufferSize);
// The next line that is neither blank nor begins with '*'; r->line is null at the end
// of the file.  0 or 2001.
int sp_next_data_line(SpLineReader *r);
// Splits a line at blanks and tabs into at most three fields (empty when absent).
void sp_split_fields3(const char *line, std::string fields[3], int *count);

// What the first pass found: entry lines of ROWS and COLUMNS sections, lines of the
// PERIODS section after its header, and whether that header says EXPLICIT.
struct SpTimeScan {
  int rowEntries = 0, colEntries = 0, periodLines = 0;
  bool explicitForm = false;
};
// Reads the whole file once, then rewinds it and resets the reader.  0, 2001, or 2302
// when a ROWS or COLUMNS section comes before EXPLICIT was seen.
int sp_time_scan(SpLineReader *r, SpTimeScan *out);
