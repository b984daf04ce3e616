#pragma once

namespace RuxUtils {

class ProgressCallback;
class RuxoRenderGlobalContext2;

inline constexpr char hostPluginModuleName[] = "ruxrender2019.dlr";

// Not every version of the host plug-in exports these two, so they are looked up by name and never linked.
extern "C" {
/// The same object for as long as the module is loaded.
ProgressCallback* getRuxoProgressCallback();
RuxoRenderGlobalContext2* getRenderGlobalContext2();
}

} // namespace RuxUtils
