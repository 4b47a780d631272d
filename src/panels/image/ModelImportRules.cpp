/*
 * Supplies the decisions behind the model import page as plain functions: the kind of a chosen
 * file, the state that follows an event, whether a row can take a model, and the texts and bytes
 * of a slot. Nothing is kept between calls; a caller passes its present state to nextState() and
 * gets the next one back.
 */
#include "panels/image/ModelImportRules.h"

#include <cmath>
#include <cstring>

namespace modelimport
{
FileKind kindOfFile (const juce::String& fileName)
{
    // The dot is kept and the last one counts, so "Amp.v2.NAM" gives ".nam".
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
            // Sending may follow loading directly, because some files need no rendering, so both
            // busy states lead back to idle.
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
    // A count of zero gives true.
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}

bool isDeviceSlot (int row, int deviceSlots) noexcept
{
    // With 12 device slots the limit is still 10, so row 10 is refused; with 0 slots every row is.
    return row >= 0 && row < juce::jmin (deviceSlots, pageSlotCount);
}

juce::String slotText (const juce::String& reportedName)
{
    // A name of spaces counts as empty, but any other name is returned untrimmed.
    return reportedName.trim().isEmpty() ? juce::String ("----") : reportedName;
}

juce::String slotUnavailableText (int deviceSlots)
{
    if (deviceSlots <= 0)
        return juce::translate ("The device has reported no model slots.");
    if (deviceSlots == 1)
        return juce::translate ("The device has one model slot: choose the first row.");
    // The counts go in after the translation, which may place them anywhere.
    return juce::translate ("The device has %1 model slots: choose one of the first %2 rows.")
        .replace ("%1", juce::String (deviceSlots))
        .replace ("%2", juce::String (juce::jmin (deviceSlots, pageSlotCount)));
}

std::array<uint8_t, infoBlockSize> infoBlockOf (const ModelInfoRecord& record)
{
    // The braces zero the whole block first, which leaves zeros behind the copied record.
    std::array<uint8_t, infoBlockSize> block {};
    std::memcpy (block.data(), &record, sizeof (record));
    return block;
}
} // namespace modelimport
