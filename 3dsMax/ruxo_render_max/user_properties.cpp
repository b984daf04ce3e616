/*
 * Reads a number from the free text of a node's user properties. The text is first made to end in
 * a line break, then the key's line is cut out, and what follows the "=" is parsed independently
 * of the user's locale.
 */
#include "3dsMax/ruxo_render_max/user_properties.h"

#include "foundation/zorutils/numeric_locale.h"

#include <cstdio>
#include <string_view>

namespace {

void endWithLineBreak(INode& node) {
    const std::u16string_view text = node.userProperties();
    if (text.empty() || text.back() == u'\n') return;
    // The array includes its terminating zero, which ends the text passed to setUserProperties. If
    // an append fails, the node keeps its old text.
    constexpr char16_t terminatedLineBreak[] = u"\r\n";
    ZorArray<char16_t> ended;
    if (ended.appendAll(text) && ended.appendAll(terminatedLineBreak)) node.setUserProperties(ended.data());
}

} // namespace

bool readNodeUserPropFloat(INode& node, const char16_t* key, float& value) {
    endWithLineBreak(node);
    // Fetched only now, because endWithLineBreak may have replaced the text.
    std::u16string_view line = node.userProperties();
    const size_t start = line.find(key);
    if (start == line.npos) return false;
    line = line.substr(start, line.find(u'\n', start) - start);
    const size_t equals = line.find(u'=');
    if (equals == line.npos) return false;

    ZorString number;
    for (const char16_t unit : line.substr(equals + 1)) {
        const bool isAscii = unit < 0x80;
        if (!isAscii) break;
        // "2,5" becomes "2.5". Copying stops at the first character outside ASCII, and sscanf
        // ignores whatever follows the number.
        number += unit == u',' ? '.' : static_cast<char>(unit);
    }
    // sscanf takes its decimal point from the current locale, so the numeric locale must be in
    // place before the parse.
    const CNumericLocale locale;
    float parsed;
    if (std::sscanf(number.ptr(), "%f", &parsed) == 1) value = parsed;
    return true;
}
