// The breadcrumb shows whole folder names only, "…" standing for the
// hidden ones, and the current folder's name at any width.
#include "guitest.h"
#include "listingserver.h"
#include "veltrane/ui/breadcrumbarea.h"
#include "veltrane/ui/veltraneMain.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// The breadcrumb of /tsg_sa/WG2_Arch/... twelve levels down.
const QStringList DEEP = {"",       "tsg_sa",  "WG2_Arch", "TSGS2_160_Xiamen", "Docs",     "Revisions", "Late_docs",
                          "Agenda_item_8.1", "Drafts", "Comments", "Week_2", "Thursday", "Closing"};

QList<FolderLabel *> labelsOf(const BreadcrumbArea &area)
{
    QList<FolderLabel *> out;
    for (int i = 0; i < area.crumbs()->count(); ++i)
        if (auto *label = qobject_cast<FolderLabel *>(area.crumbs()->itemAt(i)->widget()))
            out << label;
    return out;
}

QRect inArea(const BreadcrumbArea &area, const QWidget *w)
{
    return QRect(w->mapTo(&area, QPoint(0, 0)), w->size());
}

// What the breadcrumb shows, checked for what it must always hold: one run
// of names, each whole (the last may be elided when it alone is shown), inside
// the bar, "…" at a side exactly when names are hidden there and next to them.
struct Shown {
    int first = -1;
    int last = -1;
};

Shown shownNames(const BreadcrumbArea &area)
{
    const QList<FolderLabel *> labels = labelsOf(area);
    const auto *before = area.findChild<QLabel *>("breadcrumbMore");
    const auto *after = area.findChild<QLabel *>("breadcrumbMoreAfter");
    Shown s;
    for (int i = 0; i < labels.size(); ++i) {
        if (!labels.at(i)->isVisible())
            continue;
        if (s.first < 0)
            s.first = i;
        EXPECT_EQ(s.last, i - 1 < s.first ? -1 : i - 1) << "a hidden name between shown ones at " << i;
        s.last = i;
    }
    if (s.first < 0) {
        ADD_FAILURE() << "no name shown";
        return s;
    }
    int x = -1;
    for (int i = s.first; i <= s.last; ++i) {
        const QRect r = inArea(area, labels.at(i));
        EXPECT_TRUE(area.rect().contains(r)) << "name " << i << " leaves the bar";
        EXPECT_GT(r.left(), x) << "name " << i << " overlaps the one before";
        x = r.right();
        if (labels.at(i)->shownText() != labels.at(i)->text()) {
            EXPECT_TRUE(s.first == s.last && i == labels.size() - 1) << "name " << i << " is cut";
        }
    }
    EXPECT_EQ(before->isVisible(), s.first > 0);
    EXPECT_EQ(after->isVisible(), s.last < labels.size() - 1);
    if (before->isVisible()) {
        EXPECT_LE(inArea(area, before).right(), inArea(area, labels.at(s.first)).left());
    }
    if (after->isVisible()) {
        EXPECT_GE(inArea(area, after).left(), inArea(area, labels.at(s.last)).right());
        EXPECT_TRUE(area.rect().contains(inArea(area, after)));
    }
    return s;
}

class Crumbs : public testing::Test {
protected:
    Crumbs()
    {
        guitest::app();
        QString path;
        for (const QString &piece : DEEP) {
            path += piece + "/";
            area.crumbs()->addWidget(new FolderLabel(piece + "> ", path));
        }
        area.crumbs()->addStretch();
        area.showEnd();
        setWidth(500);
        area.show();
        QApplication::processEvents();
    }
    void setWidth(int width)
    {
        area.resize(width, 28);
        QApplication::processEvents();
    }
    void press(const char *more)
    {
        QTest::mousePress(area.findChild<QLabel *>(more), Qt::LeftButton);
        QApplication::processEvents();
    }
    int count() const { return int(labelsOf(area).size()); }

    BreadcrumbArea area;
};

} // namespace

TEST_F(Crumbs, ShowsTheLastWholeNamesAtEveryWidth)
{
    for (int width : {2000, 900, 500, 300, 160, 60}) {
        SCOPED_TRACE(width);
        setWidth(width);
        const Shown s = shownNames(area);
        EXPECT_EQ(s.last, count() - 1);
        if (width == 2000)
            EXPECT_EQ(s.first, 0);
        else
            EXPECT_GT(s.first, 0);
    }
}

