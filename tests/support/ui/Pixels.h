#pragma once

// Pixel comparisons of decoded or drawn pictures.

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

/** The rows and columns a drawing covers with pixels more opaque than alpha, in its own
    coordinates (its frame may be transparent round it); empty when it draws nothing. */
inline juce::Rectangle<int> drawnArea (const juce::Image& drawing, int alpha = 0x20)
{
    const juce::Image::BitmapData pixels (drawing, juce::Image::BitmapData::readOnly);
    int left = drawing.getWidth(), top = drawing.getHeight(), right = 0, bottom = 0;
    for (int y = 0; y < drawing.getHeight(); ++y)
        for (int x = 0; x < drawing.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > alpha)
            {
                left = juce::jmin (left, x), right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y), bottom = juce::jmax (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

/** Whether a component, shown, draws anything more opaque than alpha over the area (in its
    parent's coordinates). */
inline bool drawsOver (juce::Component& front, juce::Rectangle<int> area, int alpha = 0x20)
{
    const auto overlap = front.getBounds().getIntersection (area).translated (-front.getX(), -front.getY());
    if (! front.isVisible() || overlap.isEmpty())
        return false;
    const auto drawing = front.createComponentSnapshot (front.getLocalBounds(), true, 1.0f);
    const juce::Image::BitmapData pixels (drawing, juce::Image::BitmapData::readOnly);
    for (int y = overlap.getY(); y < overlap.getBottom(); ++y)
        for (int x = overlap.getX(); x < overlap.getRight(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > alpha)
                return true;
    return false;
}

/** How far two drawings differ in look: each cut to what it draws, laid on black and brought to
    one small size; the mean difference of the colour channels (0-255). */
inline float lookDifference (const juce::Image& a, const juce::Image& b)
{
    const auto small = [] (const juce::Image& drawing) {
        juce::Image out (juce::Image::RGB, 24, 16, true);
        juce::Graphics g (out);
        g.fillAll (juce::Colours::black);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto area = drawnArea (drawing);
        if (! area.isEmpty())
            g.drawImage (drawing, 0, 0, out.getWidth(), out.getHeight(), area.getX(), area.getY(), area.getWidth(),
                         area.getHeight());
        return out;
    };
    const auto sa = small (a), sb = small (b);
    double sum = 0.0;
    for (int y = 0; y < sa.getHeight(); ++y)
        for (int x = 0; x < sa.getWidth(); ++x)
        {
            const auto ca = sa.getPixelAt (x, y), cb = sb.getPixelAt (x, y);
            sum += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                   + std::abs (ca.getBlue() - cb.getBlue());
        }
    return (float) (sum / (3.0 * sa.getWidth() * sa.getHeight()));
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
