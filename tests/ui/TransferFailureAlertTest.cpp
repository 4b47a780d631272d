// The message that tells the user an operation ended because the device stopped answering.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/SnapshotSheet.h"

TEST (TransferFailureAlert, NamesTheOperationInOneAlert)
{
    ShellHarness shell;
    shell.open();

    CommonCode::getInstance()->showTransferFailed ("Preset import");
    // The alert need not be open when the call returns, so the test polls for it. The exact count
    // then guards front(), which needs a list that isn't empty.
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
    ASSERT_EQ (openAlertWindows().size(), 1u);
    auto* alert = openAlertWindows().front();
    EXPECT_EQ (alert->getName(), juce::translate ("Transfer Failed"));

    const auto picture = alert->createComponentSnapshot (alert->getLocalBounds());
    testsupport::writeSnapshotSheet ("Transfer failure message", "transfer-failure-alert.png", { { "Preset import", picture } });

    // Closing the alert is finished later as well, so the test waits until none is open.
    alert->exitModalState (0);
    EXPECT_TRUE (waits::until ([] { return openAlertWindows().empty(); }));
}
