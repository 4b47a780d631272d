#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

#include "app/core/SharedTypes.h"

/** What the window-less layers (protocol objects, device state) ask of the user interface.

    The protocol code reaches the shared UI service (banners, the progress overlay, the
    restore overlay, the value bubble's suppression, the save dialog) only through this
    interface, so the core links no GUI module. The UI installs the real implementation
    (CommonCode) at start-up; until then, and in core tests, every call does nothing or
    is recorded by a test double.

    Every virtual call is made on the message thread; the connection-error flag may be
    touched from any thread.
*/
class UiServices
{
public:
    virtual ~UiServices() = default;

    virtual void showHints (HintType) {}
    virtual void showHints (MarovistaCode) {}
    virtual void closeOverlay() {}
    virtual void closeOpenPanel() {}
    virtual void showPresetProgressPanel (int total, int mode) {}
    virtual void progressAdd() {}
    virtual void showRestorePanel() {}
    virtual void finishRestorePanel() {}
    virtual void suppressTips() {}

    /** Tells the user that a file could not be written (an export, a saved impulse
        response); whatever was at that path before is unchanged. */
    virtual void showWriteError (const juce::File& file) {}

    /** Tells the user that the device stopped answering during an operation, naming it
        ("Preset import", ...); nothing partial of it was kept. */
    virtual void showTransferFailed (const juce::String& operation) {}

    /** Tells the user that presets were not exported because the program lacks their
        impulse responses; presets holds their number texts ("1A", ...). */
    virtual void showResponsesMissing (const juce::StringArray& presets) {}

    /** Asks the user for a file to save to; calls done with the chosen file, or with a
        default-constructed File when cancelled. The default answers "cancelled". */
    virtual void chooseFileToSave (const juce::String& title,
                                   const juce::File& initial,
                                   const juce::String& patterns,
                                   std::function<void (const juce::File&)> done)
    {
        if (done)
            done ({});
    }

    /** Set when the device refused the application version; process-wide, whichever
        implementation is installed. */
    static bool isConnectError() noexcept { return connectError().load(); }
    static void setConnectError (bool refused) noexcept { connectError().store (refused); }

    /** The installed implementation, or a do-nothing one. Never null. */
    static UiServices& get() noexcept;

    /** Installs (or with nullptr removes) the implementation; the caller keeps ownership. */
    static void install (UiServices* services) noexcept;

private:
    static std::atomic<bool>& connectError() noexcept
    {
        static std::atomic<bool> flag { false };
        return flag;
    }
};
