#pragma once

#include "widgets/WidgetServices.h"

/** The device-state object of a model as the self-sending widgets see it, or nullptr for a
    model whose state is not in this build. CommonCode hands these to the widgets.
    Message thread. */
WidgetModelState* findWidgetModelState (int deviceType);
