/*
 * Checks the pedal settings pages of five models against a simulated device, from the click on a
 * page to the bytes the device receives. The KrPedalPages tests run once for the KR58 and once for
 * the KR58MK2, whose pages share the KrPedalPage interface; the MicPedalPages tests cover the
 * KR212, KR580MK2 and KR916, whose choices come from pop-up menus. A test usually writes the
 * preset first, then builds the page, which reads its texts from the program's state, then acts
 * and waits until the traffic is sent and answered. Messages are compared only after that wait.
 */
#include <gtest/gtest.h>

#include "panels/pedal/PelPedalSettingPanelKR212.h"
#include "panels/pedal/PelPedalSettingPanelKR58.h"
#include "panels/pedal/PelPedalSettingPanelKR580MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR58MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR916.h"
#include "protocol/ProtocolMessages.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Pixels.h"
#include "widgets/PelToggle.h"
#include "SettingsTestSupport.h"

using namespace pedalrules;
using settingstest::mouseEvent;

namespace
{
// Bytes from one scene to the next in a preset of the KR58 and KR58MK2: scene 1 starts at 142,
// scene 2 at 284. The tests of the other models take this size from the model instead.
constexpr int partSize = 142;

// Press point and current point are the same and the drag flag is false, so a page sees a plain
// click. The position is in the coordinates of c.
juce::MouseEvent rightEvent (juce::Component& c, juce::Point<int> p, bool down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p.toFloat(), now, 1, false);
}

/** A left press and release at p of c (a component that takes clicks for its children). */
void clickAt (juce::Component& c, juce::Point<int> p)
{
    // Both events go to c itself, not to the label under the point, so c has to find the label
    // from the position. Callers therefore pass the centre of the label's bounds within its
    // parent.
    c.mouseDown (mouseEvent (c, p, p, true));
    c.mouseUp (mouseEvent (c, p, p, false));
}

void rightClickAt (juce::Component& c, juce::Point<int> p)
{
    c.mouseDown (rightEvent (c, p, true));
    // The release event still carries the button that was let go, as on a real peer.
    c.mouseUp (rightEvent (c, p, true));
}

/** Sets the pedal group and module heads in every scene of the current preset, on the
    device and in the program's copy. */
void presetPedals (editortest::EditorHarness& h, const PedalGroup& g, std::initializer_list<std::pair<int, uint8_t>> heads)
{
    // Both locks are held to the end of the function, so nobody who takes them can see the device
    // and the program with different presets.
    auto lock = h.kr.device->lockState();
    const juce::ScopedLock sl (h.state().getLock());
    auto* part = h.state().getCurrentPresetPart();
    // The group is written first and the single bytes after it, so a head given for the same index
    // would win.
    g.toPart (part);
    for (auto [i, v] : heads)
        part[i] = v;
    // The device gets the whole finished part three times, at offsets 0, 142 and 284, so its
    // scenes start out equal.
    for (int scene = 0; scene < 3; ++scene)
        std::copy (part, part + partSize, h.kr.profile().currentPreset.begin() + scene * partSize);
    // Only the current part of the program's copy was changed so far; this carries the pedal group
    // to its other scenes.
    h.state().syncPresetGroup (presetlayout::SYNC_SCENE_PEDAL);
}

/** Every pedal-settings message (F0 43 58 70 13 01 ...) the device received. */
std::vector<std::vector<uint8_t>> pedalMessages (editortest::EditorHarness& h)
{
    return settingstest::sysexWith (h.received(), 0x13, 0x01);
}

// Built from the program's state at the moment of the call, so call it after the change under
// test. A match then shows that the message sent carries what the program has stored.
std::vector<uint8_t> expectedPedalMessage (editortest::EditorHarness& h)
{
    const auto part = h.state().getCurrentPartCopy();
    const auto& layout = h.state().getModel().layout;
    return krmessages::setPedalSet (part.data(), layout.pedalSettings, layout.pedalSettingsLength);
}

// Finds a visible menu entry by its exact text. When there is none the test is marked as failed
// and the first item is returned, so callers get a valid reference and run on; the menu must
// therefore have at least one item.
juce::Label& entry (PedalActionMenu& menu, const juce::String& text)
{
    for (auto* l : menu.getItems())
        if (l->isVisible() && l->getText() == text)
            return *l;
    ADD_FAILURE() << "no entry " << text;
    return *menu.getItems()[0];
}

// What differs between the two runs of the parameterized tests. With mk2 set, the page has no CTRL
// labels and its fourth row is empty.
struct KrPedalCase
{
    sim::KrModelCase model;
    std::unique_ptr<KrPedalPage> (*makePage)();
    bool mk2;
};

// Gives the page classes one common function type, so that a plain function pointer in KrPedalCase
// can choose the page to build.
template <typename Page>
std::unique_ptr<KrPedalPage> makeKrPage()
{
    return std::make_unique<Page>();
}
} // namespace

