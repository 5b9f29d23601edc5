// Parameter files: one "name = value" line per parameter of the parameter table, and
// a companion comma-separated file of the same values.
#pragma once

#include "kavor.h"

// Writes the environment's parameter values to a parameter file and its companion
// file, like KXwriteModelParameter does for a model.  0, 2010, 2002 or 2001.
int env_write_parameters(KXenv env, const char *fileName);
