// The amplifier view of every KR-family editor: the microphone's positions carry each model's
// own names (centre first on KR58 and KR58MK2, edge first on the later models), the head
// stands on its cabinet, and the microphone stands over the speaker's centre or edge that its
// position names, clear of the cabinet's name. Pictures are measured from their pixels and from the drawing parameters the
// picture manifest gives them.

#include <gtest/gtest.h>

#include <functional>

#include "AmpViewSupport.h"
#include "BinaryData.h"
#include "app/PelTipsComponent.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/KrPopupMenu.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/BuiltInResources.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/Pixels.h"
#include "support/PictureManifest.h"

#include <cmath>
#include <map>

using editortest::EditorHarness;
using testsupport::centreOf;
using testsupport::click;
using testsupport::drag;
using testsupport::mouse;

namespace
{
using ampview::closeBlockEditor;
using ampview::closeEditorPoint;
using ampview::forEachModelEditor;
using ampview::firstHeadAmp;
using ampview::micPositionEntry;
using ampview::ModelCase;
using ampview::models;
using ampview::refreshed;
using ampview::showPreset;

// Half of the 0 to 255 alpha range: a soft edge or shadow pixel below 128 counts as not drawn, in
// the measurements here and in the check of the capsule's pixel.
constexpr int opaque = 128;
constexpr float tolerance = 2.0f; // shown pixels

// Gives an empty string when there is no tips component, so a comparison with an expected name
// fails as an ordinary mismatch instead of crashing the test.
juce::String tipText()
{
    auto* tips = CommonCode::getInstance()->getTips();
    return tips == nullptr ? juce::String() : tips->getText();
}

// Reads text such as "120,80" as the point (120, 80), in the picture's own pixels, so callers must
// scale it to the shown size. A missing key reads as empty text, gives no tokens and ends as (-1,
// -1), as does text without exactly two parts.
juce::Point<float> pointOption (const juce::StringPairArray& options, const juce::String& key)
{
    const auto xy = juce::StringArray::fromTokens (options[key], ",", "");
    return xy.size() == 2 ? juce::Point<float> (xy[0].getFloatValue(), xy[1].getFloatValue())
                           : juce::Point<float> (-1.0f, -1.0f);
}

/** Where a shown picture's drawn (opaque) rows start or end, in editor pixels, looking only at
    the columns between fromX and toX (editor pixels). */
float drawnEdge (const juce::Component& shown, const juce::Image& picture, float fromX, float toX, bool bottom)
{
    const auto bounds = shown.getBounds().toFloat();
    // The two factors run in opposite directions: sx turns editor columns into picture columns, sy
    // turns picture rows back into editor rows. A 400 by 300 picture shown at 200 by 150 has sx 2
    // and sy 0.5.
    const auto sx = (float) picture.getWidth() / bounds.getWidth();
    const auto sy = bounds.getHeight() / (float) picture.getHeight();
    // Clamped because callers may pass the component's own right edge, which maps to one column
    // past the picture's last.
    const int x0 = juce::jlimit (0, picture.getWidth() - 1, (int) ((fromX - bounds.getX()) * sx));
    const int x1 = juce::jlimit (0, picture.getWidth() - 1, (int) ((toX - bounds.getX()) * sx));
    for (int i = 0; i < picture.getHeight(); ++i)
    {
        // The scan begins at the side asked for, so the first row holding an opaque pixel is the
        // edge. For the bottom, y + 1 gives the boundary below that row, not its top: with a
        // component at y 100 and sy 0.5, last drawn row 279 gives 100 + 280 * 0.5 = 240.
        const int y = bottom ? picture.getHeight() - 1 - i : i;
        for (int x = x0; x <= x1; ++x)
            if (picture.getPixelAt (x, y).getAlpha() >= opaque)
                return bounds.getY() + (float) (bottom ? y + 1 : y) * sy;
    }
    // No opaque pixel lies between the two columns.
    return -1.0f;
}

/** What a shown picture draws, as on screen: its snapshot, transparent where it draws nothing. */
juce::Image shownPixels (juce::Component& shown)
{
    // Scale 1 makes one image pixel equal one component pixel, which lets measureStand go from one
    // picture to another by adding and subtracting positions alone.
    return shown.createComponentSnapshot (shown.getLocalBounds(), true, 1.0f);
}

/** The stand as the editor shows it, measured against the microphone and the cabinet behind. */
struct StandView
{
    int pixels = 0;          ///< drawn pixels
    int holding = 0;         ///< of them, behind the microphone's drawn pixels
    int overCabinet = 0;     ///< of them, over the cabinet's drawn pixels
    int readable = 0;        ///< of those, with a contrast of 3:1 or more to the cabinet under them
    int bottom = -1;         ///< editor row below the lowest drawn row
};

// The three components must share one parent, as their positions are compared directly. Each drawn
// pixel of the stand is moved to editor coordinates and then into the other two snapshots: pixel
// (5, 10) of a holder at (100, 200) is editor point (105, 210), and so (25, 60) in a cabinet at
// (80, 150).
StandView measureStand (juce::Component& holder, juce::Component& mic, juce::Component& cabinet)
{
    const auto stand = shownPixels (holder), micPixels = shownPixels (mic), cabinetPixels = shownPixels (cabinet);
    const auto drawnAt = [] (const juce::Image& image, const juce::Component& shown, juce::Point<int> p) {
        // The point may lie outside this component altogether; the bounds test turns that into
        // "not drawn" before a pixel is read.
        const auto local = p - shown.getPosition();
        return image.getBounds().contains (local) && image.getPixelAt (local.x, local.y).getAlpha() >= opaque;
    };
    StandView view;
    for (int y = 0; y < stand.getHeight(); ++y)
        for (int x = 0; x < stand.getWidth(); ++x)
        {
            const auto colour = stand.getPixelAt (x, y);
            if (colour.getAlpha() < opaque)
                continue;
            const auto at = holder.getPosition() + juce::Point<int> (x, y);
            ++view.pixels;
            // One past the row, the same convention as drawnEdge with bottom set, so that the two
            // results can be compared. It stays -1 if nothing of the stand is drawn.
            view.bottom = juce::jmax (view.bottom, at.y + 1);
            // Visibility is asked separately because a snapshot can hold a component's pixels even
            // while it is hidden.
            if (mic.isVisible() && drawnAt (micPixels, mic, at))
                ++view.holding;
            if (drawnAt (cabinetPixels, cabinet, at))
            {
                // Read only after drawnAt has shown that the point is inside the cabinet and
                // opaque there, so the contrast is taken against a real cabinet colour and not a
                // transparent one.
                const auto under = cabinetPixels.getPixelAt (at.x - cabinet.getX(), at.y - cabinet.getY());
                ++view.overCabinet;
                if (testsupport::contrastRatio (colour, under) >= 3.0)
                    ++view.readable;
            }
        }
    return view;
}

} // namespace

