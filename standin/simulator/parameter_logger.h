/*
 * Describes one entry at a time: `getParamInfo` gives its name and table size, `getParamValue` its
 * value as text. Both go by `currentBlock`: when it is null the index picks one of the node's own
 * entries, otherwise a parameter of `currentDescriptor`, which must therefore describe that block.
 * The index is not checked against a range.
 */
#pragma once

#include "platform/host/node.h"
#include "platform/host/param_block.h"
#include "platform/simulator/shared_globals.h"

namespace standin {

/// Logs numbers, points and the names of nodes. A node's own entries are its name and its position.
class ParameterLogger final : public SceneParamLogger {
public:
    // A table size of -1 marks a single value, as distinct from a table with 0 entries.
    bool getParamInfo(int index, ZorString* name, int* tableSize) override {
        *tableSize = -1;
        if (!currentBlock) {
            *name = index == nodeNameEntry ? "name" : "position";
            return true;
        }
        const ParamDef& param = currentDescriptor->params[index];
        *name = param.name;
        if (param.isTable) *tableSize = currentBlock->count(param.id);
        return true;
    }

    void getParamValue(int index, ZorString* text, int entry) override {
        if (!currentBlock) {
            *text = index == nodeNameEntry ? textOf(currentNode)
                                           : textOf(currentNode->objectTransform(currentTime).offset);
            return;
        }
        const ParamDef& param = currentDescriptor->params[index];
        // A parameter of another type leaves `text` as it came in.
        switch (param.type) {
        case ParamType::integer:
            text->printf("%d", currentBlock->getInt(param.id, currentTime, entry));
            break;
        case ParamType::real: text->printf("%g", currentBlock->getFloat(param.id, currentTime, entry)); break;
        case ParamType::point3: *text = textOf(currentBlock->getPoint3(param.id, currentTime, entry)); break;
        case ParamType::node: *text = textOf(currentBlock->getNode(param.id, currentTime, entry)); break;
        }
    }

private:
    static constexpr int nodeNameEntry = 0;

    // `%g` keeps six significant digits, so 1234567 is logged as 1.23457e+06.
    static ZorString textOf(const Point3& p) { return ZorString::format("%g %g %g", p.x, p.y, p.z); }
    static ZorString textOf(const INode* node) { return node ? ZorString(node->name()) : ZorString(); }
};

/// The main plug-in's record for `zorRuxoPassGlobals`.
using Globals = SharedGlobalsWith<ParameterLogger>;
// Pins the logger's place in the record: a change to the members before it that moves it will not
// compile.
static_assert(offsetof(Globals, logger) == 184);

} // namespace standin
