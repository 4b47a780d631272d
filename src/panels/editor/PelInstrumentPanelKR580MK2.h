#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelInstrumentPanelKR580MK2()
        : PlaceholderPanel ("PelInstrumentPanelKR580MK2", editorWidth, editorHeight)
    {
    }
};
