// Number texts that the library reads and writes for other programs (model, solution,
// basis and parameter files, comma-separated report lines) use a "." decimal point
// whatever the host's numeric locale: a decimal comma would split a value into two
// cells, and a file read in such a host would lose every fraction (4.25 read as 4).
#pragma once

#include <locale.h>

// The "C" locale; null when it cannot be made (the thread's own locale is then used).
inline locale_t env_c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Runs the calling thread in the "C" locale for its lifetime; other threads and the
// host's global locale are untouched.
class CLocaleScope {
 public:
  CLocaleScope()
      : old_(env_c_locale() ? uselocale(env_c_locale()) : static_cast<locale_t>(nullptr)) {}
  ~CLocaleScope() {
    if (old_) uselocale(old_);
  }
  CLocaleScope(const CLocaleScope &) = delete;
  CLocaleScope &operator=(const CLocaleScope &) = delete;

 private:
  locale_t old_;
};
