// The preset dialogs of every model: the pure parts as tables over every profile, and the
// dialogs driven with the mouse against the simulated devices.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/FileChoosers.h"
#include "app/ModelPanels.h"
#include "app/PelHintPanel.h"
#include "app/PelPresetProgressPanel.h"
#include "app/core/ModelDevice.h"
#include "app/core/ShellModels.h"
#include "demo/Tvb550Profile.h"
#include "panels/presets/PelPresetChoosePanelKR916.h"
#include "panels/presets/PelPresetImportPanel.h"
#include "panels/presets/PelPresetImportPanelKR212.h"
#include "panels/presets/PelPresetImportPanelKR58.h"
#include "panels/presets/PelPresetImportPanelKR580MK2.h"
#include "panels/presets/PelPresetImportPanelKR58MK2.h"
#include "panels/presets/PelPresetImportPanelKR916.h"
#include "panels/presets/PelRestorePanelKR58.h"
#include "panels/presets/PresetDialogs.h"
#include "protocol/ExportFileNames.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"
#include "support/ui/MouseEvents.h"
#include "support/sim/KrHarness.h"
#include "support/ui/Alerts.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"

using namespace presetdialogs;
using Widget = StandaloneFilterWindow::Widget;

//==============================================================================
// Pure parts.

TEST (PresetDialogGrid, EveryDialogHasOneRowPerPresetOrSlotOfItsModel)
{
    // The row number a dialog reports is used directly as a preset or slot index, so a grid must
    // have exactly as many rows as its model has targets. The chooser is held against presetCount
    // and the three other dialogs against slotCount, because a preset beyond the slots can be
    // chosen but not written: saveAs refuses slotCount itself as a target.
    for (const auto* p : allProfiles())
    {
        EXPECT_EQ (rowCount (p->chooser.grid), p->presetCount) << p->name;
        EXPECT_EQ (rowCount (p->exporter.grid), p->slotCount) << p->name;
        EXPECT_EQ (rowCount (p->importer.grid), p->slotCount) << p->name;
        EXPECT_EQ (rowCount (p->saveAs.grid), p->slotCount) << p->name;

        // Every row lies inside its dialog's card, and no two rows overlap.
        for (const auto* layout : { &p->chooser.grid, &p->exporter.grid, &p->importer.grid, &p->saveAs.grid })
        {
            // The card is found by comparing addresses: layout points at a member of this very
            // profile, so the pointer tells which dialog the grid belongs to. A copy of a grid in
            // the list above would match none of the first three and be measured against the
            // save-as card.
            const auto card = layout == &p->chooser.grid    ? p->chooser.card
                              : layout == &p->exporter.grid ? p->exporter.card
                              : layout == &p->importer.grid ? p->importer.card
                                                            : p->saveAs.card;
            const int n = rowCount (*layout);
            for (int i = 0; i < n; ++i)
            {
                // The whole rectangle has to lie in the card, not just its corner. This matters
                // for clicks too, since a release outside the card closes the chooser.
                EXPECT_TRUE (card.contains (rowBounds (*layout, i))) << p->name << " row " << i;
                if (i > 0)
                {
                    // Row 0 has no predecessor, so the comparison starts at row 1. JUCE does not
                    // count rectangles that merely share an edge as intersecting, so rows standing
                    // flush against each other would pass as well.
                    EXPECT_FALSE (rowBounds (*layout, i).intersects (rowBounds (*layout, i - 1))) << p->name << " row " << i;
                }
            }
        }
    }
}

// Checks rowBounds against positions written out by hand, mostly at the places where a column
// starts or ends, since a wrong number of rows per column shows up there first.
TEST (PresetDialogGrid, WorkedRowPositions)
{
    struct Case
    {
        int deviceType;
        // A plain function pointer lets a table line name its dialog before the profile is known,
        // which is looked up by device type in the loop. The lambdas below convert to it because
        // they capture nothing, and they need their explicit reference return type: without it
        // they would return a copy of the grid and no longer match this pointer.
        const RowGrid& (*grid) (const PresetDialogProfile&);
        int row;
        juce::Rectangle<int> expected;
    };
    const auto chooser = [] (const PresetDialogProfile& p) -> const RowGrid& { return p.chooser.grid; };
    const auto exporter = [] (const PresetDialogProfile& p) -> const RowGrid& { return p.exporter.grid; };
    const auto importer = [] (const PresetDialogProfile& p) -> const RowGrid& { return p.importer.grid; };
    const auto saveAs = [] (const PresetDialogProfile& p) -> const RowGrid& { return p.saveAs.grid; };

    // The KR58 chooser puts 32 rows in a column, 20 pixels apart: row 127 is row 31 of the fourth
    // column, so y = 8 + 31 * 20 = 628. The KR58MK2 chooser puts 33 there: row 125 = 3 * 33 + 26,
    // so y = 8 + 26 * 20 = 528. The KR916 importer has 16 rows per column, 24 apart, and columns
    // 128 apart: row 63 = 3 * 16 + 15 lies at x = 243 + 3 * 128 = 627, y = 189 + 15 * 24 = 549.
    const Case cases[] = {
        { DEVICE_TYPE_KR58, chooser, 0, { 387, 8, 140, 18 } },
        { DEVICE_TYPE_KR58, chooser, 127, { 832, 628, 140, 18 } },
        { DEVICE_TYPE_KR58, exporter, 32, { 531, 41, 140, 18 } },
        { DEVICE_TYPE_KR58, importer, 1, { 199, 65, 140, 18 } },
        { DEVICE_TYPE_KR58MK2, chooser, 33, { 530, 8, 140, 18 } },
        { DEVICE_TYPE_KR58MK2, chooser, 125, { 832, 528, 140, 18 } },
        { DEVICE_TYPE_KR212, importer, 9, { 358, 272, 125, 18 } },
        { DEVICE_TYPE_KR212, saveAs, 18, { 831, 8, 125, 18 } },
        { DEVICE_TYPE_KR580MK2, chooser, 71, { 825, 416, 125, 18 } },
        { DEVICE_TYPE_TVB550, exporter, 18, { 845, 42, 110, 18 } },
        { DEVICE_TYPE_TVB550, chooser, 36, { 675, 8, 110, 18 } },
        { DEVICE_TYPE_KR916, importer, 15, { 243, 549, 110, 18 } },
        { DEVICE_TYPE_KR916, importer, 16, { 371, 189, 110, 18 } },
        { DEVICE_TYPE_KR916, importer, 63, { 627, 549, 110, 18 } },
        { DEVICE_TYPE_KR916, saveAs, 17, { 615, 32, 110, 18 } },
        { DEVICE_TYPE_KR916, saveAs, 48, { 855, 8, 110, 18 } },
        { DEVICE_TYPE_KR916, saveAs, 63, { 855, 368, 110, 18 } },
        { DEVICE_TYPE_KR916, chooser, 64, { 608, 8, 110, 18 } },
    };
    for (const auto& c : cases)
    {
        const auto* p = findProfile (c.deviceType);
        // The next line dereferences the profile, so a device type without one has to end the test
        // here rather than crash it.
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (rowBounds (c.grid (*p), c.row), c.expected) << p->name << " row " << c.row;
    }
}

TEST (PresetDialogGrid, HitTestIsHalfOpenAndGapsHitNothing)
{
    const auto& importer = findProfile (DEVICE_TYPE_KR916)->importer.grid;
    struct Case
    {
        juce::Point<int> p;
        int row;
    };
    // Row 0 is the rectangle 243, 189, 110 x 18, so it covers x 243 to 352 and y 189 to 206. The
    // points at x = 353 and y = 207 are the first ones outside. Row 1 starts at y = 213, which
    // leaves a gap of six pixels that belongs to no row, and x 353 to 370 lies between the first
    // two columns. Row 63 starts at x = 627, so 736 is its last pixel.
    for (const auto& c : { Case { { 243, 189 }, 0 }, Case { { 352, 206 }, 0 }, Case { { 353, 189 }, -1 },
                           Case { { 243, 207 }, -1 }, Case { { 243, 213 }, 1 }, Case { { 371, 189 }, 16 },
                           Case { { 242, 189 }, -1 }, Case { { 736, 549 }, 63 }, Case { { 737, 549 }, -1 } })
        EXPECT_EQ (hitRow (importer, c.p), c.row) << c.p.toString();

    // Below the last row of a short column there is no row.
    const auto& chooser = findProfile (DEVICE_TYPE_KR58MK2)->chooser.grid;
    // The fourth column of this chooser starts with row 99 (3 * 33). Position 27 in it would be
    // row 126, which does not exist, although the other columns are long enough to have a position
    // 27. Position 26 is row 125, the last one. A hit test that worked from column and position
    // alone, without the row count, would return 126 here.
    EXPECT_EQ (hitRow (chooser, { 832, 8 + 20 * 27 }), -1);
    EXPECT_EQ (hitRow (chooser, { 832, 8 + 20 * 26 }), 125);
}

TEST (PresetDialogTicks, SelectAllMirrorsTheTicksAndTheListIsAscending)
{
    for (const auto* p : allProfiles())
    {
        // One model is taken through its whole life per profile: a single tick at either end,
        // indexes just outside the range, all, all but one, all again, none. What it holds after
        // each step is compared, so the order of the calls is part of the test.
        TickModel ticks (p->slotCount);
        EXPECT_FALSE (ticks.anyTicked());
        // The last slot is ticked before slot 2 so that the list read below can only be ascending
        // if ticked() orders it by slot and not by the time of the tick.
        ticks.flip (p->slotCount - 1);
        ticks.flip (2);
        ticks.flip (-1);             // outside: nothing
        ticks.flip (p->slotCount);   // outside: nothing
        EXPECT_EQ (ticks.ticked(), juce::Array<int> ({ 2, p->slotCount - 1 })) << p->name;
        EXPECT_FALSE (ticks.allTicked());
        ticks.setAll (true);
        EXPECT_TRUE (ticks.allTicked());
        EXPECT_EQ (ticks.count(), p->slotCount);
        // Taking one tick away and putting it back must turn allTicked() off and on again. This
        // shows that it follows the single ticks and is not a flag that setAll() leaves behind.
        ticks.flip (0);
        EXPECT_FALSE (ticks.allTicked());
        ticks.flip (0);
        EXPECT_TRUE (ticks.allTicked());
        ticks.setAll (false);
        EXPECT_FALSE (ticks.anyTicked());
    }
    // With no slots, "every slot is ticked" would hold trivially. The model answers false instead,
    // so an empty list does not count as fully selected.
    EXPECT_FALSE (TickModel (0).allTicked());
}

