#pragma once
// The folders visited in one explorer window, for back and forward, each
// with how its table was left.
#include <QString>
#include <QStringList>
#include <QVector>

// Scroll position, selection and filter of a folder's table.
struct ViewState {
    int scroll = 0;
    QStringList selected;  // names of the selected rows
    QString current;       // name of the current row
    QString filter;
};

class NavigationHistory {
public:
    struct Entry {
        QString baseurl;
        QString path;
        ViewState view;
    };

    // The folder shown, or nullptr before the first.
    const Entry *current() const;
    Entry *current();
    bool isCurrent(const QString &baseurl, const QString &path) const;
    // The entry `step` places away (-1: back, 1: forward), or nullptr.
    const Entry *peek(int step) const;
    void move(int step);
    // Makes a new folder the current one; the folders that were forward
    // of the current one are dropped.
    void visit(const QString &baseurl, const QString &path);

    // Oldest entries go beyond this.
    static constexpr int MAX_ENTRIES = 100;

private:
    QVector<Entry> m_entries;
    int m_pos = -1;
};
