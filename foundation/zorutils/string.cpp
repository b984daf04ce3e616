#include "foundation/zorutils/string.h"

#include "foundation/os/file.h"
#include "foundation/ruxutils/alloc_buffer.h"
#include "foundation/ruxutils/unicode.h"

#include <algorithm>
#include <cstring>

namespace ZORUtils {
namespace {

std::string_view viewOf(const char* text) {
    return text ? text : "";
}

int indexOrNotFound(size_t index) {
    return index == std::string_view::npos ? ZorString::notFound : int(index);
}

/// Calls `visit` with the index of each `what` in `text`, left to right and without overlaps.
template <typename Visit>
void forEachOccurrence(std::string_view text, std::string_view what, Visit visit) {
    for (size_t at = text.find(what); at != text.npos; at = text.find(what, at + what.size())) visit(at);
}

} // namespace

char* ZorString::staticEmptyText() {
    static constinit struct {
        Header header;
        char text[1];
    } block = {};
    return reinterpret_cast<char*>(&block) + sizeof(Header);
}

ZorString::ZorString() {
    reserve(0);
}

ZorString::ZorString(const char* source) {
    *this = source;
}

ZorString::ZorString(std::string_view source) {
    *this = source;
}

ZorString::ZorString(const char16_t* source) {
    *this = source;
}

ZorString::ZorString(const ZorString& other) {
    *this = other;
}

ZorString::ZorString(ZorString&& other) noexcept {
    std::swap(text, other.text);
}

ZorString::~ZorString() {
    if (!ownsBlock()) return;
    RuxUtils::heapFree(header().wideCopy);
    RuxUtils::heapFree(&header());
}

ZorString& ZorString::operator=(const char* source) {
    return *this = viewOf(source);
}

ZorString& ZorString::operator=(std::string_view source) {
    writeAt(0, source);
    return *this;
}

ZorString& ZorString::operator=(const char16_t* source) {
    writeAt(0, source);
    return *this;
}

ZorString& ZorString::operator=(const ZorString& other) {
    if (this != &other) writeAt(0, other.view());
    return *this;
}

ZorString& ZorString::operator=(ZorString&& other) noexcept {
    if (!other.ownsBlock()) {
        setLength(0);
        return *this;
    }
    // A wide copy that this string handed out outlives the change of its text.
    if (ownsBlock()) std::swap(header().wideCopy, other.header().wideCopy);
    std::swap(text, other.text);
    return *this;
}

ZorString ZorString::format(const char* format, ...) {
    ZorString result;
    va_list arguments;
    va_start(arguments, format);
    result.vprintf(format, arguments);
    va_end(arguments);
    return result;
}

void ZorString::printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}

