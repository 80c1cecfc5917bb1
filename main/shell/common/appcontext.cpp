#include "appcontext.h"

namespace {
CAppContext* g_context = nullptr;
}

CAppContext* GetAppContext() { return g_context; }

void SetAppContext(CAppContext* context) { g_context = context; }
