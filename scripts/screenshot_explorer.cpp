// Browses a small 3GPP-like tree served locally and saves a grab() of the
// explorer window as PNG: screenshot_explorer OUTPUT.png
#include "listingserver.h"
#include "veltrane/veltraneMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

const std::string DOCS = "/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs";

void fillTree(testsupport::ListingServer &server)
{
    for (const char *f : {"/Email_Discussions", "/Information", "/Inbox", "/Specs", "/tsg_ct", "/tsg_ran",
                          "/tsg_sa/TSG_SA", "/tsg_sa/WG1_Serv", "/tsg_sa/WG3_Security", "/workshop"})
        server.addFolder(f, "2023/11/02 09:15");
    server.addFolder("/tsg_sa/WG2_Arch/TSGS2_159_Toulouse", "2023/10/06 17:40");
    server.addFolder(DOCS + "/Revisions", "2023/11/17 18:02");
    server.addFolder(DOCS + "/Late_docs", "2023/11/16 08:31");
    server.addGeneratedFile(DOCS + "/Agenda_and_Schedule.docx", 84213, "2023/11/12 21:05");
    for (int i = 0; i < 36; ++i) {
        char name[64], date[32];
        std::snprintf(name, sizeof name, "/S2-23%05d.zip", 11001 + i * 7);
        std::snprintf(date, sizeof date, "2023/11/%02d %02d:%02d", 6 + i % 10, 8 + i % 11, (i * 13) % 60);
        server.addGeneratedFile(DOCS + name, 18000 + (i * 7919) % 600000, date);
    }
    server.addGeneratedFile(DOCS + "/TDoc_List_Meeting_SA2#160.xlsx", 251904, "2023/11/17 23:58");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_explorer OUTPUT.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    testsupport::ListingServer server;
    fillTree(server);
    QTemporaryDir downloads;

    MainWindow w(QString::fromStdString(server.baseUrl()), QString::fromStdString(DOCS + "/"), downloads.path());
    QDeadlineTimer deadline(20000);
    while (QApplication::overrideCursor() != nullptr && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    w.tableView->selectRow(4);
    QCoreApplication::processEvents();
    const QPixmap shot = w.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    std::printf("%s: %dx%d device pixels, font %d pt\n", argv[1], shot.width(), shot.height(), w.font.pointSize());
    return 0;
}
