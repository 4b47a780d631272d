// Renders every widget in its states to one PNG sheet per family under the build tree
// (snapshots/widgets-*.png) and checks the sizes the layouts rely on.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/CustomLookAndFeel.h"
#include "widgets/PelButtons.h"
#include "widgets/PelCustomMenu.h"
#include "widgets/PelEffectDisplays.h"
#include "widgets/PelFaders.h"
#include "widgets/PelImage.h"
#include "widgets/PelKnob.h"
#include "widgets/PelParaEQComponent.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"
#include "widgets/PelStudioCompress.h"
#include "widgets/PelToggle.h"
#include "widgets/WidgetMath.h"
#include "app/UiConstants.h"
#include "support/ui/SnapshotSheet.h"

using widgettest::FakeModelState;
using widgettest::FakeServices;
using widgettest::mouseAt;

namespace
{
using testsupport::sheetWidth;

/** Captions are given at least this width, so short widgets keep readable labels. */
constexpr int minCaptionWidth = 90;

/** Paints what lies under a widget in its panel. */
using Backdrop = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

/** Lays snapshots out in rows, each with a caption under it, and writes the sheet. */
class Sheet
{
public:
    explicit Sheet (juce::String familyName) : family (std::move (familyName)) {}

    /** Snapshots c (its own bounds, children included) and checks its size. */
    void add (const juce::String& caption, juce::Component& c, int expectedWidth = -1, int expectedHeight = -1)
    {
        // The empty braces make an empty std::function, which addOver tests before calling it.
        addOver (caption, c, {}, expectedWidth, expectedHeight);
    }

    /** As add, over a backdrop standing in for the panel picture the widget sits on. */
    void addOver (const juce::String& caption, juce::Component& c, const Backdrop& backdrop, int expectedWidth = -1,
                  int expectedHeight = -1)
    {
        // The width alone decides whether the size is checked. Pass both or neither: a width
        // without a height would compare the height with -1 and fail.
        if (expectedWidth >= 0)
        {
            EXPECT_EQ (c.getWidth(), expectedWidth) << family << ": " << caption;
            EXPECT_EQ (c.getHeight(), expectedHeight) << family << ": " << caption;
        }

        // At least one pixel each way, so that a widget without a size still yields a valid image.
        // The image starts fully transparent.
        juce::Image img (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        {
            // The inner block ends the Graphics before the picture is handed on, so all drawing
            // into it is finished by then.
            juce::Graphics g (img);
            if (backdrop)
            {
                // Whatever clip, transform, font or colour the backdrop sets is undone before the
                // widget is drawn.
                juce::Graphics::ScopedSaveState state (g);
                backdrop (g, c.getLocalBounds());
            }
            // Images are drawn with the context's current opacity, so it is set to full and does
            // not depend on what came before.
            g.setOpacity (1.0f);
            // Scale 1 keeps one pixel per widget unit. Where the widget paints nothing, the
            // snapshot is transparent and the backdrop shows through.
            g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), 0, 0);
        }
        addImage (caption, img);
    }

    /** Adds a picture made another way (menus, scrollbars). */
    void addImage (const juce::String& caption, const juce::Image& image) { cells.push_back ({ caption, image }); }

    /** Writes snapshots/widgets-<family>.png; returns the file. */
    juce::File write()
    {
        // The family name is part of the file name, so it has to be different for each test; two
        // tests sharing one would write to the same file.
        return testsupport::writeSnapshotSheet ("Widgets: " + family, "widgets-" + family + ".png", cells, minCaptionWidth);
    }

    int size() const noexcept { return (int) cells.size(); }

private:
    juce::String family;
    // Holds finished pictures, not widgets, in the order they were added. A test may therefore let
    // a widget go out of scope right after adding it, or change the same widget and add it again.
    std::vector<testsupport::SheetCell> cells;
};

