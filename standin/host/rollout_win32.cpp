/*
 * Shows a parameter block in a dialog and keeps the two in step. CreateRParamMap2() builds a
 * Rollout, whose open() creates the window; from then on dialogProc() passes each message first to
 * handle(), which lets a ParamEditor change the block, and then to the user's procedure. The
 * rollout is a dependent of its block, so a change from any source comes back through
 * NotifyRefChanged() and requestUpdate() to update(), which refreshes all the controls. The
 * rollout owns the procedure and deletes it when it is replaced or the rollout goes.
 */
#include "platform/host/core.h"
#include "standin/host/param_controls_win32.h"
#include "standin/host/rollout_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace {

using standin::ParamEditor;

constexpr UINT updateMessage = WM_APP;
constexpr int titleHeight = 18;
constexpr int gap = 8;

class Rollout final : public ReferenceMaker, public IParamMap2 {
public:
    Rollout(IParamBlock2* shown, IRendParams& panel, HINSTANCE module, ParamMap2UserDlgProc* procedure)
        : panel(panel), module(module), procedure(procedure) {
        ReplaceReference(0, shown);
    }

    ~Rollout() override {
        // The window goes first, so that the procedure still receives its closing messages before
        // setUserDlgProc() deletes it.
        DestroyWindow(dialog);
        DestroyWindow(titleBar);
        std::erase(panel.rollouts, this);
        setUserDlgProc(nullptr);
    }

    bool open(int dialogId, const wchar_t* title) {
        // Registers the common control classes, without which a dialog template that uses an
        // up-down control cannot be created.
        InitCommonControls();
        // The dialog member is set by dialogProc() during this call, at WM_INITDIALOG, so it is
        // valid below.
        if (!CreateDialogParamW(module, MAKEINTRESOURCEW(dialogId), HWND(panel.window), dialogProc,
                                LPARAM(this)))
            return false;
        RECT size;
        GetClientRect(dialog, &size);
        // With a client width of 200 and one rollout already open, left is 8 + 1 * (200 + 8) =
        // 216.
        const int left = gap + int(panel.rollouts.size()) * (size.right + gap);
        MoveWindow(dialog, left, gap + titleHeight, size.right, size.bottom, TRUE);
        SetWindowTextW(dialog, title);
        titleBar = CreateWindowW(L"BUTTON", title, WS_CHILD | WS_VISIBLE, left, gap, size.right, titleHeight,
                                 HWND(panel.window), nullptr, nullptr, nullptr);
        SendMessageW(titleBar, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), TRUE);
        panel.rollouts.push_back(this);
        update();
        return true;
    }

    IParamBlock2* paramBlock() const override { return block; }
    void setParamBlock(IParamBlock2* shown) override {
        ReplaceReference(0, shown);
        requestUpdate();
    }
    void setUserDlgProc(ParamMap2UserDlgProc* next) override {
        // The member is changed before the old procedure is deleted, so no message can reach it on
        // its way out. Setting the same procedure again keeps it.
        ParamMap2UserDlgProc* old = std::exchange(procedure, next);
        if (old && old != next) old->DeleteThis();
    }
    void* window() const override { return dialog; }

private:
    using ReferenceMaker::paramBlock;

    IRendParams& panel;
    const HINSTANCE module;
    ParamMap2UserDlgProc* procedure;
    IParamBlock2* block = nullptr;
    HWND dialog = nullptr;
    HWND titleBar = nullptr;
    bool isUpdatePosted = false;

    int referenceCount() const override { return 1; }
    ReferenceTarget* GetReference(int) override { return block; }
    void SetReference(int, ReferenceTarget* target) override { block = static_cast<IParamBlock2*>(target); }
    RefResult NotifyRefChanged(Interval, ReferenceTarget*, PartId, RefMessage message, bool) override {
        if (message == RefMessage::change) requestUpdate();
        return RefResult::succeed;
    }

    template <typename Action>
    void forEachParam(Action action) {
        // Each editor refers to a ParamDef inside this layout, so an action must not keep the
        // editor after it returns.
        const DescriptorScope layout(block);
        for (const ParamDef& param : layout.get()->params) action(ParamEditor(dialog, *block, param));
    }

    void requestUpdate() {
        if (panel.updatesAtOnce) return update();
        // Several changes before the message arrives share one update: the first posts it and the
        // others find the flag set.
        if (!std::exchange(isUpdatePosted, true)) PostMessageW(dialog, updateMessage, 0, 0);
    }

    void update() {
        // Cleared before the controls are refreshed, so a change made by the procedure's Update()
        // can post a new message.
        isUpdatePosted = false;
        forEachParam([](const ParamEditor& editor) { editor.show(); });
        Interval validity = Interval::forever();
        if (procedure) procedure->Update(hostCore().currentTime(), validity, this);
    }

    void handle(UINT message, WPARAM wParam, LPARAM lParam) {
        const int id = LOWORD(wParam);
        switch (message) {
        case updateMessage: return update();
        // Combo boxes are filled here, before open() calls update(), because an entry can be
        // selected only once it exists.
        case WM_INITDIALOG: return forEachParam([&](const ParamEditor& editor) { editor.prepare(module); });
        case WM_COMMAND:
            return forEachParam([&](const ParamEditor& editor) {
                if (editor.hasControl(id)) editor.command(id, HIWORD(wParam), panel.pickedNode);
            });
        case WM_NOTIFY:
            if (reinterpret_cast<const NMHDR*>(lParam)->code != UDN_DELTAPOS) return;
            // The up arrow of a control without a range counts down.
            return forEachParam([&](const ParamEditor& editor) {
                // The delta is negated, so an iDelta of 1 becomes -1 step and lowers the value.
                if (editor.hasControl(id)) editor.spin(-reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            });
        }
    }

    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<Rollout*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when no rollout
        // is stored yet.
        if (!self) return FALSE;
        self->dialog = dialog;
        self->handle(message, wParam, lParam);
        if (!self->procedure) return FALSE;
        return self->procedure->DlgProc(hostCore().currentTime(), self, dialog, message, wParam, lParam);
    }
};

} // namespace

IParamMap2* CreateRParamMap2(int, IParamBlock2* block, IRendParams* panel, void* module, int dialog,
                             const char16_t* title, uint32_t, ParamMap2UserDlgProc* procedure, int) {
    Rollout* rollout = panel ? new Rollout(block, *panel, HINSTANCE(module), procedure) : nullptr;
    if (rollout && rollout->open(dialog, reinterpret_cast<const wchar_t*>(title))) return rollout;
    // Deleting a rollout that failed to open deletes the procedure too, so the caller must not use
    // it afterwards. Without a panel no rollout is built and the procedure is left alone.
    delete rollout;
    return nullptr;
}

void DestroyRParamMap2(IParamMap2* map) {
    // The cast shifts the pointer from the second base to the whole object, so the map must come
    // from CreateRParamMap2(). Null is accepted.
    delete static_cast<Rollout*>(map);
}
