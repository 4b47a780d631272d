#pragma once

/** Deletes the settings page the top window holds and clears its pointer to it; the settings
    pages call it last in applyAndClose. Nothing happens without a top window. Message thread. */
void closeTopWindowSettingsPanel();