TEST (PresetDialogNames, TypedNamesAreFilteredCutAndNeverEmpty)
{
    struct Case
    {
        NameRule rule;
        const char* typed;
        const char* expected;
    };
    // The two rules differ in length and in what they let through. The first cuts at 16 and keeps
    // printable signs such as the slash and the colon. The second cuts at 18 and drops the number
    // sign and the brackets as well, so "Clean #1 (live)" becomes "Clean 1 live".
    const NameRule kr { 16, false };
    const NameRule tvb { 18, true };
    // The third argument of commitName, "Last", is the fallback. It comes back when nothing usable
    // is left: for empty text, for text of spaces alone, and for "###" under the second rule,
    // where the filter removes all of it. The 20 letters A to T are cut to the 16 up to P, and the
    // 21 letters A to U to the 18 up to R.
    for (const auto& c : { Case { kr, "Crunch Lead", "Crunch Lead" }, Case { kr, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
                           Case { kr, "Tab\there", "Tabhere" }, Case { kr, "", "Last" }, Case { kr, "   ", "Last" },
                           Case { kr, "a/b:c", "a/b:c" }, Case { tvb, "Clean #1 (live)", "Clean 1 live" },
                           Case { tvb, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQR" }, Case { tvb, "###", "Last" } })
        EXPECT_EQ (commitName (c.rule, juce::String::fromUTF8 (c.typed), "Last"), juce::String (c.expected)) << c.typed;

    // Letters outside printable ASCII are dropped before the cut.
    EXPECT_EQ (commitName (kr, juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), "Last"), "t");
}

TEST (PresetDialogImportRouting, FilesAreRoutedByTheirExactSize)
{
    struct Case
    {
        int deviceType;
        juce::int64 size;
        PresetFileKind kind;
    };
    // The size of an all-preset file is a whole number of single presets: 128 * 9902 = 1267456 for
    // the KR58, 36 * 8402 = 302472 for the KR212, 36 * 8654 = 311544 for the KR580MK2 and 128 *
    // 8696 = 1113088 for the KR916. One byte more or less, as with 9903 or 8401, matches no kind.
    // The KR58 and the KR916 take a second, shorter size for one preset too.
    const Case cases[] = {
        { DEVICE_TYPE_KR58, 1267456, PresetFileKind::allPresets }, { DEVICE_TYPE_KR58, 9902, PresetFileKind::onePreset },
        { DEVICE_TYPE_KR58, 9616, PresetFileKind::onePreset },     { DEVICE_TYPE_KR58, 9903, PresetFileKind::none },
        { DEVICE_TYPE_KR212, 302472, PresetFileKind::allPresets }, { DEVICE_TYPE_KR212, 8402, PresetFileKind::onePreset },
        { DEVICE_TYPE_KR212, 8401, PresetFileKind::none },         { DEVICE_TYPE_KR580MK2, 311544, PresetFileKind::allPresets },
        { DEVICE_TYPE_KR580MK2, 8654, PresetFileKind::onePreset }, { DEVICE_TYPE_KR916, 1113088, PresetFileKind::allPresets },
        { DEVICE_TYPE_KR916, 8696, PresetFileKind::onePreset },    { DEVICE_TYPE_KR916, 8416, PresetFileKind::onePreset },
        { DEVICE_TYPE_KR916, 0, PresetFileKind::none },
    };
    for (const auto& c : cases)
    {
        const auto* model = findShellModel (c.deviceType);
        ASSERT_NE (model, nullptr);
        EXPECT_EQ (classifyPresetFile (*model, c.size), c.kind) << model->portName << " " << c.size;
    }
}

//==============================================================================
// Against the simulated devices, through the top window.

namespace
{
// One line of the model table: what the tests expect to differ between models, kept as data so
// that one test body serves them all. The function pointers are needed because each protocol is a
// singleton of its own type. They turn that compile-time choice into a value a test parameter can
// carry.
struct DialogModel
{
    const char* name;
    int deviceType;
    // Selects the TVB-550 branch wherever messages, stored presets or state objects have another
    // shape than in the KR family. When it is set, makeKr and filePreset are null and must not be
    // called.
    bool tvb;
    std::shared_ptr<sim::KrFamilyProfile> (*makeKr)();
    juce::int64 singleFileSize;   ///< 0: not checked
    // Zero for the TVB-550. The export test then accepts the file as soon as it exists, where it
    // otherwise waits until the file has reached this size.
    juce::int64 allFileSize;
    const char* extension;
    const char* allFileName;
    // Whether a Save As first has the device copy the source preset to the target slot. It decides
    // the expected message sequence, and also what the target holds when the device stops
    // answering between the copy and the preset write.
    bool copiesOnSaveAs;
    // How many messages matching isSaveMessage one save sends. The tests compare the exact number,
    // so a part that is sent twice or left out is noticed.
    int saveMessages;
    std::vector<uint8_t> (*kept) (int preset);   ///< the program's copy of a stored preset
    std::vector<uint8_t> (*filePreset) (const juce::File&) = nullptr;   ///< the preset a single-preset file holds
    void (*rename) (int preset, const juce::String& name) = nullptr;     ///< renames a stored preset in the program
};

// Writes straight into the program's copy of a stored preset, under the lock of the state, and
// sends nothing itself, so the device keeps the old name. The name field is filled to its full
// length: positions past the end of the name become spaces, and a longer name is cut at
// nameLength. It bypasses commitName, so it can store signs a dialog might filter out.
template <typename Protocol>
void krRename (int n, const juce::String& name)
{
    auto& state = Protocol::getInstance()->getUserData();
    const juce::ScopedLock lock (state.getLock());
    auto* preset = state.getPresetData ((uint32_t) n);
    const auto& model = state.getModel();
    for (int i = 0; i < model.nameLength; ++i)
        preset[model.layout.name + i] = i < name.length() ? (uint8_t) name[i] : (uint8_t) ' ';
}

// The TVB-550 counterpart of krRename. The name is encoded in place, starting at the position of
// its length count, because this model stores a count in front of the characters instead of
// padding with spaces. The lock is held over the whole write.
void tvbRename (int n, const juce::String& name)
{
    auto& state = *UserData::getInstance();
    const juce::ScopedLock lock (state.getLock());
    UserData::encodePresetName (name, state.getPresetData (n) + UserData::NAME_COUNT);
}

template <typename Protocol>
std::vector<uint8_t> krFilePreset (const juce::File& file)
{
    auto& state = Protocol::getInstance()->getUserData();
    const auto record = state.readPresetFile (file);
    // An unreadable file gives an empty vector instead of a null dereference. Compared with the
    // bytes of a real preset it then simply fails the test that asked.
    if (record == nullptr)
        return {};
    // Takes the preset bytes alone out of the record. The impulse response stored in the same
    // record is left out, because the device's preset memory, which the result is compared with,
    // has no room for it either.
    return { record->preset(), record->preset() + state.getModel().presetSize() };
}

template <typename Protocol>
std::vector<uint8_t> krKept (int n)
{
    return Protocol::getInstance()->getUserData().getPresetCopy ((uint32_t) n);
}

std::vector<uint8_t> tvbKept (int n)
{
    const auto p = UserData::getInstance()->getPresetDataCopy (n);
    // An empty vector stands for "no copy available", so the callers can compare it like any other
    // content.
    return p ? std::vector<uint8_t> (p->begin(), p->end()) : std::vector<uint8_t>();
}

// The values are given by position, so their order must follow the members of DialogModel: a field
// added in the middle of the struct shifts every entry in this table. The last three arguments
// have to name the same protocol class, as they read, import and rename through one singleton.
const DialogModel kr58 { "KR58", DEVICE_TYPE_KR58, false, sim::makeKr58Profile, 9902, 1267456, ".kr58patch", "KR58AllPatch.kr58patch", true, 3, krKept<PelMidiTransmissionKR58>, krFilePreset<PelMidiTransmissionKR58>, krRename<PelMidiTransmissionKR58> };
const DialogModel kr58mk2 { "KR58MK2", DEVICE_TYPE_KR58MK2, false, sim::makeKr58Mk2Profile, 9902, 1267456, ".kr58mk2patch",
                            "KR58AllPatch.kr58mk2patch", true, 3, krKept<PelMidiTransmissionKR58MK2>, krFilePreset<PelMidiTransmissionKR58MK2>, krRename<PelMidiTransmissionKR58MK2> };
const DialogModel kr212 { "KR212", DEVICE_TYPE_KR212, false, sim::makeKr212Profile, 8402, 302472, ".kr212patch", "KR212AllPatch.kr212patch", true, 1, krKept<PelMidiTransmissionKR212>, krFilePreset<PelMidiTransmissionKR212>, krRename<PelMidiTransmissionKR212> };
const DialogModel kr580mk2 { "KR580MK2", DEVICE_TYPE_KR580MK2, false, sim::makeKr580Mk2Profile, 8654, 311544, ".kr580MK2patch",
                             "KR580MK2AllPatch.kr580MK2patch", true, 3, krKept<PelMidiTransmissionKR580MK2>, krFilePreset<PelMidiTransmissionKR580MK2>, krRename<PelMidiTransmissionKR580MK2> };
const DialogModel kr916 { "KR916", DEVICE_TYPE_KR916, false, sim::makeKr916Profile, 8696, 1113088, ".kr916patch", "KR916AllPatch.kr916patch", false, 3, krKept<PelMidiTransmissionKR916>, krFilePreset<PelMidiTransmissionKR916>, krRename<PelMidiTransmissionKR916> };
// The null maker and the null file reader are never reached, because DialogShell and the import
// test look at tvb first. The two zero sizes switch the size checks off.
const DialogModel tvb550 { "TVB550", DEVICE_TYPE_TVB550, true, nullptr, 0, 0, ".pelpreset", "KR580AllPreset.pelpreset", false, 1, tvbKept, nullptr, tvbRename };

// Builds an event by hand so that a component's handlers can be called directly, without moving
// the real pointer. Event component and originator are both c, so the two positions are relative
// to it. The press position is passed separately, which lets a release report a press that
// happened somewhere else. No mouse button is set in the modifiers.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> pos, juce::Point<int> down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             down.toFloat(), now, 1, false);
}

/** What can still follow the end of a transfer or a save ran: the hand-overs due within the
    longest step the transfers take (the acknowledgement steps of a TVB-550 load and of a KR
    import; the export steps are shorter), what they posted, then the progress panel's end and
    what that handed on. A check that nothing more came looks after this. */
[[nodiscard]] bool laterStepsRan()
{
    // The largest of the four delays covers whichever transfer ran before, so the caller need not
    // say which one it was.
    const int longestStep = juce::jmax (PelMidiTransmission::loadAckStepDelayMs, PelMidiTransmissionBase::importStepDelayMs(),
                                        PelMidiTransmission::exportStepDelayMs, PelMidiTransmissionBase::exportStepMs);
    // The order follows the chain of events: a due step may post a message, that message may end
    // the progress panel after its delay, and the panel's end may post or hand over something
    // again. Waiting in another order could miss the last link. The chain stops with false at the
    // first wait that does not succeed, so callers assert on the result.
    return waits::handOversRan (longestStep) && waits::postedMessagesRan()
           && waits::delayedCallsRan (PelPresetProgressPanel::finishDelayMs) && waits::postedMessagesRan()
           && waits::handOversRan();
}

/** Whether the overlay is no unfinished progress panel. */
bool noProgressRunning()
{
    // No overlay, and an overlay of another kind, both give a null pointer here and count as "not
    // running". A finished progress panel may still be on screen and counts the same way.
    auto* progress = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
    return progress == nullptr || progress->isFinished();
}

/** A press at `down` and a release at `up`, as the user gives them. */
void clickAt (juce::Component& c, juce::Point<int> down, juce::Point<int> up)
{
    // The press itself may close and delete the component, so the release is sent only if the
    // component still exists. After this call the caller has to expect the same: a panel that
    // closes on a click must not be touched again.
    juce::Component::SafePointer<juce::Component> alive (&c);
    c.mouseMove (mouseAt (c, down, down));
    c.mouseDown (mouseAt (c, down, down));
    if (alive != nullptr)
        c.mouseUp (mouseAt (c, up, down));
    // A click often only posts its effect, such as the closing of a panel or a request to the
    // device. Once these waits are over, the caller can look at the result at once.
    EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
}

void clickAt (juce::Component& c, juce::Point<int> p)
{
    clickAt (c, p, p);
}

/** The simulated device and the top window, read out. */
class DialogShell
{
public:
    // The simulated device is added before the window opens, so it is there when the program looks
    // for one. Success is stored in connected and not asserted here, because a fatal googletest
    // assertion cannot be used in a constructor. Each test therefore begins by checking connected.
    explicit DialogShell (const DialogModel& m, const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming()) : model (m), shell (timing)
    {
        if (m.tvb)
        {
            tvbProfile = sim::makeTvb550Profile (5);
            device = shell.ports().addDevice (tvbProfile);
        }
        else
        {
            krProfile = m.makeKr();
            krProfile->fillTestData (5);
            {
                // A current preset that is a user preset other than slot 1, which the tests choose.
                krProfile->deviceState[0] = 2;
            }
            device = shell.ports().addDevice (krProfile);
        }
        shell.open();
        // Connected, and the read-out's last requests answered and handed over.
        connected = shell.bus.waitFor ([this] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
        // The children present now are entered as known before the listener is attached. Only
        // banners that appear after the connection are logged, and the counts of a test start at
        // zero.
        bannerLog.known = top().getMagnifierComponent()->getChildren();
        top().getMagnifierComponent()->addComponentListener (&bannerLog);
    }

    ~DialogShell()
    {
        // The log is declared after the shell and is therefore destroyed before it. Without this
        // line the component would keep a pointer to a listener that no longer exists while the
        // window is torn down. The chooser handler is shared by the whole program and may hold
        // references to a test's locals, so it is cleared too.
        top().getMagnifierComponent()->removeComponentListener (&bannerLog);
        FileChoosers::setHandler ({});
        exportDir.getFile().deleteRecursively();
    }

    /** An empty folder of this test's own, deleted with the shell. */
    juce::File exportFolder()
    {
        // TemporaryFile only provides a free path, and the folder is made here. A second call in
        // the same test returns the same folder with whatever it holds by then, so a test that
        // exports twice has to empty it itself.
        exportDir.getFile().createDirectory();
        return exportDir.getFile();
    }

    StandaloneFilterWindow& top() { return shell.top(); }
    PresetModelAdapter& adapter() { return *PresetModelAdapter::forDeviceType (model.deviceType); }

    void click (Widget widget)
    {
        // The cast is unchecked: this may be called only for widgets that are buttons.
        testsupport::triggerClickAndWait (*static_cast<juce::Button*> (top().getWidget (widget)));
    }

    template <typename Panel>
    Panel* openPanel()
    {
        // Null both when no panel is open and when the open one is of another type, so one
        // comparison with null tells a test that the wrong dialog came up.
        return dynamic_cast<Panel*> (top().getOpenPanel());
    }

    /** Exports the given rows through the export dialog into folder (the file chooser answered
        with a file there) and waits for their files. */
    juce::Array<juce::File> exportRows (const juce::File& folder, std::initializer_list<int> rowsToTick)
    {
        // The folder is captured by value, as the handler stays installed after this method has
        // returned and would otherwise refer to a parameter that is gone.
        FileChoosers::setHandler ([folder] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (folder); });
        click (Widget::exportButton);
        auto* exporter = openPanel<PresetExportPanelBase>();
        if (exporter == nullptr)
            return {};
        for (int row : rowsToTick)
            clickAt (*exporter, exporter->getRow (row).getBounds().getCentre());
        exporter->getExportButton().triggerClick();
        const int expected = (int) rowsToTick.size();
        // Waits for an exact number of files, so the folder must be empty beforehand. With a file
        // left in it, two ticked rows would give three files and the wait would run out, or one
        // row would look finished before its file was written.
        EXPECT_TRUE (waits::until ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == expected; }));
        // The files can be there before the progress panel has ended. Waiting for both keeps a
        // late step of this export from running into whatever the caller does next.
        EXPECT_TRUE (waits::until (noProgressRunning)) << "the export did not end";
        EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
        return folder.findChildFiles (juce::File::findFiles, false);
    }

    /** Stored preset n as the device holds it. */
    std::vector<uint8_t> devicePreset (int n)
    {
        // The lock is held until the bytes have been copied, because the simulated device handles
        // requests on its own and could change the preset meanwhile. The result is a copy and can
        // be compared later without the lock.
        auto lock = device->lockState();
        if (model.tvb)
            return { tvbProfile->presets[(size_t) n].begin(), tvbProfile->presets[(size_t) n].end() };
        const auto* p = krProfile->preset (n);
        return { p, p + krProfile->getModel().presetSize() };
    }

    /** The requests the device got after `from` (resends counted once). */
    std::vector<juce::MidiMessage> requestsSince (size_t from)
    {
        // The argument is an earlier result of requestCount(), an index into the list without
        // resends. If 10 requests were counted before and 13 are there now, the last three are
        // returned. The minimum keeps an index beyond the list from running past its end and gives
        // an empty result instead.
        const auto all = sim::requestsWithoutResends (*device);
        return { all.begin() + (std::ptrdiff_t) std::min (from, all.size()), all.end() };
    }
    size_t requestCount() { return sim::requestsWithoutResends (*device).size(); }

    /** The text of the banner now shown, or "". */
    juce::String banner()
    {
        auto* b = CommonCode::getInstance()->getBanner();
        return b != nullptr ? b->getMessage() : juce::String();
    }

    /** How many banners the window has shown, and their texts from the `from`th on: a loaded
        machine may run past a banner's time before the test looks at it. */
    int bannerCount() const { return bannerLog.shown.size(); }
    juce::StringArray bannersSince (int from) const
    {
        juce::StringArray texts;
        for (int i = from; i < bannerLog.shown.size(); ++i)
            texts.add (bannerLog.shown[i]);
        return texts;
    }

    /** Waits until a banner with the text has shown; one a wait has already counted does not
        count again. */
    [[nodiscard]] bool waitForBanner (const juce::String& text)
    {
        // The position moves past every banner looked at, the ones with other text included. After
        // "A" and the saved text, a wait for the saved text leaves the position at 2, and a second
        // wait for it needs a new banner. A wait for "A" made afterwards would not find the old
        // one either, so waits have to follow the order in which banners appear.
        return waits::until ([&] {
            while (bannersWaitedFor < bannerLog.shown.size())
                if (bannerLog.shown[bannersWaitedFor++] == text)
                    return true;
            return false;
        });
    }

    // A reference, so the model must outlive the shell. The constants above and the test parameter
    // do.
    const DialogModel& model;
    // Declared before the shell, so the path is still valid while the window and its transfers are
    // being destroyed.
    juce::TemporaryFile exportDir;
    ShellHarness shell;
    // Just one of the two profiles is set, depending on the model. The same object stands behind
    // device, and devicePreset() reads it for the bytes the device holds.
    std::shared_ptr<sim::KrFamilyProfile> krProfile;
    std::shared_ptr<sim::Tvb550Profile> tvbProfile;
    std::shared_ptr<sim::SimDevice> device;
    bool connected = false;

private:
    /** Records the text of every banner added to the window. */
    struct BannerLog final : juce::ComponentListener
    {
        void componentChildrenChanged (juce::Component& parent) override
        {
            // A child counts as new when it was not there at the previous change. The list of
            // known children is replaced after each change, removals included, so a later banner
            // that happens to be created at the address of a deleted one is still recorded.
            for (auto* child : parent.getChildren())
                if (auto* banner = dynamic_cast<PelHintPanel*> (child); banner != nullptr && ! known.contains (child))
                    shown.add (banner->getMessage());
            known = parent.getChildren();
        }

        juce::Array<juce::Component*> known;
        juce::StringArray shown;
    };

    BannerLog bannerLog;
    int bannersWaitedFor = 0;
};

const juce::String savedText = "Preset Saved Successfully!";
const juce::String notStoredText = "The device did not store the preset.";

// The TVB-550 selects a preset with controller 60 and the KR family with a program change. Both
// carry the preset index unchanged, counted from 0. The channel is not compared.
bool isSelectMessage (const DialogModel& m, const juce::MidiMessage& msg, int preset)
{
    if (m.tvb)
        return msg.isController() && msg.getControllerNumber() == 60 && msg.getControllerValue() == preset;
    return msg.isProgramChange() && msg.getProgramChangeNumber() == preset;
}

bool isSaveMessage (const DialogModel& m, const juce::MidiMessage& msg, int slot)
{
    const auto* d = msg.getRawData();
    // The longest index read below is 8, so anything shorter than nine bytes is turned away before
    // it is looked at.
    if (! msg.isSysEx() || msg.getRawDataSize() < 9)
        return false;
    if (m.tvb)
        return d[1] == 0x00 && d[7] == 0x0E && d[8] == slot;
    // Only the header and the slot are compared. All parts of a save that is split over several
    // messages match, which is what saveMessages counts.
    return d[1] == 0x43 && d[4] == 0x0B && d[5] == 0x01 && d[6] == slot;
}

bool isCopyMessage (const juce::MidiMessage& msg, int source, int target)
{
    // The size is tested before the bytes are read, and the chain stops at the first mismatch. It
    // can therefore be asked about any message, also those of the TVB-550, which have 0x00 where
    // this one needs 0x43.
    const auto* d = msg.getRawData();
    return msg.isSysEx() && msg.getRawDataSize() == 15 && d[1] == 0x43 && d[4] == 0x07 && d[5] == 0x01 && d[6] == source
           && d[7] == target;
}

juce::String describe (const std::vector<juce::MidiMessage>& messages)
{
    juce::String s;
    // Used in failure texts. The first 11 bytes are enough to tell the messages apart by header
    // and slot, and the size shows which part of a transfer it was without printing its whole
    // content.
    for (const auto& m : messages)
        s << juce::String::toHexString (m.getRawData(), juce::jmin (11, m.getRawDataSize())) << " (" << m.getRawDataSize() << ")\n";
    return s;
}
} // namespace

