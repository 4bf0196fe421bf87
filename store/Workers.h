// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Threads kept waiting for work that is cut into tasks of their own (the pieces
// of a CSV file read at once): a call hands its tasks to them and to the
// calling thread, and returns when every task has ended. Starting threads for
// each call would cost about as much as the tasks of a file of a few MB.

#include <cstddef>
#include <functional>

// Runs task(0) .. task(count - 1), each once, on up to `threads` threads at
// once, the calling thread among them, and returns when all have ended. The
// threads beside the caller are started by the first call that needs them and
// then wait for the next one. While another thread's call has them, or where no
// thread can be started, the caller runs the tasks alone. A task must not let
// an exception leave it.
void RunTasks(size_t count, size_t threads, const std::function<void(size_t task)>& task);
