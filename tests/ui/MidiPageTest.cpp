// The MIDI assignment pages of every model against the simulated devices: the rows read
// the device's table, the first design edits and sends it (exact bytes), the second only
// shows it.

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "support/ui/BuiltInFonts.h"
#include "DrumLoopMidiSupport.h"
#include "panels/midi/PelMidiSettingPanelKR212.h"
#include "panels/midi/PelMidiSettingPanelKR58.h"
#include "panels/midi/PelMidiSettingPanelKR580MK2.h"
#include "panels/midi/PelMidiSettingPanelKR58MK2.h"
#include "panels/midi/PelMidiSettingPanelKR916.h"
#include "transport/NotificationId.h"

using dlmtest::Device;

namespace
{
// One model and what its page must show. The two sizes are separate because they can differ:
// KR58MK2 has a table of 89 bytes but 86 rows, so its last three entries have no row and yet must
// be in the message that Apply sends.
struct MidiCase
{
    const char* name;
    sim::KrModelCase (*kr)();
    int tableSize;
    int rows;
};

// Offset between an entry's index and the controller number the simulated device holds for it:
// entry 10 holds 15. Being non-zero, it lets a test tell a row that read the device from one that
// just shows its own index.
constexpr int shift = 5;

// Opens the page through the call that belongs to the connected model and returns the page then
// shown. The model is read from ModelerConfig, so a device has to be connected first. Each call
// gives the page on show at that moment; a pointer kept from before a close must not be used
// again.
MidiAssignPage* openPage()
{
    auto* common = CommonCode::getInstance();
    const int type = ModelerConfig::getInstance()->getDeviceType();
    if (type == DEVICE_TYPE_KR58 || type == DEVICE_TYPE_KR58MK2)
        common->showMidiSettingPanelKR58();
    else
        common->showMidiSettingPanel();
    return dlmtest::shownMidiPage();
}

// The exact message expected for a table: six leading bytes, the table as it stands, then 0xF7.
// Entry n is therefore byte 6 + n and the whole is 7 bytes longer than the table, 93 bytes for the
// 86 entries of KR58. Nothing is clamped here, so callers pass values below 0x80.
std::vector<uint8_t> midiMessage (const std::vector<uint8_t>& table)
{
    std::vector<uint8_t> m { 0xF0, 0x43, 0x58, 0x70, 0x0F, 0x01 };
    m.insert (m.end(), table.begin(), table.end());
    m.push_back (0xF7);
    return m;
}

// The table the simulated device starts with: 5, 6, 7 and so on, 5 to 90 for 86 entries. The
// remainder keeps values within 0-127, though it would first wrap at entry 123, beyond the sizes
// used here.
std::vector<uint8_t> shiftedTable (int size)
{
    std::vector<uint8_t> t ((size_t) size);
    for (int i = 0; i < size; ++i)
        t[(size_t) i] = (uint8_t) ((i + shift) % 128);
    return t;
}

// Starts each test with a connected device of the model under test and its page already open. The
// tests then click on the page and compare three things: what the page shows, what the program has
// stored, and what the device received.
class EditableMidiPage : public ::testing::TestWithParam<MidiCase>
{
protected:
    void SetUp() override
    {
        // The order matters: openPage picks its call by the connected model, and the page shows
        // the table read from the device. The record is cleared last, so that the tests count just
        // what their own clicks send.
        device = std::make_unique<Device> (GetParam().kr(), dlmtest::DeviceBlocks { {}, {}, shift });
        ASSERT_TRUE (device->connected);
        page = openPage();
        ASSERT_NE (page, nullptr);
        device->clear();
    }

    void TearDown() override { device.reset(); }

    // True while any overlay is up, so it says that the page was closed but not which page is
    // showing.
    bool pageOpen() const { return CommonCode::getInstance()->getOverlay() != nullptr; }

    // Clicks the middle of a row's new-CC label. The label's bounds are relative to its row, so
    // they are moved by the row's position, 230 pixels down for row 10. The click goes to the cell
    // root because the rows let their clicks through to it.
    void clickOnNewCC (int row)
    {
        auto* root = page->getCellRoot();
        auto* r = root->getRow (row);
        dlmtest::click (*root, r->newCCLabel.getBounds().translated (r->getX(), r->getY()).getCentre());
    }

