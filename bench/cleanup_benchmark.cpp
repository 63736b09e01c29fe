// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping the tree true in place costs on a large tree: an entry removed, and a folder's
// subtree replaced by a new scan of it, each followed by the report page's views (grid, chart,
// summary, treemap) until they have handled the change. Each change prints two times: the
// change with the views' answers to its announcements, then the events it left them (the paint). Nothing on the disk is touched: the
// scan reads the folder, the changes are made to the document alone.
// Usage: QT_QPA_PLATFORM=offscreen cleanup_benchmark FOLDER
#include "analysis/AnalysisRun.h"
#include "analysis/CleanupTargets.h"
#include "analysis/EntryDocument.h"
#include "app/ReportPage.h"
#include "desktop/SystemIcons.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixVolumeQueries.h"
#include "views/ResultGrid.h"
#include "views/TImageListEx.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tallyvane;

namespace {

RunResult scan(FileSystem& fileSystem, const std::string& path)
{
    AnalysisRun run(fileSystem);
    RunRequest request;
    request.path = path;
    return run.run(request);
}

// The folder whose subtree holds the number of entries nearest to wanted.
EntryId folderNear(const EntryTree& tree, std::uint64_t wanted)
{
    EntryId best = NoEntry;
    std::uint64_t bestDistance = UINT64_MAX;
    for (EntryId e = tree.FirstChildEntry(tree.FirstEntry()); e != NoEntry; e = tree.NextEntry(e)) {
        if (!tree.isFolder(e))
            continue;
        const SubtreeTotals totals = TotalsOf(tree, e);
        const std::uint64_t count = totals.files + totals.folders;
        const std::uint64_t distance = count > wanted ? count - wanted : wanted - count;
        if (distance < bestDistance) {
            best = e;
            bestDistance = distance;
        }
    }
    return best;
}

// The time a change takes on the UI thread: the document and the views it announces the change
// to, and then the events it left the views to handle (the paint).
struct ChangeTime {
    double change = 0;
    double events = 0;
};

ChangeTime millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 changed = timer.nsecsElapsed();
    QApplication::processEvents();
    return {static_cast<double>(changed) / 1e6, static_cast<double>(timer.nsecsElapsed() - changed) / 1e6};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: cleanup_benchmark FOLDER\n");
        return 2;
    }
    PosixFileSystem fileSystem;
    PosixVolumeQueries volumes;
    TImageListEx icons(SystemIcons());
    EntryDocument document;
    ReportPage page(document, &icons, volumes);
    page.resize(848, 560);
    page.show();

    RunResult result = scan(fileSystem, argv[1]);
    document.replaceTree(*result.tree, SortKey::Size, SortDirection::Descending, std::nullopt);
    const EntryTree& tree = document.tree();
    ResultGrid& grid = page.grid();
    grid.ExpandEntry(document.root());
    grid.showEntry(document.root());
    page.showVolume(argv[1]);
    page.showChartOf(tree, document.root());
    QApplication::processEvents();
    std::printf("entries                          %zu\n", tree.EntryCount());

    for (const std::uint64_t size : {1ull, 1000ull, 100000ull}) {
        const EntryId folder = folderNear(tree, size);
        const SubtreeTotals totals = TotalsOf(tree, folder);
        grid.RevealEntry(folder);
        grid.showEntry(folder);
        const std::string path = CleanupTargetsOf(document, folder).path;

        QElapsedTimer scanTime;
        scanTime.start();
        RunResult again = scan(fileSystem, path);
        const double scanned = static_cast<double>(scanTime.nsecsElapsed()) / 1e6;
        const ChangeTime replaced = millisecondsOf([&] { document.replaceSubtree(folder, *again.tree); });
        const ChangeTime removed = millisecondsOf([&] { document.removeEntry(folder); });
        std::printf("subtree of %7llu entries: scan %7.1f ms, replace %5.1f + %5.1f ms, remove %5.1f + %5.1f ms\n",
                    static_cast<unsigned long long>(totals.files + totals.folders), scanned, replaced.change,
                    replaced.events, removed.change, removed.events);
    }
    return 0;
}
