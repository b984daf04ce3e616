#pragma once

#include <string_view>

namespace RuxUtils {

/// Splits a list of folders at ";". A token of fewer than two characters is dropped unless it is
/// the last; a token is cut to 1023 characters and the list to 51,200.
class ListTokenizer {
public:
    /// Starts on `list`, which may be null and must outlive the walk, and returns its first token.
    const char* begin(const char* list);
    /// The next token, valid until the next call, or null at the end.
    const char* next();

private:
    std::string_view rest;
    char token[1024] = {};
};

} // namespace RuxUtils
