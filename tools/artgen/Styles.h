#pragma once

#include "ArtKit.h"

namespace artgen
{
/** Draws the picture the spec describes into a transparent image of its size. */
juce::Image drawPicture (const ArtSpec& spec, const ArtContext& context, juce::String& warning);

/** Every style name the generator knows, for checking manifests and for the documentation. */
juce::StringArray styleNames();
} // namespace artgen
