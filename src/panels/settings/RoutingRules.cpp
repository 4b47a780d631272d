/*
 * Computes the geometry of the serial/parallel diagram without touching any component. layoutFor
 * turns the two link flags and the block sizes into a diagram number and three rectangles; wiring
 * then takes such rectangles and traces the signal line through them from left to right. Both work
 * in one set of pixel coordinates, so the area given to wiring must use the same origin as the
 * blocks. Nothing is kept between calls.
 */
#include "panels/settings/RoutingRules.h"

#include <algorithm>
#include <vector>

namespace routingrules
{
namespace
{
constexpr int lineLeft = 739, lineRight = 932, lineY = 325;

juce::Rectangle<int> centred (juce::Point<int> size, int cx, int cy)
{
    return { cx - size.x / 2, cy - size.y / 2, size.x, size.y };
}
} // namespace

Layout layoutFor (int first, int second, const std::array<juce::Point<int>, 3>& s)
{
    const auto a = s[0], b = s[1], c = s[2];
    if (first == 0 && second == 0)
    {
        // B stands midway between A's right edge and C's left edge. With three 50 x 50 blocks A
        // ends at 789 and C starts at 882, so the gap is 93 and bx = 789 + 46 - 25 = 810.
        const int bx = lineLeft + a.x + ((lineRight - c.x) - a.x - lineLeft) / 2 - b.x / 2;
        return { 1,
                 { juce::Rectangle<int> { lineLeft, lineY - a.y / 2, a.x, a.y },
                   juce::Rectangle<int> { bx, lineY - b.y / 2, b.x, b.y },
                   juce::Rectangle<int> { lineRight - c.x, lineY - c.y / 2, c.x, c.y } } };
    }
    if (first == 0)
        return { 3, { centred (a, 776, 298), centred (b, 881, 298), centred (c, 881, 353) } };
    if (second == 0)
        return { 2, { centred (a, 793, 298), centred (b, 793, 353), centred (c, 897, 298) } };
    return { 4, { centred (a, 836, 272), centred (b, 836, 327), centred (c, 836, 382) } };
}
juce::Path wiring (const std::array<juce::Rectangle<int>, 3>& blocks, juce::Rectangle<int> area)
{
    // Columns: blocks whose centres share an x run in parallel.
    std::vector<std::vector<juce::Rectangle<float>>> columns;
    std::array<juce::Rectangle<float>, 3> sorted;
    for (size_t i = 0; i < 3; ++i)
        sorted[i] = blocks[i].toFloat();
    std::sort (sorted.begin(), sorted.end(), [] (auto a, auto b) { return a.getCentreX() < b.getCentreX(); });
    for (const auto& b : sorted)
    {
        // The tolerance is needed because the integer halving in centred shifts an odd width by
        // half a pixel: around 881 a width of 50 has its centre at 881, a width of 51 at 881.5.
        // Looking at the last column alone is enough because the blocks are sorted.
        if (! columns.empty() && std::abs (columns.back().front().getCentreX() - b.getCentreX()) < 1.0f)
            columns.back().push_back (b);
        else
            columns.push_back ({ b });
    }

    constexpr float bracket = 8.0f, margin = 6.0f;
    juce::Path path;
    juce::Point<float> from { (float) area.getX() + margin, 0.0f };
    bool first = true;
    for (const auto& column : columns)
    {
        float left = column.front().getX(), right = column.front().getRight(), top = 1.0e6f, bottom = -1.0e6f;
        for (const auto& b : column)
        {
            left = juce::jmin (left, b.getX());
            right = juce::jmax (right, b.getRight());
            top = juce::jmin (top, b.getCentreY());
            bottom = juce::jmax (bottom, b.getCentreY());
        }
        const float mid = (top + bottom) / 2.0f;
        // Stacked blocks get a vertical bar 8 pixels outside either edge, where the line splits
        // and merges; a single block is met at its own edge. Two blocks from 856 to 906 give bars
        // at 848 and 914.
        const float in = column.size() > 1 ? left - bracket : left;
        if (first)
            from.y = mid;
        const float bend = (from.x + in) / 2.0f;
        path.startNewSubPath (from);
        path.lineTo (bend, from.y);
        path.lineTo (bend, mid);
        path.lineTo (in, mid);
        if (column.size() > 1)
        {
            path.startNewSubPath (in, top);
            path.lineTo (in, bottom);
            path.startNewSubPath (right + bracket, top);
            path.lineTo (right + bracket, bottom);
            for (const auto& b : column)
            {
                path.startNewSubPath (in, b.getCentreY());
                path.lineTo (b.getX(), b.getCentreY());
                path.startNewSubPath (b.getRight(), b.getCentreY());
                path.lineTo (right + bracket, b.getCentreY());
            }
        }
        from = { column.size() > 1 ? right + bracket : right, mid };
        first = false;
    }
    path.startNewSubPath (from);
    path.lineTo ((float) area.getRight() - margin, from.y);
    return path;
}
} // namespace routingrules
