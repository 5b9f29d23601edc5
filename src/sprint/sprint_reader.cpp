// The chunked line reader of the file-based LP method, its field helpers, its progress
// output and the check of the section tags.
#include "sprint/sprint_reader.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "driver/log_relay.h"
#include "model/model.h"
#include "runtime/c_locale.h"
#include "runtime/mem.h"
#include "sprint/sprint_alloc.h"
#include "runtime/util.h"

namespace {

// Room of a chunk: the bytes read at once, the stored part of a completed last line
// (one more than a line may hold, besides a carriage return, so that an overlong line
// stays recognisable), its newline and a spare byte.
constexpr int kStoredLineMax = SPRINT_LINE_MAX + 2;
constexpr int kChunkRoom = SPRINT_CHUNK_BYTES + kStoredLineMax + 2;

bool field_byte(unsigned char c) { return c >= 33 && c <= 127; }

}  // namespace

SprintReader *sprint_reader_open(std::FILE *stream, int *rc) {
  SprintReader *reader = nullptr;
  *rc = sprint_calloc_record(&reader);
  if (*rc) return nullptr;
  *rc = mem_malloc_chars(&reader->chunk, kChunkRoom, MEM_HERE);
  if (*rc) {
    mem_free(&reader);
    return nullptr;
  }
  reader->stream = stream;
  *rc = sprint_refill(reader);
  if (*rc) {
    sprint_reader_free(reader);
    return nullptr;
  }
  return reader;
}

void sprint_reader_free(SprintReader *reader) {
  if (!reader) return;
  mem_free(&reader->chunk);
  mem_free(&reader);
}

int sprint_refill(SprintReader *r) {
  r->position = 0;
  if (r->eof) {
    r->length = 0;
    return KXERR_READ_PAST_END_OF_FILE;
  }
  int n = static_cast<int>(std::fread(r->chunk, 1, SPRINT_CHUNK_BYTES, r->stream));
  if (n < SPRINT_CHUNK_BYTES) {
    r->eof = 1;
  } else {
    const int c = std::getc(r->stream);
    if (c == EOF)
      r->eof = 1;
    else
      std::ungetc(c, r->stream);
  }
  if (!r->eof && r->chunk[n - 1] != '\n') {
    // Complete the last line.  Only its first kStoredLineMax bytes are kept: a longer
    // line is beyond the reader's limits whatever the rest holds.
    int lineStart = n;
    while (lineStart > 0 && r->chunk[lineStart - 1] != '\n') --lineStart;
    for (;;) {
      const int c = std::getc(r->stream);
      if (c == EOF) {
        r->eof = 1;
        break;
      }
      if (c == '\n') break;
      if (n - lineStart < kStoredLineMax) r->chunk[n++] = static_cast<char>(c);
    }
  }
  if (n == 0 || r->chunk[n - 1] != '\n') r->chunk[n++] = '\n';
  r->length = n;
  return 0;
}

int sprint_peek_line(SprintReader *r, SprintLine *line) {
  if (r->position >= r->length) {
    const int rc = sprint_refill(r);
    if (rc) return rc;
  }
  const char *p = r->chunk + r->position;
  const char *end = static_cast<const char *>(std::memchr(p, '\n', r->length - r->position));
  // The chunk always ends at a line end.
  if (!end) end = r->chunk + r->length - 1;
  line->bytes = static_cast<int>(end - p) + 1;
  int chars = static_cast<int>(end - p);
  if (chars > 0 && p[chars - 1] == '\r') --chars;
  line->tooLong = chars > SPRINT_LINE_MAX;
  line->count = 0;
  while (*p == ' ') ++p;
  line->comment = *p == '*' || *p == '\n' || *p == '\r';
  if (line->comment) return 0;
  for (bool first = true;; first = false) {
    if (!first)
      while (*p == ' ') ++p;
    const char *start = p;
    while (field_byte(static_cast<unsigned char>(*p))) ++p;
    const int size = static_cast<int>(p - start);
    if (!first && size == 0) break;
    if (line->count < SPRINT_MAX_FIELDS) {
      line->field[line->count] = start;
      line->size[line->count] = size;
    }
    if (size > SPRINT_FIELD_MAX) line->tooLong = 1;
    ++line->count;
    if (size == 0) break;
  }
  return 0;
}

void sprint_consume(SprintReader *r, const SprintLine &line) {
  r->position += line.bytes;
  ++r->lines;
}

int sprint_peek_data_line(SprintReader *r, SprintLine *line) {
  for (;;) {
    const int rc = sprint_peek_line(r, line);
    if (rc || !line->comment) return rc;
    sprint_consume(r, *line);
  }
}

