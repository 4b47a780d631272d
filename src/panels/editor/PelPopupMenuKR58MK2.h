#pragma once

#include "panels/editor/KrPopupMenu.h"

/** The effect-model list of the KR58MK2 signal-chain editor. */
class PelPopupMenuKR58MK2 : public KrPopupMenu
{
public:
    PelPopupMenuKR58MK2();

    /** The KR58MK2 table. */
    static const KrPopupModel& getModelTable();
};
