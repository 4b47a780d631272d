#include "Styles.h"

#include "StyleKit.h"

#include <map>
#include <vector>

namespace artgen
{
using namespace stylekit;

namespace
{
const std::map<juce::String, StyleFn>& styles()
{
    static const std::map<juce::String, StyleFn> table = {
        { "panel", stylePanel },         { "plain", stylePanel },         { "background", styleBackground },
        { "field", styleField },         { "display", styleDisplay },     { "progress", styleProgress },
        { "line", styleLine },           { "shade", styleShade },         { "frame", styleFrame },
        { "button", styleButton },       { "toggle", styleToggle },       { "toolbutton", styleToolButton },
        { "icon", styleIcon },           { "badge", styleBadge },         { "title", styleTitle },
        { "link", styleLink },           { "accessory", styleAccessory },
        { "text", styleText },           { "knob", styleKnob },           { "fader", styleFader },
        { "fadercap", styleFaderCap },   { "fadertrack", styleFaderTrack }, { "switch", styleSwitch },
        { "led", styleLed },             { "footswitch", styleFootswitch }, { "meter", styleMeter },
        { "pedal", stylePedal },         { "amp", styleAmp },             { "cab", styleCab },
        { "block", styleBlock },         { "mic", styleMic },             { "tube", styleTube },
        { "logo", styleLogo },           { "eq", styleEqualiser },        { "unit", styleUnit },
        { "guitar", styleGuitar },       { "graph", styleGraph },         { "routing", styleRouting },
    };
    return table;
}
// Control names printed where the display configurations put the controls:
// labels="x,y,w,h,height,ax,ay,TEXT|..." in picture pixels: the box the capitals fill, the font
// height, and the centre of the control named (read by the checks, not drawn). Dark letters on
// light surfaces and light ones on dark, with a hairline emboss like a printed front panel.
void printLabels (Job& job, const juce::Image& image)
{
    struct Label
    {
        R box;
        float height;
        juce::String text;
    };
    std::vector<Label> labels;
    for (const auto& item : juce::StringArray::fromTokens (job.spec.get ("labels"), "|", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item, ",", "");
        if (fields.size() != 8 || fields[7].isEmpty())
        {
            job.warning = "labels= wants x,y,w,h,height,ax,ay,TEXT for each label, got '" + item + "'";
            return;
        }
        labels.push_back ({ R (fields[0].getFloatValue(), fields[1].getFloatValue(), fields[2].getFloatValue(),
                               fields[3].getFloatValue()),
                            fields[4].getFloatValue(), fields[7] });
        if (! job.bounds.contains (labels.back().box))
        {
            job.warning = "label '" + fields[7] + "' leaves the picture";
            return;
        }
    }

    // One colour for all names of a picture, from the surface under them all.
    float brightness = 0.0f;
    int samples = 0;
    for (const auto& label : labels)
        for (int y = (int) label.box.getY(); y < (int) label.box.getBottom(); y += 2)
            for (int x = (int) label.box.getX(); x < (int) label.box.getRight(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                brightness += c.getAlpha() < 128 ? 0.0f : c.getPerceivedBrightness();
                ++samples;
            }
    // A pedal's names follow its enamel, as its own name does: a name near the plate's edge
    // reaches into the lit rim, which must not turn it dark on a dark plate.
    const bool lightGround = ! job.labelGround.isTransparent() ? textOn (job.labelGround) == palette::ink
                                                                : samples > 0 && brightness / (float) samples > 0.55f;

    auto& g = job.g;
    for (const auto& label : labels)
    {
        const auto font = job.ctx.fonts.forText (label.text, label.height, true);
        if (font.getStringWidthFloat (label.text) > label.box.getWidth() + 1.0f)
        {
            job.warning = "label '" + label.text + "' is wider than its box";
            return;
        }
        // Capitals only: the baseline is the box's bottom edge.
        g.setFont (font);
        const auto x = juce::roundToInt (label.box.getCentreX());
        const auto baseline = juce::roundToInt (label.box.getBottom());
        const auto emboss = juce::jmax (1, juce::roundToInt (label.height * 0.05f));
        g.setColour (lightGround ? juce::Colours::white.withAlpha (0.35f) : juce::Colours::black.withAlpha (0.55f));
        g.drawSingleLineText (label.text, x, baseline + emboss, juce::Justification::horizontallyCentred);
        g.setColour (lightGround ? palette::ink : juce::Colour (0xfff2f2f2));
        g.drawSingleLineText (label.text, x, baseline, juce::Justification::horizontallyCentred);
    }
}
} // namespace

juce::Image drawPicture (const ArtSpec& spec, const ArtContext& context, juce::String& warning)
{
    const bool jpeg = spec.fileName.endsWithIgnoreCase (".jpg");
    juce::Image image (jpeg ? juce::Image::RGB : juce::Image::ARGB, spec.width, spec.height, true);
    juce::Graphics g (image);

    if (jpeg)
        g.fillAll (palette::dark);

    Job job { g, spec, context, image.getBounds().toFloat(), {}, {} };
    auto it = styles().find (spec.style);
    if (it == styles().end())
    {
        warning = "unknown style '" + spec.style + "', drawn as a panel";
        stylePanel (job);
        return image;
    }

    it->second (job);
    if (spec.has ("labels"))
        printLabels (job, image);
    warning = job.warning;
    return image;
}

juce::StringArray styleNames()
{
    juce::StringArray names;
    for (const auto& [name, fn] : styles())
        names.add (name);
    return names;
}
} // namespace artgen
