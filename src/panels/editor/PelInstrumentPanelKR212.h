#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanelKR212 : public PlaceholderPanel
{
public:
    PelInstrumentPanelKR212()
        : PlaceholderPanel ("PelInstrumentPanelKR212", editorWidth, editorHeight)
    {
    }
};
