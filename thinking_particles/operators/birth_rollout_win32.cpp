/*
 * Runs the birth operator's dialog through one static manager, which serves one open rollout at a
 * time. Entering a rollout installs the manager as dialog procedure, asks the operator's
 * dependents for a group lister and fills the group list; from then on commands arrive in DlgProc.
 * `shown` and `groupLister` are set together on entry and cleared together on leaving. Messages to
 * the group list go through `shown`, so callers from outside check shows() first.
 */
#include "thinking_particles/editor/diagram_manager_win32.h"
#include "thinking_particles/editor/diagram_table.h"
#include "thinking_particles/operators/birth.h"
#include "thinking_particles/resources/ids.h"

namespace {

struct CurveSection {
    const BirthCurve& curve;
    int diagram;
    int resetButton;
};

// Rows pair with birthCurves by position, so a change of order there must be repeated here, or a
// diagram edits another curve.
constexpr CurveSection curveSections[] = {
    {birthCurves[0], IDC_TEMPERATURE_DIAGRAM, IDC_TEMPERATURE_RESET},
    {birthCurves[1], IDC_SMOKE_DIAGRAM, IDC_SMOKE_RESET},
    {birthCurves[2], IDC_SPEED_DIAGRAM, IDC_SPEED_RESET},
    {birthCurves[3], IDC_FUEL_DIAGRAM, IDC_FUEL_RESET},
};

/// The list starts with the system's root group, which stands for no group.
constexpr LRESULT noGroupItem = 0;

} // namespace

class ThinkingParticleBirth::UIManager final : public ZORUtils::DGManager {
public:
    intptr_t DlgProc(Ticks time, IParamMap2* map, void* dialog, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override;
    /// The object is static.
    void DeleteThis() override {}

    /// `birth` has an open rollout.
    void show(ThinkingParticleBirth& birth);
    bool shows(const ThinkingParticleBirth& birth) const { return shown == &birth; }
    void forgetShown();
    void fillGroupList();

private:
    void bindControls(IParamMap2*) override;
    void resetCurve(ThinkingParticleBirth& birth, const CurveSection& section, Ticks time);
    void chooseGroup();
    LRESULT sendToGroupList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    ThinkingParticleBirth* shown = nullptr;
    /// The particle system of the shown operator, if it is in one.
    DynBase* groupLister = nullptr;
};

intptr_t ThinkingParticleBirth::UIManager::DlgProc(Ticks time, IParamMap2* map, void* dialog,
                                                   uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The base gets each message first, since the filter below lets only commands through.
    DGManager::DlgProc(time, map, dialog, message, wParam, lParam);
    if (message != WM_COMMAND) return FALSE;
    // Taken from the map's own block and not from `shown`, so that a reset acts on the dialog that
    // sent it.
    auto* birth = static_cast<ThinkingParticleBirth*>(map->paramBlock()->owner());
    if (!birth) return FALSE;

    const int control = LOWORD(wParam);
    // chooseGroup writes through `shown`, hence the check that this dialog's operator is the shown
    // one.
    if (control == IDC_GROUP && HIWORD(wParam) == CBN_SELCHANGE && shows(*birth)) chooseGroup();
    for (const CurveSection& section : curveSections)
        if (control == section.resetButton) resetCurve(*birth, section, time);
    return FALSE;
}

void ThinkingParticleBirth::UIManager::bindControls(IParamMap2*) {
    for (const CurveSection& section : curveSections) setBinding(section.diagram, section.curve.points);
}

void ThinkingParticleBirth::UIManager::resetCurve(ThinkingParticleBirth& birth, const CurveSection& section,
                                                  Ticks time) {
    {
        // The braces end the life of `writing` before Update runs.
        const auto writing = ZORUtils::DiagramTable::beginWriting();
        birth.resetDiagram(section.curve);
    }
    // The host's own update may come too late for the view to be fitted to the new points.
    Interval validity = Interval::forever();
    Update(time, validity, birth.paramMap);
    if (ZORUtils::CDiagramControl* control = findControl(section.diagram)) control->editor().fitInView();
}

void ThinkingParticleBirth::UIManager::show(ThinkingParticleBirth& birth) {
    birth.paramMap->setUserDlgProc(this);
    // The request travels by address and lives in this call's frame, so a dependent must fill in
    // `lister` before notifyDependents returns.
    GroupListRequest request = {.asker = &birth};
    birth.notifyDependents(Interval::forever(), reinterpret_cast<PartId>(&request),
                           RefMessage::groupListWanted);
    // Must be set before fillGroupList, which finds the dialog window through it.
    shown = &birth;
    groupLister = request.lister;
    fillGroupList();
}

void ThinkingParticleBirth::UIManager::forgetShown() {
    shown = nullptr;
    groupLister = nullptr;
}

LRESULT ThinkingParticleBirth::UIManager::sendToGroupList(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(HWND(shown->paramMap->window()), IDC_GROUP, message, wParam, lParam);
}

void ThinkingParticleBirth::UIManager::fillGroupList() {
    // Without a lister the table stays empty, and the old items are still cleared away.
    GroupTable groups;
    if (groupLister) groupLister->EnumDyn(nullptr, DynEvent::listGroups, &groups);
    sendToGroupList(CB_RESETCONTENT);
    // The group pointer is stored at the group's index, not at the position that CB_ADDSTRING
    // returns. The two agree only while groups arrive in index order and the list does not sort.
    for (PGroup* listed : groups) {
        sendToGroupList(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(listed->name()));
        sendToGroupList(CB_SETITEMDATA, listed->index, reinterpret_cast<LPARAM>(listed));
    }
    sendToGroupList(CB_SETCURSEL, shown->group ? shown->group->index : noGroupItem);
}

void ThinkingParticleBirth::UIManager::chooseGroup() {
    const LRESULT item = sendToGroupList(CB_GETCURSEL);
    // CB_GETCURSEL gives -1 with nothing selected, so both -1 and the root item 0 mean no group;
    // item 2 yields the pointer stored with it.
    shown->group =
        item > noGroupItem ? reinterpret_cast<PGroup*>(sendToGroupList(CB_GETITEMDATA, item)) : nullptr;
}

namespace {

ThinkingParticleBirth::UIManager uiManager;

} // namespace

ParamMap2UserDlgProc* ThinkingParticleBirth::rolloutProcedure() {
    return &uiManager;
}

void ThinkingParticleBirth::enterRollout() {
    uiManager.show(*this);
}

void ThinkingParticleBirth::refreshGroupList() {
    if (uiManager.shows(*this)) uiManager.fillGroupList();
}

void ThinkingParticleBirth::leaveRollout() {
    // If the manager already shows another operator, closing this rollout must leave that one's
    // state alone.
    if (uiManager.shows(*this)) uiManager.forgetShown();
}
