#pragma once

#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/settings/SerialParallelPanel.h"
#include "protocol/PelMidiTransmissionKR58.h"

/** The KR58 chooser between serial and parallel routing of a link of the chain. */
class PelSerialAndParallelPanelKR58 : public SerialParallelPanel
{
public:
    PelSerialAndParallelPanelKR58() : SerialParallelPanel (*PelMidiTransmissionKR58::getInstance())
    {
        setName ("PelSerialAndParallelPanelKR58");
    }

    /** The link (1 the first, 0 the second) whose routing is chosen and the editor that owns the chain. */
    void setParallelPath (int path, PelInstrumentPanelKR58* owner) { setPath (path, owner); }

    /** The editor given with setParallelPath (null once it is gone). */
    PelInstrumentPanelKR58* getEditor() const noexcept { return dynamic_cast<PelInstrumentPanelKR58*> (getChainEditor()); }
};
