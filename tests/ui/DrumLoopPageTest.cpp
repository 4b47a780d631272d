// The drum loop page of every model against its simulated device: what the controls send,
// what the device's reports show, the looper's states, keys, tap and wheel.

#include <gtest/gtest.h>

#include "DrumLoopMidiSupport.h"
#include "app/UiConstants.h"
#include "demo/KrFamilyProfile.h"
#include "panels/drumloop/PelDrumLoopPanelKR212.h"
#include "panels/drumloop/PelDrumLoopPanelKR58.h"
#include "panels/drumloop/PelDrumLoopPanelKR580MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR58MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR916.h"
#include "transport/NotificationId.h"

using dlmtest::Device;

namespace
{
// One row per model, handed to each DrumLoopPage test through GetParam(). The kr function builds
// the simulated model and make builds its page, so the fixture needs no knowledge of the concrete
// panel classes.
struct PageCase
{
    // Doubles as the suffix of the page's component name and as the test's parameter name, so it
    // has to match the panel class and stay alphanumeric and unique.
    const char* name;
    sim::KrModelCase (*kr)();
    std::unique_ptr<DrumLoopPanel> (*make)();
    // Selects the design whose rules the page follows: true means 75 patterns and tempos 30 to
    // 480, false means 68 patterns and tempos 40 to 240.
    bool first;
    // Position of the drum enable controller in the device's controller list. The pattern, drum
    // level, loop level and looper state controllers follow it at offsets 1 to 4, so a wrong start
    // shifts all five.
    int enableEntry;
};

// Gives the page constructors one plain function type, so pages of different classes fit in the
// same table.
template <typename Page>
std::unique_ptr<DrumLoopPanel> makePage()
{
    return std::make_unique<Page>();
}

// KR916 starts its drum loop controllers one entry earlier, at 80, so its looper state controller
// is entry 84 where the other models use 85.
const PageCase pageCases[] = {
    { "KR58", sim::krKr58, makePage<PelDrumLoopPanelKR58>, true, 81 },
    { "KR58MK2", sim::krKr58Mk2, makePage<PelDrumLoopPanelKR58MK2>, true, 81 },
    { "KR212", sim::krKr212, makePage<PelDrumLoopPanelKR212>, false, 81 },
    { "KR580MK2", sim::krKr580Mk2, makePage<PelDrumLoopPanelKR580MK2>, false, 81 },
    { "KR916", sim::krKr916, makePage<PelDrumLoopPanelKR916>, false, 80 },
};

// Holds one simulated device and one page on top of it. A test calls open() first, then acts on
// the page or lets the device send, and finally compares the page, the stored state and the
// recorded messages.
class DrumLoopPage : public ::testing::TestWithParam<PageCase>
{
protected:
    // The first list is the drum block: enable, pattern, level, three tone values and the tempo as
    // two seven-bit bytes, here 0 and 120. The second is the looper block: level, state, record
    // mode and stereo. Tests that expect 50, 60, 120 or pattern 3 read them from these defaults.
    void open (const dlmtest::DeviceBlocks& blocks = { { 0, 3, 50, 40, 50, 60, 0, 120 }, { 50, 0, 0, 0 }, 5 })
    {
        device = std::make_unique<Device> (GetParam().kr(), blocks);
        // A fatal failure leaves open() alone, not the test that called it, which is why the tests
        // wrap the call in ASSERT_NO_FATAL_FAILURE. Without the wrapper a test would go on with a
        // null page.
        ASSERT_TRUE (device->connected);
        page = GetParam().make();
        // Emptying the record comes last, so the message counts in a test cover what happens after
        // opening and not the connection traffic.
        device->clear();
    }

    // The page is destroyed while its device still exists. Both pointers may be null if open()
    // failed early, and reset() accepts that.
    void TearDown() override
    {
        page.reset();
        device.reset();
    }

    // Turns an offset within the drum loop group into this model's controller number. Expected
    // messages are built with it, so one test body fits models with different numbering.
    int cc (int offset) { return device->controllerAt (GetParam().enableEntry + offset); }

    // Works on a copy of the stored block, so the result does not change with later messages. The
    // target has room for eight bytes, and the source must not hold more.
    std::array<uint8_t, 8> drumBlock()
    {
        const auto copy = device->state().getDrumBlockCopy();
        std::array<uint8_t, 8> a {};
        std::copy (copy.begin(), copy.end(), a.begin());
        return a;
    }

    // Makes the device report a looper state as if it had reached it by itself. The device's own
    // byte is changed as well as the message sent, so a later command starts from the same state
    // that the page shows.
    void setDeviceLooperState (int code)
    {
        {
            // The inner scope releases the lock before the device sends, so the message is not
            // handled while the test still holds the device's state.
            auto lock = device->kr.device->lockState();
            device->kr.profile().looper[1] = (uint8_t) code;
        }
        device->deviceSends (juce::MidiMessage::controllerEvent (1, cc (drumloop::loopState), code));
    }

    // JUCE compares images by their shared pixel data, not pixel by pixel. The match therefore
    // depends on loadResourceImage handing out the same cached image for the same name.
    bool pictureIs (juce::ImageButton& b, const char* normal, const char* down)
    {
        return b.getNormalImage() == CommonCode::loadResourceImage (normal)
               && b.getDownImage() == CommonCode::loadResourceImage (down);
    }

    std::unique_ptr<Device> device;
    std::unique_ptr<DrumLoopPanel> page;
};

// Delivers a key through the notification bus instead of a focused component. The arrow key tests
// read the page right after this call, so they depend on the key being handled before it returns.
// Space needs a wait, because its click comes later.
void postKey (int key)
{
    int data = key;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_KEY_PRESSED, &data, (int) sizeof (data));
}

