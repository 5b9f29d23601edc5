// Where the test programs find the project's files.  The folders are compiled into
// test_paths.cpp alone, so that every other test source compiles to the same object in
// any checkout (and a compile cache can share it between checkouts).
#ifndef KAVOR_TESTS_TEST_PATHS_H
#define KAVOR_TESTS_TEST_PATHS_H

const char *kavor_test_source_dir();  // the project root
const char *kavor_test_data_dir();    // tests/data of the project

#define KAVOR_SOURCE_DIR kavor_test_source_dir()
#define KAVOR_TEST_DATA kavor_test_data_dir()

#endif
