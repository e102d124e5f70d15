// What came since the last look at a folder: marked, shown alone by the
// toggle beside the filter, counted; and the title that names the folder.
#include "guitest.h"
#include "listingserver.h"
#include "veltrane/lookstore.h"
#include "veltrane/ui/veltraneMain.h"

#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using guitest::idle;
using guitest::status;

namespace {

using Strings = std::vector<std::string>;

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

const std::string DOCS = "/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs/";

Strings shown(const MainWindow &w)
{
    Strings out;
    const QAbstractItemModel *m = w.tableView->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, 0).data().toString().toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

Strings marked(const MainWindow &w)
{
    Strings out;
    const QAbstractItemModel *m = w.tableView->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(FolderTableModel::NewRole).toBool())
            out.push_back(m->index(r, 0).data().toString().toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

std::string document(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "S2-24%05d.zip", i);
    return name;
}

class NewSinceLastLook : public testing::Test {
protected:
    NewSinceLastLook() : looks(QDir(dir.path()).filePath("looks.db").toStdString())
    {
        base = QString::fromStdString(server.baseUrl());
        server.addFolder(DOCS + "Inbox", "2024/10/13 08:00");
        for (int i = 0; i < 30; ++i)
            server.addFile(DOCS + document(i), "doc", "2024/10/14 1" + std::to_string(i % 10) + ":00");
    }

    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(base, QString::fromStdString(DOCS), dir.path());
        w->setLookStore(&looks);
        EXPECT_TRUE(idle(*w));
        return w;
    }

    testsupport::ListingServer server;
    QString base;
    QTemporaryDir dir;
    LookStore looks;
};

} // namespace

TEST_F(NewSinceLastLook, RevisitedAfterDocumentsCameTheyAreMarkedAndTheToggleShowsThemAlone)
{
    auto w = window();
    // The first visit marks nothing.
    EXPECT_EQ(status(*w), "31 items in " + DOCS);
    EXPECT_EQ(marked(*w), Strings{});
    EXPECT_FALSE(w->newOnly->isEnabled());
    w.reset();

    // 25 documents come (in the newest minute seen, too), and the folder is
    // looked at again in a later run.
    Strings added;
    for (int i = 100; i < 125; ++i) {
        const std::string date = i == 100 ? "2024/10/14 19:00" : "2024/10/15 08:" + std::to_string(i - 90);
        server.addFile(DOCS + document(i), "new doc", date);
        added.push_back(document(i));
    }
    w = window();
    EXPECT_EQ(status(*w), "56 items in " + DOCS);
    EXPECT_EQ(marked(*w), added);
    ASSERT_TRUE(w->newOnly->isEnabled());
    EXPECT_EQ(w->newOnly->text(), "25 new");
    const QModelIndex first = w->tableView->model()->index(guitest::rowNamed(w->tableView, "S2-2400100.zip"), 0);
    const QString tip = first.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith("new since ")) << tip.toStdString();
    // Painted with the marks (bold, the dot) without trouble.
    EXPECT_FALSE(w->tableView->viewport()->grab().isNull());

    // The toggle: only those, counted as the filter counts.
    w->newOnly->click();
    EXPECT_TRUE(w->newOnly->isChecked());
    EXPECT_EQ(shown(*w), added);
    EXPECT_EQ(status(*w), "25 of 56 items");
    // With the filter: both.
    w->filterInput->setText("S2-240012");
    EXPECT_EQ(shown(*w), (Strings{"S2-2400120.zip", "S2-2400121.zip", "S2-2400122.zip", "S2-2400123.zip",
                                  "S2-2400124.zip"}));
    EXPECT_EQ(status(*w), "5 of 56 items");
    w->filterInput->clear();
    w->newOnly->click();
    EXPECT_EQ(status(*w), "56 items in " + DOCS);
    EXPECT_EQ(shown(*w).size(), 56u);

    // The marks stay while the folder is shown; reloaded, it has been seen.
    w->labelRefreshLeftClicked();
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(marked(*w), Strings{});
    EXPECT_FALSE(w->newOnly->isEnabled());
    EXPECT_FALSE(w->newOnly->isChecked());
    EXPECT_EQ(w->newOnly->toolTip().left(40).toStdString(), "Nothing new since your last look at this");
}

TEST_F(NewSinceLastLook, TheToggleBelongsToTheFolderShown)
{
    auto w = window();
    server.addFile(DOCS + document(200), "x", "2024/10/16 09:00");
    w->labelRefreshLeftClicked();
    ASSERT_TRUE(idle(*w));
    ASSERT_EQ(marked(*w), Strings{document(200)});
    w->newOnly->click();
    EXPECT_EQ(shown(*w), Strings{document(200)});
    // Another folder: the toggle is off, and nothing of the first shows.
    w->clickToFolder(QString::fromStdString(DOCS + "Inbox/"));
    ASSERT_TRUE(idle(*w));
    EXPECT_FALSE(w->newOnly->isChecked());
    EXPECT_FALSE(w->newOnly->isEnabled());
    // Back in the first folder, which was seen a moment ago.
    w->goHistory(-1);
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(marked(*w), Strings{});
    EXPECT_FALSE(w->newOnly->isChecked());
}

TEST(ExplorerTitle, NamesTheMeetingAndTheFolderShown)
{
    testsupport::ListingServer server;
    server.addFolder(DOCS + "Inbox");
    server.addFolder("/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Report");
    QTemporaryDir downloads;
    MainWindow w(QString::fromStdString(server.baseUrl()), QString::fromStdString(DOCS), downloads.path());
    ASSERT_TRUE(idle(w));
    struct Case {
        std::string path;
        QString title;
    } const cases[] = {
        {DOCS, "Veltrane - SA2#160 Docs"},
        {DOCS + "Inbox/", "Veltrane - SA2#160 Inbox"},
        {"/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/", "Veltrane - SA2#160"},
        {"/ftp/tsg_sa/WG2_Arch/", "Veltrane - WG2_Arch"},
        {"/ftp/", "Veltrane"},  // the archive's top
        {"/", "Veltrane"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        w.clickToFolder(QString::fromStdString(c.path));
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(w.windowTitle(), c.title);
    }
    // A folder that fails to load leaves the title of the one shown.
    server.setStatus("/ftp/missing/", 404);
    w.clickToFolder("/ftp/missing/");
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(w.windowTitle(), "Veltrane");
    // With the archive's top in the base address.
    MainWindow top(QString::fromStdString(server.baseUrl()) + "/ftp", "/", downloads.path());
    ASSERT_TRUE(idle(top));
    EXPECT_EQ(top.windowTitle(), "Veltrane");
    top.clickToFolder("/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Report/");
    ASSERT_TRUE(idle(top));
    EXPECT_EQ(top.windowTitle(), "Veltrane - SA2#160 Report");
}