/** Closes the menu a click opened and waits until it is gone (its callback has run). */
void closeOpenedMenu()
{
    // The return value tells whether any menu was active, so this one call both proves that the
    // click opened a menu and asks it to close.
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
    // Closing is asynchronous. The poll repeats the dismissal until it finds no active menu, which
    // keeps a leftover menu from reaching the next check.
    ASSERT_TRUE (waits::until ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
}
} // namespace

// Checks the page right after opening: the geometry that differs between the two designs, the
// geometry they share, and the values taken from the default blocks.
TEST_P (DrumLoopPage, OpensShowingTheDeviceBlocksWithTheDesignsLayout)
{
    ASSERT_NO_FATAL_FAILURE (open());
    const auto& p = GetParam();
    EXPECT_EQ (page->getName(), juce::String ("PelDrumLoopPanel") + p.name);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 980, 768));
    EXPECT_EQ (page->cardArea->getBounds(), p.first ? juce::Rectangle<int> (608, 0, 350, 345)
                                                   : juce::Rectangle<int> (600, 0, 358, 345));
    EXPECT_EQ (page->loopTitleLabel->getBounds(), p.first ? juce::Rectangle<int> (616, 170, 70, 26)
                                                         : juce::Rectangle<int> (586, 170, 100, 26));
    EXPECT_EQ (page->loopStereoToggle->getBounds(), juce::Rectangle<int> (690, 172, 125, 20));
    EXPECT_EQ (page->loopRecordModeToggle->getBounds(), juce::Rectangle<int> (690, 200, 230, 20));
    EXPECT_EQ (page->getPatternNames().size(), p.first ? 75 : 68);

    // Pattern byte 3 is a zero-based index into the name list, so it selects the fourth name.
    EXPECT_EQ (page->genreLabel->getText(), page->getPatternNames()[3]);
    EXPECT_EQ (page->tempoLabel->getText(), "120");
    // Level comes from byte 2 and treble from byte 5 of the drum block. The defaults differ
    // between neighbouring bytes, so reading the treble from byte 4 would show 50 instead of 60.
    EXPECT_EQ ((int) page->drumVolumeKnob->getValue(), 50);
    EXPECT_EQ ((int) page->trebleKnob->getValue(), 60);
    EXPECT_EQ (page->loopLevelFader->getValue(), 50);
    EXPECT_FALSE (page->loopStereoToggle->getToggleState());
    EXPECT_EQ (page->loopRecCaption->getText(), "REC");
    EXPECT_EQ (page->tapButton->getBounds(), juce::Rectangle<int> (759, 38, 50, 20));

    // Shared fonts stay as every other page gets them.
    EXPECT_FLOAT_EQ (fontBold.get().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (fontPlain.get().getHeight(), 14.0f);
    // The title is 22 high while the shared fonts above still report 14, so the page has to size a
    // copy. Resizing the shared font would change the text on other pages.
    EXPECT_FLOAT_EQ (page->drumTitleLabel->getFont().getHeight(), 22.0f);

    EXPECT_TRUE (device->sysex (0x19).empty()) << "opening sends nothing";
    EXPECT_TRUE (device->controlChanges().empty());
}

// The button shows the pause picture while the drum runs and the play picture when it is stopped.
// Starting and stopping send 1 and 0 on the enable controller, and the drum block is not sent.
TEST_P (DrumLoopPage, PlayButtonStartsAndStopsTheDrumOnTheEnableController)
{
    ASSERT_NO_FATAL_FAILURE (open());
    dlmtest::click (*page->drumPlayButton);
    EXPECT_TRUE (pictureIs (*page->drumPlayButton, "UI_Drum_Button_Drum_Pause_N_png", "UI_Drum_Button_Drum_Pause_D_png"));
    ASSERT_TRUE (device->sentAndAnswered()); // a queued change on the same controller is replaced by the next one
    dlmtest::click (*page->drumPlayButton);
    EXPECT_TRUE (pictureIs (*page->drumPlayButton, "UI_Drum_Button_Drum_Play_N_png", "UI_Drum_Button_Drum_Play_D_png"));

    const std::vector<std::pair<int, int>> expected { { cc (0), 1 }, { cc (0), 0 } };
    EXPECT_EQ (device->controlChanges(), expected);
    EXPECT_TRUE (device->sysex (0x19).empty());
}

