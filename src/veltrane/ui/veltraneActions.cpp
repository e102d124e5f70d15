#include "veltrane/ui/veltraneMain.h"

#include "docsearch/docnumber.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "remote/copyrecord.h"
#include "remote/localname.h"
#include "veltrane/cachelayout.h"
#include "veltrane/cascade.h"
#include "docs/dockinds.h"
#include "veltrane/task.h"
#include "veltrane/veltraneconfig.h"
#include "veltrane/veltranesettings.h"
#include "veltrane/veltraneutil.h"
#include "widgets/perform.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

// The explorer's actions beyond navigation: the address field's Return,
// opening a file, the download icon and the download-folder icon.

void MainWindow::Reporter::showmsg(const QString &text) const
{
    reach([&](veltraneWindow &w) { w.showmsg(text); });
}

void MainWindow::Reporter::progress_cb(int percent) const
{
    reach([&](veltraneWindow &w) { w.progress_cb(percent); });
}

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// What a download icon click still has to do after its first launch; the
// window's state is taken at the click.
struct MainWindow::Launches {
    QString base;
    QString folderpath;
    QString lfolder;
    QStringList folders;
    QStringList files;
    QHash<QString, Listed> listed;  // the files' rows, by name
    QPoint origin;
    QRect area;    // of the screen, where the mirror windows must stay
    QSize window;  // a mirror window with its frame
    int next = 0;
    // What went wrong with the folders: said again after the files, whose
    // texts would hide it.
    QStringList problems;
};

void MainWindow::textInputReturnPressed()
{
    // A pasted address often carries a blank or a line break at its ends.
    const QString text = textInput->text().trimmed();
    // A new address ends the search under way.
    cancelSearch();
    if (const auto number = docsearch::readDocNumber(text.toStdString())) {
        startDocumentSearch(*number);
        return;
    }
    const auto parts = veltraneutil::urlparse(text.toStdString());
    const QString base = qs(parts.base);
    const QString typed = base + qs(parts.path);
    if (!veltraneutil::check_url(typed.toStdString())) {
        showmsg(QStringLiteral("Not a valid URL (%1)").arg(typed));
        return;
    }
    // An address copied from a browser comes percent-encoded; the request
    // encodes the path itself.
    const QString path = qs(veltraneutil::decodePath(parts.path));
    const QString url = base + path;
    showmsg(QStringLiteral("Valid URL (%1): Checking connection ...").arg(url));
    const quint64 check = ++m_addressCheck;
    // The check is a listing: the bar shows that one is under way.
    clearProgress();
    setBusy(true);
    auto target = std::make_shared<Target>();
    perform(
        this,
        m_reporter.counted([r = m_reporter, base, path, target] { return check_connection(r, base, path, *target); }),
        [this, check, base, target](bool ok) { addressResolved(check, ok, base, *target); });
}

void MainWindow::completed(bool ok, const QString &base, const QString &path, const std::optional<FolderRows> &rows)
{
    if (!ok)
        return;
    // The folder typed is visited, not made home: home stays where the
    // window was started.
    baseurl = base;
    setCurrentPath(path);
    navigate(cpath, Move::Visit, rows);
}

void MainWindow::clickToFile(const QString &path, const std::shared_ptr<OpenBatch> &batch)
{
    const std::shared_ptr<OpenBatch> files = batch ? batch : OpenBatch::of(1);
    const int slot = files->take();
    docopen::OpenOutcome *outcome = &files->outcomeOf(slot);
    if (path.startsWith(cpath)) {
        for (const QString &note : tdocNotes(path.mid(cpath.size())))
            outcome->notes.push_back(note.toStdString());
    }
    const auto ended = [this, files](bool ok) { batchFileEnded(files, ok); };
    if (veltraneutil::isHtml(path.toStdString())) {
        showmsg(QStringLiteral("Opening %1").arg(path));
        perform(this, m_reporter.counted([r = m_reporter, url = baseurl + path, outcome] {
            return openPage(r, url, *outcome);
        }), ended);
        return;
    }
    QString folder;
    try {
        folder = qs(veltraneconfig::cachefolder());
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("Can not prepare the cache folder: %1").arg(qs(e.what()));
        showmsg(text);
        outcome->failures.push_back(text.toStdString());
        batchFileEnded(files, false);
        return;
    }
    const QString base = baseurl;
    const Listed listed = listedRowOf(path);
    perform(this, m_reporter.counted([r = m_reporter, base, path, folder, listed, files, slot, outcome] {
        return downloadOpen(r, base, path, folder, listed, outcome,
                            [&r, &files, slot](int x) { r.progress_cb(files->progress(slot, x)); });
    }), ended);
}

