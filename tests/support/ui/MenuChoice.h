#pragma once
// A document window's menu item chosen as a click on it does: its menu
// opens first, which checks its items, and the item is chosen only when it
// is available there.
#include "ui/app/MyDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

inline void chooseMenuItem(MyDocumentWindow& window, int tag)
{
    QAction* item = window.menuItem(tag);
    ASSERT_NE(item, nullptr) << tag;
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->menu() && menu->menu()->actions().contains(item))
            Q_EMIT menu->menu()->aboutToShow();
    }
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->trigger();
    QApplication::processEvents();
}
