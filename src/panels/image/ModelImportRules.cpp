#include "panels/image/ModelImportRules.h"

#include <cmath>
#include <cstring>

namespace modelimport
{
FileKind kindOfFile (const juce::String& fileName)
{
    const auto extension = fileName.fromLastOccurrenceOf (".", true, false).toLowerCase();
    if (! fileName.containsChar ('.'))
        return FileKind::unknown;
    if (extension == ".image")
        return FileKind::toneImage;
    if (extension == ".nam")
        return FileKind::namModel;
    if (extension == ".namb")
        return FileKind::nambModel;
    return FileKind::unknown;
}

PageState nextState (PageState state, PageEvent event)
{
    switch (event)
    {
        case PageEvent::importChosen:
            return state == PageState::idle ? PageState::loading : state;
        case PageEvent::renderStarted:
            return state == PageState::loading ? PageState::rendering : state;
        case PageEvent::sent:
        case PageEvent::failed:
            return state == PageState::loading || state == PageState::rendering ? PageState::idle : state;
        case PageEvent::deleteStarted:
            return state == PageState::idle ? PageState::deleting : state;
        case PageEvent::deleteRested:
            return state == PageState::deleting ? PageState::idle : state;
    }
    return state;
}

bool allFinite (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}

std::array<uint8_t, infoBlockSize> infoBlockOf (const ModelInfoRecord& record)
{
    std::array<uint8_t, infoBlockSize> block {};
    std::memcpy (block.data(), &record, sizeof (record));
    return block;
}
} // namespace modelimport
