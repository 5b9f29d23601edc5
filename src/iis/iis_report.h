// Shared pieces of the IIS and IUS report writers: labels of rows and columns, number
// texts, and the row-wise view of the model's matrix.
#pragma once

#include <string>
#include <vector>

#include "kavor.h"

// Rewrites a label in place: '#', '+', '-', '.', '[' and ']' become '_', and a label
// that starts with a digit gets a leading 'V'.  The buffer holds size bytes; a label
// that would not fit with its 'V' is left without it and the call returns 0, else 1.
int iis_sanitize_name(char *label, int size);
// The same on a string (always fits).
void iis_sanitize_label(std::string *label);

// A row's label: its name when the model has row names and the name is not empty,
// else "R%07d".  Columns likewise with "C%07d".
std::string iis_row_label(KXmodel model, int i);
std::string iis_col_label(KXmodel model, int j);

// "%.16f" with the trailing zeros after the point removed ("3.", "-0.25").
std::string iis_trimmed_number(double v);
// A coefficient, right-hand side or bound of a report: "%f" ("%+f" with sign) when
// those six decimals read back as the same number, else "%.17g" ("%+.17g"), so that a
// coefficient of 1.6e-6 is not written as 0.000002 and the report loads as the model
// it describes.
std::string iis_report_number(double v, bool sign);

// The model's matrix row by row; every row lists its entries in increasing column
// order.
struct IisRowView {
  std::vector<int> start;   // m + 1 entries
  std::vector<int> col;
  std::vector<double> coef;
};
// 0, or the code of the failed read.
int iis_row_view(KXmodel model, IisRowView *view);

// File name for the MPS and MPI forms of the IIS: the text from the last '.' on is
// replaced by ext (".mps" or ".mpi"), or ext is appended when the name has none.  The
// result must fit a buffer of 256 characters with its zero: 0, or 2002 when it does not.
int iis_model_file_name(const char *name, const char *ext, char *out, int size);

int iis_write_mps(KXmodel model, const char *pszFname);
