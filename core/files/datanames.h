#pragma once
// Files that data files and saved records name (pictures, sounds and music,
// fonts, comics, scripts, meshes, animations, particle and XML data) lie
// inside the data folder. Once the program turns the check on, the file layer
// itself refuses to read, or find, a name with a root ("::", "user:",
// "common:", "desktop:") or a ".." segment, with a log line: no reader can
// forget it, and no data or saved file can make the program read, or run, a
// file from elsewhere. The framework's own files ("user:prefs.dat",
// "::assets/settings.xml", string tables, packs) are read inside a
// TOwnFiles scope, which keeps their roots.

#include <string>

// Off until the program turns it on, so tools and tests may load from anywhere.
void SetDataNamesStayInDataFolder(bool on);
bool DataNamesStayInDataFolder();

// True when the name may be opened; else logs "<what>: ... refused" and
// gives false. For readers that reach a file other than through TFile.
bool IsDataFolderName(const std::string& name, const char* what);

// What TFile's reads and FileExists ask: true when the name may be read on
// this thread now (inside a TOwnFiles scope every name may); else logs the
// refusal (once for a name asked again at once) and gives false.
bool MayReadByName(const std::string& name);

// While one lives, the framework's own files on this thread keep their roots.
class TOwnFiles {
 public:
  TOwnFiles();
  ~TOwnFiles();
  TOwnFiles(const TOwnFiles&) = delete;
  TOwnFiles& operator=(const TOwnFiles&) = delete;
};
