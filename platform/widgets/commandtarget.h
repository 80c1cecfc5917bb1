#pragma once
// One link of the command route (view, document, frame, application): its command handlers
// and enable/check updaters by command id. A class that takes commands derives from it and
// registers its entries once, in its constructor.
#include <QHash>
#include <functional>

class CCmdUI;

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    void onCommand(int id, std::function<void()> handler);
    void onCommandRange(int first, int last, std::function<void(int)> handler);
    void onUpdate(int id, std::function<void(CCmdUI&)> updater);
    void onUpdateRange(int first, int last, std::function<void(CCmdUI&)> updater);

    bool hasCommand(int id) const { return m_handlers.contains(id); }
    bool hasUpdate(int id) const { return m_updaters.contains(id); }
    // Runs the handler of id; false when this target has none.
    bool runCommand(int id);
    // Runs the updater of the ui's id; false when this target has none.
    bool runUpdate(CCmdUI& ui);

private:
    QHash<int, std::function<void(int)>> m_handlers;
    QHash<int, std::function<void(CCmdUI&)>> m_updaters;
};
