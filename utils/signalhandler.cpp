/*
 * Installs a three-argument signal handler through sigaction, building the action from zeroed
 * memory with an empty signal mask.
 */
#include "utils/signalhandler.h"

#include <cstring>

namespace utils {

bool SetSignalHandler(int signal_number, SignalHandler handler, int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags | SA_SIGINFO;
  return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace utils
