// Every UI test ends with no modal window left behind: an alert a test provoked (a transfer
// that failed, a file error) would otherwise stay open and take the clicks of the tests after it.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/Waits.h"

namespace
{
class ModalWindowsClose : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override
    {
        auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
        if (modal == nullptr || modal->getNumModalComponents() == 0)
            return;

        modal->cancelAllModalComponents();
        // The closed windows' callbacks are posted messages.
        waits::check (waits::postedMessagesRan(), "the closed windows' callbacks ran");
    }
};

const bool registered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new ModalWindowsClose());
    return true;
}();
} // namespace