// The fixture holds nothing: each test builds its own harness from the parameter, so no device or
// preset state passes from one test to the next.
class KrPedalPages : public ::testing::TestWithParam<KrPedalCase>
{
};

TEST_P (KrPedalPages, OpeningShowsTheCurrentPresetAndAsksTheDevice)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // The fourth value is the first pedal's target: in 0x13 the low digit 3 selects AMP and the
    // high digit 1 its parameter, shown as MASTER. 13 and 14 read as T:S.UP and R:S.DN. Byte 3 of
    // the part holds the amp's model, byte 6 the one shown for MOD.
    presetPedals (h, { 0x28, 13, 14, 0x13, 0x04, 10, 90, 0, 100 }, { { 3, 29 }, { 6, 16 } });
    // Counted before the page exists, so the search below looks only at messages that came after
    // this point.
    const auto requests = h.received().size();

    // The texts are checked straight after construction, without waiting for the device: they must
    // come from the program's own copy.
    auto page = GetParam().makePage();
    EXPECT_EQ (page->getClickable (exp1Module)->getText(), "AMP");
    EXPECT_EQ (page->getModelLabel (0)->getText(), "VELAIR");
    EXPECT_EQ (page->getClickable (exp1Parameter)->getText(), "MASTER");
    EXPECT_EQ (page->getClickable (exp2Module)->getText(), "MOD");
    EXPECT_EQ (page->getModelLabel (1)->getText(), "DIST+");
    EXPECT_EQ (page->getClickable (switchT)->getText(), "T:S.UP");
    EXPECT_EQ (page->getClickable (switchR)->getText(), "R:S.DN");
    if (GetParam().mk2)
    {
        EXPECT_EQ (page->getClickable (ctrlFunction), nullptr);
    }
    else
    {
        EXPECT_EQ (page->getClickable (ctrlFunction)->getText(), "DLY");
        EXPECT_EQ (page->getClickable (ctrlOption)->getText(), "S.TAP ON");
    }

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    bool asked = false;
    const auto all = h.received();
    // The request has seven bytes with 0x13 at index 4 like the settings message, but 0x00 at
    // index 5 where that one has 0x01. The size is tested first, so the indexes stay inside the
    // message.
    for (size_t i = requests; i < all.size(); ++i)
        asked = asked || (all[i].getRawDataSize() == 7 && all[i].getRawData()[4] == 0x13 && all[i].getRawData()[5] == 0x00);
    EXPECT_TRUE (asked);
}

TEST_P (KrPedalPages, AModuleChoiceIsWrittenToEverySceneAndSent)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // 0x12 gives the first pedal EFX with parameter select 1, and 0x04 gives the second pedal MOD.
    // The select is not 0 on purpose of the check further down, which expects it to be reset by a
    // new module.
    presetPedals (h, { 0, 0, 0, 0x12, 0x04, 0, 100, 0, 100 }, { { 2, 5 }, { 8, 2 } });
    auto page = GetParam().makePage();
    // Lets the traffic of opening the page finish before the messages are counted, so that the
    // choice alone accounts for the difference.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto before = pedalMessages (h).size();

    auto* label = page->getClickable (exp1Module);
    clickAt (*page, label->getBounds().getCentre());
    auto* menu = page->getActionMenu();
    ASSERT_NE (menu, nullptr);
    // EFX is the module the first pedal already drives, the low digit of 0x12.
    EXPECT_EQ (entry (*menu, "EFX").findColour (juce::Label::textColourId), juce::Colour (0xffb4b4b4));

    // A grey entry changes nothing and closes the menu.
    clickAt (*menu, entry (*menu, "MOD").getBounds().getCentre());
    EXPECT_EQ (page->getActionMenu(), nullptr);
    EXPECT_EQ (h.state().getCurrentPartByte (exp1TargetByte), 0x12);

    // The first menu is gone, so the label is clicked again and the pointer fetched anew; the old
    // one must not be used.
    clickAt (*page, label->getBounds().getCentre());
    menu = page->getActionMenu();
    clickAt (*menu, entry (*menu, "RVB").getBounds().getCentre());
    EXPECT_EQ (page->getActionMenu(), nullptr);
    EXPECT_EQ (label->getText(), "RVB");
    EXPECT_EQ (page->getModelLabel (0)->getText(), "HALL");
    EXPECT_EQ (page->getClickable (exp1Parameter)->getText(), "LEVEL");
    EXPECT_EQ (h.state().getCurrentPartByte (exp1TargetByte), 6); // the parameter select went back to 0
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto sent = pedalMessages (h);
    // Exactly one more message: neither the click on the grey entry nor the reopened menu may have
    // sent anything.
    ASSERT_EQ (sent.size(), before + 1);
    EXPECT_EQ (sent.back(), expectedPedalMessage (h));
    EXPECT_EQ (sent.back().size(), 19u);
    // Reads the target byte in the program's copy of all three scenes, though only one scene is
    // current. The lock is taken afresh for each scene and covers the read.
    for (int scene = 0; scene < 3; ++scene)
    {
        const juce::ScopedLock sl (h.state().getLock());
        EXPECT_EQ (h.state().getCurrentPreset()[scene * partSize + exp1TargetByte], 6) << scene;
    }
}

