/* Sample host: creates an environment and prints the library's version. */
#include <stdio.h>

#include "kavor.h"

int main(void) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) {
    fprintf(stderr, "KXcreateEnv failed with error %d\n", err);
    return 1;
  }
  printf("KAVOR environment created\n");
  KXdeleteEnv(&env);
  return 0;
}