/** The slot a vertical fader of the effect panels slides in. */
void faderSlot (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Six pixels wide and six shorter than the fader: a 120 high fader gets a slot from y 3 to y
    // 117.
    const auto slot = area.toFloat().withSizeKeepingCentre (6.0f, (float) area.getHeight() - 6.0f);
    g.setColour (juce::Colour (0xff0c0e11));
    g.fillRoundedRectangle (slot, 3.0f);
    g.setColour (juce::Colour (0x33ffffff));
    // A light line along the right edge, shortened by the corner radius of 3 at both ends so that
    // it does not run past the rounding.
    g.drawVerticalLine ((int) slot.getRight(), slot.getY() + 3.0f, slot.getBottom() - 3.0f);
}

/** The compressor plot of the studio compressor's panel: a screen with a 10 dB grid under
    the 282 x 274 plot at (70, 69). */
void compressorScreen (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xff2a2f36));
    g.fillRoundedRectangle (area.toFloat(), 10.0f);
    // Has to match the bounds of the compressor's draw component, or the grid would no longer lie
    // under the curve.
    const auto plot = juce::Rectangle<float> (70.0f, 69.0f, 282.0f, 274.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9eef2), plot.getX(), plot.getY(), juce::Colour (0xffcfd8df),
                                             plot.getX(), plot.getBottom(), false));
    g.fillRoundedRectangle (plot.expanded (6.0f), 6.0f);
    g.setColour (juce::Colour (0x33203040));
    // Seven levels from -60 to 0 dB. Input and output share the scale, so one point on the
    // diagonal supplies both the vertical and the horizontal line for its level.
    for (int db = -60; db <= 0; db += 10)
    {
        // Uses the shared pixel mapping with an inset of 5, the same inset the curve is tested
        // with, instead of a second formula that could drift away from it. The result is relative
        // to the plot, so the plot's origin is added below.
        const auto p = WidgetMath::compressorPixel ({ (float) db, (float) db }, plot.getWidth(), plot.getHeight(), 5.0f);
        g.drawVerticalLine ((int) (plot.getX() + p.x), plot.getY(), plot.getBottom());
        g.drawHorizontalLine ((int) (plot.getY() + p.y), plot.getX(), plot.getRight());
    }
    g.setColour (juce::Colour (0xffdddddd));
    g.setFont (14.0f);
    g.drawText ("INPUT (dB)", juce::Rectangle<float> (70.0f, 356.0f, 282.0f, 18.0f), juce::Justification::centred);
    // The two end labels are centred at x 73 and 350, close to the plot edges at 70 and 352.
    g.drawText ("-60", juce::Rectangle<float> (58.0f, 356.0f, 30.0f, 18.0f), juce::Justification::centred);
    g.drawText ("0", juce::Rectangle<float> (335.0f, 356.0f, 30.0f, 18.0f), juce::Justification::centred);
    g.drawText ("STUDIO COMP", juce::Rectangle<float> (70.0f, 30.0f, 282.0f, 24.0f), juce::Justification::centred);
}

/** The effect panel the parametric EQ editor sits on; the editor's response plot draws its
    own plot area, grid and curves over it. */
void eqPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d232a), 0.0f, (float) area.getY(), juce::Colour (0xff12161b),
                                             0.0f, (float) area.getBottom(), false));
    g.fillRect (area);
}

// The assertion leaves this helper, not the calling test. That does no harm as long as the call is
// the last step of a test.
void expectSheetWritten (const juce::File& file)
{
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // A file that cannot be decoded gives an invalid image of width 0, so this check also catches
    // a damaged sheet.
    EXPECT_EQ (image.getWidth(), sheetWidth);
    EXPECT_GT (image.getHeight(), 100);
}

/** A knob filmstrip in the widget's layout: 12 frames a row, frame n turned 3n degrees from
    6 o'clock. The built-in strips come from the display configurations; this one only
    shows the widget picking frames. */
