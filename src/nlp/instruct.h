// Instruction lists of nonlinear rows and objectives.
#pragma once

struct InstructionList;

// Frees the record and everything it owns and clears the pointer; accepts null.
void inl_free_nlp_record(InstructionList **pList);
