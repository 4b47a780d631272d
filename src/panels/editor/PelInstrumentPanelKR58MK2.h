#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelInstrumentPanelKR58MK2()
        : PlaceholderPanel ("PelInstrumentPanelKR58MK2", editorWidth, editorHeight)
    {
    }
};
