#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

#include "models/ModelInfoRecord.h"

// The pure rules of the model import page: which loader a chosen file goes to, the page's
// states, the finiteness check before anything is sent, and the slot's info block. Any thread.

namespace modelimport
{
/** Slots the page lists. */
constexpr int pageSlotCount = 10;

/** How long the buttons stay disabled after a delete. */
constexpr int deleteBusyMs = 1000;

/** Bytes of a slot's info block: the record, then zeros. */
constexpr int infoBlockSize = 128;

/** What a chosen file is, by its extension (compared without regard to case). */
enum class FileKind
{
    toneImage, ///< ".image"
    namModel,  ///< ".nam"
    nambModel, ///< ".namb"
    unknown
};

FileKind kindOfFile (const juce::String& fileName);

/** The page's states. */
enum class PageState
{
    idle,      ///< buttons enabled, selection and closing by click possible
    loading,   ///< a file is being read and sent
    rendering, ///< a ".nam" model renders on the worker thread (busy picture shown)
    deleting   ///< the buttons rest after a delete
};

/** What happens to the page. */
enum class PageEvent
{
    importChosen,  ///< the user chose a file
    renderStarted, ///< the model was handed to the renderer
    sent,          ///< the model was queued for the device
    failed,        ///< the import ended without a send
    deleteStarted, ///< the user deleted the slot
    deleteRested   ///< the rest after a delete is over
};

/** The state after an event; an event that does not belong to the state (a late render
    result on an idle page, say) leaves it as it is. */
PageState nextState (PageState state, PageEvent event);

/** True when every value is a finite number. */
bool allFinite (const float* values, int count);

/** The 128-byte info block of a slot: the 112-byte record followed by 16 zero bytes. */
std::array<uint8_t, infoBlockSize> infoBlockOf (const ModelInfoRecord& record);

/** Whether a listed row is one of the device's slots: the page lists ten rows, the
    device may have fewer, and a model sent past its slots is never listed again. */
bool isDeviceSlot (int row, int deviceSlots) noexcept;

/** What an empty slot shows (the device reports an empty name for it). */
juce::String slotText (const juce::String& reportedName);

/** Why a row cannot take a model: the device has fewer slots, or has not said how many. */
juce::String slotUnavailableText (int deviceSlots);

/** The texts the page shows when an import ends without a send. */
namespace failure
{
inline const char* const unknownFile = "Choose a \".image\", \".nam\" or \".namb\" file.";
inline const char* const toneImageUnreadable = "The tone image could not be read: a \".image\" file has 9,188 bytes.";
inline const char* const notFinite = "The model gives values that are not finite numbers; nothing was sent.";
inline const char* const nambInvalid = "The \".namb\" file cannot be used: ";
inline const char* const namUnreadable = "The model could not be loaded: ";
inline const char* const renderBusy = "Another model is still being rendered; try again when it has finished.";
} // namespace failure
} // namespace modelimport