TEST (ChainEditorMicrophone, EveryModelNamesAndSendsItsPositionsInItsOwnOrder)
{
    // An ASSERT that fails inside this lambda returns from the lambda alone, not from the test
    // body.
    forEachModelEditor ([&] (const ModelCase& c, EditorHarness& h, KrChainEditor& shown) {
        auto* editor = &shown;
        // The arguments are cabinet value, amplifier and microphone position. Position 0 is the
        // start that both the first tip and the drag sequence below rely on.
        showPreset (h, 7, 1, 0);
        closeBlockEditor (*editor);

        auto* mic = editor->getChildByMember ("micImage");
        ASSERT_TRUE (mic->isVisible());
        // Indexed by the stored position value. Only the ends swap between models: value 2 is "MIC
        // CENTER" where the edge comes first and "MIC EDGE" elsewhere, while value 1 is the middle
        // on both.
        const juce::String keys[]
            = { c.edgeFirst ? "MIC EDGE" : "MIC CENTER", "MIC MIDDLE", c.edgeFirst ? "MIC CENTER" : "MIC EDGE" };
        const int controller = h.controllerAt (micPositionEntry);

        // The pointer on the microphone names where it stands.
        editor->mouseMove (mouse (*editor, centreOf (mic), centreOf (mic)));
        EXPECT_EQ (tipText(), juce::translate (keys[0]));

        // Dragged step by step to the right and back: each step is stored, sent and named.
        for (const int target : { 1, 2, 1, 0 })
        {
            // Each target is one step from the stored value, so only the direction has to be
            // worked out: 0 to 1 and 1 to 2 drag by +40 pixels, 2 to 1 and 1 to 0 by -40. The
            // order 1, 2, 1, 0 covers all four moves.
            const int dx = target > (int) h.state().getCurrentPresetValueByMidiCC (controller, false) ? 40 : -40;
            // Taken anew in each pass, since the microphone stands elsewhere after a step and a
            // press at its old centre could miss it.
            const auto start = centreOf (mic);
            // The drag passes through a point halfway, 20 pixels out, and must still end exactly
            // one position further.
            drag (*editor, start, { start.translated (dx / 2, 0), start.translated (dx, 0) });
            EXPECT_EQ (h.state().getCurrentPresetValueByMidiCC (controller, false), target);
            EXPECT_EQ (tipText(), juce::translate (keys[target])) << "at position " << target;
            EXPECT_TRUE (h.gatheredSentAndAnswered());
            EXPECT_EQ (testsupport::lastValueOf (h.controlChanges(), controller), target) << "at position " << target;
        }
    });
}

