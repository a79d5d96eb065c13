/*
 * Hands work to the main window's thread as CVM_RUN_ON_UI_THREAD: a sent message carries the
 * caller's own task and blocks until it has run, while a posted one carries a heap copy.
 */
#include "base/ui_thread.h"

#include <windows.h>

#include "base/gui_state.h"
#include "resources/resource.h"

void RunOnUiThread(const std::function<void()>& task) {
    if (!g_mainWindow || GetWindowThreadProcessId(g_mainWindow, nullptr) == GetCurrentThreadId()) {
        task();
        return;
    }
    SendMessageA(g_mainWindow, CVM_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&task));
}

void PostToUiThread(std::function<void()> task) {
    auto* copy = new std::function<void()>(std::move(task));
    if (!g_mainWindow || !PostMessageA(g_mainWindow, CVM_RUN_ON_UI_THREAD, 1, reinterpret_cast<LPARAM>(copy))) {
        delete copy;  // no window to run it: the program is closing
    }
}

void RunUiTaskMessage(void* task, bool posted) {
    auto* work = static_cast<std::function<void()>*>(task);
    (*work)();
    // Only posted tasks (wParam 1) were copied onto the heap; a sent task belongs to the caller
    // still waiting in SendMessageA.
    if (posted) delete work;
}
