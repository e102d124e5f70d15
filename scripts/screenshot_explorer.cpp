// Browses a small 3GPP-like tree served locally and saves a grab() of the
// explorer window as PNG: screenshot_explorer OUTPUT.png [VIEW]
// Without VIEW, the meeting's document folder. "deep": a folder twelve
// levels down with a filter typed, at a width where the breadcrumb cannot
// show the whole path. "long": a folder with one 300-character name.
// "narrow": the deep folder in a window about 300 pixels wide.
#include "listingserver.h"
#include "veltrane/veltraneMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

const std::string DOCS = "/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs";
const std::string DEEP = DOCS + "/Revisions/Late_docs/Agenda_item_8.1/Drafts/Comments/Week_2/Thursday/Closing";
const std::string LATE = DOCS + "/Late_docs";

void fillTree(testsupport::ListingServer &server)
{
    for (const char *f : {"/Email_Discussions", "/Information", "/Inbox", "/Specs", "/tsg_ct", "/tsg_ran",
                          "/tsg_sa/TSG_SA", "/tsg_sa/WG1_Serv", "/tsg_sa/WG3_Security", "/workshop"})
        server.addFolder(f, "2023/11/02 09:15");
    server.addFolder("/tsg_sa/WG2_Arch/TSGS2_159_Toulouse", "2023/10/06 17:40");
    server.addFolder(DOCS + "/Revisions", "2023/11/17 18:02");
    server.addFolder(LATE, "2023/11/16 08:31");
    std::string longName = "S2-2312999_Reply_LS_on";
    for (const char *word : {"_the_study_of_system_enablers_for_devices_having_multiple_USIMs",
                             "_and_the_handling_of_paging_collisions_between_the_networks_of_the_two_subscriptions",
                             "_with_the_busy_indication_and_the_leaving_procedure_for_connected_mode",
                             "_as_agreed_at_the_meeting_revision_of_the_earlier_draft"})
        longName += word;
    longName = longName.substr(0, 295) + ".docx";
    server.addGeneratedFile(LATE + "/" + longName, 61440, "2023/11/17 16:12");
    for (int i = 0; i < 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/S2-23%05d.zip", 12501 + i * 11);
        server.addGeneratedFile(LATE + name, 30000 + i * 5171, "2023/11/16 1" + std::to_string(i) + ":05");
    }
    server.addGeneratedFile(DOCS + "/Agenda_and_Schedule.docx", 84213, "2023/11/12 21:05");
    for (int i = 0; i < 36; ++i) {
        char name[64], date[32];
        std::snprintf(name, sizeof name, "/S2-23%05d.zip", 11001 + i * 7);
        std::snprintf(date, sizeof date, "2023/11/%02d %02d:%02d", 6 + i % 10, 8 + i % 11, (i * 13) % 60);
        server.addGeneratedFile(DOCS + name, 18000 + (i * 7919) % 600000, date);
    }
    server.addGeneratedFile(DOCS + "/TDoc_List_Meeting_SA2#160.xlsx", 251904, "2023/11/17 23:58");
    server.addFolder(DEEP + "/Replies", "2023/11/17 19:20");
    for (int i = 0; i < 60; ++i) {
        char name[64], date[32];
        std::snprintf(name, sizeof name, "/S2-23%05d%s.docx", 12001 + i * 3, i % 4 == 0 ? "r1" : "");
        std::snprintf(date, sizeof date, "2023/11/%02d %02d:%02d", 13 + i % 5, 8 + i % 11, (i * 17) % 60);
        server.addGeneratedFile(DEEP + name, 24000 + (i * 4099) % 300000, date);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::string view = argc == 3 ? argv[2] : "";
    const bool deep = view == "deep" || view == "narrow";
    if (argc < 2 || argc > 3 || (view != "" && !deep && view != "long")) {
        std::fprintf(stderr, "usage: screenshot_explorer OUTPUT.png [deep|long|narrow]\n");
        return 2;
    }
    QApplication app(argc, argv);
    testsupport::ListingServer server;
    fillTree(server);
    QTemporaryDir downloads;

    const std::string folder = deep ? DEEP : view == "long" ? LATE : DOCS;
    MainWindow w(QString::fromStdString(server.baseUrl()), QString::fromStdString(folder + "/"), downloads.path());
    QDeadlineTimer deadline(20000);
    while (QApplication::overrideCursor() != nullptr && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (view == "narrow") {
        w.resize(300, 420);
    } else if (deep) {
        w.resize(560, 420);
        w.tableView->sortByColumn(0, Qt::DescendingOrder);
        w.filterInput->setText(QStringLiteral("r1"));
        w.tableView->selectRow(2);
    } else {
        w.tableView->selectRow(4);
    }
    // Let the layout settle (the breadcrumb shows its end).
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPixmap shot = w.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    std::printf("%s: %dx%d device pixels, font %d pt\n", argv[1], shot.width(), shot.height(), w.font.pointSize());
    return 0;
}
