#include "protocol/AppPreferences.h"

#include "transport/DataFile.h"

namespace appPreferencesFile
{
AppPreferences readAndRewrite()
{
    DataFile::setDefaultFile (folder, fileName);

    AppPreferences stored;
    AppPreferences preferences;
    if (DataFile::load (key, stored.bytes, AppPreferences::size) > 0)
        preferences = stored;

    // A language byte that names no language must never reach the language tables.
    if (preferences.getChosenLanguage() == 0)
        preferences.bytes[1] = AppPreferences::noLanguage;

    save (preferences);
    return preferences;
}

bool save (const AppPreferences& preferences)
{
    DataFile::setDefaultFile (folder, fileName);
    return DataFile::save (key, preferences.bytes, AppPreferences::size);
}
} // namespace appPreferencesFile
