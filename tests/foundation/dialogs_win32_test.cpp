/*
 * Opens real message and progress windows over a test main window and plays the user by sending or
 * posting Windows messages to them. A message box blocks its caller, so the answer is set up
 * beforehand as a WhenShown callback, which finds the dialog by its title. A progress window does
 * not block: tests call begin, find the shown window and let update handle its messages. While
 * either is open the main window is disabled, and it must be enabled again afterwards.
 */
#include "foundation/zorutils/ui/message_dialog.h"
#include "foundation/zorutils/ui/progress_window.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/interactive_host.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_pool.h"

#include <commctrl.h>

namespace {

using namespace ZORUtils;

class Dialogs : public testing::Test {
protected:
    // Must stay above host, whose initialiser reads this window's handle.
    test::MainWindow main;
    test::InteractiveHost host{main.handle};

    static void click(HWND dialog, auto id) {
        // Moves the focus to the control first, as a real click would. The id is a template
        // parameter because callers pass values of two different enums.
        SendMessageW(dialog, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dialog, int(id))), TRUE);
        SendDlgItemMessageW(dialog, int(id), BM_CLICK, 0, 0);
    }
};

TEST_F(Dialogs, MessageAnswersWithTheButtonOrTheDefaultOrEscape) {
    using enum MessageResult;
    const struct {
        MessageButtons buttons;
        MessageResult pressed;
        MessageResult byDefault;
    } cases[] = {{MessageButtons::ok, ok, ok},
                 {MessageButtons::yesNo, no, yes},
                 {MessageButtons::abortRetryIgnore, ignore, retry},
                 {MessageButtons::custom, lastCustom, firstCustom}};
    for (const auto& set : cases) {
        bool mute = false;
        // Runs one whole dialog: the user object has to exist before the box is shown, since the
        // call returns only once the box is closed.
        const auto answer = [&](auto action) {
            const test::WhenShown user(L"Zorvane Warning", [&](HWND dialog) {
                EXPECT_FALSE(IsWindowEnabled(main.handle));
                // The box is ticked in every run, yet the tick counts only when a button is
                // pressed. After Escape and after the countdown mute must be false, even where the
                // run before left it true.
                click(dialog, MessageControl::dontShowAgain);
                action(dialog);
            });
            return showMessageBox("Careful", MessageKind::warning,
                                  {.buttons = set.buttons,
                                   .dontShowAgain = &mute,
                                   .countdown = 30,
                                   .buttonTexts = {u"First", nullptr, nullptr, nullptr, u"Last"}});
        };
        EXPECT_EQ(answer([&](HWND dialog) { click(dialog, set.pressed); }), set.pressed);
        EXPECT_TRUE(mute);
        // Posted and not sent, so that the key passes through the dialog's message loop, which
        // turns it into a dismissal.
        EXPECT_EQ(answer([](HWND dialog) { PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }), dismissed);
        EXPECT_FALSE(mute);
        EXPECT_EQ(answer([](HWND dialog) {
                      // Thirty timer messages sent by hand use up the countdown of 30 without
                      // waiting half a minute.
                      for (int second = 0; second < 30; ++second) SendMessageW(dialog, WM_TIMER, 1, 0);
                  }),
                  set.byDefault);
        EXPECT_FALSE(mute);
    }
}

TEST_F(Dialogs, EnterPressesTheDefaultButton) {
    // The key goes to whichever control has the focus, so the dialog must have put it somewhere
    // that leads to the default button.
    const test::WhenShown user(L"Zorvane Error",
                               [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); });
    EXPECT_EQ(showMessageBox("Bad", MessageKind::error, {.buttons = MessageButtons::abortRetryIgnore}),
              MessageResult::retry);
}

TEST_F(Dialogs, MessageCountsDownOnItsDefaultButton) {
    const test::WhenShown user(L"Zorvane", [](HWND dialog) {
        // Here the real timer runs. The callback returns at one second left without pressing
        // anything, and the default button then answers.
        EXPECT_TRUE(test::pumpUntil([&] { return test::textOf(GetDlgItem(dialog, IDYES)) == L"Yes (1)"; }));
    });
    EXPECT_EQ(
        showMessageBox("Go on?", MessageKind::question, {.buttons = MessageButtons::yesNo, .countdown = 2}),
        MessageResult::yes);
}

TEST_F(Dialogs, MessageLinkOpensItsTargetAndLeavesTheDialogOpen) {
    const std::string marker = test::scratchPath("opened.txt");
    const std::string script = test::scratchPath("link.bat");
    // %~dp0 is the folder of the script itself, so the marker lands beside it whatever the working
    // directory is.
    test::writeFile(script, "echo yes>\"%~dp0opened.txt\"\r\n");
    const test::WhenShown user(L"Zorvane Information", [&](HWND dialog) {
        click(dialog, MessageControl::link);
        // The script runs in another process, so its file is waited for. The click on OK
        // afterwards works only if the link left the dialog open.
        EXPECT_TRUE(test::pumpUntil([&] { return !test::readFile(marker).empty(); }));
        click(dialog, MessageResult::ok);
    });
    EXPECT_EQ(showMessageBox("See", MessageKind::information, {.link = {"Help", script.c_str()}}),
              MessageResult::ok);
}

