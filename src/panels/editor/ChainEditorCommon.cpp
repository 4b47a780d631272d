/*
 * Small free functions that act on a chain editor's components: hover bubbles, the shade behind a
 * block's page, lists of controls, element knobs and the unpacking of control changes. They keep
 * no state of their own and work on what the caller passes in. Ownership moves in two places only:
 * deleteControls() destroys the controls it is given, and makeElementKnob() hands a new knob to
 * the caller.
 */
#include "panels/editor/ChainEditorCommon.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"

#include <cmath>
#include <cstring>

namespace chainui
{
namespace
{
constexpr int belowPlacement = 2;
}

// The search stops at the first hit, so the order of the list decides between overlapping
// children. Only the bounds are tested, not the visibility.
bool showFirstHitTip (std::initializer_list<KeyedChild> children, juce::Point<int> p)
{
    for (const auto& [component, key] : children)
        if (component != nullptr && component->getBounds().contains (p))
        {
            CommonCode::getInstance()->showTips (component, juce::translate (key), belowPlacement);
            return true;
        }
    return false;
}

bool namedBubbleApplies (const juce::Component& control)
{
    return LanguageManager::getInstance()->getLanguage() != LANGUAGE_ENGLISH && control.getName().isNotEmpty();
}

// The name is translated at the moment of showing: the key "Gain" with the value "50" gives the
// translated word followed by ":50". The control must not be null.
bool showNamedBubble (juce::Component* control, const juce::String& value, int placement)
{
    if (! namedBubbleApplies (*control))
        return false;
    CommonCode::getInstance()->showTips (control, juce::translate (control->getName()) + ":" + value, placement);
    return true;
}

void showAmpEditorViews (juce::Component& ampBackground, juce::Component& ampHeadBack, juce::Component& ampPicture,
                         juce::Component& shade, juce::Component& blockBackground)
{
    ampBackground.setVisible (true);
    for (auto* view : { &ampHeadBack, &ampPicture, &shade, &blockBackground })
        view->setVisible (false);
}

void showBlockShade (juce::Component& shade, juce::Component& background)
{
    shade.setVisible (true);
    // The shade is raised first and the background second, so the background ends up above it;
    // false leaves the keyboard focus alone.
    shade.toFront (false);
    background.setVisible (true);
    background.toFront (false);
}

void hideBlockShade (juce::Component& shade, juce::Component& background)
{
    shade.setVisible (false);
    background.setVisible (false);
}

void setControlsUsable (const juce::Array<juce::Component*>& controls, bool usable)
{
    for (auto* control : controls)
    {
        control->setEnabled (usable);
        // A disabled JUCE component still takes part in hit testing, so its clicks are switched
        // off as well and fall through to what lies beneath.
        control->setInterceptsMouseClicks (usable, usable);
    }
}

void deleteControls (juce::Component& owner, juce::Array<juce::Component*>& controls)
{
    for (auto* control : controls)
    {
        // Hidden first: removing a visible child asks the window system whether the window
        // is minimised, a round trip per control when a burst of device changes rebuilds
        // the editor again and again.
        control->setVisible (false);
        owner.removeChildComponent (control);
        delete control;
    }
    controls.clear();
    controls.minimiseStorageOverheads();
}

void placeEditorBackground (PelImage& background, const DisplayConfigEntry& entry, const juce::Component& editor)
{
    const auto picture = CommonCode::loadResourceImage (entry.image);
    background.setImage (picture);
    // A 600 by 1000 picture covers 300 by 500. The size must be set before the position, which is
    // worked out from it.
    background.setSize (picture.getWidth() / 2, picture.getHeight() / 2);

    if (entry.pointType == 1)
        background.setCentrePosition (editor.proportionOfWidth (entry.x), editor.proportionOfHeight (entry.y));
    else
        background.setTopLeftPosition (editor.proportionOfWidth (entry.x) - background.getWidth() / 2,
                                       editor.proportionOfHeight (entry.y));
}

int knobDragMode (juce::uint8 preferenceByte)
{
    // The signed cast comes first, so 0xff gives -1 and not 255.
    return (int) (juce::int8) preferenceByte;
}

void setKnobDragMode (std::initializer_list<const juce::Array<juce::Component*>*> lists, int mode)
{
    // The lists mix knobs with labels and other controls; the cast passes over whatever is not a
    // PelKnob.
    for (const auto* list : lists)
        for (auto* control : *list)
            if (auto* knob = dynamic_cast<PelKnob*> (control))
                knob->setDragMode (mode);
}

std::unique_ptr<PelKnob> makeElementKnob (const DisplayElement& e, const juce::Image& filmstrip,
                                          juce::Point<int> at, int dragMode, PelKnob::Listener* listener)
{
    auto knob = std::make_unique<PelKnob> (e.languageKey);
    knob->setDisplayMode (PelKnob::filmstripDisplay);
    knob->setDragMode (dragMode);
    knob->setStartAngle (e.startAngle);
    knob->setEndAngle (e.endAngle);
    knob->setDefaultValue (0);
    knob->setRangeLimits (0, 100, 1);
    knob->setRange (e.parameter1, e.parameter2, 1);
    knob->setFilmstripImage (filmstrip);
    knob->setBounds (at.x, at.y, e.width, e.height);
    // The listener is added last, so none of the set-up calls above can reach it.
    knob->addListener (listener);
    return knob;
}

bool unpackControlChange (const void* data, int size, int& controller, int& value)
{
    if (data == nullptr || size < (int) sizeof (int))
        return false;
    // Copied out because the payload need not be aligned for an int. For example, 0x1432 gives
    // controller 0x14 (20) and value 0x32 (50).
    int packed = 0;
    std::memcpy (&packed, data, sizeof (int));
    controller = (packed >> 8) & 0xff;
    value = packed & 0xff;
    return true;
}
juce::Rectangle<int> visibleArea (const juce::Component& c)
{
    auto area = c.getLocalBounds();
    if (auto* top = c.getTopLevelComponent(); top != nullptr && top != &c)
    {
        // Scaling can leave fractions: edges at 0.4 and 733.6 become 1 and 733, so a partly
        // covered pixel does not count as visible.
        const auto window = c.getLocalArea (top, top->getLocalBounds().toFloat());
        area = area.getIntersection (juce::Rectangle<int>::leftTopRightBottom (
            (int) std::ceil (window.getX()), (int) std::ceil (window.getY()),
            (int) std::floor (window.getRight()), (int) std::floor (window.getBottom())));
    }
    return area;
}
} // namespace chainui