TEST_P (KrPedalPages, SceneUpOnTheTSwitchPairsTheRSwitchAndAMissingChoiceOpensNothing)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // The switches start at 1 and 2, so both texts have to change when scene up is picked. Target
    // 0x00 leaves the first pedal without a module, and 0x01 gives the second one WAH.
    presetPedals (h, { 0x03, 1, 2, 0x00, 0x01, 0, 100, 0, 100 }, {});
    auto page = GetParam().makePage();
    ASSERT_TRUE (h.gatheredSentAndAnswered()); // the page's own request is answered

    clickAt (*page, page->getClickable (switchT)->getBounds().getCentre());
    auto* menu = page->getActionMenu();
    ASSERT_NE (menu, nullptr);
    clickAt (*menu, entry (*menu, "T:S.UP").getBounds().getCentre());
    EXPECT_EQ (page->getClickable (switchT)->getText(), "T:S.UP");
    // Only the T switch was clicked; the page itself set the R switch to the opposite scene step.
    EXPECT_EQ (page->getClickable (switchR)->getText(), "R:S.DN");

    // No target, and WAH: the parameter menus close at once.
    for (auto type : { exp1Parameter, exp2Parameter })
    {
        clickAt (*page, page->getClickable (type)->getBounds().getCentre());
        EXPECT_EQ (page->getActionMenu(), nullptr) << type;
    }
    // A press on one label and a release on another does nothing.
    auto* a = page->getClickable (exp1Module);
    auto* b = page->getClickable (exp2Module);
    // The release event keeps the first label's centre as its press point, as a real mouse would,
    // so the page can tell that the two points lie on different labels.
    page->mouseDown (mouseEvent (*page, a->getBounds().getCentre(), a->getBounds().getCentre(), true));
    page->mouseUp (mouseEvent (*page, b->getBounds().getCentre(), a->getBounds().getCentre(), false));
    EXPECT_EQ (page->getActionMenu(), nullptr);
    // The fourth row of the KR58MK2 is empty.
    if (GetParam().mk2)
    {
        // The point is written out because getClickable returns null for the CTRL labels on this
        // model, so there are no bounds to take it from.
        clickAt (*page, { 700, 149 });
        EXPECT_EQ (page->getActionMenu(), nullptr);
    }
}

TEST_P (KrPedalPages, TheValuePanelSetsMinimumAndMaximumAndReachesTheDevice)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // The last four values are the limits: 0 to 10 for the first pedal and 20 to 80 for the
    // second. The second has no target (0x00), yet a right click on its parameter still opens the
    // value panel.
    presetPedals (h, { 0, 0, 0, 0x03, 0x00, 0, 10, 20, 80 }, { { 3, 5 } });
    auto page = GetParam().makePage();
    ASSERT_TRUE (h.gatheredSentAndAnswered());

    rightClickAt (*page, page->getClickable (exp2Parameter)->getBounds().getCentre());
    auto* panel = page->getValuePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isFirstPedal());
    // The thumbs are placed 1 ms after the panel opens.
    EXPECT_TRUE (waits::until ([&] { return panel->getMinimumThumb().getX() == thumbXForValue (20); }));
    EXPECT_EQ (panel->getMaximumThumb().getX(), thumbXForValue (80));

    // Closes the second pedal's panel first, so that the pointer fetched after the next right
    // click belongs to the first pedal's.
    page->closeSetValuePanel();

    rightClickAt (*page, page->getClickable (exp1Parameter)->getBounds().getCentre());
    panel = page->getValuePanel();
    ASSERT_TRUE (panel->isFirstPedal());
    // The drag below starts from the minimum thumb's position, so the thumbs must have been placed
    // before it is read.
    ASSERT_TRUE (waits::until ([&] { return panel->getMaximumThumb().getX() == thumbXForValue (10); }));

    // Drag the minimum thumb to the far right, past the maximum (allowed).
    const auto from = panel->getMinimumThumb().getBounds().getCentre();
    panel->mouseDown (mouseEvent (*panel, from, from, true));
    // One drag event for every 10 pixels makes a long run of value changes, which is what the
    // limit on the number of messages below needs to mean anything.
    for (int x = from.x; x <= 900; x += 10)
        panel->mouseDrag (mouseEvent (*panel, { x, from.y }, from, true, true));
    panel->mouseUp (mouseEvent (*panel, { 900, from.y }, from, false, true));
    // The drag runs on to x = 900 and the stored value stops at 100. The minimum now lies above
    // the maximum of 10, and the page does not swap or adjust them.
    EXPECT_EQ (h.state().getCurrentPartByte (exp1MinimumByte), 100);
    EXPECT_EQ (h.state().getCurrentPartByte (exp1MinimumByte + 1), 10); // the other thumb keeps its value
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto sent = pedalMessages (h);
    ASSERT_FALSE (sent.empty());
    EXPECT_LE (sent.size(), 4u); // coalesced, not one per step
    EXPECT_EQ (sent.back(), expectedPedalMessage (h));
    // Bytes 14 and 15 of the message carry the first pedal's minimum and maximum.
    EXPECT_EQ (sent.back()[14], 100);
    EXPECT_EQ (sent.back()[15], 10);

    // A press beside the thumbs on the picture does nothing; outside it closes the panel.
    panel->mouseDown (mouseEvent (*panel, { 680, 150 }, { 680, 150 }, true));
    EXPECT_NE (page->getValuePanel(), nullptr);
    // The page gives up the panel during this press, so the pointer must not be used after it.
    panel->mouseDown (mouseEvent (*panel, { 300, 400 }, { 300, 400 }, true));
    EXPECT_EQ (page->getValuePanel(), nullptr);
}

