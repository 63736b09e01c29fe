// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/CleanupTargets.h"

#include <QString>

#include <string>

// The texts of the pop-up menu's clean-up items, their boxes and their progress, UTF-8.

namespace tallyvane {

inline constexpr char CleanupTrash[] = "移到回收站";
inline constexpr char CleanupUndoTrash[] = "撤销移到回收站";
inline constexpr char CleanupDelete[] = "永久删除";
inline constexpr char CleanupRefresh[] = "刷新";
inline constexpr char CleanupTerminal[] = "在终端中打开";

inline constexpr char CleanupBusy[] = "正在处理上一项操作，请稍候或先取消!";
inline constexpr char CleanupNoTerminal[] =
    "找不到终端程序。\r请安装 x-terminal-emulator，或在环境变量 TERMINAL 中指定终端程序。";

// The confirmation before a permanent delete: the entry's path, its files, folders and size.
QString ConfirmDeleteText(const std::string& path, const SubtreeTotals& totals);
// What stopped an operation on path, and why (an errno).
QString TrashFailedText(const std::string& path, int error);
QString RestoreFailedText(const std::string& path, int error);
QString DeleteFailedText(const std::string& path, int error);
QString RefreshFailedText(const std::string& path, int error);
QString TerminalFailedText(const std::string& program, int error);
// An own action whose command line names no program or leaves a quote open.
QString ActionInvalidText(const QString& name);

// The status line while an operation runs.
QString TrashingText(const std::string& path);
QString DeletingText(std::uint64_t removed);
QString RefreshingText(const std::string& folder, std::uint32_t entries);
QString RunningActionText(const QString& name);

// How an own action's command ended: exit status, signal, or why it did not start.
QString ActionEndText(const QString& name, int exitStatus, int signal, int startError);
inline constexpr char ActionOutputCut[] = "输出太长，只显示了开头的 1 MB。";

// A system error number as a reason a user can read: the common ones in words of the program,
// the rest as the system words them.
QString ErrorReasonText(int error);

} // namespace tallyvane
