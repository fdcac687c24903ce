/*
 * Implements the updater's server query and JSON lookup. QueryClientUpdate appends the version to
 * a fixed query path, posts it with an empty body and widens the UTF-8 reply. GetJsonValue reads
 * one top-level member from such a reply.
 */
#include "UpdaterServices.h"

#include <cjson/cJSON.h>
#include <windows.h>

#include "HttpClient.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "TextConversions.h"

#ifndef VELQUIN_UPDATE_SERVER
#error "VELQUIN_UPDATE_SERVER must be set by the build"
#endif

using DuiLib::CDuiString;

namespace updater {

namespace {

const char kUpdateServerBaseUrl[] = VELQUIN_UPDATE_SERVER;
const char kClientUpdatePath[] = "/prepare/tarskmanager!getClientUpdate.action?clientVer=";
const int kQueryTimeoutSeconds = 2;
const char kChineseLocale[] = "CHS";

}  // namespace

CDuiString QueryClientUpdate(const CDuiString& version) {
  // The version goes into the URL as its narrow text under the CHS locale.
  std::string url = std::string(kUpdateServerBaseUrl) + kClientUpdatePath +
                    winapi::NarrowWithLocale(version.str(), kChineseLocale);
  std::string reply;
  HttpPost(url, "", reply, kQueryTimeoutSeconds);  // whatever arrived is the reply
  return Utf8ToWide(reply);
}

CDuiString GetJsonValue(const CDuiString& text, const CDuiString& key) {
  JsonTree root = ParseJsonText(text.str());
  std::string utf8Key = winapi::ToUtf8(key.str());
  CDuiString value;
  // A reply that is not a JSON object, or a missing member, leaves the value empty.
  if (cJSON_IsObject(root.get())) {
    const cJSON* member = cJSON_GetObjectItem(root.get(), utf8Key.c_str());
    // A string is widened, narrowed and widened again under CHS, so the result holds only what
    // that locale can represent.
    if (cJSON_IsString(member))
      value = winapi::WidenWithLocale(
          winapi::NarrowWithLocale(winapi::FromUtf8(member->valuestring), kChineseLocale),
          kChineseLocale);
    else if (cJSON_IsNumber(member))
      value.Format(u"%d", member->valueint);
  }
  return value;
}

int ShowMessageBox(LPCWSTR text) { return ::ShowMessageBox(nullptr, text); }

}  // namespace updater
