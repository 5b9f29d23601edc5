// The model's stochastic record, as far as the library builds it yet: the names of the
// stochastic parameters that the model's instruction lists refer to.
#pragma once

#include "kavor.h"

struct StocData {
  // Parameter names: the text pool holds the names in index order, each followed by
  // its zero byte; offsets[k] is where name k starts.  paszParNames is the name array
  // while the names are collected and is released once the offsets exist.
  int nParNames;
  char **paszParNames;
  char *pachParText;
  int *paiParOfs;
};

// Creates the model's StocData (replacing an existing one).  0 or 2001.
int sp_stoc_create(KXmodel model);
// Copies the name of parameter index into buffer.  0; 2010 for a null argument, 2009
// when the model has no such parameter.
int KXgetStocParName(KXmodel model, int index, char *buffer);
