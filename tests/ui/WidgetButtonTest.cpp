// Picture widgets: images, toggles, the multi-state button and the language-following
// pictures, toggles and buttons.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "app/LanguageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelImage.h"
#include "widgets/PelToggle.h"

using widgettest::mouseAt;
using widgettest::solidImage;

namespace
{
// Paints the component into an image without needing a window. The scale of 1 makes a pixel's
// position in the image equal its position in the component, and whatever a non-opaque component
// leaves unpainted stays at alpha 0, which the tests read as "nothing drawn".
juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Stores the button's state as it stands during the callback, so the log also proves that the
// state changes before the listeners are told.
struct PlistLog : PelPlistButton::Listener
{
    void plistButtonClicked (PelPlistButton* b) override { states.push_back (b->getState()); }
    std::vector<int> states;
};

struct EnterLog : PelToggle::PelListener
{
    void toggleMouseEnter (PelToggle*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (WidgetImage, DisabledDrawsAtHalfOpacity)
{
    juce::Component parent;
    PelImage image ("img");
    parent.addAndMakeVisible (image);
    image.setBounds (0, 0, 10, 10);
    image.setImage (solidImage (10, 10, juce::Colours::white));
    // An opacity other than 1 and 0.5 shows how the two settings combine: disabled gives 0.5, so
    // it replaces the 0.8 instead of multiplying it to 0.4.
    image.setImageOpacity (0.8f);

    EXPECT_NEAR (render (image).getPixelAt (5, 5).getFloatAlpha(), 0.8f, 0.01f);
    parent.setEnabled (false);   // a disabled parent counts too
    EXPECT_NEAR (render (image).getPixelAt (5, 5).getFloatAlpha(), 0.5f, 0.01f);
}

TEST (WidgetImage, ANewPlacementOfTheSamePictureIsDrawn)
{
    // A square picture in a wide image: kept square in the middle, or stretched to the corners.
    PelImage image ("img");
    image.setBounds (0, 0, 20, 10);
    const auto picture = solidImage (4, 4, juce::Colours::red);
    // Centred, the 4 x 4 picture grows to 10 x 10 and covers x from 5 to 14, so x = 1 stays clear.
    // Stretched, it covers all 20 columns and x = 1 is painted.
    const auto cornerIsDrawn = [&image] { return render (image).getPixelAt (1, 5).getAlpha() > 0; };

    image.setImage (picture, juce::RectanglePlacement::stretchToFit);
    EXPECT_TRUE (cornerIsDrawn());
    image.setImage (picture); // the same picture keeps its placement
    EXPECT_TRUE (cornerIsDrawn());
    // An explicit placement has to take effect even though the picture itself is unchanged.
    image.setImage (picture, juce::RectanglePlacement::centred);
    EXPECT_FALSE (cornerIsDrawn());
    image.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    EXPECT_TRUE (cornerIsDrawn());
}

TEST (WidgetToggle, SizesToThePictureOfItsState)
{
    PelToggle toggle ("t");
    toggle.setImages (solidImage (40, 20, juce::Colours::black), solidImage (30, 60, juce::Colours::white));
    EXPECT_EQ (toggle.getWidth(), 40);
    EXPECT_EQ (toggle.getHeight(), 20);

    toggle.setToggleState (true, juce::dontSendNotification);
    // setImages sizes the toggle from the state it has at the call, so the same two pictures are
    // handed in again after the switch: 40 x 20 while off, 30 x 60 while on.
    toggle.setImages (toggle.getOffImage(), toggle.getOnImage());
    EXPECT_EQ (toggle.getWidth(), 30);
    EXPECT_EQ (toggle.getHeight(), 60);

    toggle.setImages ({}, {});
    EXPECT_EQ (toggle.getWidth(), 0);   // a missing picture gives 0 x 0
}

TEST (WidgetToggle, PictureModeDrawsItsStatePictureAndNothingWithout)
{
    PelToggle toggle ("t");
    // A new toggle is drawn by the look and feel, so picture mode has to be chosen before the
    // pictures count.
    toggle.setDrawMode (PelToggle::drawnFromPictures);
    toggle.setBounds (0, 0, 8, 8);
    EXPECT_EQ (render (toggle).getPixelAt (4, 4).getAlpha(), 0);

    toggle.setImages (solidImage (8, 8, juce::Colours::red), solidImage (8, 8, juce::Colours::blue));
    EXPECT_EQ (render (toggle).getPixelAt (4, 4), juce::Colours::red);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (render (toggle).getPixelAt (4, 4), juce::Colours::blue);

    toggle.setEnabled (false);
    EXPECT_NEAR (render (toggle).getPixelAt (4, 4).getFloatAlpha(), 0.5f, 0.01f);
}

TEST (WidgetToggle, MouseEnterGoesToThePelListenersAndElementTypeIsKept)
{
    PelToggle toggle ("t");
    EnterLog log;
    toggle.addPelListener (&log);
    // Added twice on purpose: one mouse enter must still reach the listener once.
    toggle.addPelListener (&log);
    toggle.mouseEnter (mouseAt (toggle, 1, 1));
    EXPECT_EQ (log.count, 1);

    toggle.setElementType (7);
    EXPECT_EQ (toggle.getElementType(), 7);
    EXPECT_EQ (toggle.getDrawMode(), PelToggle::drawnByLookAndFeel);
}

TEST (WidgetPlistButton, ClicksCycleThroughThreeStates)
{
    PelPlistButton button;
    EXPECT_EQ (button.getWidth(), 50);
    PlistLog log;
    button.addListener (&log);

    button.mouseUp (mouseAt (button, 5, 5));
    EXPECT_TRUE (log.states.empty());   // no pictures: nothing happens

    button.setImages (solidImage (4, 4, juce::Colours::red), solidImage (4, 4, juce::Colours::green),
                      solidImage (4, 4, juce::Colours::blue));
    // Setting the state from code is silent; only a click notifies the listeners.
    button.setState (2);
    EXPECT_TRUE (log.states.empty());

    button.mouseUp (mouseAt (button, 500, 500));   // a release anywhere counts
    button.mouseUp (mouseAt (button, 5, 5));
    // From state 2 the first click wraps round to 0 and the second goes on to 1.
    EXPECT_EQ (log.states, (std::vector<int> { 0, 1 }));

    // States run from 0 to 2. A value just outside either end is ignored, so the button stays at
    // the 1 left by the last click.
    button.setState (3);
    button.setState (-1);
    EXPECT_EQ (button.getState(), 1);

    button.setButtonSize (30, 20);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
}

TEST (WidgetImageButton, ShowsItsTranslatedHintBelow)
{
    // Declared before the widget in these tests: locals are destroyed in reverse order, so the
    // widget is gone before the services it uses.
    widgettest::FakeServices services;
    PelImageButton button ("b", "Copy Scene Tip");
    button.mouseEnter (mouseAt (button, 1, 1));
    // An assertion rather than an expectation, because reading the first tip of an empty list
    // would be undefined.
    ASSERT_EQ (services.tips.size(), 1u);
    EXPECT_EQ (services.tips[0].owner, &button);
    EXPECT_EQ (services.tips[0].placement, 2);

    button.setTipText ({});
    button.mouseEnter (mouseAt (button, 1, 1));
    EXPECT_EQ (services.lastTip(), "");   // the bubble shows nothing for an empty text
}

TEST (WidgetLanguage, PicturesFollowTheLanguage)
{
    widgettest::FakeServices services;
    auto* languages = LanguageManager::getInstance();

    PelImageLanguage image ("img");
    // The name and suffix are joined to find the picture, which is loaded at once. The name is
    // kept, so a later language change only has to swap the suffix.
    image.setImageName ("PatchLevel_Toggle_Pre", "_png");
    const auto english = loadWidgetImage ("PatchLevel_Toggle_Pre_png");
    const auto chinese = loadWidgetImage ("PatchLevel_Toggle_Pre_CN_png");
    // Two null images compare equal, so without these checks a missing picture would let the
    // comparisons below pass. Equality of juce images means shared pixel data, not similar pixels.
    ASSERT_TRUE (english.isValid());
    ASSERT_TRUE (chinese.isValid());
    EXPECT_EQ (image.getImage(), english);

    services.suffix = "_CN_png";
    // Changing the suffix alone does not touch the widgets; the refresh makes the registered ones
    // load their pictures again.
    languages->refresh();
    EXPECT_EQ (image.getImage(), chinese);

    services.suffix = "_png";   // Thai and English share the plain pictures
    languages->refresh();
    EXPECT_EQ (image.getImage(), english);
}

TEST (WidgetLanguage, ToggleResizesToItsPictureOverItsScale)
{
    widgettest::FakeServices services;
    PelToggleLanguage toggle ("t");
    EXPECT_FLOAT_EQ (toggle.getImageScale(), 1.0f);
    toggle.setTopLeftPosition (130, 328);
    // The size is the picture's divided by the scale, here 2, so 300 x 30 corresponds to a picture
    // of 600 x 60. The position set beforehand is kept.
    setupLanguageToggle (&toggle, "PatchLevel_Toggle_Pre", "PatchLevel_Toggle_Post", "_png", -1, nullptr, 2.0f);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (130, 328, 300, 30));
    EXPECT_EQ (toggle.getDrawMode(), PelToggle::drawnFromPictures);

    // The size is spoilt first because the German picture gives the same 300 x 30; otherwise the
    // check could pass without any resize.
    toggle.setSize (10, 10);
    services.suffix = "_German_png";
    LanguageManager::getInstance()->refresh();
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (130, 328, 300, 30));
    EXPECT_EQ (toggle.getOffImage(), loadWidgetImage ("PatchLevel_Toggle_Pre_German_png"));
    EXPECT_EQ (toggle.getLanguageSuffix(), "_German_png");
}

TEST (WidgetLanguage, ButtonReloadsItsThreePictures)
{
    widgettest::FakeServices services;
    PelButtonLanguage button ("b");
    button.setSize (100, 10);
    // The names are for the normal, over and down pictures; the last two share one here. Unlike
    // the language toggle, this button does not take its size from them.
    button.setImageNames ("PatchLevel_Toggle_Pre", "PatchLevel_Toggle_Post", "PatchLevel_Toggle_Post", "_png");
    EXPECT_EQ (button.getNormalImage(), loadWidgetImage ("PatchLevel_Toggle_Pre_png"));

    services.suffix = "_Korean_png";
    LanguageManager::getInstance()->refresh();
    EXPECT_EQ (button.getNormalImage(), loadWidgetImage ("PatchLevel_Toggle_Pre_Korean_png"));
    EXPECT_EQ (button.getOverImage(), loadWidgetImage ("PatchLevel_Toggle_Post_Korean_png"));
    EXPECT_EQ (button.getWidth(), 100);   // keeps its size
}

TEST (WidgetLanguage, DeletedWidgetsLeaveTheRegistry)
{
    // The inner block ends the three widgets' lives before the refresh. A registry still holding
    // their pointers would then call into destroyed objects, so getting through the refresh is the
    // whole check.
    widgettest::FakeServices services;
    {
        PelImageLanguage image ("img");
        PelToggleLanguage toggle ("t");
        PelButtonLanguage button ("b");
    }
    services.suffix = "_CN_png";
    LanguageManager::getInstance()->refresh();   // must not reach the deleted widgets
    SUCCEED();
}

TEST (WidgetLanguage, SuffixOfEachLanguage)
{
    EXPECT_EQ (LanguageManager::getImageSuffix (LANGUAGE_ENGLISH), "_png");
    EXPECT_EQ (LanguageManager::getImageSuffix (LANGUAGE_THAI), "_png");
    EXPECT_EQ (LanguageManager::getImageSuffix (LANGUAGE_CHINESE_SIMPLIFIED), "_CN_png");
    EXPECT_EQ (LanguageManager::getImageSuffix (LANGUAGE_CHINESE_TRADITIONAL), "_FT_png");
    EXPECT_EQ (LanguageManager::getImageSuffix (LANGUAGE_RUSSIAN), "_Russian_png");
    // A language number without an entry of its own falls back to the plain pictures.
    EXPECT_EQ (LanguageManager::getImageSuffix (0xff), "_png");
}
