/*
 * Connects the curve controls of a rollout with the parameter tables they show. `WM_INITDIALOG`
 * lists the controls and binds them to tables; later notifications and updates first go through
 * `bind`, which lists them anew when the dialog is another one. Edits travel from a control
 * through `onNotify` into `DiagramTable::store`, and `Update` loads the tables back into the
 * controls.
 */
#include "thinking_particles/editor/diagram_manager_win32.h"

#include "thinking_particles/editor/diagram_table.h"

namespace ZORUtils {
namespace {

void confineCursorTo(HWND window) {
    RECT bounds;
    // Both calls use screen coordinates. If the first fails, `bounds` was never filled in and must
    // not be used.
    if (GetWindowRect(window, &bounds)) ClipCursor(&bounds);
}

} // namespace

intptr_t DGManager::DlgProc(Ticks time, IParamMap2* map, void* dialog, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
    switch (message) {
    case WM_INITDIALOG:
        isFirstUpdate = true;
        // Comes before `bindControls`, because `setBinding` can give a table only to a control
        // already in the list.
        collectControls(HWND(dialog));
        bindControls(map);
        break;
    case WM_PAINT:
        for (const DiagramBinding& binding : bindings)
            SendMessageW(binding.window, WM_NCPAINT, wholeFrame, 0);
        break;
    case WM_NOTIFY: onNotify(time, map, int(wParam), *reinterpret_cast<const NMHDR*>(lParam)); break;
    }
    return FALSE;
}

void DGManager::collectControls(HWND dialog) {
    // Captures nothing, so that it converts to the callback that Windows expects; the list comes
    // in through the `LPARAM`. Returning TRUE skips a foreign child and goes on, while a false
    // result from `appendOrKeep` ends the enumeration.
    const auto collect = [](HWND child, LPARAM list) -> BOOL {
        if (!CIWnd::fromHandle(child)) return TRUE;
        return reinterpret_cast<ZorArray<DiagramBinding>*>(list)->appendOrKeep({GetDlgCtrlID(child), child});
    };
    boundDialog = dialog;
    bindings.clear();
    EnumChildWindows(dialog, collect, reinterpret_cast<LPARAM>(&bindings));
}

void DGManager::bind(IParamMap2* map) {
    // The host may leave one object's rollout open while it opens another's.
    if (map->window() != boundDialog) collectControls(HWND(map->window()));
    bindControls(map);
}

DGManager::DiagramBinding* DGManager::findBinding(int controlId) {
    DiagramBinding* found = std::ranges::find(bindings, controlId, &DiagramBinding::controlId);
    return found == bindings.end() ? nullptr : found;
}

void DGManager::setBinding(int controlId, ParamId table) {
    if (DiagramBinding* binding = findBinding(controlId)) binding->table = table;
}

CDiagramControl* DGManager::findControl(int controlId) {
    const DiagramBinding* binding = findBinding(controlId);
    return binding ? CDiagramControl::fromHandle(binding->window) : nullptr;
}

void DGManager::onNotify(Ticks time, IParamMap2* map, int controlId, const NMHDR& header) {
    bind(map);
    const DiagramBinding* binding = findBinding(controlId);
    if (!binding || binding->table == unbound) return;

    const auto event = DiagramEvent(header.code);
    if (event == DiagramEvent::gestureBegins) {
        DiagramTable::beginGesture();
        confineCursorTo(binding->window);
    } else if (event == DiagramEvent::gestureEnds) {
        // This also comes from a control that is being destroyed, and can no longer be looked up.
        DiagramTable::endGesture();
        ClipCursor(nullptr);
    } else if (CDiagramControl* control = findControl(controlId)) {
        // The cast relies on the header being the first member of `DiagramNotify`.
        const auto index = int(reinterpret_cast<const DiagramNotify&>(header).index);
        DiagramTable(*map->paramBlock(), binding->table, time)
            .store(control->editor().diagram(), event, index);
    }
}

void DGManager::Update(Ticks time, Interval&, IParamMap2* map) {
    bind(map);
    // Cleared before the loop, so all controls in this pass count as new while a nested or later
    // update keeps the views as they are.
    const bool isFirst = std::exchange(isFirstUpdate, false);
    for (const DiagramBinding& binding : bindings) {
        CDiagramControl* control = CDiagramControl::fromHandle(binding.window);
        if (!control) continue;
        // A control without a table is disabled, but is still repainted below to show that state.
        EnableWindow(binding.window, binding.table != unbound);
        if (binding.table != unbound)
            DiagramTable(*map->paramBlock(), binding.table, time).showIn(control->editor(), isFirst);
        control->repaint();
    }
}

} // namespace ZORUtils
