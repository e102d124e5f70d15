#pragma once
// The files of one Enter or double-click, opened each by a task of its own:
// what each opened, the progress of all of them, and when the last is done.
#include "veltrane/docopen.h"

#include <atomic>
#include <memory>
#include <vector>

class OpenBatch {
public:
    // A batch of `files` files.
    static std::shared_ptr<OpenBatch> of(int files);

    // The next file's slot (GUI thread), numbered from 0.
    int take();
    // Where the task of `slot` writes what its file opened; read once the
    // task has ended.
    docopen::OpenOutcome &outcomeOf(int slot);
    // The file of `slot` is at `percent`; gives the mean of all the files.
    // From any thread.
    int progress(int slot, int percent);
    // One file's task has ended (GUI thread); true when it was the last.
    bool fileEnded();
    int size() const { return int(m_slots.size()); }

    // What the choice of rows left out (files past the bound, folders).
    docopen::OpenOutcome notes;
    // Everything the files opened, in slot order, then the notes.
    docopen::OpenOutcome combined() const;

private:
    struct Slot {
        docopen::OpenOutcome outcome;
        std::atomic<int> percent{0};
    };
    explicit OpenBatch(int files);

    std::vector<std::unique_ptr<Slot>> m_slots;  // fixed from the start
    int m_taken = 0;
    int m_ended = 0;
};
