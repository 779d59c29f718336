/*
 * Gives the Windows tests direct access to files, attributes, access rights and environment
 * variables through the ANSI calls, apart from the code under test. Objects that change something
 * outside themselves undo it in their destructors: held handles are closed, TMP and TEMP restored,
 * and links and folders on another volume removed. Most helpers report failure through an empty or
 * false result, so a test has to check it where it matters. Folder links are first tried the
 * Windows way and then, under Wine, through Unix programs whose effect is polled for.
 */
#include "windows_test_support.h"

#include <sddl.h>

#include <chrono>
#include <thread>

#include "temp_names.h"

// A path that does not exist gives INVALID_FILE_ATTRIBUTES, which callers also use to ask whether
// something is there.
DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

void SetAttributes(const std::string& path, DWORD attributes) {
  SetFileAttributesA(path.c_str(), attributes);
}

// Returns the access list as SDDL text, which can be compared as a string, or an empty string when
// any step fails.
std::string AccessRightsOf(const std::string& path) {
  DWORD needed = 0;
  // The first call has no buffer and is expected to fail; it is made only to learn the size. A
  // size still at 0 means that the path could not be queried at all.
  GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<unsigned char> descriptor(needed);
  if (needed == 0 || !GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                       needed, &needed)) {
    return {};
  }
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return {};
  }
  const std::string rights = text;
  LocalFree(text);
  return rights;
}

bool SetAccessRights(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return false;
  }
  // Replaces the access list alone; the owner and group stay as they were.
  const bool set = SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return set;
}

// Opens an existing file and keeps it open for the object's lifetime, so that share decides what
// others may do with it meanwhile. It never creates the file; a failed open shows in IsOpen.
HeldFile::HeldFile(const std::string& path, DWORD access, DWORD share)
    : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldFile::~HeldFile() {
  if (IsOpen()) CloseHandle(handle_);
}

