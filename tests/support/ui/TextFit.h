#pragma once

// Whether the texts of a page show whole: every visible label's text laid out as the
// look-and-feel lays it out (the fitted text of its font, justification, line count and
// squeeze), then checked for cut-off characters, ink outside the label (which the label's
// clip cuts away) and ink that runs into another text or control of the page.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace testsupport
{
/** The glyphs a label draws, in the label's own coordinates. */
inline juce::GlyphArrangement labelGlyphs (const juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getFont();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    return glyphs;
}

/** The inked area of the glyphs (empty for white space only). */
inline juce::Rectangle<float> inkBounds (const juce::GlyphArrangement& glyphs)
{
    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds();
}

/** The text without its white space. */
inline juce::String withoutSpace (const juce::String& text)
{
    juce::String s;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! juce::CharacterFunctions::isWhitespace (*p))
            s += juce::String::charToString (*p);
    return s;
}

/** What is wrong with a label's text on its own: characters replaced by "..." or dropped,
    ink the label's bounds cut. Empty when nothing. */
inline juce::String labelTextFault (const juce::Label& label)
{
    if (label.getText().isEmpty())
        return {};

    auto glyphs = labelGlyphs (label);
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    if (withoutSpace (shown) != withoutSpace (label.getText()))
        return "cut to \"" + shown + "\"";

    constexpr float tolerance = 0.5f;
    const auto ink = inkBounds (glyphs);
    if (! ink.isEmpty() && ! label.getLocalBounds().toFloat().expanded (tolerance).contains (ink))
        return "ink " + ink.toString() + " outside " + label.getLocalBounds().toString();
    return {};
}

/** Every visible label under root (at any depth) and its ink in root's coordinates. */
struct ShownText
{
    const juce::Label* label;
    juce::Rectangle<float> ink;
};

inline bool visibleUnder (const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

inline std::vector<ShownText> shownTexts (const juce::Component& root)
{
    std::vector<ShownText> texts;
    std::function<void (const juce::Component&)> walk = [&] (const juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (auto* l = dynamic_cast<const juce::Label*> (child); l != nullptr && l->getText().trim().isNotEmpty())
            {
                const auto ink = inkBounds (labelGlyphs (*l)).getIntersection (l->getLocalBounds().toFloat());
                texts.push_back ({ l, root.getLocalArea (l, ink) });
            }
            walk (*child);
        }
    };
    walk (root);
    return texts;
}

/** The visible controls under root that are not labels and not containers of other
    controls: pictures, toggles, knobs, sliders, buttons, boxes. */
inline std::vector<const juce::Component*> shownControls (const juce::Component& root)
{
    std::vector<const juce::Component*> controls;
    std::function<void (const juce::Component&)> walk = [&] (const juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible() || dynamic_cast<const juce::Label*> (child) != nullptr)
                continue;
            if (dynamic_cast<const juce::Button*> (child) != nullptr || dynamic_cast<const juce::Slider*> (child) != nullptr
                || dynamic_cast<const juce::ComboBox*> (child) != nullptr
                || (child->getNumChildComponents() == 0 && child->getWidth() < root.getWidth() / 2))
                controls.push_back (child);
            else
                walk (*child);
        }
    };
    walk (root);
    return controls;
}

/** Every text fault of a page: texts cut or clipped, texts whose ink runs into another
    text's (or come closer than two pixels), and texts that run into a control they do not lie on. One line each. */
inline juce::StringArray pageTextFaults (const juce::Component& root)
{
    juce::StringArray faults;
    const auto texts = shownTexts (root);
    const auto describe = [] (const juce::Label& l) { return "\"" + l.getText().replace ("\n", "\\n") + "\""; };

    for (size_t a = 0; a < texts.size(); ++a)
    {
        const auto& [label, ink] = texts[a];
        if (const auto fault = labelTextFault (*label); fault.isNotEmpty())
            faults.add (describe (*label) + " " + fault);

        // Two texts need at least two pixels between their ink to read apart.
        constexpr float halfGap = 1.0f;
        for (size_t b = a + 1; b < texts.size(); ++b)
            if (ink.expanded (halfGap).intersects (texts[b].ink.expanded (halfGap)))
                faults.add (describe (*label) + " runs into " + describe (*texts[b].label) + ": " + ink.toString() + " / "
                            + texts[b].ink.toString());

        const auto labelArea = root.getLocalArea (label, label->getLocalBounds());
        for (const auto* control : shownControls (root))
        {
            const auto area = root.getLocalArea (control, control->getLocalBounds());
            // A text drawn on a picture, box or button (its background) lies inside it.
            if (area.contains (labelArea) || area.toFloat().contains (ink) || label->isParentOf (control)
                || control->isParentOf (label))
                continue;
            if (ink.intersects (area.toFloat()))
                faults.add (describe (*label) + " runs into " + control->getName() + " " + area.toString() + ": "
                            + ink.toString());
        }
    }
    return faults;
}
} // namespace testsupport
