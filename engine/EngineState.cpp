/*
 * Function-local statics give one table and one token, built on first use.
 */
#include "EngineState.h"

std::map<std::string, DLState>& DownloadTable() {
  static std::map<std::string, DLState> table;
  return table;
}

std::string& RpcToken() {
  static std::string token;
  return token;
}