// The pure facts first, then every list of every model opened against its simulated device: the
// rows in the first-row colour are exactly those the model's list has (often none), until the
// first move, tick or choice.
TEST (PresetDialogGrid, DividersAndFirstRowsStandWhereEachModelHasThem)
{
    const auto* kr58Profile = findProfile (DEVICE_TYPE_KR58);
    const auto* kr58mk2Profile = findProfile (DEVICE_TYPE_KR58MK2);
    ASSERT_TRUE (kr58Profile != nullptr && kr58mk2Profile != nullptr);
    // In the chooser the line begins 8 pixels below the top of the first row, at 16 against 8. The
    // export grid lies 33 pixels lower, its column tops at 41, and its line moves by the same
    // amount to 49.
    EXPECT_EQ (kr58Profile->chooser.divider, juce::Rectangle<int> (675, 16, 1, 622));
    EXPECT_EQ (kr58Profile->exporter.divider, juce::Rectangle<int> (676, 49, 1, 622));
    EXPECT_EQ (kr58Profile->importer.divider, juce::Rectangle<int> (480, 55, 1, 622));
    EXPECT_EQ (kr58Profile->saveAs.divider, juce::Rectangle<int> (675, 16, 1, 622));
    for (const auto& divider : { kr58mk2Profile->chooser.divider, kr58mk2Profile->exporter.divider,
                                 kr58mk2Profile->importer.divider, kr58mk2Profile->saveAs.divider })
        EXPECT_TRUE (divider.isEmpty()) << divider.toString();
    EXPECT_EQ (findProfile (DEVICE_TYPE_KR916)->importer.title, juce::Rectangle<int> (240, 145, 500, 25));
    EXPECT_TRUE (findProfile (DEVICE_TYPE_KR916)->restore.centred);

    struct Case
    {
        const DialogModel& model;
        FirstRows chooser, exporter, importer, saveAs;
    };
    const FirstRows everyThirtySecond { 0, 32, 64, 96 };
    // The lists are ascending, since they are compared directly with what firstRowsOf collects. An
    // empty entry means that no row of that dialog opens in the first-row colour.
    const Case cases[] = {
        { kr58, everyThirtySecond, everyThirtySecond, everyThirtySecond, everyThirtySecond },
        { kr58mk2, everyThirtySecond, everyThirtySecond, everyThirtySecond, everyThirtySecond },
        { kr212, { 0, 64 }, { 0, 32 }, { 0, 16, 32 }, {} },
        { kr580mk2, {}, {}, {}, {} },
        { tvb550, {}, {}, {}, {} },
        { kr916, {}, {}, { 0, 16, 32, 48 }, { 0, 36 } },
    };

    // Reads the rows back from the colour of their labels, that is from what is on screen and not
    // from the profile. The profile is compared separately at the end of each round.
    const auto firstRowsOf = [] (const PresetListPanel& list) {
        FirstRows rows;
        for (int i = 0; i < list.getRowCount(); ++i)
            if (list.getRow (i).findColour (juce::Label::textColourId) == PresetListPanel::firstRowColour)
                rows.push_back (i);
        return rows;
    };
    const auto moveOver = [] (juce::Component& c, juce::Point<int> p) { c.mouseMove (mouseAt (c, p, p)); };

    // The rows a list shows as the window adds it: a loaded machine can deliver the window's
    // own mouse move to a new list before the test looks.
    struct OpeningRows : juce::ComponentListener
    {
        // A local struct cannot use the lambdas of the function around it, so the reader is handed
        // in as a member.
        std::function<FirstRows (const PresetListPanel&)> rowsOf;
        juce::Array<juce::Component*> known;
        std::map<const juce::Component*, FirstRows> opened;

        void componentChildrenChanged (juce::Component& parent) override
        {
            // The colours are read at the moment the list is added, inside the notification.
            // Looking later could show a list that has already lost them to a mouse move. The map
            // is keyed by address, and a list created at the address of an earlier one replaces
            // its entry.
            for (auto* child : parent.getChildren())
                if (auto* list = dynamic_cast<PresetListPanel*> (child); list != nullptr && ! known.contains (child))
                    opened[child] = rowsOf (*list);
            known = parent.getChildren();
        }
        FirstRows of (const juce::Component* list) const
        {
            const auto found = opened.find (list);
            // A list that was never seen opening returns { -1 }, which equals no expected set. An
            // empty result would let the models without first rows pass although nothing had been
            // recorded.
            return found != opened.end() ? found->second : FirstRows { -1 };
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model.name);
        DialogShell s (c.model);
        ASSERT_TRUE (s.connected);
        const int last = findProfile (c.model.deviceType)->slotCount - 1;
        // The real pointer off the window, so that no move of its own reaches a list as it opens.
        // Waited for until the window has seen the pointer leave: a loaded machine delivers the
        // warp late, and a list opening under the last known position gets a move of its own.
        juce::Desktop::setMousePosition (s.top().getScreenBounds().getBottomRight() + juce::Point<int> (20, 20));
        const auto& pointer = juce::Desktop::getInstance().getMainMouseSource();
        EXPECT_TRUE (waits::until ([&] { return ! s.top().getScreenBounds().contains (pointer.getScreenPosition().roundToInt()); }));
        EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // the moves of the pointer leaving, handled
        OpeningRows opening;
        opening.rowsOf = firstRowsOf;
        // The present children are known before the listener is attached, as in the banner log, so
        // only the dialogs opened below are recorded.
        opening.known = s.top().getMagnifierComponent()->getChildren();
        s.top().getMagnifierComponent()->addComponentListener (&opening);

        // The chooser, until the pointer first moves over it.
        s.click (Widget::presetButton);
        auto* chooser = s.openPanel<PresetChooserPanel>();
        ASSERT_NE (chooser, nullptr);
        EXPECT_EQ (opening.of (chooser), c.chooser) << "chooser";
        // One move over any row takes the colour from all first rows of the chooser, not just from
        // the row under the pointer. Row 5 is a first row in none of the models.
        moveOver (*chooser, chooser->getRow (5).getBounds().getCentre());
        EXPECT_EQ (firstRowsOf (*chooser), FirstRows()) << "chooser after a move";
        s.top().closePanels();

        // The export list, each first row until its own tick is first set.
        s.click (Widget::exportButton);
        auto* exporter = s.openPanel<PresetExportPanelBase>();
        ASSERT_NE (exporter, nullptr);
        EXPECT_EQ (opening.of (exporter), c.exporter) << "export";
        clickAt (*exporter, exporter->getRow (0).getBounds().getCentre());
        // Unlike the chooser, the export list loses the colour row by row. For the KR212, { 0, 32
        // } becomes { 32 } after row 0 is ticked. A model without first rows stays empty.
        auto unticked = c.exporter;
        unticked.erase (std::remove (unticked.begin(), unticked.end(), 0), unticked.end());
        EXPECT_EQ (firstRowsOf (*exporter), unticked) << "export after ticking row 0";
        s.top().closePanels();

        // The import slot list for a file the export wrote, until the first choice.
        const auto exported = s.exportRows (s.exportFolder(), { last });
        ASSERT_EQ (exported.size(), 1);
        const auto file = exported[0];
        // Replaces the handler exportRows left behind, which answers with the folder. The import
        // needs the file itself.
        FileChoosers::setHandler ([file] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (file); });
        s.click (Widget::importButton);
        PresetImportPanelBase* importer = nullptr;
        // The import panel is looked up among the window's children, since the test did not create
        // it and has no pointer to it.
        for (auto* child : s.top().getMagnifierComponent()->getChildren())
            if (auto* panel = dynamic_cast<PresetImportPanelBase*> (child))
                importer = panel;
        ASSERT_NE (importer, nullptr);
        EXPECT_EQ (opening.of (importer), c.importer) << "import";
        clickAt (*importer, importer->getRow (last).getBounds().getCentre());
        EXPECT_EQ (firstRowsOf (*importer), FirstRows()) << "import after a choice";
        // Cancelled before going on, so that the import list is gone when the save choice opens
        // over the same window.
        testsupport::triggerClickAndWait (importer->getCancelButton());

        // The save or save-as choice has no first rows; its Save As opens the save-as list.
        s.click (Widget::saveButton);
        if (auto* choice = s.openPanel<PresetSaveSelectPanelBase>())
        {
            for (auto* item : { &choice->getSaveLabel(), &choice->getSaveAsLabel() })
                EXPECT_EQ (item->findColour (juce::Label::textColourId), PresetListPanel::rowColour) << item->getText();
            clickAt (*choice, choice->getSaveAsLabel().getBounds().getCentre());
        }
        auto* saveAs = s.openPanel<PresetSaveAsPanelBase>();
        ASSERT_NE (saveAs, nullptr);
        EXPECT_EQ (opening.of (saveAs), c.saveAs) << "save as";
        moveOver (*saveAs, saveAs->getRow (last).getBounds().getCentre());
        EXPECT_EQ (firstRowsOf (*saveAs), FirstRows()) << "save as after a move";
        s.top().closePanels();

        // The listener is declared after the shell and would be destroyed first, so it has to be
        // taken off while both still exist.
        s.top().getMagnifierComponent()->removeComponentListener (&opening);

        // The profile holds the same rows.
        const auto* profile = findProfile (c.model.deviceType);
        // The screen and the profile are compared with the same table. A mismatch above with a
        // match here points to the drawing of the list and not to its data.
        EXPECT_EQ (profile->chooser.firstRows, c.chooser);
        EXPECT_EQ (profile->exporter.firstRows, c.exporter);
        EXPECT_EQ (profile->importer.firstRows, c.importer);
        EXPECT_EQ (profile->saveAs.firstRows, c.saveAs);
    }
}

// Holds nothing itself. Each test builds a fresh DialogShell from its parameter, so no device
// state passes from one test or model to the next. The models are listed where the suite is
// instantiated, after the last test.
class PresetDialogsOnDevice : public ::testing::TestWithParam<DialogModel>
{
};

