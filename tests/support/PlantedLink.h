// Links that another user of the computer plants at a name in a shared
// folder, so that whoever writes that name writes a file elsewhere, and the
// check that a save of a file replaces such links instead.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

enum class LinkKind {
  kToFile,         // a symbolic link to a file elsewhere
  kToMissingFile,  // a symbolic link to a name elsewhere that no file holds
  kHardLink,       // another name of a file elsewhere
};
inline constexpr LinkKind kLinkKinds[] = {LinkKind::kToFile, LinkKind::kToMissingFile,
                                          LinkKind::kHardLink};
const char* LinkKindName(LinkKind kind);

class PlantedLink {
 public:
  // Plants the link at `at`, in place of whatever was there, with its
  // target in the folder `elsewhere`.
  PlantedLink(LinkKind kind, const std::string& at, const std::string& elsewhere);
  // Removes the target.
  ~PlantedLink();
  PlantedLink(const PlantedLink&) = delete;
  PlantedLink& operator=(const PlantedLink&) = delete;

  // The target as it was planted: the same bytes, or still no file.
  bool TargetUntouched() const;

 private:
  LinkKind kind_;
  std::string target_;
  std::string content_;
};

// True when path is a regular file of its own: no link, no second name.
bool IsPlainFile(const std::string& path);

// Saves the file at `path` once per planted link: every kind, at the file's
// own name and at `temporary` (the name a save writes first). Each save must
// succeed, leave the link's target as planted and make path a plain file
// for which holdsNewContent is true, with no other new name beginning with
// path's (the link at the temporary's name goes, as a crash's leftover does).
// Returns a line for every case that went otherwise; empty when all went
// well.
std::string SaveBesideEveryLink(const std::string& path, const std::string& temporary,
                                const std::function<bool()>& save,
                                const std::function<bool(const std::string&)>& holdsNewContent);

}  // namespace testsupport
