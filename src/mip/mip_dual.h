// Values at the MIP solution: the LP that remains when every integer column is fixed
// at its incumbent value, re-solved for its primal values, duals, reduced costs and
// basis.
#pragma once

#include "kavor.h"
