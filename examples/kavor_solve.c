/* Sample host: reads a model from a file, solves it and prints its size, the status,
 * and, when a solution exists, the objective value and the nonzero primal values.
 *
 *   kavor_solve [options] [FILE]
 *
 * Without FILE the small model bundled with this program (KAVOR_SAMPLE_MODEL) is
 * solved.  See usage() for the options.  The file is MPS unless --lp (also chosen by
 * the ending .lp) or --kavor says otherwise; without --fixed or --free an MPS file is
 * read in the fixed form and, when that finds a fault in the file, in the free form.
 *
 * Exit codes: 0 the model was solved and has a solution; 1 bad arguments, a file that
 * cannot be read or a solver error; 2 no solution (infeasible, unbounded, or a limit
 * stopped the solve). */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "kavor.h"

#ifndef KAVOR_SAMPLE_MODEL
#define KAVOR_SAMPLE_MODEL "sample_lp.mps"
#endif

enum { FORM_TRY_BOTH, FORM_FIXED, FORM_FREE, FORM_LP, FORM_KAVOR };
enum { EXIT_SOLVED = 0, EXIT_FAILED = 1, EXIT_NO_SOLUTION = 2 };

typedef struct {
  const char *path;
  int form;
  int method;
  int presolve; /* -1: the library's default */
  double timeLimit; /* below 0: the library's default */
  int logLevel; /* -1: no log */
  long printValues;
} Options;

/* The library's log lines begin with a line feed and end without one; the host ends
 * the last one before it prints a line of its own. */
static int logOpenLine = 0;

static void usage(FILE *to, const char *program) {
  fprintf(to,
          "usage: %s [options] [FILE]\n"
          "  --fixed | --free       MPS form (default: fixed, then free when fixed fails)\n"
          "  --lp | --kavor         LP-format or KAVOR-format file (.lp files are LP)\n"
          "  --method M             primal, dual or barrier (default: the library's choice)\n"
          "  --presolve LEVEL       LP presolve level, 0 turns presolve off\n"
          "  --time-limit SEC       stop the solve after SEC seconds\n"
          "  --log LEVEL            show the library's log at print level LEVEL (1 to 5)\n"
          "  --print-values N       print at most N nonzero values (default 20)\n"
          "exit codes: 0 solved with a solution, 1 bad input or solver error,\n"
          "            2 no solution (infeasible, unbounded or stopped by a limit)\n",
          program);
}

/* Writes text with every byte outside printable ASCII as \xHH, so that a binary file
 * shows no raw bytes; line feeds and tabs pass when keepLines is set. */
static void put_printable(FILE *to, const char *text, int keepLines) {
  const unsigned char *p;
  for (p = (const unsigned char *)text; *p; ++p) {
    if ((*p >= 0x20 && *p < 0x7f) || (keepLines && (*p == '\n' || *p == '\t')))
      fputc(*p, to);
    else
      fprintf(to, "\\x%02x", *p);
  }
}

static void log_line(KXmodel model, const char *text, void *unused) {
  size_t len = strlen(text);
  (void)model;
  (void)unused;
  put_printable(stdout, text, 1);
  if (len > 0) logOpenLine = text[len - 1] != '\n';
  fflush(stdout);
}

static void end_log_line(void) {
  if (logOpenLine) fputc('\n', stdout);
  logOpenLine = 0;
}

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

static int status_has_solution(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL;
}

static void print_error(KXenv env, const char *what, int code) {
  char message[1024] = "";
  if (KXgetErrorMessage(env, code, message) != 0) message[0] = '\0';
  end_log_line();
  fprintf(stderr, "%s failed with error %d: %s\n", what, code, message);
}

/* Whole-string number parsing for the options' values. */
static int parse_long(const char *s, long lo, long hi, long *out) {
  char *end;
  long v;
  errno = 0;
  v = strtol(s, &end, 10);
  if (errno || end == s || *end || v < lo || v > hi) return 0;
  *out = v;
  return 1;
}

static int parse_double(const char *s, double *out) {
  char *end;
  double v;
  errno = 0;
  v = strtod(s, &end);
  if (errno || end == s || *end || !(v >= 0.0)) return 0;
  *out = v;
  return 1;
}

