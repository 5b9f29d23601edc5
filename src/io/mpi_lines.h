// The input layer of the MPI reader: a block reader that hands out one data line at a
// time (blank and comment lines are skipped but counted) and a tokenizer that cuts the
// current line into words.
#pragma once

#include <cstdio>

// Bytes of one block read from the file.
constexpr int MPI_BLOCK_SIZE = 262144;
// Characters of a line that reach the tokenizer.
constexpr int MPI_LINE_CHARS = 256;

// State of the block buffer.  A read starts with cursor null and the four counters 0;
// to read the file again the caller rewinds it and resets the same fields.
struct MpiBlock {
  char *buffer;     // MPI_BLOCK_SIZE + 2 bytes, the caller's
  char *cursor;     // line feed that ended the current line; null: read a new block
  int count;        // bytes in the block
  int line_end;     // offset just past the current line's line feed
  int line_start;   // offset at which the current line starts
  int line_no;      // lines read so far, blank and comment lines included
};

// The current line.
struct MpiLine {
  char text[MPI_LINE_CHARS + 2];  // the line, cut to MPI_LINE_CHARS; the tokenizer writes into it
  char *start;                    // where the line begins in the block
  int length;                     // its length in the block, line feed excluded
  char *words[6];                 // the words, null where there is none
  int nwords;                     // word count as the tokenizer reports it (at most 5)
};

// Resets the block state for a read from the start of the file.
void mpi_reset_block(MpiBlock *block);
// Fetches the next data line into line; on return block->cursor is null when the input
// is exhausted.  Always 0.
int mpi_read_line(std::FILE *file, MpiBlock *block, MpiLine *line);
// Splits line->text into words at blanks and tabs: words[0..5], nwords the number of
// words for up to four words and 5 for five or more.  Always 0.
int mpi_split_tokens(MpiLine *line);
