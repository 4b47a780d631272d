#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 signal-chain editor; the main window places it at (246, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelInstrumentPanel : public PlaceholderPanel
{
public:
    PelInstrumentPanel()
        : PlaceholderPanel ("PelInstrumentPanel", editorWidth, editorHeight)
    {
    }
};
