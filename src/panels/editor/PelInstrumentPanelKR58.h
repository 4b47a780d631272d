#pragma once

#include "panels/editor/KrChainEditor.h"

/** The signal-chain editor of a connected KR58: the family's editor with the KR58 table.
    The main window creates it once the device is identified and places it at (246, 0). */
class PelInstrumentPanelKR58 : public KrChainEditor
{
public:
    PelInstrumentPanelKR58();
    ~PelInstrumentPanelKR58() override;

    /** The KR58 table. */
    static const KrEditorModel& getModelTable();

protected:
    void showSerialAndParallelPanel (int path) override;
};
