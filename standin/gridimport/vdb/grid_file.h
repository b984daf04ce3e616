#pragma once

#include <openvdb/io/Archive.h>
#include <openvdb/io/GridDescriptor.h>

#include <optional>
#include <vector>

namespace standin::vdb {

/// An OpenVDB file whose grids are read when they are asked for. Every operation throws on damage, whereas
/// `openvdb::io::File` reads on past the end of a file that was cut off.
class GridFile : private openvdb::io::Archive {
public:
    /// Reads the list of grids. Nobody else may use `stream` from now on.
    explicit GridFile(std::istream& stream);

    /// The first grid of that name, or null. The caller may take its voxels.
    openvdb::GridBase::Ptr findGrid(std::string_view name);

    /// Every grid that the file lists, in its order, with its name, metadata (such as its class) and
    /// transform, but without its voxels, unless they have been read already.
    std::vector<openvdb::GridBase::ConstPtr> describeGrids();

    /// The finite float or double that the file's metadata has under `key`.
    std::optional<double> findNumber(const char* key) const;

private:
    struct Entry {
        openvdb::io::GridDescriptor descriptor;
        openvdb::GridBase::Ptr grid;
        bool isRead = false;
    };

    void listNextGrid(int64_t fileSize);
    void read(Entry& entry);
    openvdb::GridBase::ConstPtr describe(const Entry& entry);

    std::istream& stream;
    /// The stream points at this member.
    openvdb::io::StreamMetadata::Ptr streamState = std::make_shared<openvdb::io::StreamMetadata>();
    openvdb::MetaMap metadata;
    std::vector<Entry> entries;
};

} // namespace standin::vdb
