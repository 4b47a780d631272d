/*
 * Describes five KR models as constant data, so that one set of cabinet pages can serve them all.
 * The small templates turn a model's state, protocol and panel classes into plain function
 * pointers, through which a page reaches a singleton or creates a panel without knowing its
 * concrete type. Each accessor builds its description on the first call and returns the same
 * object from then on, so a page can keep the reference for its whole life. Building a description
 * stores the pointers without following them; singletons and panels are touched when a page makes
 * the call.
 */
#include "panels/cabinet/CabinetModel.h"

#include "panels/cabinet/PelCustomCabinetExportPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR916.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "protocol/UserDataKR212.h"
#include "protocol/UserDataKR58.h"
#include "protocol/UserDataKR580MK2.h"
#include "protocol/UserDataKR58MK2.h"
#include "protocol/UserDataKR916.h"

namespace
{
// A lambda without captures converts to a function pointer, so getInstance runs at each call of
// the result. Its pointer is dereferenced at once and must not be null.
template <typename State, typename Protocol>
constexpr UserDataBase& (*stateOf())() { return [] () -> UserDataBase& { return *State::getInstance(); }; }

template <typename Protocol>
constexpr PelMidiTransmissionBase& (*protocolOf())() { return [] () -> PelMidiTransmissionBase& { return *Protocol::getInstance(); }; }

// Each call makes a new panel, which the caller owns. It is built without arguments, so the panel
// class itself has to give its base the model.
template <typename Panel>
constexpr std::unique_ptr<PasteToPanel> (*pastePanelOf())() { return [] () -> std::unique_ptr<PasteToPanel> { return std::make_unique<Panel>(); }; }

// CollectionExportPanel has a reference member for its page, so the page passed here must outlive
// the panel.
template <typename Panel>
constexpr std::unique_ptr<CollectionExportPanel> (*exportPanelOf())(CollectionPage&)
{
    return [] (CollectionPage& parent) -> std::unique_ptr<CollectionExportPanel> { return std::make_unique<Panel> (parent); };
}

constexpr int firstGenButtonX = 235;
constexpr int secondGenButtonX = 234;

// The first generation's title box reaches past the window's right edge; the title, centred
// in it, still shows whole, right of the plate's middle.
constexpr int firstGenTitleX = 706;
// At 300 pixels wide this title ends at 886 and centres its text at 736; the first generation's
// 706 ends at 1006, past the 980-pixel window, and centres it at 856.
constexpr int secondGenTitleX = 586;

// Row text heights: three columns leave a number and a 16-character name room at 16;
// four columns of 140 pixels do at 14 (a longer text ends in an ellipsis).
constexpr float wideRowText = 16.0f;
constexpr float narrowRowText = 14.0f;

// Every stored preset, four columns of 32, as the first generation lists them.
CabinetModel::PasteLayout firstGenPaste (int presets)
{
    // With columns 140 wide, the gaps are 3, 19 and 3 pixels (342 + 140 = 482, next column at
    // 501), which leaves the middle one room for the divider line. Four columns of 32 hold 128, so
    // 126 presets leave two places free.
    return { { 165, 15, 650, 700 }, 25, { presets, 32, { 199, 342, 501, 644 }, 62, 20, 140, 18 }, true, true, narrowRowText };
}

// The 36 user presets in three columns of 12.
const CabinetModel::PasteLayout userPresetPaste { { 215, 110, 550, 380 }, 139,
                                                  { 36, 12, { 265, 423, 581, 0 }, 190, 22, 140, 18 }, false, false, wideRowText };
} // namespace

const CabinetModel& cabinetModelKR58()
{
    // Values are matched to CabinetModel's members by position. The two flags are dragAndDrop and
    // collectionCurveUpload; swapped, they would still compile.
    static const CabinetModel m { "KR58", stateOf<UserDataKR58, void>(), protocolOf<PelMidiTransmissionKR58>(),
                                  true, true, CabinetModel::UserTitle::thirdParty, firstGenButtonX, firstGenTitleX,
                                  firstGenPaste (128), CabinetModel::EmptySlotButtons::hidden,
                                  pastePanelOf<PelCustomCabinetPasteToPanelKR58>(), exportPanelOf<PelCustomCabinetExportPanelKR58>() };
    return m;
}

const CabinetModel& cabinetModelKR58MK2()
{
    // Apart from its name and classes, this differs from the KR58 in listing 126 presets and in
    // dimming an empty slot's buttons where the KR58 hides them.
    static const CabinetModel m { "KR58MK2", stateOf<UserDataKR58MK2, void>(), protocolOf<PelMidiTransmissionKR58MK2>(),
                                  true, true, CabinetModel::UserTitle::thirdParty, firstGenButtonX, firstGenTitleX,
                                  firstGenPaste (126), CabinetModel::EmptySlotButtons::disabled,
                                  pastePanelOf<PelCustomCabinetPasteToPanelKR58MK2>(), exportPanelOf<PelCustomCabinetExportPanelKR58MK2>() };
    return m;
}

const CabinetModel& cabinetModelKR212()
{
    static const CabinetModel m { "KR212", stateOf<UserDataKR212, void>(), protocolOf<PelMidiTransmissionKR212>(),
                                  true, false, CabinetModel::UserTitle::irPrefix, secondGenButtonX, secondGenTitleX,
                                  userPresetPaste, CabinetModel::EmptySlotButtons::disabled,
                                  pastePanelOf<PelCustomCabinetPasteToPanelKR212>(), exportPanelOf<PelCustomCabinetExportPanelKR212>() };
    return m;
}

const CabinetModel& cabinetModelKR580MK2()
{
    // The same choices as for the KR212; only the name and the classes differ.
    static const CabinetModel m { "KR580MK2", stateOf<UserDataKR580MK2, void>(), protocolOf<PelMidiTransmissionKR580MK2>(),
                                  true, false, CabinetModel::UserTitle::irPrefix, secondGenButtonX, secondGenTitleX,
                                  userPresetPaste, CabinetModel::EmptySlotButtons::disabled,
                                  pastePanelOf<PelCustomCabinetPasteToPanelKR580MK2>(), exportPanelOf<PelCustomCabinetExportPanelKR580MK2>() };
    return m;
}

const CabinetModel& cabinetModelKR916()
{
    // The flags are the reverse of the KR212's: no dropped files, but the display curve goes along
    // with a collection import. Its 64 rows stand in four columns of 16, hence the smaller row
    // text.
    static const CabinetModel m { "KR916", stateOf<UserDataKR916, void>(), protocolOf<PelMidiTransmissionKR916>(),
                                  false, true, CabinetModel::UserTitle::irPrefix, secondGenButtonX, secondGenTitleX,
                                  { { 165, 110, 650, 430 }, 129, { 64, 16, { 208, 352, 496, 642 }, 180, 20, 140, 18 }, false, false, narrowRowText },
                                  CabinetModel::EmptySlotButtons::disabled,
                                  pastePanelOf<PelCustomCabinetPasteToPanelKR916>(), exportPanelOf<PelCustomCabinetExportPanelKR916>() };
    return m;
}
