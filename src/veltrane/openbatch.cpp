/*
 * Gathers what several file tasks report. Each task writes to its own heap slot, so references to
 * outcomes stay valid, and the outcomes are merged after the tasks have ended.
 */
#include "veltrane/openbatch.h"

std::shared_ptr<OpenBatch> OpenBatch::of(int files)
{
    return std::shared_ptr<OpenBatch>(new OpenBatch(files));
}

OpenBatch::OpenBatch(int files)
{
    for (int i = 0; i < files; ++i)
        m_slots.push_back(std::make_unique<Slot>());
}

int OpenBatch::take()
{
    return m_taken++;
}

docopen::OpenOutcome &OpenBatch::outcomeOf(int slot)
{
    return m_slots.at(slot)->outcome;
}

int OpenBatch::progress(int slot, int percent)
{
    m_slots.at(slot)->percent.store(percent);
    long sum = 0;
    for (const auto &s : m_slots)
        sum += s->percent.load();
    // Rounds down: 100 and 99 give 99. With no slots, at() above throws before this division.
    return int(sum / long(m_slots.size()));
}

bool OpenBatch::fileEnded()
{
    return ++m_ended == size();
}

docopen::OpenOutcome OpenBatch::combined() const
{
    docopen::OpenOutcome all;
    for (const auto &s : m_slots)
        all.add(s->outcome);
    all.add(notes);
    return all;
}
