// Start-up pieces shared by the fuzz targets: the environment every input uses and the
// names of their per-process scratch files.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "kavor.h"

// The environment of the whole run; null when it cannot be made.
inline KXenv fuzz_make_env() {
  int err = 0;
  return KXcreateEnv(&err);
}

// Writes "<dir>/<stem>_<pid><suffix>" into out, with dir /dev/shm where it can be
// written and /tmp otherwise, so that parallel fuzzing processes use files of their own.
inline void fuzz_scratch_path(char *out, std::size_t size, const char *stem, const char *suffix) {
  const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::snprintf(out, size, "%s/%s_%d%s", dir, stem, static_cast<int>(getpid()), suffix);
}

// Whether the file at path holds a line of more than 1024 characters: a written file
// whose names come close to a line's length, which its reader may refuse.
inline bool has_long_line(const char *path) {
  std::FILE *fp = std::fopen(path, "rb");
  if (!fp) return false;
  int c, run = 0;
  bool longLine = false;
  while ((c = std::fgetc(fp)) != EOF) {
    run = c == '\n' ? 0 : run + 1;
    if (run > 1024) longLine = true;
  }
  std::fclose(fp);
  return longLine;
}
