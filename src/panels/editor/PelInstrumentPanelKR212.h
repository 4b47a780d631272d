#pragma once

#include "panels/editor/KrChainEditor.h"

/** The signal-chain editor of a connected KR212: the family's editor with the KR212 table.
    The main window creates it once the device is identified and places it at (246, 0). */
class PelInstrumentPanelKR212 : public KrChainEditor
{
public:
    PelInstrumentPanelKR212();
    ~PelInstrumentPanelKR212() override;

    /** The KR212 table. */
    static const KrEditorModel& getModelTable();

protected:
    /** The KR212 has no serial/parallel paths. */
    void showSerialAndParallelPanel (int) override {}
};
