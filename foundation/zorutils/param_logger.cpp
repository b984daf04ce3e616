#include "foundation/zorutils/param_logger.h"

#include "foundation/ruxutils/files.h"

#include <algorithm>
#include <cstdio>

namespace ZORUtils {
namespace {

bool isNameCharacter(unsigned char c) {
    constexpr unsigned char firstNonAscii = 0x80;
    return c > ' ' && c < firstNonAscii && c != ',';
}

bool listsName(std::string_view list, std::string_view name) {
    for (auto end = list.begin();;) {
        const auto first = std::find_if(end, list.end(), isNameCharacter);
        if (first == list.end()) return false;
        end = std::find_if_not(first, list.end(), isNameCharacter);
        if (std::string_view(first, end) == name) return true;
    }
}

} // namespace

/// The lines of one object at one frame. The file is opened, and the heading written, on demand.
class BaseParamLogger::Section {
public:
    Section(const char* logPath, const char* object, int atFrame)
        : path(logPath), objectName(object), frame(atFrame) {}

    bool open() {
        if (file) return true;
        file.reset(RuxUtils::fopenUtf8(path, "a"));
        if (file) std::fprintf(file.get(), "_____________________F%d\n%s\n", frame, objectName);
        return file != nullptr;
    }

    void write(const PARAM& param) {
        if (open()) std::fprintf(file.get(), "%s=%s\n", param.name.ptr(), param.value.ptr());
    }

private:
    const char* path;
    const char* objectName;
    int frame;
    RuxUtils::FileHandle file;
};

bool BaseParamLogger::logParams(const char* path, const char* objectName, OwnerId owner, int key, int count,
                                int frame, const char* exclude) {
    Section section(path, objectName, frame);
    for (ObjectEntry& object : objects)
        if (object.key == key && object.owner == owner && object.name == objectName)
            return logChanges(object, frame, section);

    section.open();
    ObjectEntry object = {objectName, owner, key, {}};
    const bool isComplete = logAll(object, count, frame, exclude ? exclude : "", section);
    const bool hasValues = !isComplete || !object.params.empty();
    // An object that could not be remembered is written in full again the next time.
    if (isComplete) (void)objects.appendOrKeep(std::move(object));
    return hasValues;
}

bool BaseParamLogger::logChanges(ObjectEntry& object, int frame, Section& section) {
    bool anyChanged = false;
    ZorString name;
    for (PARAM& param : object.params) {
        int tableSize = -1;
        if (param.frame == frame || !getParamInfo(param.index, &name, &tableSize)) continue;
        ZorString value = readValue(param.index, tableSize);
        if (value == param.value) continue;
        param.value = std::move(value);
        param.frame = frame;
        section.write(param);
        anyChanged = true;
    }
    return anyChanged;
}

/// Returns whether every written parameter could be stored as well.
bool BaseParamLogger::logAll(ObjectEntry& object, int count, int frame, const char* exclude,
                             Section& section) {
    bool isComplete = true;
    for (int index = 0; index < count; ++index) {
        ZorString name;
        int tableSize = -1;
        if (!getParamInfo(index, &name, &tableSize) || listsName(exclude, name.view())) continue;
        PARAM param = {index, frame, std::move(name), readValue(index, tableSize)};
        section.write(param);
        isComplete = isComplete && object.params.append(std::move(param));
    }
    return isComplete;
}

ZorString BaseParamLogger::readValue(int index, int tableSize) {
    ZorString text;
    if (tableSize < 0) {
        getParamValue(index, &text, 0);
        return text;
    }
    text.printf("%d -> ", tableSize);
    for (int i = 0; i < tableSize; ++i) {
        ZorString element;
        getParamValue(index, &element, i);
        (text += element) += ',';
    }
    return text;
}

} // namespace ZORUtils
