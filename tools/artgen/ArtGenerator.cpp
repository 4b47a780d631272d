// Draws the program's built-in pictures from the manifest lines (see
// src/resources/manifest/README.md), each at exactly its listed size.
//
//   marovista_artgen --out <dir> [--fonts <dir>] [--captions <file>] [--sheets <dir>] <manifest>...
//
// Any bad line, unknown style or unknown glyph stops the build with the manifest's file and line.

#include "ArtKit.h"
#include "Styles.h"

#include <map>
#include <set>

namespace
{
using namespace artgen;

// Writes the picture unless the file already holds exactly these bytes, so an unchanged
// picture keeps its time stamp and nothing downstream is rebuilt for it.
bool writeImage (const juce::Image& image, const juce::File& target)
{
    // The picture is encoded in memory first, because the comparison below needs the finished
    // bytes. It can only save a rewrite as long as the encoder gives the same bytes for the same
    // pixels.
    juce::MemoryOutputStream encoded;
    bool ok = false;
    if (target.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        ok = jpeg.writeImageToStream (image, encoded);
    }
    else
    {
        juce::PNGImageFormat png;
        ok = png.writeImageToStream (image, encoded);
    }
    if (! ok)
        return false;

    juce::MemoryBlock existing;
    // The size test comes before the read, so a file of another length is not loaded at all.
    if (target.existsAsFile() && target.getSize() == (juce::int64) encoded.getDataSize()
        && target.loadFileAsData (existing) && existing == encoded.getMemoryBlock())
        return true;

    target.getParentDirectory().createDirectory();
    // The new bytes go to a neighbouring .tmp file that is then moved onto the target, so an
    // interrupted write leaves a broken .tmp and not half a picture under the real name. Being in
    // the same folder keeps the move on one volume.
    auto temp = target.getSiblingFile (target.getFileName() + ".tmp");
    temp.deleteFile();
    if (! temp.replaceWithData (encoded.getData(), encoded.getDataSize()))
        return false;
    return temp.moveFileTo (target);
}

// Animation frames numbered with four digits ("AmpParts_Tube_0007.png") and listed without a
// value= get values spread evenly from 0 (first frame) to 1 (last frame listed).
void spreadFrameValues (std::vector<ArtSpec>& specs)
{
    // Returns the frame number and sets its group, or returns -1 and leaves the group alone. A
    // fifth digit rules a name out: "Tube_0007" is frame 7, "Tube_00007" is no frame. The length
    // test has to come first, as the index of the fifth character from the end would otherwise
    // fall below zero.
    auto frameOf = [] (const ArtSpec& s, juce::String& group)
    {
        const auto base = s.file.upToLastOccurrenceOf (".", false, false);
        const auto digits = base.getLastCharacters (4);
        if (base.length() <= 4 || ! digits.containsOnly ("0123456789")
            || juce::CharacterFunctions::isDigit (base[base.length() - 5]))
            return -1;
        // The style is part of the key, so like-named frames drawn in different styles are counted
        // apart.
        group = base.dropLastCharacters (4) + "|" + s.style;
        return digits.getIntValue();
    };

    // The highest number of a group must be known before a value can be worked out, hence the two
    // passes. Frames that carry their own value= still count towards it.
    std::map<juce::String, int> lastFrame;
    for (auto& s : specs)
    {
        juce::String group;
        const auto frame = frameOf (s, group);
        if (frame >= 0)
            lastFrame[group] = juce::jmax (lastFrame[group], frame);
    }

    for (auto& s : specs)
    {
        juce::String group;
        const auto frame = frameOf (s, group);
        // A group whose highest number is 0 has nothing to spread, and skipping it avoids a
        // division by zero.
        if (frame < 0 || s.has ("value") || lastFrame[group] <= 0)
            continue;
        // With 0007 as the last frame, frame 3 gets 3 / 7 = "0.4286" and frame 7 gets "1.0000".
        // The divisor is the highest number and not the count of frames, so a gap in the numbering
        // stays a gap in the values.
        s.options.set ("value", juce::String ((double) frame / (double) lastFrame[group], 4));
    }
}

// Pages of thumbnails with their names, one set per manifest, to look the pictures over.
void writeContactSheets (const std::vector<ArtSpec>& specs, const juce::File& artDir, const juce::File& sheetDir,
                         const ArtFonts& fonts)
{
    constexpr int columns = 8;
    constexpr int rowsPerPage = 12;
    constexpr int cellW = 200;
    constexpr int cellH = 150;
    constexpr int labelH = 28;
    constexpr int perPage = columns * rowsPerPage;

    // The lists point into specs, which must not grow or move until the sheets are done. Manifests
    // with the same base name share one set of pages.
    std::map<juce::String, std::vector<const ArtSpec*>> byManifest;
    for (auto& s : specs)
        byManifest[juce::File (s.manifest).getFileNameWithoutExtension()].push_back (&s);

    sheetDir.createDirectory();
    for (auto& [manifest, list] : byManifest)
    {
        for (size_t start = 0, page = 1; start < list.size(); start += perPage, ++page)
        {
            const auto count = (int) juce::jmin ((size_t) perPage, list.size() - start);
            // Rounds up, so the last sheet is only as high as it needs to be: 100 pictures put 96
            // on page 1 and 4 on page 2, which gets (4 + 7) / 8 = 1 row.
            const auto rows = (count + columns - 1) / columns;
            juce::Image sheet (juce::Image::RGB, columns * cellW, rows * cellH, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff41484d));

            for (int i = 0; i < count; ++i)
            {
                const auto& spec = *list[start + (size_t) i];
                const auto cell = juce::Rectangle<int> ((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
                // Alternate light and dark cells so pictures meant for either background show.
                g.setColour (((i / columns) % 2 == 0) ? juce::Colour (0xff2b2f33) : juce::Colour (0xff5a6066));
                g.fillRect (cell.reduced (2));

                // Read back from the output folder, so the drawing step must have finished. A
                // picture that fails to load leaves just its label in the cell.
                auto img = juce::ImageFileFormat::loadFrom (artDir.getChildFile (spec.file));
                auto area = cell.reduced (8).withTrimmedBottom (labelH);
                if (img.isValid())
                {
                    // Large pictures shrink and small ones keep their size: the free area is 184 x
                    // 106, so a 368 x 106 picture is scaled by 0.5.
                    const auto scale = juce::jmin (1.0f, (float) area.getWidth() / (float) img.getWidth(),
                                                   (float) area.getHeight() / (float) img.getHeight());
                    auto target = juce::Rectangle<float> ((float) img.getWidth() * scale, (float) img.getHeight() * scale)
                                      .withCentre (area.toFloat().getCentre());
                    g.drawImage (img, target, juce::RectanglePlacement::stretchToFit);
                }
                g.setColour (juce::Colour (0xffdddddd));
                g.setFont (fonts.forText ("A", 11.0f, false));
                g.drawFittedText (spec.file + "  " + juce::String (spec.width) + "x" + juce::String (spec.height),
                                  cell.reduced (4).removeFromBottom (labelH), juce::Justification::centred, 2, 0.7f);
            }

            auto out = sheetDir.getChildFile (manifest + "-" + juce::String (page) + ".png");
            // A sheet that can't be written is reported but leaves the exit code as it is.
            if (! writeImage (sheet, out))
                std::fprintf (stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
        }
    }
}
} // namespace

// Works in two stages: all manifests are read and checked, then the pictures are drawn. Returns 2
// for an incomplete command line, 1 if a line is bad or a picture is refused or can't be written,
// and 0 otherwise.
int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::File outDir, fontDir, captionFile, sheetDir;
    juce::StringArray manifests;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (juce::CharPointer_UTF8 (argv[i]));
        // Moves i past the option's value, so the loop does not take that value for a manifest.
        // With no argument left it gives an empty File, which for --out leads to the usage text.
        auto next = [&]() { return i + 1 < argc ? cwd.getChildFile (juce::String (juce::CharPointer_UTF8 (argv[++i]))) : juce::File(); };
        if (arg == "--out")
            outDir = next();
        else if (arg == "--fonts")
            fontDir = next();
        else if (arg == "--captions")
            captionFile = next();
        else if (arg == "--sheets")
            sheetDir = next();
        else
            manifests.add (cwd.getChildFile (arg).getFullPathName());
    }

