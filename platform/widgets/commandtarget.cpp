/*
 * Keeps handlers and updaters in two hashes by command id, which CommandRouter asks target by
 * target. An entry registered again for the same id replaces the earlier one.
 */
#include "commandtarget.h"

#include "cmdui.h"

void CommandTarget::onCommand(int id, std::function<void()> handler)
{
    m_handlers.insert(id, [h = std::move(handler)](int) { h(); });
}

void CommandTarget::onCommandRange(int first, int last, std::function<void(int)> handler)
{
    // Both ends belong to the range: 10 to 12 makes three entries, and first above last makes
    // none.
    for (int id = first; id <= last; ++id) m_handlers.insert(id, handler);
}

void CommandTarget::onUpdate(int id, std::function<void(CCmdUI&)> updater) { m_updaters.insert(id, std::move(updater)); }

void CommandTarget::onUpdateRange(int first, int last, std::function<void(CCmdUI&)> updater)
{
    for (int id = first; id <= last; ++id) m_updaters.insert(id, updater);
}

bool CommandTarget::runCommand(int id)
{
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.constEnd()) return false;
    const auto handler = it.value();  // the handler may re-register entries
    handler(id);
    return true;
}

bool CommandTarget::runUpdate(CCmdUI& ui)
{
    const auto it = m_updaters.constFind(ui.id());
    if (it == m_updaters.constEnd()) return false;
    // A copy, as in runCommand, outlives a change to the hash.
    const auto updater = it.value();
    updater(ui);
    return true;
}