/* Returns 0 with the options filled, 1 for --help, -1 for bad arguments (with a
 * message). */
static int parse_args(int argc, char **argv, Options *o) {
  int a;
  long v;
  for (a = 1; a < argc; ++a) {
    const char *arg = argv[a];
    const char *value = a + 1 < argc ? argv[a + 1] : NULL;
    int takesValue = strcmp(arg, "--method") == 0 || strcmp(arg, "--presolve") == 0 ||
                     strcmp(arg, "--time-limit") == 0 || strcmp(arg, "--log") == 0 ||
                     strcmp(arg, "--print-values") == 0;
    if (takesValue && !value) {
      fprintf(stderr, "%s: %s needs a value\n", argv[0], arg);
      return -1;
    }
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      return 1;
    } else if (strcmp(arg, "--fixed") == 0) {
      o->form = FORM_FIXED;
    } else if (strcmp(arg, "--free") == 0) {
      o->form = FORM_FREE;
    } else if (strcmp(arg, "--lp") == 0) {
      o->form = FORM_LP;
    } else if (strcmp(arg, "--kavor") == 0) {
      o->form = FORM_KAVOR;
    } else if (strcmp(arg, "--method") == 0) {
      if (strcmp(value, "primal") == 0) {
        o->method = KX_METHOD_PRIMAL_SIMPLEX;
      } else if (strcmp(value, "dual") == 0) {
        o->method = KX_METHOD_DUAL_SIMPLEX;
      } else if (strcmp(value, "barrier") == 0) {
        o->method = KX_METHOD_BARRIER;
      } else {
        fprintf(stderr, "%s: --method takes primal, dual or barrier, not '%s'\n", argv[0], value);
        return -1;
      }
      ++a;
    } else if (strcmp(arg, "--presolve") == 0) {
      if (!parse_long(value, 0, INT_MAX, &v)) {
        fprintf(stderr, "%s: --presolve takes a level of 0 or more, not '%s'\n", argv[0], value);
        return -1;
      }
      o->presolve = (int)v;
      ++a;
    } else if (strcmp(arg, "--time-limit") == 0) {
      if (!parse_double(value, &o->timeLimit)) {
        fprintf(stderr, "%s: --time-limit takes seconds (0 or more), not '%s'\n", argv[0], value);
        return -1;
      }
      ++a;
    } else if (strcmp(arg, "--log") == 0) {
      if (!parse_long(value, 0, 100, &v)) {
        fprintf(stderr, "%s: --log takes a print level, not '%s'\n", argv[0], value);
        return -1;
      }
      o->logLevel = (int)v;
      ++a;
    } else if (strcmp(arg, "--print-values") == 0) {
      if (!parse_long(value, 0, LONG_MAX, &o->printValues)) {
        fprintf(stderr, "%s: --print-values takes a count, not '%s'\n", argv[0], value);
        return -1;
      }
      ++a;
    } else if (arg[0] != '-' && !o->path) {
      o->path = arg;
    } else {
      fprintf(stderr, "%s: unexpected argument '%s'\n", argv[0], arg);
      return -1;
    }
  }
  return 0;
}

/* Settings that the readers already obey: the print levels (the text readers print
 * their own lines when the larger of the LP and MIP levels is above 1) and the log. */
static int prepare_model(KXenv env, KXmodel model, const Options *o) {
  int rc = 0;
  if (o->logLevel >= 0) {
    rc = KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, o->logLevel);
    if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_MIP_PRINTLEVEL, o->logLevel);
    if (!rc) rc = KXsetModelLogfunc(model, log_line, NULL);
  }
  if (!rc && o->presolve >= 0) rc = KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, o->presolve);
  if (!rc && o->timeLimit >= 0.0) rc = KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, o->timeLimit);
  if (rc) print_error(env, "Setting the options", rc);
  return rc;
}

/* Whether the text readers write their own messages (with the line of a fault) on
 * standard output for this model. */
