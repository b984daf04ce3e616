#pragma once

#include "foundation/zorutils/array.h"
#include "foundation/zorutils/string.h"

#include <cstdint>

namespace ZORUtils {

/// Writes the parameters of objects to a text file, frame by frame: all of them when an object is
/// first seen, and from then on those that changed. The main plug-in owns the logger and supplies
/// the two readers. One thread at a time.
class BaseParamLogger {
public:
    /// Tells apart objects of the same name.
    struct OwnerId {
        uint64_t first = 0;
        uint64_t second = 0;
        bool operator==(const OwnerId&) const = default;
    };

    /// False when there is no parameter `index`. The table size is negative for a single value.
    virtual bool getParamInfo(int index, ZorString* name, int* tableSize) = 0;
    /// The value as text; of a table, the element at `tableIndex`.
    virtual void getParamValue(int index, ZorString* text, int tableIndex) = 0;

    /// Logs parameters 0 to `count` - 1 of the object known by its name, owner and key. `exclude`
    /// may list names to leave out, separated by commas or blanks; it and `count` matter only when
    /// the object is first seen. Returns whether a value was new or changed. Values are remembered
    /// even when the file cannot be opened.
    bool logParams(const char* path, const char* objectName, OwnerId owner, int key, int count, int frame,
                   const char* exclude);

protected:
    ~BaseParamLogger() = default;

private:
    struct PARAM {
        int32_t index;
        int32_t frame; ///< When the value was last written.
        ZorString name;
        ZorString value;
    };

    struct ObjectEntry {
        ZorString name;
        OwnerId owner;
        int32_t key;
        ZorArray<PARAM> params;
    };

    class Section;

    bool logChanges(ObjectEntry& object, int frame, Section& section);
    bool logAll(ObjectEntry& object, int count, int frame, const char* exclude, Section& section);
    ZorString readValue(int index, int tableSize);

    ZorArray<ObjectEntry> objects;
};

} // namespace ZORUtils
