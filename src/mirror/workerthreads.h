#pragma once
#include <chrono>
#include <functional>

// Runs `work` on n threads and waits for all. While they run, `idle` (when
// given) is called on this thread at least every `every`. When the system
// refuses some of the threads, those that started share the work.
void runThreads(int n, const std::function<void()> &work, const std::function<void()> &idle = {},
                std::chrono::milliseconds every = std::chrono::milliseconds(200));