    // Reset in TearDown, so the connection ends while the fixture is still whole.
    std::unique_ptr<Device> device;
    // Not owned: the page goes when the overlay closes. A test that closes it has to take a new
    // pointer from openPage before going on.
    MidiAssignPage* page = nullptr;
};

// Same setup under a suite name of its own, so the editing tests above are not run on models whose
// page just shows the table.
class ReadOnlyMidiPage : public EditableMidiPage
{
};
} // namespace

// The table is compared at its full size and the rows at 86, so on KR58MK2 the three entries
// without a row are still checked. Rows are 23 pixels high: 86 of them make the root 1978 high,
// and the 552-pixel viewport shows 24 at a time.
TEST_P (EditableMidiPage, RowsShowTheDevicesTable)
{
    EXPECT_EQ (page->getName(), juce::String ("PelMidiSettingPanel") + GetParam().name);
    auto* root = page->getCellRoot();
    ASSERT_EQ (root->getNumRows(), 86);
    EXPECT_EQ (root->getHeight(), 1978);
    EXPECT_EQ (root->getTable(), shiftedTable (GetParam().tableSize));
    EXPECT_EQ (page->getViewport().getBounds(), juce::Rectangle<int> (168, 109, 645, 552));

    for (int r = 0; r < 86; ++r)
    {
        auto* row = root->getRow (r);
        EXPECT_EQ (row->idLabel.getText(), juce::String (r + 1));
        EXPECT_EQ (row->defaultCCLabel.getText(), juce::String (r));
        EXPECT_EQ (row->nameLabel.getText(), midirows::firstDesignName (r));
        EXPECT_EQ (row->newCCLabel.getText(), midirows::ccText (r + shift));
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 23 * r, 645, 23));
    }
    EXPECT_EQ (root->getRow (85)->nameLabel.getText(), "Loop State");
    EXPECT_EQ (root->getRow (0)->newCCLabel.getText(), "0x5=5");
}

TEST_P (EditableMidiPage, PickerMarksTheFreeNumbersAndAChoiceChangesOnlyTheWorkingCopy)
{
    clickOnNewCC (10);
    auto* picker = page->getPicker();
    ASSERT_NE (picker, nullptr);
    // With 86 entries 42 numbers are free, with 89 entries 39. The entry's own present number, 15
    // for row 10, counts as used too.
    EXPECT_EQ (picker->getEntry(), 10);
    // Table holds 5 .. size + 4: free are 0-4 and the numbers above.
    const int expectedFree = 128 - GetParam().tableSize;
    ASSERT_EQ (picker->getMarkers().size(), expectedFree);
    EXPECT_EQ (picker->getMarkers()[0]->getComponentID(), "0");
    EXPECT_EQ (picker->getMarkers()[0]->getBounds(), juce::Rectangle<int> (185, 151, 122, 18));

    // A number in use, inside the chart: stays open.
    dlmtest::click (*picker, midirows::markerBounds (20).getCentre());
    // Number 20 belongs to entry 15. The pointer must be the same one, which shows that the picker
    // was neither closed nor replaced by a new one.
    ASSERT_EQ (page->getPicker(), picker);

    dlmtest::click (*picker, midirows::markerBounds (2).getCentre());
    EXPECT_EQ (page->getPicker(), nullptr);
    EXPECT_EQ (page->getCellRoot()->getRow (10)->newCCLabel.getText(), "0x2=2");
    EXPECT_EQ (page->getCellRoot()->getTable()[10], 2);
    // The page's table now has 2 at entry 10, while the device side must still have 15.
    EXPECT_EQ (device->controllerAt (10), 10 + shift) << "nothing stored before Apply";

    // The chosen number is taken next time; the old one is free.
    clickOnNewCC (0);
    picker = page->getPicker();
    ASSERT_NE (picker, nullptr);
    // Row 0 is opened instead of row 10 to show that the markers follow the edited table as a
    // whole. Entry 10 was the one holding 15, so moving it to 2 frees 15 for any row.
    bool has2 = false, has15 = false;
    for (auto* m : picker->getMarkers())
    {
        has2 = has2 || m->getComponentID() == "2";
        has15 = has15 || m->getComponentID() == "15";
    }
    EXPECT_FALSE (has2);
    EXPECT_TRUE (has15);

    // The dimmed margin closes the picker, not the page.
    dlmtest::click (*picker, { 20, 20 });
    EXPECT_EQ (page->getPicker(), nullptr);
    EXPECT_TRUE (pageOpen());

    // Outside the new-CC label nothing opens.
    auto* root = page->getCellRoot();
    // Row 3 starts at 69 pixels, so its name label is moved down by that much. Rows start at x = 0
    // and need no sideways shift.
    dlmtest::click (*root, root->getRow (3)->nameLabel.getBounds().translated (0, 23 * 3).getCentre());
    EXPECT_EQ (page->getPicker(), nullptr);
    EXPECT_TRUE (device->sysex (0x0F).empty());
}

