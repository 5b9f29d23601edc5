// The callback dispatcher that every solver loop polls, and the console break flag.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// 0 go on; 1 the time limit (seconds of wall time since start; negative: none) is
// reached; negative: stop, because the progress callback asked for it or the user
// pressed the break key.  A nonzero force makes the progress call happen whatever
// the callback frequency says.
int env_callback_dispatch(KXmodel model, TimeStamp start, double timeLimit, int location,
                          int force);

// Clears the break flag and installs the break handler for SIGINT (and SIGBREAK where
// the platform has it).
void env_install_break_handler(void);

void env_break_handler(int signum);

int env_user_break_flag(void);
