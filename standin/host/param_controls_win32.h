#pragma once

#include "platform/host/param_block.h"

#include <windows.h>

namespace standin {

/// The controls of one parameter in a rollout. Each edit is an undo step, at the scene's time.
class ParamEditor {
public:
    ParamEditor(HWND dialog, IParamBlock2& block, const ParamDef& param)
        : dialog(dialog), block(block), param(param) {}

    bool hasControl(int id) const;
    /// Fills a combo box from the string table of `module`.
    void prepare(HINSTANCE module) const;
    void show() const;
    /// Handles WM_COMMAND from one of the controls.
    void command(int id, int code, INode* pickedNode) const;
    /// Handles a spinner's arrows.
    void spin(int steps) const;

private:
    HWND dialog;
    IParamBlock2& block;
    const ParamDef& param;

    HWND mainControl() const { return GetDlgItem(dialog, param.controls.ids[0]); }
    double number() const;
    void setNumber(double value) const;
    void takeTypedNumber() const;
};

} // namespace standin
