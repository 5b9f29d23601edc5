// Recoding of instruction lists into the special operators (see recode.cpp).
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// Rewrites every objective and row of the model in place: x*exp(-a/x) shapes become
// EP_XEXPNAX, ln(PSN(u)) EP_LNPSNX, ln(1 - PSN(x)) EP_LNCPSN, x*log(x) and x*ln(x) (also
// inside x*L(a*x) and x*L(c0 + c1*x)) EP_LOGX and EP_LNX, and products of powers the
// exponential of a sum of logarithm terms; EP_NO_OP words disappear.  0, 2010 (null
// model or no instruction list) or 2001.
int lin_recode_functions(KXmodel model);
// Writes function index of block again from the old code (a copy of the block's code).
int lin_recode_function(KXmodel model, CodeBlock *block, int index, const int *oldCode);
