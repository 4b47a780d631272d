#pragma once

// Checks of laid-out controls shared by the editor picture tests: overlap tests (knobs are
// round) and writing a picture under the build tree's snapshots folder.

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelKnob.h"

namespace testsupport
{
/** Writes snapshots/<name>.png. */
inline void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File snapshotDir { MAROVISTA_SNAPSHOT_DIR };
    snapshotDir.createDirectory();
    const auto file = snapshotDir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Knobs are round: two knobs collide only when their circles do. */
inline bool collide (const juce::Component& a, const juce::Component& b)
{
    const bool knobs = dynamic_cast<const PelKnob*> (&a) != nullptr && dynamic_cast<const PelKnob*> (&b) != nullptr;
    if (knobs)
    {
        const auto ca = a.getBounds().toFloat().getCentre();
        const auto cb = b.getBounds().toFloat().getCentre();
        const float r = (float) (a.getWidth() + b.getWidth()) / 2.0f;
        return ca.getDistanceFrom (cb) < r - 0.5f;
    }
    return a.getBounds().intersects (b.getBounds());
}

/** Visible controls that overlap, as text (empty when none do). */
inline juce::StringArray overlaps (const juce::Array<juce::Component*>& controls)
{
    juce::StringArray found;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
        {
            const auto* a = controls[i];
            const auto* b = controls[j];
            if (a->isVisible() && b->isVisible() && collide (*a, *b))
                found.add (a->getComponentID() + " " + a->getBounds().toString() + " / " + b->getComponentID() + " "
                           + b->getBounds().toString());
        }
    return found;
}
} // namespace testsupport
