// File names made from preset and impulse-response names.

#include <gtest/gtest.h>

#include "protocol/ExportFileNames.h"

namespace
{
TEST (ExportFileNames, NamesBecomeLegalBaseNames)
{
    // Illegal characters are dropped, not replaced, and dots and spaces at the ends go too:
    // "../../etc/passwd" loses its slashes to become "....etcpasswd", then its leading dots. A
    // reserved device name gets an underscore even with an extension, while "COM0" is left as it
    // is.
    const std::pair<const char*, const char*> cases[] = {
        { "Clean", "Clean" },           { "A?B:C", "ABC" },      { "a/b\\c", "abc" },
        { "..", "1A" },                 { " . ", "1A" },         { "", "1A" },
        { "../../etc/passwd", "etcpasswd" }, { "CON", "_CON" },  { "com3.txt", "_com3.txt" },
        { "COM0", "COM0" },             { "Lead's & Co, @2!", "Lead's & Co, @2!" },
        { "<|*\">", "1A" },             { "tab\there", "tabhere" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (exportnames::legalBaseName (name, "1A"), expected) << name;

    // When the fallback is unusable as well, the result is still a non-empty name.
    EXPECT_EQ (exportnames::legalBaseName ("", ""), "_");
    EXPECT_EQ (exportnames::legalBaseName ("?", "??"), "_");
}

TEST (ExportFileNames, LegalNamesStayInsideTheFolder)
{
    // The folder need not exist, since isAChildOf compares paths only. getChildFile follows ".."
    // and absolute paths, so these names would leave the folder if passed on unchanged.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("names-folder");
    for (const char* name : { "..", "../x", "/abs", "a/../../b", "\\\\server\\share" })
        EXPECT_TRUE (folder.getChildFile (exportnames::legalBaseName (name, "1A") + ".pelpreset").isAChildOf (folder)) << name;
}

TEST (ExportFileNames, SecondUseOfANameGetsItsDistinction)
{
    exportnames::UniqueNames names;
    EXPECT_EQ (names.claim ("Twin", "3C"), "Twin");
    EXPECT_EQ (names.claim ("Twin", "3D"), "Twin (3D)");
    // Names collide regardless of case, and so do their distinctions: "twin (3D)" counts as taken
    // by "Twin (3D)", so a number starting at 2 is added.
    EXPECT_EQ (names.claim ("twin", "3D"), "twin (3D 2)");
    EXPECT_EQ (names.claim ("Twin", ""), "Twin (2)");
    EXPECT_EQ (names.claim ("Other", "1A"), "Other");

    names.clear();
    EXPECT_EQ (names.claim ("Twin", "3D"), "Twin");
}

TEST (ExportFileNames, FolderPathsMayEndWithEitherSeparator)
{
    EXPECT_EQ (exportnames::folderFromPath ("/tmp/x/"), juce::File ("/tmp/x"));
    EXPECT_EQ (exportnames::folderFromPath ("/tmp/x\\"), juce::File ("/tmp/x"));
    EXPECT_EQ (exportnames::folderFromPath ("/tmp/x"), juce::File ("/tmp/x"));
    EXPECT_EQ (exportnames::folderFromPath ("/"), juce::File ("/"));
    // A path that is not absolute gives the empty File.
    EXPECT_EQ (exportnames::folderFromPath ("relative/"), juce::File());
    EXPECT_EQ (exportnames::folderFromPath (""), juce::File());
}
} // namespace
