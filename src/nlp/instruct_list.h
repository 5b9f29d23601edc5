// Layout of a model's instruction lists: the objective and row programs (postfix code
// words), the number table that the code refers to, and the variable record.
#pragma once

// One group of programs: the objectives or the rows.
struct CodeBlock {
  int nFuncs;        // programs in the block
  int nWords;        // code words in use
  int *paiBegin;     // first word of each program
  int *paiCode;      // the code words
  int *panLength;    // words of each program
  int *paiEnd;       // end of each program
  char *pachType;    // rows: row type; objective: 'G' marks maximisation
  int *panProperty;  // property code of each program (KXsetConstraintProperty)
};

struct NumberTable {
  int nCount;
  double *padValues;
};

struct NlpVarData {
  int nCount;
  double *padLower;
  double *padUpper;
  double *padValues;  // current values
  char *pachType;
};

struct InstructionList {
  CodeBlock objective;
  CodeBlock rows;
  NumberTable numbers;
  NlpVarData vars;
  int nObjCodeCapacity;
  int nRowCodeCapacity;
  int nWordsAdded;
  int nVarCapacity;
  int nIntVars;
  int nNumberCapacity;
  int nNumbersAdded;
  int nFunEvals;  // function evaluations
  int nDevEvals;  // derivative evaluations
  int nHesEvals;  // second-derivative evaluations
};
