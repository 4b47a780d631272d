#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "transport/NotificationId.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMessageManager.h"

/** How the protocol objects end an operation the device stopped answering. */
namespace transferreports
{
/** A transfer whose failure closes the progress overlay, runs onFailed on the object the
    anchor still points at and tells the user that `operation` failed, all on the message
    thread; then "PEL_MIDI_IO_TransferFailed" is posted. A page that shows the transfer's
    progress and its failure itself (pageReports) keeps its overlay and gets no second
    message. Anchor is a struct with a member `object` (null once the object is gone). */
template <typename Object, typename Anchor>
juce::PEL_MIDI_IO::TransferPtr reported (std::shared_ptr<Anchor> anchor, juce::String operation,
                                         std::function<void (Object&)> onFailed, bool pageReports = false)
{
    // The handler runs on "SendThread" under the queue lock: everything else is handed on.
    return std::make_shared<juce::PEL_MIDI_IO::Transfer> ([anchor, operation, onFailed, pageReports] {
        protocolbus::later (protocolbus::handOverMs, [anchor, operation, onFailed, pageReports] {
            if (! pageReports)
                UiServices::get().closeOverlay();
            if (onFailed && anchor->object != nullptr)
                onFailed (*anchor->object);
            if (! pageReports)
                UiServices::get().showTransferFailed (operation);
            if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
                bus->postNotification (juce::String (NotificationText::transferFailed), nullptr, 0);
        });
    });
}

/** The transfer open on this thread (a checker's follow-ups join the operation they belong
    to), else a new reported one. */
template <typename Object, typename Anchor>
juce::PEL_MIDI_IO::TransferPtr openOrReported (std::shared_ptr<Anchor> anchor, juce::String operation,
                                               std::function<void (Object&)> onFailed, bool pageReports = false)
{
    if (auto open = juce::PEL_MIDI_IO::TransferScope::current())
        return open;
    return reported (std::move (anchor), std::move (operation), std::move (onFailed), pageReports);
}

/** The transfer of a start-up read-out: a request given up ends it with the engine's
    connection alert and tells `completion` once (statusFailed), whichever request it was;
    `completion` becomes the form to queue the current preset with. */
inline juce::PEL_MIDI_IO::TransferPtr readOut (juce::PEL_MIDI_IO::Completion& completion)
{
    auto told = std::make_shared<std::atomic<bool>> (false);
    juce::PEL_MIDI_IO::Completion once = [original = std::move (completion), told] (int status, void* data, unsigned int size) {
        if (original && (status == juce::PEL_MIDI_IO::completionDone || ! told->exchange (true)))
            original (status, data, size);
    };
    completion = once;

    return std::make_shared<juce::PEL_MIDI_IO::Transfer> (
        [once] {
            once (juce::PEL_MIDI_IO::completionTimedOut, nullptr, 0);
            protocolbus::later (protocolbus::handOverMs, [] { UiServices::get().closeOverlay(); });
        },
        true);
}
} // namespace transferreports
