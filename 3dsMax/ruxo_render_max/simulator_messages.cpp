/*
 * Shows a simulator's messages and keeps track of the ones the user has muted. ParamBlockMutes
 * presents an integer table in a parameter block as the MuteTable that the general message
 * functions work on. When the owner has no such table, those functions get null instead.
 */
#include "3dsMax/ruxo_render_max/simulator_messages.h"

#include "foundation/zorutils/ui/mutable_message.h"
#include "platform/host/node.h"

namespace {

/// The "dontshow" parameter of one of the main plug-in's objects.
class ParamBlockMutes final : public MuteTable {
public:
    explicit ParamBlockMutes(ParameterAccessor& owner) : id(owner.getMessageMutes("dontshow", block)) {}

    // The other methods use the block without a check, so the table may be used only through this
    // pointer.
    MuteTable* ifPresent() { return block ? this : nullptr; }

    int count() const override { return block->count(id); }
    int32_t entry(int index) const override { return block->getInt(id, 0, index); }
    void append(int32_t value) override {
        // The table is grown before the write so that the new index exists: with 2 entries, the
        // count becomes 3 and entry 2 is set.
        const int index = count();
        block->setCount(id, index + 1);
        setEntry(index, value);
    }
    void setEntry(int index, int32_t value) override { block->setInt(id, 0, value, index); }

private:
    // Must stay declared before `id`. Members are initialized in this order, and the call that
    // initializes `id` also fills in `block`; the other way round, the null would overwrite it.
    IParamBlock2* block = nullptr;
    ParamId id;
};

} // namespace

void showRecordMessage(ParameterAccessor& owner, const char* text, int messageNumber, MessageKind kind) {
    // The temporary table lives until the end of this statement, so its pointer must not be kept
    // beyond the call.
    showMutableMessage(text, ParamBlockMutes(owner).ifPresent(), messageNumber, kind);
}

void showSimulatorMessage(ParameterAccessor& simulator, const char* text, SimulatorMessage message,
                          MessageKind kind) {
    showRecordMessage(simulator, text, static_cast<int>(message), kind);
}

bool isSimulatorMessageMuted(ParameterAccessor& simulator, SimulatorMessage message) {
    return isMessageMuted(ParamBlockMutes(simulator).ifPresent(), static_cast<int>(message));
}

ZorString nodeNameOf(const INode* node) {
    return node ? ZorString(node->name()) : ZorString();
}
