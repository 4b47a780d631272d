#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Pure rules of the serial/parallel panel: where the three time blocks stand over which
    routing diagram, and which blocks the diagram shows. */
namespace routingrules
{
/** The diagram (1..4) and the three block rectangles for the two link flags. */
struct Layout
{
    int diagram;
    std::array<juce::Rectangle<int>, 3> blocks;
};

/** first: the first link's flag (parallel 1), second: the second link's; sizes of A, B, C. */
Layout layoutFor (int first, int second, const std::array<juce::Point<int>, 3>& sizes);

/** The signal's path through the placed blocks within the diagram's area: into the first
    column, split and merged around blocks that stand one above the other, out of the last. */
juce::Path wiring (const std::array<juce::Rectangle<int>, 3>& blocks, juce::Rectangle<int> area);

/** The three shown blocks, given the time blocks sorted left to right and the chain: for
    the first link (path 1) C becomes the block after B in the chain, for the second (path 0)
    A becomes the block before it. A neighbour that is not there leaves the block as it was. */
template <typename T>
std::array<T, 3> shownBlocks (std::array<T, 3> sorted, const T* chain, int chainSize, int path)
{
    int i = -1;
    for (int k = 0; k < chainSize; ++k)
        if (chain[k] == sorted[1])
            i = k;
    if (i < 0)
        return sorted;
    if (path != 0 && i + 1 < chainSize)
        sorted[2] = chain[i + 1];
    else if (path == 0 && i >= 1)
        sorted[0] = chain[i - 1];
    return sorted;
}
} // namespace routingrules
