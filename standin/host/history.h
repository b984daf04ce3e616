#pragma once

#include "platform/host/hold.h"

#include <memory>
#include <string>
#include <vector>

namespace standin {

/// A scene's undo steps. A call that is out of turn throws.
class History final : public Hold {
public:
    void Begin() override { ++depth; }
    bool Holding() const override { return depth > 0; }
    void Put(RestoreObj* record) override;
    void Accept(const char16_t* label) override;

    /// These two answer false when no step is left.
    bool undo();
    bool redo();
    void clear();

    /// Of the steps that can be undone, oldest first.
    std::vector<std::u16string> labels() const;

private:
    struct Step {
        std::u16string label;
        std::vector<std::unique_ptr<RestoreObj>> records;
    };

    int depth = 0;
    Step open;
    std::vector<Step> steps;
    /// The steps from here on have been undone.
    size_t done = 0;
};

} // namespace standin
