#pragma once

#include "platform/host/param_map.h"
#include "thinking_particles/editor/diagram_control_win32.h"

namespace ZORUtils {

/// The dialog procedure of a rollout with curve controls. It shows table parameters in them, and stores
/// their edits with undo.
class DGManager : public ParamMap2UserDlgProc {
public:
    intptr_t DlgProc(Ticks time, IParamMap2* map, void* dialog, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override;
    void DeleteThis() override { delete this; }
    void Update(Ticks time, Interval& validity, IParamMap2* map) override;

protected:
    /// Calls `setBinding` for each control that is to be enabled.
    virtual void bindControls(IParamMap2* map) = 0;
    /// Does nothing when the rollout has no such control.
    void setBinding(int controlId, ParamId table);
    /// Null when the rollout has no such control.
    CDiagramControl* findControl(int controlId);

private:
    static constexpr ParamId unbound = -1;

    /// A control dies with its window, so it is looked up on each use.
    struct DiagramBinding {
        int controlId;
        HWND window;
        ParamId table = unbound;
    };

    /// The rollout that the bindings belong to.
    HWND boundDialog = nullptr;
    ZorArray<DiagramBinding> bindings;
    bool isFirstUpdate = false;

    void collectControls(HWND dialog);
    void bind(IParamMap2* map);
    DiagramBinding* findBinding(int controlId);
    void onNotify(Ticks time, IParamMap2* map, int controlId, const NMHDR& header);
};

} // namespace ZORUtils