namespace
{
/** The pencil mark a row draws in its shaded column, as drawn pixels in row coordinates. */
juce::Array<juce::Point<int>> pencilMarkPixels (MidiAssignRow& row)
{
    // Drawn at scale 1, so a pixel of the picture is a point of the component and can be clicked
    // without conversion.
    const auto picture = row.background.createComponentSnapshot (row.background.getLocalBounds(), false, 1.0f);
    constexpr int editLeft = 340, editRight = 525;   // the column's dividers
    juce::Array<juce::Point<int>> marks;
    // The outermost pixel lines and both dividers are left out, since their dark pixels would be
    // taken for the pencil. What remains darker than 0.8 against the light shading is the mark.
    for (int y = 1; y < picture.getHeight() - 1; ++y)
        for (int x = editLeft + 1; x < editRight; ++x)
            if (picture.getPixelAt (x, y).getBrightness() < 0.8f)
                marks.add ({ x, y });
    return marks;
}
} // namespace

// The pencil is what the user sees to click: every point of it edits the row, as its label does.
TEST_P (EditableMidiPage, EveryPointOfARowsPencilOpensThatRowsPicker)
{
    auto* root = page->getCellRoot();
    // The viewport shows rows 0 to 23 before any scrolling, so these are the first, one in between
    // and the last wholly visible one.
    for (int r : { 0, 7, 23 })
    {
        auto* row = root->getRow (r);
        const auto marks = pencilMarkPixels (*row);
        // Without a minimum number of points, a row that draws no pencil would pass, as the loop
        // below would have nothing to click.
        ASSERT_GT (marks.size(), 8) << "row " << r << " draws no pencil";
        for (auto p : marks)
        {
            const auto at = p + row->getPosition();
            ASSERT_EQ (root->getComponentAt (at), root) << "the row passes its clicks on";
            dlmtest::click (*root, at);
            auto* picker = page->getPicker();
            ASSERT_NE (picker, nullptr) << "row " << r << ", pencil point " << p.toString();
            EXPECT_EQ ((int) picker->getEntry(), r);
            // The picker is closed after each point. Otherwise the next check could find the
            // picker left by the previous click and pass without a new one having opened.
            dlmtest::click (*picker, { 20, 20 });
            ASSERT_EQ (page->getPicker(), nullptr);
        }
    }
    EXPECT_TRUE (pageOpen());
    EXPECT_TRUE (device->sysex (0x0F).empty());
}

// Changes one entry and applies. The device must get one message with the complete table, not just
// the changed entry: 93 bytes on KR58 and 96 on KR58MK2. The program's stored table must equal it,
// and the page must close.
TEST_P (EditableMidiPage, ApplySendsTheWholeWorkingCopyStoresItAndClaimsNothing)
{
    clickOnNewCC (10);
    dlmtest::click (*page->getPicker(), midirows::markerBounds (2).getCentre());
    dlmtest::click (*page->applyButton);

    auto expected = shiftedTable (GetParam().tableSize);
    expected[10] = 2;
    const auto sent = device->sysex (0x0F);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], midiMessage (expected));
    EXPECT_EQ ((int) sent[0].size(), GetParam().tableSize + 7);
    EXPECT_EQ (device->state().getMidiCCTableCopy(), expected);
    EXPECT_FALSE (pageOpen());
    EXPECT_EQ (CommonCode::getInstance()->getBanner(), nullptr) << "the device never confirms the table";
}

