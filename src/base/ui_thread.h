// Work that a worker thread hands to the user-interface thread: only that
// thread touches windows, so a worker asks it to show a question, fill a field
// or refresh a list.
#pragma once

#include <functional>

// Runs task on the user-interface thread and returns when it is done (at once
// when called there). A task may open a modal dialog; the worker waits meanwhile.
void RunOnUiThread(const std::function<void()>& task);
// Queues task for the user-interface thread and returns at once.
void PostToUiThread(std::function<void()> task);
// The main window's handler of CVM_RUN_ON_UI_THREAD.
void RunUiTaskMessage(void* task, bool posted);
