#pragma once

#include "panels/editor/KrPopupMenu.h"

/** The effect-model list of the KR58 signal-chain editor. */
class PelPopupMenuKR58 : public KrPopupMenu
{
public:
    PelPopupMenuKR58();

    /** The KR58 table. */
    static const KrPopupModel& getModelTable();
};
