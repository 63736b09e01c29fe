// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/AnalysisThread.h"
#include "analysis/EntryDocument.h"
#include "analysis/ScanOptions.h"
#include "commands/UserActions.h"
#include "platform/TrashCan.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QWidget;

namespace tallyvane {

class Desktop;
class FileSystem;
class MessageBoxes;

// What the clean-up commands ask of the world outside the program.
struct CleanupServices {
    FileSystem& fileSystem; // the refreshing scans
    Desktop& desktop;       // the terminal
    MessageBoxes& messages;
    std::string homeTrash;  // $XDG_DATA_HOME/Trash
};

// The pop-up menu's clean-up commands: to the trash and back, permanent deletes, refreshing a
// folder, a terminal, the user's own actions. One runs at a time, its work on a thread of its
// own, its progress told through progressText a few times a second; cancel() stops it between
// two entries. When the work is done the document is made true again in place, on the UI
// thread: what is gone leaves the tree, a folder that changed is scanned again and its subtree
// replaced, and a failure that left part of a folder behind rescans what is left.
class CleanupCommands final : public QObject {
    Q_OBJECT

public:
    static constexpr int ProgressInterval = 100; // milliseconds

    // owner: the window that owns the boxes and the output windows.
    CleanupCommands(EntryDocument& document, CleanupServices services, QWidget* owner);
    // Stops the work going on and waits for it; the tree is left as it is.
    ~CleanupCommands() override;

    // What a refresh leaves out or counts once.
    void setScanOptions(ScanOptions options) { m_scanOptions = std::move(options); }
    void setActions(std::vector<UserAction> actions) { m_actions = std::move(actions); }
    const std::vector<UserAction>& actions() const { return m_actions; }

    bool isBusy() const { return m_busy; }
    bool canUndoTrash() const { return !m_trashed.empty(); }

    void moveToTrash(EntryId entry);
    // Puts the item trashed last back where it was, and its folder's subtree is scanned again.
    void undoTrash();
    // After the user confirms a box naming the entry, its counts and size.
    void deletePermanently(EntryId entry);
    // Scans the folder again (a file: its folder) with the scan options in force.
    void refresh(EntryId entry);
    void openTerminal(EntryId entry);
    // Runs the user's action number index on the entry, shows what it wrote and how it ended,
    // then refreshes the entry.
    void runAction(std::size_t index, EntryId entry);
    void cancel();

signals:
    void busyChanged(bool busy);
    void progressText(const QString& text);

private:
    // Marks the work begun; progress tells the status line, asked a few times a second.
    void begin(std::function<QString()> progress);
    void end();
    // Runs work on the worker thread and hands its result to done on the UI thread.
    template <typename Result>
    void startJob(std::function<Result()> work, std::function<void(Result)> done);
    // Scans folder again and replaces its subtree, within a piece of work already begun.
    void rescan(EntryId folder);
    void rescanned(EntryId folder, const std::string& path, RunResult result);
    // After a delete that did not finish: what is gone leaves the tree, what is left is rescanned.
    void showWhatIsLeft(EntryId entry, const std::string& path);
    void showError(const QString& text);

    EntryDocument& m_document;
    CleanupServices m_services;
    QWidget* m_owner;
    TrashCan m_trash;
    ScanOptions m_scanOptions;
    std::vector<UserAction> m_actions;
    std::vector<TrashedItem> m_trashed; // the last one trashed last
    AnalysisThread m_scan;
    std::thread m_worker;
    std::atomic_bool m_stop{false};
    std::function<void()> m_stopWork; // stops what the worker does, from the UI thread
    std::function<QString()> m_progress;
    QTimer m_progressTimer;
    bool m_busy = false;
};

} // namespace tallyvane
