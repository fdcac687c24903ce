// Installing a package over a client folder: whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <windows.h>

#include "Files.h"
#include "PackageInstall.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A folder tree by relative path: "/" a folder, "->target" a link, anything
// else a file's content.
using Tree = std::map<std::string, std::string>;

// Each entry first gets its parent folders, so the map's order never matters. A link entry stores
// its target text as given: "->../outside" makes a link that points at the client folder's sibling
// "outside".
void Write(const std::string& root, const Tree& tree) {
  for (const auto& [path, content] : tree) {
    std::string full = root + "/" + path;
    fs::create_directories(fs::path(full).parent_path());
    if (content == "/")
      fs::create_directories(full);
    else if (content.rfind("->", 0) == 0)
      fs::create_symlink(content.substr(2), full);
    else
      std::ofstream(full, std::ios::binary) << content;
  }
}

Tree Read(const std::string& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string path = it->path().lexically_relative(root).string();
    // The link test must come before the folder test, because is_directory follows the link and
    // would record "data" as "/". By default the iterator does not descend through a linked
    // folder, so "data" stays one entry.
    if (it->is_symlink())
      tree[path] = "->" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[path] = "/";
    else
      tree[path] = testsupport::ReadWholeFile(it->path().string());
  }
  return tree;
}

// The package as 7z, links stored as links.
void Pack(const std::string& source, const std::string& archive) {
  // -snl stores links as links rather than following them. Packing "." from inside the source
  // folder makes each entry name relative to the package root.
  std::string command = "cd '" + source + "' && 7z a -t7z -snl -bd -y '" + archive + "' . >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Client paths of this length and more cannot be made; the staging folder
// lies where the same entries stay shorter.
const std::string kLongName(120, 'n');

// Every failing case expects Read(client) to equal this tree exactly. Its "data" link points at
// the "outside" folder beside it.
const Tree kClient = {
    {"version.txt", "Velquin 1.0.0\n"},
    {"Velquin.exe", "client 1.0.0"},
    {"Resources", "/"},
    {"Resources/skin.xml", "<skin/>"},
    {"webextensions", "/"},
    {"webextensions/libext.so", "extension 1.0.0"},
    {"webextensions/locale", "/"},
    {"webextensions/locale/zh.txt", "中文"},
    {"notes", "old notes"},
    {"data", "->../outside"},
};

TEST(PackageInstallTest, InstallsWholeOrLeavesTheClientFolderAsItWas) {
  // "after" is compared only when "installs" is true. Otherwise the client folder must still equal
  // kClient.
  struct Case {
    const char* what;
    Tree package;
    bool installs;
    Tree after;  // when it installs
  } cases[] = {
      {"files replaced and added",
       {{"version.txt", "Velquin 1.0.1\n"}, {"Resources/whatsnew.txt", "1.0.1"}, {"new/deeper/a.txt", "a"}},
       true,
       {{"version.txt", "Velquin 1.0.1\n"}, {"Velquin.exe", "client 1.0.0"}, {"Resources", "/"},
        {"Resources/skin.xml", "<skin/>"}, {"Resources/whatsnew.txt", "1.0.1"},
        {"webextensions", "/"}, {"webextensions/libext.so", "extension 1.0.0"},
        {"webextensions/locale", "/"}, {"webextensions/locale/zh.txt", "中文"},
        {"notes", "old notes"}, {"data", "->../outside"}, {"new", "/"}, {"new/deeper", "/"},
        {"new/deeper/a.txt", "a"}}},
      {"a folder turned into a file and a file into a folder",
       {{"version.txt", "Velquin 1.0.1\n"}, {"webextensions", "one file now"}, {"notes/1.txt", "one"}},
       true,
       {{"version.txt", "Velquin 1.0.1\n"}, {"Velquin.exe", "client 1.0.0"}, {"Resources", "/"},
        {"Resources/skin.xml", "<skin/>"}, {"webextensions", "one file now"}, {"notes", "/"},
        {"notes/1.txt", "one"}, {"data", "->../outside"}}},
      {"an entry that cannot be placed",
       {{"version.txt", "Velquin 1.0.1\n"}, {"Resources/whatsnew.txt", "1.0.1"},
        {"webextensions", "one file now"}, {"notes/1.txt", "one"}, {"Velquin.exe", "client 1.0.1"},
        {"deep/" + kLongName, "too long a path in the client folder"}},
       false,
       {}},
      {"a link in the package",
       {{"version.txt", "Velquin 1.0.1\n"}, {"Resources/whatsnew.txt", "1.0.1"}, {"loop", "->."},
        {"Resources/up", "->.."}},
       false,
       {}},
      {"a folder where the client folder has a link: the link goes, nothing is written through it",
       {{"version.txt", "Velquin 1.0.1\n"}, {"data/x.txt", "x"}},
       true,
       {{"version.txt", "Velquin 1.0.1\n"}, {"Velquin.exe", "client 1.0.0"}, {"Resources", "/"},
        {"Resources/skin.xml", "<skin/>"}, {"webextensions", "/"},
        {"webextensions/libext.so", "extension 1.0.0"}, {"webextensions/locale", "/"},
        {"webextensions/locale/zh.txt", "中文"}, {"notes", "old notes"}, {"data", "/"},
        {"data/x.txt", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh temporary folder per case means each case starts from kClient with nothing left by
    // the case before.
    testsupport::TempFolder temp("vq-install-");
    // The client folder itself bears kLongName, so "deep/" + kLongName under it adds a second
    // 120-character component.
    std::string client = temp.posix() + "/" + kLongName;
    std::string source = temp.posix() + "/source";
    std::string archive = temp.posix() + "/p.7z";
    Write(client, kClient);
    const Tree outside = {{"keep.txt", "beside the client folder"}};
    Write(temp.posix() + "/outside", outside);
    Write(source, c.package);
    Pack(source, archive);
    // The source is removed so the final listing finds only the archive, the client folder and
    // "outside".
    fs::remove_all(source);

    bool installed = InstallPackage(winapi::WindowsPath(archive), winapi::WindowsPath(client));

    EXPECT_EQ(installed, c.installs);
    // On failure the client folder must be entry for entry as before, links included.
    EXPECT_EQ(Read(client), c.installs ? c.after : kClient);
    // Checked in every case, including the one whose package writes "data/x.txt" where the client
    // folder has a link.
    EXPECT_EQ(Read(temp.posix() + "/outside"), outside);
    // Neither the staging folder nor a backup stays beside the archive.
    Tree beside;
    // Only the top level is listed. Values are left empty, because only the names matter.
    for (const auto& entry : fs::directory_iterator(temp.posix()))
      beside[entry.path().filename().string()] = "";
    EXPECT_EQ(beside, (Tree{{"p.7z", ""}, {kLongName, ""}, {"outside", ""}}));
  }
}

}  // namespace
