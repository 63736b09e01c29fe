// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace tallyvane {

// The items of the entries' pop-up menu, in its order.
enum class EntryMenuItem {
    ShowInFileManager,
    Open,
    Search,
    Properties,
    LargestFile,
    ExpandAll,
    CollapseAll,
    CountRows,
    ExportHtml,
    ExportRtf,
    ExportText,
    Trash,
    UndoTrash,
    Delete,
    Refresh,
    Terminal,
};

// The entries' pop-up menu of the grid and the treemap, its items named as the rest of the
// program knows them; chosen is called with the item the user chose. The user's own actions
// follow, named actionNames; actionChosen is called with the number of the one chosen.
QMenu* MakeEntryMenu(QWidget* parent, std::function<void(EntryMenuItem)> chosen, const QStringList& actionNames,
                     std::function<void(int)> actionChosen);

// The object name of the pop-up menu's action number index (from 0).
QString UserActionObjectName(int index);

} // namespace tallyvane
