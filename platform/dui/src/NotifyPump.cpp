/*
 * Dispatches notifications through a chain of message maps, from the most derived map to its
 * bases, calling only the first entry whose type matches and whose control name, if it has one,
 * equals the sender's; the return value reports whether a handler ran.
 */
#include "dui/UIDefine.h"
#include "dui/UIControl.h"

namespace DuiLib {

const DUI_MSGMAP CNotifyPump::messageMap = {&CNotifyPump::_GetBaseMessageMap,
                                            &CNotifyPump::_GetMessageEntries};

const DUI_MSGMAP_ENTRY* CNotifyPump::_GetMessageEntries() {
  static const DUI_MSGMAP_ENTRY entries[] = {{nullptr, nullptr, nullptr}};
  return entries;
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  for (const DUI_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap()) {
    // Each entry array ends with a sentinel whose sMsgType is null.
    for (const DUI_MSGMAP_ENTRY* entry = map->pfnGetEntries(); entry->sMsgType; ++entry) {
      if (msg.sType != entry->sMsgType) continue;
      if (entry->sCtrlName && (!msg.pSender || msg.pSender->GetName() != entry->sCtrlName)) continue;
      (this->*entry->pfn)(msg);
      return true;
    }
  }
  return false;
}

}  // namespace DuiLib
