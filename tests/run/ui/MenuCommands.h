#pragma once
// The commands a user can reach in the main window: every item of its menus
// and submenus, titled "Menu > Item", then the window's keys that no item
// holds, titled by their key.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <algorithm>
#include <vector>

#include "frame/ui/MainFrame.h"

namespace pvtest {

struct MenuCommand {
    QString title;
    QAction* action;
};

inline std::vector<MenuCommand> menuCommands(CMainFrame& frame) {
    std::vector<MenuCommand> out;
    std::vector<QMenu*> menus;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu()) menus.push_back(a->menu());
    for (std::size_t m = 0; m < menus.size(); ++m)
        for (QAction* a : menus[m]->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (!a->isSeparator())
                out.push_back({menus[m]->title().remove('&') + " > " + a->text().remove('&'), a});
        }
    for (QAction* a : frame.actions())
        if (std::none_of(out.begin(), out.end(), [a](const MenuCommand& c) { return c.action == a; }))
            out.push_back({a->shortcut().toString(), a});
    return out;
}

}  // namespace pvtest