// Opens the menu with a real click, inspects its contents, then feeds the menu callback directly,
// since choosing an entry with the mouse would depend on the menu's layout on the screen.
TEST_P (DrumLoopPage, GenreMenuListsThePatternsTicksTheCurrentAndAChoiceSendsTheDrumType)
{
    ASSERT_NO_FATAL_FAILURE (open());
    // The click goes to the page at the label's centre, because the page itself handles presses on
    // the genre text.
    dlmtest::click (*page, page->genreLabel->getBounds().getCentre());
    ASSERT_NO_FATAL_FAILURE (closeOpenedMenu());

    int items = 0, ticked = -1, subMenus = 0;
    for (juce::PopupMenu::MenuItemIterator genres (page->getGenreMenu()); genres.next();)
    {
        ++subMenus;
        ASSERT_NE (genres.getItem().subMenu, nullptr);
        // The top level holds one entry per genre, and the patterns sit in the sub menus. The null
        // check above has to come first, since the inner iterator dereferences the sub menu.
        for (juce::PopupMenu::MenuItemIterator it (*genres.getItem().subMenu); it.next();)
        {
            ++items;
            // Item IDs are the pattern index plus one, because JUCE reserves 0 for a menu closed
            // without a choice. Pattern 3 therefore has ID 4, and ticked stays -1 if nothing is
            // ticked.
            if (it.getItem().isTicked)
                ticked = it.getItem().itemID - 1;
        }
    }
    EXPECT_EQ (subMenus, GetParam().first ? 11 : 10);
    EXPECT_EQ (items, GetParam().first ? 75 : 68);
    EXPECT_EQ (ticked, 3);

    // "03 Power Beat".
    const int powerBeat = GetParam().first ? 10 : 2;
    // A result of 0 means the menu was dismissed. It must send nothing and keep the pattern, which
    // the single expected message below confirms.
    DrumLoopPanel::onGenreMenuResult (page->getModel(), 0);
    // The callback takes the item ID, so the index goes in one higher: 11 on the first design
    // selects pattern 10, and 10 is what the controller carries.
    DrumLoopPanel::onGenreMenuResult (page->getModel(), powerBeat + 1);
    EXPECT_EQ (drumBlock()[1], powerBeat);
    EXPECT_EQ (page->genreLabel->getText(), "03 Power Beat");
    const std::vector<std::pair<int, int>> expected { { cc (1), powerBeat } };
    EXPECT_EQ (device->controlChanges(), expected);
}

// A typed tempo is read as a leading integer, clamped to the design's range, written back to the
// label and sent with the other seven drum values or bytes of the block unchanged.
TEST_P (DrumLoopPage, TypedTempoIsClampedShownStoredAndSentAsTheWholeBlock)
{
    ASSERT_NO_FATAL_FAILURE (open());
    const bool first = GetParam().first;
    struct Case { const char* typed; int first, second; };
    // "500" is above both ranges and "20" below both. " 75abc" shows that leading blanks and
    // trailing letters are ignored, and "abc" reads as 0 and so ends at the lowest tempo.
    const Case cases[] = { { "500", 480, 240 }, { "20", 30, 40 }, { " 75abc", 75, 75 }, { "abc", 30, 40 } };
    for (const auto& c : cases)
    {
        device->clear();
        // A JUCE label notifies only when its text really changes. Each case differs from the text
        // left by the one before, for example "20" after 480 or 240, so the page hears of it.
        page->tempoLabel->setText (c.typed, juce::sendNotification);
        const int tempo = first ? c.first : c.second;
        EXPECT_EQ (page->tempoLabel->getText(), juce::String (tempo)) << c.typed;
        const auto sent = device->sysex (0x19);
        ASSERT_EQ (sent.size(), 1u) << c.typed;
        // The tempo is split into seven-bit halves because MIDI data bytes stop at 127. 480
        // becomes 3 and 96, 240 becomes 1 and 112.
        EXPECT_EQ (sent[0], dlmtest::drumMessage ({ 0, 3, 50, 40, 50, 60, (uint8_t) (tempo >> 7), (uint8_t) (tempo & 0x7F) }))
            << c.typed;
    }
}

// Reported tempos are treated differently from typed ones: a value outside the range is shown as
// dashes instead of being clamped, and nothing is sent back. The rest of the test leaves the
// dashes by click, double click and arrow key.
TEST_P (DrumLoopPage, ReportedTempoOutsideTheRangeShowsDashesAndAClickOrDoubleClickTypesANewOne)
{
    ASSERT_NO_FATAL_FAILURE (open());
    const bool first = GetParam().first;

    // What the device reports, as the drum notification carries it (bytes 3-7 of the block).
    struct Reported { int bpm; const char* firstDesign; const char* secondDesign; };
    // The rows sit on both sides of the limits: 30 and 480 are still shown on the first design, 40
    // and 240 on the second, while 481 and 241 are just past them.
    const Reported reports[] = { { 120, "120", "120" }, { 3982, "--", "--" }, { 6262, "--", "--" },
                                 { 4272, "--", "--" },  { 33, "33", "--" },    { 0, "--", "--" },
                                 { 30, "30", "--" },    { 480, "480", "--" },  { 481, "--", "--" },
                                 { 240, "240", "240" }, { 241, "241", "--" },  { 40, "40", "40" } };
    for (const auto& r : reports)
    {
        // The report starts at block byte 3, so the three tone values go first and the tempo's two
        // bytes last. For 241 these are 1 and 113.
        device->deviceSends (sim::KrFamilyProfile::notification (0x19, 0x03, { 40, 50, 60, (uint8_t) (r.bpm >> 7),
                                                                               (uint8_t) (r.bpm & 0x7F) }));
        EXPECT_EQ (page->tempoLabel->getText(), first ? r.firstDesign : r.secondDesign) << r.bpm;
    }
    EXPECT_TRUE (device->sysex (0x19).empty()) << "a report is not echoed";

    // Keys into the open entry, as the keyboard gives them.
    const auto type = [this] (const juce::String& text) {
        // The label has a text editor only while it is being edited, so null here means the entry
        // never opened.
        juce::Component* editor = page->tempoLabel->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Opening the entry selects the old text, so the first key replaces the dashes or the old
        // number instead of adding to it.
        for (auto c : text)
            editor->keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The entry may close through the message loop, so the check waits before the test reads
        // the label.
        ASSERT_TRUE (waits::until ([this] { return ! page->tempoLabel->isBeingEdited(); })) << "the entry stays open after Return";
    };
    // Six header bytes precede the drum block, so its tempo bytes 6 and 7 are message bytes 12 and
    // 13. The result is -1 unless exactly one block was sent, which makes a missing or repeated
    // message fail too.
    const auto sentTempo = [this] {
        const auto sent = device->sysex (0x19);
        return sent.size() == 1 ? (sent[0][12] << 7) + sent[0][13] : -1;
    };

    device->deviceSends (sim::KrFamilyProfile::notification (0x19, 0x03, { 40, 50, 60, 31, 14 })); // 3982
    ASSERT_EQ (page->tempoLabel->getText(), "--");
    device->clear();
    page->addToDesktop (0); // a label takes a click only where it shows
    page->setVisible (true);
    dlmtest::click (*page->tempoLabel);
    ASSERT_TRUE (page->tempoLabel->isBeingEdited()) << "a click opens the entry";
    type ("95");
    EXPECT_FALSE (page->tempoLabel->isBeingEdited());
    EXPECT_EQ (page->tempoLabel->getText(), "95");
    EXPECT_EQ (sentTempo(), 95);

    device->clear();
    // JUCE's Label declares this handler protected, while it is public in Component, so the call
    // goes through the base class.
    static_cast<juce::Component&> (*page->tempoLabel).mouseDoubleClick (dlmtest::mouseEvent (*page->tempoLabel, { 20, 10 }, { 20, 10 }));
    ASSERT_TRUE (page->tempoLabel->isBeingEdited()) << "a double click opens the entry";
    type ("500");
    EXPECT_EQ (page->tempoLabel->getText(), first ? "480" : "240");
    EXPECT_EQ (sentTempo(), first ? 480 : 240);

    // From the dashes the up arrow gives the lowest tempo.
    device->deviceSends (sim::KrFamilyProfile::notification (0x19, 0x03, { 40, 50, 60, 0, 0 }));
    // The page showed 480 or 240 just before. The up arrow must not step on from that old value,
    // so the result below is the bottom of the range.
    ASSERT_EQ (page->tempoLabel->getText(), "--");
    device->clear();
    postKey (juce::KeyPress::upKey);
    EXPECT_EQ (page->tempoLabel->getText(), first ? "30" : "40");
    EXPECT_EQ (sentTempo(), first ? 30 : 40);
}