// Default changes the page's working copy alone: after Cancel the stored table is still the
// shifted one. The second half opens a new page, because Cancel closed the first, and applies the
// same change.
TEST_P (EditableMidiPage, DefaultThenApplySendsTheIdentityAndDefaultThenCancelSendsNothing)
{
    dlmtest::click (*page->defaultButton);
    EXPECT_EQ (page->getCellRoot()->getRow (0)->newCCLabel.getText(), "0x0=0");
    dlmtest::click (*page->cancelButton);
    EXPECT_FALSE (pageOpen());
    EXPECT_TRUE (device->sysex (0x0F).empty());
    EXPECT_EQ (device->state().getMidiCCTableCopy(), shiftedTable (GetParam().tableSize));

    page = openPage();
    ASSERT_NE (page, nullptr);
    dlmtest::click (*page->defaultButton);
    dlmtest::click (*page->applyButton);
    std::vector<uint8_t> identity ((size_t) GetParam().tableSize);
    for (size_t i = 0; i < identity.size(); ++i)
        identity[i] = (uint8_t) i;
    const auto sent = device->sysex (0x0F);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], midiMessage (identity));
    // The last table byte, just before 0xF7, is 85 on KR58 and 88 on KR58MK2. The latter has no
    // row, so this shows that Default reaches the whole table and not just the listed entries.
    EXPECT_EQ (sent[0][sent[0].size() - 2], GetParam().tableSize - 1);
}

TEST_P (EditableMidiPage, ByteAbove127FromTheDeviceShowsButIsSentClamped)
{
    // The page from SetUp was filled before the byte is changed, so it is closed and a new one
    // opened afterwards to read the table again.
    CommonCode::getInstance()->closeOverlay();
    {
        // The table is written in place, so the state's lock is held for the write and released
        // before the page is opened.
        const juce::ScopedLock lock (device->state().getLock());
        device->state().getMidiCCTable()[4] = 200;
    }
    page = openPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getCellRoot()->getRow (4)->newCCLabel.getText(), "0xC8=200");

    dlmtest::click (*page->applyButton);
    const auto sent = device->sysex (0x0F);
    ASSERT_EQ (sent.size(), 1u);
    // Entry 4 follows six leading bytes. Its 200 (0xC8) is above the 7 bits a SysEx data byte can
    // carry and goes out as 127.
    EXPECT_EQ (sent[0][6 + 4], 0x7F);
    // Skips the opening 0xF0 and closing 0xF7, which are status bytes and have the top bit set.
    // Any other byte of 0x80 or more would break off the message.
    for (size_t i = 1; i + 1 < sent[0].size(); ++i)
        EXPECT_LT (sent[0][i], 0x80) << i;
}

TEST_P (EditableMidiPage, ReleaseOutsideTheFrameClosesAndAnOpenPickerGoesWithThePage)
{
    // A point within the list's viewport, hence inside the frame. The later click at 50, 50 lies
    // left of and above it.
    dlmtest::click (*page, { 400, 300 });
    EXPECT_TRUE (pageOpen());

    clickOnNewCC (1);
    // A SafePointer turns null when its component is deleted, so it can be asked after the close.
    // A plain pointer would be left dangling, and the page can't be asked because it goes as well.
    juce::Component::SafePointer<MidiValuePicker> picker (page->getPicker());
    ASSERT_NE (picker.getComponent(), nullptr);

    // Closed from outside (as on a disconnection) while the picker is open.
    CommonCode::getInstance()->closeOverlay();
    EXPECT_EQ (picker.getComponent(), nullptr);

    page = openPage();
    ASSERT_NE (page, nullptr);
    dlmtest::click (*page, { 50, 50 });
    EXPECT_FALSE (pageOpen());
    EXPECT_TRUE (device->sysex (0x0F).empty());
}

