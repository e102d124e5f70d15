#pragma once
// Runs proxy discovery on given settings values and keeps what it said.
#include "winproxy/winproxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace testwinproxy {

inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Lines equal one by one; an expected line ending in "*" only has to begin
// with the text before it (for causes worded by the system).
inline testing::AssertionResult sameLines(const std::vector<std::string> &actual,
                                          const std::vector<std::string> &expected)
{
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        const std::string &e = expected[i];
        same = !e.empty() && e.back() == '*' ? actual[i].rfind(e.substr(0, e.size() - 1), 0) == 0
                                             : actual[i] == e;
    }
    if (same)
        return testing::AssertionSuccess();
    auto join = [](const std::vector<std::string> &v) {
        std::string s;
        for (const auto &l : v)
            s += "\n  [" + l + "]";
        return s;
    };
    return testing::AssertionFailure() << "lines:" << join(actual) << "\nexpected:" << join(expected);
}

struct Discovery {
    std::optional<std::string> address;
    std::vector<std::string> printed;   // standard output
    std::vector<std::string> reported;  // callback
};

// `pacLimit`: how long a PAC script may run (the program's own by default);
// `serverUrl`: the server a window starts on.
inline Discovery discover(const winproxy::RegistryValues &values, bool withCallback = false,
                          std::chrono::milliseconds pacLimit = winproxy::PAC_EVAL_LIMIT,
                          const std::string &serverUrl = winproxy::SERVER_URL)
{
    Discovery d;
    const winproxy::MemoryValueSource source(values);
    winproxy::MessageCallback callback;
    if (withCallback)
        callback = [&d](const std::string &text) { d.reported.push_back(text); };
    testing::internal::CaptureStdout();
    d.address = winproxy::check_and_return_proxy(source, callback, pacLimit, serverUrl);
    d.printed = lines(testing::internal::GetCapturedStdout());
    return d;
}

} // namespace testwinproxy