TEST_F(Dialogs, TickedMessageStaysMuted) {
    const test::LogCapture log;
    test::MuteList mutes;
    mutes.entries = {5};
    const test::WhenShown user(L"Zorvane Error", [](HWND dialog) {
        click(dialog, MessageControl::dontShowAgain);
        click(dialog, MessageResult::ok);
    });
    EXPECT_EQ(showMutableMessage("Bad", &mutes, 40, MessageKind::error), MessageResult::ok);
    // Message 40 is bit 40 - 32 = 8 of the second word, which gives 0x100. The list grows by that
    // word, and the 5 already there stays.
    EXPECT_EQ(mutes.entries, (std::vector<int32_t>{5, 0x100}));
    // The stored bit now answers in place of the dialog, and the text still reaches the log.
    EXPECT_EQ(showMutableMessage("Bad", &mutes, 40, MessageKind::error), MessageResult::notShown);
    EXPECT_EQ(log.text(), "[ERROR] Bad\nMessage (Muted): Bad\n");
}

TEST_F(Dialogs, ProgressShowsTextTimesAndBarAndGivesTheHostBack) {
    auto progress = createProgressWindow();
    ASSERT_TRUE(progress);
    // The window exists from its creation but stays hidden until begin.
    EXPECT_EQ(test::findShownWindow(L"Zorvane Operation"), nullptr);
    progress->setText("Gl\u00E4tten");
    progress->begin();
    const HWND window = test::findShownWindow(L"Zorvane Operation");
    EXPECT_FALSE(IsWindowEnabled(main.handle));

    progress->setTotal(100);
    progress->setProgress(25);
    // Neither message may take effect in update: the window has to stay open, and the quit must be
    // left for the host, which the peek below looks for.
    PostMessageW(window, WM_CLOSE, 0, 0);
    PostQuitMessage(3);
    progress->update();
    const HWND textRow = GetWindow(window, GW_CHILD);
    EXPECT_EQ(test::textOf(textRow), L"Gl\u00E4tten");
    EXPECT_TRUE(test::textOf(GetWindow(textRow, GW_HWNDNEXT)).ends_with(L" est]"));
    // The bar counts to 65535, and a quarter of that, 16383.75, is cut to 16383.
    EXPECT_EQ(SendMessageW(FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr), PBM_GETPOS, 0, 0),
              16383);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

    progress->end();
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    EXPECT_FALSE(IsWindowVisible(window));
    progress->begin();
    // Destroying the object between begin and end must also enable the main window.
    progress.reset();
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Dialogs, CancelStopsAParallelPass) {
    const test::ThreadPool pool;
    const auto progress = createProgressWindow();
    progress->begin();
    const HWND window = test::findShownWindow(L"Zorvane Operation");
    // Both jobs spin until they see the abort, so the pass ends only if the window's messages are
    // handled while it runs and the click reaches both. The call still returns true.
    EXPECT_TRUE(parallelFor("Endless", 2, 2, progress.get(), [&](Job& job) {
        // Posting does not wait for the window's thread to handle the click; one job is enough to
        // send it.
        if (job.begin == 0) PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
        while (!job.owner->checkAbort()) Sleep(1);
    }));
    // The test never calls end, so the pass itself must have closed the progress.
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    EXPECT_FALSE(IsWindowVisible(window));
    // The abort can still be read after the pass, and the next begin clears it.
    EXPECT_EQ(progress->getAbort(), 1);
    progress->begin();
    EXPECT_EQ(progress->getAbort(), 0);
}

TEST_F(Dialogs, ProgressGoesOnServingItsWindowWhileAQuitWaits) {
    const auto progress = createProgressWindow();
    progress->begin();
    const HWND window = test::findShownWindow(L"Zorvane Operation");
    PostQuitMessage(3);
    // Leaves a repaint waiting together with the quit. An update that stopped at the quit would
    // not get to paint.
    InvalidateRect(window, nullptr, FALSE);
    progress->update();
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    MSG quit = {};
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // The exit code must survive too; quit starts zeroed, so a lost message would show as 0.
    EXPECT_EQ(quit.wParam, 3u);
}

TEST_F(Dialogs, EveryProgressWindowTakesTheHostsColours) {
    // The second round uses another colour in the same process, so a background kept from the
    // first window would fail.
    for (const COLORREF background : {RGB(68, 68, 68), RGB(10, 20, 30)}) {
        host.theme = {background, RGB(255, 255, 255)};
        const auto progress = createProgressWindow();
        progress->begin();
        const HWND window = test::findShownWindow(L"Zorvane Operation");
        // Paints at once, including the children, so that the pixels read below are the finished
        // ones.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const HDC screen = GetDC(window);
        EXPECT_EQ(GetPixel(screen, 5, 70), background);
        EXPECT_EQ(GetPixel(screen, 200, 10), background);
        ReleaseDC(window, screen);
    }
}

} // namespace