TEST_P (EditableMidiPage, ControlChangeFromTheDeviceRefreshesTheRangeOfRowsWithThatController)
{
    // Find the current preset's byte behind the controller of row 20 (a knob parameter).
    auto& state = device->state();
    auto* row = page->getCellRoot()->getRow (20);
    const auto cc = (uint8_t) row->getCCNumber();
    const auto preset = state.getCurrentPresetCopy();
    int byte = -1;
    // Finds the byte by trial: each one in turn is set to 0xA3, and the controller's value is read
    // back to see whether it follows. A miss is put back before the next try; the hit keeps 0xA3,
    // which is the value the row has to show a range for below.
    for (int i = 0; i < (int) preset.size() && byte < 0; ++i)
    {
        // Held across the write, the read-back and the restore, so that no other thread using this
        // lock sees a trial value in a byte that is then put back.
        const juce::ScopedLock lock (state.getLock());
        auto* p = state.getCurrentPreset();
        const auto old = p[i];
        p[i] = 0xA3;
        if (state.getCurrentPresetValueByMidiCC (cc, true) == 0xA3)
            byte = i;
        else
            p[i] = old;
    }
    ASSERT_GE (byte, 0);
    const auto otherRange = page->getCellRoot()->getRow (21)->rangeLabel.getText();

    // The controller number goes above the low byte and the received value into it. Row 20 holds
    // controller 25, which gives 25 * 256 + 5 = 6405.
    int data = cc * 256 + 5;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &data, (int) sizeof (data));
    // Read straight after the post without waiting, so the row has to be refreshed by the time the
    // call returns. The next row has another controller, and its text must stay as saved before
    // the post.
    EXPECT_EQ (row->rangeLabel.getText(), "0-7");
    EXPECT_EQ (page->getCellRoot()->getRow (21)->rangeLabel.getText(), otherRange);
}

// Covers the page that has no editing: its layout, the text of each row, and that clicks neither
// change nor send anything. The row count comes from the case, as these models differ.
TEST_P (ReadOnlyMidiPage, ListsEveryEntryWithItsIndexAndSendsNothing)
{
    const auto& c = GetParam();
    EXPECT_EQ (page->getName(), juce::String ("PelMidiSettingPanel") + c.name);
    auto* root = page->getCellRoot();
    ASSERT_EQ (root->getNumRows(), c.rows);
    EXPECT_EQ (root->getHeight(), 23 * c.rows);
    EXPECT_EQ (page->getViewport().getBounds(), juce::Rectangle<int> (257, 84, 467, 552));
    EXPECT_EQ (page->defaultButton, nullptr);
    ASSERT_NE (page->helpLabel, nullptr);
    EXPECT_EQ (page->helpLabel->getText(), "Presets use Program Change: PC C0 00~06\nFor example, Preset 1= PC C0 00");

    // The rows are placed by a deferred layout: wait until it has run.
    ASSERT_TRUE (waits::until ([&] { return root->getRow (c.rows - 1)->getY() > 0; }));
    // The names and ranges depend on the model, so the expected ones are taken from its own list.
    // A name that is neither KR916 nor KR212 falls to the KR580MK2 list.
    const auto table = juce::String (c.name) == "KR916" ? midirows::RowTable::kr916
                       : juce::String (c.name) == "KR212" ? midirows::RowTable::kr212
                                                           : midirows::RowTable::kr580Mk2;
    for (int r = 0; r < c.rows; ++r)
    {
        auto* row = root->getRow (r);
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 23 * r, 467, 23)) << r;
        EXPECT_EQ (row->idLabel.getText(), juce::String (r + 1));
        EXPECT_EQ (row->newCCLabel.getText(), juce::String (r)) << "the entry, not the table byte";
        EXPECT_EQ (row->nameLabel.getText(), midirows::secondDesignName (table, r));
        EXPECT_EQ (row->rangeLabel.getText(), midirows::secondDesignRange (table, r, *ModelerConfig::getInstance()));
        // The label shows the entry while the row still knows the device's controller for it: row
        // 10 shows 10 and answers 15. Checking both keeps the two from being mixed up.
        EXPECT_EQ (row->getCCNumber(), (r + shift) % 128);
    }
    // The row with this text sits one place earlier in the 85-row list: row 81 there, row 82 in
    // the lists of 92.
    EXPECT_EQ (root->getRow (82 - (c.rows == 85 ? 1 : 0))->rangeLabel.getText(), "DYNAMIC");

    // Clicks on the list do nothing; OK closes; nothing reaches the device.
    dlmtest::click (*root, { 100, 40 });
    EXPECT_TRUE (pageOpen());
    dlmtest::click (*page->okButton);
    EXPECT_FALSE (pageOpen());

    page = openPage();
    ASSERT_NE (page, nullptr);
    // Both points are left of the list, which starts at x = 257. The first is still inside the
    // frame and leaves the page open; the second is outside and closes it.
    dlmtest::click (*page, { 240, 60 });
    EXPECT_TRUE (pageOpen());
    dlmtest::click (*page, { 100, 60 });
    EXPECT_FALSE (pageOpen());
    EXPECT_TRUE (device->sysex (0x0F).empty());
    EXPECT_TRUE (device->controlChanges().empty());
}

