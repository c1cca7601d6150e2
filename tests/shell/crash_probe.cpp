// Installs the crash handler and faults on a second thread, or with "--on-purpose" as the developer
// page's crash button does.
#include <sys/mman.h>

#include <string>
#include <thread>

#include "shell/crashhandler.h"

// Writes to a page that allows no access. Exported and kept out of line, so the backtrace names it.
void FaultOnSecondThread(volatile int* page);
__attribute__((noinline)) void FaultOnSecondThread(volatile int* page) {
  *page = 1;
}

int main(int argc, char** argv) {
  InstallCrashHandler();
  if (argc > 1 && std::string(argv[1]) == "--on-purpose") {
    CrashOnPurpose();
    return 0;
  }
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return 2;
  std::thread faulting(FaultOnSecondThread, static_cast<volatile int*>(page));
  faulting.join();
  return 0;
}