TEST_F(Crumbs, DotsMoveToTheHiddenNamesAndBack)
{
    setWidth(300);
    Shown s = shownNames(area);
    ASSERT_GT(s.first, 0);
    // Back by a barful at a time, each step showing the name just before.
    for (int steps = 0; s.first > 0 && steps < count(); ++steps) {
        const Shown was = s;
        press("breadcrumbMore");
        s = shownNames(area);
        // The name just before those shown is among them now.
        EXPECT_LE(s.first, was.first - 1);
        EXPECT_GE(s.last, was.first - 1);
    }
    EXPECT_EQ(s.first, 0);
    ASSERT_LT(s.last, count() - 1);
    EXPECT_EQ(area.findChild<QLabel *>("breadcrumbMoreAfter")->toolTip().toStdString(),
              (DEEP.mid(s.last + 1).join("> ") + ">").toStdString());
    // And on again, to the end.
    for (int steps = 0; s.last < count() - 1 && steps < count(); ++steps) {
        const Shown was = s;
        press("breadcrumbMoreAfter");
        s = shownNames(area);
        EXPECT_LE(s.first, was.last + 1);
        EXPECT_GE(s.last, was.last + 1);
    }
    EXPECT_EQ(s.last, count() - 1);

    // The wheel moves one name at a time.
    const Shown end = s;
    const QPointF at(10, 10);
    const QPointF global = area.mapToGlobal(QPoint(10, 10));
    QWheelEvent up(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area, &up);
    s = shownNames(area);
    EXPECT_EQ(s.first, end.first - 1);
    QWheelEvent down(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area, &down);
    s = shownNames(area);
    EXPECT_EQ(s.first, end.first);
    EXPECT_EQ(s.last, count() - 1);

    // Room for all: every name, no "…".
    setWidth(2000);
    s = shownNames(area);
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.last, count() - 1);
}

TEST_F(Crumbs, DotsNameTheHiddenFolders)
{
    setWidth(300);
    const Shown s = shownNames(area);
    ASSERT_GT(s.first, 1);
    EXPECT_EQ(area.findChild<QLabel *>("breadcrumbMore")->toolTip().toStdString(),
              (DEEP.mid(0, s.first).join("> ") + ">").trimmed().toStdString());
}

TEST(BreadcrumbBar, StartsAtTheLeftEdgeAndKeepsTheCurrentNameReadable)
{
    guitest::app();
    testsupport::ListingServer server;
    const std::string longName = "TSGS2_160_Xiamen_" + std::string(100, 'x') + "_end";
    server.addFolder("/tsg_sa/WG2_Arch/" + longName + "/Docs");
    QTemporaryDir downloads;
    MainWindow w(QString::fromStdString(server.baseUrl()), QString::fromStdString("/tsg_sa/WG2_Arch/" + longName + "/"),
                 downloads.path());
    ASSERT_TRUE(guitest::idle(w));
    QApplication::processEvents();

    // The home icon at the bar's left edge, the breadcrumb up to its right.
    EXPECT_LE(w.labelFolderIcon->mapTo(w.frame, QPoint(0, 0)).x(), 4);
    const QRect crumbs(w.breadcrumbArea->mapTo(w.frame, QPoint(0, 0)), w.breadcrumbArea->size());
    EXPECT_GE(crumbs.right(), w.frame->width() - 6);

    for (int width : {677, 300}) {
        SCOPED_TRACE(width);
        w.resize(width, 400);
        QApplication::processEvents();
        const Shown s = shownNames(*w.breadcrumbArea);
        const QList<FolderLabel *> labels = labelsOf(*w.breadcrumbArea);
        ASSERT_EQ(s.last, labels.size() - 1);
        FolderLabel *current = labels.last();
        EXPECT_EQ(current->text().toStdString(), longName + "> ");
        const QString shown = current->shownText();
        // Cut in the middle: both ends of the name stay readable.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith("TSGS2_160")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("_end> ")) << shown.toStdString();
        EXPECT_GE(current->width(), w.breadcrumbArea->width() / 2);

        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), current->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(current, &help);
        EXPECT_EQ(QToolTip::text().toStdString(), longName + "> ");
        QToolTip::hideText();
    }
}
