// One list fill as a whole process, and what it costs in memory:
//   list_fill_once prepare      loads bench_my with 200,000 item types (once, before timing)
//   list_fill_once fill [N]     starts offscreen, fills a list with them N times (1) through the progress
//                               window, empties it and quits
// The process is timed from outside, e.g. against the stock client reading the same statement:
//   mariadb --batch --quick -h127.0.0.1 -upw9z -ppw9z bench_my -e "<statement>" >/dev/null
// fill prints to stderr each fill's time and the UI thread's CPU, then the resident memory figures:
// before the first fill, the peak during it, after it, after the last, and after the list was emptied,
// with the text bytes of the cells the list holds. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "ItemTypeList.h"
#include "core/ProcessMemory.h"
#include "db/DatabaseSession.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"
#include "ui/Workers.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

using namespace orvane;

namespace {

// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atof(line.c_str() + length + 1) / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "prepare") {
        bench::prepareBenchDatabase("large_itemtype.sql");
        return 0;
    }
    if (mode != "fill") {
        std::fprintf(stderr, "usage: list_fill_once prepare | fill [N]\n");
        return 2;
    }
    keepMemoryReturnable(); // as the program does
    const int fills = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    initDatabaseLibrary();
    QApplication app(argc, argv);
    auto session = std::make_shared<DatabaseSession>();
    WorkerPool workers;
    auto shown = bench::itemTypeList();
    ListView& list = *shown;

    const double before = statusMb("VmRSS");
    double afterFirst = 0, peakFirst = 0;
    for (int f = 1; f <= fills; ++f) {
        const ProgressLoad load = bench::itemTypeLoad(session);
        QElapsedTimer clock;
        clock.start();
        const double cpu = bench::threadCpuMs();
        const LoadResult r = runProgressLoad(&list, workers, &list, load);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::fprintf(stderr, "fill %d: %d rows, %.1f ms, UI thread CPU %.1f ms\n", f, list.rowCount(), ms,
                     bench::threadCpuMs() - cpu);
        if (!r.statementOk || list.rowCount() != 200000) return 1;
        if (f == 1) {
            afterFirst = statusMb("VmRSS");
            peakFirst = statusMb("VmHWM");
        }
    }
    std::size_t text = 0;
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < list.columnCount(); ++c) text += list.cell(r, c).size();
    const double afterLast = statusMb("VmRSS");
    const double anonFull = statusMb("RssAnon");
    list.clear();
    const double emptied = statusMb("VmRSS");
    // What the list holds is the memory emptying it gives back (program memory only: the pages of the
    // libraries a first fill touches stay mapped either way).
    const double held = anonFull - statusMb("RssAnon");
    const double textMb = static_cast<double>(text) / (1024.0 * 1024.0);
    std::fprintf(stderr,
                 "resident MB: before %.1f, peak in the first fill %.1f, after it %.1f, after fill %d %.1f, "
                 "emptied %.1f\n",
                 before, peakFirst, afterFirst, fills, afterLast, emptied);
    std::fprintf(stderr, "cell text %.1f MB, the list holds %.1f MB: %.2fx the text\n", textMb, held, held / textMb);
    std::fprintf(stderr,
                 "the first fill's peak growth %.2fx its growth after; after %d fills %.2fx after one; "
                 "emptied %.2fx before the first\n",
                 (peakFirst - before) / (afterFirst - before), fills, afterLast / afterFirst, emptied / before);
    workers.shutdown(std::chrono::milliseconds(2000));
    return 0;
}