// Taps are timed by a clock that the test moves by hand, which makes the intervals exact. The
// tempo is 60000 divided by the interval in milliseconds, cut to a whole number and then clamped.
TEST_P (DrumLoopPage, TapTempoUsesTheIntervalBetweenTheLastTwoTaps)
{
    ASSERT_NO_FATAL_FAILURE (open());
    double now = 10000.0;
    // The clock reads now by reference, so each addition below sets the interval that the next tap
    // measures.
    page->setTapClock ([&now] { return now; });
    const bool first = GetParam().first;

    dlmtest::click (*page->tapButton); // first tap: the lowest tempo
    EXPECT_EQ (page->tempoLabel->getText(), first ? "30" : "40");

    now += 500;
    dlmtest::click (*page->tapButton);
    EXPECT_EQ (page->tempoLabel->getText(), "120");
    EXPECT_EQ (drumBlock()[7], 120);

    // Cleared here so that the empty check covers this one tap and not the blocks that the earlier
    // taps sent.
    device->clear();
    now += 500;
    dlmtest::click (*page->tapButton); // same tempo: nothing sent
    EXPECT_TRUE (device->sysex (0x19).empty());

    // 60000 / 501 is 119.76, shown as 119. The interval counts from the previous tap although that
    // one sent nothing. Counted from the tap before it, 1001 ms would give 59.
    now += 501;
    dlmtest::click (*page->tapButton);
    EXPECT_EQ (page->tempoLabel->getText(), "119");

    // 100 ms would mean 600 beats per minute, so the tap ends at the top of the range.
    now += 100;
    dlmtest::click (*page->tapButton);
    EXPECT_EQ (page->tempoLabel->getText(), first ? "480" : "240");

    // 3000 ms would mean 20 beats per minute, below both ranges, so a long pause leads back to the
    // lowest tempo.
    now += 3000;
    dlmtest::click (*page->tapButton);
    EXPECT_EQ (page->tempoLabel->getText(), first ? "30" : "40");
}

// While the looper is idle, a key that changes nothing still sends the block. Once the looper
// plays, the arrows neither move the tempo nor send.
TEST_P (DrumLoopPage, ArrowKeysStepTheTempoOnlyWhileTheLooperIsIdleAndEveryKeyResendsIt)
{
    ASSERT_NO_FATAL_FAILURE (open());
    postKey ('a');
    EXPECT_EQ (page->tempoLabel->getText(), "120");
    postKey (juce::KeyPress::upKey);
    EXPECT_EQ (page->tempoLabel->getText(), "121");
    postKey (juce::KeyPress::downKey);
    postKey (juce::KeyPress::downKey);
    EXPECT_EQ (page->tempoLabel->getText(), "119");
    // Four keys make four blocks: the letter resends 120, then up gives 121 and the two downs give
    // 120 and 119.
    EXPECT_EQ (device->sysex (0x19).size(), 4u);

    // 1000 is clamped to the top of the range, and the up key after it must stay there instead of
    // passing it.
    page->setTempo (1000);
    postKey (juce::KeyPress::upKey);
    EXPECT_EQ (page->tempoLabel->getText(), GetParam().first ? "480" : "240");

    setDeviceLooperState (drumloop::looperPlay);
    // Drops the blocks sent by the keys above, so the empty check below speaks for the down key
    // alone.
    device->clear();
    postKey (juce::KeyPress::downKey);
    EXPECT_EQ (page->tempoLabel->getText(), GetParam().first ? "480" : "240");
    EXPECT_TRUE (device->sysex (0x19).empty());
}