    if (outDir == juce::File() || manifests.isEmpty())
    {
        std::fprintf (stderr, "usage: %s --out <dir> [--fonts <dir>] [--captions <file>] [--sheets <dir>] <manifest>...\n",
                      argv[0]);
        return 2;
    }

    ArtContext context;
    if (fontDir != juce::File())
        context.fonts.load (fontDir);
    if (captionFile.existsAsFile())
        context.captions.load (captionFile);

    std::vector<ArtSpec> specs;
    // Shared by all manifests, because they all write into one output folder.
    std::set<juce::String> seen;
    int errors = 0;
    for (auto& path : manifests)
    {
        juce::File manifest (path);
        juce::StringArray lines;
        if (! manifest.existsAsFile())
        {
            std::fprintf (stderr, "%s: no such manifest\n", path.toRawUTF8());
            ++errors;
            continue;
        }
        manifest.readLines (lines);
        for (int n = 0; n < lines.size(); ++n)
        {
            ArtSpec spec;
            juce::String error;
            spec.manifest = path;
            spec.lineNumber = n + 1;
            // A false result without an error text means the line holds no picture; it is passed
            // over and not counted.
            if (! parseManifestLine (lines[n], spec, error))
            {
                if (error.isNotEmpty())
                {
                    std::fprintf (stderr, "%s:%d: %s\n", path.toRawUTF8(), n + 1, error.toRawUTF8());
                    ++errors;
                }
                continue;
            }
            if (! styleNames().contains (spec.style))
            {
                std::fprintf (stderr, "%s:%d: unknown style '%s'\n", path.toRawUTF8(), n + 1, spec.style.toRawUTF8());
                ++errors;
                continue;
            }
            if (! seen.insert (spec.file).second)
            {
                std::fprintf (stderr, "%s:%d: %s is listed twice (a second picture of one name goes in a folder, "
                                      "e.g. 2/%s)\n",
                              path.toRawUTF8(), n + 1, spec.file.toRawUTF8(), spec.fileName.toRawUTF8());
                ++errors;
                continue;
            }
            specs.push_back (std::move (spec));
        }
    }