juce::Image knobStrip (int side)
{
    // 12 columns by 10 rows make 120 cells, and 120 frames of 3 degrees make one full turn.
    juce::Image strip (juce::Image::ARGB, side * 12, side * 10, true);
    juce::Graphics g (strip);
    for (int n = 0; n < WidgetMath::knobFramesPerTurn; ++n)
    {
        // Frames run along the rows: frame 25 is in column 1 of row 2, which for a side of 140
        // starts at (140, 280). A tenth of the side is left free around the knob so that
        // neighbouring frames do not touch.
        const auto cell = juce::Rectangle<float> ((float) ((n % 12) * side), (float) ((n / 12) * side), (float) side,
                                                  (float) side)
                              .reduced ((float) side * 0.1f);
        const auto angle = (float) WidgetMath::knobAngleRadians ((float) n * 3.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5f66), cell.getCentreX(), cell.getY(),
                                                 juce::Colour (0xff1e2126), cell.getCentreX(), cell.getBottom(), false));
        g.fillEllipse (cell);
        g.setColour (juce::Colour (0xff0e1013));
        g.drawEllipse (cell, (float) side * 0.03f);
        juce::Path pointer;
        const auto r = cell.getWidth() * 0.5f;
        // The pointer is built around the origin and points straight up, from 0.47 to 0.92 of the
        // radius. It has to be rotated first and then moved to the cell centre; the other order
        // would swing it around the corner of the strip.
        pointer.addRoundedRectangle (-r * 0.06f, -r * 0.92f, r * 0.12f, r * 0.45f, r * 0.05f);
        g.setColour (juce::Colour (0xfffba800));
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cell.getCentre()));
    }
    return strip;
}

/** A side-knob strip: 10 x 5 frames, frame f at 2f percent. */
juce::Image sideKnobStrip()
{
    // 10 columns of 100 and 5 rows of 150 pixels, so 50 frames at twice the 50 x 75 size of the
    // widget.
    juce::Image strip (juce::Image::ARGB, 1000, 750, true);
    juce::Graphics g (strip);
    for (int f = 0; f < WidgetMath::sideKnobFrames; ++f)
    {
        // Frame 37 is in column 7 of row 3 and starts at (700, 450).
        const auto cell = juce::Rectangle<float> ((float) ((f % 10) * 100), (float) ((f / 10) * 150), 100.0f, 150.0f);
        const auto wheelArea = cell.reduced (28.0f, 8.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2f35), wheelArea.getX(), 0.0f,
                                                 juce::Colour (0xff6b7079), wheelArea.getCentreX(), 0.0f, true));
        g.fillRoundedRectangle (wheelArea, 10.0f);
        g.setColour (juce::Colour (0xff111316));
        for (int i = 0; i < 12; ++i)
        {
            // The twelve ridges are 12 pixels apart and move down 2.5 pixels per frame, so the
            // wheel seems to turn. The remainder brings a ridge that leaves at the bottom back in
            // at the top: with a height of 134, an offset of 254.5 becomes 120.5.
            const auto yy = wheelArea.getY() + std::fmod ((float) i * 12.0f + (float) f * 2.5f, wheelArea.getHeight());
            g.fillRect (wheelArea.getX() + 4.0f, yy, wheelArea.getWidth() - 8.0f, 3.0f);
        }
        // 49 is the index of the last frame, so the mark runs from the bottom at frame 0 to the
        // top at frame 49.
        const auto markY = wheelArea.getBottom() - wheelArea.getHeight() * (float) f / 49.0f;
        g.setColour (juce::Colour (0xfffba800));
        // The mark is 6 pixels high and centred on its position, so at both ends half of it would
        // stick out. The limit keeps it whole inside the wheel.
        g.fillRect (wheelArea.getX(), juce::jlimit (wheelArea.getY(), wheelArea.getBottom() - 6.0f, markY - 3.0f),
                    wheelArea.getWidth(), 6.0f);
    }
    return strip;
}

/** Wah frames standing in for the configuration's: a treadle rocking from heel (0) to
    toe (last frame), seen from above. The widget shows a frame at (5, 15) at half size, so
    the art keeps to the frame's top-left 92 x 92 pixels. */
