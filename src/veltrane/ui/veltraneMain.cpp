#include "veltrane/ui/veltraneMain.h"

#include "cmdline/position.h"
#include "docsearch/docnumber.h"
#include "remote/constants.h"
#include "listing/utf8.h"
#include "veltrane/ui/breadcrumbarea.h"
#include "veltrane/lookstore.h"
#include "veltrane/veltraneconfig.h"
#include "veltrane/veltranesettings.h"
#include "veltrane/veltraneutil.h"
#include "widgets/discoverywait.h"
#include "widgets/perform.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

FolderLabel::FolderLabel(const QString &text, const QString &path) : ElidedLabel(Qt::ElideMiddle), fullpath(path)
{
    setText(text);
}

void FolderLabel::mousePressEvent(QMouseEvent *event)
{
    // The mouse's back and forward buttons move through the history, as
    // they do anywhere in the window.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        event->ignore();
        return;
    }
    emit clicked();
    ElidedLabel::mousePressEvent(event);
}

MainWindow::MainWindow(const QString &baseurl, const QString &path, const QString &lfolder,
                       const QString &position, ExplorerSettings *settings)
    : m_reporter(this), m_settings(settings)
{
    connect(tableView, &QTableView::doubleClicked, this, &MainWindow::tableDoubleClicked);
    connect(tableView, &QTableView::pressed, this, &MainWindow::rememberPressSelection);
    connect(this, &MainWindow::sigCursorRestore, this, &MainWindow::sigCursorRestoreEmitted);
    connect(filterInput, &QLineEdit::textChanged, this, &MainWindow::filterTextChanged);
    qApp->installEventFilter(this);
    setupKeys();
    setupNewMarks();
    setupRowMenu();
    // The keys that move through the rows act at once.
    tableView->setFocus(Qt::OtherFocusReason);

    if (m_settings) {
        const QByteArray geometry = m_settings->geometry();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
        if (const auto sort = m_settings->sort())
            setSort(sort->column, sort->order);
        connect(this, &veltraneWindow::sortChanged, this,
                [this](int column, Qt::SortOrder order) { m_settings->setSort({column, order}); });
    }
    if (const auto pos = cmdline::parsePosition(position.toStdString()))
        move(pos->first, pos->second);

    setInitialConfiguration(baseurl, path);
    const QString kept = m_settings ? m_settings->downloadFolder() : QString();
    if (!lfolder.isEmpty() || (!kept.isEmpty() && QFileInfo(kept).isDir())) {
        downloadfolder = lfolder.isEmpty() ? kept : lfolder;
        if (!downloadfolder.endsWith(QLatin1Char('/')) && !downloadfolder.endsWith(QLatin1Char('\\')))
            downloadfolder += QLatin1Char('/');
    } else {
        try {
            downloadfolder = QString::fromStdString(veltraneconfig::downloadfolder());
        } catch (const std::exception &e) {
            // Browsing works without it; a download will name the problem.
            std::cout << "Can not prepare the download folder: " << e.what() << std::endl;
        }
    }

    clickToFolder(cpath);
    // The listing waits for the proxy while a PAC address does not answer.
    sayWhileDiscovering(
        this, [] { return veltraneconfig::proxy().discovering(); }, QString::fromUtf8(remote::LOOKING_FOR_PROXY),
        {[this] { return statusbar->currentMessage(); }, [this](const QString &text) { showmsg(text); }});
}

MainWindow::~MainWindow()
{
    if (m_settings)
        m_settings->setGeometry(saveGeometry());
    // Tasks still running report into the void from here on; a document
    // search stops at its next listing, or at once within one.
    cancelSearch();
    m_reporter.windowGone();
    // Navigations still in flight will not complete for a closed window.
    for (; m_busyLevels > 0; --m_busyLevels)
        QApplication::restoreOverrideCursor();
}

void MainWindow::setCurrentPath(const QString &path)
{
    cpath = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void MainWindow::setInitialConfiguration(const QString &baseurl, const QString &path)
{
    this->baseurl = baseurl;
    setCurrentPath(path);
    setHome(baseurl, path);
}

void MainWindow::setHome(const QString &base, const QString &path)
{
    homebase = base;
    homepath = path;
}

void MainWindow::displayUrl()
{
    // Readable, yet Return on it, or a browser given it, finds this folder.
    setInput(baseurl + QString::fromStdString(veltraneutil::addressPath(cpath.toStdString())));
    showTitle();
}

void MainWindow::displayFolder(const QString &folder)
{
    clearLayout();
    QString rest = folder;
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const QStringList pieces = rest.split(QLatin1Char('/'));
    QString path;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (i > 0 && piece.isEmpty())
            continue;
        path += piece + QLatin1Char('/');
        auto *label = new FolderLabel(piece + QStringLiteral("> "), path);
        label->setFont(font);
        connect(label, &FolderLabel::clicked, this, &MainWindow::folderClicked);
        hlFolder->addWidget(label);
    }
    hlFolder->addStretch();
    // A path as long as the one before leaves the scroll range as it was.
    breadcrumbArea->showEnd();
}

