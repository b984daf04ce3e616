/*
 * Finds, loads and binds the two grid import libraries. Their functions land in the global tables
 * GridImport::f3d and GridImport::vdb, and a library is reported as ready when its table's
 * canImport says so. Each requested library is handled on its own, so one can be ready without the
 * other.
 */
#include "cache/io/import_libraries.h"

#include "foundation/os/file.h"
#include "foundation/ruxutils/list_tokenizer.h"
#include "foundation/ruxutils/text.h"
#include "grid/import_entry_points.h"

#include <string_view>

namespace {

template <typename Function>
void bindEntry(const DynamicLibrary& module, const char* name, Function*& entry) {
    // The field supplies the function type, so its declaration must match the library's export
    // exactly.
    entry = reinterpret_cast<Function*>(module.getProc(name));
}

void bindEntries(const DynamicLibrary& module, GridImport::F3dEntryPoints& entries) {
    bindEntry(module, "Initialize", entries.Initialize);
    bindEntry(module, "ImportFrameF3D", entries.ImportFrameF3D);
    bindEntry(module, "GetAvailableChannels", entries.GetAvailableChannels);
}

void bindEntries(const DynamicLibrary& module, GridImport::VdbEntryPoints& entries) {
    bindEntry(module, "Initialize", entries.Initialize);
    bindEntry(module, "ImportFrameVDB", entries.ImportFrameVDB);
    bindEntry(module, "importFrameVDBFromStream", entries.importFrameVDBFromStream);
    bindEntry(module, "ReadVDBminMax", entries.ReadVDBminMax);
    bindEntry(module, "ReadVDBvoxel", entries.ReadVDBvoxel);
    bindEntry(module, "WriteVDBvoxel", entries.WriteVDBvoxel);
    bindEntry(module, "SumVDBcube2x2", entries.SumVDBcube2x2);
    bindEntry(module, "SumVDBcube3x3", entries.SumVDBcube3x3);
    bindEntry(module, "MinMaxVDBcube2x2", entries.MinMaxVDBcube2x2);
    bindEntry(module, "MinMaxVDBcube3x3", entries.MinMaxVDBcube3x3);
    bindEntry(module, "ForEachVDBvoxelPrep", entries.ForEachVDBvoxelPrep);
    bindEntry(module, "ForEachVDBvoxelStep", entries.ForEachVDBvoxelStep);
    bindEntry(module, "ForEachVDBvoxelNext", entries.ForEachVDBvoxelNext);
    bindEntry(module, "ForEachVDBvoxelEnd", entries.ForEachVDBvoxelEnd);
    bindEntry(module, "DeleteVDBgridData", entries.DeleteVDBgridData);
    bindEntry(module, "GetAvailableChannels", entries.GetAvailableChannels);
    bindEntry(module, "ExportFrame", entries.ExportFrame);
}

template <typename EntryPoints>
bool makeReady(DynamicLibrary& module, EntryPoints& entries, const char* baseName, const char* folders,
               const char* suffix) {
    char path[1024];
    // The module stays loaded even if setting it up fails, so a later call skips this block and
    // reports on the emptied table.
    if (!module.isLoaded() && buildImportLibraryPath(path, sizeof path, baseName, folders, suffix) &&
        module.load(path)) {
        bindEntries(module, entries);
        // canImport is asked first, so Initialize runs only in a library that passes. Any answer
        // but 0 is a failure, and clearing the whole table keeps importers from using part of it.
        if (!entries.canImport() || entries.Initialize() != 0) entries = {};
    }
    return entries.canImport();
}

bool isGiven(const char* text) {
    return text && *text;
}

} // namespace

bool buildImportLibraryPath(char* out, int outSize, const char* baseName, const char* folders,
                            const char* suffix) {
    using RuxUtils::safeSnprintf;
    if (!isGiven(suffix)) return safeSnprintf(out, outSize, "%s.%s", baseName, os::moduleSuffix) > 0;
    if (!isGiven(folders))
        return safeSnprintf(out, outSize, "%s_%s.%s", baseName, suffix, os::moduleSuffix) > 0;

    RuxUtils::ListTokenizer list;
    // For folders "/a;/b/", base name "lib" and suffix "x" this tries "/a/lib_x." and then
    // "/b/lib_x.", each followed by the system's module suffix.
    for (const char* folder = list.begin(folders); folder; folder = list.next()) {
        const std::string_view text = folder;
        const char* separator = text.ends_with('/') || text.ends_with('\\') ? "" : "/";
        const int length =
            safeSnprintf(out, outSize, "%s%s%s_%s.%s", folder, separator, baseName, suffix, os::moduleSuffix);
        // A path that does not fit is passed over, and the next folder is still tried.
        if (length > 0 && os::pathExists(out)) return true;
    }
    // The buffer may still hold the last path tried.
    copyStringN(out, "", outSize);
    return false;
}

namespace CacheIO {

ImportLibraries::~ImportLibraries() {
    // This runs before the member modules are destroyed, so the tables are emptied while the
    // libraries are still there. An object that loaded nothing leaves the tables alone.
    if (f3dModule.isLoaded()) GridImport::f3d = {};
    if (vdbModule.isLoaded()) GridImport::vdb = {};
}

int ImportLibraries::init(int flags, const char* folders, const char* suffix) {
    int ready = 0;
    // Asked for both with flags 3, this returns 2 when only OpenVDB is ready.
    if ((flags & field3dLibrary) && makeReady(f3dModule, GridImport::f3d, "gridimport_f3d", folders, suffix))
        ready |= field3dLibrary;
    if ((flags & openVdbLibrary) && makeReady(vdbModule, GridImport::vdb, "gridimport_vdb", folders, suffix))
        ready |= openVdbLibrary;
    return ready;
}

int initImportLibraries(int flags, const char* folders, const char* suffix) {
    static ImportLibraries libraries;
    return libraries.init(flags, folders, suffix);
}

} // namespace CacheIO