juce::Array<juce::Image> wahFrames (int count)
{
    juce::Array<juce::Image> frames;
    for (int i = 0; i < count; ++i)
    {
        // Twice the 51 x 61 size at which the picture component shows it. Placed at (5, 15) in a
        // 51 x 61 widget, it has 46 x 46 units to be seen in, which is 92 x 92 pixels of the art.
        juce::Image img (juce::Image::ARGB, 102, 122, true);
        juce::Graphics g (img);
        // Needs a count of at least 2: a single frame would divide 0 by 0.
        const auto toe = (float) i / (float) (count - 1);
        // Ends at x 78 and y 90, inside the visible 92 pixels.
        const auto body = juce::Rectangle<float> (14.0f, 2.0f, 64.0f, 88.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3e44), body.getX(), 0.0f, juce::Colour (0xff16181b),
                                                 body.getRight(), 0.0f, false));
        g.fillRoundedRectangle (body, 10.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (body, 10.0f, 2.0f);

        // The treadle: its toe end rises (and looks longer) as the pedal goes down.
        const auto treadle = juce::Rectangle<float> (19.0f, 8.0f + 10.0f * (1.0f - toe), 54.0f, 62.0f + 6.0f * toe);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff55595f).brighter (0.3f * toe), 0.0f, treadle.getY(),
                                                 juce::Colour (0xff202226), 0.0f, treadle.getBottom(), false));
        g.fillRoundedRectangle (treadle, 6.0f);
        g.setColour (juce::Colour (0xff111214));
        // One grip ridge every 7 pixels, ending before the lower rounding. Since the treadle
        // grows, the number changes with the frame: 7 at the heel, 8 at the toe.
        for (float y = treadle.getY() + 8.0f; y < treadle.getBottom() - 6.0f; y += 7.0f)
            g.fillRoundedRectangle (treadle.getX() + 6.0f, y, treadle.getWidth() - 12.0f, 3.0f, 1.5f);
        // The lamp is never fully out; its opacity goes from 0.4 at the heel to 1 at the toe.
        g.setColour (juce::Colour (0xfffba800).withAlpha (0.4f + 0.6f * toe));
        g.fillEllipse (42.0f, 78.0f, 8.0f, 8.0f);
        frames.add (img);
    }
    return frames;
}
} // namespace

