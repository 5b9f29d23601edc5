// The definition and registration calls of the nonlinear-solver layer: each one checks
// the control vector and its value and stores the value in the vector's record.
#include <cctype>
#include <climits>
#include <cstring>

#include "platform/coi/coi_internal.h"

namespace {

// Writes the whole record back over the front of the vector. It is the counterpart of
// coi_load_control: each definition loads a copy, changes one field and stores it here, so the
// vector needs room for at least COIDEF_SIZE() ints.
void store(int *cntvect, const CoiControl &c) { std::memcpy(cntvect, &c, sizeof c); }

// Applies f to the vector's record when the vector is initialised and f accepts the
// change; 0 then, 1 otherwise.
template <typename F>
int update(int *cntvect, F f) {
  // f works on a local copy that is stored only after f accepts, so a refusal leaves the caller's
  // vector as it was.
  CoiControl c;
  if (!coi_load_control(cntvect, &c)) return 1;
  if (!f(c)) return 1;
  store(cntvect, c);
  return 0;
}

// The minimum is inclusive: NUMVAR passes 1, so 0 is refused and 1 stored. No value is compared
// with another field, so definitions may come in any order, OBJCON before NUMCON for instance.
int set_int(int *cntvect, const int *value, int CoiControl::*field, int minimum) {
  if (!value || *value < minimum) return 1;
  const int v = *value;
  return update(cntvect, [&](CoiControl &c) {
    c.*field = v;
    return true;
  });
}

// Values such as 2 or -1 are refused here; what remains passes the minimum of 0 in set_int.
int set_flag(int *cntvect, const int *value, int CoiControl::*field) {
  if (!value || (*value != 0 && *value != 1)) return 1;
  return set_int(cntvect, value, field, 0);
}

// A null fn is stored like any other and so clears an earlier registration.
template <typename Fn>
int set_callback(int *cntvect, Fn fn, Fn CoiControl::*field) {
  return update(cntvect, [&](CoiControl &c) {
    c.*field = fn;
    return true;
  });
}

}  // namespace

// The record is copied before its magic is tested, so *out is overwritten even when the result is
// false. A zero-filled vector fails the test because COI_MAGIC is not 0.
bool coi_load_control(const int *cntvect, CoiControl *out) {
  if (!cntvect) return false;
  std::memcpy(out, cntvect, sizeof *out);
  return out->magic == COI_MAGIC;
}

// Rounds up to whole ints: with 4-byte ints, a record of 9 bytes would need (9 + 3) / 4 = 3.
int COIDEF_SIZE(void) {
  return static_cast<int>((sizeof(CoiControl) + sizeof(int) - 1) / sizeof(int));
}

// Cannot go through update, which demands the magic that is set here. Calling it again drops every
// earlier definition and callback.
int COIDEF_INI(int *cntvect) {
  if (!cntvect) return 1;
  CoiControl c;
  std::memset(&c, 0, sizeof c);
  c.magic = COI_MAGIC;
  c.optdir = -1;
  c.itlim = 10000;
  // CoiModel::tooManyErrors compares with >, so at 0 the first evaluation error already exceeds
  // the limit.
  c.errlim = 0;
  c.fvinclin = 1;
  c.maxsup = -1;
  c.reslim = 1e10;
  store(cntvect, c);
  return 0;
}

int COIDEF_NUMVAR(int *v, const int *x) { return set_int(v, x, &CoiControl::numvar, 1); }
int COIDEF_NUMCON(int *v, const int *x) { return set_int(v, x, &CoiControl::numcon, 1); }
int COIDEF_NUMNZ(int *v, const int *x) { return set_int(v, x, &CoiControl::numnz, 0); }
int COIDEF_NUMNLNZ(int *v, const int *x) { return set_int(v, x, &CoiControl::numnlnz, 0); }
int COIDEF_BASE(int *v, const int *x) {
  if (!x || *x != 0) return 1;
  return set_int(v, x, &CoiControl::base, 0);
}
// The first test shuts out 0, which a minimum of -1 alone would let through.
int COIDEF_OPTDIR(int *v, const int *x) {
  if (!x || (*x != -1 && *x != 1)) return 1;
  return set_int(v, x, &CoiControl::optdir, -1);
}
int COIDEF_OBJCON(int *v, const int *x) { return set_int(v, x, &CoiControl::objcon, 0); }
int COIDEF_ITLIM(int *v, const int *x) { return set_int(v, x, &CoiControl::itlim, 0); }
int COIDEF_ERRLIM(int *v, const int *x) { return set_int(v, x, &CoiControl::errlim, 0); }
int COIDEF_STDOUT(int *v, const int *x) { return set_flag(v, x, &CoiControl::stdoutFlag); }
int COIDEF_INISTAT(int *v, const int *x) { return set_int(v, x, &CoiControl::inistat, 0); }
int COIDEF_FVFORALL(int *v, const int *x) { return set_flag(v, x, &CoiControl::fvforall); }
int COIDEF_FVINCLIN(int *v, const int *x) { return set_flag(v, x, &CoiControl::fvinclin); }
int COIDEF_EMPTYROW(int *v, const int *x) { return set_flag(v, x, &CoiControl::emptyrow); }
int COIDEF_EMPTYCOL(int *v, const int *x) { return set_flag(v, x, &CoiControl::emptycol); }
int COIDEF_DISCONT(int *v, const int *x) { return set_flag(v, x, &CoiControl::discont); }
int COIDEF_DEBUG2D(int *v, const int *x) { return set_int(v, x, &CoiControl::debug2d, 0); }
int COIDEF_DEBUGFV(int *v, const int *x) { return set_int(v, x, &CoiControl::debugfv, 0); }
// INT_MIN lets every int pass, the default -1 included.
int COIDEF_MAXSUP(int *v, const int *x) { return set_int(v, x, &CoiControl::maxsup, INT_MIN); }
int COIDEF_NUM2D(int *v, const int *x) { return set_int(v, x, &CoiControl::num2d, 0); }