void MainWindow::clickToFolder(const QString &path)
{
    navigate(path, Move::Visit);
}

void MainWindow::navigate(QString path, Move move, const std::optional<FolderRows> &listed)
{
    // How the table is left, for a return to it. `path` is a copy of its
    // own: callers pass members and history entries, which the lines below
    // write over.
    if (m_tableShowsFolder && m_history.current()) {
        m_history.setCurrentView(viewState());
        m_shown->history = m_history;
    }
    const QString target = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (move == Move::Visit) {
        m_restoreView = m_history.isCurrent(baseurl, target);
        m_history.visit(baseurl, target);
    } else {
        m_history.move(move == Move::Back ? -1 : 1);
        m_restoreView = true;
    }
    m_tableShowsFolder = false;
    m_selectAfterLoad.clear();
    m_tdocList.reset();

    showmsg(QStringLiteral("Retrieving %1%2").arg(baseurl, path));
    displayFolder(path);
    header = QStringList{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Size")};
    data = FolderRows();
    setCurrentPath(path);
    {
        // The filter belongs to the folder left; a return brings it back.
        const QSignalBlocker quiet(filterInput);
        filterInput->clear();
    }
    displayTable(data, header);
    applyNewMarks(NewMarks());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_busyLevels;
    // A bar left full by a download would say that the listing is done.
    clearProgress();
    setBusy(true);

    const quint64 navigation = ++m_navigation;
    if (listed) {
        navigationCompleted(navigation, true, Listing{*listed, QString()});
        return;
    }
    auto listing = std::make_shared<Listing>();
    perform(
        this,
        // A closing window cancels the listing and waits for it to end.
        m_reporter.counted([r = m_reporter, listing, base = baseurl, folder = cpath] {
            return fetchListing(r, base, folder, *listing);
        }),
        [this, navigation, listing](bool ok) { navigationCompleted(navigation, ok, *listing); });
}

bool MainWindow::fetchListing(const Reporter &r, const QString &base, const QString &path, Listing &listing)
{
    try {
        const auto entries = veltraneutil::httpdir(path.toStdString(), base.toStdString(), r.cancelFlag());
        if (entries)
            listing.rows = rowsOf(*entries);
        return true;
    } catch (const std::exception &e) {
        listing.error = QString::fromStdString(e.what());
    } catch (...) {
        listing.error = QStringLiteral("Listing %1%2 failed").arg(base, path);
    }
    return false;
}

FolderRows MainWindow::rowsOf(const std::vector<remote::ListingEntry> &entries)
{
    FolderRows rows;
    rows.reserve(int(entries.size()));
    for (const auto &e : entries)
        rows.push_back({remote::textOfUtf8(e.name), QString::fromStdString(e.ftype), QString::fromStdString(e.date),
                        e.isDir() ? QString() : QString::fromStdString(e.size.value_or(""))});
    return rows;
}

void MainWindow::navigationCompleted(quint64 navigation, bool ok, const Listing &listing)
{
    // Only the latest navigation owns the table; an older one only gives
    // back its level of the busy cursor.
    if (navigation != m_navigation) {
        emit sigCursorRestore();
        return;
    }
    setBusy(false);
    if (!ok) {
        emit sigCursorRestore();
        // The folder shown before stays the current one, in the address
        // field too; the status text names the address that failed.
        if (m_shown) {
            baseurl = m_shown->baseurl;
            setCurrentPath(m_shown->path);
            m_history = m_shown->history;
            displayFolder(cpath);
            data = m_shown->rows;
            displayTable(data, header);
            applyNewMarks(m_newMarks);
            fitColumns();
            m_tableShowsFolder = true;
            if (const auto here = m_history.current())
                restoreView(here->view);
            findTdocList(std::nullopt);
        } else {
            m_history = NavigationHistory();
        }
        displayUrl();
        showmsg(listing.error);
        return;
    }
    showmsg(QStringLiteral("Retrieving %1 is done").arg(cpath));
    data = listing.rows;
    lookAtFolder();
    displayTable(data, header);
    applyNewMarks(m_newMarks);
    fitColumns();
    emit sigCursorRestore();
    const std::optional<Shown> left = m_shown;
    m_shown = Shown{baseurl, cpath, data, m_history};
    m_tableShowsFolder = true;
    showmsg(QStringLiteral("%1 items in %2").arg(QString::number(data.size()), cpath));
    displayUrl();
    const auto here = m_history.current();
    if (m_restoreView && here)
        restoreView(here->view);
    else if (!filterInput->text().isEmpty())  // typed while the folder loaded
        filterTextChanged(filterInput->text());
    if (!m_selectAfterLoad.isEmpty()) {
        selectNames({m_selectAfterLoad}, m_selectAfterLoad);
        tableView->scrollTo(tableView->currentIndex());
    }
    keepLastFolder();
    findTdocList(left);
}

void MainWindow::folderClicked()
{
    if (auto *label = qobject_cast<FolderLabel *>(sender()))
        clickToFolder(label->getFullPath());
}

void MainWindow::tableDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != 0)
        return;
    // On one of several selected rows it opens them all, selected again:
    // its first click left that row alone selected.
    const QString name = tableView->model()->index(index.row(), 0).data().toString();
    QList<int> rows{index.row()};
    if (m_pressSelection.contains(name)) {
        selectNames(m_pressSelection, name);
        rows = selectedRowNumbers();
    }
    m_pressSelection.clear();
    openRows(rows, index.row());
}

