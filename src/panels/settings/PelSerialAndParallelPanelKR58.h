#pragma once

#include "panels/PlaceholderPanel.h"
#include "panels/editor/PelInstrumentPanelKR58.h"

/** The KR58 chooser between serial and parallel routing of a path of the chain.
    Placeholder: the shell creates and places it; its content comes later. */
class PelSerialAndParallelPanelKR58 : public PlaceholderPanel
{
public:
    PelSerialAndParallelPanelKR58()
        : PlaceholderPanel ("PelSerialAndParallelPanelKR58", fullWidth, fullHeight)
    {
    }

    /** The path (1 or 0) whose routing is chosen and the editor that owns the chain. */
    void setParallelPath (int path, PelInstrumentPanelKR58* editor)
    {
        parallelPath = path;
        owner = editor;
    }

    /** The path given with setParallelPath. */
    int getParallelPath() const noexcept { return parallelPath; }

    /** The editor given with setParallelPath. */
    PelInstrumentPanelKR58* getEditor() const noexcept { return owner; }

private:
    int parallelPath = 0;
    PelInstrumentPanelKR58* owner = nullptr;
};
