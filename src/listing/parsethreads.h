#pragma once
// The threads that parse the slices of long listing pages. There are as many
// as the process has processors, less the one of each caller, for the whole
// process however many threads parse at once (the mirror's ten workers): a
// caller works on its own page's tasks itself and lends the rest to them.
// They start when first needed and last as long as the process.
#include <cstddef>
#include <functional>

namespace remote {

enum class SliceThreads {
    Calling,  // the calling thread alone, in order
    Shared,   // the calling thread and the shared ones, in any order
};

// Runs task(0) .. task(count - 1) and returns once none of them runs any
// more. A task returns false, or throws, when it failed: the tasks after it
// that have not begun are then left out. Of the failed tasks, the error of
// the first is raised again (none when it returned false).
void runTasks(SliceThreads threads, std::size_t count, const std::function<bool(std::size_t)> &task);

// The shared threads that the process may start at most.
unsigned sharedParseThreads();

} // namespace remote
