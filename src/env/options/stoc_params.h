// Parameters of a model's stochastic data.  They are set and read by identifier like
// every other model parameter; the typed parameter functions route the stochastic
// identifiers here.
#pragma once

#include "kavor.h"

// 1 for the int stochastic parameters (43, 600 to 615, 619 to 624, 629, 632 to 634,
// 636, 637, 639, 640, 642, 643), else 0.
int sp_is_int_param(int id);
// 1 for the double stochastic parameters (616 to 618, 625 to 628, 635, 638, 641),
// else 0.
int sp_is_dou_param(int id);

// Stores the int or double that value points to (by the parameter's kind) in the
// model's stochastic data.  0, 2010 for null arguments, 2024 for a value out of range
// or an identifier that is not stochastic, 2011 while the model holds no stochastic
// data that could keep it.
int KXsetModelStocParameter(KXmodel model, int id, void *value);
// Writes the stored value.  0, 2010, 2024 for an identifier that is not stochastic,
// 2009 while the model holds no stochastic data.
int KXgetModelStocParameter(KXmodel model, int id, void *value);
// Stores an int stochastic parameter, creating the model's stochastic data when it is
// missing.  0, 2010, 2024 for an identifier that is not an int stochastic parameter,
// or the error of creating the data or of the store.
int KXsetModelStocIntParameter(KXmodel model, int id, int value);