// The looper starts idle, where the record button is enabled. Space has to lead to the same single
// command as a mouse click on that button.
TEST_P (DrumLoopPage, SpaceClicksTheRecordButtonWhenEnabled)
{
    ASSERT_NO_FATAL_FAILURE (open());
    postKey (juce::KeyPress::spaceKey);
    // The key clicks the button through the message loop.
    ASSERT_TRUE (waits::until ([&] { return ! device->kr.device->received().empty(); }));
    const std::vector<std::pair<int, int>> expected { { cc (4), drumloop::commandRec } };
    EXPECT_EQ (device->controlChanges(), expected);
}

// On the first design the wheel changes the tempo only with the pointer over its label. The second
// design ignores the wheel there.
TEST_P (DrumLoopPage, WheelOverTheTempoStepsItOnTheFirstDesignOnly)
{
    ASSERT_NO_FATAL_FAILURE (open());
    juce::MouseWheelDetails wheel {};
    const auto over = page->tempoLabel->getBounds().getCentre();
    // A movement far smaller than one whole step still counts as one, so 120 becomes 121.
    wheel.deltaY = 0.1f;
    page->mouseWheelMove (dlmtest::mouseEvent (*page, over, over), wheel);
    wheel.deltaY = 0.1f;
    // The same movement away from the label must do nothing. If the position were ignored, the
    // first design would show 122 and send two blocks.
    page->mouseWheelMove (dlmtest::mouseEvent (*page, { 10, 10 }, { 10, 10 }), wheel);

    if (GetParam().first)
    {
        EXPECT_EQ (page->tempoLabel->getText(), "121");
        EXPECT_EQ (device->sysex (0x19).size(), 1u);
    }
    else
    {
        EXPECT_EQ (page->tempoLabel->getText(), "120");
        EXPECT_TRUE (device->sysex (0x19).empty());
    }
}

// The controls use two routes. Both levels travel as their own controllers, while a tone knob
// sends the whole drum block. No control may use the other route as well.
TEST_P (DrumLoopPage, LevelKnobSendsItsControllerToneKnobsTheBlockAndTheFaderTheLoopLevel)
{
    ASSERT_NO_FATAL_FAILURE (open());
    dlmtest::drag (*page->drumVolumeKnob, { 26, 25 }, { { 26, 15 }, { 26, 5 } });
    const int level = (int) page->drumVolumeKnob->getValue();
    // Makes sure that the drag moved the knob, since the checks after it would prove little at the
    // starting value.
    ASSERT_NE (level, 50);
    EXPECT_EQ (drumBlock()[2], level);
    auto changes = device->controlChanges();
    ASSERT_FALSE (changes.empty());
    // A drag may send several values on the way, so only the last one has to match where the knob
    // ended.
    EXPECT_EQ (changes.back(), std::make_pair (cc (2), level));
    EXPECT_TRUE (device->sysex (0x19).empty());

    device->clear();
    dlmtest::drag (*page->middleKnob, { 26, 25 }, { { 26, 40 } });
    const int middle = (int) page->middleKnob->getValue();
    ASSERT_NE (middle, 50);
    const auto blocks = device->sysex (0x19);
    ASSERT_FALSE (blocks.empty());
    // The block carries the level from the first drag, not the original 50. The level knob must
    // therefore update the stored block too, or the next tone change would send the old level to
    // the device.
    EXPECT_EQ (blocks.back(), dlmtest::drumMessage ({ 0, 3, (uint8_t) level, 40, (uint8_t) middle, 60, 0, 120 }));
    EXPECT_TRUE (device->controlChanges().empty());

    device->clear();
    dlmtest::drag (*page->loopLevelFader, { 120, 9 }, { { 200, 9 } });
    const int loop = page->loopLevelFader->getValue();
    ASSERT_NE (loop, 50);
    changes = device->controlChanges();
    ASSERT_FALSE (changes.empty());
    EXPECT_EQ (changes.back(), std::make_pair (cc (3), loop));
    EXPECT_EQ (device->state().getLooperBlockCopy()[0], loop);
    EXPECT_TRUE (device->sysex (0x18).empty());
}

// A looper button only asks: it sends its command and leaves the stored state alone until the
// device reports a new one.
TEST_P (DrumLoopPage, LooperButtonsSendOneCommandEachAndChangeNothingElse)
{
    ASSERT_NO_FATAL_FAILURE (open());
    // All four buttons are enabled in this state. From idle, stop, clear and undo would be
    // disabled and could not be clicked.
    setDeviceLooperState (drumloop::looperPlayRedo);
    device->kr.device->setIgnoreRequests (true); // what the page does before the device answers
    device->clear();
    for (auto* b : { page->loopRecButton.get(), page->loopStopButton.get(), page->loopClearButton.get(),
                     page->loopUndoButton.get() })
    {
        dlmtest::click (*b);
        ASSERT_TRUE (device->sentAndAnswered()); // a queued change on the same controller is replaced by the next one
    }

    const int state = cc (4);
    // The commands are separate bits, not looper states. Undo sends the same 8 even while its
    // button offers redo.
    const std::vector<std::pair<int, int>> expected { { state, 1 }, { state, 2 }, { state, 4 }, { state, 8 } };
    EXPECT_EQ (device->controlChanges(), expected);
    EXPECT_EQ (device->state().getLooperBlockCopy()[1], drumloop::looperPlayRedo);
    EXPECT_TRUE (device->sysex (0x18).empty());
}

