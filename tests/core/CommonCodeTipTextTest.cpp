/*
 * Checks the text shown for a parameter value, which depends on the device type, the equaliser
 * type and whether the parameter is the equaliser's first. The cases go through a small helper
 * that fills a ParameterTips::Parameter, while the TVB550 has a separate function with its own
 * value range. Values without a decibel or list meaning appear as plain numbers.
 */
#include <gtest/gtest.h>

#include "app/core/ParameterTips.h"
#include "app/core/SharedTypes.h"

namespace
{
juce::String tip (int type, int value, bool eq = false, int eqType = 0, bool first = false)
{
    ParameterTips::Parameter p;
    p.deviceType = type;
    p.value = value;
    p.isEqualiserParameter = eq;
    p.equaliserType = eqType;
    p.isFirstEqualiserParameter = first;
    return ParameterTips::textFor (p);
}
} // namespace

TEST (CommonCodeTipText, Kr58EqualiserTypesShowDecibelsOrTheLowCutChoice)
{
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2 })
    {
        EXPECT_EQ (tip (type, 0, true, 1), "-15.00dB");
        // Type 1 spreads 0 to 100 over -15 to 15 dB, so 50 lies at zero.
        EXPECT_EQ (tip (type, 50, true, 1), "0.00dB");
        EXPECT_EQ (tip (type, 100, true, 1), "15.00dB");
        EXPECT_EQ (tip (type, 0, true, 2, true), "50");
        EXPECT_EQ (tip (type, 1, true, 2, true), "80");
        EXPECT_EQ (tip (type, 2, true, 2, true), "160");
        // The list has three entries; a value beyond them is shown as the number itself.
        EXPECT_EQ (tip (type, 3, true, 2, true), "3");
        EXPECT_EQ (tip (type, 75, true, 2, false), "7.50dB");
        EXPECT_EQ (tip (type, 100, true, 3), "12.00dB");
        // Type 3 covers 12 dB either way: 25 * 0.24 - 12 = -6.
        EXPECT_EQ (tip (type, 25, true, 3), "-6.00dB");
        EXPECT_EQ (tip (type, 42, true, 4), "42");
        EXPECT_EQ (tip (type, 42, false, 1), "42");
    }
}

TEST (CommonCodeTipText, OtherKrModelsUseWideThenNarrowRange)
{
    for (int type : { DEVICE_TYPE_KR212, DEVICE_TYPE_KR916, DEVICE_TYPE_KR580MK2 })
    {
        EXPECT_EQ (tip (type, 100, true, 1), "15.00dB");
        EXPECT_EQ (tip (type, 100, true, 2), "12.00dB");
        // Being first makes no difference on these models: 1 * 0.24 - 12 = -11.76.
        EXPECT_EQ (tip (type, 1, true, 2, true), "-11.76dB");
        EXPECT_EQ (tip (type, 7, true, 3), "7");
        EXPECT_EQ (tip (type, 7, false), "7");
    }
}

TEST (CommonCodeTipText, Tvb550AndUnknownModels)
{
    // This model's values end at 99, which must reach the full 15 dB.
    EXPECT_EQ (ParameterTips::textForTvb550 (99, true), "15.00dB");
    EXPECT_EQ (ParameterTips::textForTvb550 (0, true), "-15.00dB");
    EXPECT_EQ (ParameterTips::textForTvb550 (99, false), "99");
    EXPECT_EQ (tip (DEVICE_TYPE_TVB550, 12), "");
    EXPECT_EQ (tip (DEVICE_TYPE_NONE, 12), "");
}

TEST (CommonCodeTipText, DecibelsNeverShowNegativeZero)
{
    EXPECT_EQ (ParameterTips::decibels (50, 100.0, 12.0), "0.00dB");
    // A range of zero can produce a floating-point negative zero, which ordinary formatting would
    // print with a minus sign.
    EXPECT_EQ (ParameterTips::decibels (0, 100.0, 0.0), "0.00dB");
}