static int text_reader_prints(KXmodel model) {
  int lp = 0, mip = 0;
  if (KXgetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, &lp) != 0) return 0;
  if (KXgetModelIntParameter(model, KX_IPARAM_MIP_PRINTLEVEL, &mip) != 0) return 0;
  return (lp > mip ? lp : mip) > 1;
}

/* Reads the file into a new model in the given form; on failure returns a null model
 * with the error in *err and, unless told to be quiet about a fault in the file,
 * prints why, with the line of the file at which reading stopped. */
static KXmodel read_model(KXenv env, const Options *o, int form, int quietOnFault, int *err) {
  const char *what = "Reading the fixed-form MPS file";
  KXmodel model = KXcreateModel(env, err);
  if (!model) {
    print_error(env, "KXcreateModel", *err);
    return NULL;
  }
  *err = prepare_model(env, model, o);
  if (*err) {
    KXdeleteModel(&model);
    return NULL;
  }
  if (form == FORM_LP) {
    what = "Reading the LP file";
    *err = KXreadLPFile(model, o->path);
  } else if (form == FORM_KAVOR) {
    what = "Reading the KAVOR file";
    *err = KXreadKAVORFile(model, o->path);
  } else {
    if (form == FORM_FREE) what = "Reading the free-form MPS file";
    *err = KXreadMPSFile(model, o->path, form == FORM_FREE ? 0 : 1);
  }
  if (*err == 0) return model;
  if (!(quietOnFault && *err == KXERR_ERROR_IN_MPS_FILE)) {
    int line = 0;
    char text[1024] = "";
    if (KXgetErrorMessage(env, *err, text) != 0) text[0] = '\0';
    end_log_line();
    fprintf(stderr, "%s %s failed with error %d: %s\n", what, o->path, *err, text);
    text[0] = '\0';
    /* The text readers have printed their "Error at line N." already. */
    if (KXgetFileError(model, &line, text) == 0 && line > 0 &&
        !((form == FORM_LP || form == FORM_KAVOR) && text_reader_prints(model))) {
      fprintf(stderr, "%s:%d: ", o->path, line);
      put_printable(stderr, text, 0);
      fputc('\n', stderr);
    }
  }
  KXdeleteModel(&model);
  return NULL;
}

/* Names a file that does not exist, cannot be opened or is a folder, with the
 * system's reason; the readers would only say that they could not open it. */
static int check_readable(const char *program, const char *path) {
  struct stat st;
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "%s: cannot open %s: %s\n", program, path, strerror(errno));
    return 0;
  }
  fclose(f);
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    fprintf(stderr, "%s: cannot read %s: %s\n", program, path, strerror(EISDIR));
    return 0;
  }
  return 1;
}

/* Integer and binary columns. */
static int count_integer_columns(KXmodel model, int n) {
  int j, count = 0;
  char *types = (char *)malloc((size_t)(n > 0 ? n : 1));
  if (!types) return 0;
  if (KXgetVarType(model, types) == 0)
    for (j = 0; j < n; ++j) count += types[j] == 'I' || types[j] == 'B';
  free(types);
  return count;
}

static void print_values(KXmodel model, const double *x, int n, long cap, int nameLen) {
  int j;
  long shown = 0, nonzero = 0;
  char *name = (char *)malloc((size_t)nameLen + 16); /* the names' total size bounds each */
  if (!name) {
    fprintf(stderr, "out of memory\n");
    return;
  }
  for (j = 0; j < n; ++j) nonzero += x[j] != 0.0;
  printf("Nonzero primal values: %ld\n", nonzero);
  for (j = 0; j < n && shown < cap; ++j) {
    if (x[j] == 0.0) continue;
    if (KXgetVariableNamej(model, j, name) != 0) sprintf(name, "C%d", j + 1);
    printf("  %-16s %.10g\n", name, x[j]);
    ++shown;
  }
  if (nonzero > shown) printf("  ... and %ld more\n", nonzero - shown);
  free(name);
}

/* Solves the model and, when a solution exists, prints its objective and values.
 * Returns the exit code.
 *
 * A model with integer columns is solved as its continuous relaxation, since this
 * host does not call the integer solver yet.  Calling it instead means: set `mip` to
 * (nInteger > 0), solve with KXsolveMIP (model, &status) when `mip` is set, read the
 * point with KXgetMIPSolution (model, &obj, x), and drop the note below. */
