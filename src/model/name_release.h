// Release of a model's name data, and the classification of its columns (and of the
// rows that hold them) as continuous, binary or general integer.
#pragma once

#include "model/model.h"

// Column classes: 'C' is continuous; 'B', or any other type with bounds exactly 0
// and 1, is binary; 'I' with other bounds is general integer.  Each output may be
// null.  The binary count includes the set members and the semicontinuous columns.
// 0, 2010 (null model) or 2009 (not loaded, or a negative callback location).
int util_count_column_types(KXmodel model, int *nCont, int *nBin, int *nGen);

// Rows holding at least one continuous, binary or general-integer column (a row may
// count in several classes; any other column type with bounds other than 0 and 1
// counts as general).  Each output may be null.  0, 2010, 2009 or 2001.
int util_count_row_column_types(KXmodel model, int *nContRows, int *nBinRows, int *nGenRows);
