/*
 * Keeps visited folders in a list with a current position, which is -1 while the list is empty.
 * Moving shifts only the position; a visit cuts the list after it and appends, so the new entry is
 * last.
 */
#include "veltrane/navhistory.h"

const NavigationHistory::Entry *NavigationHistory::current() const
{
    return m_pos >= 0 ? &m_entries.at(m_pos) : nullptr;
}

NavigationHistory::Entry *NavigationHistory::current()
{
    return m_pos >= 0 ? &m_entries[m_pos] : nullptr;
}

bool NavigationHistory::isCurrent(const QString &baseurl, const QString &path) const
{
    const Entry *e = current();
    return e && e->baseurl == baseurl && e->path == path;
}

const NavigationHistory::Entry *NavigationHistory::peek(int step) const
{
    const int at = m_pos + step;
    return m_pos >= 0 && at >= 0 && at < m_entries.size() ? &m_entries.at(at) : nullptr;
}

void NavigationHistory::move(int step)
{
    if (peek(step))
        m_pos += step;
}

void NavigationHistory::visit(const QString &baseurl, const QString &path)
{
    if (isCurrent(baseurl, path))
        return;
    // With five entries and position 2, the last two are dropped; at -1 this leaves an empty list.
    m_entries.resize(m_pos + 1);
    m_entries.append(Entry{baseurl, path, {}});
    if (m_entries.size() > MAX_ENTRIES)
        m_entries.removeFirst();
    m_pos = m_entries.size() - 1;
}
