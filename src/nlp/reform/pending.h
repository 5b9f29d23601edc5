// Routines of the linearisation, the reformulation and the convex relaxation that the
// instruction-list loads call.  Until those stages exist they change nothing, and a
// function is copied as it stands.
#pragma once

#include "kavor.h"

struct LinOperandStack;
struct LinWordBuffer;

// Copies the words [from, to) of code into the objective block (set 0) or the row
// block (set 1) as function index: its begin, end and length are set.  0 or 2001.
int lin_linearize_function(KXmodel model, int index, int set, const int *code, int from, int to,
                           LinOperandStack *stack, LinWordBuffer *scratch);
// Linearises the model's nonlinear functions at the given level.
int KXlinearizeModel(KXmodel model, int level);
// Reformulates the model's instruction lists and adds their convex relaxation.
int KXconvexrelaxModel(KXmodel model, int kind);
// Adds a binary per semicontinuous column and set member for the global optimiser.
int rlx2_reform_semicont(KXmodel model);