// Walks through a whole looper session with the device answering. Each press has to produce one
// command, one report and the look that belongs to the reported state.
TEST_P (DrumLoopPage, LooperButtonsMoveTheDevicesLooperAndThePageShowsTheStateItReports)
{
    ASSERT_NO_FATAL_FAILURE (open());
    enum class Press { rec, stop, clear, undo, autoRecord };
    // The state is the one expected after the press. Clear and tap have no column, because their
    // enablement follows from whether that state is idle.
    struct Step
    {
        Press press;
        int state;
        const char* recCaption;
        const char* undoCaption;
        bool stopEnabled, undoEnabled;
    };
    // Record, close the loop, overdub a layer, undo and redo it, stop. The page shows a stopped
    // looper as an empty one, so the device holds no loop then: REC records anew. Then CLEAR
    // drops a recorded loop, and automatic recording waits for the player.
    const Step steps[] = {
        { Press::rec, drumloop::looperRec, "REC", "UNDO", false, false },
        { Press::rec, drumloop::looperPlay, "PLAY", "UNDO", true, false },
        { Press::rec, drumloop::looperDub, "DUB", "UNDO", true, false },
        { Press::rec, drumloop::looperPlayUndo, "PLAY", "UNDO", true, true },
        { Press::undo, drumloop::looperPlayRedo, "PLAY", "REDO", true, true },
        { Press::undo, drumloop::looperPlayUndo, "PLAY", "UNDO", true, true },
        { Press::stop, drumloop::looperIdle, "REC", "UNDO", false, false },
        { Press::rec, drumloop::looperRec, "REC", "UNDO", false, false },
        { Press::rec, drumloop::looperPlay, "PLAY", "UNDO", true, false },
        { Press::clear, drumloop::looperIdle, "REC", "UNDO", false, false },
        { Press::autoRecord, drumloop::looperIdle, "REC", "UNDO", false, false },
        { Press::rec, drumloop::looperWaitRec, "WAIT REC", "UNDO", false, false },
        { Press::clear, drumloop::looperIdle, "REC", "UNDO", false, false },
    };

    // The switch leaves the automatic record case to the final return, so the toggle is also what
    // any remaining path yields.
    const auto buttonFor = [this] (Press p) -> juce::Component& {
        switch (p)
        {
            case Press::rec: return *page->loopRecButton;
            case Press::stop: return *page->loopStopButton;
            case Press::clear: return *page->loopClearButton;
            case Press::undo: return *page->loopUndoButton;
            case Press::autoRecord: break;
        }
        return *page->loopRecordModeToggle;
    };
    const auto commandFor = [] (Press p) {
        switch (p)
        {
            case Press::rec: return (int) drumloop::commandRec;
            case Press::stop: return (int) drumloop::commandStop;
            case Press::clear: return (int) drumloop::commandClear;
            case Press::undo: return (int) drumloop::commandUndo;
            case Press::autoRecord: break;
        }
        // Automatic recording is sent in the looper block and has no command. The loop below moves
        // on before it would compare this -1.
        return -1;
    };

    for (const auto& step : steps)
    {
        const auto where = "step to state " + std::to_string (step.state);
        device->clear();
        // The recorder has to exist before the click, or a quick report could be missed. It is new
        // for each step, so an earlier report cannot satisfy the wait.
        sim::BusRecorder bus;
        dlmtest::click (buttonFor (step.press));
        // The toggle writes record mode into byte 2 of the looper block and leaves the looper
        // idle. This step ends here because the device has no new state to report, and its effect
        // shows in the next one, where REC leads to WAIT REC.
        if (step.press == Press::autoRecord)
        {
            ASSERT_EQ (device->sysex (0x18).size(), 1u) << where;
            EXPECT_EQ (device->state().getLooperBlockCopy()[2], 1);
            continue;
        }

        ASSERT_TRUE (bus.waitPosted (NOTIFY_DRUM_LOOP_CHANGED)) << where << ": the device reported nothing";
        const std::vector<std::pair<int, int>> command { { cc (4), commandFor (step.press) } };
        EXPECT_EQ (device->controlChanges(), command) << where;
        EXPECT_EQ (device->state().getLooperBlockCopy()[1], step.state) << where;
        EXPECT_EQ (page->loopRecCaption->getText(), step.recCaption) << where;
        EXPECT_EQ (page->loopUndoCaption->getText(), step.undoCaption) << where;
        EXPECT_TRUE (page->loopRecButton->isEnabled()) << where;
        EXPECT_EQ (page->loopStopButton->isEnabled(), step.stopEnabled) << where;
        // Clear is available in any state but idle, including while waiting or recording, when
        // stop is still disabled.
        EXPECT_EQ (page->loopClearButton->isEnabled(), step.state != drumloop::looperIdle) << where;
        EXPECT_EQ (page->loopUndoButton->isEnabled(), step.undoEnabled) << where;
        EXPECT_EQ (page->tapButton->isEnabled(), step.state == drumloop::looperIdle) << where;
        EXPECT_EQ (page->loopLevelFader->getValue(), 50) << where << ": the report keeps the level";
        EXPECT_TRUE (device->sysex (0x18).empty()) << where << ": a report is not echoed";
    }
    // The test reads the device's own memory here, so it needs the lock. This confirms that the
    // device itself ended idle, not just the page.
    auto lock = device->kr.device->lockState();
    EXPECT_EQ (device->kr.profile().looper[1], drumloop::looperIdle);
}