TEST_P (PresetDialogsOnDevice, ChoosingARowSelectsThatPresetOnTheDeviceAndCloses)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);

    s.click (Widget::presetButton);
    auto* chooser = s.openPanel<PresetChooserPanel>();
    ASSERT_NE (chooser, nullptr);
    const int current = s.adapter().currentIndex();
    // The target has to differ from the current preset, because a click on the current one selects
    // nothing. It is 1, or 3 when preset 1 is current.
    const int target = current == 1 ? 3 : 1;
    EXPECT_EQ (chooser->getRow (target).getText(), s.adapter().rowText (target));
    // The current row is marked by a bold font. Depending on how the font is made, this shows in
    // its style or in the name of its typeface, so either is accepted.
    EXPECT_TRUE (chooser->getRow (current).getFont().isBold() || chooser->getRow (current).getFont().getTypefaceName().containsIgnoreCase ("bold"))
        << chooser->getRow (current).getFont().getTypefaceName();

    // A click on the current preset selects nothing and leaves the chooser open.
    const auto before = s.requestCount();
    clickAt (*chooser, chooser->getRow (current).getBounds().getCentre());
    ASSERT_EQ (s.top().getOpenPanel(), chooser);
    ASSERT_TRUE (waits::postedMessagesRan() && waits::sentAndAnswered (s.shell.engine(), s.shell.ports())); // whatever the click sent has gone out
    // The count was taken before the click and the queue has been waited for, so a selection sent
    // by mistake would be in this list by now.
    for (const auto& msg : s.requestsSince (before))
        EXPECT_FALSE (isSelectMessage (m, msg, current));

    const auto rowCentre = chooser->getRow (target).getBounds().getCentre();
    clickAt (*chooser, rowCentre);
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);
    EXPECT_EQ (s.adapter().currentIndex(), target);
    // The program switches at once, but its message goes through the queue. The device's list is
    // therefore polled, while the adapter's index could be checked directly.
    ASSERT_TRUE (waits::until ([&] {
        for (const auto& msg : s.requestsSince (before))
            if (isSelectMessage (m, msg, target))
                return true;
        return false;
    })) << describe (s.requestsSince (before));

    // A release outside the card closes a chooser without choosing.
    s.click (Widget::presetButton);
    chooser = s.openPanel<PresetChooserPanel>();
    ASSERT_NE (chooser, nullptr);
    clickAt (*chooser, { 5, 700 });
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);
    EXPECT_EQ (s.adapter().currentIndex(), target);
}

TEST_P (PresetDialogsOnDevice, TheChooserSelectsOnlyWhenThePressWasOnARow)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);

    s.click (Widget::presetButton);
    auto* chooser = s.openPanel<PresetChooserPanel>();
    ASSERT_NE (chooser, nullptr);
    const int current = s.adapter().currentIndex();
    const int target = current == 1 ? 3 : 1;
    const auto onTarget = chooser->getRow (target).getBounds().getCentre();
    // The bottom edge of a row no longer belongs to it. For the KR58, row 0 is 387, 8, 140 x 18,
    // which gives the point 389, 26, and row 1 starts at y = 28.
    const auto belowFirstRow = chooser->getRow (0).getBounds().getBottomLeft().translated (2, 0);   // the gap under row 0
    ASSERT_EQ (chooser->getRow (1).getBounds().getY() > belowFirstRow.y, true) << m.name;

    struct Case
    {
        const char* what;
        juce::Point<int> press;
    };
    const auto before = s.requestCount();
    for (const auto& c : { Case { "a press in the gap between rows", belowFirstRow },
                           Case { "a press on the veil", { 5, 700 } },
                           Case { "a press on the card beside the rows", chooser->getCard().getPosition().translated (2, 2) } })
    {
        // Confirms the case itself: should a layout change put a row under one of these points,
        // the test fails here and not with a misleading result further down.
        ASSERT_EQ (hitRow (chooser->getProfile().chooser.grid, c.press), -1) << c.what;
        // Every press is released on the same valid row, so the place of the press is the only
        // thing that can stop the selection. The chooser stays open each time, and the next case
        // uses it again.
        clickAt (*chooser, c.press, onTarget);
        ASSERT_EQ (s.top().getOpenPanel(), chooser) << c.what;
        EXPECT_EQ (s.adapter().currentIndex(), current) << c.what;
    }
    ASSERT_TRUE (waits::postedMessagesRan() && waits::sentAndAnswered (s.shell.engine(), s.shell.ports())); // whatever the presses sent has gone out
    for (const auto& msg : s.requestsSince (before))
        EXPECT_FALSE (isSelectMessage (m, msg, target)) << describe ({ msg });

    // A press on one row arms the choice; the release chooses the row it lands on.
    clickAt (*chooser, chooser->getRow (current).getBounds().getCentre(), onTarget);
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);
    EXPECT_EQ (s.adapter().currentIndex(), target);
    ASSERT_TRUE (waits::until ([&] {
        for (const auto& msg : s.requestsSince (before))
            if (isSelectMessage (m, msg, target))
                return true;
        return false;
    })) << describe (s.requestsSince (before));
}

TEST_P (PresetDialogsOnDevice, SaveAsSendsTheRenamedPresetToTheChosenSlotAndShowsSuccessOnTheAcknowledgement)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);

    const int source = s.adapter().currentIndex();
    // Gives 1, or 4 when preset 1 is the source. Both differ from the source, and the row after
    // each still exists for the release on a neighbouring row below.
    const int target = source == 1 ? 4 : 1;
    CommonCode::getInstance()->openPresetSaveAsPanel();
    auto* saveAs = s.openPanel<PresetSaveAsPanelBase>();
    ASSERT_NE (saveAs, nullptr);

    // Press on one row and release on another: nothing.
    clickAt (*saveAs, saveAs->getRow (target).getBounds().getCentre(), saveAs->getRow (target + 1).getBounds().getCentre());
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);

    clickAt (*saveAs, saveAs->getRow (target).getBounds().getCentre());
    auto* dialog = dynamic_cast<PresetSavePanelBase*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getPresetIndex(), target);

    // The KR916 and the TVB-550 propose the target slot's name, the others the current preset's.
    const bool proposesTarget = m.tvb || m.deviceType == DEVICE_TYPE_KR916;
    EXPECT_EQ (dialog->getNameEditor().getText(), s.adapter().presetName (proposesTarget ? target : source));

    auto& editor = dialog->getNameEditor();
    // Sent synchronously so that the dialog has dealt with the new text before OK is pressed. A
    // dialog that corrects its field while it is edited does so in this call.
    editor.setText ("Saved Tone", juce::sendNotificationSync);
    if (m.tvb)
    {
        // The current preset uses a user impulse response, so the device is told whose it is.
        uint8_t irName[UserData::encodedIRNameSize] {};
        UserData::encodePresetIRName ("Room", irName);
        UserData::getInstance()->setCurrentPresetShortName (irName);
    }
    const auto before = s.requestCount();
    testsupport::triggerClickAndWait (dialog->getOkButton());

    ASSERT_TRUE (s.waitForBanner (savedText));
    // Only the save dialog has to be gone. Another overlay may already have taken its place, so
    // the check does not ask for an empty one.
    EXPECT_EQ (CommonCode::getInstance()->getOverlay() == nullptr
                   || dynamic_cast<PresetSavePanelBase*> (CommonCode::getInstance()->getOverlay()) == nullptr,
               true);
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);
    EXPECT_EQ (s.adapter().currentIndex(), target);
    EXPECT_EQ (s.adapter().presetName (target), "Saved Tone");

    // The exact sequence: (copy source to target,) the save messages to the target, the selection.
    std::vector<juce::MidiMessage> mine;
    // Saves to the source are collected as well, though none is expected. They get the kind 9
    // below, so a write to the wrong slot breaks the comparison instead of being filtered out
    // unnoticed.
    for (const auto& msg : s.requestsSince (before))
        if (isCopyMessage (msg, source, target) || isSaveMessage (m, msg, target) || isSelectMessage (m, msg, target)
            || isSaveMessage (m, msg, source))
            mine.push_back (msg);
    std::vector<int> kinds;
    for (const auto& msg : mine)
        kinds.push_back (isCopyMessage (msg, source, target) ? 0 : isSaveMessage (m, msg, target) ? 1 : isSelectMessage (m, msg, target) ? 2 : 9);
    // Worked out per model: the KR58 gives { 0, 1, 1, 1, 2 }, the KR212 { 0, 1, 2 }, the KR916 {
    // 1, 1, 1, 2 } and the TVB-550 { 1 }. Comparing whole lists checks the order along with the
    // numbers: the copy must come before the save, or it would overwrite the new preset with the
    // old one.
    std::vector<int> expected;
    if (m.copiesOnSaveAs)
        expected.push_back (0);
    for (int i = 0; i < m.saveMessages; ++i)
        expected.push_back (1);
    if (! m.tvb)
        expected.push_back (2);
    EXPECT_EQ (kinds, expected) << describe (s.requestsSince (before));
    if (m.tvb)
    {
        // "The impulse response of preset source is now slot target's": source first, the target second.
        const std::vector<uint8_t> irSaved { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70, 0x29, (uint8_t) source, (uint8_t) target, 0xF7 };
        // Compared byte for byte and counted, so a message with source and target exchanged, or
        // one sent twice, fails.
        int found = 0;
        for (const auto& msg : s.requestsSince (before))
            found += std::vector<uint8_t> (msg.getRawData(), msg.getRawData() + msg.getRawDataSize()) == irSaved ? 1 : 0;
        EXPECT_EQ (found, 1) << describe (s.requestsSince (before));
    }

    // The device holds exactly the bytes the program keeps for that slot.
    ASSERT_TRUE (waits::until ([&] { return s.devicePreset (target) == m.kept (target); }));
}

TEST_P (PresetDialogsOnDevice, SaveInPlaceStoresTheCurrentPresetAndShowsSuccessOnlyOnTheAcknowledgement)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const int current = s.adapter().currentIndex();

    s.click (Widget::saveButton);
    auto* select = s.openPanel<PresetSaveSelectPanelBase>();
    ASSERT_NE (select, nullptr) << (s.top().getOpenPanel() != nullptr ? s.top().getOpenPanel()->getName() : "none");

    const auto before = s.requestCount();
    s.device->dropNextReplies (0);
    clickAt (*select, select->getSaveLabel().getBounds().getCentre());
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);
    ASSERT_TRUE (s.waitForBanner (savedText));

    // Counted against the current slot, since a save in place has no other target. The banner has
    // been seen by now, so all parts have been sent.
    int saves = 0;
    for (const auto& msg : s.requestsSince (before))
        saves += isSaveMessage (m, msg, current) ? 1 : 0;
    EXPECT_EQ (saves, m.saveMessages);
}

TEST_P (PresetDialogsOnDevice, ExportWritesTheTickedPresetsOrTheAllPresetFile)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const auto folder = s.exportFolder();
    ASSERT_TRUE (folder.isDirectory());
    // The export asks for a folder (no file name to type), and writes into the folder chosen.
    int asked = 0;
    FileChoosers::setHandler ([folder, &asked] (const FileChoosers::Request& request, FileChoosers::Answer answer) {
        ++asked;
        EXPECT_TRUE (request.folder);
        EXPECT_FALSE (request.saving);
        answer (folder);
    });

    m.rename (0, "Clean Chorus");   // stored padded to the full name length

    s.click (Widget::exportButton);
    auto* exporter = s.openPanel<PresetExportPanelBase>();
    ASSERT_NE (exporter, nullptr);
    EXPECT_FALSE (exporter->getExportButton().isEnabled());

    // Press and release on one row ticks it; press on one and release on another ticks nothing.
    clickAt (*exporter, exporter->getRow (0).getBounds().getCentre());
    clickAt (*exporter, exporter->getRow (2).getBounds().getCentre());
    // Rows 0 and 2 are ticked by the clicks around this one. The press on 3 with its release on 4
    // changes neither row, and the two clicks on row 5 cancel each other out, which leaves { 0, 2
    // }.
    clickAt (*exporter, exporter->getRow (3).getBounds().getCentre(), exporter->getRow (4).getBounds().getCentre());
    clickAt (*exporter, exporter->getRow (5).getBounds().getCentre());
    clickAt (*exporter, exporter->getRow (5).getBounds().getCentre());
    EXPECT_EQ (exporter->getTicks().ticked(), juce::Array<int> ({ 0, 2 }));
    EXPECT_TRUE (exporter->getExportButton().isEnabled());
    EXPECT_FALSE (exporter->getSelectAll().getToggleState());

    testsupport::triggerClickAndWait (exporter->getExportButton());
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);

    // The progress overlay counts the two files to their end.
    auto* progress = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (progress, nullptr);
    ASSERT_TRUE (waits::until ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == 2; }));
    ASSERT_TRUE (waits::until ([&] { return progress->isFinished(); })) << progress->getCountText();
    EXPECT_EQ (progress->getCountText(), "2/2");
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // the end's hand-offs
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 2);
    // The folder is asked for once per export and not once per file.
    EXPECT_EQ (asked, 1);
    for (const auto& f : files)
    {
        EXPECT_EQ (f.getFileExtension(), juce::String (m.extension)) << f.getFileName();
        if (m.singleFileSize > 0)
        {
            EXPECT_EQ (f.getSize(), m.singleFileSize) << f.getFileName();
        }
    }
    // "<number> <name>" (the TVB-550: "<name>"), without the padding of the stored name.
    const auto expectedName = (m.tvb ? juce::String() : s.adapter().numberText (0) + " ") + "Clean Chorus" + m.extension;
    EXPECT_TRUE (folder.getChildFile (expectedName).existsAsFile()) << files[0].getFileName() << " / " << files[1].getFileName();

    // Select all: the all-preset file alone.
    for (const auto& f : files)
        f.deleteFile();
    s.click (Widget::exportButton);
    exporter = s.openPanel<PresetExportPanelBase>();
    ASSERT_NE (exporter, nullptr);
    testsupport::triggerClickAndWait (exporter->getSelectAll());
    EXPECT_TRUE (exporter->getTicks().allTicked());
    exporter->getExportButton().triggerClick();
    const auto all = folder.getChildFile (m.allFileName);
    // The file can exist before it is complete, so its size belongs to the condition. A size of 0
    // in the model table leaves existence as the only demand.
    ASSERT_TRUE (waits::until ([&] { return all.existsAsFile() && (m.allFileSize == 0 || all.getSize() == m.allFileSize); }))
        << all.getSize();
    // Selecting all replaces the single files by the all-preset file. The two earlier files were
    // deleted above, so any further file would come from this export.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // The progress counts every preset of the file once, to its end.
    auto* allProgress = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (allProgress, nullptr);
    ASSERT_TRUE (waits::until ([&] { return allProgress->isFinished(); })) << allProgress->getCountText();
    const auto total = juce::String (findProfile (m.deviceType)->slotCount);
    EXPECT_EQ (allProgress->getCountText(), total + "/" + total)
        << allProgress->getCountText();
}

