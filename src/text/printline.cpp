#include "text/printline.h"

#include <iostream>
#include <mutex>

namespace remote {

namespace {

std::mutex &outputMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

void printLine(const std::string &line)
{
    std::lock_guard<std::mutex> g(outputMutex());
    std::cout << line + '\n' << std::flush;
}

void printErrorLine(const std::string &line)
{
    std::lock_guard<std::mutex> g(outputMutex());
    std::cout << std::flush;
    std::cerr << line + '\n' << std::flush;
}

} // namespace remote
