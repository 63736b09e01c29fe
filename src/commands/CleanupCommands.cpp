// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CleanupCommands.h"

#include "analysis/CleanupTargets.h"
#include "commands/ActionOutputWindow.h"
#include "commands/MessageBoxes.h"
#include "desktop/Desktop.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/SubtreeRemoval.h"
#include "presentation/CleanupTexts.h"
#include "presentation/MessageTexts.h"

#include <QWidget>

#include <cerrno>
#include <system_error>

namespace tallyvane {
namespace {

std::string parentPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

} // namespace

CleanupCommands::CleanupCommands(EntryDocument& document, CleanupServices services, QWidget* owner)
    : QObject(owner), m_document(document), m_services(std::move(services)), m_owner(owner),
      m_trash(m_services.homeTrash), m_scan(m_services.fileSystem, AnalysisThread::Priority::Background)
{
    m_progressTimer.setInterval(ProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progress)
            emit progressText(m_progress());
    });
}

CleanupCommands::~CleanupCommands()
{
    m_stop = true;
    if (m_stopWork)
        m_stopWork();
    if (m_worker.joinable())
        m_worker.join();
}

void CleanupCommands::begin(std::function<QString()> progress)
{
    m_busy = true;
    m_stop = false;
    m_progress = std::move(progress);
    emit busyChanged(true);
    if (m_progress)
        emit progressText(m_progress());
    m_progressTimer.start();
}

void CleanupCommands::end()
{
    m_progressTimer.stop();
    m_progress = {};
    m_stopWork = {};
    m_busy = false;
    emit busyChanged(false);
}

void CleanupCommands::cancel()
{
    if (!m_busy)
        return;
    m_stop = true;
    if (m_stopWork)
        m_stopWork();
    m_scan.stop();
}

