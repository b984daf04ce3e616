// The windows that zorvane_ruxo.dll shows under a host that is not quiet. This program has no such code.
#include "foundation/zorutils/ui/message_dialog.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/staged_render.h"

namespace {

// Runs its tests once for each value in test::bothRoads, against a stage that may open windows and
// has a real main window as their owner.
class LoadedWindows : public test::StagedRender {
protected:
    LoadedWindows() {
        stage.scene.quiet = false;
        stage.scene.window = mainWindow.handle;
    }

    // Tells which loaded module holds an address, so a test can prove whose window procedure is
    // running. The reference count stays unchanged, so there is no handle to free. An address
    // outside any module gives null.
    static HMODULE moduleAt(LONG_PTR address) {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(address), &module);
        return module;
    }
    /// The child whose text begins so, or null.
    static HWND findControl(HWND window, std::wstring_view start) {
        // Walks direct children only, and a matching prefix is enough, so the rest of a message
        // may vary.
        HWND child = GetWindow(window, GW_CHILD);
        while (child && !test::textOf(child).starts_with(start)) child = GetWindow(child, GW_HWNDNEXT);
        return child;
    }

    // As a member it is built before the constructor body runs, which is why its handle can
    // already go into the stage there.
    const test::MainWindow mainWindow;
    const HMODULE dll = GetModuleHandleW(L"zorvane_ruxo.dll");
};
INSTANTIATE_TEST_SUITE_P(, LoadedWindows, test::bothRoads, test::roadName);

TEST_P(LoadedWindows, ACacheWithoutFooterOpensAMessageThatCanBeMuted) {
    standin::StagedSimulator& smoke = addCache(test::burningCube());
    // Keeps the first 1000 bytes of a valid cache, so the file starts well and loses its end. The
    // temporary Render dies with the statement, which makes each call a render of its own.
    const auto renderCutOff = [&](const char* name) {
        smoke.cachePath = test::scratchPath(name);
        test::writeFile(smoke.cachePath, test::burningCube().encode().substr(0, 1000));
        standin::Render(stage).beginFrame();
    };
    {
        // Lives for the first render alone. Nobody is there to answer a dialog during the second
        // one, so that one has to be muted.
        const test::WhenShown user(L"Zorvane Warning", [&](HWND dialog) {
            EXPECT_EQ(moduleAt(GetWindowLongPtrW(dialog, DWLP_DLGPROC)), dll);
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow.handle);
            EXPECT_NE(findControl(dialog, L"The input TUV cache file is damaged"), nullptr);
            // The box is ticked before OK is posted, so the choice is in place when the dialog
            // handles the button.
            CheckDlgButton(dialog, int(ZORUtils::MessageControl::dontShowAgain), BST_CHECKED);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        renderCutOff("first.tuv");
    }
    renderCutOff("second.tuv");
    // One entry, not two: the first message was shown, and the second was logged in its place.
    EXPECT_EQ(log.timesLogged("Message (Muted): The input TUV cache file is damaged"), 1);
}

TEST_P(LoadedWindows, FireLightsWaitForTheUserOnlyWhenInstanced) {
    addCache(test::burningCube()).set({{"earg", 1.0}, {"al_enable", 1.0}, {"lightsmult", 1.0}});
    // The stand-in plays an atmospheric node as its own one instance.
    std::optional<test::WhenShown> user;
    // On the other road no user is set up, because no dialog is expected to hold up the render.
    if (GetParam() == test::asAtmosphere) {
        user.emplace(L"Zorvane Warning", [](HWND dialog) {
            EXPECT_NE(findControl(dialog, L"The 'Create Fire Lights' option is not supported"), nullptr);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    }
    standin::Render render(stage);
    EXPECT_TRUE(render.beginFrame());
    EXPECT_EQ(render.fireLights().size(), 1u);
}

TEST_P(LoadedWindows, CancelInTheProgressWindowStopsAPassAndTheRender) {
    // Fast flow makes for long paths, and so for a pass that outlasts the user's click.
    standin::TuvoFrame frame(Vec3i(128));
    frame.addVectorGrid(GridChannels::ChVelX, [](const Vector&) { return Vector(6000.0f); });
    addCache(frame).set({{"mbgrid", 1.0}});
    renderer.sequence.settings.motionBlur.on = true;

    standin::Render render(stage);
    const test::WhenShown user(L"Zorvane Operation", [&](HWND window) {
        EXPECT_EQ(moduleAt(GetWindowLongPtrW(window, GWLP_WNDPROC)), dll);
        EXPECT_NE(findControl(window, L"Calculating motion blur, pass 1"), nullptr);
        EXPECT_FALSE(IsWindowEnabled(mainWindow.handle));
        // Sent, not posted, so the click has been handled by the time the callback returns.
        SendMessageW(findControl(window, L"Cancel"), BM_CLICK, 0, 0);
    });
    EXPECT_FALSE(render.beginFrame());
    EXPECT_EQ(library.globals.abortOnceWord, 1);
    EXPECT_EQ(test::findShownWindow(L"Zorvane Operation"), nullptr);
    // The main window was disabled while the pass ran. Cancelling must enable it again, or the
    // host would stay locked.
    EXPECT_TRUE(IsWindowEnabled(mainWindow.handle));
}

} // namespace
