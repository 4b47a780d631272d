#include "app/MaroApplication.h"

START_JUCE_APPLICATION (MaroApplication)
