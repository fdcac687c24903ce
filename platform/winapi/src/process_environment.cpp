/*
 * Keeps the layer's environment as the C environment with an overlay of changes. ChangeEnvironment
 * records a value or a removal by name. EnvironmentValue and EnvironmentEntries consult that
 * overlay before the C environment.
 */
#include "process_environment.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

extern char** environ;

namespace winapi {
namespace {

struct Changes {
  std::mutex mutex;
  std::map<std::string, std::optional<std::string>> byName;  // none: removed
};

Changes& TheChanges() {
  static Changes changes;
  return changes;
}

}  // namespace

void ChangeEnvironment(const std::string& name, std::optional<std::string> value) {
  Changes& changes = TheChanges();
  std::lock_guard<std::mutex> lock(changes.mutex);
  changes.byName[name] = std::move(value);
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  Changes& changes = TheChanges();
  {
    std::lock_guard<std::mutex> lock(changes.mutex);
    auto change = changes.byName.find(name);
    // A removed name returns none here, even when the C environment still has it.
    if (change != changes.byName.end()) return change->second;
  }
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> EnvironmentEntries() {
  Changes& changes = TheChanges();
  std::lock_guard<std::mutex> lock(changes.mutex);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    // C entries whose name is in the overlay are skipped, and the overlay's set values follow in
    // name order. PATH=/bin, with PATH changed to /usr/bin and X removed, yields "PATH=/usr/bin"
    // at the end and no X.
    if (!changes.byName.count(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : changes.byName)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

}  // namespace winapi
