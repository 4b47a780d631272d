#pragma once

// Stand-ins for the shell's tests: a model adapter that records what the toolbar asks of
// the device, a file-chooser answerer, and mouse events for components.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "app/FileChoosers.h"
#include "app/core/ModelDevice.h"
#include "support/ui/Alerts.h"

/** A model adapter that answers from its fields and records every call. Installed for one
    device type while it exists. Message thread. */
class FakeModelDevice final : public ModelDevice
{
public:
    explicit FakeModelDevice (int type) : deviceType (type) { setModelDeviceOverride (type, this); }
    ~FakeModelDevice() override { setModelDeviceOverride (deviceType, nullptr); }

    int getDeviceType() const override { return deviceType; }
    bool rebuildState (const juce::String& port) override
    {
        rebuiltFor.add (port);
        return rebuildResult;
    }
    void startReadOut (const juce::String& port, juce::PEL_MIDI_IO::Completion done) override
    {
        readOutsFor.add (port);
        completion = std::move (done);
    }
    bool importAllPresets (const juce::File& file) override
    {
        importedFiles.add (file);
        return importResult;
    }
    int getCurrentPresetBpm() override { return bpm; }
    void setTempo (int value) override { temposSet.push_back (value); }
    juce::String getCurrentPresetName() override { return presetName; }
    void setPresetName (const juce::String& name) override { namesSet.add (name); }
    int getCurrentPresetBank() override { return bank; }
    int getMasterVolume() override { return masterVolume; }
    int getSavedLanguage() override { return savedLanguage; }
    ControlChange takeControlChange (int controller, int value) override
    {
        controlChanges.push_back ({ controller, value });
        if (controller == volumeController)
            return ControlChange::masterVolume;
        if (controller == tempoController)
            return ControlChange::tempo;
        return ControlChange::none;
    }
    juce::String getParameterTip (int id) override { return tipText.isEmpty() ? juce::String() : tipText + juce::String (id); }

    int deviceType;
    bool rebuildResult = true;
    int bpm = 120;
    juce::String presetName { "Clean" };
    int bank = 1;
    int masterVolume = -1;
    int savedLanguage = 0xff;
    int volumeController = -1, tempoController = -1;
    juce::String tipText;

    juce::StringArray rebuiltFor, readOutsFor, namesSet;
    juce::Array<juce::File> importedFiles;
    bool importResult = true; ///< what importAllPresets answers
    std::vector<int> temposSet;
    std::vector<std::pair<int, int>> controlChanges;
    juce::PEL_MIDI_IO::Completion completion;
};

/** Answers every file chooser with a file (or cancels with File()) and records the requests.
    Installed while it exists. */
class ChooserAnswers
{
public:
    ChooserAnswers()
    {
        FileChoosers::setHandler ([this] (const FileChoosers::Request& r, FileChoosers::Answer answer) {
            requests.push_back (r);
            answer (next);
        });
    }

    ~ChooserAnswers() { FileChoosers::setHandler (nullptr); }

    juce::File next;
    std::vector<FileChoosers::Request> requests;
};

/** A mouse event at a position in a component's coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> position, bool down = true)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    return juce::MouseEvent (source, position.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                             position.toFloat(), juce::Time::getCurrentTime(), 1, false);
}

/** A press and release on a component at a position of its own. */
inline void clickAt (juce::Component& c, juce::Point<int> down, juce::Point<int> up)
{
    c.mouseDown (mouseAt (c, down));
    c.mouseUp (mouseAt (c, up, false));
}

/** A temporary file of a given size, deleted with the object. */
class SizedFile
{
public:
    SizedFile (const juce::String& name, juce::int64 size)
        : file (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-shell-test").getChildFile (name))
    {
        file.getParentDirectory().createDirectory();
        juce::MemoryBlock block (static_cast<size_t> (size), true);
        file.replaceWithData (block.getData(), block.getSize());
    }
    ~SizedFile() { file.deleteFile(); }

    juce::File file;
};
