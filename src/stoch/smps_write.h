// Shared pieces of the SMPS writers.
#pragma once

#include "kavor.h"

struct StocData;

// The two comment lines that open every written time and stoch file.
extern const char *const kSmpsRuler1;
extern const char *const kSmpsRuler2;
// True when a file name fits the writers' 255-byte buffers.
bool sp_name_fits(const char *name);
