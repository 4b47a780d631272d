#pragma once

// Mouse-driven access to the settings and pedal pages for their tests.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/settings/SettingsPage.h"
#include "panels/settings/SettingsRules.h"
#include "support/Waits.h"
#include "widgets/PelToggle.h"

namespace settingstest
{
using settingslayout::Ctl;

/** A mouse event at a position in c's coordinates (left button held while down). */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> at, juce::Point<int> downAt, bool down,
                                    bool dragged = false, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt.toFloat(), now,
                             clicks, dragged);
}

/** A press and release at the centre of c (a button click). */
inline void clickOn (juce::Component& c)
{
    const auto p = c.getLocalBounds().getCentre();
    c.mouseDown (mouseEvent (c, p, p, true));
    c.mouseUp (mouseEvent (c, p, p, false));
}

/** A press and release at a point of the page itself (the dimmed area, the box, a text). */
inline void releaseOn (juce::Component& page, juce::Point<int> p)
{
    page.mouseMove (mouseEvent (page, p, p, false));
    page.mouseDown (mouseEvent (page, p, p, true));
    page.mouseUp (mouseEvent (page, p, p, false));
}

/** Presses on the bar's thumb and drags it sideways by dx pixels in small steps. */
inline void dragBy (PelSettingVolumeComponent& bar, int dx)
{
    const auto from = bar.getThumb().getBounds().getCentre();
    bar.mouseDown (mouseEvent (bar, from, from, true));
    const int step = dx < 0 ? -4 : 4;
    auto at = from;
    for (int moved = 0; std::abs (moved) < std::abs (dx); moved += step)
    {
        at = from.translated (moved + step, 0);
        bar.mouseDrag (mouseEvent (bar, at, from, true, true));
    }
    bar.mouseUp (mouseEvent (bar, at, from, false, true));
}

/** Drags a linear knob vertically by dy pixels (up is negative). */
inline void dragKnob (PelKnob& knob, int dy)
{
    const auto from = knob.getLocalBounds().getCentre();
    knob.mouseDown (mouseEvent (knob, from, from, true));
    const int step = dy < 0 ? -3 : 3;
    auto at = from;
    for (int moved = 0; std::abs (moved) < std::abs (dy); moved += step)
    {
        at = from.translated (0, moved + step);
        knob.mouseDrag (mouseEvent (knob, at, from, true, true));
    }
    knob.mouseUp (mouseEvent (knob, at, from, false, true));
}

/** A double click on a knob (restores its default). */
inline void doubleClick (PelKnob& knob)
{
    const auto p = knob.getLocalBounds().getCentre();
    knob.mouseDoubleClick (mouseEvent (knob, p, p, false, false, 2));
}

/** The system-exclusive messages F0 43 58 70 <command> <sub> ... among messages, as bytes. */
inline std::vector<std::vector<uint8_t>> sysexWith (const std::vector<juce::MidiMessage>& messages, uint8_t command, uint8_t sub)
{
    std::vector<std::vector<uint8_t>> result;
    for (const auto& m : messages)
    {
        const auto* d = m.getRawData();
        if (m.getRawDataSize() > 6 && d[4] == command && d[5] == sub)
            result.emplace_back (d, d + m.getRawDataSize());
    }
    return result;
}

/** Paints c over the editor's background colour into snapshots/<name>.png, at a zoom. */
inline void writeSnapshot (juce::Component& c, const juce::String& name, float zoom = 1.0f)
{
    const juce::File dir { MAROVISTA_SNAPSHOT_DIR };
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) c.getWidth() * zoom),
                       juce::roundToInt ((float) c.getHeight() * zoom), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2c3138));
        g.addTransform (juce::AffineTransform::scale (zoom));
        c.paintEntireComponent (g, true);
    }
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline juce::String labelText (const SettingsPage& page, Ctl id)
{
    auto* l = dynamic_cast<juce::Label*> (page.find (id));
    return l != nullptr ? l->getText() : juce::String ("<none>");
}

inline bool isOn (const SettingsPage& page, Ctl id)
{
    auto* t = dynamic_cast<juce::Button*> (page.find (id));
    return t != nullptr && t->getToggleState();
}

inline PelKnob* knob (const SettingsPage& page, Ctl id) { return dynamic_cast<PelKnob*> (page.find (id)); }

inline int knobValue (const SettingsPage& page, Ctl id)
{
    auto* k = knob (page, id);
    return k != nullptr ? (int) k->getValue() : -1;
}

inline PelSettingVolumeComponent* slider (const SettingsPage& page, Ctl id)
{
    return dynamic_cast<PelSettingVolumeComponent*> (page.find (id));
}
} // namespace settingstest
