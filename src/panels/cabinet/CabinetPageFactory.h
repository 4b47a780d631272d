#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "panels/cabinet/CabinetModel.h"

/** The cabinet page a chain editor opens for its preset's IR type: the user page for the
    model's own-response type, the collection for its collection type, else the page of a
    built-in cabinet. The editor owns it, adds it over its whole content area (980 x 768)
    and shows and hides it. Message thread. */
std::unique_ptr<juce::Component> makeCabinetPage (const CabinetModel& model, int irType);
