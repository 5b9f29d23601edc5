// Block-wise line reading and word splitting for the MPI reader.  The file is read in
// blocks of MPI_BLOCK_SIZE bytes and lines are found inside the block; a line that
// crosses the end of a block is read again from its start in the next block, so every
// line is handed out whole.  A file's last line needs no line feed.
#include "io/mpi_lines.h"

#include <cstring>

namespace {

bool blank_text(const char *s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n' && *s != '\v' && *s != '\f')
      return false;
  return true;
}

// Reads the next block from the first byte not yet consumed.
void refill(std::FILE *f, MpiBlock *b) {
  const long back = static_cast<long>(b->count) - b->line_end;
  if (back > 0) std::fseek(f, -back, SEEK_CUR);
  const size_t got = std::fread(b->buffer, 1, MPI_BLOCK_SIZE, f);
  b->count = static_cast<int>(got);
  b->buffer[b->count] = '\0';
  b->line_end = 0;
}

// Gives the block's last, unterminated line a line feed when the file ends there.
char *terminate_last_line(MpiBlock *b) {
  b->buffer[b->count] = '\n';
  b->buffer[b->count + 1] = '\0';
  return b->buffer + b->count++;
}

// The line feed that ends the next line, or null when the input is exhausted.
char *next_line_feed(std::FILE *f, MpiBlock *b) {
  if (b->cursor) {
    const int from = b->line_end;
    char *lf = from < b->count
                   ? static_cast<char *>(std::memchr(b->buffer + from, '\n',
                                                     static_cast<size_t>(b->count - from)))
                   : nullptr;
    if (lf) return lf;
    // The rest of the block is the file's last line when the file ends here.
    if (from < b->count && std::feof(f)) return terminate_last_line(b);
    b->cursor = nullptr;
  }
  refill(f, b);
  char *lf = static_cast<char *>(std::memchr(b->buffer, '\n', static_cast<size_t>(b->count)));
  if (lf) return lf;
  if (b->count > 0 && b->count < MPI_BLOCK_SIZE && std::feof(f)) return terminate_last_line(b);
  return nullptr;  // nothing left, or a block-long line without a line feed
}

}  // namespace

void mpi_reset_block(MpiBlock *block) {
  block->cursor = nullptr;
  block->count = block->line_end = block->line_start = block->line_no = 0;
}

int mpi_read_line(std::FILE *file, MpiBlock *b, MpiLine *l) {
  for (;;) {
    const int from = b->cursor ? b->line_end : 0;
    const bool fresh = !b->cursor;
    char *lf = next_line_feed(file, b);
    if (!lf) {
      b->cursor = nullptr;
      return 0;
    }
    const int begin = (fresh || !b->cursor) ? 0 : from;
    b->cursor = lf;
    b->line_start = begin;
    b->line_end = static_cast<int>(lf - b->buffer) + 1;
    l->start = b->buffer + begin;
    l->length = static_cast<int>(lf - l->start);
    int n = l->length < MPI_LINE_CHARS ? l->length : MPI_LINE_CHARS;
    std::memcpy(l->text, l->start, static_cast<size_t>(n));
    l->text[n] = '\0';
    n = static_cast<int>(std::strlen(l->text));
    if (n > 0 && l->text[n - 1] == '\r') l->text[n - 1] = ' ';
    ++b->line_no;
    if (l->text[0] == '\0' || blank_text(l->text)) continue;
    if (l->text[0] == '*' || l->text[0] == '%' || l->text[0] == '!') continue;
    return 0;
  }
}

int mpi_split_tokens(MpiLine *l) {
  l->nwords = 0;
  for (char *&w : l->words) w = nullptr;
  char *save = nullptr;
  l->words[0] = strtok_r(l->text, " \t", &save);
  if (!l->words[0]) return 0;
  for (int k = 1; k <= 5; ++k) {
    if (k < 6) l->nwords = k;
    l->words[k] = strtok_r(nullptr, " \t", &save);
    if (!l->words[k]) break;
  }
  return 0;
}
