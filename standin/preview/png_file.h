#pragma once

#include "standin/renderer/renderer.h"

namespace standin {

/// Writes the image in sRGB, with its highlights rolled off. An `opaque` one keeps its background; any other
/// must have been rendered over black. Throws `std::runtime_error` when the file cannot be written.
void writePng(const std::string& path, const Image& image, bool opaque);

/// Throws `std::runtime_error`, with the system's reason, when no file can be written at `path`. A file that
/// is there stays as it was.
void checkWritable(const std::string& path);

} // namespace standin
