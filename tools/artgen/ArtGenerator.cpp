// Draws the program's built-in pictures from manifest lines:
//   <file name> <width> <height> [style] [caption...]
// Each picture is written as a PNG of exactly the given size.

#include <juce_graphics/juce_graphics.h>

namespace
{
struct Entry
{
    juce::String fileName;
    int width = 0;
    int height = 0;
    juce::String style;
    juce::String caption;
};

bool parseLine (const juce::String& raw, Entry& e)
{
    auto line = raw.trim();
    if (line.isEmpty() || line.startsWithChar ('#'))
        return false;

    juce::StringArray tokens;
    tokens.addTokens (line, " \t", "\"");
    tokens.removeEmptyStrings();
    if (tokens.size() < 3)
        return false;

    e.fileName = tokens[0];
    e.width = tokens[1].getIntValue();
    e.height = tokens[2].getIntValue();
    e.style = tokens.size() > 3 ? tokens[3] : "plain";
    tokens.removeRange (0, 4);
    e.caption = tokens.joinIntoString (" ").unquoted();
    return e.width > 0 && e.height > 0;
}

void draw (juce::Graphics& g, const Entry& e)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) e.width, (float) e.height);
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (bounds.reduced (0.5f), 3.0f);
    g.setColour (juce::Colour (0xfffba800));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);
    if (e.caption.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.setFont (juce::jmin (14.0f, (float) e.height * 0.6f));
        g.drawFittedText (e.caption, bounds.toNearestInt().reduced (2), juce::Justification::centred, 2);
    }
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <output dir> <manifest>...\n", argv[0]);
        return 2;
    }

    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    outDir.createDirectory();

    int written = 0;
    for (int i = 2; i < argc; ++i)
    {
        juce::StringArray lines;
        juce::File (argv[i]).readLines (lines);
        for (auto& l : lines)
        {
            Entry e;
            if (! parseLine (l, e))
                continue;

            juce::Image img (juce::Image::ARGB, e.width, e.height, true);
            {
                juce::Graphics g (img);
                draw (g, e);
            }

            auto target = outDir.getChildFile (e.fileName);
            auto temp = target.getSiblingFile (e.fileName + ".tmp");
            temp.deleteFile();
            {
                juce::FileOutputStream out (temp);
                juce::PNGImageFormat png;
                if (! out.openedOk() || ! png.writeImageToStream (img, out))
                {
                    std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
                    return 1;
                }
            }
            if (! temp.moveFileTo (target))
                return 1;
            ++written;
        }
    }

    std::printf ("drew %d pictures\n", written);
    return 0;
}