// Stereo and record mode have no controller of their own, so either toggle sends the complete
// looper block.
TEST_P (DrumLoopPage, TogglesSendTheLooperBlockAndNoControlChange)
{
    ASSERT_NO_FATAL_FAILURE (open());
    dlmtest::click (*page->loopStereoToggle);
    // The block starts at message byte 6 with level 50, state 0 and record mode 0. Stereo is its
    // fourth value and so appears as the 1 at message byte 9.
    const std::vector<uint8_t> stereo { 0xF0, 0x43, 0x58, 0x70, 0x18, 0x01, 50, 0, 0, 1, 0, 0, 0, 0, 0xF7 };
    auto sent = device->sysex (0x18);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], stereo);

    dlmtest::click (*page->loopRecordModeToggle);
    sent = device->sysex (0x18);
    // The record is not cleared between the clicks, so the first message still counts and the
    // second is at index 1. Its byte 8 is the record mode.
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1][8], 1);
    EXPECT_TRUE (device->controlChanges().empty());
}

// Drives the page purely by device reports and checks what each state allows. The order matters,
// because the unknown code is judged against the look that the state before it left.
TEST_P (DrumLoopPage, LooperStatesFromTheDeviceSetPicturesEnablementCaptionsAndLocks)
{
    ASSERT_NO_FATAL_FAILURE (open());
    setDeviceLooperState (drumloop::looperWaitRec);
    // While waiting, the button uses one picture for both positions, so pressing it does not
    // change its look.
    EXPECT_TRUE (pictureIs (*page->loopRecButton, "UI_Drum_Button_Wait_Rec_N_png", "UI_Drum_Button_Wait_Rec_N_png"));
    EXPECT_EQ (page->loopRecCaption->getText(), "WAIT REC");
    // Waiting for the player locks the drum start, while a playing loop, checked next, allows it
    // again.
    EXPECT_FALSE (page->drumPlayButton->isEnabled());
    EXPECT_FALSE (page->loopStopButton->isEnabled());
    EXPECT_TRUE (page->loopClearButton->isEnabled());
    EXPECT_FALSE (page->tapButton->isEnabled());
    EXPECT_FALSE (page->loopStereoToggle->isEnabled());
    EXPECT_FALSE (page->tempoLabel->isEditableOnSingleClick());

    setDeviceLooperState (drumloop::looperPlayRedo);
    EXPECT_TRUE (pictureIs (*page->loopUndoButton, "UI_Drum_Button_Redo_N_png", "UI_Drum_Button_Redo_D_png"));
    EXPECT_EQ (page->loopRecCaption->getText(), "PLAY");
    EXPECT_EQ (page->loopUndoCaption->getText(), "REDO");
    EXPECT_TRUE (page->loopUndoButton->isEnabled());
    EXPECT_TRUE (page->drumPlayButton->isEnabled());
    EXPECT_TRUE (page->isTimerRunning());

    // Blinking: the first tick shows the pressed picture.
    page->timerCallback();
    EXPECT_TRUE (pictureIs (*page->loopRecButton, "UI_Drum_Button_Play_D_png", "UI_Drum_Button_Play_D_png"));
    page->timerCallback();
    // Only the picture at rest alternates. The pressed picture stays the same through both ticks.
    EXPECT_TRUE (pictureIs (*page->loopRecButton, "UI_Drum_Button_Play_N_png", "UI_Drum_Button_Play_D_png"));

    // Play with undo starts on the normal picture.
    setDeviceLooperState (drumloop::looperPlayUndo);
    // Two ticks have brought the blink flag back to where it began, so finding it set here shows
    // that the new state sets it.
    EXPECT_TRUE (page->isBlinkOn());
    page->timerCallback();
    EXPECT_TRUE (pictureIs (*page->loopRecButton, "UI_Drum_Button_Play_N_png", "UI_Drum_Button_Play_D_png"));

    // An unknown code keeps the look, stops blinking and locks the drum side.
    setDeviceLooperState (5);
    EXPECT_FALSE (page->isTimerRunning());
    // The caption is what the previous state, play with undo, left behind. Code 5 has no entry in
    // the state table that could supply a new one.
    EXPECT_EQ (page->loopUndoCaption->getText(), "UNDO");
    EXPECT_FALSE (page->tapButton->isEnabled());
    // The lock covers the tempo controls but not the play button, which stays enabled as it was
    // while playing.
    EXPECT_TRUE (page->drumPlayButton->isEnabled());

    setDeviceLooperState (drumloop::looperIdle);
    EXPECT_FALSE (page->isTimerRunning());
    EXPECT_TRUE (pictureIs (*page->loopRecButton, "UI_Drum_Button_Rec_N_png", "UI_Drum_Button_Rec_D_png"));
    EXPECT_TRUE (page->tapButton->isEnabled());
    EXPECT_FALSE (page->loopStopButton->isEnabled());
}

// Covers changes made on the device itself: tone and tempo by a drum notification, pattern and
// start by their controllers.
TEST_P (DrumLoopPage, DeviceDrumReportRefreshesAndAPatternOutsideTheListShowsDashes)
{
    ASSERT_NO_FATAL_FAILURE (open());
    // Drum notification: bytes 8-12 of the report are drum bytes 3-7.
    device->deviceSends (sim::KrFamilyProfile::notification (0x19, 0x03, { 10, 70, 20, 1, 4 }));
    EXPECT_EQ ((int) page->middleKnob->getValue(), 70);
    // The tempo bytes 1 and 4 join to 1 * 128 + 4 = 132.
    EXPECT_EQ (page->tempoLabel->getText(), "132");
    EXPECT_TRUE (device->sysex (0x19).empty()) << "a report is not echoed";

    // Index 100 lies beyond both lists, with 75 and 68 names, so there is no name to show and no
    // entry to tick.
    device->deviceSends (juce::MidiMessage::controllerEvent (1, cc (1), 100));
    EXPECT_EQ (page->genreLabel->getText(), "--");

    dlmtest::click (*page, page->genreLabel->getBounds().getCentre());
    ASSERT_NO_FATAL_FAILURE (closeOpenedMenu());
    // The second argument makes the iterator descend into the sub menus. Without it the loop would
    // see just the genre entries and never reach a pattern.
    for (juce::PopupMenu::MenuItemIterator genres (page->getGenreMenu(), true); genres.next();)
        EXPECT_FALSE (genres.getItem().isTicked) << genres.getItem().text;

    device->deviceSends (juce::MidiMessage::controllerEvent (1, cc (0), 1));
    EXPECT_TRUE (pictureIs (*page->drumPlayButton, "UI_Drum_Button_Drum_Pause_N_png", "UI_Drum_Button_Drum_Pause_D_png"));
}

