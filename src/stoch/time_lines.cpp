// Line reader and first pass of time files.
#include "stoch/time_lines.h"

#include <cstring>
#include <new>

#include "kavor.h"

// Hands out a file's lines one at a time from a read-ahead buffer and makes a counting pass over
// them. sp_reader_open has to come first. After it sp_next_data_line pulls raw lines, drops blank
// and '*' lines, and leaves r->line pointing into r->text, which holds only until the next call.
// sp_time_scan runs that loop, counts entries by section and puts the reader back at the start, so
// a second pass can follow.
int sp_reader_open(SpLineReader *r, std::FILE *fp, size_t bufferSize) {
  try {
    r->fp = fp;
    r->buffer.assign(bufferSize > 0 ? bufferSize : 1, '\0');
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  r->pos = r->len = 0;
  r->eof = false;
  r->lineNumber = 0;
  r->line = nullptr;
  return 0;
}

namespace {

// One raw line; false at the end of the file.
bool raw_line(SpLineReader *r) {
  r->text.clear();
  bool any = false;
  for (;;) {
    // The buffer is refilled in the middle of a line if need be, so a line may be longer than the
    // buffer. A last line without a newline still counts, because any is true by then.
    if (r->pos == r->len) {
      if (r->eof) return any;
      r->len = std::fread(r->buffer.data(), 1, r->buffer.size(), r->fp);
      r->pos = 0;
      if (r->len == 0) {
        r->eof = true;
        return any;
      }
    }
    any = true;
    const char c = r->buffer[r->pos++];
    if (c == '\n') return true;
    // With the blank, a line holding only "\r" is skipped as blank, and "ROWS\r" splits into the
    // field "ROWS".
    r->text.push_back(c == '\r' ? ' ' : c);
  }
}

}  // namespace

int sp_next_data_line(SpLineReader *r) {
  try {
    while (raw_line(r)) {
      // Skipped lines are counted too, so the number is the line's place in the file.
      ++r->lineNumber;
      const std::string &t = r->text;
      if (t.empty() || t[0] == '*' || t.find_first_not_of(" \t") == std::string::npos) continue;
      r->last = r->text;
      r->line = r->text.c_str();
      return 0;
    }
    r->text = r->last;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  r->line = nullptr;
  return 0;
}

void sp_split_fields3(const char *line, std::string fields[3], int *count) {
  *count = 0;
  for (int f = 0; f < 3; ++f) fields[f].clear();
  if (!line) return;
  const char *p = line;
  while (*count < 3) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char *b = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    fields[(*count)++].assign(b, static_cast<size_t>(p - b));
  }
}

int sp_time_scan(SpLineReader *r, SpTimeScan *out) {
  *out = SpTimeScan();
  enum { kNone, kPeriods, kRows, kCols, kOther } section = kNone;
  auto starts = [](const char *line, const char *key) {
    return std::strncmp(line, key, std::strlen(key)) == 0;
  };
  int rc = 0;
  for (;;) {
    rc = sp_next_data_line(r);
    if (rc || !r->line) break;
    const char *line = r->line;
    // Section keywords begin in column 1.
    if (starts(line, "PERIODS")) {
      section = kPeriods;
      std::string f[3];
      int n = 0;
      sp_split_fields3(line, f, &n);
      out->explicitForm = n >= 2 && f[1].compare(0, 8, "EXPLICIT") == 0;
      continue;
    }
    if (starts(line, "ROWS") || starts(line, "COLS") || starts(line, "COLUMNS")) {
      if (!out->explicitForm) {
        rc = KXERR_TIME_FILE_ERROR;
        break;
      }
      section = starts(line, "ROWS") ? kRows : kCols;
      continue;
    }
    if (starts(line, "SP") || starts(line, "SV") || starts(line, "ENDATA")) {
      section = kOther;
      continue;
    }
    if (line[0] != ' ' && line[0] != '\t' && section == kNone) continue;  // the title line
    std::string f[3];
    int n = 0;
    sp_split_fields3(line, f, &n);
    if (section == kPeriods) ++out->periodLines;
    else if (section == kRows && n >= 2) ++out->rowEntries;
    else if (section == kCols && n >= 2) ++out->colEntries;
  }
  // Rewinding fp is not enough: unread buffer bytes and a set eof would make the next pass start
  // in the wrong place or end at once.
  std::rewind(r->fp);
  r->pos = r->len = 0;
  r->eof = false;
  r->lineNumber = 0;
  r->line = nullptr;
  return rc;
}
