// Setting up a signal's handler: the one place the program calls sigaction.
#pragma once

#include <signal.h>

namespace utils {

// A handler that gets the sender's details (SA_SIGINFO).
using SignalHandler = void (*)(int signal_number, siginfo_t* info, void* context);

// Makes handler the signal's handler with the flags given (SA_SIGINFO is always added); the signal
// itself is blocked while its handler runs, no other. False, with errno set, when sigaction refuses.
bool SetSignalHandler(int signal_number, SignalHandler handler, int flags);

}  // namespace utils
