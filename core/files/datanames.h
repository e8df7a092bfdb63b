#pragma once
// Files that data files name (pictures, sounds and music, fonts, comics,
// scripts, meshes, animations, particle and XML data) lie inside the data
// folder. Once the program turns the check on, such a name with a root
// ("::", "user:", "common:", "desktop:") or a ".." segment is refused with a
// log line, so no data or saved file can make the program read, or run, a
// file from elsewhere. The framework's own files ("user:prefs.dat",
// "::assets/settings.xml", string tables, packs) do not pass through here.

#include <string>

// Off until the program turns it on, so tools and tests may load from anywhere.
void SetDataNamesStayInDataFolder(bool on);
bool DataNamesStayInDataFolder();

// True when the name may be opened; else logs "<what>: ... refused" and
// gives false.
bool IsDataFolderName(const std::string& name, const char* what);