template <typename Result>
void CleanupCommands::startJob(std::function<Result()> work, std::function<void(Result)> done)
{
    try {
        m_worker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            QMetaObject::invokeMethod(
                this,
                [this, result, done = std::move(done)] {
                    m_worker.join();
                    done(std::move(*result));
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error& error) {
        showError(QString::fromLocal8Bit(error.what()));
        end();
    }
}

void CleanupCommands::showError(const QString& text)
{
    m_services.messages.show(text, QString::fromUtf8(MsgCaption), MessageIcon::Error);
}

void CleanupCommands::moveToTrash(EntryId entry)
{
    const CleanupTargets targets = CleanupTargetsOf(m_document, entry);
    if (m_busy || !targets.removable)
        return;
    const std::string path = targets.path;
    begin([path] { return TrashingText(path); });
    startJob<TrashOutcome>([trash = m_trash, path] { return trash.moveToTrash(path); },
                           [this, entry, path](TrashOutcome outcome) {
                               if (outcome.ok())
                                   m_trashed.push_back(outcome.item);
                               else
                                   showError(TrashFailedText(path, outcome.error));
                               // Gone, by the trash or by someone else since the scan.
                               if ((outcome.ok() || outcome.error == ENOENT) && m_document.tree().contains(entry))
                                   m_document.removeEntry(entry);
                               end();
                           });
}

void CleanupCommands::undoTrash()
{
    if (m_busy || m_trashed.empty() || m_document.isImported())
        return;
    const TrashedItem item = m_trashed.back();
    begin([path = item.originalPath] { return TrashingText(path); });
    startJob<TrashOutcome>([trash = m_trash, item] { return trash.restore(item); }, [this](TrashOutcome outcome) {
        const std::string& original = outcome.item.originalPath;
        // Taken back, or gone from the trash meanwhile: either way nothing is left to undo.
        if (outcome.ok() || (outcome.error == ENOENT && !m_services.fileSystem.exists(outcome.item.trashedPath)))
            m_trashed.pop_back();
        if (!outcome.ok()) {
            showError(RestoreFailedText(original, outcome.error));
            end();
            return;
        }
        const EntryId folder = FindEntryByPath(m_document.tree(), parentPath(original));
        if (folder == NoEntry) {
            end();
            return;
        }
        rescan(folder);
    });
}

void CleanupCommands::deletePermanently(EntryId entry)
{
    const CleanupTargets targets = CleanupTargetsOf(m_document, entry);
    if (m_busy || !targets.removable)
        return;
    if (!m_services.messages.askYesNo(ConfirmDeleteText(targets.path, TotalsOf(m_document.tree(), entry)),
                                      QString::fromUtf8(MsgCaption)))
        return;
    const std::string path = targets.path;
    const std::string scanRoot = CleanupTargetsOf(m_document, m_document.root()).path;
    auto removal = std::make_shared<SubtreeRemoval>();
    begin([removal] { return DeletingText(removal->removedCount()); });
    m_stopWork = [removal] { removal->stop(); };
    startJob<RemovalOutcome>([removal, scanRoot, path] { return removal->remove(scanRoot, path); },
                             [this, entry, path](RemovalOutcome outcome) {
                                 if (outcome.complete()) {
                                     m_document.removeEntry(entry);
                                     end();
                                     return;
                                 }
                                 if (!outcome.stopped)
                                     showError(DeleteFailedText(outcome.failedPath, outcome.error));
                                 showWhatIsLeft(entry, path);
                             });
}

void CleanupCommands::showWhatIsLeft(EntryId entry, const std::string& path)
{
    if (!m_services.fileSystem.exists(path)) {
        m_document.removeEntry(entry);
        end();
    } else if (m_document.tree().isFolder(entry)) {
        rescan(entry);
    } else {
        end();
    }
}

void CleanupCommands::refresh(EntryId entry)
{
    const CleanupTargets targets = CleanupTargetsOf(m_document, entry);
    if (m_busy || !targets.onThisMachine || targets.refreshFolder == NoEntry)
        return;
    begin({});
    rescan(targets.refreshFolder);
}

void CleanupCommands::rescan(EntryId folder)
{
    // What the scan left out stays left out: a folder on another file system or excluded.
    if (m_document.tree().attributes(folder) & (Attribute::OtherFileSystem | Attribute::Excluded)) {
        end();
        return;
    }
    const std::string path = CleanupTargetsOf(m_document, folder).path;
    m_progress = [this, path] { return RefreshingText(path, m_scan.progress().entries); };
    emit progressText(RefreshingText(path, 0));
    RunRequest request;
    request.path = path;
    request.options = m_scanOptions;
    request.sortKey = m_document.sortKey();
    request.sortDirection = m_document.sortDirection();
    try {
        m_scan.start(std::move(request), [this, folder, path](RunResult result) {
            auto handed = std::make_shared<RunResult>(std::move(result));
            QMetaObject::invokeMethod(
                this, [this, folder, path, handed] { rescanned(folder, path, std::move(*handed)); },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error& error) {
        showError(RefreshFailedText(path, error.code().value()));
        end();
    }
}

void CleanupCommands::rescanned(EntryId folder, const std::string& path, RunResult result)
{
    m_scan.reap();
    switch (result.outcome) {
    case ScanOutcome::Complete:
        m_document.replaceSubtree(folder, *result.tree);
        break;
    case ScanOutcome::Cancelled:
        break; // what was shown stays: a partial scan would show less than is there
    case ScanOutcome::NotAFolder:
        if (folder != m_document.root())
            m_document.removeEntry(folder);
        else
            showError(RefreshFailedText(path, ENOENT));
        break;
    case ScanOutcome::Failed:
        showError(RefreshFailedText(path, ENOMEM));
        break;
    }
    end();
}

void CleanupCommands::openTerminal(EntryId entry)
{
    const CleanupTargets targets = CleanupTargetsOf(m_document, entry);
    if (!targets.onThisMachine)
        return;
    const int error = m_services.desktop.openTerminal(targets.folder);
    if (error == ENOENT)
        showError(QString::fromUtf8(CleanupNoTerminal));
    else if (error != 0)
        showError(TerminalFailedText(targets.folder, error));
}

void CleanupCommands::runAction(std::size_t index, EntryId entry)
{
    const CleanupTargets targets = CleanupTargetsOf(m_document, entry);
    if (m_busy || !targets.onThisMachine || index >= m_actions.size())
        return;
    const UserAction action = m_actions[index];
    const std::optional<std::vector<std::string>> arguments =
        ActionArguments(action.command, targets.path, std::string(m_document.tree().name(entry)), targets.folder);
    if (!arguments) {
        showError(ActionInvalidText(action.name));
        return;
    }
    begin([name = action.name] { return RunningActionText(name); });
    startJob<CommandOutcome>(
        [this, arguments = *arguments, folder = targets.folder] { return RunCommand(arguments, folder, m_stop); },
        [this, action, refreshFolder = targets.refreshFolder](CommandOutcome outcome) {
            ShowActionOutput(m_owner, action.name, outcome);
            if (m_document.tree().contains(refreshFolder))
                rescan(refreshFolder);
            else
                end();
        });
}

} // namespace tallyvane
