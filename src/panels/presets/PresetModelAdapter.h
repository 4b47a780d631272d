#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#include "panels/presets/PresetDialogProfile.h"

/** The calls the preset dialogs make into one model's device-state and protocol objects.
    The recipes of the models differ in order and content (what a save sends and stores,
    how a preset is chosen on the device), so each model family implements them here and
    the dialogs stay the same.

    Every member runs on the message thread. A Done callback runs once, on the message
    thread, when the device has acknowledged everything the operation sent (true), or has
    refused it, or has not answered within the engine's give-up time (false).
*/
class PresetModelAdapter
{
public:
    using Done = std::function<void (bool stored)>;

    virtual ~PresetModelAdapter() = default;

    /** The model's device type. */
    virtual int deviceType() const = 0;

    /** True while a device of this model is connected (the dialogs refuse to act otherwise). */
    virtual bool isConnected() const;

    virtual int currentIndex() const = 0;
    virtual juce::String numberText (int preset) const = 0;
    virtual juce::String presetName (int preset) const = 0;

    /** Number text, a space and the name: a row's text. */
    juce::String rowText (int preset) const { return numberText (preset) + " " + presetName (preset); }

    /** Makes a preset current here and on the device; false (nothing sent) when it already
        is current or out of range. */
    virtual bool select (int preset) = 0;

    /** The name the save dialog proposes for a target slot. */
    virtual juce::String proposedSaveName (int target) const = 0;

    /** How the save dialog treats a typed name. */
    virtual presetdialogs::NameRule nameRule() const = 0;

    /** Stores the current preset in its own slot and sends it. False (nothing changed or
        sent) when refused before anything happened. */
    virtual bool saveInPlace (Done done) = 0;

    /** Stores the current preset, renamed, in slot target and sends it; the target becomes
        current. False (nothing changed or sent) when the target is no user slot. */
    virtual bool saveAs (int target, const juce::String& name, Done done) = 0;

    /** Writes the ticked presets (or, when all are ticked, the all-preset file) into folder
        under the progress overlay. False when nothing could start. */
    virtual bool exportPresets (const juce::File& folder, const juce::Array<int>& presets, bool all) = 0;

    /** Sends a single-preset file to slot. False (nothing changed) when the file is refused. */
    virtual bool importOne (int slot, const juce::File& file) = 0;

    /** The adapter of a device type, created on first use; nullptr for an unknown type. */
    static PresetModelAdapter* forDeviceType (int deviceType);
};

/** Counts the acknowledgements of one operation's requests and calls Done once: true after
    `expected` acknowledgements, false at the first refusal or time-out. Any thread may
    report; Done runs on the message thread. */
class AckTracker
{
public:
    static std::shared_ptr<AckTracker> create (int expected, PresetModelAdapter::Done done);

    /** One request was acknowledged (stored) or refused. Any thread. */
    void acknowledged (bool stored);

    /** A request timed out. Any thread. */
    void failed() { acknowledged (false); }

private:
    AckTracker (int expected, PresetModelAdapter::Done done);

    std::atomic<int> remaining;
    std::atomic<bool> finished { false };
    PresetModelAdapter::Done done;
    std::weak_ptr<AckTracker> self;
};