namespace {

bool ReadVariable(const char* name, std::string& value) {
  char buffer[32768];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // A length of 0 covers both a missing and an empty variable, so the two are treated alike. A
  // length that reaches the buffer size is the room needed, not text that was copied. In either
  // case value is left unchanged.
  if (length == 0 || length >= sizeof buffer) return false;
  value.assign(buffer, length);
  return true;
}

void PutVariable(const char* name, bool present, const std::string& value) {
  // A null value deletes the variable, which brings back the state of one that was not set before.
  SetEnvironmentVariableA(name, present ? value.c_str() : nullptr);
}

bool IsFolderLink(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass both tests below, so a missing path
  // is ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

using UnixFileName = char*(CDECL*)(LPCWSTR);

std::wstring Wide(const std::string& text) {
  // The length of -1 makes the count include the closing zero: "ab" needs 3 units, and the resize
  // below brings the string back to 2.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

// The Unix path of a Windows path under wine, "" elsewhere.
std::string UnixPath(const std::string& path) {
  const auto unixName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(Wide(path).c_str());
  const std::string result = name != nullptr ? name : "";
  // Wine allocates the name on the process heap and leaves it to the caller to free, so the text
  // is copied out first.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Wine runs a Unix program that CreateProcess starts, but gives no handle to
// wait on: the caller polls for the program's effect.
bool StartUnixProgram(const std::string& program, std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Wine maps drive Z: to the Unix root by default, which turns "/bin/ln" into "Z:/bin/ln".
  const std::string windowsName = "Z:" + program;
  if (!CreateProcessA(windowsName.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  // Closing the handles does not stop the program, which runs on by itself.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Polls up to 200 times at 25 ms, about 5 seconds in all, and lets a last check decide. The
// condition is called again after it has come true, so it must only look and change nothing.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 200 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool MakeUnixFolderLink(const std::string& link, const std::string& target) {
  const std::string unixLink = UnixPath(link), unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) return false;
  if (!StartUnixProgram("/bin/ln", "ln -s " + Quoted(unixTarget) + " " + Quoted(unixLink))) {
    return false;
  }
  // ln gives back no status here, so success means that the link has become visible to the Windows
  // calls as a folder link.
  return WaitFor([&] { return IsFolderLink(link); });
}

// Wine's RemoveDirectoryA would follow the link and remove the folder it
// points to, so the link goes the Unix way.
void RemoveUnixLink(const std::string& link) {
  const std::string unixLink = UnixPath(link);
  if (unixLink.empty() || !StartUnixProgram("/bin/rm", "rm -f " + Quoted(unixLink))) return;
  WaitFor([&] { return AttributesOf(link) == INVALID_FILE_ATTRIBUTES; });
}

void ClearAttributesIn(const std::string& folder) {
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    // Done for links and folders as well as files. The test below uses the attributes from the
    // listing, which were read before this change.
    SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    const DWORD attributes = data.dwFileAttributes;
    // Links are not entered: that would change files outside the folder, or go round without end
    // where a link leads back up.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      ClearAttributesIn(path);
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

}  // namespace

// The old values are read before the new ones are set. ReadVariable fills savedTmp_ and savedTemp_
// while the flags are being initialised, so the class has to declare each string before its flag.
TempFolderOverride::TempFolderOverride(const std::string& folder)
    : hadTmp_(ReadVariable("TMP", savedTmp_)), hadTemp_(ReadVariable("TEMP", savedTemp_)) {
  // Both are set because the system's search for a temporary folder takes TMP first and then TEMP.
  SetEnvironmentVariableA("TMP", folder.c_str());
  SetEnvironmentVariableA("TEMP", folder.c_str());
  // A folder that an earlier case chose would stand in front of the system's.
  ForgetChosenTempPlace();
}

TempFolderOverride::~TempFolderOverride() {
  PutVariable("TMP", hadTmp_, savedTmp_);
  PutVariable("TEMP", hadTemp_, savedTemp_);
}

void MakeFoldersAnsi(const std::string& path) {
  // The search starts behind the drive's "C:\". For "C:\Arsiv\Alt" the next backslash is at 8, so
  // "C:\Arsiv" is made first and the full path after the loop. Folders that exist already make the
  // call fail harmlessly, and the result is ignored.
  for (std::size_t end = path.find('\\', 3); end != std::string::npos;
       end = path.find('\\', end + 1)) {
    CreateDirectoryA(path.substr(0, end).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

void ClearAttributesBelow(const std::string& folder) { ClearAttributesIn(folder); }

// Keeps the system's order and leaves out "." and "..". The pattern also matches names without a
// dot. An empty list can mean an empty folder or one that cannot be listed.
std::vector<std::string> ListedNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

FolderLink::FolderLink(const std::string& link, const std::string& target) : link_(link) {
  const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // The flag allows links without administrator rights where Windows permits it. The call's result
  // is not enough: the path must also show as a folder link, or the Unix way is tried.
  if (CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && IsFolderLink(link)) {
    made_ = true;
  } else {
    unixLink_ = made_ = MakeUnixFolderLink(link, target);
  }
}

FolderLink::~FolderLink() {
  if (!made_) return;
  if (unixLink_) {
    RemoveUnixLink(link_);
  } else {
    // On Windows this removes the link itself and leaves the target folder alone.
    RemoveDirectoryA(link_.c_str());
  }
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadFileAnsi(const std::string& path) {
  std::string bytes;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

// CREATE_ALWAYS replaces whatever the file held. Windows refuses this for read-only files, and for
// hidden or system ones when those attributes are not passed, so marks are set after writing.
bool WriteFileAnsi(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  // CloseHandle stands first so that the handle is closed even when writing failed.
  return CloseHandle(file) && ok;
}

// Converts by way of UTF-16, measuring before each step. "ş" is two bytes in UTF-8, one UTF-16
// unit and the single byte 0xFE in Windows-1254.
std::string Windows1254(const char* utf8) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), units);
  const int bytes = WideCharToMultiByte(1254, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(1254, 0, wide.c_str(), -1, text.data(), bytes, nullptr, nullptr);
  text.resize(text.size() - 1);  // the closing zero
  return text;
}

std::string EnvironmentValue(const char* name) {
  std::string value;
  return ReadVariable(name, value) ? value : std::string();
}

// The variable holds the drive without a backslash, such as "X:", and the result is "X:\". An
// unset variable gives an empty string, on which the drive test is skipped.
std::string TestDriveRoot() {
  const std::string drive = EnvironmentValue("ZELVORA_TEST_DRIVE");
  return drive.empty() ? drive : drive + "\\";
}

OtherVolumeFolder::OtherVolumeFolder() {
  std::string base = EnvironmentValue("ZELVORA_TEST_OTHER_VOLUME");
  if (base.empty()) return;
  if (base.back() != '\\') base += '\\';
  static int count = 0;
  // The process id keeps test runs apart that share the volume, and the counter keeps objects
  // within one run apart.
  const std::string folder =
      base + "zelvora-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
  // The path ends in a backslash and can serve as TMP directly. It stays empty when no volume is
  // named or the folder cannot be made, and callers skip that case.
  if (CreateDirectoryA(folder.c_str(), nullptr)) path_ = folder + "\\";
}

OtherVolumeFolder::~OtherVolumeFolder() {
  if (path_.empty()) return;
  // ListedNames puts in its own backslash, so the closing one is cut off. Only files are deleted;
  // the folder itself goes afterwards if it is empty by then.
  for (const std::string& name : ListedNames(path_.substr(0, path_.size() - 1))) {
    DeleteFileA((path_ + name).c_str());
  }
  RemoveDirectoryA(path_.c_str());
}
