#pragma once
// Where saved games and the campaign army histories beside them live in the writable folder.

#include <string>

namespace core
{

// The writable folder + "savedgames/", created when missing.
std::string savedGamesDirectory();
std::string savedGamePath(const std::string& name);
// False for an empty name.
bool savedGameExists(const std::string& name);

// The writable folder + "campaigns/", created when missing.
std::string campaignsDirectory();
std::string campaignHistoryPath(const std::string& name);
// False for an empty name.
bool campaignHistoryExists(const std::string& name);

// "autosave.json": the name of the saved-games autosave and of the campaign autosave alike.
std::string autosaveFileName();
// The name every save, load, autosave and state download uses for a file name; the name itself.
std::string resolveSaveFilePath(const std::string& name);

} // namespace core
