/*
 * Picks the page by comparing the IR type with the model's two special types; any other value gets
 * the built-in cabinet page.
 */
#include "panels/cabinet/CabinetPageFactory.h"

#include "panels/cabinet/CabinetPages.h"

std::unique_ptr<juce::Component> makeCabinetPage (const CabinetModel& model, int irType)
{
    if (irType == model.device().ownIRType)
        return std::make_unique<UserIRPage> (model);
    if (irType == model.device().collectionIRType)
        return std::make_unique<CollectionPage> (model);
    return std::make_unique<CabinetParameterPanel> (model);
}
