// Names of the information items: the static table of the int and double items
// (KX_IINFO_*, KX_DINFO_*) and the table of the string items (KX_SINFO_*).  The
// formatted-information code turns a template's item name into its identifier with
// them.
#pragma once

constexpr int kInfoNameLen = 60;

struct InfoName {
  int id;
  char name[kInfoNameLen];  // NUL-padded
};

// The int and double items, ordered by identifier; *count receives their number.
const InfoName *opt_info_names(int *count);
// The string items; *count receives their number.
const InfoName *opt_info_string_names(int *count);

// Looks a name up in the int and double table, comparing at most 60 characters and
// scanning the whole table; every match stores its identifier in *id (the last one
// wins).  Returns 1 when the name was found, else 0 with *id unchanged.
int opt_info_name_lookup(const char *name, int *id);
