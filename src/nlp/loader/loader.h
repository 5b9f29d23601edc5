// The instruction-list loader's own routines: the check of the code, the string table,
// the split of every function into its linear, quadratic and nonlinear parts, and the
// release of a model's loaded form.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// --- Check of the code -------------------------------------------------------------

// The caller's scratch stack of the check: per entry the word that pushed it and its
// class (0 constant, 1 linear, 2 nonlinear).
struct InlCheckStack {
  int nCap;
  int *paiPos;
  int *panClass;
};

int inl_alloc_check_stack(InlCheckStack *stack, int capacity);
void inl_free_check_stack(InlCheckStack *stack);

// Stack operands of an operator with a fixed number of them (0 for pushes, for the
// words with no stack effect and for the operators whose operand words give the
// count); -1 for a word that is no operator.
int inl_operator_pops(int code);

// Checks the words [begin, end) of one function.  rewrite is null (the code is only
// read) or the same array as code: then an append marker becomes two EP_NO_OP words and
// the number operands behind it move on by offset.  Number indices must address the
// nNumbers entries of the table (after the offset) or a built-in constant.  On success
// *outClass is 1 for a nonlinear function, else 2 when it pushes a stochastic
// parameter, else 0.  0, 2067 or 2001.
int inl_check_function(const int *code, int *rewrite, int begin, int end, int nVars,
                       int nNumbers, InlCheckStack *stack, int offset, int *outClass);

// Checks every objective and then every row of the model's record, from code (with the
// given begins and lengths, only read) or, when code is null, from the record's own
// blocks in place.  Stores each function's nonlinear flag, the failing function on
// 2067, and the model class (0 linear, 1 nonlinear, 2 stochastic).
int inl_validate_functions(KXmodel model, const int *code, const int *objBeg, const int *objLen,
                           const int *conBeg, const int *conLen, int offset, int *modelClass);

// --- Strings -------------------------------------------------------------------------

// 0 when a binary operator may combine operands of these kinds (0 number, 1 string),
// -1 when not.
int inl_string_operands_ok(int kind1, int kind2, int code);
int inl_string_entry_cmp(const void *a, const void *b);
// Gives the model a built list of n values with no texts.
int inl_copy_string_values(KXmodel model, int n, const double *values);
// Numbers a pending list (no checks of the model's state): sorts the texts, gives the
// values and marks the list built.
int inl_number_strings(KXmodel model);

// --- The split into parts (the loader's analysis) ----------------------------------

int inl_alloc_lp_part_work(InstructionList *il, int nVars);
void inl_free_lp_part_work(KXmodel model);
int inl_extract_lp_part(KXmodel model, int set);
// The same for the one function `index` of the set (the row-wise loads).
int inl_extract_lp_function(KXmodel model, int set, int index);
int inl_sort_var_occurrences(int nVars, int nObjs, int *objCounts, int *varStarts, int *entryVar,
                             int *entryMark, double *entryCoef, int *cursor);
int inl_lp_part_to_columns(int nVars, int nRows, int *rowCounts, int *entryMark, int *colStarts,
                           int *entryVar, double *entryCoef);
void inl_merge_quadratic_terms(int *count, int *rows, int *first, int *second, double *coef);
int inl_alloc_nlp_pattern(InstructionList *il, int nVars);
void inl_build_nlp_pattern(InstructionList *il, int nVars);
void inl_free_nlp_pattern(InstructionList *il);

// The quadratic form of the model's matrix: terms of row r on the linear marker set the
// entry of row r (an entry that does not exist is added), the constant term sets the
// right-hand side, the objective's the costs and the constant; the other terms are kept
// doubled and merged, and zero entries leave the matrix.  Works on the arrays of the
// record; 0 or 2001.
int inl_apply_quadratic_form(InstructionList *il, int nVars, int nRows, double *rhs,
                             double *objConst);

// Options of the analysis and load that differ between a load and an append.
struct InlLoadKind {
  bool append;  // KXaddInstruct: no row-wise copy, 'B' outside [0, 1] becomes 'I'
};


// Steps of the analysis that touch only the record: extraction of the objective and the
// rows, the order of the objective entries, the turn of the rows into columns.
int inl_analyse_functions(KXmodel model);
// Loads what the analysis found into the empty model: linear data, row-wise copy,
// types, nonlinear pattern or quadratic terms, the linearity parameter.
int inl_load_model_form(KXmodel model, InlLoadKind kind);

// Releases the model's loaded form and everything derived from it, keeping the code,
// numbers, variables and strings of its record.
void inl_release_model_form(KXmodel model);

// Linearisation and convex relaxation of a freshly installed model, with the counts
// before and after that KXgetLnzInfo reports (cls: the model class of the check).
int inl_linearise_and_relax(KXmodel model, int cls, int linearz, int relax, bool append);
// The last steps of a load or an append: the start point, the closing progress poll,
// the evaluator's callbacks (*callbacks receives what was installed: 1 the function,
// 2 the gradient, 4 the second-order routine) and the release of the analysis work.
int inl_finish_load(KXmodel model, bool startGiven, int *callbacks);
// Room for the rows and columns that a rebuild of the model's form added beyond the old
// counts: an empty name each where names are kept, priority 0 for each new column.
int inl_extend_model_arrays(KXmodel model, int nConsOld, int nVarsOld);
// Derives the model's form again from its instruction lists after they were rewritten
// in place outside a load; a failure leaves the model without instruction lists, as a
// failed load does.
int inl_refresh_model_form(KXmodel model);
// The model's form derived from its validated instruction lists, the step every load
// and rebuild ends with: work room, quadratic-form setting, analysis, linear data,
// types and pattern (`added`: lists appended to a loaded model), then the callbacks and
// the start point (`start`: one was given).  *callbacks as inl_finish_load sets it.
int inl_derive_model_form(KXmodel model, bool added, bool start, int *callbacks);
// Undoes a failed load or append: removes what it installed and loaded and releases the
// record; the model is left without instruction lists.
void inl_undo_load(KXmodel model, int callbacks, bool opList);
// Trims the operator-code list to the codes met and sorts it, or frees an empty one.
void inl_close_opcode_list(KXmodel model);
// Releases the record and resets the model's string-list state with it.
void inl_drop_record(KXmodel model);

// Records the failing function (-1 the objective) for KXgetErrorRowIndex (status 11).
void inl_report_failing_function(KXmodel model, int function);

// Polls the progress callback for a load at the given location (the force flag set);
// 2023 when it asks to stop.
int inl_poll(KXmodel model, int location, int force);

// --- The objective for the analysis of infeasible models --------------------------

// Replaces the objective by the constant zero (keep set: the replaced code stays in
// front of it) and reloads the linear objective from it; the reset puts the kept code
// back and reloads again.  0, 2010, 2015 (the quadratic check is on), 2001, or the
// extraction's code.
int inl_objective_to_lp(KXmodel model, int keep);
int inl_objective_to_lp_reset(KXmodel model);
