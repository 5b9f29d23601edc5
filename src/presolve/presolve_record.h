// The postsolve record that LP presolve leaves in a model (pPresolveRecord).
#pragma once

struct PresolveRecord;

// Frees everything the record owns; the caller frees the record itself.
void pre_record_free(PresolveRecord *record);
