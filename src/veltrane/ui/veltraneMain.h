#pragma once
#include "cmdline/cmdline.h"
#include "docsearch/docnumber.h"
#include "listing/listing.h"
#include "veltrane/docopen.h"
#include "veltrane/navhistory.h"
#include "veltrane/newmarks.h"
#include "veltrane/openbatch.h"
#include "veltrane/ui/veltraneWindow.h"
#include "widgets/elidedlabel.h"
#include "widgets/windowguard.h"

#include <QHash>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ExplorerSettings;
class LookStore;
class NewMarkDelegate;
class QMenu;
class TdocColumns;
namespace tdoclist {
struct List;
}

// One segment of the breadcrumb; a press on it (any button but the mouse's
// back and forward buttons) emits clicked. Given less room than its text
// needs, it shows the text elided in the middle.
class FolderLabel : public ElidedLabel {
    Q_OBJECT
public:
    explicit FolderLabel(const QString &text, const QString &path = QString());

    void setFullPath(const QString &path) { fullpath = path; }
    QString getFullPath() const { return fullpath; }

    QString fullpath;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The explorer window: navigation state and the user's actions.
class MainWindow : public veltraneWindow {
    Q_OBJECT
public:
    // An empty `lfolder` means the download folder chosen in an earlier run,
    // else the per-user download folder; an empty `position` leaves the
    // placement to the window system (or to the geometry kept from an
    // earlier run). Without `settings` (not owned) nothing is kept.
    MainWindow(const QString &baseurl, const QString &path, const QString &lfolder = QString(),
               const QString &position = QString(), ExplorerSettings *settings = nullptr);
    ~MainWindow() override;

    void setCurrentPath(const QString &path);
    QString getCurrentPath() const { return cpath; }
    void setInitialConfiguration(const QString &baseurl, const QString &path);
    // Where the home icon leads. A typed address leaves it as it is.
    void setHome(const QString &base, const QString &path);
    void displayUrl();
    void clickToFolder(const QString &path);
    void tableDoubleClicked(const QModelIndex &index);
    void sigCursorRestoreEmitted();

    void displayFolder(const QString &folder) override;
    void folderClicked() override;
    void labelFolderIconLeftClicked() override;
    void labelFolderIconRightClicked() override;
    void labelRefreshLeftClicked() override;
    void labelFolderOpenLeftClicked() override;
    void labelFolderOpenRightClicked() override;
    void labelDownloadLeftClicked() override;
    void textInputTextChanged(const QString &text) override;
    void textInputReturnPressed() override;
    // One of the files of `batch` (an Enter or double-click on several
    // rows); the status line names what they opened once the last has
    // ended. Without `batch`, the file alone.
    virtual void clickToFile(const QString &path, const std::shared_ptr<OpenBatch> &batch = {});
    // Opens the table's `rows` (model rows, in the table's order) as one
    // Enter or double-click does (openchoice): a folder alone is entered,
    // files open together. `current` is the row acted on, -1 for none.
    void openRows(const QList<int> &rows, int current);

    // Through the folders visited: back (-1) and forward (1); none left
    // does nothing.
    void goHistory(int step);
    // The parent folder; at "/" nothing.
    void goUp();
    // Enter: opens the selected rows (else the current one) as a
    // double-click on one of them does.
    void openCurrent();
    // Shows only the rows whose name contains `text`, with the count.
    void filterTextChanged(const QString &text);

    // Where the last look at each folder is kept (not owned); without one,
    // nothing is marked new. Set before the event loop runs, so that the
    // first folder is looked at with it.
    void setLookStore(const LookStore *looks) { m_looks = looks; }
    // What the folder shown has that is new since the last look at it.
    const NewMarks &newMarks() const { return m_newMarks; }
    // Shows only the rows new since the last look (with the filter's text),
    // with the count; the toggle beside the filter.
    void setNewOnly(bool only);

    // A row's menu, for the rows selected (a right-click on a row that is
    // not selected selects it alone first). `pos` is in the table's
    // viewport.
    void showRowMenu(const QPoint &pos);
    QMenu *rowMenu() const { return m_rowMenu; }
    // The full, percent-encoded address of the entry `name` of the folder
    // shown (a folder's with its "/").
    QString linkOf(const QString &name, bool isFolder) const;
    // The selected rows' addresses, or names, one a line, to the clipboard.
    void copyLinks();
    void copyNames();
    // Opens the folder that holds the local copy of the current row (in the
    // download folder, a mirror below it or the cache), if there is one.
    void showInFolder();
    // The local copy of the entry, if the user has one (localcopies).
    std::optional<QString> localCopyOf(const QString &name, bool isFolder) const;
    // The download icon's work for `rows` (table rows): files go to the
    // download folder, each folder to a mirror window of its own.
    void downloadRows(const QList<int> &rows);

