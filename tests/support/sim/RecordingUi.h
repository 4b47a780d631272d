#pragma once

// A user-interface double that records, in order, what the core asks of the user interface.

#include <juce_core/juce_core.h>

#include "app/core/UiServices.h"

namespace sim
{
/** Installs itself for its lifetime and records every hint, overlay, progress, restore and
    tips call as a short text ("hint 1", "closeOverlay", ...). Message thread. */
class RecordingUi : public UiServices
{
public:
    RecordingUi() { UiServices::install (this); }
    ~RecordingUi() override { UiServices::install (nullptr); }

    void showHints (HintType h) override { calls.add ("hint " + juce::String (static_cast<int> (h))); }
    void closeOverlay() override { calls.add ("closeOverlay"); }
    void closeOpenPanel() override { calls.add ("closeOpenPanel"); }
    void progressAdd() override { calls.add ("progressAdd"); }
    void showRestorePanel() override { calls.add ("showRestorePanel"); }
    void finishRestorePanel() override { calls.add ("finishRestorePanel"); }
    void suppressTips() override { calls.add ("suppressTips"); }
    void showTransferFailed (const juce::String& operation) override { calls.add ("transferFailed " + operation); }

    juce::StringArray calls;
};
} // namespace sim