// The case's name becomes the end of the test's name, so it may hold just letters, digits and
// underscores. The same name completes the page's component name in the tests.
INSTANTIATE_TEST_SUITE_P (FirstDesign, EditableMidiPage,
                          ::testing::Values (MidiCase { "KR58", sim::krKr58, 86, 86 },
                                             MidiCase { "KR58MK2", sim::krKr58Mk2, 89, 86 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Here each table has as many entries as rows, and the tests of this suite go by the row count.
INSTANTIATE_TEST_SUITE_P (SecondDesign, ReadOnlyMidiPage,
                          ::testing::Values (MidiCase { "KR212", sim::krKr212, 92, 92 },
                                             MidiCase { "KR580MK2", sim::krKr580Mk2, 92, 92 },
                                             MidiCase { "KR916", sim::krKr916, 85, 85 }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
/** Whether the page is built of the model's own named cell root and rows (and, on the first
    design, opens the model's named value picker). */
template <typename CellRoot, typename Row, typename Picker = void>
juce::String namedPartsFault (MidiAssignPage& page)
{
    // Stops at the first part of the wrong type and returns a description of it; an empty string
    // means that all parts fit. The types are checked here, the component names by the calling
    // test.
    auto* root = page.getCellRoot();
    if (dynamic_cast<CellRoot*> (root) == nullptr)
        return "cell root " + root->getName();
    for (int r = 0; r < root->getNumRows(); ++r)
        if (dynamic_cast<Row*> (root->getRow (r)) == nullptr)
            return "row " + juce::String (r) + " " + root->getRow (r)->getName();

    // The void case needs its own branch: a cast to void* would succeed for any picker, while a
    // read-only page must open none at all.
    if constexpr (! std::is_void_v<Picker>)
    {
        page.openPicker (3);
        auto* picker = page.getPicker();
        if (dynamic_cast<Picker*> (picker) == nullptr)
            return "picker " + (picker != nullptr ? picker->getName() : juce::String ("none"));
        // Leaves the page without a picker, so the caller can open one for another entry and look
        // at its name.
        page.closePicker();
    }
    else
    {
        page.openPicker (3);
        if (page.getPicker() != nullptr)
            return "a picker on a read-only page";
    }
    return {};
}

// Pairs the expected component names with a check for the matching types. The check is a function
// pointer to one instance of the template, which lets a single loop handle models whose classes
// differ. A null picker marks a page that can't be edited.
struct NamedPartsCase
{
    sim::KrModelCase (*kr)();
    const char* cellRoot;
    const char* row;
    const char* picker;
    juce::String (*fault) (MidiAssignPage&);
};
} // namespace

TEST (MidiPageParts, EveryModelsPageIsBuiltOfItsOwnNamedRowsCellRootAndPicker)
{
    const NamedPartsCase cases[] = {
        { sim::krKr58, "PelMidiCellRootKR58", "PelMidiSettingPanelCellKR58", "PelMidiSettingValuePanelKR58",
          namedPartsFault<PelMidiCellRootKR58, PelMidiSettingPanelCellKR58, PelMidiSettingValuePanelKR58> },
        { sim::krKr58Mk2, "PelMidiCellRootKR58MK2", "PelMidiSettingPanelCellKR58MK2", "PelMidiSettingValuePanelKR58MK2",
          namedPartsFault<PelMidiCellRootKR58MK2, PelMidiSettingPanelCellKR58MK2, PelMidiSettingValuePanelKR58MK2> },
        { sim::krKr212, "PelMidiCellRoot212", "PelMidiSettingPanelCellKR212", nullptr,
          namedPartsFault<PelMidiCellRoot212, PelMidiSettingPanelCellKR212> },
        { sim::krKr580Mk2, "PelMidiCellRoot580MK2", "PelMidiSettingPanelCellKR580MK2", nullptr,
          namedPartsFault<PelMidiCellRoot580MK2, PelMidiSettingPanelCellKR580MK2> },
        { sim::krKr916, "PelMidiCellRoot916", "PelMidiSettingPanelCellKR916", nullptr,
          namedPartsFault<PelMidiCellRoot916, PelMidiSettingPanelCellKR916> },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cellRoot);
        Device device (c.kr(), dlmtest::DeviceBlocks { {}, {}, shift });
        ASSERT_TRUE (device.connected);
        auto* page = openPage();
        ASSERT_NE (page, nullptr);

        EXPECT_EQ (page->getCellRoot()->getName(), c.cellRoot);
        EXPECT_EQ (page->getCellRoot()->getRow (0)->getName(), c.row);
        EXPECT_EQ (c.fault (*page), "");
        // The type check above closed its picker, so a new one is opened to read its name.
        if (c.picker != nullptr)
        {
            page->openPicker (0);
            ASSERT_NE (page->getPicker(), nullptr);
            EXPECT_EQ (page->getPicker()->getName(), c.picker);
        }
        // The page is closed while its device still exists; the device is destroyed at the end of
        // each round, before the next model connects.
        CommonCode::getInstance()->closeOverlay();
    }
}

namespace
{

// Collects the headings in column order, so that one comparison covers their number, order and
// wording.
juce::StringArray midiHeadTexts (const MidiAssignPage& page)
{
    juce::StringArray texts;
    for (int i = 0; i < page.getNumColumnHeads(); ++i)
        texts.add (page.getColumnHead (i).getText());
    return texts;
}

// Headings of a model in both languages, as UTF-8 bytes. The lists differ in length because the
// read-only page has a single controller column where the editable one has two.
struct MidiHeadsCase
{
    sim::KrModelCase (*kr)();
    std::vector<const char*> english, russian;
};
} // namespace

TEST (MidiPageHeads, ColumnHeadsSpeakTheInterfaceLanguageInItsTypeface)
{
    const MidiHeadsCase cases[] = {
        { sim::krKr58Mk2,
          { "ID", "NAME", "ORIGINAL MIDI CC", "NEW MIDI CC", "RANGE" },
          { u8"№", u8"НАЗВАНИЕ", u8"ИСХОДНЫЙ MIDI CC", u8"НОВЫЙ MIDI CC", u8"ДИАПАЗОН" } },
        { sim::krKr916, { "ID", "NAME", "MIDI CC", "RANGE" }, { u8"№", u8"НАЗВАНИЕ", "MIDI CC", u8"ДИАПАЗОН" } },
    };
    const auto latin = testsupport::builtInFaceName (LanguageManager::getFontResourceName (LANGUAGE_ENGLISH, true));
    const auto cyrillic = testsupport::builtInFaceName (LanguageManager::getFontResourceName (LANGUAGE_RUSSIAN, true));
    // If both languages used one typeface, the font checks below would pass even when the headings
    // kept the old font.
    ASSERT_TRUE (latin.isNotEmpty() && cyrillic.isNotEmpty() && latin != cyrillic);

    for (const auto& c : cases)
    {
        Device device (c.kr(), dlmtest::DeviceBlocks { {}, {}, shift });
        SCOPED_TRACE (device.kr.portName());
        ASSERT_TRUE (device.connected);
        const auto expect = [] (const MidiAssignPage& page, const std::vector<const char*>& texts, const juce::String& face) {
            juce::StringArray wanted;
            // The Cyrillic headings are UTF-8, and a juce::String made directly from a char
            // pointer expects plain ASCII, so they are converted explicitly.
            for (const auto* t : texts)
                wanted.add (juce::String::fromUTF8 (t));
            EXPECT_EQ (midiHeadTexts (page), wanted);
            for (int i = 0; i < page.getNumColumnHeads(); ++i)
                EXPECT_EQ (page.getColumnHead (i).getFont().getTypefaceName(), face) << i;
        };

        auto* page = openPage();
        ASSERT_NE (page, nullptr);
        expect (*page, c.english, latin);

        // The settings page changes the language while the page is open.
        LanguageManager::getInstance()->setLanguage (LANGUAGE_RUSSIAN);
        LanguageManager::getInstance()->refresh();
        // Still the same page object: the headings have to change text and typeface in place,
        // without being opened again.
        expect (*page, c.russian, cyrillic);
        CommonCode::getInstance()->closeOverlay();

        // A page opened in that language speaks it from the start.
        page = openPage();
        ASSERT_NE (page, nullptr);
        expect (*page, c.russian, cyrillic);
        CommonCode::getInstance()->closeOverlay();

        // The language is shared by the whole program. Left on Russian, it would make the next
        // model's English check fail and carry over into later tests.
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        LanguageManager::getInstance()->refresh();
    }
}