    // The status text and progress of a background task; once the window is
    // gone, they go nowhere. The window's cancel flag stops the transfers in
    // flight when it closes; each counts itself (Work) so that the closing
    // window can wait for it to remove its temporary file.
    class Reporter : public WindowGuard<veltraneWindow> {
    public:
        using WindowGuard::WindowGuard;
        void showmsg(const QString &text) const;
        void progress_cb(int percent) const;
    };

    // What the background task of one listing hands to the GUI thread.
    struct Listing {
        FolderRows rows;
        QString error;
    };
    // Fetches the listing of `path` below `base` into `listing`: its rows,
    // or the failure's text. Shows nothing.
    static bool fetchListing(const Reporter &r, const QString &base, const QString &path, Listing &listing);
    static FolderRows rowsOf(const std::vector<remote::ListingEntry> &entries);

    // Where a typed address leads: the folder to show, with its listing,
    // and the file of it to open (a link to a file), or the name that the
    // folder should have listed and did not.
    struct Target {
        QString folder;
        Listing listing;
        QString file;
        QString missing;
    };
    // The check of a typed address, in the background: lists the folder of
    // `path`, or for a link to a file its parent folder (one listing,
    // unless the last part turns out to be a folder). The listing is the
    // one the window then shows; a failure leaves its text in it.
    static bool check_connection(const Reporter &r, const QString &base, const QString &path, Target &target);
    // Finds the document `number` below the archive's top folder at `top`
    // on `base`; the status line follows the search. `cancel` ends it.
    static bool searchDocument(const Reporter &r, const QString &base, const QString &top,
                               const docsearch::DocNumber &number, const std::atomic<bool> *cancel,
                               Target &target);

    // The date and size texts of a file's listing row.
    struct Listed {
        QString date;
        QString size;
    };

    // Background tasks of the actions.
    // Fetches the file at `path` into its folder of the cache `cache`
    // (cachelayout.h) unless its copy there is current for `listed`, and
    // opens it; a body outside the row's size is not kept. What was opened,
    // or what failed, goes to `outcome`; the download's progress to
    // `progress`, else to the bar.
    static bool downloadOpen(const Reporter &r, const QString &base, const QString &path, const QString &cache,
                             const Listed &listed = Listed(), docopen::OpenOutcome *outcome = nullptr,
                             const std::function<void(int)> &progress = {});
    // Unpacks and opens a cached archive; one that is no archive is removed
    // from the cache.
    static bool openArchive(const Reporter &r, const std::string &file, docopen::OpenOutcome *outcome = nullptr);
    // Opens a web page of the server in the browser.
    static bool openPage(const Reporter &r, const QString &url, docopen::OpenOutcome &outcome);
    static QString openFailure(const QString &name, const std::exception &e);
    // The names that failed go to `failed`; true when none did.
    // `listed`: the rows' texts by name (see downloadOpen); the texts that
    // say a file went beside a copy held open go to `held`.
    static bool multifile_download(const Reporter &r, const QString &base, const QString &folderpath,
                                   const QStringList &files, const QString &lfolder,
                                   QStringList *failed = nullptr, const QHash<QString, Listed> &listed = {},
                                   QStringList *held = nullptr);
    // The current folder's row for the file at `path`: its date and size.
    Listed listedRowOf(const QString &path) const;
    // Completions on the GUI thread.
    // With `rows`, the folder is shown from them instead of being fetched again.
    void completed(bool ok, const QString &base, const QString &path,
                   const std::optional<FolderRows> &rows = std::nullopt);
    void multifile_download_finished();
    // "{k} of {n} files failed: {names}" in place of the completion text.
    void multifile_download_failed(const QStringList &failed, int total);

    // Asks for a folder (parent, title, starting folder); an empty text
    // means cancelled. The desktop's folder chooser unless replaced.
    using FolderChooser = std::function<QString(QWidget *, const QString &, const QString &)>;
    FolderChooser folderChooser;

