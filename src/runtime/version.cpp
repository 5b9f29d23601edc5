/*
 * Puts together the version and build texts of the library. The target's letter is fixed by the
 * preprocessor, and a table turns it into a platform name; the two solver packages are asked for
 * their versions at each call. KXgetVersionInfo joins these with the library's own constants and
 * the compile date and time.
 */
#include "runtime/version.h"

#include <cstdio>

#include "kavor.h"
#include "platform/coi/coi.h"
#include "platform/msk/msk.h"

namespace {

struct PlatformName {
  char letter;
  const char *text;
};

// Searched by letter, so the order is free; it also names platforms other than the one being built
// for.
const PlatformName kPlatforms[] = {
    {'B', "Windows x64"},          {'C', "Windows Itanium"},
    {'D', "Linux x64"},            {'E', "Linux Itanium"},
    {'F', "Mac OSX 32-bit"},       {'G', "HP Unix 32-bit"},
    {'H', "HP Unix 64-bit"},       {'I', "Solaris Sparc 64-bit"},
    {'J', "Mac OSX 64-bit"},       {'K', "Solaris x86 32-bit"},
    {'L', "Linux x86"},            {'M', "Solaris x86 64-bit"},
    {'S', "Solaris Sparc 32-bit"}, {'W', "Windows x86"},
};

// The letter of the target this library is built for; '?' names no platform.
constexpr char kBuildPlatform =
#if defined(_WIN64) && defined(_M_IA64)
    'C';
#elif defined(_WIN64)
    'B';
#elif defined(_WIN32)
    'W';
#elif defined(__linux__) && (defined(__x86_64__) || defined(__amd64__))
    'D';
#elif defined(__linux__) && defined(__ia64__)
    'E';
#elif defined(__linux__) && defined(__i386__)
    'L';
#elif defined(__APPLE__) && defined(__LP64__)
    'J';
#elif defined(__APPLE__)
    'F';
#else
    '?';
#endif

}  // namespace

// A null pointer is accepted and simply receives nothing.
int env_platform_letter(char *letter) {
  if (letter) *letter = kBuildPlatform;
  return 0;
}

// Returns a string constant, which the caller must not free; '?' is not in the table and takes the
// fallback.
const char *env_platform_text(char letter) {
  for (const PlatformName &p : kPlatforms)
    if (p.letter == letter) return p.text;
  return "? (unknown)";
}

KXAPI void KXgetVersionInfo(char *pachVernum, char *pachBuildDate) {
  float nlpVersion = 0.0f;
  char suffix[8] = {0};
  COI_VERSION(&nlpVersion, suffix, 1);
  // Only the first suffix character is used, with a zero byte added here; an empty suffix prints
  // as nothing.
  char suffix1[2] = {suffix[0], '\0'};
  char nlpText[64];
  // %g rounds to six significant digits, which hides the float's own rounding: 3.1f prints as 3.1.
  std::snprintf(nlpText, sizeof nlpText, "Nonlinear Solver Version %g%s",
                static_cast<double>(nlpVersion), suffix1);

  int major = 0, minor = 0, build = 0, revision = 0;
  MSK_getversion(&major, &minor, &build, &revision);
  char ipmText[80];
  std::snprintf(ipmText, sizeof ipmText, "Barrier Solver Version %d.%d.%d.%03d", major, minor,
                build, revision);

  char letter = '?';
  env_platform_letter(&letter);
  const char *platform = env_platform_text(letter);

  if (pachVernum)
    std::sprintf(pachVernum, "%d.%d.%d.%03d", KX_VERSION_MAJOR, KX_VERSION_MINOR,
                 KX_VERSION_BUILD, KX_VERSION_REVISION);
  if (pachBuildDate)
    std::sprintf(pachBuildDate, "%s %s\n%s, %s\nPlatform %s", __DATE__, __TIME__, ipmText,
                 nlpText, platform);
}
