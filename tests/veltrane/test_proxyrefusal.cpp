// A proxy that does not accept the user: the explorer says so in its status
// line, naming the proxy and the methods it asked for.
#include "authproxy.h"
#include "guitest.h"
#include "listingserver.h"
#include "veltrane/ui/veltraneMain.h"
#include "veltrane/veltraneconfig.h"

#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

} // namespace

TEST(ExplorerBehindAProxy, ARefusalIsShownInTheStatusLine)
{
    testsupport::ListingServer server;
    server.addFile("/d/a.doc", "x");
    testsupport::AuthProxy proxy({testsupport::AuthProxy::Method::Digest}, "alice", "right");
    QTemporaryDir downloads;
    veltraneconfig::setProxyConfiguration("http://alice:wrong@" + proxy.address());
    {
        MainWindow w(QString::fromStdString(server.baseUrl()), "/d/", downloads.path());
        ASSERT_TRUE(guitest::idle(w));
        EXPECT_EQ(w.statusbar->currentMessage().toStdString(),
                  "The proxy " + proxy.address() + " asks for authentication (Digest) and did not accept this user: "
                      + server.baseUrl() + "/d/");
        EXPECT_EQ(server.requestCount(), 0);
    }
    veltraneconfig::setProxyConfiguration(std::nullopt);
}