MainWindow::Listed MainWindow::listedRowOf(const QString &path) const
{
    if (!path.startsWith(cpath))
        return Listed();
    const QString name = path.mid(cpath.size());
    for (const FolderRow &row : data)
        if (row[0] == name && row[1] == QLatin1String("<FILE>"))
            return Listed{row[2], row[3]};
    return Listed();
}

namespace {

remote::CnDownloadOptions downloadOptions(const MainWindow::Reporter &r, const MainWindow::Listed &listed)
{
    remote::CnDownloadOptions options;
    options.cancel = r.cancelFlag();
    options.listedDate = listed.date.toStdString();
    options.listedSize = listed.size.toStdString();
    return options;
}

} // namespace

bool MainWindow::downloadOpen(const Reporter &r, const QString &base, const QString &path, const QString &cache,
                              const Listed &listed, docopen::OpenOutcome *outcome,
                              const std::function<void(int)> &progress)
{
    const QString name = fileNameOf(path);
    docopen::OpenOutcome alone;
    docopen::OpenOutcome &opened = outcome ? *outcome : alone;
    const auto bar = [&](int x) { progress ? progress(x) : r.progress_cb(x); };
    QString said;  // the download's last text: its failure, when it fails
    try {
        r.showmsg(QStringLiteral("Downloading %1").arg(name));
        // The copy's folder in the cache follows the file's remote location.
        const std::string folder = cachelayout::copyFolder(cache.toStdString(), base.toStdString(), path.toStdString());
        platform::createFolders(platform::localPath(folder));
        remote::CnDownloadOptions options = downloadOptions(r, listed);
        options.pBar = bar;
        const remote::CnDownloadResult copy = veltraneutil::cn_download(
            base.toStdString(), path.toStdString(), folder,
            [&r, &said](const std::string &text) {
                said = qs(text);
                r.showmsg(said);
            },
            options);
        bar(100);
        if (!copy) {
            const bool named = said.startsWith(QLatin1String("Can not"));
            opened.failures.push_back(named ? said.toStdString() : "Can not download: " + name.toStdString());
            return false;
        }
        r.showmsg(QStringLiteral("Opening %1").arg(name));
        const std::string &file = copy.file;
        bool ok = true;
        if (name.toLower().endsWith(QLatin1String(".zip")))
            ok = openArchive(r, file, &opened);
        else
            opened.add(docopen::openFile(file));
        // The copy opened lies beside the one that is held open.
        if (ok && !copy.held.empty()) {
            r.showmsg(qs(copy.held));
            opened.notes.push_back(copy.held);
        }
        return ok;
    } catch (const std::exception &e) {
        const QString text = openFailure(name, e);
        r.showmsg(text);
        opened.failures.push_back(text.toStdString());
    }
    return false;
}

bool MainWindow::openArchive(const Reporter &r, const std::string &file, docopen::OpenOutcome *outcome)
{
    const QString folder = qs(archive::extractionFolder(file));
    const bool extractedBefore = QFileInfo(folder).isDir();
    try {
        // Unpacked first for the text of where it went; unzip_open then finds
        // the extraction of this copy and opens from it.
        const archive::Unpacked unpacked = archive::unzip(file);
        const std::string &held = unpacked.held;
        const QString archiveName = QFileInfo(qs(file)).fileName();
        // Said after what opened (or failed to): what was written opens all
        // the same.
        const std::string notWritten = archive::notWrittenText(archiveName.toStdString(), unpacked.notWritten);
        docopen::OpenOutcome opened;
        try {
            opened = veltraneutil::unzip_open(file, [&r](const std::string &text) { r.showmsg(qs(text)); });
        } catch (const remote::DesktopError &e) {
            if (notWritten.empty())
                throw;
            // One line: a failed open alone leaves its text in the status line.
            const QString text = openFailure(archiveName, e);
            r.showmsg(text + QStringLiteral("; ") + qs(notWritten));
            if (outcome) {
                outcome->failures.push_back(text.toStdString());
                outcome->failures.push_back(notWritten);
            }
            return false;
        }
        if (!notWritten.empty()) {
            r.showmsg(qs(notWritten));
            opened.failures.push_back(notWritten);
        }
        if (!held.empty()) {
            r.showmsg(qs(held));
            opened.notes.push_back(held);
        }
        if (outcome)
            outcome->add(opened);
    } catch (const archive::ArchiveError &e) {
        if (e.file != file)
            throw;  // an inner archive: the outer one and its folder stay
        // Kept, it would be opened from the cache, and fail, for ever: the
        // next double-click fetches it again.
        QFile::remove(qs(file));
        remote::removeCopyRecord(platform::localPath(file));
        if (!extractedBefore)
            QDir(folder).removeRecursively();
        const QString text = QStringLiteral("%1 (removed from the cache)").arg(qs(e.what()));
        r.showmsg(text);
        if (outcome)
            outcome->failures.push_back(text.toStdString());
        return false;
    }
    return true;
}

