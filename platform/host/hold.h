#pragma once

#include "platform/host/heap_operators.h"

/// What it takes to undo and redo one change.
class RestoreObj : public MaxHeapOperators {
public:
    virtual ~RestoreObj() = default;

    /// `isUndo` is false when the edit is cancelled, and no Redo can follow.
    virtual void Restore(bool isUndo) = 0;
    virtual void Redo() = 0;
    /// In bytes, for the host's limit on undo memory.
    virtual int Size() const = 0;
};

/// Collects the records of an edit into one undo step. Edits may nest; the outermost names the step.
class Hold {
public:
    virtual void Begin() = 0;
    virtual bool Holding() const = 0;
    /// Only while holding. The hold deletes the record.
    virtual void Put(RestoreObj* record) = 0;
    virtual void Accept(const char16_t* label) = 0;

protected:
    ~Hold() = default;
};

Hold& theHold();
