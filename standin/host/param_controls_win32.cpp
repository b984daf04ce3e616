/*
 * Carries the value of one parameter between its block and its dialog controls. show() reads the
 * block and writes the control, while command() and spin() turn a notification into a value for
 * setNumber(), which wraps the write in an undo step; a picked node gets its own step. An editor
 * keeps no value itself, so show() must run after a change made elsewhere.
 */
#include "standin/host/param_controls_win32.h"

#include "platform/host/core.h"
#include "platform/host/hold.h"

#include <algorithm>
#include <cstdio>

namespace standin {

using Kind = ParamControls::Kind;

bool ParamEditor::hasControl(int id) const {
    // An id of 0 is refused, so it cannot match a slot that holds 0.
    return id != 0 && std::ranges::count(param.controls.ids, id) > 0;
}

void ParamEditor::prepare(HINSTANCE module) const {
    for (const int item : param.controls.items) {
        // Zeroed, so a string that fails to load adds a blank entry and the later ones keep their
        // index, which is the parameter's value.
        wchar_t text[256] = {};
        LoadStringW(module, item, text, int(std::size(text)));
        SendMessageW(mainControl(), CB_ADDSTRING, 0, LPARAM(text));
    }
}

double ParamEditor::number() const {
    const Ticks time = hostCore().currentTime();
    return param.type == ParamType::real ? double{block.getFloat(param.id, time)}
                                         : block.getInt(param.id, time);
}

void ParamEditor::setNumber(double value) const {
    const Ticks time = hostCore().currentTime();
    theHold().Begin();
    if (param.type == ParamType::real) {
        block.setFloat(param.id, time, float(value));
    } else {
        block.setInt(param.id, time, saturateToInt(value));
    }
    theHold().Accept(u"Parameter Change");
}

void ParamEditor::show() const {
    const auto [first, second] = param.controls.ids;
    switch (param.controls.kind) {
    case Kind::none: break;
    case Kind::pickButton: {
        const INode* node = block.getNode(param.id);
        SetWindowTextW(mainControl(), reinterpret_cast<const wchar_t*>(node ? node->name() : u"None"));
        break;
    }
    case Kind::checkBox: CheckDlgButton(dialog, first, number() != 0); break;
    case Kind::radioButtons:
        // The first button stands for 0 and the second for 1; with another value neither is
        // checked.
        CheckDlgButton(dialog, first, number() == 0);
        CheckDlgButton(dialog, second, number() == 1);
        break;
    case Kind::comboBox: SendMessageW(mainControl(), CB_SETCURSEL, WPARAM(number()), 0); break;
    case Kind::spinner: {
        char text[64];
        std::snprintf(text, sizeof text, param.type == ParamType::real ? "%g" : "%.0f", number());
        SetWindowTextA(mainControl(), text);
        break;
    }
    }
}

void ParamEditor::takeTypedNumber() const {
    // Untouched text is not read back, because %g shows six digits: 0.12345678 would return as
    // 0.123457.
    if (!SendMessageW(mainControl(), EM_GETMODIFY, 0, 0)) return;
    char text[64] = {};
    GetWindowTextA(mainControl(), text, sizeof text);
    if (double typed = 0; std::sscanf(text, "%lf", &typed) == 1) setNumber(typed);
    show();
}

void ParamEditor::command(int id, int code, INode* pickedNode) const {
    const Kind kind = param.controls.kind;
    // The kind is tested too, because control classes reuse notification codes: 1 is CBN_SELCHANGE
    // from a combo box but BN_PAINT from a button.
    if (kind == Kind::spinner && code == EN_KILLFOCUS) takeTypedNumber();
    if (kind == Kind::comboBox && code == CBN_SELCHANGE)
        setNumber(double(SendMessageW(mainControl(), CB_GETCURSEL, 0, 0)));
    if (code != BN_CLICKED) return;
    if (kind == Kind::checkBox) setNumber(IsDlgButtonChecked(dialog, id) == BST_CHECKED);
    if (kind == Kind::radioButtons) setNumber(id == param.controls.ids[1]);
    if (kind == Kind::pickButton && pickedNode) {
        theHold().Begin();
        block.setNode(param.id, 0, pickedNode);
        theHold().Accept(u"Pick Node");
    }
}

void ParamEditor::spin(int steps) const {
    // A real moves by a hundredth of its size, but by at least 0.1: from 50 the step is 0.5, from
    // 5 it is 0.1 and not 0.05.
    const double step = param.type == ParamType::real ? std::max(std::abs(number()) / 100, 0.1) : 1.0;
    setNumber(number() + steps * step);
}

} // namespace standin