int sprint_skip_past(SprintReader *r, const char *tag) {
  for (;;) {
    SprintLine line;
    const int rc = sprint_peek_line(r, &line);
    if (rc) return rc;
    sprint_consume(r, line);
    if (!line.comment && sprint_field_is(line, 0, tag)) return 0;
  }
}

bool sprint_field_is(const SprintLine &line, int k, const char *keyword) {
  if (k >= line.count || k >= SPRINT_MAX_FIELDS) return false;
  const std::size_t n = std::strlen(keyword);
  return static_cast<std::size_t>(line.size[k]) == n && std::memcmp(line.field[k], keyword, n) == 0;
}

void sprint_field_copy(const SprintLine &line, int k, char *buffer) {
  int n = 0;
  if (k < line.count && k < SPRINT_MAX_FIELDS) {
    n = line.size[k] < SPRINT_FIELD_MAX ? line.size[k] : SPRINT_FIELD_MAX;
    std::memcpy(buffer, line.field[k], n);
  }
  buffer[n] = '\0';
}

int sprint_field_number(const SprintLine &line, int k, double *value) {
  if (k >= line.count || k >= SPRINT_MAX_FIELDS || line.size[k] == 0 ||
      line.size[k] > SPRINT_FIELD_MAX)
    return -1;
  char buffer[SPRINT_FIELD_MAX + 1];
  sprint_field_copy(line, k, buffer);
  char *end = nullptr;
  // The file's numbers take a '.' whatever the host's numeric locale: strtod of a
  // decimal-comma locale stops at the point and the field reads as no number.
  const locale_t loc = env_c_locale();
  const double v = loc ? strtod_l(buffer, &end, loc) : std::strtod(buffer, &end);
  if (end != buffer + line.size[k] || std::isnan(v)) return -1;
  *value = v;
  return 0;
}

int sprint_field_row(NameHash *rows, const SprintLine &line, int k) {
  if (k >= line.count || k >= SPRINT_MAX_FIELDS || line.size[k] > SPRINT_FIELD_MAX) return -1;
  char buffer[SPRINT_FIELD_MAX + 1];
  sprint_field_copy(line, k, buffer);
  int row = -1;
  if (io_hash_lookup(rows, buffer, &row) < 0) return -1;
  return row;
}

void sprint_print(KXmodel model, const char *fmt, ...) {
  if (!model || !model->pfLogRelay) return;
  va_list ap;
  va_start(ap, fmt);
  opt_log_vformat(model, fmt, ap);
  va_end(ap);
}

namespace {

// Moves past lines until one whose first field starts with `tag` (the whole field when
// `whole`): true when found before the end of the file.
bool find_tag(SprintReader *r, const char *tag, bool whole) {
  const std::size_t n = std::strlen(tag);
  for (;;) {
    SprintLine line;
    if (sprint_peek_line(r, &line)) return false;
    sprint_consume(r, line);
    if (line.comment || line.count == 0) continue;
    if (whole ? sprint_field_is(line, 0, tag)
              : static_cast<std::size_t>(line.size[0]) >= n &&
                    std::memcmp(line.field[0], tag, n) == 0)
      return true;
  }
}

}  // namespace

int sprint_check_tags(KXmodel log, const char *path) {
  int rc = 0;
  UtilFile f(util_fopen(path, "r", &rc));
  if (!f) {
    if (rc == KXERR_COULD_NOT_OPEN_FILE) sprint_print(log, "MPS file not found\n");
    return rc;
  }
  SprintReader *r = sprint_reader_open(f.get(), &rc);
  if (r) {
    sprint_print(log, "Checking for ROWS tag\n");
    if (!find_tag(r, "ROWS", true)) rc = KXERR_MPS_MISSING_ROWS_TAG;
    if (!rc) {
      sprint_print(log, "Checking for the COLUMNS tag\n");
      if (!find_tag(r, "COLUMNS", true)) rc = KXERR_MPS_MISSING_COLUMNS_TAG;
    }
    if (!rc) {
      sprint_print(log, "Checking for RHS tag\n");
      if (!find_tag(r, "RHS", false)) rc = KXERR_MPS_MISSING_RHS_TAG;
    }
    if (!rc) {
      sprint_print(log, "Checking for ENDATA tag\n");
      if (!find_tag(r, "ENDATA", true)) rc = KXERR_MPS_MISSING_ENDATA_TAG;
    }
  }
  sprint_reader_free(r);
  return rc;
}
