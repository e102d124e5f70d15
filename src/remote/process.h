#pragma once
#include <string>

namespace remote {

// The running process and the calling thread, as the system numbers them.
unsigned long long processId();
unsigned long long threadId();

// The present moment in the local time zone, written by strftime's `format`.
std::string localTimeText(const char *format);

// False only when no process with this id runs now (an id the system may
// since have given to another process counts as running).
bool processAlive(unsigned long long pid);

} // namespace remote
