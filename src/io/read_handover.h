// The step both model readers end with: the arrays a read built are swapped into the
// model in one exchange, the model's old contents are kept until the read is confirmed
// (accept) or undone (rollback).  `Arrays` is a reader's record of the model fields it
// sets, with exchange(KXmodel) swapping them with the model's and a destructor that
// frees what it holds.
#pragma once

#include <cstddef>
#include <new>

#include "kavor.h"
#include "runtime/mem.h"

// Zeroed arrays of at least one element; throw std::bad_alloc so that a builder reads
// as one sequence and its caller turns the failure into 2001.
template <typename T> T *read_alloc_zeroed(std::size_t n);
template <> inline int *read_alloc_zeroed<int>(std::size_t n) {
  int *p = nullptr;
  if (mem_calloc_ints(&p, n ? n : 1, MEM_HERE)) throw std::bad_alloc();
  return p;
}
template <> inline double *read_alloc_zeroed<double>(std::size_t n) {
  double *p = nullptr;
  if (mem_calloc_doubles(&p, n ? n : 1, MEM_HERE)) throw std::bad_alloc();
  return p;
}
template <> inline char *read_alloc_zeroed<char>(std::size_t n) {
  char *p = nullptr;
  if (mem_calloc_chars(&p, n ? n : 1, MEM_HERE)) throw std::bad_alloc();
  return p;
}

// Drops the derived data (solver memory, name hashes, solutions, statistics) of the
// contents a read has just replaced.
void read_drop_derived(KXmodel m);
// Marks the statistics of a confirmed read valid where the model is the host's own.
void read_mark_stats(KXmodel m);

// Builds fresh arrays with build(Arrays &) (0 or an error code; may throw
// std::bad_alloc) and swaps them into m, leaving the old contents in previous.
// On failure the model is untouched.
template <typename Arrays, typename Build>
int read_install_model(KXmodel m, Arrays *&previous, Build &&build) {
  Arrays *fresh = nullptr;
  try {
    fresh = new Arrays();
    const int rc = build(*fresh);
    if (rc) {
      delete fresh;
      return rc;
    }
  } catch (const std::bad_alloc &) {
    delete fresh;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  fresh->exchange(m);  // fresh now holds what the model had
  previous = fresh;
  read_drop_derived(m);
  return 0;
}

// Gives the model back its previous contents (after a later failure).
template <typename Arrays> void read_rollback_model(KXmodel m, Arrays *&previous) {
  if (!previous) return;
  previous->exchange(m);
  delete previous;
  previous = nullptr;
}

// Confirms the hand-over: frees the previous contents.
template <typename Arrays> void read_accept_model(KXmodel m, Arrays *&previous) {
  if (!previous) return;
  read_mark_stats(m);
  delete previous;
  previous = nullptr;
}
