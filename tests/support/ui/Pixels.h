#pragma once

// Pixel comparisons of decoded or drawn pictures.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace testsupport
{
/** True when both images have the same size and every pixel is equal. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** What a shown picture looks like under an area of its parent (parent pixels): how far the
    brightness strays along the most uneven of its rows (an even surface has no such change, a
    speaker or a weave does), the mean colour, and whether all of it is opaque. */
struct Surface
{
    int unevenness = 0;
    juce::Colour mean;
    bool opaque = true;
};

inline Surface surfaceUnder (const juce::Component& shown, const juce::Image& picture, juce::Rectangle<int> area)
{
    const auto sx = (float) picture.getWidth() / (float) shown.getWidth();
    const auto sy = (float) picture.getHeight() / (float) shown.getHeight();
    const auto inPicture = area.translated (-shown.getX(), -shown.getY())
                               .toFloat()
                               .transformedBy (juce::AffineTransform::scale (sx, sy))
                               .toNearestInt()
                               .getIntersection (picture.getBounds());
    Surface s;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = inPicture.getY(); y < inPicture.getBottom(); ++y)
    {
        int lo = 255, hi = 0;
        for (int x = inPicture.getX(); x < inPicture.getRight(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            s.opaque = s.opaque && p.getAlpha() == 255;
            const auto v = (p.getRed() + p.getGreen() + p.getBlue()) / 3;
            lo = juce::jmin (lo, v);
            hi = juce::jmax (hi, v);
            r += p.getRed();
            g += p.getGreen();
            b += p.getBlue();
            ++n;
        }
        s.unevenness = juce::jmax (s.unevenness, hi - lo);
    }
    if (n > 0)
        s.mean = juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
    return s;
}

/** Contrast of two colours as text and ground (1 alike .. 21 black on white). */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c) {
        const auto channel = [] (juce::uint8 v) {
            const auto f = v / 255.0;
            return f <= 0.03928 ? f / 12.92 : std::pow ((f + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace testsupport