TEST_P (KrPedalPages, ThePedalTypeChoosesThePicture)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    auto page = GetParam().makePage();
    // The order matters: type 0 follows types with a picture, which shows that it clears the old
    // one, and type 1 then shows that a picture can come back.
    for (auto [type, shown] : { std::pair<uint8_t, bool> { 2, true }, { 3, true }, { 0, false }, { 1, true } })
    {
        // The picture is checked on the next line without a wait, so the notification has to reach
        // the page before this call returns.
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_TYPE, &type, 1);
        EXPECT_EQ (page->getPedalPicture().getImage().isValid(), shown) << (int) type;
    }
}

namespace
{
/** The picture a freshly opened page shows for the pedal the device reports (1 the dual
    footswitch, 2 the expression pedal); invalid when none arrives. */
juce::Image reportedPedalPicture (editortest::EditorHarness& h, const KrPedalCase& param, uint8_t type)
{
    {
        // The inner block releases the device's lock before the page is built, since the device
        // has to work on the page's request while this function waits.
        auto lock = h.kr.device->lockState();
        h.kr.profile().pedalType = type;
    }
    // Opening the page asks the device, whose reply names the pedal plugged in.
    auto page = param.makePage();
    // A new page is built for each call, so a picture left over from another type cannot end the
    // wait. On a timeout the caller gets an invalid image and reports it.
    if (! waits::until ([&] { return page->getPedalPicture().getImage().isValid(); }))
        return {};
    // A juce::Image shares its pixels by reference count, so the returned picture outlives the
    // page that is destroyed here.
    return page->getPedalPicture().getImage();
}
} // namespace

TEST_P (KrPedalPages, TheFootswitchUnitAndTheExpressionPedalTheDeviceReportsLookDifferent)
{
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    // Indexed by pedal type, so slot 0 stays empty.
    juce::Image shown[3];
    for (const uint8_t type : { uint8_t (1), uint8_t (2) })
    {
        shown[type] = reportedPedalPicture (h, GetParam(), type);
        ASSERT_TRUE (shown[type].isValid()) << (int) type;
    }
    EXPECT_FALSE (testsupport::samePixels (shown[1], shown[2]))
        << "the dual footswitch looks like the expression pedal";
}

TEST_P (KrPedalPages, TheReportedPedalsCableEndsInsideItsPicture)
{
    // The pedal's picture stands apart from the device's, so nothing of it may run off its
    // edges: a cable cut off there ends in mid-air.
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    for (const uint8_t type : { uint8_t (1), uint8_t (2) })
    {
        const auto picture = reportedPedalPicture (h, GetParam(), type);
        ASSERT_TRUE (picture.isValid()) << (int) type;
        // The outer two pixels on each side must be empty. Alpha up to 64 of 255 does not count as
        // drawn, which lets a soft, nearly transparent edge pass.
        constexpr int border = 2, drawnAlpha = 64;
        const int w = picture.getWidth(), hgt = picture.getHeight();
        int atEdge = 0;
        // In a picture 100 pixels wide, the columns tested over the full height are 0, 1, 98 and
        // 99; the rows work the same way.
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x)
                if ((x < border || y < border || x >= w - border || y >= hgt - border)
                    && picture.getPixelAt (x, y).getAlpha() > drawnAlpha)
                    ++atEdge;
        EXPECT_EQ (atEdge, 0) << "pedal type " << (int) type << " runs off its picture";
    }
}

