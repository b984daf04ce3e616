#include "foundation/ruxutils/list_tokenizer.h"

#include <algorithm>

namespace RuxUtils {
namespace {

constexpr size_t longestList = 51200;
constexpr size_t shortestToken = 2;

} // namespace

const char* ListTokenizer::begin(const char* list) {
    rest = std::string_view(list ? list : "").substr(0, longestList);
    return next();
}

const char* ListTokenizer::next() {
    while (!rest.empty()) {
        const std::string_view piece = rest.substr(0, rest.find(';'));
        const bool isLast = piece.size() == rest.size();
        rest.remove_prefix(std::min(piece.size() + 1, rest.size()));
        if (piece.size() < shortestToken && !isLast) continue;
        token[piece.copy(token, sizeof token - 1)] = 0;
        return token;
    }
    return nullptr;
}

} // namespace RuxUtils