// Moving a control in answer to a report must not count as a user's change. Otherwise the device
// would get its own value back, as a controller or as a block.
TEST_P (DrumLoopPage, DeviceLevelControllersMoveTheDrumLevelKnobAndTheLoopLevelFaderWithoutAnEcho)
{
    ASSERT_NO_FATAL_FAILURE (open());
    device->deviceSends (juce::MidiMessage::controllerEvent (1, cc (2), 87));
    EXPECT_EQ ((int) page->drumVolumeKnob->getValue(), 87);
    device->deviceSends (juce::MidiMessage::controllerEvent (1, cc (3), 12));
    EXPECT_EQ (page->loopLevelFader->getValue(), 12);
    EXPECT_TRUE (device->controlChanges().empty()) << "a device change is not sent back";
    EXPECT_TRUE (device->sysex (0x19).empty());
    EXPECT_TRUE (device->sysex (0x18).empty());
}

// Uses the model name instead of an index, so a failing test names its model.
INSTANTIATE_TEST_SUITE_P (AllModels, DrumLoopPage, ::testing::ValuesIn (pageCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The looper captions change typeface and height with the language, while the genre label stays 18
// high. The shared fonts must come out of this unchanged.
TEST (DrumLoopPageLanguage, LooperCaptionsTakeTheLanguagesFontAndOtherPagesKeepTheirs)
{
    Device device (sim::krKr212());
    ASSERT_TRUE (device.connected);

    struct Case { int language; float height; const char* typeface; };
    // French and English share a height but not a typeface, so the height alone would not tell the
    // right font from the wrong one.
    const Case cases[] = { { LANGUAGE_KOREAN, 14.0f, "Font_SY_Plain_Korean_ttf" },
                           { LANGUAGE_THAI, 14.0f, "Font_SY_Plain_Thai_ttf" },
                           { LANGUAGE_FRENCH, 18.0f, "Font_SY_Plain_ttf" },
                           { LANGUAGE_ENGLISH, 18.0f, "Plain_ttf" } };
    for (const auto& c : cases)
    {
        // Set before the page is built, and a new page is made for each case, so the fonts are
        // those chosen at construction.
        LanguageManager::getInstance()->setLanguage (c.language);
        PelDrumLoopPanelKR212 page;
        const auto font = page.loopRecCaption->getFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.language;
        const auto expected = juce::Font (SharedTypeface (c.typeface).get()).getTypefaceName();
        EXPECT_EQ (font.getTypefaceName(), expected) << c.language;
        EXPECT_FLOAT_EQ (page.genreLabel->getFont().getHeight(), 18.0f);
    }
    // The language manager is a singleton that outlives this test, so English is put back for the
    // tests that run later.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    EXPECT_FLOAT_EQ (fontPlain.get().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (fontSYPlainKorean.get().getHeight(), 14.0f);
}

TEST (DrumLoopPageLanguage, LooperToggleCaptionsTakeMostOfTheirRow)
{
    // The toggles are 20 pixels high on the page at 100 %: their captions, off and on, in every
    // language, are at least 10 of them tall (the letters' ink, right of the toggle's light).
    Device device (sim::krKr212());
    ASSERT_TRUE (device.connected);
    // Measures the drawn caption instead of its font, since a typeface may leave much of its
    // nominal height empty. It returns the rows from the first to the last bright pixel.
    const auto captionHeight = [] (juce::Button& toggle)
    {
        const auto picture = toggle.createComponentSnapshot (toggle.getLocalBounds(), true, 1.0f);
        // For a toggle 20 high the scan starts at column 17, so the light is not counted as part
        // of the caption.
        const int pastLight = toggle.getHeight() - 3;
        int top = -1, bottom = -1;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = pastLight; x < picture.getWidth(); ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                // Only nearly opaque, bright pixels count, so the background and the faint edges
                // of the letters do not add to the height.
                if (p.getAlpha() > 200 && std::max ({ p.getRed(), p.getGreen(), p.getBlue() }) >= 150)
                {
                    // Rows are scanned downwards, so top keeps the first hit and bottom ends at
                    // the last.
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        // Both end rows count: rows 5 to 14 give 10. A caption with no bright pixel gives 0 and
        // fails the check instead of passing unnoticed.
        return top < 0 ? 0 : bottom - top + 1;
    };
    // Relies on the language constants being consecutive numbers from English to Russian.
    for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
    {
        LanguageManager::getInstance()->setLanguage (language);
        PelDrumLoopPanelKR212 page;
        for (auto* toggle : { page.loopStereoToggle.get(), page.loopRecordModeToggle.get() })
            for (const bool on : { false, true })
            {
                // Changes the look without informing listeners, so no looper block is sent while
                // measuring.
                toggle->setToggleState (on, juce::dontSendNotification);
                EXPECT_GE (captionHeight (*toggle), 10)
                    << "language " << language << ", " << (toggle == page.loopStereoToggle.get() ? "mono/stereo" : "record mode")
                    << (on ? " on" : " off");
            }
    }
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}