namespace
{
/** The marks of the sketch's call-out texts as the page shows it at 100 %: the dark marks on
    the box's light ground clear of the drawn unit (the largest dark mark, the lines that start
    on it included) and thicker than a line; their bounds. */
std::vector<juce::Rectangle<int>> calloutMarks (juce::Component& page, juce::Component& sketch)
{
    // Taken from the page and cut to the sketch's bounds, so the light ground behind a transparent
    // sketch is in the shot too. Without it the brightness test would have nothing to compare
    // with.
    const auto shot = page.createComponentSnapshot (sketch.getBounds(), true, 1.0f);
    const int w = shot.getWidth(), h = shot.getHeight();
    // One entry per pixel: -1 until the pixel is assigned, then the number of its mark, which is
    // also its index in bounds and sizes.
    std::vector<int> mark ((size_t) (w * h), -1);
    const auto dark = [&] (int x, int y) { return shot.getPixelAt (x, y).getBrightness() < 0.55f; };

    std::vector<juce::Rectangle<int>> bounds;
    std::vector<int> sizes;
    // Collects connected dark pixels by flood fill: the first unassigned dark pixel met in row
    // order starts a new mark, and the loop below gathers all that hangs together with it.
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0)
        {
            if (! dark (x0, y0) || mark[(size_t) (y0 * w + x0)] >= 0)
                continue;
            const int id = (int) bounds.size();
            juce::Rectangle<int> box (x0, y0, 1, 1);
            int size = 0;
            // An explicit stack instead of recursion, because the drawn unit may cover many
            // thousands of pixels and would make the calls very deep.
            std::vector<juce::Point<int>> todo { { x0, y0 } };
            mark[(size_t) (y0 * w + x0)] = id;
            while (! todo.empty())
            {
                const auto p = todo.back();
                todo.pop_back();
                ++size;
                box = box.getUnion ({ p.x, p.y, 1, 1 });
                // Looks at the eight neighbours, so strokes that touch only at a corner stay one
                // mark. The pixel itself is visited as well but is already assigned.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int x = p.x + dx, y = p.y + dy;
                        if (x >= 0 && y >= 0 && x < w && y < h && dark (x, y) && mark[(size_t) (y * w + x)] < 0)
                        {
                            // Assigned when pushed, not when popped; otherwise a pixel could be
                            // pushed by several neighbours and be counted more than once in size.
                            mark[(size_t) (y * w + x)] = id;
                            todo.push_back ({ x, y });
                        }
                    }
            }
            bounds.push_back (box);
            sizes.push_back (size);
        }
    // max_element on an empty list would return its end, which must not be used as an index.
    if (bounds.empty())
        return {};
    const auto unit = bounds[(size_t) (std::max_element (sizes.begin(), sizes.end()) - sizes.begin())];
    // A call-out's line starts at an amber dot on its part; the letters have no colour.
    const auto coloured = [&] (juce::Rectangle<int> b)
    {
        for (int y = b.getY(); y < b.getBottom(); ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
                if (shot.getPixelAt (x, y).getSaturation() > 0.5f)
                    return true;
        return false;
    };
    std::vector<juce::Rectangle<int>> marks;
    // Drops whatever overlaps the unit's bounding box, is under 3 pixels in either direction, or
    // holds a coloured pixel. A line of 40 by 2 pixels goes by its height, while a letter of 7 by
    // 10 stays.
    for (const auto& b : bounds)
        if (! b.intersects (unit) && b.getWidth() >= 3 && b.getHeight() >= 3 && ! coloured (b))
            marks.push_back (b);
    return marks;
}
} // namespace

TEST_P (KrPedalPages, TheSketchsCallOutsAreAtLeastTenPixelsTall)
{
    // Read beside the box's texts, whose capitals are about as tall.
    constexpr int tallEnough = 10, letters = 10;
    editortest::EditorHarness h (GetParam().model, 7, false);
    ASSERT_TRUE (h.connected);
    auto page = GetParam().makePage();
    auto& sketch = page->getSketchMap();
    ASSERT_TRUE (sketch.getImage().isValid());
    const auto marks = calloutMarks (*page, sketch);
    // Without this lower limit the loop below would pass on an empty list, for instance when the
    // call-outs are not drawn at all.
    EXPECT_GE ((int) marks.size(), letters) << "the call-outs' letters";
    for (const auto& m : marks)
        EXPECT_GE (m.getHeight(), tallEnough) << "a mark at " << m.toString() << " of the sketch";
}

// The model's name becomes the end of the test's name; GoogleTest accepts only letters, digits and
// underscores there and needs the names to differ.
INSTANTIATE_TEST_SUITE_P (Models, KrPedalPages,
                          ::testing::Values (KrPedalCase { sim::krKr58(), makeKrPage<PelPedalSettingPanelKR58>, false },
                                             KrPedalCase { sim::krKr58Mk2(), makeKrPage<PelPedalSettingPanelKR58MK2>, true }),
                          [] (const auto& info) { return juce::String (info.param.model.name).toStdString(); });

//==============================================================================
namespace
{
// Lists the menu's entries in order with "*" after a ticked one, so a test can check text and tick
// in one comparison. With enabledOnly, entries that cannot be chosen are left out.
juce::StringArray menuTexts (const juce::PopupMenu& menu, bool enabledOnly = false)
{
    juce::StringArray result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! enabledOnly || it.getItem().isEnabled)
            result.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    return result;
}

// Opens the label's menu by a release alone and closes it again. dismissAllActiveMenus returns
// true as long as it found a menu to dismiss, so the wait repeats it until none is left. The page
// keeps the menu's contents, which the caller reads through getChoiceMenu.
void releaseOnLabel (MicPedalPage& page, int index)
{
    const auto p = page.getChoiceLabel (index)->getBounds().getCentre();
    page.mouseUp (mouseEvent (page, p, p, false));
    // Closed, and gone once its callback has run.
    EXPECT_TRUE (waits::until ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
}
} // namespace

