#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace test {

/// Has numbers read and written with a decimal comma, as in German: the locale is "German" on Windows and
/// "de_DE.UTF-8" elsewhere (on Debian in locales-all). A test fails without one, since its cases would
/// otherwise go unseen. Callers set "C" again when they are done.
[[nodiscard]] inline bool useDecimalComma() {
    if (!std::setlocale(LC_NUMERIC, "German") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        ADD_FAILURE() << "No locale with a decimal comma is installed.";
        return false;
    }
    if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) return true;
    ADD_FAILURE() << "The German locale writes numbers with " << std::localeconv()->decimal_point;
    std::setlocale(LC_NUMERIC, "C");
    return false;
}

} // namespace test