static int solve_and_report(KXenv env, KXmodel model, const Options *o, int n, int nInteger,
                            int nameLen) {
  int status = KX_STATUS_UNKNOWN, rc, code = EXIT_SOLVED;
  const int mip = 0;
  double obj = 0.0;
  double *x;

  if (nInteger > 0 && !mip)
    printf("Note: the integer restrictions of %d columns were relaxed; the result is that of "
           "the continuous relaxation.\n",
           nInteger);
  fflush(stdout);
  rc = KXoptimize(model, o->method, &status);
  end_log_line();
  printf("Status: %s\n", status_name(status));
  if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_ITERATION_LIMIT_REACHED ||
      rc == KXERR_USER_INTERRUPT) {
    char message[1024] = "";
    if (KXgetErrorMessage(env, rc, message) != 0) message[0] = '\0';
    printf("Stopped: %s\n", message);
    return EXIT_NO_SOLUTION;
  }
  if (rc != 0) {
    print_error(env, "Solving", rc);
    return EXIT_FAILED;
  }
  if (status == KX_STATUS_NUMERICAL_ERROR) return EXIT_FAILED;
  if (!status_has_solution(status)) return EXIT_NO_SOLUTION;

  x = (double *)malloc(sizeof(double) * (size_t)(n > 0 ? n : 1));
  if (!x) {
    fprintf(stderr, "out of memory\n");
    return EXIT_FAILED;
  }
  rc = KXgetObjective(model, &obj);
  if (!rc) rc = KXgetPrimalSolution(model, x);
  if (rc) {
    print_error(env, "Reading the solution", rc);
    code = EXIT_FAILED;
  } else {
    printf("Objective: %.10g\n", obj);
    print_values(model, x, n, o->printValues, nameLen);
  }
  free(x);
  return code;
}

int main(int argc, char **argv) {
  Options o = {NULL, FORM_TRY_BOTH, KX_METHOD_AUTO, -1, -1.0, -1, 20};
  int err = 0, code, n = 0, m = 0, nnz = 0, nameLen = 0;
  size_t len;
  KXenv env;
  KXmodel model;

  code = parse_args(argc, argv, &o);
  if (code != 0) {
    usage(code > 0 ? stdout : stderr, argv[0]);
    return code > 0 ? EXIT_SOLVED : EXIT_FAILED;
  }
  if (!o.path) o.path = KAVOR_SAMPLE_MODEL;
  len = strlen(o.path);
  if (o.form == FORM_TRY_BOTH && len > 3 && strcmp(o.path + len - 3, ".lp") == 0)
    o.form = FORM_LP;
  if (!check_readable(argv[0], o.path)) return EXIT_FAILED;

  env = KXcreateEnv(&err);
  if (!env) {
    fprintf(stderr, "KXcreateEnv failed with error %d\n", err);
    return EXIT_FAILED;
  }
  if (o.form == FORM_TRY_BOTH) {
    /* A fault in the file as fixed form may only mean that it is free form. */
    model = read_model(env, &o, FORM_FIXED, 1, &err);
    if (!model && err == KXERR_ERROR_IN_MPS_FILE) model = read_model(env, &o, FORM_FREE, 0, &err);
  } else {
    model = read_model(env, &o, o.form, 0, &err);
  }
  if (!model) {
    KXdeleteEnv(&env);
    return EXIT_FAILED;
  }

  end_log_line();
  printf("Model: %s\n", o.path);
  err = KXgetDimensions(model, &n, &m, NULL, &nnz, NULL, NULL, NULL, NULL, &nameLen, NULL, NULL);
  if (err) {
    print_error(env, "KXgetDimensions", err);
    code = EXIT_FAILED;
  } else {
    const int nInteger = count_integer_columns(model, n);
    printf("Size: %d rows, %d columns (%d integer), %d nonzeros\n", m, n, nInteger, nnz);
    code = solve_and_report(env, model, &o, n, nInteger, nameLen);
  }

  KXdeleteModel(&model);
  KXdeleteEnv(&env);
  return code;
}
