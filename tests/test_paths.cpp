/*
 * Hands out two folder paths that macros fix at compile time.
 */
#include "test_paths.h"

const char *kavor_test_source_dir() { return KAVOR_PROJECT_ROOT; }
const char *kavor_test_data_dir() { return KAVOR_PROJECT_TEST_DATA; }
