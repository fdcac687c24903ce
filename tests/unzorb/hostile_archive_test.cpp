// Archives made to reach outside the destination through links, or to drop
// an entry unnoticed: whatever they hold, no link is written, nothing outside
// changes, and only an archive whose every entry was written reports success.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "CraftedArchive.h"
#include "SevenZipFixture.h"
#include "unzorb/Un7z.h"

namespace fs = std::filesystem;

class HostileArchiveTest : public SevenZipFixture {
 protected:
  // A program file and another book are placed beside the destination, so Outside sees anything an
  // escaping link would reach. Unlike the base fixture, the destination is created in advance.
  void SetUp() override {
    SevenZipFixture::SetUp();
    // What lies beside the book's folder: the program's files, another book.
    WriteFile(root / "Velquin.exe", "program");
    WriteFile(root / "书 目" / "book7" / "index.html", "another book");
    fs::create_directories(destination);
  }

  // Every path below top (links not followed, paths taken as they are
  // written) with what it holds: a link's target, "folder" or the content.
  std::map<std::string, std::string> Walk(const fs::path& top) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(top, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      // symlink_status reports a link as a link, and the iterator does not descend into linked
      // folders, so nothing outside is walked through a link.
      fs::file_status status = it->symlink_status();
      tree[it->path().lexically_relative(top).string()] =
          fs::is_symlink(status)     ? "link " + fs::read_symlink(it->path()).string()
          : fs::is_directory(status) ? "folder"
                                     : ReadFile(it->path());
    }
    return tree;
  }

  std::map<std::string, std::string> Outside() {
    std::map<std::string, std::string> tree = Walk(root);
    // For example, "书 目/第一 册". The rfind(book, 0) == 0 test below is a prefix test, so the
    // destination and everything under it are dropped.
    std::string book = destination.lexically_relative(root).string();
    for (auto it = tree.begin(); it != tree.end();) {
      it = it->first.rfind(book, 0) == 0 ? tree.erase(it) : std::next(it);
    }
    return tree;
  }

  std::vector<std::string> LinksInDestination() {
    std::vector<std::string> links;
    for (const auto& [path, held] : Walk(destination)) {
      if (held.rfind("link ", 0) == 0) links.push_back(path);
    }
    return links;
  }
};

TEST_F(HostileArchiveTest, NoLinkIsWrittenWhateverTheLinksLeadTo) {
  struct Case {
    const char* name;
    std::function<fs::path()> makeArchive;
    int result;
  };
  // A failure to write the archive is reported, but the case still runs.
  auto crafted = [this](const char* name, const std::vector<CraftedEntry>& entries) {
    fs::path archive = root / name;
    EXPECT_TRUE(WriteCraftedArchive(archive, entries));
    return archive;
  };
  std::vector<Case> cases = {
      {"links that each stay inside and lead out together, then a file below one",
       [&] {
         // Each link resolves one folder above the one before it: a/up is the destination, a/up2
         // its parent, a/up3 root, a/up4 above root. x.txt would land through a/up.
         return crafted("chain.7z",
                        {Folder("a"), Link("a/up", ".."), Link("a/up2", "up/.."),
                         Link("a/up3", "up2/.."), Link("a/up4", "up3/.."), File("a/up/x.txt")});
       },
       UN7Z_REFUSED_ENTRY},
      {"a link into a book that is not there yet",
       [&] {
         // book7 is removed, so the target up/../book7 (a sibling of the destination) does not
         // exist when the links are unpacked.
         fs::remove_all(root / "书 目" / "book7");
         return crafted("later.7z", {Folder("a"), Link("a/up", ".."), Link("a/p", "up/../book7"),
                                     File("index.html")});
       },
       UN7Z_REFUSED_ENTRY},
      {"a link that stays inside",
       [&] {
         // Even a link to a file in the archive is refused: no link is written at all.
         return crafted("inside.7z", {File("index.html"), Link("home.html", "index.html")});
       },
       UN7Z_REFUSED_ENTRY},
      {"a packed folder with links, damaged in transit after them",
       [&] {
         fs::create_directories(staging / "b");
         fs::create_directory_symlink("..", staging / "b" / "c");
         // b/c leads to staging and d leads to its parent, root.
         fs::create_directory_symlink("b/c/..", staging / "d");
         WriteFile(staging / "z.bin", RandomBytes(1 << 20));
         // -mx0 stores without compression, so the 1 MiB of random z.bin fills most of the archive
         // and its middle falls in stored data.
         fs::path archive = Pack("damaged.7z", {"b", "d", "z.bin"}, {"-mx0"});
         std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(fs::file_size(archive) / 2);
         file << std::string(64, '\x5A');
         return archive;
       },
       UN7Z_DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no destination, so the unpack has to create it.
    fs::remove_all(destination);
    fs::path archive = c.makeArchive();
    // The snapshot is taken after the archive is made, because the archive itself lies in root.
    std::map<std::string, std::string> outsideBefore = Outside();

    EXPECT_EQ(Unpack(archive), c.result);

    // Comparing with an empty vector makes a failure list the links that were written.
    EXPECT_EQ(LinksInDestination(), std::vector<std::string>{});
    EXPECT_EQ(Outside(), outsideBefore);
  }
}

TEST_F(HostileArchiveTest, AnEntryThatCannotBeWrittenFailsTheUnpack) {
  struct Case {
    const char* name;
    std::function<fs::path()> makeArchive;
    int result;
  } cases[] = {
      {"a name with a lone surrogate",
       [&] {
         WriteFile(staging / "index.html", "page");
         WriteFile(staging / "pic#.png", "picture");
         fs::path archive = Pack("surrogate.7z", {"index.html", "pic#.png"}, {"-mhc=off"});
         // The header is stored uncompressed (-mhc=off), so the '#' in "pic#.png" can be
         // overwritten with the lone surrogate 0xD800.
         EXPECT_TRUE(ReplaceNameUnit(archive, '#', 0xD800));
         return archive;
       },
       UN7Z_REFUSED_ENTRY},
      {"a name longer than a file name can be",
       [&] {
         fs::path archive = root / "long.7z";
         // A 256-byte name exceeds the 255-byte limit on Linux file names, so this is a write
         // failure rather than a refusal.
         EXPECT_TRUE(WriteCraftedArchive(
             archive, {File("index.html", "page"), File(std::string(256, 'n'), "long")}));
         return archive;
       },
       UN7Z_WRITE_FAILED},
      {"a file named as the folder itself",
       [&] {
         fs::path archive = root / "dot.7z";
         // A file named "." names the destination itself.
         EXPECT_TRUE(WriteCraftedArchive(archive, {File("index.html", "page"), File(".", "dot")}));
         return archive;
       },
       UN7Z_REFUSED_ENTRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(destination);
    EXPECT_EQ(Unpack(c.makeArchive()), c.result);
    // index.html precedes the bad entry in every archive, and must stay written when the unpack
    // fails.
    EXPECT_EQ(ReadFile(destination / "index.html"), "page");
  }
}
