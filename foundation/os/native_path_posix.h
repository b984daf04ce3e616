#pragma once

#include <algorithm>
#include <climits>
#include <string_view>

namespace os {

/// A path with its backslashes turned into slashes, for one call into the system.
class NativePath {
public:
    /// A path that is too long becomes empty, so that the call fails as it does for any bad name.
    explicit NativePath(std::string_view path) {
        if (path.size() >= sizeof text) path = {};
        *std::replace_copy(path.begin(), path.end(), text, '\\', '/') = '\0';
    }

    operator const char*() const { return text; }

private:
    char text[PATH_MAX];
};

} // namespace os
