#pragma once
// The entries of a folder that are new since the user's last look at it.
#include <QSet>
#include <QString>

class NewMarks {
public:
    // Nothing marked, and no earlier look known (the first visit).
    NewMarks() = default;
    // `names` new since the look at `since` (seconds since 1970).
    NewMarks(QSet<QString> names, qint64 since) : m_names(std::move(names)), m_since(since), m_looked(true) {}

    bool isNew(const QString &name) const { return m_names.contains(name); }
    int count() const { return m_names.size(); }
    bool any() const { return !m_names.isEmpty(); }
    // Whether the folder had been looked at before.
    bool lookedBefore() const { return m_looked; }
    qint64 since() const { return m_since; }
    // The time of the last look as the user reads it: "Sat 2 Jan 2027, 14:05".
    QString sinceText() const;
    // The tool tip of a new entry: "new since Sat 2 Jan 2027, 14:05".
    QString tip() const;

private:
    QSet<QString> m_names;
    qint64 m_since = 0;
    bool m_looked = false;
};
