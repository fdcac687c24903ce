/*
 * Checks that registry reads for the default web browser, and for each application's open command,
 * are answered from desktop files in a fake home. SetUp points the desktop at the temporary
 * folder. InstallApp writes a shell script and a desktop entry under data/applications, and
 * MakeDefaultBrowser names one entry as the http handler in config/mimeapps.list.
 * ReadDefaultBrowser reads the Progid under the UserChoice key of HKEY_CURRENT_USER, then the
 * default value of that progid's shell\open\command under HKEY_CLASSES_ROOT. If the first read
 * fails it returns at once, so no command is read without a default browser.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "FakeDesktop.h"
#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

// The path ends in a backslash, which the opens below must accept.
const WCHAR kUserChoice[] =
    u"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\Ftp\\UserChoice\\";

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

// A desktop whose settings live in a fake home: no browser unless a test
// installs one.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseFakeDesktop(env_, temp_.posix());
  }

  // A browser program and its desktop file; `exec` is the Exec line with
  // @ standing for the program's folder.
  void InstallApp(const std::string& id, std::string exec) {
    std::string bin = temp_.posix() + "/bin";
    std::filesystem::create_directories(bin);
    WriteFile(bin + "/fakebrowser", "#!/bin/sh\n");
    chmod((bin + "/fakebrowser").c_str(), 0755);
    // Replaces each @ in turn: "@/fakebrowser %u" becomes "<temp>/bin/fakebrowser %u".
    for (size_t at; (at = exec.find('@')) != std::string::npos;) exec.replace(at, 1, bin);
    // The extra Desktop Action section has its own Exec line; DefaultBrowserKeysComeFromTheDesktop
    // shows that it is not the one read.
    WriteFile(temp_.posix() + "/data/applications/" + id,
              "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + exec +
                  "\n[Desktop Action New]\nExec=nothing\n");
  }

  void MakeDefaultBrowser(const std::string& id) {
    WriteFile(temp_.posix() + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/http=" + id + "\n");
  }

  // The browser as the client finds it: "Progid", then the open command.
  static LONG ReadDefaultBrowser(std::u16string& progId, std::u16string& command) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, kUserChoice, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    WCHAR buffer[261] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    // The size counts bytes, null included: the 19-character "fakebrowser.desktop" comes back as
    // (19 + 1) × 2 = 40.
    rc = RegQueryValueExW(key, u"Progid", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return rc;
    EXPECT_EQ(type, DWORD{REG_SZ});
    EXPECT_EQ(size, (std::char_traits<char16_t>::length(buffer) + 1) * 2);
    progId = buffer;
    std::u16string commandKey = progId + u"\\shell\\open\\command\\";
    // The first query overwrote size, so it is reset to the full buffer before the second.
    size = sizeof buffer;
    // A null value name reads the key's default value.
    rc = SHGetValueW(HKEY_CLASSES_ROOT, commandKey.c_str(), nullptr, &type,
                     buffer, &size);
    if (rc == ERROR_SUCCESS) command = buffer;
    return rc;
  }

  TempFolder temp_;
  ScopedEnv env_;
};

TEST_F(RegistryTest, DefaultBrowserKeysComeFromTheDesktop) {
  InstallApp("fakebrowser.desktop", "@/fakebrowser --private-window %u");
  MakeDefaultBrowser("fakebrowser.desktop");
  std::u16string progId, command;
  ASSERT_EQ(ReadDefaultBrowser(progId, command), ERROR_SUCCESS);
  EXPECT_EQ(progId, u"fakebrowser.desktop");
  // The Exec path turns into a quoted Windows path, and %u into a quoted "%1".
  EXPECT_EQ(command, u"\"" + temp_.windows(u"bin\\fakebrowser") + u"\" --private-window \"%1\"");
}

TEST_F(RegistryTest, NoDefaultBrowserMeansNoKey) {
  // The entry is installed but not named in mimeapps.list, so the UserChoice key itself is
  // missing.
  InstallApp("fakebrowser.desktop", "@/fakebrowser %u");  // installed, but nobody's default
  std::u16string progId, command;
  EXPECT_EQ(ReadDefaultBrowser(progId, command), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, OpenCommandOfAnyApplicationWithQuotedExec) {
  // After C++ escaping, the Exec line reads "@/fakebrowser" --title "Web \\"X\\"" 100%% %U %i. In
  // the command, one backslash stays before each inner quote, %% becomes %, %U becomes "%1" and %i
  // leaves nothing.
  InstallApp("quoted.desktop", "\"@/fakebrowser\" --title \"Web \\\\\"X\\\\\"\" 100%% %U %i");
  InstallApp("bare.desktop", "sh %u");
  WCHAR buffer[300];
  DWORD size = sizeof buffer;
  // Key names ignore case here, and an empty value name reads the default value just as nullptr
  // does below.
  ASSERT_EQ(SHGetValueW(HKEY_CLASSES_ROOT, u"quoted.desktop\\Shell\\Open\\Command", u"", nullptr,
                        buffer, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"\"" + temp_.windows(u"bin\\fakebrowser") +
                                        u"\" --title \"Web \\\"X\\\"\" 100% \"%1\"");
  size = sizeof buffer;
  ASSERT_EQ(SHGetValueW(HKEY_CLASSES_ROOT, u"bare.desktop\\shell\\open\\command", nullptr, nullptr,
                        buffer, &size),
            ERROR_SUCCESS);
  // A bare program name is looked up on PATH and given as a quoted Z: path.
  EXPECT_EQ(std::u16string(buffer).substr(0, 3), u"\"Z:");  // found on PATH
  EXPECT_EQ(SHGetValueW(HKEY_CLASSES_ROOT, u"missing.desktop\\shell\\open\\command", nullptr,
                        nullptr, buffer, &size),
            ERROR_FILE_NOT_FOUND);
  // A name climbing out with ".." finds nothing.
  EXPECT_EQ(SHGetValueW(HKEY_CLASSES_ROOT, u"..\\x\\shell\\open\\command", nullptr, nullptr, buffer,
                        &size),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SmallBuffersAndBadHandles) {
  InstallApp("fakebrowser.desktop", "@/fakebrowser %u");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"fakebrowser.desktop\\shell\\open\\command", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD size = 0;
  // A null data pointer asks only for the size, which comes back in bytes with the null included.
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  DWORD needed = size;
  // The buffer is larger than needed and filled with '#', so any write into it would show.
  std::u16string buffer(needed / 2 + 4, u'#');
  // At two bytes short of the need, the call must fail with ERROR_MORE_DATA, report the full size
  // and leave the buffer untouched.
  size = needed - 2;
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                             &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(RegQueryValueExW(key, u"NoSuchValue", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Once the key is closed, both a second close and a query fail with ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // With nowhere to return the key, the open is refused.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
}

}  // namespace
