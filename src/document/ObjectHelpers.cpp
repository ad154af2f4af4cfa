#include "document/ObjectHelpers.h"

namespace {
IObjectHelperFactory* g_pHelperFactory = nullptr;
}

void SetObjectHelperFactory(IObjectHelperFactory* factory) { g_pHelperFactory = factory; }

IObjectHelperFactory* GetObjectHelperFactory() { return g_pHelperFactory; }