TEST (ChainEditorMicrophone, HeadsStandOnTheirCabinetsAndTheMicrophoneOverTheSpeakerItNames)
{
    const auto options = testsupport::manifestOptions();
    forEachModelEditor ([&] (const ModelCase& c, EditorHarness& h, KrChainEditor& shown) {
        auto* editor = &shown;
        click (*editor, closeEditorPoint);

        auto* cabinet = editor->getChildByMember ("cabinetImage");
        auto* head = editor->getChildByMember ("ampHeadImage");
        auto* mic = editor->getChildByMember ("micImage");
        auto* holder = editor->getChildByMember ("micHolderImage");
        const int headAmp = firstHeadAmp();
        ASSERT_GT (headAmp, 0);
        const auto& cabinets = ModelerConfig::getInstance()->cabNames;
        // Cabinets can be skipped by several conditions below, so these counters show at the end
        // that the checks really ran.
        int heads = 0, miked = 0;

        for (int index = 1; index < cabinets.size(); ++index)
        {
            const auto name = cabinets[index];
            const auto* entry = CommonCode::getInstance()->getAmpCabinetConfig (name);
            if (entry == nullptr)
                continue;
            const auto& values = ModelerConfig::getInstance()->cabNumbers;
            // The list index and the value stored in the preset can differ: where cabNumbers has
            // entries it translates one into the other, and where it is empty the index itself is
            // the value.
            const int irType = values.isEmpty() ? index : values[index];
            showPreset (h, irType, headAmp, 0);
            if (!cabinet->isVisible())
                continue;
            const auto cabinetPicture = testsupport::builtInPicture (entry->image);

            // A head placed on the cabinet: its lowest drawn row meets the cabinet's top.
            if (head->isVisible() && entry->yHead != 0.0f)
            {
                const auto* ampEntry = CommonCode::getInstance()->getAmpCabinetConfig (
                    ModelerConfig::getInstance()->ampNames[headAmp]);
                ASSERT_NE (ampEntry, nullptr);
                const auto headPicture = testsupport::builtInPicture (ampEntry->imageHead);
                // Both edges are measured over the middle 40 percent of the head's width, so what
                // is drawn near its sides has no influence. A head at x 100 and 200 wide is
                // compared from 160 to 240.
                const auto from = (float) head->getX() + (float) head->getWidth() * 0.3f;
                const auto to = (float) head->getRight() - (float) head->getWidth() * 0.3f;
                const auto headBottom = drawnEdge (*head, headPicture, from, to, true);
                const auto cabinetTop = drawnEdge (*cabinet, cabinetPicture, from, to, false);
                EXPECT_NEAR (headBottom, cabinetTop, tolerance) << name << ": head " << head->getBounds().toString()
                                                                << ", cabinet " << cabinet->getBounds().toString();
                ++heads;
            }

            if (!mic->isVisible())
                continue;

            // The speaker the microphone stands before, as drawn, in editor pixels.
            const auto& cabinetOptions = options.at (entry->image);
            // One factor from the widths serves both axes, which holds only while the picture is
            // shown in its own proportions. A 600 pixel wide picture shown 300 wide gives 0.5, so
            // a speaker at (200, 240) with radius 90 lies (100, 120) from the cabinet's corner
            // with radius 45.
            const auto scale = (float) cabinet->getWidth() / (float) cabinetPicture.getWidth();
            const auto speaker = cabinet->getPosition().toFloat() + pointOption (cabinetOptions, "speaker") * scale;
            const auto radius = cabinetOptions["radius"].getFloatValue() * scale;
            // A missing radius option reads as 0 and stops here; otherwise centre, middle and edge
            // would all be expected at the same place.
            ASSERT_GT (radius, 0.0f) << name << " (" << entry->image << ") draws no speaker for the microphone";
            // Its name, shown (editor pixels).
            const auto letters = ampview::nameLetters (cabinetPicture);
            const auto shownLetters = juce::Rectangle<float> ((float) letters.getX(), (float) letters.getY(),
                                                              (float) letters.getWidth(), (float) letters.getHeight())
                                          * scale
                                      + cabinet->getPosition().toFloat();

            for (int position = 0; position <= 2; ++position)
            {
                // The value is stored before the refresh is posted, and the positions are read
                // only once the editor has refreshed; measuring earlier would see the previous
                // layout.
                h.state().setCurrentPresetMidiCCValue (h.controllerAt (micPositionEntry), (uint8_t) position);
                krstate::post (NOTIFY_PRESET_REFRESH);
                ASSERT_TRUE (refreshed (*editor));
                // The value stored under entry 66 is the microphone's index in micNames, whose
                // name leads to its picture and so to its aim point.
                const auto* micEntry = CommonCode::getInstance()->getMicDisplayConfig (
                    ModelerConfig::getInstance()
                        ->micNames[h.state().getCurrentPresetValueByMidiCC (h.controllerAt (66), false)]);
                ASSERT_NE (micEntry, nullptr);
                const auto micPicture = testsupport::builtInPicture (micEntry->image);
                const auto aim = mic->getPosition().toFloat()
                    + pointOption (options.at (micEntry->image), "aim")
                        * ((float) mic->getWidth() / (float) micPicture.getWidth());

                // Position 0 and 2 are the centre and the edge in the model's own order; 1 halfway.
                const bool atCentre = position == (c.edgeFirst ? 2 : 0);
                // With a radius of 45 the expected distance is 22.5 at position 1. Position 0
                // expects 45 and position 2 expects 0 on edge-first models, and the reverse on the
                // others.
                const auto wanted = position == 1 ? radius * 0.5f : (atCentre ? 0.0f : radius);
                // Only the distance counts, so the microphone may stand to the left or the right
                // of the speaker's centre.
                EXPECT_NEAR (std::abs (aim.x - speaker.x), wanted, tolerance)
                    << name << " position " << position << ": capsule at " << aim.toString() << ", speaker centre "
                    << speaker.toString() << " radius " << radius;
                EXPECT_NEAR (aim.y, speaker.y, tolerance) << name << " position " << position;
                // This corner and the opposite one below span the square around the speaker; with
                // both inside the cabinet's rectangle, the whole circle is.
                EXPECT_TRUE (cabinet->getBounds().toFloat().contains (speaker.translated (radius, radius))) << name;
                EXPECT_TRUE (cabinet->getBounds().toFloat().contains (speaker.translated (-radius, -radius))) << name;
                // The cabinet's name stays clear of the microphone and its stand.
                for (auto* front : { mic, holder })
                    EXPECT_FALSE (! letters.isEmpty() && testsupport::drawsOver (*front, shownLetters.getSmallestIntegerContainer()))
                        << name << " position " << position << ": " << (front == mic ? "the microphone" : "its stand")
                        << " covers the name at "
                        << shownLetters.toString();
                // The capsule is drawn where its parameters say.
                EXPECT_GE (micPicture
                               .getPixelAt ((int) pointOption (options.at (micEntry->image), "aim").x,
                                   (int) pointOption (options.at (micEntry->image), "aim").y)
                               .getAlpha(),
                    opaque);
            }
            // Counts cabinets, not positions: one for each that passes through the loop above.
            ++miked;
        }
        // The counters belong to one run of the lambda, so each model needs at least four heads
        // and four cabinets with a microphone by itself.
        EXPECT_GT (heads, 3);
        EXPECT_GT (miked, 3);
    });
}