TEST_P (PresetDialogsOnDevice, AnExportedPresetImportedIntoAnotherSlotEndsOnTheDeviceWithTheSameBytes)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const auto folder = s.exportFolder();
    ASSERT_TRUE (folder.isDirectory());
    const auto exported = s.exportRows (folder, { 0 });
    ASSERT_EQ (exported.size(), 1);
    const auto file = exported[0];

    const auto* panels = findModelPanels (m.deviceType);
    ASSERT_NE (panels, nullptr);
    // The panel is released from its smart pointer because it closes and deletes itself after the
    // import. JUCE's addAndMakeVisible takes no ownership. The SafePointer below turns null when
    // that happens, and the test waits for it.
    auto* panel = dynamic_cast<PresetImportPanelBase*> (panels->presetImport (file).release());
    ASSERT_NE (panel, nullptr);
    s.top().getMagnifierComponent()->addAndMakeVisible (panel);
    juce::Component::SafePointer<juce::Component> alive (panel);

    // A press between rows chooses nothing; Import without a choice does nothing.
    clickAt (*panel, { 1, 1 });
    EXPECT_EQ (panel->getChosenSlot(), -1);
    testsupport::triggerClickAndWait (panel->getImportButton());
    ASSERT_NE (alive, nullptr);

    const int slot = 5;
    // The release lands outside the rows on purpose: here the press alone makes the choice. In the
    // chooser the row of the release counts, and in the export list press and release must be on
    // the same row.
    clickAt (*panel, panel->getRow (slot).getBounds().getCentre(), { 1, 1 });
    EXPECT_EQ (panel->getChosenSlot(), slot);
    EXPECT_EQ (panel->getRow (slot).findColour (juce::Label::textColourId), PresetListPanel::highlightColour);
    clickAt (*panel, { 1, 1 });   // a miss keeps the choice the rows show
    EXPECT_EQ (panel->getChosenSlot(), slot);

    // Read before the import starts. For the KR models the bytes come from the file, so the test
    // compares what was written to disk with what arrives. The TVB-550 has no file reader in the
    // model table, and the device's own preset 0, which was exported, stands in.
    const auto original = m.tvb ? s.devicePreset (0) : m.filePreset (file);
    const int banners = s.bannerCount();
    panel->getImportButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return alive == nullptr; }));
    // The device holds the preset once the import's last step (the TVB-550's comes an
    // acknowledgement step after the device's answer, with its banner) has run.
    const auto stored = [&] {
        // The copy is taken again on each poll, because the transfer goes on while the test waits.
        // The KR models compare all bytes. The TVB-550 is compared by name, whose length count is
        // at byte 68 and whose characters start at byte 69, and its banner must have shown too.
        const auto held = s.devicePreset (slot);
        if (m.tvb)
            return ! s.bannersSince (banners).isEmpty()
                   && UserData::decodePresetName (held[68], held.data() + 69) == UserData::decodePresetName (original[68], original.data() + 69);
        return held == original;
    };
    EXPECT_TRUE (waits::until (stored)) << s.bannersSince (banners).joinIntoString ("|");
    if (m.tvb)
    {
        // The TVB-550 keeps the number and the impulse-response name of the slot it stores to.
        EXPECT_EQ (UserData::decodePresetName (s.devicePreset (slot)[68], s.devicePreset (slot).data() + 69),
                   UserData::decodePresetName (original[68], original.data() + 69));
    }
    else
        EXPECT_EQ (s.devicePreset (slot), original);
}

TEST_P (PresetDialogsOnDevice, ASaveTheDeviceNeverAcknowledgesShowsAnErrorNotSuccess)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);

    s.click (Widget::saveButton);
    auto* select = s.openPanel<PresetSaveSelectPanelBase>();
    ASSERT_NE (select, nullptr);
    // Set after the dialog has opened, so the connection is still complete at that point. The
    // number is far above what one save sends, so its resends stay unanswered as well and the
    // program gives up after the short timing.
    s.device->dropNextReplies (1000);
    const int banners = s.bannerCount();
    clickAt (*select, select->getSaveLabel().getBounds().getCentre());
    ASSERT_TRUE (s.waitForBanner (notStoredText)) << s.bannersSince (0).joinIntoString ("|");
    ASSERT_TRUE (laterStepsRan()); // then nothing more comes
    EXPECT_FALSE (s.bannersSince (banners).contains (savedText)) << s.bannersSince (banners).joinIntoString ("|");
}

namespace
{
/** One message: the dialog's banner ("not stored"), the only banner since the `banners`th;
    neither the transfer's alert nor the connection warning, nothing posted for them since bus
    entry `from`. */
void expectTheBannerAlone (DialogShell& s, size_t from, int banners)
{
    EXPECT_TRUE (openAlertWindows().empty());
    // The two notices are counted on the bus as well as on screen, since a notice that was posted
    // but not yet shown would not be among the open windows. The start is the size of the bus log
    // taken before the action.
    int failures = 0;
    const auto entries = s.shell.bus.entries();
    for (size_t i = from; i < entries.size(); ++i)
        failures += entries[i].isText && (entries[i].text == NotificationText::transferFailed || entries[i].text == NotificationText::waitDataTimeout) ? 1 : 0;
    EXPECT_EQ (failures, 0);
    // Comparing whole lists demands exactly one banner: an empty list, a second one, or one with
    // other text all fail.
    EXPECT_EQ (s.bannersSince (banners), juce::StringArray (notStoredText));
}

/** Save As, a click on the target's row, and the name typed into the save dialog; null when
    a step did not open what it should. */
PresetSavePanelBase* openSaveDialog (DialogShell& s, int target, const juce::String& name)
{
    CommonCode::getInstance()->openPresetSaveAsPanel();
    auto* saveAs = s.openPanel<PresetSaveAsPanelBase>();
    if (saveAs == nullptr)
        return nullptr;
    clickAt (*saveAs, saveAs->getRow (target).getBounds().getCentre());
    auto* dialog = dynamic_cast<PresetSavePanelBase*> (CommonCode::getInstance()->getOverlay());
    if (dialog != nullptr)
        dialog->getNameEditor().setText (name, juce::sendNotificationSync);
    return dialog;
}

UserDataBase& krState (int type)
{
    // The default branch returns the KR916 state, so the function gives a KR state for the TVB-550
    // too. Callers therefore look at tvb first. krStateOf further down returns null in that case.
    switch (type)
    {
        case DEVICE_TYPE_KR58: return PelMidiTransmissionKR58::getInstance()->getUserData();
        case DEVICE_TYPE_KR58MK2: return PelMidiTransmissionKR58MK2::getInstance()->getUserData();
        case DEVICE_TYPE_KR212: return PelMidiTransmissionKR212::getInstance()->getUserData();
        case DEVICE_TYPE_KR580MK2: return PelMidiTransmissionKR580MK2::getInstance()->getUserData();
        default: return PelMidiTransmissionKR916::getInstance()->getUserData();
    }
}

juce::String currentPresetName (const DialogModel& m)
{
    // The trailing spaces that pad a stored name are cut off, so the result can be compared with
    // what was typed.
    return m.tvb ? UserData::getInstance()->getCurrentPresetName().trimEnd() : findModelDevice (m.deviceType)->getCurrentPresetName().trimEnd();
}
} // namespace

TEST_P (PresetDialogsOnDevice, TheSaveDialogProposesAStoredNameAndReadsTheNameAsTheModelDoes)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const int source = s.adapter().currentIndex();
    const int target = source == 1 ? 4 : 1;
    const auto* profile = findProfile (m.deviceType);
    ASSERT_NE (profile, nullptr);

    // An edited (unsaved) name of the current preset is not what the dialog proposes.
    if (m.tvb)
    {
        uint8_t encoded[UserData::encodedPresetNameSize] {};
        UserData::encodePresetName ("Edited", encoded);
        UserData::getInstance()->setCurrentPresetName (encoded);
    }
    else
        krState (m.deviceType).setCurrentPresetName (reinterpret_cast<const uint8_t*> ("Edited"), 6);
    ASSERT_EQ (currentPresetName (m), "Edited");

    const bool proposesTarget = m.tvb || m.deviceType == DEVICE_TYPE_KR916;
    // The name has 21 characters, longer than either limit. Cut at 16 it is "A Name Of Twenty",
    // cut at 18 "A Name Of Twenty C".
    auto* dialog = openSaveDialog (s, target, "A Name Of Twenty Chrs");
    ASSERT_NE (dialog, nullptr);
    const auto proposed = s.adapter().presetName (proposesTarget ? target : source);
    auto& editor = dialog->getNameEditor();
    EXPECT_EQ (editor.getJustificationType().getFlags(), juce::Justification::centred);

    struct Rule
    {
        bool live;   // the field is corrected as it is edited
        int length;
    };
    // The TVB-550 gets its rule here instead of from the profile. For the KR models the profile
    // says whether the field is corrected while it is edited, and the next line fixes which models
    // do so.
    const Rule rule = m.tvb ? Rule { true, 18 } : Rule { profile->nameEditedLive, 16 };
    EXPECT_EQ (rule.live, m.deviceType == DEVICE_TYPE_KR58 || m.deviceType == DEVICE_TYPE_KR58MK2 || m.tvb) << m.name;
    if (rule.live)
    {
        EXPECT_EQ (editor.getText(), juce::String ("A Name Of Twenty Chrs").substring (0, rule.length));
        editor.setText ("", juce::sendNotificationSync);   // an emptied field comes back
        EXPECT_EQ (editor.getText(), juce::String ("A Name Of Twenty Chrs").substring (0, rule.length));
    }
    else
    {
        // Where the name is read on OK, the field keeps all 21 characters, and emptying it leaves
        // it empty. The checks in this branch show that nothing interferes before OK.
        EXPECT_EQ (editor.getText(), "A Name Of Twenty Chrs");   // read only on OK
        editor.setText (proposed, juce::sendNotificationSync);
        EXPECT_EQ (editor.getText(), proposed);
        editor.setText ("", juce::sendNotificationSync);
        EXPECT_EQ (editor.getText(), "");
    }

    dialog->getOkButton().triggerClick();
    ASSERT_TRUE (s.waitForBanner (savedText));
    // After the field was emptied, a live dialog has put its last valid name back and saves that.
    // The other dialogs save the empty text, not the proposed name.
    EXPECT_EQ (s.adapter().presetName (target), rule.live ? juce::String ("A Name Of Twenty Chrs").substring (0, rule.length) : juce::String())
        << "an emptied field saves an empty name where the name is read only on OK";
}

TEST_P (PresetDialogsOnDevice, SaveAsIntoTheCurrentSlotCopiesItOntoItselfWhereTheModelCopies)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const int current = s.adapter().currentIndex();
    // The current preset is the target here, so it must be one that can be written.
    ASSERT_LT (current, findProfile (m.deviceType)->slotCount);

    auto* dialog = openSaveDialog (s, current, "Own Slot");
    ASSERT_NE (dialog, nullptr);
    const auto before = s.requestCount();
    dialog->getOkButton().triggerClick();
    ASSERT_TRUE (s.waitForBanner (savedText));
    EXPECT_EQ (s.adapter().presetName (current), "Own Slot");

    int copies = 0, saves = 0, irNotes = 0;
    for (const auto& msg : s.requestsSince (before))
    {
        copies += isCopyMessage (msg, current, current) ? 1 : 0;
        saves += isSaveMessage (m, msg, current) ? 1 : 0;
        // Matches the 11-byte message that the Save As test compares in full, by its length and
        // its byte 7, whatever slots it names.
        irNotes += msg.isSysEx() && msg.getRawDataSize() == 11 && msg.getRawData()[7] == 0x29 ? 1 : 0;
    }
    EXPECT_EQ (copies, m.copiesOnSaveAs ? 1 : 0) << describe (s.requestsSince (before));
    EXPECT_EQ (saves, m.saveMessages);
    EXPECT_EQ (irNotes, 0);   // the TVB-550 is told of another slot only
}

TEST_P (PresetDialogsOnDevice, ASaveAsTheDeviceStopsAnsweringPutsTheProgramsCopiesBackWithOneMessage)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    const int source = s.adapter().currentIndex();
    const int target = source == 1 ? 4 : 1;
    const auto currentName = currentPresetName (m);
    const auto sourceKept = m.kept (source);

    struct Case
    {
        const char* what;
        std::function<bool (const juce::MidiMessage&)> lost;
        bool copied;   ///< the device has copied source to target before the loss
    };
    // The first case loses the first message of the sequence: the copy where the model copies,
    // otherwise the preset write. The second loses only the write. For the KR58 the device has
    // carried out the copy by then, while for the KR916 nothing has changed on the device in
    // either case.
    const std::vector<Case> cases {
        { "the first request", [&] (const juce::MidiMessage& msg) { return isCopyMessage (msg, source, target) || isSaveMessage (m, msg, target); }, false },
        { "the preset write", [&] (const juce::MidiMessage& msg) { return isSaveMessage (m, msg, target); }, m.copiesOnSaveAs },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Read anew for each case, since both run on the same shell and the first may have left
        // the target different from how it started.
        const auto targetKept = m.kept (target);
        const auto deviceTarget = s.devicePreset (target);
        const auto bus = s.shell.bus.entries().size();

        auto* dialog = openSaveDialog (s, target, "Never Stored");
        ASSERT_NE (dialog, nullptr);

        s.device->stopAnsweringRequest (c.lost);
        const auto before = s.requestCount();
        // The case before leaves its banner up for a while: this save shows one of its own.
        const int banners = s.bannerCount();
        dialog->getOkButton().triggerClick();
        ASSERT_TRUE (s.waitForBanner (notStoredText)) << s.bannersSince (banners).joinIntoString ("|");
        ASSERT_TRUE (laterStepsRan()); // then nothing more comes

        expectTheBannerAlone (s, bus, banners);

        // The program holds what the device holds: the old target (or the device's copy of the
        // source), the source current, the old name; the selection never went.
        EXPECT_EQ (s.adapter().currentIndex(), source);
        EXPECT_EQ (currentPresetName (m), currentName);
        // After a completed copy, the program must show the source's preset in the target slot,
        // because that is what the device now holds. Simply restoring the old target would leave
        // the two out of step.
        EXPECT_EQ (m.kept (target), c.copied ? sourceKept : targetKept);
        EXPECT_EQ (s.devicePreset (target), c.copied ? s.devicePreset (source) : deviceTarget);
        if (! c.copied)
        {
            EXPECT_EQ (s.devicePreset (target), m.kept (target));
        }
        EXPECT_NE (s.adapter().presetName (target), "Never Stored");
        for (const auto& msg : s.requestsSince (before))
            EXPECT_FALSE (isSelectMessage (m, msg, target)) << describe ({ msg });
        s.top().closePanels();
        EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
    }
}

