// Installs the crash handler and faults on a second thread, or with "--on-purpose" as the developer
// page's crash button does; with "--saving FOLDER" a save into the folder is half written meanwhile.
#include <sys/mman.h>

#include <memory>
#include <string>
#include <thread>

#include "shell/crashhandler.h"
#include "utils/safefile.h"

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
  std::unique_ptr<utils::SafeFileWriter> saving;
  if (argc > 2 && std::string(argv[1]) == "--saving") {
    saving = std::make_unique<utils::SafeFileWriter>(std::string(argv[2]) + "/image.png");
    if (!saving->Write("half an image")) return 2;
  }
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return 2;
  std::thread faulting(FaultOnSecondThread, static_cast<volatile int*>(page));
  faulting.join();
  return 0;
}