TEST (ChainEditorMicrophone, EachMicrophoneChosenFromTheListShowsItsOwnPicture)
{
    // An index into the cabinet list, translated through cabNumbers below where that has entries.
    constexpr int microphoneCabinet = 7;
    constexpr int microphoneList = 100;
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    forEachModelEditor ([&] (const ModelCase&, EditorHarness& h, KrChainEditor& editor) {
        const auto& values = ModelerConfig::getInstance()->cabNumbers;
        showPreset (h, values.isEmpty() ? microphoneCabinet : values[microphoneCabinet], firstHeadAmp(), 0);
        closeBlockEditor (editor);
        auto* mic = dynamic_cast<PelImage*> (editor.getChildByMember ("micImage"));
        ASSERT_NE (mic, nullptr);
        auto& list = *editor.getEffectModelPopup();
        const auto& names = ModelerConfig::getInstance()->micNames;

        // Holds the pictures seen so far. Each new one is compared with all earlier ones, so every
        // pair is checked once: four microphones make six comparisons.
        std::vector<std::pair<juce::String, juce::Image>> shown;
        for (int row = 0; row < names.size(); ++row)
        {
            ASSERT_TRUE (mic->isVisible()) << names[row];
            click (editor, centreOf (mic), rightButton);
            ASSERT_TRUE (list.isVisible());
            ASSERT_EQ (list.getCurrentModule(), microphoneList);
            // The list's labels are taken to stand in the order of micNames; the stored value
            // checked below confirms that clicking label number row selects that same index.
            click (list, centreOf (list.getItemLabels()[row]));
            ASSERT_TRUE (refreshed (editor));
            closeBlockEditor (editor);
            ASSERT_EQ (h.state().getCurrentPresetValueByMidiCC (h.controllerAt (66), false), row) << names[row];
            for (const auto& [other, picture] : shown)
                EXPECT_FALSE (testsupport::samePixels (mic->getImage(), picture))
                    << names[row] << " looks like " << other;
            // A juce::Image is a shared handle to its pixels, so a real copy is kept; later
            // drawing into the same image would otherwise change the stored picture too.
            shown.emplace_back (names[row], mic->getImage().createCopy());
        }
        EXPECT_GE (shown.size(), 4u);
    });
}

