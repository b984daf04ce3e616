#pragma once

#include "platform/host/node.h"
#include "platform/simulator/shared_globals.h"

/// In place of a block's index: every block, and then the node of an object that is geometry.
inline constexpr int allParamBlocks = -1;
/// In place of a block's index: the node's own entries.
inline constexpr int nodeEntries = -2;

/// Writes the changes of an object's parameters to the logger's file, if it has one. `noTime` logs every
/// frame of the animation but the last. `exclude` may list names to leave out.
void logParamBlocks(SceneParamLogger& logger, Animatable& object, int blockIndex, Ticks time,
                    const char16_t* objectName, uint32_t nodeHandle, const char* exclude = nullptr);

/// Logs all of an object's parameters under its node's name, through the main plug-in's logger. Any thread
/// may call it.
void logNodeParameters(Animatable& object, const INode* node, Ticks time);
