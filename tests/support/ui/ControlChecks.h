#pragma once

// Checks of laid-out controls shared by the editor picture tests: overlap tests (knobs are
// round) and writing a picture under the build tree's snapshots folder.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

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
/** The first control of the list with that component ID and type, or null. */
template <typename T>
T* findControl (const juce::Array<juce::Component*>& controls, const juce::String& id)
{
    for (auto* c : controls)
        if (c->getComponentID() == id)
            if (auto* t = dynamic_cast<T*> (c))
                return t;
    return nullptr;
}

/** The last value sent for a controller among (controller, value) pairs, -1 when none. */
inline int lastValueOf (const std::vector<std::pair<int, int>>& changes, int controller)
{
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->first == controller)
            return it->second;
    return -1;
}

/** A contact sheet of editor pictures: cells of the editor's size times scale, a caption
    on each, written under the snapshots folder. */
class EditorSheet
{
public:
    EditorSheet (int cells, int columns, float scale, juce::Rectangle<int> editor = { 0, 0, 734, 735 })
        : columns (columns), cellW ((int) ((float) editor.getWidth() * scale)), cellH ((int) ((float) editor.getHeight() * scale)),
          scale (scale), sheet (juce::Image::RGB, columns * cellW, (cells + columns - 1) / columns * cellH, true), g (sheet)
    {
    }

    /** Draws the editor as the next cell, with a caption. */
    void add (juce::Component& editor, const juce::String& caption)
    {
        const int x = (count % columns) * cellW, y = (count / columns) * cellH;
        g.drawImageAt (editor.createComponentSnapshot (editor.getLocalBounds(), true, scale), x, y);
        g.setColour (juce::Colours::white);
        g.drawText (caption, x + 4, y + 2, cellW - 8, 14, juce::Justification::left);
        ++count;
    }

    void write (const juce::String& name) { writePng (sheet, name); }

private:
    int columns, cellW, cellH, count = 0;
    float scale;
    juce::Image sheet;
    juce::Graphics g;
};
} // namespace testsupport