void ZorString::vprintf(const char* format, va_list arguments) {
    va_list measured;
    va_copy(measured, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    if (needed < 0) {
        setLength();
    } else if (reserve(needed)) {
        std::vsnprintf(text, size_t(needed) + 1, format, arguments);
        setLength(needed);
    }
}

const char16_t* ZorString::toWide() const {
    if (!ownsBlock()) return u"";
    RuxUtils::heapFree(header().wideCopy);
    const int32_t size = RuxUtils::utf8ToUtf16(text, nullptr, 0) + 1;
    char16_t* wide = header().wideCopy = RuxUtils::allocBuffer<char16_t>(size_t(size));
    if (!wide) return u"";
    RuxUtils::utf8ToUtf16(text, wide, size);
    return wide;
}

bool ZorString::operator==(const char* other) const {
    return viewOf(text) == viewOf(other);
}

ZorString& ZorString::operator+=(std::string_view tail) {
    if (!tail.empty()) writeAt(length(), tail);
    return *this;
}

ZorString& ZorString::operator+=(const char* tail) {
    return *this += viewOf(tail);
}

ZorString& ZorString::operator+=(const char16_t* tail) {
    writeAt(length(), tail);
    return *this;
}

bool ZorString::reserve(int n) {
    n = std::max(n, 0);
    if (n < capacity()) return true;
    if (n == INT32_MAX) return false;
    const int64_t newCapacity = std::min<int64_t>(n + (int64_t(n) + 17) / 8, INT32_MAX);
    char* block = RuxUtils::allocBuffer<char>(sizeof(Header) + size_t(newCapacity) + 1);
    if (!block) return false;
    std::memcpy(block, &header(), sizeof(Header) + size_t(length()) + 1);
    if (ownsBlock()) RuxUtils::heapFree(&header());
    text = block + sizeof(Header);
    header().capacity = int32_t(newCapacity);
    return true;
}

int ZorString::setLength(int n) {
    if (!ownsBlock()) return 0;
    if (n < 0) n = int(std::strlen(text));
    text[n] = 0;
    return header().length = n;
}

void ZorString::truncate(int n) {
    if (n < length()) setLength(std::max(n, 0));
}

void ZorString::toLower() {
    for (char* c = text; c != text + length(); ++c)
        if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
}

int ZorString::replace(const char* what, const char* with) {
    if (!what || !*what || !with) return 0;
    const std::string_view removed = what;
    const std::string_view inserted = with;
    const bool isInPlace = removed.size() == inserted.size();
    int count = 0;
    forEachOccurrence(view(), removed, [&](size_t at) {
        ++count;
        if (isInPlace) std::memmove(text + at, inserted.data(), inserted.size());
    });
    if (isInPlace || count == 0) return count;

    const int64_t newLength = length() + (std::ssize(inserted) - std::ssize(removed)) * count;
    ZorString result;
    if (newLength > INT32_MAX || !result.reserve(int(newLength))) return 0;
    size_t copied = 0;
    forEachOccurrence(view(), removed, [&](size_t at) {
        (result += view().substr(copied, at - copied)) += inserted;
        copied = at + removed.size();
    });
    result += view().substr(copied);
    return writeAt(0, result.view()) ? count : 0;
}

int ZorString::find(char c, int start) const {
    return indexOrNotFound(view().find(c, size_t(start)));
}

int ZorString::find(const char* what, int start) const {
    return indexOrNotFound(view().find(viewOf(what), size_t(start)));
}

ZorString ZorString::substr(int position, int count) const {
    return ZorString(view().substr(size_t(std::clamp(position, 0, length())), size_t(std::max(count, 0))));
}

bool ZorString::read(FILE* file) {
    setLength(0);
    int32_t announced = 0;
    if (std::fread(&announced, sizeof announced, 1, file) != 1 || announced < 0) return false;
    if (announced == 0) return true;
    // Finding the end of the file costs calls to the system, so it is left to lengths that could do harm.
    constexpr int32_t harmlessLength = 4096;
    if (announced > harmlessLength && announced > os::fileSize(file) - os::tellFile(file)) return false;
    if (!reserve(announced)) return false;
    const bool isWhole = std::fread(text, size_t(announced), 1, file) == 1;
    setLength(isWhole ? announced : 0);
    return isWhole;
}

bool ZorString::writeAt(int position, std::string_view source) {
    if (source.size() > size_t(INT32_MAX - position)) return false;
    const int newLength = position + int(source.size());
    // A piece of this string moves with it.
    const uintptr_t ownOffset = uintptr_t(source.data()) - uintptr_t(text);
    const bool isOwn = ownOffset < size_t(length());
    if (!reserve(newLength)) return false;
    if (!source.empty())
        std::memmove(text + position, isOwn ? text + ownOffset : source.data(), source.size());
    setLength(newLength);
    return true;
}

bool ZorString::writeAt(int position, const char16_t* source) {
    if (!source) source = u"";
    const int32_t added = RuxUtils::utf16ToUtf8(source, nullptr, 0);
    if (added > INT32_MAX - position || !reserve(position + added)) return false;
    RuxUtils::utf16ToUtf8(source, text + position, added);
    setLength(position + added);
    return true;
}

} // namespace ZORUtils