void MainWindow::sigCursorRestoreEmitted()
{
    if (m_busyLevels > 0)
        --m_busyLevels;
    QApplication::restoreOverrideCursor();
}

void MainWindow::labelFolderIconLeftClicked()
{
    baseurl = homebase;
    setCurrentPath(homepath);
    clickToFolder(cpath);
}

void MainWindow::labelFolderIconRightClicked()
{
    showmsg(QStringLiteral("Home: %1").arg(homepath));
}

void MainWindow::labelRefreshLeftClicked()
{
    // A meeting's list of documents may have been published since.
    m_meetingListings.clear();
    clickToFolder(cpath);
}

void MainWindow::textInputTextChanged(const QString &text)
{
    const std::string typed = text.toStdString();
    const bool usable = veltraneutil::check_url(typed) || docsearch::readDocNumber(typed);
    textInput->setStyleSheet(usable ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

namespace veltraneMain {

void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr)
{
    if (cmdline::given(proxyaddr))
        veltraneconfig::setProxyConfiguration(proxyaddr);
    if (!args)
        args = cmdline::parse();

    std::string baseurl = remote::REMOTE_URL;
    std::string path = "/";
    std::string lfolder;
    const bool givenFolder = args->cmd && *args->cmd == "veltrane";
    if (givenFolder) {
        if (!cmdline::given(args->baseurl) || !cmdline::given(args->rfp) || !cmdline::given(args->lfolder)) {
            // The proxy lines come first, as they do when discovery ends before
        // the window would show.
        veltraneconfig::proxy().awaitDiscovery();
        cmdline::refuse("Error: --baseurl, --rfp, --lfolder must be present", std::cout, 1);
        }
        baseurl = *args->baseurl;
        path = *args->rfp;
        lfolder = *args->lfolder;
    }

    // QApplication keeps references to argc and argv for its whole life.
    static std::vector<std::string> arguments = cmdline::processArguments();
    if (arguments.empty())
        arguments.push_back("kestrune");
    static std::vector<char *> argv;
    static int argc = 0;
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) {
        argv.clear();
        for (auto &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        argc = int(arguments.size());
        app = std::make_unique<QApplication>(argc, argv.data());
    }

    // The options win over what an earlier run left.
    const std::unique_ptr<ExplorerSettings> settings = ExplorerSettings::perUser();
    const auto last = settings && !givenFolder ? settings->lastFolder() : std::nullopt;
    if (last) {
        baseurl = last->baseurl.toStdString();
        path = last->path.toStdString();
    }
    const LookStore looks(LookStore::perUserFile());
    MainWindow window(QString::fromStdString(baseurl), QString::fromStdString(path), QString::fromStdString(lfolder),
                      QString(), settings.get());
    window.setLookStore(&looks);
    // Home is the archive's top unless the options name another folder,
    // wherever the last run ended.
    if (last)
        window.setHome(QString::fromStdString(remote::REMOTE_URL), QStringLiteral("/"));
    QApplication::exec();
}

} // namespace veltraneMain
