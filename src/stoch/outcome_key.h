// Callbacks of the outcome-vector sets of the chance constraints (AvlTree items of
// type OutcomeKey).
#pragma once

#include <cstddef>

int sp_outcome_key_cmp(const void *a, const void *b);
void *sp_outcome_key_copy(const void *item);
void *sp_outcome_key_dup(void *ignored, const void *item);
const void *sp_outcome_key_id(const void *item);
void sp_outcome_key_release(void *item);
void *sp_outcome_key_alloc(std::size_t bytes);
void sp_outcome_key_free(void *block);