int COIDEF_RESLIM(int *cntvect, const double *value) {
  // Written as a negated comparison so that NaN is refused too; *value <= 0.0 would be false for
  // it.
  if (!value || !(*value > 0.0)) return 1;
  const double r = *value;
  return update(cntvect, [&](CoiControl &c) {
    c.reslim = r;
    return true;
  });
}

// Only the address is kept, null included; the memory stays the caller's and must outlive the run
// that hands it to the callbacks.
int COIDEF_USRMEM(int *cntvect, void *usrmem) {
  return update(cntvect, [&](CoiControl &c) {
    c.usrmem = usrmem;
    return true;
  });
}

int COIDEF_MESSAGE(int *v, CoiMessageFn f) { return set_callback(v, f, &CoiControl::message); }
int COIDEF_ERRMSG(int *v, CoiErrMsgFn f) { return set_callback(v, f, &CoiControl::errmsg); }
int COIDEF_STATUS(int *v, CoiStatusFn f) { return set_callback(v, f, &CoiControl::status); }
int COIDEF_SOLUTION(int *v, CoiSolutionFn f) { return set_callback(v, f, &CoiControl::solution); }
int COIDEF_READMATRIX(int *v, CoiReadMatrixFn f) {
  return set_callback(v, f, &CoiControl::readmatrix);
}
int COIDEF_FDEVAL(int *v, CoiFdEvalFn f) { return set_callback(v, f, &CoiControl::fdeval); }
int COIDEF_2DDIR(int *v, Coi2DDirFn f) { return set_callback(v, f, &CoiControl::dir2d); }
int COIDEF_2DLAGR(int *v, Coi2DLagrFn f) { return set_callback(v, f, &CoiControl::lagr2d); }
int COIDEF_OPTION(int *v, CoiOptionFn f) { return set_callback(v, f, &CoiControl::option); }
int COIDEF_PROGRESS(int *v, CoiProgressFn f) { return set_callback(v, f, &CoiControl::progress); }

// Without a callback the settings keep their defaults. A name handed out twice takes the later
// accepted value.
void coi_read_options(const CoiControl &c, CoiSettings *s) {
  if (!c.option) return;
  // A caller that never hands out a blank name still ends the list here.
  for (int call = 1; call <= 1000; ++call) {
    // Blanks are filled in anew for each call, so a callback that leaves the name untouched ends
    // the list.
    char name[9];
    std::memset(name, ' ', 8);
    name[8] = '\0';
    // Zeroed per call, so a value the callback does not set never carries over from the previous
    // option.
    double rval = 0.0;
    int ival = 0, lval = 0;
    c.option(call, &rval, &ival, &lval, c.usrmem, name);
    name[8] = '\0';
    char key[9];
    // Blanks are dropped wherever they stand and letters raised, so "rtmaxj  " gives the key
    // RTMAXJ.
    int len = 0;
    for (int k = 0; k < 8 && name[k] != '\0'; ++k)
      if (name[k] != ' ') key[len++] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[k])));
    key[len] = '\0';
    if (len == 0) return;
    // False for zero, negative values and NaN; a real option then matches no branch and its
    // setting stays. RTMAXV is also capped: 1e30 becomes 1e20, while 1e10 is kept.
    const bool positive = rval > 0.0;
    if (!std::strcmp(key, "LSSCAL")) s->scaling = lval != 0;
    else if (!std::strcmp(key, "RTREDG") && positive) s->optTol = rval;
    else if (!std::strcmp(key, "RTNWMI") && positive) s->feasTol = rval;
    else if (!std::strcmp(key, "RTNWMA") && positive) s->acceptFeasTol = rval;
    else if (!std::strcmp(key, "RTOBJR") && positive) s->objChangeTol = rval;
    else if (!std::strcmp(key, "LFILOG") && ival > 0) s->logFrequency = ival;
    else if (!std::strcmp(key, "RTMAXJ") && positive) s->maxDerivative = rval;
    else if (!std::strcmp(key, "RTMAXV") && positive) s->infBound = rval < 1e20 ? rval : 1e20;
  }
}