TEST_P (PresetDialogsOnDevice, AFailedSaveAsKeepsThePresetTheUserChoseMeanwhile)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    const int source = s.adapter().currentIndex();
    const int target = source == 1 ? 4 : 1;
    // The three presets must differ. Source 1 gives target 4 and choice 3, source 3 gives target 1
    // and choice 6, and any other source gives target 1 and choice 3.
    const int chosen = source == 3 ? 6 : 3;

    auto* dialog = openSaveDialog (s, target, "Saved Tone");
    ASSERT_NE (dialog, nullptr);
    s.device->stopAnsweringRequest ([&] (const juce::MidiMessage& msg) { return isCopyMessage (msg, source, target) || isSaveMessage (m, msg, target); });
    testsupport::triggerClickAndWait (dialog->getOkButton());

    // While the device keeps silent the user picks another preset.
    s.click (Widget::presetButton);
    auto* chooser = s.openPanel<PresetChooserPanel>();
    ASSERT_NE (chooser, nullptr);
    clickAt (*chooser, chooser->getRow (chosen).getBounds().getCentre());
    // Asserted before the failure is waited for. The roll-back has to find the new choice in
    // place, or the check at the end would prove nothing.
    ASSERT_EQ (s.adapter().currentIndex(), chosen);

    ASSERT_TRUE (s.waitForBanner (notStoredText)) << s.bannersSince (0).joinIntoString ("|");
    ASSERT_TRUE (laterStepsRan()); // then nothing more comes
    EXPECT_EQ (s.adapter().currentIndex(), chosen);
    EXPECT_NE (s.adapter().presetName (target), "Saved Tone");
}

TEST_P (PresetDialogsOnDevice, ASaveInPlaceTheDeviceStopsAnsweringPutsTheStoredPresetBack)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    const int current = s.adapter().currentIndex();
    const auto kept = m.kept (current);
    const auto bus = s.shell.bus.entries().size();

    // An edit the save would store.
    if (m.tvb)
        UserData::getInstance()->setCurrentPresetName ([] {
            // The buffer is static because its address leaves the lambda. An ordinary local would
            // be gone before setCurrentPresetName reads it.
            static uint8_t encoded[UserData::encodedPresetNameSize] {};
            UserData::encodePresetName ("Edited", encoded);
            return encoded;
        }());
    else
        krState (m.deviceType).setCurrentPresetName (reinterpret_cast<const uint8_t*> ("Edited"), 6);
    ASSERT_EQ (currentPresetName (m), "Edited");

    s.click (Widget::saveButton);
    auto* select = s.openPanel<PresetSaveSelectPanelBase>();
    ASSERT_NE (select, nullptr);
    s.device->stopAnsweringRequest ([&] (const juce::MidiMessage& msg) { return isSaveMessage (m, msg, current); });
    const int banners = s.bannerCount();
    clickAt (*select, select->getSaveLabel().getBounds().getCentre());
    ASSERT_TRUE (s.waitForBanner (notStoredText)) << s.bannersSince (banners).joinIntoString ("|");
    ASSERT_TRUE (laterStepsRan()); // then nothing more comes

    expectTheBannerAlone (s, bus, banners);
    // The edit is kept in the current preset only. The stored copy goes back to what it was before
    // the save and equals the device's again, so the user can try once more without typing the
    // change anew.
    EXPECT_EQ (m.kept (current), kept);
    EXPECT_EQ (s.devicePreset (current), kept);
    EXPECT_EQ (currentPresetName (m), "Edited");   // the edit stays in the current preset
}

TEST_P (PresetDialogsOnDevice, AnAllPresetTransferTheDeviceStopsAnsweringClosesItsProgressWithOneMessage)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    const auto folder = s.exportFolder();
    ASSERT_TRUE (folder.isDirectory());
    FileChoosers::setHandler ([folder] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (folder); });

    // The TVB-550's export reads impulse responses from the device: one it never sends ends
    // the export without a file.
    const auto allFile = folder.getChildFile (m.allFileName);
    const auto exportAll = [&] {
        s.click (Widget::exportButton);
        auto* exporter = s.openPanel<PresetExportPanelBase>();
        ASSERT_NE (exporter, nullptr);
        testsupport::triggerClickAndWait (exporter->getSelectAll());
        testsupport::triggerClickAndWait (exporter->getExportButton());
    };
    // Looked up anew on each call. A transfer that fails closes its panel, and a pointer kept from
    // before would then be invalid while the waits go on polling it.
    const auto progress = [] { return dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay()); };
    const auto progressOpen = [&] { return progress() != nullptr && ! progress()->isFinished(); };
    if (m.tvb)
    {
        const auto before = s.requestCount();
        s.device->stopAnsweringRequest ([] (const juce::MidiMessage& msg) {
            return msg.isSysEx() && msg.getRawDataSize() > 8 && msg.getRawData()[6] == 0x70 && msg.getRawData()[7] == 0x59;
        });
        exportAll();
        const bool downloads = waits::until ([&] {
            for (const auto& msg : s.requestsSince (before))
                if (msg.isSysEx() && msg.getRawDataSize() > 8 && msg.getRawData()[7] == 0x59)
                    return true;
            return false;
        });
        EXPECT_TRUE (downloads) << "no preset of the simulated device has an impulse response to read";
        if (downloads)
        {
            // An aborted export closes its panel altogether, while a completed one leaves a
            // finished panel behind. The missing overlay together with the alert marks the
            // failure.
            ASSERT_TRUE (waits::until ([&] { return progress() == nullptr && ! openAlertWindows().empty(); }));
            ASSERT_TRUE (laterStepsRan()); // then nothing more comes
            EXPECT_EQ (openAlertWindows().size(), 1u);
            EXPECT_FALSE (allFile.existsAsFile());
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            ASSERT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
        }
        // A predicate that matches nothing makes the device answer everything again, which the
        // export below needs to write its file.
        s.device->stopAnsweringRequest ([] (const juce::MidiMessage&) { return false; });
    }

    exportAll();
    ASSERT_TRUE (waits::until ([&] { return allFile.existsAsFile() && ! progressOpen(); }));
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // a report of the export would be handed on by now
    ASSERT_TRUE (openAlertWindows().empty());
    // The finished panel of the export is removed so that the waits below see the panel of the
    // import and not this one.
    CommonCode::getInstance()->closeOverlay();

    // The import stops at a preset the device never acknowledges.
    const int banners = s.bannerCount();
    FileChoosers::setHandler ([allFile] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (allFile); });
    s.device->stopAnsweringNthRequest (3);
    s.click (Widget::importButton);
    ASSERT_TRUE (waits::until (progressOpen));
    // A finished panel would still be there. Waiting for no panel at all is what tells an aborted
    // import from a completed one.
    ASSERT_TRUE (waits::until ([&] { return progress() == nullptr; }));   // closed, not finished
    ASSERT_TRUE (laterStepsRan()); // then nothing more comes
    EXPECT_EQ (openAlertWindows().size(), 1u);
    EXPECT_FALSE (s.bannersSince (banners).joinIntoString ("|").containsIgnoreCase ("success")) << s.bannersSince (banners).joinIntoString ("|");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
}

TEST_P (PresetDialogsOnDevice, ASinglePresetImportTheDeviceNeverAcknowledgesShowsOneMessageAndNoSuccess)
{
    const auto& m = GetParam();
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    const auto folder = s.exportFolder();
    ASSERT_TRUE (folder.isDirectory());
    const auto exported = s.exportRows (folder, { 0 });
    ASSERT_EQ (exported.size(), 1);
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // a report of the export would be handed on by now
    ASSERT_TRUE (openAlertWindows().empty());

    const int slot = 5;
    // Compared again at the end: the device ignored the request and did not just withhold its
    // answer, so its slot must be unchanged.
    const auto before = s.devicePreset (slot);
    const auto* panels = findModelPanels (m.deviceType);
    ASSERT_NE (panels, nullptr);
    auto* panel = dynamic_cast<PresetImportPanelBase*> (panels->presetImport (exported[0]).release());
    ASSERT_NE (panel, nullptr);
    s.top().getMagnifierComponent()->addAndMakeVisible (panel);
    juce::Component::SafePointer<juce::Component> alive (panel);
    clickAt (*panel, panel->getRow (slot).getBounds().getCentre(), { 1, 1 });
    ASSERT_EQ (panel->getChosenSlot(), slot);

    // Set after the panel is ready and the slot chosen, so only the import itself goes unanswered.
    s.device->stopAnsweringRequest ([] (const juce::MidiMessage&) { return true; });
    const int banners = s.bannerCount();
    panel->getImportButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return alive == nullptr; }));
    ASSERT_TRUE (waits::until ([&] { return ! openAlertWindows().empty(); })) << "the failure is not shown";
    ASSERT_TRUE (laterStepsRan()); // then nothing more comes
    EXPECT_EQ (openAlertWindows().size(), 1u);
    EXPECT_FALSE (s.bannersSince (banners).joinIntoString ("|").containsIgnoreCase ("success")) << s.bannersSince (banners).joinIntoString ("|");
    s.device->stopAnsweringRequest ([] (const juce::MidiMessage&) { return false; });
    EXPECT_EQ (s.devicePreset (slot), before);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
}

namespace
{
/** A user preset whose export reads the device: one whose response the device holds and the
    program has lost (as a read-back that went unanswered leaves it); -1 when none. */
int presetWithALostResponse (const DialogModel& m)
{
    if (m.tvb)
    {
        // The TVB-550 reads the response of every preset that names one.
        for (int n = 1; n < findProfile (m.deviceType)->slotCount; ++n)
            if (UserData::getInstance()->isPresetShortNameValid (n))
                return n;
        return -1;
    }
    auto& state = krState (m.deviceType);
    for (int n = 1; n < findProfile (m.deviceType)->slotCount; ++n)
        if (state.holdsPresetIR ((uint8_t) n))
        {
            // Deleting the program's record is the point of this function, not just finding the
            // number: with the record present, the export would have no need to ask the device. A
            // second call may return another preset, as the first one no longer holds its
            // response.
            state.deletePresetIRFile ((uint8_t) n);
            return n;
        }
    return -1;
}
} // namespace

TEST_P (PresetDialogsOnDevice, AnExportAnUnplugCutsOffSaysItDidNotFinishAndWorksAgainAfterTheReplug)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const auto progress = [] { return dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay()); };

    struct Case
    {
        const char* what;
        bool all;
    };
    for (const auto& c : { Case { "one preset", false }, Case { "all presets", true } })
    {
        SCOPED_TRACE (c.what);
        const int n = presetWithALostResponse (m);
        ASSERT_GE (n, 0) << "no preset of the simulated device has a response";
        const auto folder = s.exportFolder();
        // Both cases use the same folder, and the file written after the re-plug in the first
        // would spoil the count of zero files in the second.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        FileChoosers::setHandler ([folder] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (folder); });

        const auto exportThroughTheDialog = [&] {
            s.click (Widget::exportButton);
            auto* exporter = s.openPanel<PresetExportPanelBase>();
            ASSERT_NE (exporter, nullptr);
            // The single case ticks n, the preset whose response was just made missing. The case
            // for all presets includes it anyway.
            if (c.all)
                exporter->getSelectAll().triggerClick();
            else
                clickAt (*exporter, exporter->getRow (n).getBounds().getCentre());
            EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
            testsupport::triggerClickAndWait (exporter->getExportButton());
        };

        // The device goes while the export reads what the program lacks.
        s.device->setIgnoreRequests (true);
        // Ignored requests are still counted as received. This tells the test that the export is
        // really waiting for the device before the plug is pulled. Unplugged earlier, the test
        // would show a refused export and not an interrupted one.
        const auto before = s.device->receivedCount();
        exportThroughTheDialog();
        ASSERT_TRUE (waits::until ([&] { return s.device->receivedCount() > before; })) << "the export read nothing";
        s.device->unplug();
        ASSERT_TRUE (waits::until ([&] { return ! s.adapter().isConnected(); }));

        // One clean end: said, no progress left over the editor, no file.
        ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); })) << "the export never ends";
        ASSERT_TRUE (laterStepsRan()); // then nothing more comes
        const auto texts = openAlertTexts();
        ASSERT_EQ (texts.size(), 1) << texts.joinIntoString ("\n");
        EXPECT_TRUE (texts[0].contains ("Preset export: the device stopped answering, so it did not finish.")) << texts[0];
        EXPECT_TRUE (progress() == nullptr || progress()->isFinished());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));

        // Plugged in again and read out, the same export writes its file.
        s.device->setIgnoreRequests (false);
        // Counted before plugging in, because the log already holds the first connection. Only a
        // higher count shows the new one.
        const int connections = s.shell.countConnectionState (1);
        s.device->plug();
        ASSERT_TRUE (waits::until ([&] { return s.shell.countConnectionState (1) > connections; }));
        ASSERT_TRUE (waits::sentAndAnswered (s.shell.engine(), s.shell.ports())); // the read-out's last replies handed over
        // Called for its effect: the read-out after the re-plug may have brought the response
        // back, and the export should have to read from the device again. The export still ticks
        // the row n from above.
        presetWithALostResponse (m);

        exportThroughTheDialog();
        const auto expected = c.all ? folder.getChildFile (m.allFileName) : juce::File();
        ASSERT_TRUE (waits::until ([&] {
            return c.all ? expected.existsAsFile() : folder.getNumberOfChildFiles (juce::File::findFiles) == 1;
        })) << "nothing written after the re-plug";
        ASSERT_TRUE (waits::until ([&] { return progress() == nullptr || progress()->isFinished(); }));
        ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // a report of the export would be handed on by now
        EXPECT_TRUE (openAlertWindows().empty()) << openAlertTexts().joinIntoString ("\n");
        CommonCode::getInstance()->closeOverlay();
        EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
    }
}