    // Tested only after all manifests are read, so one run reports every bad line, and no picture
    // has been touched yet.
    if (errors > 0)
        return 1;

    // Both steps look at the list as a whole, so they wait until it is complete and has passed its
    // checks.
    settleStateSets (specs);
    spreadFrameValues (specs);

    for (auto& spec : specs)
    {
        juce::String warning;
        auto image = drawPicture (spec, context, warning);
        if (warning.isNotEmpty())
        {
            std::fprintf (stderr, "%s:%d: %s: %s\n", spec.manifest.toRawUTF8(), spec.lineNumber,
                          spec.file.toRawUTF8(), warning.toRawUTF8());
            ++errors;
            // A refused picture is not written, and one an earlier run drew goes with it, so
            // nothing can embed a drawing the generator would not stand behind.
            outDir.getChildFile (spec.file).deleteFile();
            continue;
        }
        if (! writeImage (image, outDir.getChildFile (spec.file)))
        {
            std::fprintf (stderr, "cannot write %s\n", outDir.getChildFile (spec.file).getFullPathName().toRawUTF8());
            return 1;
        }
    }

    if (errors == 0 && sheetDir != juce::File())
        writeContactSheets (specs, outDir, sheetDir, context.fonts);

    // Here errors counts only refused pictures, as it was 0 when drawing began: 40 listed and 2
    // refused give 38. Pictures left alone because they were unchanged are included.
    std::printf ("drew %d pictures\n", (int) specs.size() - errors);
    return errors > 0 ? 1 : 0;
}