TEST (MicPedalPages, ExpressionTargetOfKr212AndKr580Mk2)
{
    for (bool kr212 : { true, false })
    {
        editortest::EditorHarness h (kr212 ? sim::krKr212() : sim::krKr580Mk2(), 7, false);
        ASSERT_TRUE (h.connected);
        const int pedalByte = h.state().getModel().layout.pedalModule;
        {
            const juce::ScopedLock sl (h.state().getLock());
            // Stored before the page is built, since the page reads its label's text on opening. 3
            // stands for AMP.
            h.state().getCurrentPresetPart()[pedalByte] = 3;
        }
        std::unique_ptr<MicPedalPage> page;
        if (kr212)
            page = std::make_unique<PelPedalSettingPanelKR212>();
        else
            page = std::make_unique<PelPedalSettingPanelKR580MK2>();
        EXPECT_EQ (page->getChoiceLabel (0)->getText(), expTargetText (h.state().getCurrentPartByte (pedalByte)));

        releaseOnLabel (*page, 0);
        const auto items = menuTexts (page->getChoiceMenu());
        // Seven entries for the values 0 to 6, in order, so the entry at index 3 is the stored
        // value and carries the tick.
        ASSERT_EQ (items.size(), 7);
        EXPECT_EQ (items[3], "AMP*");

        for (int twice = 0; twice < 2; ++twice) // a choice equal to the stored one is sent again
            page->applyChoice (page->getChoiceLabel (0), 7);
        // Menu ids are one above the stored value, because a pop-up menu returns 0 for no choice:
        // id 7 stores 6, which is RVB.
        EXPECT_EQ (h.state().getCurrentPartByte (pedalByte), 6);
        EXPECT_EQ (page->getChoiceLabel (0)->getText(), "RVB");
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto cc = h.controlChanges();
        ASSERT_GE (cc.size(), 1u);
        EXPECT_EQ (cc.back(), std::make_pair ((int) h.controllerAt (79), 6));
        if (! kr212)
        {
            const juce::ScopedLock sl (h.state().getLock());
            for (int scene = 0; scene < 3; ++scene)
                EXPECT_EQ (h.state().getCurrentPreset()[scene * h.state().getModel().partSize + pedalByte], 6) << scene;
        }
        // Id 0 must be ignored; taken as a choice it would store 0 - 1.
        page->applyChoice (page->getChoiceLabel (0), 0); // dismissed
        EXPECT_EQ (h.state().getCurrentPartByte (pedalByte), 6);
    }
}

TEST (MicPedalPages, Kr580Mk2FootswitchModeS3AndWahType)
{
    editortest::EditorHarness h (sim::krKr580Mk2(), 7, false);
    ASSERT_TRUE (h.connected);
    // Both bytes are set before the page is built: byte 22 holds which of the ticks 0 to 2 is on,
    // and byte 23 whether tick 3 is on.
    h.state().setSystemByte (22, 0);
    h.state().setSystemByte (23, 0);
    PelPedalSettingPanelKR580MK2 page;
    EXPECT_TRUE (page.getTick (0)->getToggleState());
    EXPECT_FALSE (page.getTick (3)->getToggleState());

    settingstest::clickOn (*page.getTick (3));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getSystemByte (23), 1);
    {
        // Looks at the device's own system block, to show that the click arrived there and not
        // only in the program's copy.
        auto lock = h.kr.device->lockState();
        EXPECT_EQ (h.kr.profile().systemBlock[23], 1);
    }
    settingstest::clickOn (*page.getTick (2));
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getSystemByte (22), 2);
    {
        auto lock = h.kr.device->lockState();
        EXPECT_EQ (h.kr.profile().systemBlock[22], 2);
    }

    // Ticks 4 to 7 stand for the wah types 1 to 4, so index 6 is type 3.
    settingstest::clickOn (*page.getTick (4 + 2)); // wah type 3
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (h.state().getModuleType (0), 3);
    EXPECT_EQ (h.controlChanges().back(), std::make_pair ((int) h.controllerAt (0), 3));

    // The device changing the wah type moves the tick; another controller does not.
    h.state().setModuleType (0, 1);
    // The notification packs controller * 256 + value into one int. The state already holds type
    // 1, but this one names the next controller, so the page must leave the tick at index 6.
    int packed = (h.controllerAt (0) + 1) * 256 + 1;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, sizeof (packed));
    EXPECT_TRUE (page.getTick (6)->getToggleState());
    // Now the wah's own controller: the page takes up type 1 and the tick moves to index 4.
    packed = h.controllerAt (0) * 256 + 1;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, sizeof (packed));
    EXPECT_TRUE (page.getTick (4)->getToggleState());
}

