#pragma once

// Picture files made from the framework's pictures, beside the ones of support/PictureBytes.h.

#include <juce_graphics/juce_graphics.h>

#include "support/ChildRun.h"
#include "support/PictureBytes.h"

namespace testsupport
{
inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return bytesOf (out);
}

inline juce::MemoryBlock jpegOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    jpeg.writeImageToStream (image, out);
    return bytesOf (out);
}

/** The picture as libjpeg writes it at quality 90. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (const juce::Image& image, const JpegWriting& how)
{
    return jpegWrittenByLibjpeg (
        image.getWidth(), image.getHeight(),
        [&image] (int x, int y) { return (uint32_t) image.getPixelAt (x, y).getARGB() & 0xffffffu; }, how);
}

/** A JPEG written by libjpeg, progressive or baseline. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (const juce::Image& image, bool progressive)
{
    JpegWriting how;
    how.progressive = progressive;
    return jpegWrittenByLibjpeg (image, how);
}

} // namespace testsupport
