/* Sample host: reads a model from a file, solves it with KXoptimize and prints the
 * status, the objective value and the nonzero primal values with their names.
 *
 *   kavor_solve [--fixed | --free | --lp | --kavor] [FILE]
 *
 * --lp reads an LP-format file (also chosen by the ending .lp), --kavor a KAVOR text
 * file.  Otherwise the file is MPS: without --fixed or --free it is read in the fixed
 * form and, when that finds a fault in the file, again in the free form.  Without a file the small model
 * bundled with this program (KAVOR_SAMPLE_MODEL) is solved.  The exit code is 0 when
 * the model was read and solved, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kavor.h"

#ifndef KAVOR_SAMPLE_MODEL
#define KAVOR_SAMPLE_MODEL "sample_lp.mps"
#endif

enum { FORM_TRY_BOTH, FORM_FIXED, FORM_FREE, FORM_LP, FORM_KAVOR };

static const char *status_name(int status) {
  switch (status) {
    case KX_STATUS_OPTIMAL: return "optimal";
    case KX_STATUS_BASIC_OPTIMAL: return "basic optimal";
    case KX_STATUS_INFEASIBLE: return "infeasible";
    case KX_STATUS_UNBOUNDED: return "unbounded";
    case KX_STATUS_FEASIBLE: return "feasible";
    case KX_STATUS_INFORUNB: return "infeasible or unbounded";
    case KX_STATUS_LOCAL_OPTIMAL: return "local optimal";
    case KX_STATUS_LOCAL_INFEASIBLE: return "local infeasible";
    case KX_STATUS_CUTOFF: return "cutoff";
    case KX_STATUS_NUMERICAL_ERROR: return "numerical error";
    case KX_STATUS_LOADED: return "loaded, not solved";
    default: return "unknown";
  }
}

static void print_error(KXenv env, const char *what, int code) {
  char message[160] = "";
  if (KXgetErrorMessage(env, code, message) != 0) message[0] = '\0';
  fprintf(stderr, "%s failed with error %d: %s\n", what, code, message);
}

/* Reads the file into a new model in the given form; on failure returns a null model
 * with the error in *err and, unless told to be quiet about a fault in the file,
 * prints why, with the line of the file at which reading stopped. */
static KXmodel read_model(KXenv env, const char *path, int form, int quietOnFault, int *err) {
  KXmodel model = KXcreateModel(env, err);
  if (!model) {
    print_error(env, "KXcreateModel", *err);
    return NULL;
  }
  const char *what = "Reading the fixed-form MPS file";
  if (form == FORM_LP) {
    what = "Reading the LP file";
    *err = KXreadLPFile(model, path);
  } else if (form == FORM_KAVOR) {
    what = "Reading the KAVOR file";
    *err = KXreadKAVORFile(model, path);
  } else {
    if (form == FORM_FREE) what = "Reading the free-form MPS file";
    *err = KXreadMPSFile(model, path, form == FORM_FREE ? 0 : 1);
  }
  if (*err == 0) return model;
  if (!(quietOnFault && *err == KXERR_ERROR_IN_MPS_FILE)) {
    int line = 0;
    char text[256] = "";
    print_error(env, what, *err);
    if (KXgetFileError(model, &line, text) == 0 && line > 0)
      fprintf(stderr, "%s:%d: %s\n", path, line, text);
  }
  KXdeleteModel(&model);
  return NULL;
}

static void print_solution(KXmodel model) {
  int n = 0, nameLen = 0;
  double *x;
  char *name;
  int j;
  if (KXgetDimensions(model, &n, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &nameLen, NULL, NULL) !=
      0)
    return;
  /* The names' total text size bounds the longest name. */
  x = (double *)malloc(sizeof(double) * (size_t)(n > 0 ? n : 1));
  name = (char *)malloc((size_t)nameLen + 16);
  if (!x || !name) {
    fprintf(stderr, "out of memory\n");
    free(x);
    free(name);
    return;
  }
  if (KXgetPrimalSolution(model, x) == 0) {
    printf("Nonzero primal values:\n");
    for (j = 0; j < n; ++j) {
      if (x[j] == 0.0) continue;
      if (KXgetVariableNamej(model, j, name) != 0) sprintf(name, "C%d", j + 1);
      printf("  %-16s %.10g\n", name, x[j]);
    }
  }
  free(x);
  free(name);
}

int main(int argc, char **argv) {
  const char *path = NULL;
  int form = FORM_TRY_BOTH;
  int err = 0, status = KX_STATUS_UNKNOWN, rc;
  int a;
  double obj = 0.0;
  KXenv env;
  KXmodel model;

  for (a = 1; a < argc; ++a) {
    if (strcmp(argv[a], "--fixed") == 0) {
      form = FORM_FIXED;
    } else if (strcmp(argv[a], "--free") == 0) {
      form = FORM_FREE;
    } else if (strcmp(argv[a], "--lp") == 0) {
      form = FORM_LP;
    } else if (strcmp(argv[a], "--kavor") == 0) {
      form = FORM_KAVOR;
    } else if (argv[a][0] != '-' && !path) {
      path = argv[a];
    } else {
      fprintf(stderr, "usage: %s [--fixed | --free | --lp | --kavor] [FILE]\n", argv[0]);
      return 1;
    }
  }
  if (!path) path = KAVOR_SAMPLE_MODEL;
  if (form == FORM_TRY_BOTH && strlen(path) > 3 && strcmp(path + strlen(path) - 3, ".lp") == 0)
    form = FORM_LP;

  env = KXcreateEnv(&err);
  if (!env) {
    fprintf(stderr, "KXcreateEnv failed with error %d\n", err);
    return 1;
  }
  if (form == FORM_TRY_BOTH) {
    /* A fault in the file as fixed form may only mean that it is free form. */
    model = read_model(env, path, FORM_FIXED, 1, &err);
    if (!model && err == KXERR_ERROR_IN_MPS_FILE) model = read_model(env, path, FORM_FREE, 0, &err);
  } else {
    model = read_model(env, path, form, 0, &err);
  }
  if (!model) {
    KXdeleteEnv(&env);
    return 1;
  }
  printf("Model: %s\n", path);

  rc = KXoptimize(model, KX_METHOD_AUTO, &status);
  printf("Status: %s\n", status_name(status));
  if (rc != 0) {
    print_error(env, "KXoptimize", rc);
  } else {
    if (KXgetObjective(model, &obj) == 0) printf("Objective: %.10g\n", obj);
    print_solution(model);
  }

  KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return rc == 0 ? 0 : 1;
}
