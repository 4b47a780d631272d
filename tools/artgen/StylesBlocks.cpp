/*
 * Draws one tile of the chain: a plate, a small picture of the gear and the name under it.
 * styleBlock first asks layTileCaption how large the name can be, because the name's height
 * decides how much of the tile is left for the picture. If the letters come out too small, it lays
 * the name out again with a wider allowance and keeps the horizontal squeeze that brings the lines
 * back to the real width. The picture is then chosen by kind, and the name is drawn last with the
 * same height and squeeze that the layout was made for. A name that is still too small is drawn
 * anyway and reported through job.warning.
 */
#include "StyleKit.h"

#include "Glyphs.h"

// The effect chain's block tiles.

namespace artgen::stylekit
{
namespace
{
// A block tile's name, whole: one line as large as it fits, or two or three lines broken at
// spaces or after a hyphen ("OCTAVE-" / "SHIFT"), never inside a word. More lines must buy
// clearly larger letters.
constexpr float tileLineStep = 1.05f; // line pitch of a tile's name, in font heights

// The result of layTileCaption. A text without visible characters gives no lines and height 0, so
// callers test lines before they judge the height.
struct TileCaption
{
    juce::StringArray lines;
    float height = 0.0f; // font height of every line
};

// Cuts the text into chunks, tries each layout of one to three lines, scores it by letter height
// and keeps the best. The parameter largest caps the font height, while tallest bounds the whole
// stack of lines, line pitch included.
TileCaption layTileCaption (const ArtFonts& fonts, const juce::String& text, float width, float largest, float tallest)
{
    // Chunks end where a line may break; a space there is dropped, a hyphen stays.
    juce::StringArray chunks;
    // Runs parallel to chunks: true where a space followed the chunk, so that the space can be put
    // back when the line goes on.
    juce::Array<bool> spaceAfter;
    juce::String chunk;
    const auto endChunk = [&] (bool space)
    {
        // Leading, doubled and trailing spaces end a chunk that has no letters yet; skipping those
        // keeps empty lines out of the layouts.
        if (chunk.isNotEmpty())
        {
            chunks.add (chunk);
            spaceAfter.add (space);
        }
        chunk.clear();
    };
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ' ')
        {
            endChunk (true);
            continue;
        }
        chunk << juce::String::charToString (c);
        // A hyphen that opens a chunk does not end it, so "-A" stays in one piece while
        // "OCTAVE-SHIFT" becomes "OCTAVE-" and "SHIFT".
        if (c == '-' && chunk.length() > 1)
            endChunk (false);
    }
    endChunk (false);

    // Lines are measured once at this font height and scaled from there: with 180 pixels of room
    // and a widest line of 240, the height is 180 * 100 / 240 = 75.
    constexpr float reference = 100.0f;
    // Indexed by the number of lines less one, so it needs an entry for each count the loops can
    // produce. Two lines at height 20 score 17.6 and thus beat a single line only if that one is
    // lower than 17.6.
    constexpr float preferFewer[] = { 1.0f, 0.88f, 0.78f };
    TileCaption best;
    float bestScore = 0.0f;
    // A single chunk has no break, yet the loops below still run once with first and second at -1,
    // which is the one-line layout.
    const int breaks = juce::jmax (0, chunks.size() - 1);
    // Every choice of up to two break points among the chunks.
    for (int first = -1; first < breaks; ++first)
    {
        for (int second = first; second < breaks; ++second)
        {
            // With first at -1 only the unbroken line is wanted; going on would repeat the
            // two-line layouts that first == second gives. Three chunks make four layouts:
            // (-1,-1), (0,0), (0,1) and (1,1).
            if (first < 0 && second >= 0)
                break;
            juce::StringArray lines;
            juce::String line;
            for (int i = 0; i < chunks.size(); ++i)
            {
                line << chunks[i];
                // A line ends at either break point and after the last chunk. The space after a
                // chunk is added only when the line goes on, so no line ends in a blank that would
                // count in its width.
                if (i == first || (i == second && second != first) || i == chunks.size() - 1)
                {
                    lines.add (line);
                    line.clear();
                }
                else if (spaceAfter[i])
                {
                    line << " ";
                }
            }
            float widest = 0.0f;
            for (const auto& l : lines)
                widest = juce::jmax (widest, fonts.forText (l, reference, true).getStringWidthFloat (l));
            // Must come before the division by widest and before the preferFewer lookup: an empty
            // text has no lines, which would make the index -1.
            if (widest <= 0.0f)
                continue;
            // The smallest of three limits wins: the cap, the width and the share of the stack.
            // With tallest at 40, two lines get at most 40 / 2.1, about 19.
            const auto height =
                juce::jmin (largest, width * reference / widest, tallest / ((float) lines.size() * tileLineStep));
            // A lone letter on a line ("I" over "DELUXE") reads as a stray mark, and a break after
            // a hyphen is taken only when it buys clearly larger letters.
            auto score = height * preferFewer[lines.size() - 1];
            // The factors multiply. Two lines broken after a hyphen score 0.88 * 0.85 = 0.748 of
            // their height, so their letters must be about a third higher than the single line's
            // to win. The last line is exempt from the hyphen factor, since no break follows it.
            for (int i = 0; i < lines.size(); ++i)
            {
                score *= lines.size() > 1 && lines[i].length() < 2 ? 0.7f : 1.0f;
                score *= i + 1 < lines.size() && lines[i].endsWithChar ('-') ? 0.85f : 1.0f;
            }
            // On a tie the layout tried first stays, and the unbroken line is tried before the
            // others.
            if (score > bestScore)
            {
                best = { lines, height };
                bestScore = score;
            }
        }
    }

