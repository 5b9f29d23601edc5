// The record in which an explicit or chance-constrained equivalent of an
// instruction-list core is assembled before it is loaded in one call.
#pragma once

#include "kavor.h"

struct StocData;

struct DeteqIlist {
  int nCons, nObjs, nVars, nNumbers;
  int *objSense;
  char *conType, *varType;
  int *code;
  int codeLength;
  int *varIndex;  // never set
  double *numbers;
  double *varStart;  // never set
  int *objBegin, *objLength;
  int *conBegin, *conLength;
  double *lower, *upper;
  int varCapacity, conCapacity, numberCapacity, codeCapacity;
  int bigMIndex;
  // Per chance constraint, the code positions of the opcode and the operand word of
  // its term in the objective program.
  int *ccWork1, *ccWork2;
  int scenarioCount;
  int rowCodeStart;
  int objCodeEnd;
  int ccCount;  // entries of ccWork1 and ccWork2
};

// A new record sized for the program's equivalent; null with *error on a failed query,
// the partly filled record with 2001 on a failed allocation (the caller frees it).
DeteqIlist *spc_new_deteq_ilist(StocData *s, int *error);
void spc_free_deteq_ilist(DeteqIlist **pd);
