// Version information: the library's version numbers and the build target's letter.
#pragma once

constexpr int KX_VERSION_MAJOR = 7;
constexpr int KX_VERSION_MINOR = 0;
constexpr int KX_VERSION_BUILD = 1;
constexpr int KX_VERSION_REVISION = 97;

// Stores the letter of the build target and returns 0.
int env_platform_letter(char *letter);
// The platform text of a target letter; "? (unknown)" for a letter with no platform.
const char *env_platform_text(char letter);
