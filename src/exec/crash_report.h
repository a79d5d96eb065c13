#pragma once

// Installs the handlers that report a crash of the program: the unhandled-
// exception filter (a fault on any thread) and the terminate handler.
void InstallCrashReporter();

#ifdef CORVANE_TEST_HOOKS
// Test builds only: crashes on purpose. how: 0 a fault on this thread, 1 a
// fault on a worker thread, 2 std::terminate.
void TriggerTestCrash(int how);
#endif
