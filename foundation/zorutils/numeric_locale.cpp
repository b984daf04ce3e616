/*
 * Switches the C runtime's numeric locale only where its decimal point differs, and restores it by
 * name.
 */
#include "foundation/zorutils/numeric_locale.h"

#include "foundation/ruxutils/text.h"

#include <clocale>
#include <cstring>

CNumericLocale::CNumericLocale() {
    // Copied, because a later setlocale may overwrite the returned string.
    if (const char* name = std::setlocale(LC_NUMERIC, nullptr))
        copyStringN(savedName, name, sizeof savedName);
    switched = savedName[0] && std::strcmp(std::localeconv()->decimal_point, ".") != 0;
    if (switched) std::setlocale(LC_NUMERIC, "C");
}

CNumericLocale::~CNumericLocale() {
    if (switched) std::setlocale(LC_NUMERIC, savedName);
}
