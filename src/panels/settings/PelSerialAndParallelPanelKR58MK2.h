#pragma once

#include "panels/PlaceholderPanel.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"

/** The KR58MK2 chooser between serial and parallel routing of a path of the chain.
    Placeholder: the shell creates and places it; its content comes later. */
class PelSerialAndParallelPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelSerialAndParallelPanelKR58MK2()
        : PlaceholderPanel ("PelSerialAndParallelPanelKR58MK2", fullWidth, fullHeight)
    {
    }

    /** The path (1 or 0) whose routing is chosen and the editor that owns the chain. */
    void setParallelPath (int path, PelInstrumentPanelKR58MK2* editor)
    {
        parallelPath = path;
        owner = editor;
    }

    /** The path given with setParallelPath. */
    int getParallelPath() const noexcept { return parallelPath; }

    /** The editor given with setParallelPath. */
    PelInstrumentPanelKR58MK2* getEditor() const noexcept { return owner; }

private:
    int parallelPath = 0;
    PelInstrumentPanelKR58MK2* owner = nullptr;
};
