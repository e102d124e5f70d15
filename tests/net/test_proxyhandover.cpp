/*
 * Checks both halves of passing a proxy choice through an environment variable: how the choice
 * becomes text, and how taking it also removes the variable, so that a second take finds nothing.
 */
#include "net/proxyhandover.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>

using remote::PROXY_HANDOVER_VARIABLE;

TEST(ProxyHandover, WhatIsHandedIsTakenOnceAndLeavesTheEnvironment)
{
    EXPECT_EQ(remote::proxyHandoverValue(std::string("http://u:p@proxy:3128")), "http://u:p@proxy:3128");
    EXPECT_EQ(remote::proxyHandoverValue(std::nullopt), "DIRECT");
    EXPECT_EQ(remote::proxyHandoverValue(std::string()), "DIRECT");

    const std::pair<std::optional<std::string>, std::optional<std::optional<std::string>>> cases[] = {
        {std::nullopt, std::nullopt},                                               // none handed
        {std::string("DIRECT"), std::optional<std::string>()},                      // no proxy
        {std::string("http://proxy:3128"), std::optional<std::string>("http://proxy:3128")},
    };
    testsupport::ScopedEnv env;
    for (const auto &[value, taken] : cases) {
        // The first case sets an empty value, which has to read as nothing handed and not, like
        // DIRECT, as a choice of no proxy.
        env.set(PROXY_HANDOVER_VARIABLE, value.value_or(""));
        EXPECT_EQ(remote::takeHandedProxy(), taken) << value.value_or("(none)");
        EXPECT_EQ(std::getenv(PROXY_HANDOVER_VARIABLE), nullptr);
        EXPECT_EQ(remote::takeHandedProxy(), std::nullopt);
    }
}