TEST (WidgetGallery, Knobs)
{
    FakeServices services;
    Sheet sheet ("knobs");
    // Made once and shared by the knobs below. Its frames are 140 pixels square, twice the size at
    // which the knobs are shown.
    const auto strip = knobStrip (140);

    for (int value : { 0, 25, 50, 75, 100 })
    {
        PelKnob knob;
        knob.setSize (70, 70);
        knob.setDisplayMode (PelKnob::filmstripDisplay);
        // With travel from 30 to 330 degrees, value 50 is at 180 degrees, which is frame 60 of
        // this strip, with the pointer straight up.
        knob.setStartAngle (30.0f);
        knob.setEndAngle (330.0f);
        knob.setFilmstripImage (strip);
        knob.setValue ((float) value, false);
        sheet.add ("knob " + juce::String (value), knob, 70, 70);
    }

    // No start or end angle is set here, so this knob shows the built-in full turn as well as the
    // disabled state.
    PelKnob disabled;
    disabled.setSize (70, 70);
    disabled.setDisplayMode (PelKnob::filmstripDisplay);
    disabled.setFilmstripImage (strip);
    disabled.setValue (60.0f, false);
    disabled.setKnobEnabled (false);
    sheet.add ("full turn 60", disabled);

    const auto side = sideKnobStrip();
    // The strip has one frame for every 2 percent, so 70 has its own frame, 35, while 37 falls
    // between frames 18 and 19.
    for (int value : { 0, 37, 70, 100 })
    {
        PelSideKnob knob;
        knob.setFilmstripImage (side);
        // No size is set on the side knob, so the 50 x 75 checked in the next line is the one it
        // gives itself.
        knob.setValue (value, false);
        sheet.add ("side knob " + juce::String (value), knob, 50, 75);
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, Faders)
{
    FakeServices services;
    Sheet sheet ("faders");

    // The untouched fader ends at 99, so these are its two ends and a value near the middle.
    for (int value : { 0, 50, 99 })
    {
        PelFaderComponent fader;
        fader.setValue ((float) value, true, false);
        sheet.addOver ("fader " + juce::String (value), fader, faderSlot, 35, 120);
    }
    {
        // As the effect panels set one up, with the configuration's thumb pictures.
        PelFaderComponent fader;
        fader.setFaderImages (25, 120, loadWidgetImage ("_Fader_2_Normal.png"), loadWidgetImage ("_Fader_2_Disable.png"));
        fader.setRange (0, 100, 1);
        // The range goes in first, so that 70 is placed on the 0 to 100 scale and not on the
        // built-in one.
        fader.setValue (70.0f, true, false);
        sheet.addOver ("panel fader 70", fader, faderSlot, 25, 120);
        fader.setFaderEnabled (false);
        sheet.addOver ("panel fader disabled", fader, faderSlot, 25, 120);
    }

    for (int style : { 0, 1 })
        for (int value : { 0, 20, 40 })
        {
            PelIRFaderComponent bar;
            bar.setFillStyle (style);
            bar.setValue (value, false);
            sheet.add ("IR fill " + juce::String (style) + ", " + juce::String (value), bar, 280, 18);
        }
    {
        PelIRFaderComponent bar;
        bar.setValue (25, false);
        // The handlers are called directly, without a window or a real mouse. The position is read
        // from the thumb after setValue has moved it, so the pointer is sure to be on it.
        bar.mouseMove (mouseAt (bar, (float) bar.getThumb().getBounds().getCentreX(), 9));
        sheet.add ("IR thumb over", bar);
        // No release follows, which leaves the thumb pressed while the picture is taken.
        bar.mouseDown (mouseAt (bar, (float) bar.getThumb().getBounds().getCentreX(), 9));
        sheet.add ("IR thumb down", bar);
    }
    // The two ends and the middle of this bar's range.
    for (int value : { 0, 12, 24 })
    {
        PelSettingVolumeComponent bar;
        bar.setValue (value, false);
        sheet.add ("settings volume " + juce::String (value), bar, 280, 18);
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, PicturesTogglesAndButtons)
{
    FakeServices services;
    Sheet sheet ("buttons");

    {
        PelImage image ("img");
        image.setSize (60, 60);
        image.setImage (loadWidgetImage ("AmpParts_Tube_0015_png"));
        sheet.add ("picture", image);
        image.setEnabled (false);
        sheet.add ("picture disabled", image);
    }
    {
        PelToggle toggle ("t");
        toggle.setDrawMode (PelToggle::drawnFromPictures);
        toggle.setImages (loadWidgetImage ("SendReturn_Toggle_Down.png"), loadWidgetImage ("SendReturn_Toggle_Up.png"));
        toggle.setSize (60, 60);
        sheet.add ("toggle off", toggle);
        toggle.setToggleState (true, juce::dontSendNotification);
        sheet.add ("toggle on", toggle);
        toggle.setEnabled (false);
        sheet.add ("toggle disabled", toggle);
    }
    {
        // No draw mode is set, so this toggle shows what it looks like without pictures of its
        // own.
        PelToggle toggle ("look-and-feel toggle");
        toggle.setButtonText ("toggle");
        toggle.setSize (110, 24);
        sheet.add ("drawn by the look", toggle);
    }

    for (auto suffix : { "_png", "_CN_png", "_German_png", "_Russian_png" })
    {
        // The suffix is set in the services before the toggle is built, and the same one is passed
        // to the setup call, so both sources name the same language.
        services.suffix = suffix;
        PelToggleLanguage toggle ("pos");
        setupLanguageToggle (&toggle, "PatchLevel_Toggle_Pre", "PatchLevel_Toggle_Post", suffix, -1, nullptr, 2.0f);
        // The same 300 x 30 is expected for every suffix, so a language picture must not change
        // the space the toggle takes in its layout.
        sheet.add (juce::String ("pre ") + suffix, toggle, 300, 30);
        toggle.setToggleState (true, juce::dontSendNotification);
        sheet.add (juce::String ("post ") + suffix, toggle, 300, 30);
    }
    // Put back before the next widgets are made; otherwise they would be built with the last
    // suffix of the loop.
    services.suffix = "_png";

    {
        PelButtonLanguage button ("b");
        button.setSize (150, 15);
        button.setImageNames ("PatchLevel_Toggle_Pre", "PatchLevel_Toggle_Post", "PatchLevel_Toggle_Post", "_png");
        sheet.add ("language button", button);
    }
    {
        PelPlistButton plist;
        // Three tube frames far apart in the sequence, so that the three states are easy to tell
        // apart on the sheet.
        plist.setImages (loadWidgetImage ("AmpParts_Tube_0000_png"), loadWidgetImage ("AmpParts_Tube_0010_png"),
                         loadWidgetImage ("AmpParts_Tube_0020_png"));
        for (juce::int16 state = 0; state < 3; ++state)
        {
            plist.setState (state);
            sheet.add ("multi-state " + juce::String (state), plist, 50, 50);
        }
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, PatchLevel)
{
    FakeServices services;
    Sheet sheet ("patch-level");

    {
        PelPatchLevelComponent tvb;
        tvb.setValue (0.0f, false);
        sheet.add ("TVB-550, 0", tvb, 484, 280);
        tvb.setValue (65.0f, false);
        // The thumb centre is read after setValue, since the value decides where the thumb is; a
        // position taken earlier would miss it.
        tvb.mouseMove (mouseAt (tvb, (float) tvb.getThumb().getBounds().getCentreX(),
                                (float) tvb.getThumb().getBounds().getCentreY()));
        sheet.add ("TVB-550, 65, thumb over", tvb, 484, 280);
    }
    {
        PelPatchLevelComponentKR58 kr58;
        kr58.setMinValue (30);
        kr58.setMaxValue (80);
        // Pressed and not released, so the picture shows the MAX thumb held down.
        kr58.mouseDown (mouseAt (kr58, (float) kr58.getMaxThumb().getBounds().getCentreX(),
                                 (float) kr58.getMaxThumb().getBounds().getCentreY()));
        sheet.add ("KR58 / KR58MK2, MAX pressed", kr58, 500, 247);
    }
    {
        PelPatchLevelComponentKR212 kr212;
        kr212.setMinValue (0);
        kr212.setMaxValue (100);
        kr212.setLevelValue (50);
        kr212.setPositionValue (0);
        sheet.add ("KR212, post", kr212, 569, 394);
    }
    {
        PelPatchLevelComponentKR580MK2 kr580;
        kr580.setMinValue (40);
        kr580.setMaxValue (60);
        kr580.setLevelValue (75);
        sheet.add ("KR580MK2", kr580, 569, 305);
    }
    {
        PelPatchLevelComponentKR916 kr916;
        kr916.setMinValue (10);
        kr916.setMaxValue (90);
        kr916.setLevelValue (25);
        sheet.add ("KR916", kr916, 569, 305);
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, SendReturn)
{
    FakeServices services;
    Sheet sheet ("send-return");

    {
        // One component stands for the three models in the caption, so a change to it shows up on
        // all of them.
        PelSendReturnComponent shared;
        shared.setSendValue (80);
        shared.setReturnValue (50);
        sheet.add ("KR212 / KR580MK2 / KR916", shared, 377, 355);
    }
    {
        PelSendReturnComponentKR58 kr58;
        kr58.setSendValue (100);
        kr58.setReturnValue (20);
        kr58.setBranchMode (0);
        sheet.add ("KR58, serial", kr58, 426, 355);
        // The same component is switched and added again with the same expected size: the branch
        // mode may change the drawing but not the space it takes.
        kr58.setBranchMode (1);
        kr58.mouseMove (mouseAt (kr58, (float) kr58.getSendThumb().getBounds().getCentreX(),
                                 (float) kr58.getSendThumb().getBounds().getCentreY()));
        sheet.add ("KR58MK2, branch, SEND over", kr58, 426, 355);
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, EffectDisplays)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;
    Sheet sheet ("displays");

    // Steps of 25 fall on whole frames of the 21 pictures: 0, 5, 10, 15 and 20.
    for (int value : { 0, 25, 50, 75, 100 })
    {
        PelAmpTubeComponent tube;
        tube.setComponentID ("5 0");
        tube.setImages (21, "AmpParts_Tube_%04d_png");
        // Written before updateFromPreset, which takes the value from the state; no message is
        // posted here.
        state.values[44] = (juce::uint8) value;
        tube.updateFromPreset();
        sheet.add ("tube " + juce::String (value), tube, 41, 61);
    }

    for (int key : { 0, 4, 11 })
    {
        PelHarmonyLEDComponent led (DEVICE_TYPE_KR58MK2);
        led.setKey (key);
        sheet.add ("KR58 key " + juce::String (key), led, 51, 79);
    }
    for (int key : { 1, 6 })
    {
        // This model names its pictures by note, where the KR58 family above numbers them, so both
        // sets appear on the sheet.
        PelHarmonyLEDComponent led (DEVICE_TYPE_KR212);
        led.setKey (key);
        sheet.add ("note key " + juce::String (key), led, 51, 79);
    }
    {
        PelHarmonyLEDComponent led (DEVICE_TYPE_KR916);
        led.setKey (3);
        led.setActive (false);
        sheet.add ("harmonist off", led, 51, 79);
    }

    {
        // The wah's frames come from the display configuration; these stand in for them.
        const auto frames = wahFrames (30);
        for (int value : { 0, 50, 100 })
        {
            PelWahComponent wah;
            // Relies on the pedal picture being the second child of the wah. If the children are
            // ever added in another order, the cast gives null and the assertion below ends the
            // test before the pointer is used.
            auto* pedal = dynamic_cast<juce::ImageComponent*> (wah.getChildComponent (1));
            ASSERT_NE (pedal, nullptr);
            // 29 is the index of the last of the 30 frames, so value 100 still picks an existing
            // one.
            pedal->setImage (frames[WidgetMath::frameForValue (value, 29)]);
            // Half the size of the 102 x 122 art, at the place the art was drawn for; the widget
            // was given no images of its own here.
            pedal->setBounds (5, 15, 51, 61);
            sheet.add ("wah " + juce::String (value), wah, 51, 61);
        }
    }

    // The first entry spells out its type because the type of the list is deduced from it; the
    // plain braces after it are converted to that type. The lists of tuples further down work the
    // same way.
    for (auto [level, mode] : { std::pair<int, int> { 0, 0 }, { 30, 0 }, { 100, 0 }, { 60, 1 }, { 100, 1 } })
    {
        PelWahmmyLightComponent lights;
        lights.setLevel (level);
        // The mode comes after the level, so it has to redraw a column that is already lit: level
        // 60 ends up with three lights upwards from the middle.
        lights.setMode (mode);
        sheet.add ("lights " + juce::String (level) + (mode != 0 ? " up" : " down"), lights, 18, 189);
    }

    for (auto [threshold, ratio, gain] : { std::tuple<int, int, int> { 50, 0, 0 }, { 20, 60, 30 }, { 80, 100, 100 } })
    {
        // All three controllers are in the state before the component reads them, so the curve is
        // built from one complete set.
        state.values[14] = (juce::uint8) threshold;
        state.values[15] = (juce::uint8) ratio;
        state.values[16] = (juce::uint8) gain;
        PelStudioCompressComponent comp;
        comp.updateFromPreset();
        sheet.addOver ("compressor " + juce::String (threshold) + "/" + juce::String (ratio) + "/" + juce::String (gain),
                       comp, compressorScreen, 390, 407);
    }

    // The same fake state now also answers for the KR58. The model is changed before the volume
    // bars are made, since the bar's scale depends on it.
    services.deviceType = DEVICE_TYPE_KR58;
    services.states[DEVICE_TYPE_KR58] = &state;
    for (int volume : { 0, 50, 100 })
    {
        PelVolumeComponent bar;
        bar.setVolume ((float) volume);
        sheet.add ("volume " + juce::String (volume), bar, 84, 33);
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, ParametricEq)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;
    Sheet sheet ("eq");

    const int values[] = { 30, 70, 20, 50, 40, 80, 70, 35, 60 };
    // Fills the nine controllers 32 to 40 in a row, which has to happen before updateFromPreset
    // reads them.
    for (int i = 0; i < 9; ++i)
        state.values[(juce::uint8) (32 + i)] = (juce::uint8) values[i];

    PelParaEQComponent eq;
    eq.updateFromPreset();
    const Backdrop plot = eqPanel;
    // Has to come before the first press, because this is the one picture without a selected band.
    sheet.addOver ("no band selected", eq, plot, 580, 300);
    for (auto band : { PelParaEQComponent::lowBand, PelParaEQComponent::middleBand, PelParaEQComponent::highBand })
    {
        // Taken anew for each band from the point itself, so the press hits it wherever the values
        // above have put it.
        const auto c = eq.getPoint (band).getBounds().getCentre().toFloat();
        eq.mouseDown (mouseAt (eq, c, c));
        sheet.addOver ("band " + juce::String ((int) band) + " pressed", eq, plot, 580, 300);
        // Released on the spot where it was pressed, so the band is not dragged and the values
        // stay as they were for the next picture.
        eq.mouseUp (mouseAt (eq, c, c));
    }

    expectSheetWritten (sheet.write());
}

TEST (WidgetGallery, Looks)
{
    FakeServices services;
    Sheet sheet ("looks");

    CustomLookAndFeel lf;
    for (auto [over, down, name] : { std::tuple<bool, bool, const char*> { false, false, "normal" },
                                     { true, false, "over" },
                                     { true, true, "pressed" } })
    {
        juce::Image img (juce::Image::ARGB, 14, 300, true);
        juce::Graphics g (img);
        g.fillAll (juce::Colour (0xff16191d));   // the side list's track picture lies under the bar
        juce::ScrollBar bar (true);
        // Called directly, so the over and pressed states need no mouse. The thumb starts at 40
        // and is 120 long, which covers 40 to 160 of the 300 pixel bar.
        lf.drawScrollbar (g, bar, 0, 0, 14, 300, true, 40, 120, over, down);
        sheet.addImage (juce::String ("scrollbar ") + name, img);
    }
    {
        juce::Image img (juce::Image::ARGB, 300, 14, true);
        juce::Graphics g (img);
        juce::ScrollBar bar (false);
        // A thumb colour set on the bar itself, which the vertical bars above do without.
        bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff6a7480));
        lf.drawScrollbar (g, bar, 0, 0, 300, 14, false, 60, 120, false, false);
        sheet.addImage ("horizontal scrollbar", img);
    }
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.addItem ("Straight", 1);
        box.addItem ("Round", 2);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setSize (160, 20);
        sheet.add ("combo box", box);
        // The box does not own the look; it is detached once the picture is taken, so the box no
        // longer refers to it.
        box.setLookAndFeel (nullptr);
    }

    for (int corner : { 0, 5 })
    {
        // The two passes differ in the corner argument alone, so any other difference between the
        // two menu pictures is unintended.
        PelCustomMenu menu (corner);
        menu.lookAndFeel.setFonts (fontPlain.get(), fontBold.get(), 18);
        menu.lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff333333));
        menu.lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff000000));
        menu.lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xfffba800));
        constexpr int itemHeight = 24;
        // The flags in the draw call below go by position in this array. Inserting or moving an
        // entry means changing them too, as well as the count of 6 in the image height and in the
        // loop.
        const char* items[] = { "Import", "Export", "-", "Tempo 120", "Disabled item", "Sub-menu" };
        juce::Image img (juce::Image::ARGB, 220, itemHeight * 6, true);
        juce::Graphics g (img);
        // The background comes first because the items are painted over it.
        menu.lookAndFeel.drawPopupMenuBackground (g, img.getWidth(), img.getHeight());
        for (int i = 0; i < 6; ++i)
        {
            const juce::String text (items[i]);
            const juce::Rectangle<int> area (0, i * itemHeight, img.getWidth(), itemHeight);
            // After the separator flag come active, highlighted, ticked and sub-menu. Thus entry 4
            // is drawn disabled, 1 highlighted, 3 ticked and 5 with a sub-menu, and entry 0
            // carries the shortcut text. The separator gets an empty text so that its "-" is not
            // drawn.
            menu.lookAndFeel.drawPopupMenuItem (g, area, text == "-", i != 4, i == 1, i == 3, i == 5,
                                                text == "-" ? juce::String() : text, i == 0 ? "Ctrl+I" : "", nullptr,
                                                nullptr);
        }
        sheet.addImage ("menu, corner " + juce::String (corner), img);
    }

    expectSheetWritten (sheet.write());
}
