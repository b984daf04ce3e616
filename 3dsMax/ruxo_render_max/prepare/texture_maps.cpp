#include "3dsMax/ruxo_render_max/prepare/texture_maps.h"

#include "3dsMax/ruxo_render_max/library_globals.h"

void prepareTexmap(Texmap* map, Ticks time) {
    if (!map) return;
    // Simulators that prepare at the same time may share a map.
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    Interval validity = Interval::forever();
    map->loadMapFiles(time);
    map->update(time, validity);
    for (int index = 0; index < map->subMapCount(); ++index) prepareTexmap(map->subMap(index), time);
}
