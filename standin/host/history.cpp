/*
 * Gathers the records put between `Begin` and its `Accept` into one step, and moves `done` back
 * and forth over the steps to undo and redo them.
 */
#include "standin/host/history.h"

#include <stdexcept>
#include <utility>

namespace standin {

void History::Put(RestoreObj* record) {
    if (!Holding()) throw std::logic_error("an undo record outside an edit");
    // The history owns the record from here on.
    open.records.emplace_back(record);
}

void History::Accept(const char16_t* label) {
    if (!Holding()) throw std::logic_error("accepting an edit that never began");
    // Only the outermost `Accept` closes the step, so the labels of nested edits are dropped.
    if (--depth > 0) return;
    open.label = label;
    // A new step discards those that were undone: of 5 steps with `done` at 3, the last two go and
    // the new one becomes the fourth.
    steps.resize(done++);
    steps.push_back(std::exchange(open, {}));
}

bool History::undo() {
    if (Holding()) throw std::logic_error("undoing during an edit");
    if (done == 0) return false;
    const auto& records = steps[--done].records;
    // Newest first, so that each record finds the state that its own change left behind.
    for (auto record = records.rbegin(); record != records.rend(); ++record) (*record)->Restore(true);
    return true;
}

bool History::redo() {
    if (Holding()) throw std::logic_error("redoing during an edit");
    if (done == steps.size()) return false;
    for (const auto& record : steps[done++].records) record->Redo();
    return true;
}

// Also ends an edit that is still open, as `depth` returns to 0.
void History::clear() {
    *this = {};
}

std::vector<std::u16string> History::labels() const {
    std::vector<std::u16string> result;
    for (size_t step = 0; step < done; ++step) result.push_back(steps[step].label);
    return result;
}

} // namespace standin
