// Line reader and field splitters of the SMPS files, and the paths of their readers.
#include "stoch/line_reader.h"

#include <cstring>
#include <new>

#include "runtime/util.h"

// Reads text files line by line through a read-ahead buffer, cuts lines into fields and splits
// paths into directory and file name. Once a reader is opened, each request for a data line pulls
// raw lines from the buffer, refilled when used up, until one is neither blank nor a comment. The
// line pointer refers to the reader's own text, so it holds only until the next read or rewind.
int sp_reader_open(SpLineReader *r, std::FILE *fp, size_t bufferSize) {
  try {
    r->fp = fp;
    // At least one byte: fread into an empty buffer returns 0, which would pass for the end of the
    // file.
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

// One raw line; false at the end of the file.  A last line without a line feed is
// read as well.
bool raw_line(SpLineReader *r) {
  r->text.clear();
  r->crEnd = false;
  bool any = false, prevCr = false;
  for (;;) {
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
    if (c == '\n') {
      r->crEnd = !r->text.empty() && prevCr;
      return true;
    }
    prevCr = c == '\r';
    // As a blank, the carriage return of a CRLF ending is dropped by the field splitters, and a
    // line holding nothing else is skipped.
    r->text.push_back(prevCr ? ' ' : c);
  }
}

}  // namespace

void sp_split_fields(const char *line, std::string *fields, int max, int *count) {
  *count = 0;
  for (int f = 0; f < max; ++f) fields[f].clear();
  if (!line) return;
  const char *p = line;
  while (*count < max) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char *b = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    fields[(*count)++].assign(b, static_cast<size_t>(p - b));
  }
}

int sp_next_data_line(SpLineReader *r) {
  try {
    while (raw_line(r)) {
      ++r->lineNumber;
      const std::string &t = r->text;
      if (t.empty() || t[0] == '*' || t.find_first_not_of(" \t") == std::string::npos) continue;
      // raw_line clears text even when nothing is left to read; this copy restores it at the end
      // of the file.
      r->last = r->text;
      r->line = r->text.c_str();
      // A carriage return before the line feed does not count against the limit.
      size_t n = t.size();
      if (r->crEnd) --n;
      if (r->overlongCode && n > static_cast<size_t>(SP_LINE_MAX)) return r->overlongCode;
      return 0;
    }
    r->text = r->last;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  r->line = nullptr;
  return 0;
}

void sp_reader_rewind(SpLineReader *r) {
  std::rewind(r->fp);
  // Equal positions discard the read-ahead, so the next read fetches from the file's start.
  r->pos = r->len = 0;
  r->eof = false;
  r->lineNumber = 0;
  r->line = nullptr;
  r->text.clear();
  r->last.clear();
}

void sp_split_fields3(const char *line, std::string fields[3], int *count) { sp_split_fields(line, fields, 3, count); }

void sp_tokenize_stoc(const char *line, std::string fields[6], int *count) { sp_split_fields(line, fields, 6, count); }

bool sp_expand_split_path(const char *path, std::string *expanded, char dir[255], char file[255]) {
  dir[0] = file[0] = '\0';
  if (!path) return false;
  char buf[UTIL_PATH_MAX + 1];
  if (util_expand_env_path(path, buf, sizeof buf) != 0) return false;
  const char *slash = std::strrchr(buf, '/');
  const char *back = std::strrchr(buf, '\\');
  // The later separator wins: a/b\c gives directory a/b and file c.
  const char *sep = slash && (!back || slash > back) ? slash : back;
  const size_t dirLen = sep ? static_cast<size_t>(sep - buf) : 0;
  const char *name = sep ? sep + 1 : buf;
  const size_t nameLen = std::strlen(name);
  // Each part may have 254 characters at most, leaving room for its terminator.
  if (dirLen >= 255 || nameLen >= 255) return false;
  std::memcpy(dir, buf, dirLen);
  dir[dirLen] = '\0';
  std::memcpy(file, name, nameLen + 1);
  *expanded = buf;
  return true;
}
