/*
 * Keeps one factory pointer shared by all threads, null until set, and passes MCI commands on
 * without a return buffer.
 */
#include "document/ObjectHelpers.h"

#include "platform/win32/Mci.h"

namespace {
IObjectHelperFactory* g_pHelperFactory = nullptr;
}

void SetObjectHelperFactory(IObjectHelperFactory* factory) { g_pHelperFactory = factory; }

IObjectHelperFactory* GetObjectHelperFactory() { return g_pHelperFactory; }

void IObjectHelperFactory::SendMciString(const std::string& command) {
  mciSendString(command.c_str(), nullptr, 0, nullptr);
}
