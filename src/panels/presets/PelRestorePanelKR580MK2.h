#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 factory-restore progress overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelRestorePanelKR580MK2 : public PlaceholderPanel
{
public:
    PelRestorePanelKR580MK2()
        : PlaceholderPanel ("PelRestorePanelKR580MK2", fullWidth, fullHeight)
    {
    }

    /** Shows that the factory restore has finished. */
    void setFinished() { finished = true; }

    /** True after setFinished. */
    bool isFinished() const noexcept { return finished; }

private:
    bool finished = false;
};
