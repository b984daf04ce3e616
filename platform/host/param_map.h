#pragma once

#include "platform/host/param_block.h"

// Windows and modules are the system's handles. All of this runs on the user-interface thread.

class IParamMap2;

/// A panel that can hold rollouts.
class IRendParams;

/// The host's side of editing an object.
class IObjParam {
public:
    virtual IRendParams* rolloutPanel() = 0;

protected:
    ~IObjParam() = default;
};

/// A plug-in's share of a rollout's dialog procedure.
class ParamMap2UserDlgProc : public MaxHeapOperators {
public:
    virtual ~ParamMap2UserDlgProc() = default;

    /// Sees every message of the dialog, after the host has.
    virtual intptr_t DlgProc(Ticks time, IParamMap2* map, void* dialog, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) = 0;
    /// The map has no more use for the procedure.
    virtual void DeleteThis() = 0;
    /// The rollout has opened or its block has changed. This may come from inside the change, or later.
    virtual void Update(Ticks /*time*/, Interval& /*validity*/, IParamMap2*) {}
};

/// A rollout: a dialog whose controls show and edit a parameter block.
class IParamMap2 {
public:
    virtual IParamBlock2* paramBlock() const = 0;
    virtual void setParamBlock(IParamBlock2* block) = 0;
    /// Another procedure that the map had is asked to delete itself.
    virtual void setUserDlgProc(ParamMap2UserDlgProc* procedure) = 0;
    virtual void* window() const = 0;

protected:
    ~IParamMap2() = default;
};

/// Opens a rollout from a dialog resource of `module`; a panel orders its rollouts by `category`. Null when
/// the host can show none.
IParamMap2* CreateRParamMap2(int mapId, IParamBlock2* block, IRendParams* panel, void* module, int dialog,
                             const char16_t* title, uint32_t flags, ParamMap2UserDlgProc* procedure,
                             int category);
/// Closes the rollout, and asks its procedure to delete itself.
void DestroyRParamMap2(IParamMap2* map);
