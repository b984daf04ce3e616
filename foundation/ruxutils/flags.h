#pragma once

#include <initializer_list>
#include <type_traits>

namespace RuxUtils {

/// A set of the bit masks that `Enum` names. It has the size and the bits of the plain word.
template <typename Enum>
class Flags {
public:
    using Word = std::underlying_type_t<Enum>;

    constexpr Flags() = default;
    constexpr Flags(Enum flag) : word(static_cast<Word>(flag)) {}
    constexpr Flags(std::initializer_list<Enum> flags) {
        for (const Enum flag : flags) set(flag);
    }
    static constexpr Flags fromBits(Word bits) { return Flags(static_cast<Enum>(bits)); }

    constexpr Word bits() const { return word; }
    constexpr bool any() const { return word != 0; }
    constexpr bool has(Enum flag) const { return hasAny(flag); }
    constexpr bool hasAny(Flags flags) const { return (word & flags.word) != 0; }
    constexpr bool hasAll(Flags flags) const { return (word & flags.word) == flags.word; }

    constexpr void set(Flags flags, bool on = true) {
        word = static_cast<Word>(on ? word | flags.word : word & ~flags.word);
    }
    constexpr void clear(Flags flags) { set(flags, false); }

    friend constexpr Flags operator|(Flags a, Flags b) {
        return fromBits(static_cast<Word>(a.word | b.word));
    }
    friend constexpr Flags operator&(Flags a, Flags b) {
        return fromBits(static_cast<Word>(a.word & b.word));
    }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    Word word = 0;
};

} // namespace RuxUtils