TEST_P (PresetDialogsOnDevice, NothingIsSavedOrImportedWithoutADevice)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    juce::TemporaryFile presetFile;
    // The file has the size of a single preset for its model and at least 16 bytes, which is what
    // the TVB-550 gets from its size of 0. Both temporary vectors live until the call ends, so the
    // pointer stays valid.
    presetFile.getFile().replaceWithData (std::vector<char> ((size_t) juce::jmax<juce::int64> (16, m.singleFileSize)).data(),
                                          (size_t) juce::jmax<juce::int64> (16, m.singleFileSize));

    const auto* panels = findModelPanels (m.deviceType);
    auto* panel = dynamic_cast<PresetImportPanelBase*> (panels->presetImport (presetFile.getFile()).release());
    ASSERT_NE (panel, nullptr);
    s.top().getMagnifierComponent()->addAndMakeVisible (panel);
    juce::Component::SafePointer<juce::Component> alive (panel);
    clickAt (*panel, panel->getRow (3).getBounds().getCentre());

    CommonCode::getInstance()->openPresetSaveAsPanel();
    auto* saveAs = s.openPanel<PresetSaveAsPanelBase>();
    ASSERT_NE (saveAs, nullptr);
    clickAt (*saveAs, saveAs->getRow (3).getBounds().getCentre());
    auto* dialog = dynamic_cast<PresetSavePanelBase*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (dialog, nullptr);

    const auto slot3 = s.adapter().presetName (3);
    const int current = s.adapter().currentIndex();
    s.device->unplug();

    // The import chooser closes by itself when the device goes.
    ASSERT_TRUE (waits::until ([&] { return alive == nullptr; }));
    ASSERT_TRUE (waits::until ([&] { return ! s.adapter().isConnected(); }));

    // The overlay is looked up again, since the unplug may have closed the dialog and left the
    // earlier pointer invalid. If it is still open, its OK must not lead to a success banner. If
    // it is gone, the checks after the block still hold.
    dialog = dynamic_cast<PresetSavePanelBase*> (CommonCode::getInstance()->getOverlay());
    if (dialog != nullptr)
    {
        dialog->getNameEditor().setText ("Never", juce::sendNotificationSync);
        const int banners = s.bannerCount();
        testsupport::triggerClickAndWait (dialog->getOkButton());
        EXPECT_FALSE (s.bannersSince (banners).contains (savedText));
    }
    EXPECT_EQ (s.adapter().presetName (3), slot3);
    EXPECT_EQ (s.adapter().currentIndex(), current);
}

TEST_P (PresetDialogsOnDevice, ExportedNamesStayInsideTheFolderAndTwoPresetsOfOneNameKeepTheirOwnFiles)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    // The names go straight into the program's copies, so they hold signs that matter in a path.
    // The KR name climbs to the parent folder and contains separators and a colon. The TVB-550
    // name has the colon alone. Presets 0 and 1 get the same name, so one file could overwrite the
    // other.
    const juce::String name = m.tvb ? "Lead: A" : "../Lead: A/B";
    m.rename (0, name);
    m.rename (1, name);

    const auto folder = s.exportFolder();
    ASSERT_TRUE (folder.isDirectory());
    const auto files = s.exportRows (folder, { 0, 1 });
    ASSERT_EQ (files.size(), 2);
    EXPECT_NE (files[0].getFileName(), files[1].getFileName());
    for (const auto& f : files)
    {
        EXPECT_TRUE (f.isAChildOf (folder)) << f.getFullPathName();
        EXPECT_FALSE (f.getFileName().containsAnyOf ("/\\:")) << f.getFileName();
        EXPECT_FALSE (f.getFileName().startsWith (".")) << f.getFileName();
    }
    // Looks one level up for a file with the model's extension, where a name beginning with "../"
    // would have put it.
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*" + juce::String (m.extension)).size(), 0);
}

TEST_P (PresetDialogsOnDevice, ExportAndImportPanelsCloseWhenTheDeviceGoes)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);

    s.click (Widget::exportButton);
    ASSERT_NE (s.openPanel<PresetExportPanelBase>(), nullptr);

    juce::TemporaryFile file;
    // The file behind this path was never written. The panel is made from the path alone, and its
    // content would matter only on import.
    auto* panel = findModelPanels (m.deviceType)->presetImport (file.getFile()).release();
    s.top().getMagnifierComponent()->addAndMakeVisible (panel);
    juce::Component::SafePointer<juce::Component> importer (panel);

    s.device->unplug();
    ASSERT_TRUE (waits::until ([&] { return importer == nullptr && s.top().getOpenPanel() == nullptr; }));

    // The adapter refuses an import with no device before anything local changes.
    const auto name = s.adapter().presetName (3);
    // The adapter is called directly, as the dialogs that would lead here have closed. The name of
    // slot 3 is compared afterwards to show that the refused import left the program's copy alone.
    EXPECT_FALSE (s.adapter().importOne (3, file.getFile()));
    EXPECT_EQ (s.adapter().presetName (3), name);
}

TEST_P (PresetDialogsOnDevice, SaveAsToASlotThatIsNoUserSlotIsRefusedBeforeAnythingChanges)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    const auto* profile = findProfile (m.deviceType);
    ASSERT_NE (profile, nullptr);

    const int current = s.adapter().currentIndex();
    const auto currentName = s.adapter().presetName (current);
    const auto before = s.requestCount();
    bool called = false;
    // One below the first slot, the first index past the slots, the first past the presets, and a
    // value far outside. When a model has as many slots as presets, the two in the middle are the
    // same. The name is read only for indexes that are a preset.
    for (int slot : { -1, profile->slotCount, profile->presetCount, 200 })
    {
        const auto kept = slot >= 0 && slot < profile->presetCount ? s.adapter().presetName (slot) : juce::String();
        EXPECT_FALSE (s.adapter().saveAs (slot, "Nowhere", [&] (bool) { called = true; })) << slot;
        if (slot >= 0 && slot < profile->presetCount)
        {
            EXPECT_EQ (s.adapter().presetName (slot), kept);
        }
    }
    ASSERT_TRUE (waits::postedMessagesRan() && waits::sentAndAnswered (s.shell.engine(), s.shell.ports())); // a refused save would call back by now
    EXPECT_FALSE (called);
    EXPECT_EQ (s.adapter().currentIndex(), current);
    EXPECT_EQ (s.adapter().presetName (current), currentName);
    // The message's own slot byte is passed as the expected slot, byte 8 for the TVB-550 and byte
    // 6 for the others. The check thereby matches a save to any slot, not just to the ones tried.
    for (const auto& msg : s.requestsSince (before))
        EXPECT_FALSE (isSaveMessage (m, msg, msg.getRawDataSize() > 8 ? msg.getRawData()[m.tvb ? 8 : 6] : 0)) << describe ({ msg });
}

TEST_P (PresetDialogsOnDevice, AnExportThatCannotWriteSaysSoAndLeavesNoProgressOpen)
{
    const auto& m = GetParam();
    if (m.tvb)
        GTEST_SKIP() << "the TVB-550's export reports its own write failures";

    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    // The chosen place lies in a "folder" that is a file: nothing can be written there.
    const auto blocker = s.exportFolder().getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    FileChoosers::setHandler ([blocker] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (blocker.getChildFile ("x")); });

    const auto alertShown = [] { return ! openAlertWindows().empty(); };

    // One shell serves both ways of exporting. The alert of the first round is closed at its end,
    // or the second round would take it for its own.
    for (bool all : { false, true })
    {
        s.click (Widget::exportButton);
        auto* exporter = s.openPanel<PresetExportPanelBase>();
        ASSERT_NE (exporter, nullptr);
        if (all)
        {
            testsupport::triggerClickAndWait (exporter->getSelectAll());
        }
        else
            clickAt (*exporter, exporter->getRow (1).getBounds().getCentre());
        exporter->getExportButton().triggerClick();

        EXPECT_TRUE (waits::until (alertShown)) << (all ? "all" : "one");
        EXPECT_EQ (dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay()), nullptr);
        // The obstacle must still be a file: the export may not delete it to make room for a
        // folder.
        EXPECT_TRUE (blocker.existsAsFile());
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
    }
}

TEST_P (PresetDialogsOnDevice, TheDevicesFactoryRestoreShowsItsProgressUntilTheDeviceReportsTheEnd)
{
    const auto& m = GetParam();
    if (m.tvb)
        GTEST_SKIP() << "the TVB-550 has no factory-restore overlay";

    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    s.click (Widget::presetButton);
    ASSERT_NE (s.top().getOpenPanel(), nullptr);

    // F0 43 58 70 7E 02 7B 03 b8 b9 ... F7: b9 0 starts, 1 ends.
    s.device->sendUnsolicited (sim::KrFamilyProfile::notification (0x7B, 0x03, { 0, 0, 0, 0, 0, 0 }));
    PresetRestorePanelBase* restore = nullptr;
    ASSERT_TRUE (waits::until ([&] {
        // The panel opens when the device's message arrives, not through a click, so the overlay
        // is looked up on every poll and kept once it has the right type.
        restore = dynamic_cast<PresetRestorePanelBase*> (CommonCode::getInstance()->getOverlay());
        return restore != nullptr;
    }));
    EXPECT_EQ (s.top().getOpenPanel(), nullptr);   // the toolbar's panel closed first
    EXPECT_FALSE (restore->isFinished());
    const auto started = restore->getText();
    EXPECT_TRUE (waits::until ([&] { return restore->getText() != started; }));   // the dots move
    EXPECT_TRUE (restore->getText().startsWith ("Restore All Presets to Factory Default"));

    // The same notification with its second byte changed from 0 to 1. The panel turns to its
    // finished text on this message, not after a time.
    s.device->sendUnsolicited (sim::KrFamilyProfile::notification (0x7B, 0x03, { 0, 1, 0, 0, 0, 0 }));
    ASSERT_TRUE (waits::until ([&] { return restore->isFinished(); }));
    EXPECT_EQ (restore->getText(), "Presets restore has been completed. Please restart the device.");
}

namespace
{
/** The KR-family device-state object of a dialog model (null for the TVB-550). */
UserDataBase* krStateOf (const DialogModel& m)
{
    switch (m.deviceType)
    {
        case DEVICE_TYPE_KR58: return &PelMidiTransmissionKR58::getInstance()->getUserData();
        case DEVICE_TYPE_KR58MK2: return &PelMidiTransmissionKR58MK2::getInstance()->getUserData();
        case DEVICE_TYPE_KR212: return &PelMidiTransmissionKR212::getInstance()->getUserData();
        case DEVICE_TYPE_KR580MK2: return &PelMidiTransmissionKR580MK2::getInstance()->getUserData();
        case DEVICE_TYPE_KR916: return &PelMidiTransmissionKR916::getInstance()->getUserData();
        default: return nullptr;
    }
}
} // namespace

TEST_P (PresetDialogsOnDevice, ExportReadsAResponseTheProgramLacksFromTheDeviceFirst)
{
    const auto& m = GetParam();
    if (m.tvb)
        GTEST_SKIP() << "the TVB-550's export reads every response from the device";
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    auto& state = *krStateOf (m);
    // The responses are downloaded in the background after the connection. Until the queue is
    // empty, the program may lack one simply because it has not arrived, and the search below
    // would be unreliable.
    const auto queueEmpty = [&s] { return s.shell.engine().getQueueLength() == 0; };
    ASSERT_TRUE (waits::until (queueEmpty)) << "the read-out's downloads";

    // A preset whose response the device holds and the program has lost, as an import whose
    // read-back went unanswered leaves it.
    int n = -1;
    for (int i = 4; i < 16 && n < 0; ++i)
        if (state.holdsPresetIR ((uint8_t) i))
            n = i;
    ASSERT_GE (n, 0);
    IREntry deviceEntry;
    {
        auto lock = s.device->lockState();
        // Copied under the device's lock and kept for the rest of the test, as the reference that
        // both exported files are compared with.
        std::memcpy (deviceEntry.bytes, s.krProfile->irEntries[(size_t) n].data(), IREntry::size);
    }
    ASSERT_TRUE (deviceEntry.hasResponse());
    const auto expectDevicesResponse = [&] (const PresetFileRecord& record) {
        EXPECT_TRUE (record.getEntry().hasResponse()) << "an empty response block";
        EXPECT_EQ (record.getEntry().getName(), deviceEntry.getName());
        std::vector<float> samples (2048);
        record.getSamples (samples.data());
        // The device makes a slot's samples when they are first asked for.
        auto lock = s.device->lockState();
        const auto held = s.krProfile->irSamples.find (n);
        // Having no samples for this slot means that the device was never asked. A file with
        // plausible samples could then only have come from the program, which is not what this
        // test is about.
        ASSERT_NE (held, s.krProfile->irSamples.end()) << "the device was never asked for them";
        EXPECT_EQ (samples, held->second);
    };

    // The preset ticked alone: its file carries the device's response.
    state.deletePresetIRFile ((uint8_t) n);
    const auto folder = s.exportFolder();
    const auto files = s.exportRows (folder, { n });
    ASSERT_EQ (files.size(), 1);
    const auto record = state.readPresetFile (files[0]);
    ASSERT_NE (record, nullptr);
    expectDevicesResponse (*record);

    // Every preset: the all-preset file.
    ASSERT_TRUE (waits::until (queueEmpty));
    // The first export has read the response and the program may hold it again, so the record is
    // deleted a second time to make the all-preset export ask the device too.
    state.deletePresetIRFile ((uint8_t) n);
    files[0].deleteFile();
    FileChoosers::setHandler ([folder] (const FileChoosers::Request&, FileChoosers::Answer answer) { answer (folder); });
    s.click (Widget::exportButton);
    auto* exporter = s.openPanel<PresetExportPanelBase>();
    ASSERT_NE (exporter, nullptr);
    testsupport::triggerClickAndWait (exporter->getSelectAll());
    exporter->getExportButton().triggerClick();
    const auto all = folder.getChildFile (m.allFileName);
    ASSERT_TRUE (waits::until ([&] { return all.existsAsFile() && all.getSize() == m.allFileSize; })) << all.getSize();
    juce::MemoryBlock image;
    ASSERT_TRUE (all.loadFileAsData (image));
    const auto size = (size_t) presetfiles::recordSize (state.getModel());
    // The all-preset file is a row of equal records in preset order, so record n starts at n times
    // the record size. With the KR58's 9902 bytes per preset, preset 4 starts at byte 39608.
    expectDevicesResponse (PresetFileRecord (state.getModel(), static_cast<const uint8_t*> (image.getData()) + (size_t) n * size));
    ASSERT_TRUE (waits::until (noProgressRunning));
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // a warning would be handed on by now
    EXPECT_TRUE (openAlertWindows().empty()) << "no warning";
}

