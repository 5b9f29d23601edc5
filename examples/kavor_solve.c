/* Sample host: creates an environment and prints the library's version. */
#include <stdio.h>

#include "kavor.h"

int main(void) {
  int err = 0;
  char version[64];
  char build[512];
  KXenv env = KXcreateEnv(&err);
  if (!env) {
    fprintf(stderr, "KXcreateEnv failed with error %d\n", err);
    return 1;
  }
  KXgetVersionInfo(version, build);
  printf("KAVOR %s\n%s\n", version, build);
  KXdeleteEnv(&env);
  return 0;
}
