#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

#include "app/core/DisplayConfig.h"
#include "widgets/PelImage.h"
#include "widgets/PelKnob.h"

/** Steps the KR-family chain editor and the TVB-550 editor take alike: the block editor's
    shade, the placing of an editor background, the element knobs and their drag mode, the
    name bubbles of the chain and the control changes the bus delivers. */
namespace chainui
{
/** The part of c the window shows, in c's own (scaled) coordinates, rounded inwards: a list
    over the whole content can be a pixel wider than the window. */
juce::Rectangle<int> visibleArea (const juce::Component& c);

/** A child of the editor and the language key of its hover bubble. */
struct KeyedChild
{
    juce::Component* component;
    const char* key;
};

/** The first child whose bounds hold p (editor coordinates) shows its translated key below
    it; true when one did. Null children are passed over. */
bool showFirstHitTip (std::initializer_list<KeyedChild> children, juce::Point<int> p);

/** A widget's bubble names its parameter: the language is not English and the widget has a
    name (its language key). */
bool namedBubbleApplies (const juce::Component& control);

/** Shows "name:value" beside the widget when its bubble is named; false when it is not. */
bool showNamedBubble (juce::Component* control, const juce::String& value, int placement);

/** Shows the amplifier editor's background and hides the amplifier head's backing and
    picture, the shade and the block editor's background: the amplifier editor is rebuilt. */
void showAmpEditorViews (juce::Component& ampBackground, juce::Component& ampHeadBack, juce::Component& ampPicture,
                         juce::Component& shade, juce::Component& blockBackground);

/** Shows the shade and the block editor's background in front of the chain. */
void showBlockShade (juce::Component& shade, juce::Component& background);

/** Hides the shade and the block editor's background. */
void hideBlockShade (juce::Component& shade, juce::Component& background);

/** Enables the controls and their clicks (with their children), or disables both. */
void setControlsUsable (const juce::Array<juce::Component*>& controls, bool usable);

/** Removes each control from its owner, deletes it and empties the list. */
void deleteControls (juce::Component& owner, juce::Array<juce::Component*>& controls);

/** Shows an effect model's editor picture on the background at half its size, placed by
    the entry's point (centre, or top centre) as proportions of the editor. */
void placeEditorBackground (PelImage& background, const DisplayConfigEntry& entry, const juce::Component& editor);

/** The knobs' drag mode as the preferences' first byte holds it (a signed byte). */
int knobDragMode (juce::uint8 preferenceByte);

/** Gives every knob of the lists the drag mode. */
void setKnobDragMode (std::initializer_list<const juce::Array<juce::Component*>*> lists, int mode);

/** The filmstrip knob of a display element at its place, before its parameter is tied. */
std::unique_ptr<PelKnob> makeElementKnob (const DisplayElement& element, const juce::Image& filmstrip,
                                          juce::Point<int> topLeft, int dragMode, PelKnob::Listener* listener);

/** The controller and value of a received control change (the bus packs them as one int,
    controller in the second byte); false when the payload is too short. */
bool unpackControlChange (const void* data, int size, int& controller, int& value);
} // namespace chainui
