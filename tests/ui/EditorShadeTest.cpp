// The shade an open block editor lays over the chain's lower area: it dims all of that area,
// the amplifier, cabinet and microphone included, by the same amount from top to bottom.

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Tvb550EditorHarness.h"

namespace
{
/** The parts of an editor with a block editor open that the shade concerns. */
struct ShadedEditor
{
    juce::Component* shade = nullptr;
    std::vector<std::pair<const char*, juce::Component*>> under; ///< pictures the shade must cover
};

/** Mean opacity of each row of the shade as the editor draws it, at 100 %. */
std::vector<float> rowOpacity (juce::Component& shade)
{
    const auto drawing = shade.createComponentSnapshot (shade.getLocalBounds(), false, 1.0f);
    const juce::Image::BitmapData pixels (drawing, juce::Image::BitmapData::readOnly);
    std::vector<float> rows;
    for (int y = 0; y < drawing.getHeight(); ++y)
    {
        double sum = 0.0;
        for (int x = 0; x < drawing.getWidth(); ++x)
            sum += pixels.getPixelColour (x, y).getAlpha();
        rows.push_back ((float) (sum / (255.0 * drawing.getWidth())));
    }
    return rows;
}

void expectEvenShade (const ShadedEditor& e, const juce::String& model)
{
    SCOPED_TRACE (model.toStdString());
    ASSERT_NE (e.shade, nullptr);
    ASSERT_TRUE (e.shade->isVisible());
    for (const auto& [what, picture] : e.under)
    {
        ASSERT_NE (picture, nullptr) << what;
        EXPECT_TRUE (e.shade->getBounds().contains (picture->getBounds()))
            << "the " << what << " " << picture->getBounds().toString() << " beside the shade";
    }

    // A clear dimming, the same at the top of the area (the amplifier's row) as at its bottom
    // (the microphone and the cabinet's foot).
    constexpr float dimmed = 0.5f, tolerance = 0.02f;
    const auto rows = rowOpacity (*e.shade);
    ASSERT_FALSE (rows.empty());
    const auto [least, most] = std::minmax_element (rows.begin(), rows.end());
    EXPECT_GE (*least, dimmed) << "row " << (least - rows.begin()) << " is hardly dimmed";
    EXPECT_LE (*most - *least, tolerance) << "top " << rows.front() << ", bottom " << rows.back();
}

juce::Component* childNamed (KrChainEditor& editor, const char* name)
{
    for (const auto& [n, c] : editor.getChildTable())
        if (juce::String (n) == name)
            return c;
    return nullptr;
}
} // namespace

TEST (EditorShade, Tvb550BlockEditorDimsTheAreaBelowTheChainEvenly)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    editor.showElement (7, ModelerConfig::getInstance()->dlyNames[1]);
    expectEvenShade ({ &editor.getEditorShade(), { { "cabinet", &editor.getCabinetImage() }, { "microphone", &editor.getMicImage() } } },
                     "TVB-550");
}

TEST (EditorShade, Kr58BlockEditorDimsTheAreaBelowTheChainEvenly)
{
    editortest::EditorHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58>();
    editor.showElementIfNamed (iMODULE_DLY, ModelerConfig::getInstance()->dlyNames[1]);
    expectEvenShade ({ childNamed (editor, "editorShade"),
                       { { "cabinet", childNamed (editor, "cabinetImage") }, { "microphone", childNamed (editor, "micImage") } } },
                     "KR58");
}
