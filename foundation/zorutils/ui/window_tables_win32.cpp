#include "foundation/zorutils/ui/window_tables_win32.h"

#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/array.h"

namespace ZORUtils {
namespace {

constexpr int maxClassNameLength = 63;

struct ClsCouple {
    wchar_t name[maxClassNameLength + 1];
    HINSTANCE instance;
    CIWnd::Factory factory;
};

struct ListedWindow {
    HWND window;
    CIWnd* object;
};

struct Tables {
    // The system keeps a library's classes after it unloads, with a procedure that is gone.
    ~Tables() {
        for (const ClsCouple& known : classes) UnregisterClassW(known.name, known.instance);
    }

    const ClsCouple* findClass(const wchar_t* name) const {
        const auto found = std::ranges::find_if(
            classes, [name](const ClsCouple& known) { return _wcsicmp(known.name, name) == 0; });
        return found == classes.end() ? nullptr : found;
    }

    int placeOf(HWND window) const {
        return int(std::ranges::lower_bound(windows, window, {}, &ListedWindow::window) - windows.begin());
    }

    bool holds(int place, HWND window) const {
        return place < windows.count() && windows[place].window == window;
    }

    RuxUtils::CriticalSection lock;
    ZorArray<ClsCouple> classes;
    /// Sorted by handle.
    ZorArray<ListedWindow> windows;
};

Tables tables;

} // namespace

HINSTANCE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&tables), &module);
    return module;
}

bool addWindowClass(const WNDCLASSW& description, CIWnd::Factory factory) {
    const RuxUtils::CriticalSectionLock held(tables.lock);
    const wchar_t* name = description.lpszClassName;
    if (lstrlenW(name) > maxClassNameLength) return false;
    if (tables.findClass(name)) return true;
    if (!tables.classes.reserveOrKeep(tables.classes.count() + 1) || !RegisterClassW(&description))
        return false;

    ClsCouple added = {{}, description.hInstance, factory};
    lstrcpyW(added.name, name);
    return tables.classes.append(added);
}

CIWnd::Factory findFactory(HWND window) {
    wchar_t name[maxClassNameLength + 1] = {};
    GetClassNameW(window, name, int(std::size(name)));
    const RuxUtils::CriticalSectionLock held(tables.lock);
    const ClsCouple* known = tables.findClass(name);
    return known ? known->factory : nullptr;
}

bool listWindow(HWND window, CIWnd* object) {
    const RuxUtils::CriticalSectionLock held(tables.lock);
    return tables.windows.reserveOrKeep(tables.windows.count() + 1) &&
           tables.windows.insert(tables.placeOf(window), {window, object});
}

void unlistWindow(HWND window) {
    const RuxUtils::CriticalSectionLock held(tables.lock);
    if (const int place = tables.placeOf(window); tables.holds(place, window)) tables.windows.remove(place);
    if (tables.windows.empty()) tables.windows.clear();
}

CIWnd* findListedWindow(HWND window) {
    const RuxUtils::CriticalSectionLock held(tables.lock);
    const int place = tables.placeOf(window);
    return tables.holds(place, window) ? tables.windows[place].object : nullptr;
}

} // namespace ZORUtils