TEST (MicPedalPages, TheFourWahTypesLookApartOnKr580Mk2AndKr916)
{
    // The same wah box stands on both pages; a user tells the types apart by the pedal drawn
    // above each type's tick.
    for (bool kr916 : { false, true })
    {
        editortest::EditorHarness h (kr916 ? sim::krKr916() : sim::krKr580Mk2(), 7, false);
        ASSERT_TRUE (h.connected);
        std::unique_ptr<MicPedalPage> page;
        if (kr916)
            page = std::make_unique<PelPedalSettingPanelKR916>();
        else
            page = std::make_unique<PelPedalSettingPanelKR580MK2>();
        // At twice the page's size, the resolution the pictures are drawn at.
        constexpr int scale = 2;
        // Coordinates in this picture are twice those of the page, so the rectangles below are
        // multiplied by the same scale.
        const auto shot = page->createComponentSnapshot (page->getLocalBounds(), true, (float) scale);

        // The pedal above each tick: the rows between the box heading and the type captions.
        constexpr int firstWahTick = 4, wahTypes = 4, pedalWidth = 56, pedalTop = 198, pedalBottom = 266;
        std::vector<juce::Image> pedals;
        for (int i = 0; i < wahTypes; ++i)
        {
            const auto* tick = page->getTick (firstWahTick + i);
            ASSERT_NE (tick, nullptr) << i;
            // Centres the 56 pixel wide cut-out on the tick, so it follows the tick's column on
            // either page.
            const auto x = tick->getBounds().getCentreX() - pedalWidth / 2;
            pedals.push_back (shot.getClippedImage (juce::Rectangle<int> (x, pedalTop, pedalWidth, pedalBottom - pedalTop) * scale));
        }
        // Two pixels differing by 40, 30 and 20 give 90 and count as alike; 40, 40 and 20 give 100
        // and count as apart.
        constexpr int clearDifference = 96; // summed over red, green and blue
        // Compares the six pairs among the four types. A cut-out is 112 by 136 pixels, 15232 in
        // all, so more than 3046 of them must be clearly apart.
        for (size_t i = 0; i < pedals.size(); ++i)
            for (size_t j = i + 1; j < pedals.size(); ++j)
            {
                int apart = 0;
                for (int y = 0; y < pedals[i].getHeight(); ++y)
                    for (int x = 0; x < pedals[i].getWidth(); ++x)
                    {
                        const auto a = pedals[i].getPixelAt (x, y), b = pedals[j].getPixelAt (x, y);
                        const auto d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                       + std::abs (a.getBlue() - b.getBlue());
                        apart += d > clearDifference ? 1 : 0;
                    }
                // Grain and a pixel's shift stay far below this; a pedal of another colour or shape does not.
                EXPECT_GT (apart, pedals[i].getWidth() * pedals[i].getHeight() / 5)
                    << (kr916 ? "KR916" : "KR580MK2") << ": wah type " << i + 1 << " looks like type " << j + 1;
            }
    }
}

TEST (MicPedalPages, Kr916FootswitchFunctionsAreSentAsPedalSettings)
{
    editortest::EditorHarness h (sim::krKr916(), 7, false);
    ASSERT_TRUE (h.connected);
    {
        // Bytes 121 and 122 hold the functions of the two footswitches, shown by labels 0 and 1.
        // The second gets 7, DLY, so that the first one's menu has a function to refuse.
        const juce::ScopedLock sl (h.state().getLock());
        h.state().getCurrentPresetPart()[121] = 0;
        h.state().getCurrentPresetPart()[122] = 7;
    }
    PelPedalSettingPanelKR916 page;
    EXPECT_EQ (page.getChoiceLabel (0)->getText(), "---");
    EXPECT_EQ (page.getChoiceLabel (1)->getText(), "DLY");

    releaseOnLabel (page, 0);
    // DLY is in use by the other footswitch, so neither it nor its variant with S.T. can be chosen
    // here, while the switch's own current entry stays enabled and ticked.
    const auto enabled = menuTexts (page.getChoiceMenu(), true);
    EXPECT_FALSE (enabled.contains ("DLY"));
    EXPECT_FALSE (enabled.contains ("DLY w S.T."));
    EXPECT_TRUE (enabled.contains ("SCN3:OFF"));
    EXPECT_TRUE (enabled.contains ("---*"));

    // Id 26 stores 25, again one below the menu id.
    page.applyChoice (page.getChoiceLabel (0), 26);
    EXPECT_EQ (h.state().getCurrentPartByte (121), 25);
    EXPECT_EQ (page.getChoiceLabel (0)->getText(), "SCN3:OFF");
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto sent = pedalMessages (h);
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back(), expectedPedalMessage (h));
    EXPECT_EQ (sent.back().size(), 14u);
}

