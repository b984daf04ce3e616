/*
 * Walks an object's parameter blocks, for one time or for each frame of the animation range, and
 * hands them to the logger one at a time. The logger's current time, block, descriptor and node
 * are set just before each logParams call, so two threads must not log through one logger at once;
 * logNodeParameters holds the shared scene lock for that. A geometry object's node is logged as
 * one more block, numbered just past the last real one.
 */
#include "3dsMax/ruxo_render_max/parameter_log.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "foundation/zorutils/numeric_locale.h"
#include "platform/host/core.h"
#include "platform/host/param_block.h"

namespace {

struct ObjectLog {
    void logFrame(int blockIndex, Ticks time) const;
    void logBlock(int blockIndex, Ticks time) const;

    SceneParamLogger& logger;
    Animatable& object;
    ZorString name;
    uint32_t nodeHandle;
    const char* exclude;
};

void ObjectLog::logFrame(int blockIndex, Ticks time) const {
    if (blockIndex != allParamBlocks) return logBlock(blockIndex, time);

    const bool withNode =
        object.superClassId() == SuperClassId::geometry && hostCore().nodeByHandle(nodeHandle);
    // With three blocks and a node, indices 0 to 3 are logged, and logBlock takes 3 to mean the
    // node.
    const int count = object.paramBlockCount() + (withNode ? 1 : 0);
    for (int index = 0; index < count; ++index) logBlock(index, time);
}

void ObjectLog::logBlock(int blockIndex, Ticks time) const {
    // Integer division drops any part of a frame: at 160 ticks per frame, time 400 gives frame 2
    // and a logged time of 320.
    const int frame = time / GetTicksPerFrame();
    const bool isNode = blockIndex == object.paramBlockCount() || blockIndex == nodeEntries;
    logger.currentTime = frame * GetTicksPerFrame();
    logger.currentBlock = isNode ? nullptr : object.paramBlock(blockIndex);
    // Has to stay in scope until logParams returns, since the logger is given the pointer it
    // holds.
    const DescriptorScope descriptor(logger.currentBlock);
    logger.currentDescriptor = descriptor.get();

    int count = descriptor.get() ? static_cast<int>(descriptor.get()->params.size()) : 0;
    if (isNode) {
        logger.currentNode = hostCore().nodeByHandle(nodeHandle);
        count = logger.currentNode ? SceneParamLogger::nodeEntryCount : 0;
    }
    logger.logParams(logger.logPath.ptr(), name.ptr(), {0, nodeHandle}, blockIndex, count, frame, exclude);
}

} // namespace

void logParamBlocks(SceneParamLogger& logger, Animatable& object, int blockIndex, Ticks time,
                    const char16_t* objectName, uint32_t nodeHandle, const char* exclude) {
    if (logger.logPath.empty()) return;
    const CNumericLocale locale;
    const ObjectLog log{logger, object, ZorString(objectName), nodeHandle, exclude};
    if (time != noTime) return log.logFrame(blockIndex, time);

    const Interval range = hostCore().animationRange();
    for (int64_t frameTime = range.start; frameTime < range.end; frameTime += GetTicksPerFrame()) {
        log.logFrame(blockIndex, static_cast<Ticks>(frameTime));
    }
}

void logNodeParameters(Animatable& object, const INode* node, Ticks time) {
    SharedGlobals* globals = sharedGlobals();
    if (!globals || !node) return;
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    logParamBlocks(globals->paramLogger(), object, allParamBlocks, time, node->name(), node->handle());
}
