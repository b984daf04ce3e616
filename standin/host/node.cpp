/*
 * Implements a scene node: its object, its motion as a function of time, and its user properties
 * as text with one `key = value` to a line. Dependents are told of a new object or motion, but not
 * of changed properties. Properties are searched in the text at each call, so there is no parsed
 * copy to keep in step.
 */
#include "standin/host/node.h"

#include <optional>
#include <ranges>

Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle) {
    return Matrix3::rotation(axis, angle);
}

namespace standin {
namespace {

// The result is a stretch of `text` itself, which `setUserPropInt` relies on. For blanks alone the
// second search finds nothing, and `npos + 1` wraps to 0, which gives an empty stretch. `\r`
// counts as a blank because lines are split at `\n` only.
std::u16string_view trimmed(std::u16string_view text) {
    constexpr std::u16string_view blanks = u" \t\r";
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    return text.substr(0, text.find_last_not_of(blanks) + 1);
}

/// The stretch of `properties` that holds the value of `key`.
std::optional<std::u16string_view> findValue(std::u16string_view properties, std::u16string_view key) {
    for (const auto range : std::views::split(properties, u'\n')) {
        const std::u16string_view line(range.begin(), range.end());
        // The first equals sign divides the line, so `a = b=c` gives `a` the value `b=c`.
        const size_t equals = line.find(u'=');
        if (equals != line.npos && trimmed(line.substr(0, equals)) == key)
            return trimmed(line.substr(equals + 1));
    }
    return std::nullopt;
}

} // namespace

Node::Node(std::u16string name, uint32_t handle, Object* object)
    : nodeName(std::move(name)), nodeHandle(handle) {
    ReplaceReference(0, object);
}

void Node::SetReference(int, ReferenceTarget* target) {
    // Setting the same object again is no change, and dependents hear nothing.
    if (object == target) return;
    // The target has to be an `Object`, as the cast does not check it.
    object = static_cast<Object*>(target);
    notifyDependents(Interval::forever(), allParts, RefMessage::change);
}

ObjectState Node::evalWorldState(Ticks, bool evenHidden) {
    return {hidden && !evenHidden ? nullptr : baseObjectOf(this)};
}

void Node::setTransform(Ticks, const Matrix3& transform) {
    animate([transform](Ticks) { return transform; });
}

void Node::animate(std::function<Matrix3(Ticks)> transformAt) {
    motion = std::move(transformAt);
    notifyDependents(Interval::forever(), allParts, RefMessage::change);
}

bool Node::getUserPropBool(const char16_t* key, bool& value) const {
    const auto text = findValue(properties, key);
    // Any other text counts as true. Without the key, `value` keeps what the caller put there.
    if (text) value = *text != u"0" && *text != u"false" && *text != u"False";
    return text.has_value();
}

void Node::setUserPropInt(const char16_t* key, int32_t value) {
    const std::string digits = std::to_string(value);
    const std::u16string text(digits.begin(), digits.end());
    if (const auto old = findValue(properties, key)) {
        // The found stretch lies within `properties`, so its distance from the start is the place
        // to replace. The rest of the line stays: 12 turns `a = 5 ` into `a = 12 `.
        properties.replace(old->data() - properties.data(), old->size(), text);
        return;
    }
    // Without this, the new entry would run on from an unfinished last line.
    if (!properties.empty() && properties.back() != u'\n') properties += u"\r\n";
    properties += key + (u" = " + text) + u"\r\n";
}

} // namespace standin
