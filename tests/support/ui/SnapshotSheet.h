#pragma once

// Contact sheets of widget snapshots for a look by eye: captioned pictures laid out in rows
// under a title, written as one PNG under the build tree's snapshots folder.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** Width of every sheet. */
inline constexpr int sheetWidth = 1500;

/** One captioned picture of a sheet. */
struct SheetCell
{
    juce::String caption;
    juce::Image image;
};

/** Lays the cells out in rows, each with its caption under it (the caption and the cell's
    place at least minCellWidth wide), under the title, and writes snapshots/<fileName>.
    Returns the file; a file that cannot be written fails the test. */
inline juce::File writeSnapshotSheet (const juce::String& title, const juce::String& fileName,
                                      const std::vector<SheetCell>& cells, int minCellWidth = 0)
{
    const juce::Colour sheetBackground (0xff1a2630);
    const juce::Colour cellBackground (0xff24323e);
    const juce::Colour captionColour (0xffdddddd);
    constexpr int gap = 16;
    constexpr int captionHeight = 18;
    constexpr int frame = 2;
    constexpr float titleFontHeight = 16.0f;
    constexpr float captionFontHeight = 12.0f;

    std::vector<juce::Point<int>> placed;
    int x = gap, y = gap + captionHeight + gap, rowHeight = 0;
    for (const auto& cell : cells)
    {
        const auto w = cell.image.getWidth();
        if (x + w + gap > sheetWidth && x > gap)
        {
            x = gap;
            y += rowHeight + captionHeight + gap;
            rowHeight = 0;
        }
        placed.push_back ({ x, y });
        x += juce::jmax (w, minCellWidth) + gap;
        rowHeight = juce::jmax (rowHeight, cell.image.getHeight());
    }

    juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + captionHeight + gap, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (sheetBackground);
        g.setColour (captionColour);
        g.setFont (juce::Font (titleFontHeight, juce::Font::bold));
        g.drawText (title, gap, gap, sheetWidth - 2 * gap, captionHeight, juce::Justification::left);

        g.setFont (captionFontHeight);
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const auto& cell = cells[i];
            const auto p = placed[i];
            g.setColour (cellBackground);
            g.fillRect (p.x - frame, p.y - frame, cell.image.getWidth() + 2 * frame, cell.image.getHeight() + 2 * frame);
            g.drawImageAt (cell.image, p.x, p.y);
            g.setColour (captionColour);
            g.drawFittedText (cell.caption, p.x, p.y + cell.image.getHeight() + frame,
                              juce::jmax (cell.image.getWidth(), minCellWidth), captionHeight,
                              juce::Justification::topLeft, 1);
        }
    }

    const auto dir = juce::File (MAROVISTA_SNAPSHOT_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (sheet, out)) << file.getFullPathName();
    return file;
}
} // namespace testsupport
