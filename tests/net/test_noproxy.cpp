#include "net/proxyaddress.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

// Which hosts no_proxy sends directly: a name covers itself and the names
// below it, at a dot boundary only.
TEST(NoProxy, ANameExemptsItselfAndTheNamesBelowIt)
{
    const struct {
        const char *noProxy;
        const char *url;
        bool direct;
    } cases[] = {
        {"example.org", "http://example.org/x", true},
        {"example.org", "http://www.example.org/x", true},
        {"example.org", "http://badexample.org/x", false},
        {"example.org", "http://example.org.evil.net/x", false},
        {".example.org", "http://www.example.org/x", true},
        {".example.org", "http://example.org/x", true},
        {".example.org", "http://badexample.org/x", false},
        {"other.net, Example.ORG ", "http://a.b.example.org:8080/x", true},
        {"www.example.org", "http://example.org/x", false},
        {"*", "http://anything.net/x", true},
        {"127.0.0.0/8", "http://127.0.0.1:80/x", true},
        {"127.0.0.0/8", "http://128.0.0.1/x", false},
    };
    testsupport::ScopedEnv env;
    env.set("http_proxy", "http://proxy.test:3128");
    env.set("all_proxy", "");
    env.set("ALL_PROXY", "");
    env.set("NO_PROXY", "");
    for (const auto &c : cases) {
        env.set("no_proxy", c.noProxy);
        EXPECT_EQ(!remote::environmentProxy(c.url).has_value(), c.direct) << c.noProxy << " for " << c.url;
    }
}
