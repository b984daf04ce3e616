// For a build without the OpenVDB import library, which thus reads no OpenVDB file.
#include "standin/preview/vdb_contents.h"

namespace standin {

std::optional<std::vector<VdbGridSummary>> describeVdbGrids(const std::string&,
                                                            std::span<const std::string>) {
    return std::nullopt;
}

} // namespace standin