    // Widths do not grow exactly with the height (hinting): shrink until every line fits.
    for (int i = 0; i < 20; ++i)
    {
        // Twenty steps of 3 percent go down to about 54 percent of the height, which bounds the
        // loop. Without lines the check holds at once.
        bool fits = true;
        for (const auto& l : best.lines)
            fits = fits && fonts.forText (l, best.height, true).getStringWidthFloat (l) <= width;
        if (fits)
            break;
        best.height *= 0.97f;
    }
    return best;
}
} // namespace

// Paints plate, picture and name in that order. The name has to be measured before the picture is
// drawn, because label is cut from the inner area first and art is what remains.
void styleBlock (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto name = spec.fileName.startsWith ("_Icon_") ? spec.fileName.substring (6) : spec.fileName;
    auto kind = spec.get ("kind").toLowerCase();
    // Without a kind option the name's first letters decide, in any case. Names that match none
    // get the pedal, and so does a kind option that the chain of tests below does not know.
    if (kind.isEmpty())
    {
        const auto upper = name.toUpperCase();
        kind = upper.startsWith ("AMP")   ? "amp"
               : upper.startsWith ("CAB") ? "cab"
               : upper.startsWith ("MIC") ? "mic"
               : upper.startsWith ("WAH") ? "wah"
                                          : "pedal";
    }

    // Hover, pressed and on count as active here; the picture goes grey for off and disabled.
    const bool active = spec.state != State::off && spec.state != State::disabled;
    const bool over = spec.state == State::over;
    auto tile = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.05f));
    const auto radius = job.minSide() * 0.14f;
    juce::Path shape;
    shape.addRoundedRectangle (tile, radius);
    drawShadow (g, shape, job.minSide() * 0.06f, job.minSide() * 0.03f, 0.5f);
    drawPlate (g, tile, radius, palette::dark, false, spec.state == State::down || spec.state == State::on || over);

    auto inner = tile.reduced (tile.getWidth() * 0.1f, tile.getHeight() * 0.08f);
    // The name takes a quarter of the tile, more when it needs a second or third line.
    const auto text = checkedCaption (job);
    // Wider than the inner area, which leaves 80 percent of the tile: the name may reach further
    // out than the picture above it.
    const auto textWidth = tile.getWidth() * 0.92f;
    // One size for most names, so the chain reads as a set; long ones get smaller.
    const auto largest = juce::jmin (inner.getHeight() * 0.26f * 0.9f, tile.getWidth() * 0.3f);
    auto title = layTileCaption (job.ctx.fonts, text, textWidth, largest, inner.getHeight() * 0.4f);
    // Below this the name would not read on the chain (tiles are shown at 1/2.5); a long word
    // gets condensed letters first.
    const auto smallest = juce::jmin (tile.getWidth() * 0.2f, largest);
    // First limit of condensing, for names of any number of lines; the tighter limit below is kept
    // for single words.
    constexpr float narrowest = 0.8f;
    auto squeeze = 1.0f;
    if (! title.lines.isEmpty() && title.height < smallest)
    {
        // Laying out against textWidth / squeeze and drawing with the letters scaled by squeeze
        // brings the lines back to textWidth. With a height of 16 where 20 is wanted, squeeze is
        // 0.8 and the layout gets 1.25 times the width.
        squeeze = juce::jmax (narrowest, title.height / smallest);
        title = layTileCaption (job.ctx.fonts, text, textWidth / squeeze, largest, inner.getHeight() * 0.4f);
    }
    // One word that no line break can shorten ("MODULATION") may be condensed a little further.
    constexpr float narrowestWord = 0.75f;
    // One line alone does not prove that the text has no break, so spaces and hyphens are looked
    // for as well. The 0.99 keeps a rounding difference from causing another pass.
    if (title.lines.size() == 1 && ! text.containsAnyOf (" -") && title.height < smallest * 0.99f)
    {
        // Builds on the squeeze already applied: at 0.8 and a height of 19 where 20 is wanted it
        // becomes 0.76, which is still above the limit of 0.75.
        squeeze = juce::jmax (narrowestWord, squeeze * title.height / smallest);
        title = layTileCaption (job.ctx.fonts, text, textWidth / squeeze, largest, inner.getHeight() * 0.4f);
    }
    // At least 26 percent of the inner height, more when the stacked lines need it.
    // removeFromBottom shortens inner, so a taller name makes the picture smaller instead of
    // running into it.
    auto label = inner.removeFromBottom (juce::jmax (inner.getHeight() * 0.26f,
                                                     title.height * tileLineStep * (float) title.lines.size() + 2.0f));
    auto art = inner.reduced (inner.getWidth() * 0.04f, inner.getHeight() * 0.02f);

    const auto body = optionColour (spec, familyColour (name));
    const auto tint = active ? body : body.withSaturation (0.0f).darker (0.4f);
    if (kind == "amp")
    {
        // A tall tile shows a stack: the head on its cabinet.
        const bool stack = art.getHeight() > art.getWidth() * 1.3f;
        // Limits the stack to 1.9 times its width. For a width of 100 and enough height the column
        // is 190: the head takes 62, the gap 6 and the cabinet the remaining 122.
        auto column = art.withSizeKeepingCentre (art.getWidth(), juce::jmin (art.getHeight(), art.getWidth() * 1.9f));
        auto headArea = stack ? column.removeFromTop (column.getWidth() * 0.62f)
                              : art.withSizeKeepingCentre (art.getWidth(), juce::jmin (art.getHeight(), art.getWidth() * 0.62f));
        if (stack)
        {
            auto cab = column.withTrimmedTop (column.getWidth() * 0.06f);
            g.setColour (palette::ink);
            g.fillRoundedRectangle (cab, cab.getWidth() * 0.08f);
            auto cloth = cab.reduced (cab.getWidth() * 0.09f);
            g.setColour (active ? juce::Colour (0xff4a423a) : palette::charcoal);
            g.fillRect (cloth);
            // Taken from both sides because this cloth need not be square. Centres at 0.27 and
            // 0.73 lie 0.46 apart, so circles of 0.44 do not touch.
            const auto sp = juce::jmin (cloth.getWidth() * 0.44f, cloth.getHeight() * 0.44f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            for (int i = 0; i < 4; ++i)
                g.fillEllipse (R (sp, sp).withCentre ({ cloth.getX() + cloth.getWidth() * (i % 2 == 0 ? 0.27f : 0.73f),
                                                        cloth.getY() + cloth.getHeight() * (i < 2 ? 0.27f : 0.73f) }));
        }
        g.setColour (palette::ink);
        g.fillRoundedRectangle (headArea, headArea.getHeight() * 0.12f);
        auto grille = headArea.reduced (headArea.getWidth() * 0.08f, headArea.getHeight() * 0.12f);
        // Cuts the upper 55 percent off grille; from here on grille means the lower control strip.
        auto upper = grille.removeFromTop (grille.getHeight() * 0.55f);
        g.setColour (active ? juce::Colour (0xff5a4632) : palette::charcoal);
        g.fillRect (upper);
        g.setColour (active ? palette::amber : palette::grey);
        g.fillRect (upper.withSizeKeepingCentre (upper.getWidth() * 0.5f, upper.getHeight() * 0.3f));
        g.setColour (active ? palette::silver : palette::grey.darker (0.4f));
        g.fillRect (grille.reduced (0.0f, grille.getHeight() * 0.15f));
        const auto dot = grille.getHeight() * 0.28f;
        g.setColour (palette::ink);
        // The centres run from 0.12 to 0.80 of the strip in steps of 0.17, so the row sits left of
        // the middle.
        for (int i = 0; i < 5; ++i)
            g.fillEllipse (R (dot, dot).withCentre ({ grille.getX() + grille.getWidth() * (0.12f + 0.17f * (float) i), grille.getCentreY() }));
    }
    else if (kind == "cab")
    {
        auto box = art.withSizeKeepingCentre (juce::jmin (art.getWidth(), art.getHeight()), juce::jmin (art.getWidth(), art.getHeight()));
        g.setColour (palette::ink);
        g.fillRoundedRectangle (box, box.getHeight() * 0.1f);
        auto cloth = box.reduced (box.getWidth() * 0.1f);
        g.setColour (active ? juce::Colour (0xff4a423a) : palette::charcoal);
        g.fillRect (cloth);
        const auto s = cloth.getWidth() * 0.44f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        for (int i = 0; i < 4; ++i)
            g.fillEllipse (R (s, s).withCentre ({ cloth.getX() + cloth.getWidth() * (i % 2 == 0 ? 0.27f : 0.73f),
                                                  cloth.getY() + cloth.getHeight() * (i < 2 ? 0.27f : 0.73f) }));
    }
    else if (kind == "mic")
    {
        drawGlyph (g, "mic", art, active ? palette::silver : palette::grey);
    }
    else if (kind == "wah")
    {
        // A small wah: metal base, rubber treadle with ridges.
        auto p = art.withSizeKeepingCentre (juce::jmin (art.getWidth() * 0.8f, art.getHeight() * 0.55f), art.getHeight());
        g.setGradientFill (juce::ColourGradient (palette::silver, p.getX(), p.getY(), palette::grey.darker (0.6f), p.getRight(),
                                                 p.getBottom(), false));
        g.fillRoundedRectangle (p, p.getWidth() * 0.2f);
        auto treadle = p.reduced (p.getWidth() * 0.12f, p.getHeight() * 0.06f).withTrimmedBottom (p.getHeight() * 0.08f);
        g.setColour (palette::ink);
        g.fillRoundedRectangle (treadle, p.getWidth() * 0.1f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // A treadle 100 high gets ten ridges, at 10, 19 and so on up to 91. The margin of 2 also
        // ends the loop at once when the treadle has no height.
        for (float y = treadle.getY() + treadle.getHeight() * 0.1f; y < treadle.getBottom() - 2.0f; y += treadle.getHeight() * 0.09f)
            g.drawLine (treadle.getX() + 3.0f, y, treadle.getRight() - 3.0f, y, 1.0f);
        // The light sits on the strip of base that the treadle leaves free at the bottom, 14
        // percent of the pedal's height.
        const auto led = p.getWidth() * 0.12f;
        g.setColour (active ? juce::Colour (0xffff3b1f) : palette::ink);
        g.fillEllipse (R (led, led).withCentre ({ p.getCentreX(), p.getBottom() - p.getHeight() * 0.045f }));
    }
    else if (kind == "glyph")
    {
        drawGlyph (g, spec.get ("glyph", "knob"), art, active ? palette::amber : palette::grey);
    }
    else
    {
        // A small stompbox in the family colour.
        auto p = art.withSizeKeepingCentre (juce::jmin (art.getWidth(), art.getHeight() * 0.78f), art.getHeight());
        g.setGradientFill (juce::ColourGradient (tint.brighter (0.3f), p.getX(), p.getY(), tint.darker (0.4f), p.getRight(),
                                                 p.getBottom(), false));
        g.fillRoundedRectangle (p, p.getWidth() * 0.12f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (p, p.getWidth() * 0.12f, 1.0f);
        const auto k = p.getWidth() * 0.24f;
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (palette::ink);
            g.fillEllipse (R (k, k).withCentre ({ p.getX() + p.getWidth() * (0.2f + 0.3f * (float) i), p.getY() + p.getHeight() * 0.2f }));
        }
        g.setColour (textOn (tint).withAlpha (0.8f));
        g.fillRect (p.withTrimmedTop (p.getHeight() * 0.4f).withHeight (juce::jmax (1.0f, p.getHeight() * 0.05f)).reduced (p.getWidth() * 0.15f, 0.0f));
        const auto fs = p.getWidth() * 0.3f;
        g.setColour (palette::silver);
        g.fillEllipse (R (fs, fs).withCentre ({ p.getCentreX(), p.getBottom() - fs * 0.9f }));
        const auto led = p.getWidth() * 0.12f;
        g.setColour (active ? juce::Colour (0xffff3b1f) : palette::ink);
        g.fillEllipse (R (led, led).withCentre ({ p.getCentreX(), p.getY() + p.getHeight() * 0.55f }));
    }

    // Judged after both rounds of condensing and with the same tolerance, so a name that only just
    // misses the size by rounding is not reported.
    if (! title.lines.isEmpty() && title.height < smallest * 0.99f)
        job.warning = "the name \"" + title.lines.joinIntoString (" ") + "\" fits its tile only at "
                      + juce::String (title.height, 1) + " pixels (at least " + juce::String (smallest, 1)
                      + "): give the tile a shorter caption";
    g.setColour (active ? palette::light : palette::grey);
    const auto lines = (float) title.lines.size();
    // Rows as wide as the tile: drawText would drop the letters of a line wider than its box.
    auto row = label.withSizeKeepingCentre (tile.getWidth(), title.height * tileLineStep * lines)
                   .withHeight (title.height * tileLineStep);
    for (const auto& line : title.lines)
    {
        // The squeeze must be the one title was laid out with; a larger value would make the lines
        // wider than textWidth.
        g.setFont (job.ctx.fonts.forText (line, title.height, true).withHorizontalScale (squeeze));
        g.drawText (line, row, juce::Justification::centred, false);
        row.translate (0.0f, title.height * tileLineStep);
    }
}
} // namespace artgen::stylekit
