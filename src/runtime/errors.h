// Error messages: the fixed table of error codes and their texts, and the message
// pool that an environment keeps them in.  The pool packs every text, each ended by a
// zero byte, into one character block; an index gives each code's offset.
#pragma once

// Codes 0 to ERR_POOL_CODES-1 have an index entry; codes outside are unknown.
constexpr int ERR_POOL_CODES = 2599;
// Bytes a caller's buffer needs for the longest message and its terminating zero.
constexpr int ERR_MESSAGE_MAX = 140;

// Builds a pool: allocates the index (every entry -1) and the text block, adds every
// message of the table and shrinks the text block to what is used.  Returns 0 or
// 2001; on failure the partly built fields are left for the caller to free.
int err_create_pool(char **text, int **index, int *used, int *capacity);

// Adds every message of the table through err_pool_add; stops at the first nonzero
// status and returns it.
int err_build_messages(char **text, int *index, int *capacity, int *used);

// Appends one message for `code` at the end of the text block, growing the block when
// needed, and points the code's index entry at it.  Returns 0 or 2001 (nothing added).
int err_pool_add(char **text, int *index, int *capacity, const char *message, int *used,
                 int code);
