/*
 * Creates typefaces from embedded font bytes on first request and keeps them by resource name in
 * one mutex-guarded map.
 */
#include "UiConstants.h"

#include <BinaryData.h>

#include <map>
#include <mutex>
#include <string>

namespace
{
struct TypefaceCache
{
    std::mutex lock;
    std::map<std::string, juce::Typeface::Ptr> faces;
};

TypefaceCache& cache()
{
    // Built on the first call, so it is ready even during static initialisation.
    static TypefaceCache instance;
    return instance;
}
} // namespace

juce::Typeface::Ptr SharedTypeface::get() const
{
    auto& c = cache();
    std::lock_guard<std::mutex> guard (c.lock);

    // A new name inserts a null entry; a failed load leaves it null, so the next call retries.
    auto& face = c.faces[name];
    if (face == nullptr)
    {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (name, size); data != nullptr && size > 0)
            face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
    return face;
}

juce::Font SharedFont::get() const
{
    if (auto face = typeface->get())
        return juce::Font (face);

    // Only a build without the font files gets here; the framework's sans face stands in.
    jassertfalse;
    return {};
}

void releaseSharedTypefaces()
{
    auto& c = cache();
    // Clearing without this lock could destroy the map entry get() still refers to.
    std::lock_guard<std::mutex> guard (c.lock);
    c.faces.clear();
}
