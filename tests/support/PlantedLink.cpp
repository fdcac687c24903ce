/*
 * Plants a link of one kind at a path, with its target file in another folder, and later checks
 * whether the target kept its planted state. SaveBesideEveryLink runs the caller's save once for
 * each kind of link at two names. It reports each case where the save failed, wrote through the
 * link, left a link or a new name, or lost the new content. PlantedLink's destructor removes only
 * the target, so whatever the save left at `at` stays.
 */
#include "PlantedLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "Files.h"
#include "TempFolder.h"

namespace testsupport {

const char* LinkKindName(LinkKind kind) {
  switch (kind) {
    case LinkKind::kToFile: return "a symbolic link to a file elsewhere";
    case LinkKind::kToMissingFile: return "a symbolic link to a missing file";
    case LinkKind::kHardLink: return "a hard link";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

PlantedLink::PlantedLink(LinkKind kind, const std::string& at, const std::string& elsewhere)
    : kind_(kind), target_(elsewhere + "/" + at.substr(at.rfind('/') + 1) + ".elsewhere") {
  // link and symlink fail on an existing name, so both names are emptied first.
  unlink(at.c_str());
  unlink(target_.c_str());
  // kToMissingFile creates no target, so its symbolic link dangles.
  if (kind != LinkKind::kToMissingFile) {
    content_ = "another user's file, not a record: " + at;
    std::ofstream(target_, std::ios::binary) << content_;
  }
  if (kind == LinkKind::kHardLink)
    link(target_.c_str(), at.c_str());
  else
    symlink(target_.c_str(), at.c_str());
}

PlantedLink::~PlantedLink() { unlink(target_.c_str()); }

bool PlantedLink::TargetUntouched() const {
  struct stat info;
  // lstat, so even a link created at the target name counts as touched.
  if (kind_ == LinkKind::kToMissingFile) return lstat(target_.c_str(), &info) != 0;
  return ReadWholeFile(target_) == content_;
}

bool IsPlainFile(const std::string& path) {
  struct stat info;
  // lstat keeps a symbolic link from passing as S_ISREG, and a link count of 1 rules out a second
  // hard name.
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

namespace {

// The names in folder that begin with name: a save of the file `name` makes
// no other (the folder may be shared with other tests' files).
std::set<std::string> NamesOfSave(const std::string& folder, const std::string& name) {
  std::set<std::string> names;
  for (const std::string& entry : FolderNames(folder))
    if (entry.rfind(name, 0) == 0) names.insert(entry);
  return names;
}

}  // namespace

std::string SaveBesideEveryLink(const std::string& path, const std::string& temporary,
                                const std::function<bool()>& save,
                                const std::function<bool(const std::string&)>& holdsNewContent) {
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string name = path.substr(path.rfind('/') + 1);
  TempFolder elsewhere("vq-elsewhere-");
  std::string problems;
  for (const std::string& at : {path, temporary}) {
    for (LinkKind kind : kLinkKinds) {
      // Taken before planting, plus the name itself: the only name a save may add.
      std::set<std::string> expectedNames = NamesOfSave(folder, name);
      expectedNames.insert(name);
      std::string problem;
      {
        // The inner scope runs TargetUntouched while the target exists, and the destructor removes
        // the target before the checks of path.
        PlantedLink planted(kind, at, elsewhere.posix());
        if (!save()) problem += " the save failed;";
        if (!planted.TargetUntouched()) problem += " the link's target was written;";
      }
      if (!IsPlainFile(path)) problem += " the file is no plain file;";
      if (!holdsNewContent(ReadWholeFile(path))) problem += " the file lacks the new content;";
      if (NamesOfSave(folder, name) != expectedNames)
        problem += " other names were left in the folder;";
      if (!problem.empty())
        problems += std::string(LinkKindName(kind)) + " at " + at + ":" + problem + "\n";
    }
  }
  return problems;
}

}  // namespace testsupport
