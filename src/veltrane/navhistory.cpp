/*
 * Keeps the visited folders in one list with a position in it. Reads and steps share one bounds
 * check, so a step past either end gives nothing and leaves the position alone.
 */
#include "veltrane/navhistory.h"

bool NavigationHistory::has(int step) const
{
    const int at = m_pos + step;
    return m_pos >= 0 && at >= 0 && at < m_entries.size();
}

std::optional<NavigationHistory::Entry> NavigationHistory::entryAt(int step) const
{
    if (!has(step))
        return std::nullopt;
    return m_entries.at(m_pos + step);
}

bool NavigationHistory::isCurrent(const QString &baseurl, const QString &path) const
{
    if (!has(0))
        return false;
    const Entry &e = m_entries.at(m_pos);
    return e.baseurl == baseurl && e.path == path;
}

void NavigationHistory::setCurrentView(const ViewState &view)
{
    if (has(0))
        m_entries[m_pos].view = view;
}

void NavigationHistory::move(int step)
{
    if (has(step))
        m_pos += step;
}

void NavigationHistory::visit(const QString &baseurl, const QString &path)
{
    if (isCurrent(baseurl, path))
        return;
    // At position 2 of 5 entries, three stay and the new one becomes index 3; before the first
    // visit, -1 resizes to 0.
    m_entries.resize(m_pos + 1);
    m_entries.append(Entry{baseurl, path, {}});
    if (m_entries.size() > MAX_ENTRIES)
        m_entries.removeFirst();
    m_pos = m_entries.size() - 1;
}