bool MainWindow::openPage(const Reporter &r, const QString &url, docopen::OpenOutcome &outcome)
{
    try {
        veltraneutil::url_open_checked(url.toStdString());
        outcome.opened.push_back({fileNameOf(url).toStdString(), dockinds::kindOf(url.toStdString()).label});
        return true;
    } catch (const std::exception &e) {
        const QString text = openFailure(url, e);
        r.showmsg(text);
        outcome.failures.push_back(text.toStdString());
    }
    return false;
}

QString MainWindow::openFailure(const QString &name, const std::exception &e)
{
    const QString reason = qs(e.what());
    // Some failures name the file themselves.
    if (reason.startsWith(QLatin1String("Can not open")))
        return reason;
    return QStringLiteral("Can not open %1: %2").arg(name, reason);
}

void MainWindow::openInBackground(const QString &target, bool isUrl)
{
    // Counted like every task of the window: a closing window waits for
    // the desktop's answer instead of ending the process under it.
    perform(this, m_reporter.counted([r = m_reporter, target, isUrl] {
        try {
            if (isUrl)
                veltraneutil::url_open_checked(target.toStdString());
            else
                veltraneutil::os_open_checked(target.toStdString());
            return true;
        } catch (const std::exception &e) {
            r.showmsg(openFailure(target, e));
        }
        return false;
    }));
}

namespace {

QString mirrorStartFailure(const QString &base, const QString &rfp)
{
    return QStringLiteral("Can not start the mirror process for %1%2").arg(base, rfp);
}

} // namespace

bool MainWindow::startMirror(const QString &base, const QString &rfp, const QString &lfolder,
                             const std::optional<QString> &position)
{
    const bool started = task::launch_mirror(base.toStdString(), rfp.toStdString(), lfolder.toStdString(),
                                             position ? std::optional<std::string>(position->toStdString())
                                                      : std::nullopt);
    if (!started)
        showmsg(mirrorStartFailure(base, rfp));
    return started;
}

namespace {

const QString NO_DOWNLOAD_FOLDER = QStringLiteral("No download folder: the per-user folder could not be made; "
                                                  "choose one with a right click on the download-folder icon");

} // namespace

void MainWindow::labelDownloadLeftClicked()
{
    if (downloadfolder.isEmpty()) {
        showmsg(NO_DOWNLOAD_FOLDER);
        return;
    }
    const QModelIndexList selected = tableView->selectionModel()
        ? tableView->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        // A folder of its own below the download folder, as a selected
        // folder gets; the top of a server is named after the server.
        QString name = cpath.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        if (name.isEmpty())
            name = qs(cachelayout::serverFolder(baseurl.toStdString()));
        if (!remote::usableName(name.toStdString())) {
            showmsg(QStringLiteral("Can not mirror \"%1\": the name can not be a local folder").arg(name));
            return;
        }
        startMirror(baseurl, cpath, downloadfolder + name, std::nullopt);
        return;
    }
    QList<int> rows;
    for (const QModelIndex &index : selected)
        rows << index.row();
    downloadRows(rows);
}

void MainWindow::downloadRows(const QList<int> &selectedRows)
{
    if (downloadfolder.isEmpty()) {
        showmsg(NO_DOWNLOAD_FOLDER);
        return;
    }
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    auto run = std::make_shared<Launches>();
    run->base = baseurl;
    run->folderpath = cpath;
    run->lfolder = downloadfolder;
    run->origin = geometry().topLeft();
    run->area = screen()->availableGeometry();
    // The mirror's frame is taken to be as wide as this window's own.
    run->window = cascade::MIRROR_WINDOW + (frameGeometry().size() - geometry().size());
    for (int row : rows) {
        if (row < 0 || row >= tabledata.size())
            continue;
        const FolderRow &r = tabledata.at(row);
        if (r[1] == QLatin1String("<DIR>")) {
            run->folders << r[0];
        } else {
            run->files << r[0];
            run->listed.insert(r[0], Listed{r[2], r[3]});
        }
    }
    launchNext(run);
}

