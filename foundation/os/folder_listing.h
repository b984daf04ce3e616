#pragma once

namespace os {

/// The entries of one folder that match a pattern, in the system's order.
class FolderListing {
public:
    /// `pattern` is a UTF-8 path whose last component may hold "*" and "?". Case is ignored there.
    explicit FolderListing(const char* pattern);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    /// The next name, without its folder and valid until the next call; "." and ".." are listed
    /// when they match. Null after the last one, and at once when the folder cannot be read.
    const char* next();

private:
    static constexpr int nameCapacity = 1040;

    void* search = nullptr;
    /// The first name on Windows, where opening a search already finds it; the pattern elsewhere.
    char text[nameCapacity] = {};
    [[maybe_unused]] bool begun = false;
};

} // namespace os
