#pragma once

#include "platform/simulator/parameter_accessor.h"
#include "standin/host/param_block.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace standin {

/// A number reads both as an int and as a float.
using ParameterValue = std::variant<double, Point3, std::string, Texmap*, std::vector<INode*>>;
using ParameterTable = std::map<std::string, ParameterValue, std::less<>>;

/// Answers a ParameterAccessor's questions from a table, the same for all times. `Base` is ParameterAccessor
/// or a record that derives from it.
template <typename Base = ParameterAccessor>
class NamedParameters : public Base {
public:
    /// Adds the entries, or replaces those of the same names.
    void set(const ParameterTable& entries) {
        for (const auto& [name, value] : entries) values[name] = value;
    }

    int32_t getInt(const char* name, double = 0.0, int = 0) override {
        return saturateToInt(read<double>(name));
    }
    float getFloat(const char* name, double = 0.0, int = 0) override {
        return static_cast<float>(read<double>(name));
    }
    Point3 getPoint3(const char* name, double = 0.0, int = 0) override { return read<Point3>(name); }
    void getString(ZorString& out, const char* name, double = 0.0, int = 0) override {
        out = read<std::string>(name).c_str();
    }
    Texmap* getTexmap(const char* name, double = 0.0, int = 0) override { return read<Texmap*>(name); }
    INode* getNode(const char* name, double = 0.0, int index = 0) override {
        return index < getCount(name) ? read<std::vector<INode*>>(name)[index] : nullptr;
    }
    int getCount(const char* name) override {
        return static_cast<int>(read<std::vector<INode*>>(name).size());
    }

    void setFloat(const char* name, double, float value, int = 0) override { values[name] = double{value}; }
    void setInt(const char* name, double, int32_t value, int = 0) override {
        values[name] = static_cast<double>(value);
    }

    ParamId getMessageMutes(const char*, IParamBlock2*& block) override {
        block = &mutes;
        return mutesId;
    }

    ParameterTable values;
    ParamBlock mutes;
    const ParamId mutesId = mutes.addTable(u"dontshow", ParamType::integer);

private:
    template <typename T>
    T read(std::string_view name) const {
        const auto found = values.find(name);
        const T* value = found == values.end() ? nullptr : std::get_if<T>(&found->second);
        return value ? *value : T{};
    }
};

} // namespace standin
