// The parameter listing of KXgetFormattedInfo (template index 10): the names of a
// fixed list of model parameters and their values, each line separated by ", ".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/c_locale.h"
#include "env/formatted_info.h"
#include "env/param_table.h"

namespace {

const int kListed[] = {
    27,  29,  31,  32,  33,  34,  37,  40,  41,  59,  368, 51,  53,  54,  55,  56,  57,  58,
    200, 201, 202, 204, 205, 206, 207, 208, 209, 210, 211, 214, 216, 217, 218, 219, 220, 226,
    221, 223, 224, 303, 304, 355, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 317,
    318, 319, 324, 366, 367, 325, 326, 327, 328, 329, 331, 332, 333, 335, 336, 337, 338, 339,
    340, 343, 344, 345, 383, 346, 353, 347, 348, 349, 350, 351, 354, 352, 400, 401, 402, 403,
    404, 405, 407, 408, 409, 410, 411, 412, 413, 414, 415, 417, 419, 420, 421, 422, 423, 424,
    425, 428, 550, 551, 552, 553, 554, 561, 562, 556, 560, 4066, 4067, -1};

constexpr int kLineMax = KX_FORMATTED_INFO_BUFLEN - 1;

struct Line {
  char text[KX_FORMATTED_INFO_BUFLEN];
  int len;
  bool overflow;
  void append(const char *s) {
    const int n = static_cast<int>(std::strlen(s));
    if (n > kLineMax - len) {
      overflow = true;
      return;
    }
    std::memcpy(text + len, s, static_cast<std::size_t>(n) + 1);
    len += n;
  }
  void cut_at_last_comma() {
    char *c = std::strrchr(text, ',');
    if (c) {
      *c = '\0';
      len = static_cast<int>(c - text);
    }
  }
};

}  // namespace

int fmt_param_listing(KXmodel model, char *header, char *values) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  ParamInfo *table = par_param_table();
  const int count = par_count_params(nullptr);
  // The process-wide table is kept in identifier order from now on.
  std::sort(table, table + count,
            [](const ParamInfo &a, const ParamInfo &b) { return a.id < b.id; });

  Line local[2];
  std::memset(local, 0, sizeof(local));
  Line *head = &local[0];
  Line *body = &local[1];

  int status = 0;
  // The values line is one record of a comma-separated table.
  CLocaleScope cLocale;
  for (int k = 0; kListed[k] >= 0; ++k) {
    const int id = kListed[k];
    const ParamInfo *p = std::lower_bound(
        table, table + count, id, [](const ParamInfo &a, int key) { return a.id < key; });
    if (p == table + count || p->id != id) continue;
    char value[64];
    if (p->size == 8) {
      double d = -1.0;
      status = KXgetModelDouParameter(model, id, &d);
      if (status) continue;
      std::snprintf(value, sizeof(value), "%g, ", d);
    } else {
      int i = -1;
      status = KXgetModelIntParameter(model, id, &i);
      if (status) continue;
      std::snprintf(value, sizeof(value), "%d, ", i);
    }
    char name[128];
    std::snprintf(name, sizeof(name), "%s, ", p->name ? p->name : "");
    body->append(value);
    head->append(name);
  }
  if (head->overflow || body->overflow) return KXERR_INTERNAL_ERROR;
  head->cut_at_last_comma();
  body->cut_at_last_comma();
  if (header) std::memcpy(header, head->text, static_cast<std::size_t>(head->len) + 1);
  if (values) std::memcpy(values, body->text, static_cast<std::size_t>(body->len) + 1);
  return status;
}
