// The handler that prints a backtrace when the program faults.
#pragma once

#include <signal.h>

// The sanitizers handle SIGSEGV themselves: their builds have no crash handler.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTRANE_CRASH_HANDLER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTRANE_CRASH_HANDLER 0
#endif
#endif
#ifndef VELTRANE_CRASH_HANDLER
#define VELTRANE_CRASH_HANDLER 1
#endif

// Installs CrashBacktrace for SIGSEGV, and for no other signal. Does nothing in a sanitizer build.
void InstallCrashHandler();

// On the faulting thread: the frames on the error stream, once plain and once after "Backtrace:", then
// the process ends with status 1. A second fault meanwhile ends the process at once.
void CrashBacktrace(int signal_number, siginfo_t* info, void* context);

// Raises SIGSEGV, so the process ends as on a fault: through CrashBacktrace where it is installed.
void CrashOnPurpose();