namespace
{
/** A preset from 4 on, not other, whose response the program holds; -1 when none. */
int presetHoldingItsResponse (UserDataBase& state, int other)
{
    // Passing -1 for other excludes nothing, as no index in the loop is negative. A second call
    // with the first result gives a different preset, which is how the Save As test gets its
    // source and target.
    for (int n = 4; n < 16; ++n)
        if (n != other && state.holdsPresetIR ((uint8_t) n))
            return n;
    return -1;
}
} // namespace

TEST_P (PresetDialogsOnDevice, AnExportWhoseDeviceWentWritesItsFileOrSaysWhyNot)
{
    const auto& m = GetParam();

    // The preset ticked on the export page, and what the user is told once the device has gone
    // while the folder was being chosen (nothing: the file is written).
    struct Case
    {
        const char* what;
        bool programLacksTheResponse;
        const char* told;
    };
    const Case cases[] = {
        { "a preset whose response the program holds", false, "" },
        { "a preset whose response the program lacks", true,
          "File Error. Not exported: the impulse response of these presets could not be read from the device:\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The TVB-550 reads every response from the device.
        if (m.tvb && c.programLacksTheResponse)
            continue;
        DialogShell s (m);
        ASSERT_TRUE (s.connected);
        int preset = 1;
        juce::String told = c.told;
        // For a KR model the preset is one that holds its response, which the second case then
        // deletes. The number of the preset is appended to the expected text, because the message
        // lists the presets that were left out.
        if (auto* state = krStateOf (m))
        {
            ASSERT_TRUE (waits::until ([&s] { return s.shell.engine().getQueueLength() == 0; })) << "the read-out's downloads";
            preset = presetHoldingItsResponse (*state, -1);
            ASSERT_GE (preset, 0);
            if (c.programLacksTheResponse)
            {
                // As an import whose read-back went unanswered leaves it.
                state->deletePresetIRFile ((uint8_t) preset);
                told += state->getPresetNumberText (preset);
            }
        }
        else
        {
            // The TVB-550 reads from the device in any case, so even its first case cannot write a
            // file. The expected text from the table is replaced by the one for an interrupted
            // export.
            told = "Transfer Failed. Preset export: the device stopped answering, so it did not finish.";
        }

        // The device goes while the user picks the folder.
        const auto folder = s.exportFolder();
        FileChoosers::Answer pending;
        // The answer is stored instead of given, which keeps the file chooser open for as long as
        // the test needs. It is called after the unplug, when the export page that asked has
        // already closed.
        FileChoosers::setHandler ([&] (const FileChoosers::Request&, FileChoosers::Answer answer) { pending = std::move (answer); });
        s.click (Widget::exportButton);
        auto* exporter = s.openPanel<PresetExportPanelBase>();
        ASSERT_NE (exporter, nullptr);
        clickAt (*exporter, exporter->getRow (preset).getBounds().getCentre());
        exporter->getExportButton().triggerClick();
        ASSERT_TRUE (waits::until ([&] { return pending != nullptr; }));
        s.device->unplug();
        ASSERT_TRUE (waits::until ([&] { return ! s.adapter().isConnected(); }));
        EXPECT_EQ (s.top().getOpenPanel(), nullptr) << "the page closed as the device went";
        pending (folder);

        if (told.isEmpty())
        {
            EXPECT_TRUE (waits::until ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == 1; }));
            EXPECT_TRUE (waits::until (noProgressRunning));
            EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // a warning would be handed on by now
            EXPECT_EQ (openAlertTexts(), juce::StringArray()) << "written without a word";
        }
        else
        {
            // Where no file is expected, the message has to match exactly and be the only one. The
            // wait for later steps in between gives a second one the time to appear.
            EXPECT_TRUE (waits::until ([] { return ! openAlertTexts().isEmpty(); }));
            ASSERT_TRUE (laterStepsRan()); // then nothing more comes
            EXPECT_EQ (openAlertTexts(), juce::StringArray (told)) << openAlertTexts().joinIntoString ("|");
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
        }
        // No progress left counting: it ends with its OK, or is closed with the message.
        EXPECT_TRUE (waits::until ([] {
            auto* progress = dynamic_cast<PelPresetProgressPanel*> (CommonCode::getInstance()->getOverlay());
            return progress == nullptr || progress->isFinished();
        }));
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        FileChoosers::setHandler ({});
        EXPECT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
    }
}

TEST_P (PresetDialogsOnDevice, ASaveAsPutBackAsTheDevicesCopyGivesTheTargetNoRecordOfAnotherResponse)
{
    const auto& m = GetParam();
    if (m.tvb)
        GTEST_SKIP() << "the TVB-550 keeps no impulse-response records";
    DialogShell s (m, sim::shortGiveUpTiming());
    ASSERT_TRUE (s.connected);
    ASSERT_TRUE (waits::until ([&s] { return s.shell.engine().getQueueLength() == 0; })) << "the read-out's downloads";
    auto& state = *krStateOf (m);

    // The user turns to a preset holding a response of its own, to save it as another.
    const int source = presetHoldingItsResponse (state, -1);
    const int target = presetHoldingItsResponse (state, source);
    ASSERT_GE (source, 0);
    ASSERT_GE (target, 0);
    s.click (Widget::presetButton);
    auto* chooser = s.openPanel<PresetChooserPanel>();
    ASSERT_NE (chooser, nullptr);
    clickAt (*chooser, chooser->getRow (source).getBounds().getCentre());
    ASSERT_EQ (s.adapter().currentIndex(), source);
    // Choosing a preset starts requests of its own. The source must be settled and hold its
    // response before its entry is changed below.
    ASSERT_TRUE (waits::until ([&] { return s.shell.engine().getQueueLength() == 0 && state.holdsPresetIR ((uint8_t) source); }));
    const auto targetEntry = state.getPresetIREntryCopy ((uint8_t) target);
    const auto targetRecord = state.readPresetIRFile ((uint8_t) target);

    // The source's entry names a response its record does not hold, as an import into it
    // still waiting for the device leaves it.
    state.setPresetIRName ((uint8_t) source, "Waiting Cab");
    ASSERT_FALSE (state.holdsPresetIR ((uint8_t) source));
    // Taken after the renaming, because this is the entry the device's copy is expected to give
    // the target: the name of a response without the samples belonging to it.
    const auto sourceEntry = state.getPresetIREntryCopy ((uint8_t) source);

    // The device copies the source and never stores the preset write.
    auto* dialog = openSaveDialog (s, target, "Never Stored");
    ASSERT_NE (dialog, nullptr);
    s.device->stopAnsweringRequest ([&] (const juce::MidiMessage& msg) { return isSaveMessage (m, msg, target); });
    dialog->getOkButton().triggerClick();
    ASSERT_TRUE (s.waitForBanner (notStoredText)) << s.bannersSince (0).joinIntoString ("|");
    ASSERT_TRUE (waits::postedMessagesRan() && waits::handOversRan()); // the failure's hand-offs

    const auto record = state.readPresetIRFile ((uint8_t) target);
    if (m.copiesOnSaveAs)
    {
        // The copy's entry, with no record: its response is read from the device when needed.
        EXPECT_TRUE (state.getPresetIREntryCopy ((uint8_t) target) == sourceEntry);
        // An empty record is the correct state after the copy. Keeping the target's old record
        // would pair the copied name with samples of another response, and a later export would
        // write them out. The next check shows that the program knows the response is missing.
        EXPECT_TRUE (record == IRFileRecord {}) << "a record of " << record.getEntry().getName();
        EXPECT_EQ (state.presetsWithoutTheirResponse ({ target }), juce::Array<int> ({ target }));
    }
    else
    {
        // Without a copy, nothing happened to the target on the device, so its entry and its
        // record must both be what they were before.
        EXPECT_TRUE (state.getPresetIREntryCopy ((uint8_t) target) == targetEntry);
        EXPECT_TRUE (record == targetRecord);
    }
    s.device->answerEverything();
}

// The name of the model becomes the end of each test's name. googletest takes letters, digits and
// underscores there and needs the names to be distinct, which the name field of a new model has to
// respect.
INSTANTIATE_TEST_SUITE_P (AllModels, PresetDialogsOnDevice, ::testing::Values (kr58, kr58mk2, kr212, kr580mk2, kr916, tvb550),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (PresetRestore, DotsCountAndTheFinishedTextAllowsDismissal)
{
    ShellHarness shell;
    shell.open();
    // The device type decides which restore panel is created. It is set by hand because no
    // simulated device is connected here.
    ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_KR58);
    CommonCode::getInstance()->showRestorePanel();
    auto* restore = dynamic_cast<PelRestorePanelKR58*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (restore, nullptr);

    const juce::String text = "Restore All Presets to Factory Default";
    EXPECT_EQ (restore->getText(), text);
    // The callback is called directly, so the test does not depend on the timer. The dots run from
    // one to three and start over at one. The plain text without dots is seen only before the
    // first tick.
    for (const auto* dots : { ".", "..", "...", "." })
    {
        restore->timerCallback();
        EXPECT_EQ (restore->getText(), text + dots);
    }

    clickAt (*restore, { 10, 10 });   // not yet finished: stays
    ASSERT_EQ (CommonCode::getInstance()->getOverlay(), restore);

    CommonCode::getInstance()->finishRestorePanel();
    EXPECT_TRUE (restore->isFinished());
    EXPECT_EQ (restore->getText(), "Presets restore has been completed. Please restart the device.");
    // A tick that arrives after the end must not add dots to the finished text.
    restore->timerCallback();
    EXPECT_EQ (restore->getText(), "Presets restore has been completed. Please restart the device.");

    clickAt (*restore, { 10, 10 });
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
}

//==============================================================================
// A sheet per model of every preset dialog over the connected window, for a look by eye.

#include "support/ui/SnapshotSheet.h"

// A suite of its own over the same models, so the pictures can be run or left out apart from the
// checks above.
class PresetDialogsScreenshot : public ::testing::TestWithParam<DialogModel>
{
};

TEST_P (PresetDialogsScreenshot, EveryDialogOverTheConnectedWindow)
{
    const auto& m = GetParam();
    DialogShell s (m);
    ASSERT_TRUE (s.connected);
    auto* common = CommonCode::getInstance();
    auto& view = *s.top().getMagnifierComponent();
    std::vector<testsupport::SheetCell> cells;
    // Waits until everything posted has been handled before taking the picture, or a panel just
    // opened might be missing from it. The view is drawn at 0.7 of its size to keep the sheet
    // small.
    const auto shoot = [&] (const juce::String& caption) {
        EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());
        cells.push_back ({ caption, view.createComponentSnapshot (view.getLocalBounds(), true, 0.7f) });
    };

    s.click (Widget::presetButton);
    if (auto* chooser = s.openPanel<PresetChooserPanel>())
        chooser->mouseMove (mouseAt (*chooser, chooser->getRow (3).getBounds().getCentre(), {}));
    shoot ("chooser (row 3 under the mouse)");
    s.top().closePanels();

    s.click (Widget::exportButton);
    if (auto* exporter = s.openPanel<PresetExportPanelBase>())
    {
        clickAt (*exporter, exporter->getRow (0).getBounds().getCentre());
        clickAt (*exporter, exporter->getRow (4).getBounds().getCentre());
    }
    shoot ("export (two ticked)");
    s.top().closePanels();

    CommonCode::getInstance()->openPresetSaveAsPanel();
    shoot ("save as");
    if (auto* saveAs = s.openPanel<PresetSaveAsPanelBase>())
        clickAt (*saveAs, saveAs->getRow (1).getBounds().getCentre());
    shoot ("save dialog over save as");
    common->closeOverlay();
    s.top().closePanels();

    s.click (Widget::saveButton);
    shoot ("save or save as");
    s.top().closePanels();

    juce::TemporaryFile file;
    auto* panel = findModelPanels (m.deviceType)->presetImport (file.getFile()).release();
    view.addAndMakeVisible (panel);
    if (auto* importer = dynamic_cast<PresetImportPanelBase*> (panel))
        clickAt (*importer, importer->getRow (2).getBounds().getCentre());
    shoot ("import slot chooser (slot 2 chosen)");
    // This panel was made by the test and is not closed by anything here, so it is deleted by
    // hand. The JUCE component takes itself out of its parent as it is destroyed.
    delete panel;

    if (findProfile (m.deviceType)->hasRestore())
    {
        common->showRestorePanel();
        // One tick by hand puts a dot behind the text, so the picture shows the panel while it is
        // running.
        if (auto* restore = dynamic_cast<PresetRestorePanelBase*> (common->getOverlay()))
            restore->timerCallback();
        shoot ("factory restore");
        common->finishRestorePanel();
        shoot ("factory restore finished");
        common->closeOverlay();
    }

    common->showHints (HINT_SAVED_PRESET);
    shoot ("saved banner");
    common->showHints (MAROVISTA_PRESET_NOT_STORED);
    shoot ("not stored banner");

    const auto sheet = testsupport::writeSnapshotSheet (juce::String ("Preset dialogs, ") + m.name,
                                                        juce::String ("presets-") + m.name + ".png", cells);
    EXPECT_TRUE (sheet.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (AllModels, PresetDialogsScreenshot, ::testing::Values (kr58, kr58mk2, kr212, kr580mk2, kr916, tvb550),
                          [] (const auto& info) { return std::string (info.param.name); });
