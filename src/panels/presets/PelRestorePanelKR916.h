#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 factory-restore progress overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelRestorePanelKR916 : public PlaceholderPanel
{
public:
    PelRestorePanelKR916()
        : PlaceholderPanel ("PelRestorePanelKR916", fullWidth, fullHeight)
    {
    }

    /** Shows that the factory restore has finished. */
    void setFinished() { finished = true; }

    /** True after setFinished. */
    bool isFinished() const noexcept { return finished; }

private:
    bool finished = false;
};
