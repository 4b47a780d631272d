#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanelKR916 : public PlaceholderPanel
{
public:
    PelInstrumentPanelKR916()
        : PlaceholderPanel ("PelInstrumentPanelKR916", editorWidth, editorHeight)
    {
    }
};