namespace
{
/** The open pop-up menu: a temporary window on the desktop. */
juce::Component* openPedalMenuWindow()
{
    // The menu is not a child of the page but a desktop window of its own, so it is looked for
    // among the desktop's components. The peer is tested for null before its style flags are read.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        if (c->isShowing() && c->getPeer() != nullptr
            && (c->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            return c;
    }
    return nullptr;
}

template <typename Page>
std::unique_ptr<MicPedalPage> makeMicPage()
{
    return std::make_unique<Page>();
}

// One model whose menu is left open while its page is destroyed. downs is one more than stored,
// because the first press highlights the first entry, which stands for 0.
struct LateChoiceCase
{
    sim::KrModelCase (*model)();
    std::unique_ptr<MicPedalPage> (*makePage)();
    bool footswitch; ///< KR916: the CTRL 2 menu, else the expression-pedal target's
    int downs;       ///< arrow presses down to the item
    uint8_t stored;  ///< the value the item stands for
};
} // namespace

TEST (MicPedalPages, AChoiceInAMenuThatOutlivesItsPageIsStoredAndSent)
{
    const LateChoiceCase cases[] = {
        { sim::krKr212, makeMicPage<PelPedalSettingPanelKR212>, false, 6, 5 },       // "DLY"
        { sim::krKr580Mk2, makeMicPage<PelPedalSettingPanelKR580MK2>, false, 7, 6 }, // "RVB"
        { sim::krKr916, makeMicPage<PelPedalSettingPanelKR916>, true, 9, 8 },        // CTRL 2 "RVB"
    };

    for (const auto& c : cases)
    {
        editortest::EditorHarness h (c.model(), 7, false);
        SCOPED_TRACE (h.kr.portName());
        ASSERT_TRUE (h.connected);
        const bool kr916 = c.footswitch;
        const int byte = kr916 ? 122 : h.state().getModel().layout.pedalModule;
        {
            const juce::ScopedLock sl (h.state().getLock());
            // Starts from 0, so that the stored value can only come from the late choice. The
            // other footswitch is cleared as well: a function it held would be disabled, the arrow
            // keys would skip it, and the presses would land on another entry.
            h.state().getCurrentPresetPart()[byte] = 0;
            if (kr916)
                h.state().getCurrentPresetPart()[121] = 0;
        }
        // Counted before the menu opens, so the checks at the end can demand exactly one new
        // message.
        const auto ccBefore = h.controlChanges().size();
        const auto pedalBefore = pedalMessages (h).size();

        // The page lies in a window on the screen, as in the program: a menu closes at once
        // while no window of the program has the focus.
        juce::Component window;
        window.setSize (980, 768);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        window.toFront (true);
        auto page = c.makePage();
        window.addAndMakeVisible (*page);
        const auto onLabel = page->getChoiceLabel (kr916 ? 1 : 0)->getBounds().getCentre();
        page->mouseUp (mouseEvent (*page, onLabel, onLabel, false));
        ASSERT_TRUE (waits::until ([] { return openPedalMenuWindow() != nullptr; })) << "no menu";

        // The page goes (the toolbar or a disconnection closes it) while its menu stays open:
        // the menu's next check of its window ran (the framework's menus check at 20 Hz).
        page.reset();
        // 20 checks a second are 50 ms apart; waiting 51 ms lets one of them fall after the page's
        // end.
        constexpr int menuCheckMs = 1000 / 20;
        ASSERT_TRUE (waits::timersRan (menuCheckMs + 1));
        auto* menu = openPedalMenuWindow();
        ASSERT_NE (menu, nullptr) << "the menu closed with its page";
        for (int i = 0; i < c.downs; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        // Return picks the highlighted entry. From here on the choice has to be handled without
        // the page, which no longer exists.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The choice comes through the menu's callback, once the menu is gone.
        ASSERT_TRUE (waits::until ([&] { return openPedalMenuWindow() == nullptr && h.state().getCurrentPartByte (byte) == c.stored; }));
        ASSERT_TRUE (h.gatheredSentAndAnswered());

        EXPECT_EQ (h.state().getCurrentPartByte (byte), c.stored);
        // The KR916 sends its footswitch function inside a pedal settings message, while the other
        // two models send their pedal target as a control change.
        if (kr916)
        {
            const auto sent = pedalMessages (h);
            ASSERT_EQ (sent.size(), pedalBefore + 1);
            EXPECT_EQ (sent.back(), expectedPedalMessage (h));
            // The device's own preset must hold the value too, which shows that it understood the
            // message.
            auto lock = h.kr.device->lockState();
            EXPECT_EQ (h.kr.profile().currentPreset[(size_t) byte], c.stored);
        }
        else
        {
            const auto cc = h.controlChanges();
            ASSERT_EQ (cc.size(), ccBefore + 1);
            EXPECT_EQ (cc.back(), std::make_pair ((int) h.controllerAt (79), (int) c.stored));
            const juce::ScopedLock sl (h.state().getLock());
            const auto& model = h.state().getModel();
            // The number of scenes comes from the model here, so the loop stays inside the preset
            // for both models that reach it.
            for (int scene = 0; scene < model.partsPerPreset; ++scene)
                EXPECT_EQ (h.state().getCurrentPreset()[scene * model.partSize + byte], c.stored) << scene;
        }
    }
}