TEST (ChainEditorMicrophone, TheStandHoldsTheMicrophoneOnTheFloorAndReadsOnEveryCabinet)
{
    // Every microphone at every place, on a speaker cabinet and on the DR112 (which shifts the
    // places), and then every cabinet the microphone stands before, dark cloth and light.
    constexpr int microphoneEntry = 66;
    forEachModelEditor ([&] (const ModelCase&, EditorHarness& h, KrChainEditor& editor) {
        click (editor, closeEditorPoint);
        auto& holder = *editor.getChildByMember ("micHolderImage");
        auto& mic = *editor.getChildByMember ("micImage");
        auto& cabinet = *editor.getChildByMember ("cabinetImage");
        const auto& cabinets = ModelerConfig::getInstance()->cabNames;
        const auto& values = ModelerConfig::getInstance()->cabNumbers;
        const auto irType = [&] (int index) { return values.isEmpty() ? index : values[index]; };
        const int microphones = ModelerConfig::getInstance()->micNames.size();
        int miked = 0;

        // Returns whether there was a microphone to measure, not whether the expectations held: a
        // failed EXPECT is recorded and the result is still true. Callers use false to leave out
        // the remaining positions of a cabinet without a microphone.
        const auto check = [&] (int index, int microphone, int position, bool readsOnCloth) {
            // Stored before showPreset, so that the view it brings up already has this microphone.
            h.state().setCurrentPresetMidiCCValue (h.controllerAt (microphoneEntry), (uint8_t) microphone);
            showPreset (h, irType (index), firstHeadAmp(), position);
            closeBlockEditor (editor);
            if (!mic.isVisible())
                return false;
            const auto where = cabinets[index] + ", microphone " + juce::String (microphone) + ", position "
                             + juce::String (position);
            const auto view = measureStand (holder, mic, cabinet);
            EXPECT_GE (view.pixels, 300) << where << ": the stand is hardly drawn";
            EXPECT_GE (view.holding, 8) << where << ": the stand does not reach the microphone";
            // It stands where the cabinet stands, a little in front of it.
            const auto floor = drawnEdge (cabinet, dynamic_cast<PelImage&> (cabinet).getImage(),
                                          (float) cabinet.getX(), (float) cabinet.getRight(), true);
            // Together with the next check this allows a narrow band: for a cabinet ending at row
            // 400, the stand must end between 398 and 408.
            EXPECT_GE ((float) view.bottom, floor - tolerance) << where << ": the stand floats above the floor";
            EXPECT_LE ((float) view.bottom, floor + 8.0f) << where << ": the stand's feet are below the floor";
            if (readsOnCloth)
            {
                // At least a quarter of the overlapping pixels must stand out; multiplying avoids
                // integer division. With 200 pixels over the cabinet 50 are enough, and a stand
                // that does not overlap it passes as 0 against 0.
                EXPECT_GE (view.readable * 4, view.overCabinet)
                    << where << ": " << view.readable << " of the stand's " << view.overCabinet
                    << " pixels over the cabinet stand out from it";
            }
            return true;
        };

        // The contrast is not asked for in this pass, only reach and footing. The break leaves
        // just the position loop, so the next microphone is still tried.
        for (const int index : { 1, 2 })
            for (int microphone = 0; microphone < microphones; ++microphone)
                for (int position = 0; position <= 2; ++position)
                    if (!check (index, microphone, position, false))
                        break;
        for (int index = 1; index < cabinets.size(); ++index)
            for (int position = 0; position <= 2; ++position)
            {
                if (!check (index, 0, position, true))
                    break;
                // Added at position 0 only, so a cabinet measured at three positions counts once
                // towards the minimum of eight.
                miked += position == 0 ? 1 : 0;
            }
        EXPECT_GE (miked, 8);
    });
}
