#pragma once

// The alert windows a test finds open.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The alert windows on the desktop now. */
inline std::vector<juce::AlertWindow*> openAlertWindows()
{
    std::vector<juce::AlertWindow*> found;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            found.push_back (a);
    return found;
}

/** The texts of the alerts open now, each as "title. message". */
inline juce::StringArray openAlertTexts()
{
    juce::StringArray texts;
    for (auto* alert : openAlertWindows())
        texts.add (alert->getDescription());
    return texts;
}
