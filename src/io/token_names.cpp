// Lookups of rows and columns by the words of blank-separated text files.
#include "io/token_names.h"

#include <cstring>

namespace {

// Resolves a word to a column or row index by an exact search and, for short words, a second
// search with the blanks of a fixed-width name restored.
constexpr std::size_t kFixedField = 8;

int lookup(KXmodel model, const char *token, int *index, int notFound,
           int (*find)(KXmodel, const char *, int *)) {
  int rc = find(model, token, index);
  const std::size_t len = token ? std::strlen(token) : 0;
  // Only the not-found code leads to the retry, and other errors return unchanged; "X01" is
  // searched again with five blanks added, while an empty word is not.
  if (rc == notFound && len > 0 && len < kFixedField) {
    char filled[kFixedField + 1];
    std::memset(filled, ' ', kFixedField);
    std::memcpy(filled, token, len);
    filled[kFixedField] = '\0';
    rc = find(model, filled, index);
  }
  return rc;
}

}  // namespace

int io_column_of_token(KXmodel model, const char *token, int *index) {
  return lookup(model, token, index, KXERR_COLUMN_TOKEN_NOT_FOUND, KXgetVariableIndex);
}

int io_row_of_token(KXmodel model, const char *token, int *index) {
  return lookup(model, token, index, KXERR_ROW_TOKEN_NOT_FOUND, KXgetConstraintIndex);
}
