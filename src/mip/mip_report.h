// The MIP driver's report lines (size banners, result report, statistics, error line).
#pragma once

#include "env/options/mip_options.h"
#include "kavor.h"
#include "mip/bb_context.h"

// Where the lines go: the model's log function, through the driver's 255-character
// buffer, when printLevel is above 0.
struct MipReport {
  KXmodel model;
  char *buf;
  int printLevel;
};

void mip_log(const MipReport &r, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The size banner of the model as given (reduced false) or as presolve left it.
void mip_report_size(const MipReport &r, KXmodel m, int nInt, bool reduced);
// The result report by the context's search status.
void mip_report_result(const MipReport &r, const BnbContext *ctx, KXmodel w, int nInt);
void mip_report_statistics(const MipReport &r, const BnbContext *ctx, KXmodel m);
void mip_report_error(const MipReport &r, KXmodel m, int err, const BnbContext *ctx);
