/*
 * Keeps the registered application in one plain global pointer; a later registration simply
 * replaces it.
 */
#include "appcontext.h"

namespace {
CAppContext* g_context = nullptr;
}

CAppContext* GetAppContext() { return g_context; }

void SetAppContext(CAppContext* context) { g_context = context; }

QString AppProfileName() { return QStringLiteral("土木ペルシモ設定値"); }
