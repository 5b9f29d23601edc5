// The print flags of a global solve, its user messages through the log callback and
// its developer trace lines.
#include <cstdarg>
#include <cstdio>

#include "driver/log_relay.h"
#include "env/options/gop_options.h"
#include "global/gop.h"
#include "model/model.h"

// Turns the print-level option into a flag word and formats messages that reach the log callback
// only when bit 2 of that word is set. Trace lines go to a file instead and ignore the flags.
int gop_print_flags(KXmodel model) {
  if (!model || !model->pGopOptions) return 0;
  const GopOptions *o = model->pGopOptions;
  int flags = o->nPrintLevel;
  // Outside a run level 1 becomes 3, so messages appear; inside a run it stays 1 and gop_message
  // drops them.
  if (o->flg_in_gop == 0 && flags > 0 && !(flags & 2)) flags |= 2;
  return flags;
}

KXmodel gop_log_model(KXmodel model) {
  if (!model) return nullptr;
  return model->pTopParent ? model->pTopParent : model;
}

void gop_message(KXmodel logModel, int flags, const char *fmt, ...) {
  if (!(flags & 2) || !logModel || !logModel->pfLogFunc) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  opt_log_relay(logModel, buf, logModel->pvLogData);
}

void gop_trace(FILE *fp, const char *fmt, ...) {
  if (!fp) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(fp, fmt, ap);
  va_end(ap);
  std::fflush(fp);
}
