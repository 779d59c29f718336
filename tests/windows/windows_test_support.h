// Windows-only helpers of the tests: attributes, handles held by "another
// program", folder links, the temporary folder and drives set aside for tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

DWORD AttributesOf(const std::string& path);
void SetAttributes(const std::string& path, DWORD attributes);

// A file's access rights (its DACL) as SDDL text, "" when unreadable; and
// setting them from such a text.
std::string AccessRightsOf(const std::string& path);
bool SetAccessRights(const std::string& path, const char* sddl);

// A handle that another program would hold on a file.
class HeldFile {
 public:
  HeldFile(const std::string& path, DWORD access, DWORD share);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Points TMP and TEMP somewhere else for one scope, then gives back what
// they held.
class TempFolderOverride {
 public:
  explicit TempFolderOverride(const std::string& folder);
  ~TempFolderOverride();
  TempFolderOverride(const TempFolderOverride&) = delete;
  TempFolderOverride& operator=(const TempFolderOverride&) = delete;

 private:
  std::string savedTmp_, savedTemp_;
  bool hadTmp_, hadTemp_;
};

// Makes a folder and the folders above it through the ANSI calls, which take
// a Windows-1254 name as the system's own text.
void MakeFoldersAnsi(const std::string& path);

// Gives every file and folder below `folder` plain attributes again, so that
// read-only files can be removed with it.
void ClearAttributesBelow(const std::string& folder);

// The names of a folder's entries in the order the system lists them, "." and
// ".." left out.
std::vector<std::string> ListedNames(const std::string& folder);

// A symbolic link to a folder, removed at the end of its scope (before the
// scratch folder that holds it, whose clean-up would follow it). Under wine,
// which makes no link through CreateSymbolicLinkA, a Unix link is made
// instead: wine shows it as a folder with the reparse-point bit.
class FolderLink {
 public:
  FolderLink(const std::string& link, const std::string& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  bool Made() const { return made_; }

 private:
  std::string link_;
  bool made_ = false;
  bool unixLink_ = false;
};

// Whole files through the ANSI calls; "" or false when that fails.
std::string ReadFileAnsi(const std::string& path);
bool WriteFileAnsi(const std::string& path, const std::string& bytes);

// UTF-8 text in Windows-1254 bytes, by the system's own conversion: an
// independent spelling of what the compiler makes of the sources' literals.
std::string Windows1254(const char* utf8);

// A value of the environment, "" when unset.
std::string EnvironmentValue(const char* name);

// An empty drive that the test run sets aside, whose root the tests may fill:
// T:\ for instance, or "" when there is none.
std::string TestDriveRoot();

// A fresh folder of this test alone on another volume than the temporary
// folder, inside the one that the test run sets aside; removed with its files
// at the end of its scope. path() ends in a backslash, "" when there is none.
class OtherVolumeFolder {
 public:
  OtherVolumeFolder();
  ~OtherVolumeFolder();
  OtherVolumeFolder(const OtherVolumeFolder&) = delete;
  OtherVolumeFolder& operator=(const OtherVolumeFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
