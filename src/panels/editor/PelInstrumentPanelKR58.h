#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanelKR58 : public PlaceholderPanel
{
public:
    PelInstrumentPanelKR58()
        : PlaceholderPanel ("PelInstrumentPanelKR58", editorWidth, editorHeight)
    {
    }
};
