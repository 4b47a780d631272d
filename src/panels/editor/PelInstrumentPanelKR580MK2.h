#pragma once

#include "panels/editor/KrChainEditor.h"

/** The signal-chain editor of a connected KR580MK2: the family's editor with the KR580MK2 table.
    The main window creates it once the device is identified and places it at (246, 0). */
class PelInstrumentPanelKR580MK2 : public KrChainEditor
{
public:
    PelInstrumentPanelKR580MK2();
    ~PelInstrumentPanelKR580MK2() override;

    /** The KR580MK2 table. */
    static const KrEditorModel& getModelTable();

protected:
    /** The KR580MK2 has no serial/parallel paths. */
    void showSerialAndParallelPanel (int) override {}
};
