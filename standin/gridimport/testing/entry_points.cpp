// Compiled once for each test import library; its .def file chooses which entry points it shows.
#include "grid/import_library.h"
#include "standin/gridimport/testing/plain_import.h"

namespace {

// The build defines `IMPORT_BEHAVIOUR` as the name of an enumerator, so each library has one fixed
// behaviour.
constexpr auto behaviour = standin::ImportBehaviour::IMPORT_BEHAVIOUR;
constexpr int failure = 1;

} // namespace

namespace GridImportLibrary {

int Initialize() {
    return behaviour == standin::ImportBehaviour::refusesToStart ? failure : 0;
}

int ImportFrameF3D(const char* path, ZorvaneFrameData* frame, bool headerOnly,
                   const CacheIO::GridMapping* mappings, int mappingCount) {
    // Both readers share `PlainImport` and differ in the result codes that they hand it for an
    // unreadable file and for a shortage of memory.
    const standin::PlainImport plain{behaviour,
                                     ReadResult::f3dUnreadable,
                                     ReadResult::f3dOutOfMemory,
                                     headerOnly,
                                     {mappings, static_cast<size_t>(mappingCount)}};
    // This entry point has no parameter for telling whether the file is timed, but `read` needs
    // somewhere to write it.
    int ignoredTimed = 0;
    return static_cast<int>(plain.read(path, *frame, ignoredTimed));
}

// `fileTimed` must not be null, as it is dereferenced unconditionally. The thread manager is
// ignored.
int ImportFrameVDB(const char* path, ZorvaneFrameData* frame, int* fileTimed, bool headerOnly,
                   const CacheIO::GridMapping* mappings, int mappingCount, RuxUtils::ThreadManager*) {
    const standin::PlainImport plain{behaviour,
                                     ReadResult::broken,
                                     ReadResult::vdbOutOfMemory,
                                     headerOnly,
                                     {mappings, static_cast<size_t>(mappingCount)}};
    return static_cast<int>(plain.read(path, *frame, *fileTimed));
}

// This and the next two entry points do no work and just return the failure code.
int importFrameVDBFromStream() {
    return failure;
}

int GetAvailableChannels() {
    return failure;
}

int ExportFrame() {
    return failure;
}

} // namespace GridImportLibrary