    QString baseurl;
    QString cpath;
    QString homepath;
    QString homebase;  // the base URL of homepath
    QString downloadfolder;
    QStringList header;
    FolderRows data;

signals:
    void sigCursorRestore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How a navigation moves through the history.
    enum class Move { Visit, Back, Forward };
    // With `listed`, the rows are shown at once instead of being fetched.
    void navigate(QString path, Move move, const std::optional<FolderRows> &listed = std::nullopt);
    void navigationCompleted(quint64 navigation, bool ok, const Listing &listing);
    // The end of the task of Return number `check`: the target shown, or
    // the failure said, unless a later Return has taken over.
    void addressResolved(quint64 check, bool ok, const QString &base, const Target &target);
    // Shows the folder of `target` from its listing, then opens its file.
    void showTarget(const QString &base, const Target &target);
    void startDocumentSearch(const docsearch::DocNumber &number);
    // Stops the document search under way, if any; true when there was one.
    bool cancelSearch();
    void setupKeys();
    void setupNewMarks();
    void setupRowMenu();
    // The look at the folder just listed: the marks against the last one,
    // then this one kept in its place.
    void lookAtFolder();
    // Marks to the table and the toggle (unchecked): the folder's shown, or
    // none while one loads.
    void applyNewMarks(const NewMarks &marks);
    void showTitle();
    ViewState viewState() const;
    void restoreView(const ViewState &view);
    void selectNames(const QStringList &names, const QString &current);
    void showCount();
    void keepLastFolder();
    // Opens on a worker thread, where the desktop's answer may be awaited;
    // a failure shows in the status line.
    void openInBackground(const QString &target, bool isUrl);
    // The end of one file of `batch`, on the GUI thread.
    void batchFileEnded(const std::shared_ptr<OpenBatch> &batch, bool ok);
    // Selected rows, once each, in the table's order.
    QList<int> selectedRowNumbers() const;
    // Before a double-click: the rows selected when its first click came on
    // one of them (a click on one of several selected rows leaves it alone
    // selected once the button is released).
    void rememberPressSelection(const QModelIndex &pressed);

    // The meeting's list of documents of a Docs folder (veltraneTdoc.cpp):
    // found, fetched into the cache and read in the background once the
    // folder shows, its columns added when it is read.
    struct TdocFetch {
        std::shared_ptr<const tdoclist::List> list;
        std::shared_ptr<const TdocColumns> columns;
        QString error;  // why no titles are shown; empty when there is no list
        std::optional<FolderRows> parentRows;  // the meeting's folder, when it was listed
        QString parentUrl;                     // and its base URL and path
    };
    static bool fetchTdocList(const Reporter &r, const QString &base, const QString &folder, const FolderRows &rows,
                              const std::optional<FolderRows> &parentRows, TdocFetch &fetch);
    void tdocListRead(quint64 navigation, const TdocFetch &fetch);
    // The title (and revision) of the document `name` of the folder shown,
    // as notes of its opening or a status line; nothing when not listed.
    QStringList tdocNotes(const QString &name) const;

    struct Launches;
    void launchNext(const std::shared_ptr<Launches> &run);
    bool startMirror(const QString &base, const QString &rfp, const QString &lfolder,
                     const std::optional<QString> &position);

    quint64 m_navigation = 0;  // number of the latest navigation
    quint64 m_addressCheck = 0;  // number of the latest address check
    // Set to stop the document search under way; none when none runs.
    std::shared_ptr<std::atomic<bool>> m_searchCancel;
    QString m_searching;  // the number it looks for
    Reporter m_reporter;
    int m_busyLevels = 0;      // busy-cursor levels pushed and not yet taken off

    NavigationHistory m_history;
    // The folder that the table last showed in full: where a failed
    // navigation returns to.
    struct Shown {
        QString baseurl;
        QString path;
        FolderRows rows;
        NavigationHistory history;
    };
    std::optional<Shown> m_shown;
    // Looks for the list of the folder shown; `left`, the folder shown
    // before, gives its listing when it is the parent.
    void findTdocList(const std::optional<Shown> &left);
    bool m_tableShowsFolder = false;  // the table holds the rows of m_shown
    bool m_restoreView = false;       // the latest navigation comes back to a folder
    QString m_selectAfterLoad;        // the folder that a move up came from
    QStringList m_pressSelection;     // see rememberPressSelection
    ExplorerSettings *m_settings = nullptr;
    const LookStore *m_looks = nullptr;
    NewMarks m_newMarks;  // of the folder shown
    NewMarkDelegate *m_markDelegate = nullptr;
    QMenu *m_rowMenu = nullptr;
    std::shared_ptr<const tdoclist::List> m_tdocList;  // of the folder shown
    // The list last read and the folder (base URL and path) it is of:
    // shown again at once when that folder is, while the list is checked.
    struct KeptTdocList {
        QString folder;
        std::shared_ptr<const tdoclist::List> list;
    } m_tdocKept;
    // Meeting folders listed to find their lists, by base URL and path:
    // listed again on a refresh only.
    QHash<QString, FolderRows> m_meetingListings;
    QString m_titleWanted;  // a document opened by number before its list was read
    bool m_titleOpening = false;  // that document's opening has not ended yet
    QString m_titleLate;          // its title, read while it opened: said with the opening
};

namespace veltraneMain {

// Pause between two mirror launches, so that their windows come up in turn.
inline constexpr int LAUNCH_SPACING_MS = 500;

// ['a.doc', 'b.zip']: each name between single quotes, or double quotes
// when it holds a single quote.
QString listText(const QStringList &names);

// Explorer mode: configures the explorer's proxy, checks the options,
// opens the window and runs the event loop.
void main(std::optional<cmdline::Args> args, const std::optional<std::string> &proxyaddr);

} // namespace veltraneMain
