// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/CleanupTexts.h"

#include "platform/FileNames.h"
#include "presentation/SizeText.h"

#include <cerrno>
#include <cstring>

namespace tallyvane {
namespace {

QString failedText(const char* what, const std::string& path, int error)
{
    return QString::fromUtf8(what) + QStringLiteral("\r") + DecodeFileName(path) + QStringLiteral("\r")
        + ErrorReasonText(error);
}

} // namespace

QString ConfirmDeleteText(const std::string& path, const SubtreeTotals& totals)
{
    return QStringLiteral("确定要永久删除下面的项目吗？删除后无法恢复。\r%1\r其中有 %2 个文件、%3 个文件夹，共 %4。")
        .arg(DecodeFileName(path))
        .arg(totals.files)
        .arg(totals.folders)
        .arg(QString::fromStdString(SizeToText(totals.bytes)));
}

QString TrashFailedText(const std::string& path, int error)
{
    return failedText("无法移到回收站：", path, error);
}

QString RestoreFailedText(const std::string& path, int error)
{
    return failedText("无法还原到原来的位置：", path, error);
}

QString DeleteFailedText(const std::string& path, int error)
{
    return failedText("删除没有完成，停在：", path, error);
}

QString RefreshFailedText(const std::string& path, int error)
{
    return failedText("无法刷新：", path, error);
}

QString TerminalFailedText(const std::string& program, int error)
{
    return failedText("无法打开终端：", program, error);
}

QString ActionInvalidText(const QString& name)
{
    return QStringLiteral("无法运行“%1”：命令为空，或引号不成对。").arg(name);
}

QString TrashingText(const std::string& path)
{
    return QStringLiteral("正在移到回收站：") + DecodeFileName(path);
}

QString DeletingText(std::uint64_t removed)
{
    return QStringLiteral("正在删除，已删除 %1 项……").arg(removed);
}

QString RefreshingText(const std::string& folder, std::uint32_t entries)
{
    return QStringLiteral("正在刷新 %1，已找到 %2 项……").arg(DecodeFileName(folder)).arg(entries);
}

QString RunningActionText(const QString& name)
{
    return QStringLiteral("正在运行“%1”……").arg(name);
}

QString ActionEndText(const QString& name, int exitStatus, int signal, int startError)
{
    if (startError != 0)
        return QStringLiteral("“%1”无法启动：%2").arg(name, ErrorReasonText(startError));
    if (signal != 0)
        return QStringLiteral("“%1”被信号 %2 终止。").arg(name).arg(signal);
    return QStringLiteral("“%1”已结束，退出状态 %2。").arg(name).arg(exitStatus);
}

QString ErrorReasonText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限。");
    case ENOENT:
        return QStringLiteral("已不存在。");
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("那里已有同名的项目。");
    case ENOTDIR:
        return QStringLiteral("扫描之后已被换成链接，或不再是文件夹：为安全起见没有继续。");
    case EXDEV:
        return QStringLiteral("位于另一个文件系统（挂载点）上，没有进入。");
    case EBUSY:
        return QStringLiteral("正在被使用（可能是挂载点）。");
    case EROFS:
        return QStringLiteral("文件系统是只读的。");
    case ENOSPC:
        return QStringLiteral("磁盘已满。");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("。");
    }
}

} // namespace tallyvane
