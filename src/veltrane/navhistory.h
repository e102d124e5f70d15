#pragma once
// The folders visited in one explorer window, for back and forward, each
// with how its table was left.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Scroll position, selection and filter of a folder's table.
struct ViewState {
    int scroll = 0;
    QStringList selected;  // names of the selected rows
    QString current;       // name of the current row
    QString filter;
};

// Entries go out as copies: the window keeps a copy of the whole history
// beside the folder it shows, so the two share storage until one is
// written, and a pointer into one would die with that write.
class NavigationHistory {
public:
    struct Entry {
        QString baseurl;
        QString path;
        ViewState view;
    };

    // The folder shown; none before the first.
    std::optional<Entry> current() const { return entryAt(0); }
    bool isCurrent(const QString &baseurl, const QString &path) const;
    // The entry `step` places away (-1: back, 1: forward), if there is one.
    std::optional<Entry> entryAt(int step) const;
    // How the current folder's table was left; nothing before the first.
    void setCurrentView(const ViewState &view);
    void move(int step);
    // Makes a new folder the current one; the folders that were forward
    // of the current one are dropped.
    void visit(const QString &baseurl, const QString &path);

    // Oldest entries go beyond this.
    static constexpr int MAX_ENTRIES = 100;

private:
    bool has(int step) const;

    QVector<Entry> m_entries;
    int m_pos = -1;
};