// One launch, then the pause before the next step, made with a timer so that
// the window keeps responding; the files follow the last pause.
void MainWindow::launchNext(const std::shared_ptr<Launches> &run)
{
    if (run->next < run->folders.size()) {
        const int i = run->next++;
        const QString name = run->folders.at(i);
        if (!remote::usableName(name.toStdString())) {
            // The name would put the mirror's folder outside the download folder.
            run->problems << QStringLiteral("Can not mirror \"%1\": the name can not be a local folder").arg(name);
            showmsg(run->problems.back());
            QTimer::singleShot(0, this, [this, run] { launchNext(run); });
            return;
        }
        std::cout << "download folder: " << name.toStdString() << std::endl;
        const QPoint at = cascade::cascadePosition(run->area, run->origin, run->window, i);
        const QString position = QStringLiteral("%1x%2").arg(at.x()).arg(at.y());
        const QString rfp = run->folderpath + name + QLatin1Char('/');
        if (!startMirror(run->base, rfp, run->lfolder + name, position))
            run->problems << mirrorStartFailure(run->base, rfp);
        QTimer::singleShot(veltraneMain::LAUNCH_SPACING_MS, this, [this, run] { launchNext(run); });
        return;
    }
    if (run->files.isEmpty())
        return;
    std::cout << "download files: " << veltraneMain::listText(run->files).toStdString() << std::endl;
    auto failed = std::make_shared<QStringList>();
    auto held = std::make_shared<QStringList>();
    perform(
        this,
        m_reporter.counted([r = m_reporter, run, failed, held] {
            return multifile_download(r, run->base, run->folderpath, run->files, run->lfolder, failed.get(),
                                      run->listed, held.get());
        }),
        [this, run, failed, held, total = run->files.size()](bool ok) {
            if (ok)
                multifile_download_finished();
            else if (!failed->isEmpty())
                multifile_download_failed(*failed, total);
            const QStringList said = *held + run->problems;
            if (!said.isEmpty())
                showmsg(statusbar->currentMessage() + QLatin1String("; ") + said.join(QLatin1String("; ")));
        });
}

bool MainWindow::multifile_download(const Reporter &r, const QString &base, const QString &folderpath,
                                    const QStringList &files, const QString &lfolder, QStringList *failed,
                                    const QHash<QString, Listed> &listed, QStringList *held)
{
    r.showmsg(QStringLiteral("Downloading %1").arg(veltraneMain::listText(files)));
    QStringList failures;
    const int n = files.size();
    for (int i = 0; i < n; ++i) {
        const QString &name = files.at(i);
        const int pbase = i * 100 / n;
        bool fetched = false;
        try {
            remote::CnDownloadOptions options = downloadOptions(r, listed.value(name));
            options.pBar = [&r, pbase, n](int x) { r.progress_cb(pbase + x / n); };
            const remote::CnDownloadResult copy = veltraneutil::cn_download(
                base.toStdString(), (folderpath + name).toStdString(), lfolder.toStdString(),
                [&r](const std::string &text) { r.showmsg(qs(text)); }, options);
            fetched = bool(copy);
            if (held && !copy.held.empty())
                *held << qs(copy.held);
        } catch (const remote::TransferCancelled &) {
            return false;  // the window is closing
        } catch (const std::exception &e) {
            // One broken file does not cost the others; it is named at the end.
            r.showmsg(QStringLiteral("Can not download %1: %2").arg(name, qs(e.what())));
        }
        if (!fetched)
            failures << name;
    }
    if (failed)
        *failed = failures;
    return failures.isEmpty();
}

void MainWindow::multifile_download_finished()
{
    showmsg(QStringLiteral("selected files download completed"));
}

void MainWindow::multifile_download_failed(const QStringList &failed, int total)
{
    showmsg(QStringLiteral("%1 of %2 files failed: %3")
                .arg(QString::number(failed.size()), QString::number(total), failed.join(QLatin1String(", "))));
}

void MainWindow::labelFolderOpenLeftClicked()
{
    if (downloadfolder.isEmpty()) {
        showmsg(QStringLiteral("No download folder: the per-user folder could not be made"));
        return;
    }
    openInBackground(downloadfolder, false);
}

void MainWindow::labelFolderOpenRightClicked()
{
    showmsg(QStringLiteral("Select a folder for storing files to be downloaded"));
    const QString chosen = folderChooser ? folderChooser(this, QStringLiteral("Select Folder"), downloadfolder)
                                         : QFileDialog::getExistingDirectory(this, QStringLiteral("Select Folder"),
                                                                             downloadfolder);
    if (!chosen.isEmpty()) {
        downloadfolder = chosen;
        if (!downloadfolder.endsWith(QLatin1Char('/')) && !downloadfolder.endsWith(QLatin1Char('\\')))
            downloadfolder += QLatin1Char('/');
        if (m_settings)
            m_settings->setDownloadFolder(downloadfolder);
    }
    showmsg(QStringLiteral("Download Folder: %1").arg(downloadfolder));
}

namespace veltraneMain {

QString listText(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names) {
        if (name.contains(QLatin1Char('\'')) && !name.contains(QLatin1Char('"')))
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        else  // with both quote marks, the single one is escaped
            quoted << QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("\\'"))
                          + QLatin1Char('\'');
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

} // namespace veltraneMain
