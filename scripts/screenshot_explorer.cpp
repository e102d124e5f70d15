// Browses a small 3GPP-like tree served locally and saves a grab() of the
// explorer window as PNG: screenshot_explorer OUTPUT.png [VIEW]
// Without VIEW, the meeting's document folder. "deep": a folder twelve
// levels down with a filter typed, at a width where the breadcrumb cannot
// show the whole path. "long": a folder with one 300-character name.
// "narrow": the deep folder in a window about 300 pixels wide. "titles":
// the document folder with its meeting's list, in a wide window, sorted by
// agenda item.
#include "listingserver.h"
#include "workbookwriter.h"
#include "veltrane/ui/veltraneMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// None of the three ends in a slash, because file names are added below with a leading one; main
// adds the final slash for the window.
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
    // Cuts the stem to at most 295 characters, so that the name with ".docx" cannot go beyond 300
    // and the extension is kept whole.
    longName = longName.substr(0, 295) + ".docx";
    server.addGeneratedFile(LATE + "/" + longName, 61440, "2023/11/17 16:12");
    for (int i = 0; i < 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/S2-23%05d.zip", 12501 + i * 11);
        // The digit of i completes the hour, 10:05 to 17:05, which gives a valid time only while i
        // stays below 10.
        server.addGeneratedFile(LATE + name, 30000 + i * 5171, "2023/11/16 1" + std::to_string(i) + ":05");
    }
    server.addGeneratedFile(DOCS + "/Agenda_and_Schedule.docx", 84213, "2023/11/12 21:05");
    for (int i = 0; i < 36; ++i) {
        char name[64], date[32];
        // The numbers run from 11001 to 11246 in steps of 7. The workbook below repeats this
        // formula, and the two have to stay alike for its rows to belong to these files.
        std::snprintf(name, sizeof name, "/S2-23%05d.zip", 11001 + i * 7);
        std::snprintf(date, sizeof date, "2023/11/%02d %02d:%02d", 6 + i % 10, 8 + i % 11, (i * 13) % 60);
        server.addGeneratedFile(DOCS + name, 18000 + (i * 7919) % 600000, date);
    }
    // The meeting's list of its documents: titles, sources, agenda items.
    const char *subjects[] = {"Satellite access for 5GS", "Network slicing phase 3", "Ranging based services",
                              "Edge computing enhancements", "Timing resiliency", "AI/ML for the 5G core",
                              "Proximity services for relays", "Energy efficiency as a service criterion",
                              "Low power high accuracy positioning"};
    const char *sources[] = {"Nokia, Nokia Shanghai Bell", "Ericsson", "Huawei, HiSilicon", "Qualcomm Incorporated",
                             "Samsung", "ZTE", "China Mobile", "Intel"};
    const char *kinds[] = {"Discussion of ", "CR on ", "pCR to TR 23.700 on ", "LS reply on "};
    testxlsx::Rows list{{"TDoc", "Title", "Source", "Type", "Agenda item", "TDoc Status", "Revised to"}};
    for (int i = 0; i < 36; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "S2-23%05d", 11001 + i * 7);
        // Gives items such as 8.1 for i = 0, 9.6 for i = 1 and 10.11 for i = 2. Numbers with one
        // and two digits are mixed, so sorting them as text and as numbers gives different orders.
        const std::string agenda = std::to_string(8 + i % 3) + "." + std::to_string(1 + (i * 5) % 11);
        // "revised" is tested first, so i = 30, which both tests fit, is revised and not noted.
        // The last column repeats the same condition: a revised row alone names a successor,
        // S2-2313007 for i = 6.
        list.push_back({number, std::string(kinds[i % 4]) + subjects[i % 9], sources[i % 8], "pCR", agenda,
                        i % 6 == 0 ? "revised" : i % 5 == 0 ? "noted" : "agreed",
                        i % 6 == 0 ? "S2-23" + std::to_string(13001 + i) : ""});
    }
    server.addFile(DOCS + "/TDoc_List_Meeting_SA2#160.xlsx", testxlsx::sharedStringsWorkbook(list),
                   "2023/11/17 23:58");
    server.addFolder(DEEP + "/Replies", "2023/11/17 19:20");
    for (int i = 0; i < 60; ++i) {
        char name[64], date[32];
        // Every fourth name carries "r1", 15 of the 60; this is the text that the "deep" view
        // types into the filter.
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
    // Counts the raw arguments, before QApplication takes out Qt's own options, so "-platform
    // offscreen" after the output name gives the usage text. Such settings have to come through
    // the environment.
    if (argc < 2 || argc > 3 || (view != "" && !deep && view != "long" && view != "titles")) {
        std::fprintf(stderr, "usage: screenshot_explorer OUTPUT.png [deep|long|narrow|titles]\n");
        return 2;
    }
    QApplication app(argc, argv);
    testsupport::ListingServer server;
    fillTree(server);
    // Declared before the window, like the server, so that both outlive it; the folder is removed
    // at the end.
    QTemporaryDir downloads;

    const std::string folder = deep ? DEEP : view == "long" ? LATE : DOCS;
    MainWindow w(QString::fromStdString(server.baseUrl()), QString::fromStdString(folder + "/"), downloads.path());
    // One limit of 20 seconds for both loops below. When it runs out nothing is reported, and the
    // picture shows whatever has been loaded by then.
    QDeadlineTimer deadline(20000);
    // The override cursor serves as the sign that the window is still loading. Events have to be
    // processed here because no event loop is running.
    while (QApplication::overrideCursor() != nullptr && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The document folder's titles, read in the background.
    while (folder == DOCS && w.tableView->model()->columnCount() <= 4 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (view == "narrow") {
        w.resize(300, 420);
    } else if (deep) {
        w.resize(560, 420);
        // Sorting and filtering come before the selection, since selectRow counts the rows as they
        // are shown at that moment.
        w.tableView->sortByColumn(0, Qt::DescendingOrder);
        w.filterInput->setText(QStringLiteral("r1"));
        w.tableView->selectRow(2);
    } else if (view == "titles") {
        w.resize(1150, 560);
        // Column 6 is there only once the titles have been read, which the second loop above waits
        // for.
        w.tableView->sortByColumn(6, Qt::AscendingOrder);  // the agenda item
        w.tableView->selectRow(6);
    } else {
        w.tableView->selectRow(4);
    }
    // Let the layout settle (the breadcrumb shows its end).
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPixmap shot = w.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    // A pixmap's size is in device pixels: a window of 300 x 420 grabbed at a scale of 2 is
    // reported as 600x840.
    std::printf("%s: %dx%d device pixels, font %d pt\n", argv[1], shot.width(), shot.height(), w.font.pointSize());
    return 0;
}
