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
    progress and its failure itself (pageReports) keeps its overlay and tells the user in its
    own way: it takes the failure by setting the flag the notification carries. When no page
    takes it (the page was closed, as an unplug closes it), the user is told here after all.
    Anchor is a struct with a member `object` (null once the object is gone). */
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
            bool takenByPage = false;
            if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
                bus->postNotification (juce::String (NotificationText::transferFailed), &takenByPage, (int) sizeof (takenByPage));
            if (pageReports && ! takenByPage)
                UiServices::get().showTransferFailed (operation);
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

/** `completion` told of a failure at most once: the engine tells a request's completion at
    its give-up, while an unplug drops the requests without theirs, so an operation's
    failure handler tells it as well. Empty when `completion` is. */
inline juce::PEL_MIDI_IO::Completion failureToldOnce (juce::PEL_MIDI_IO::Completion completion)
{
    if (! completion)
        return {};
    auto told = std::make_shared<std::atomic<bool>> (false);
    return [original = std::move (completion), told] (int status, void* data, unsigned int size) {
        if (status == juce::PEL_MIDI_IO::completionDone || ! told->exchange (true))
            original (status, data, size);
    };
}

/** The transfer of a single request that is an operation of its own: its give-up ends only
    it, with the engine's connection alert, and onFailed answers its waiting caller both
    then and when an unplug drops it without its completion. */
inline juce::PEL_MIDI_IO::TransferPtr exchangeOfItsOwn (std::function<void()> onFailed)
{
    return std::make_shared<juce::PEL_MIDI_IO::Transfer> (std::move (onFailed), true);
}

/** The transfer of a start-up read-out: a request given up ends it with the engine's
    connection alert and tells `completion` once (statusFailed), whichever request it was;
    `completion` becomes the form to queue the current preset with. */
inline juce::PEL_MIDI_IO::TransferPtr readOut (juce::PEL_MIDI_IO::Completion& completion)
{
    const auto once = failureToldOnce (std::move (completion));
    completion = once;

    return std::make_shared<juce::PEL_MIDI_IO::Transfer> (
        [once] {
            if (once)
                once (juce::PEL_MIDI_IO::completionTimedOut, nullptr, 0);
            protocolbus::later (protocolbus::handOverMs, [] { UiServices::get().closeOverlay(); });
        },
        true);
}
} // namespace transferreports
