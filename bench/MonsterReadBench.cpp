// The monster panel's Read over 50,000 monster types, offscreen, from the click until the list holds
// every row (progress window, worker, batches and list included), against the session fetch of the
// same rows: one select, every row's 18 columns read by name. Needs the throwaway server
// (scripts/testdb start).

#include "BenchDatabase.h"
#include "TestSupport.h"
#include "gamedata/MonsterPanel.h"
#include "gamedata/MonsterTypes.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/MainWindow.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvane;

namespace {

constexpr int kRows = 50000;
const char* const kBenchDatabase = "bench_my";

// Nothing should be said during a Read; anything that is makes the run an error.
class CountingPrompter : public Prompter {
public:
    int messages = 0;
    void message(const std::string&, const std::string&, MessageIcon) override { ++messages; }
    bool askYesNo(const std::string&, const std::string&) override { return ++messages, false; }
    std::optional<std::filesystem::path> openFile(const std::string&, const QString&,
                                                  const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> saveFile(const std::string&, const QString&, const QString&,
                                                  const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> browseFolder(const std::string&) override { return std::nullopt; }
};

void PanelRead(benchmark::State& state) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    test::TempDir dir;
    AppState app(dir.path());
    CountingPrompter prompter;
    auto window = std::make_unique<MainWindow>(app, &prompter);
    window->show();
    while (!window->settingsLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->settingField(SettingKey::MsgSQLDB)->setText(kBenchDatabase);
    window->connectButton()->click();
    window->showNavigationItem(2);
    auto* panel = window->findChild<MonsterPanel*>("MonsterPanel");
    auto* read = window->findChild<QPushButton*>("MonsterReadButton");
    if (!panel || !read || prompter.messages) {
        state.SkipWithError("no connected monster panel");
        return;
    }
    for (auto _ : state) {
        read->click(); // returns when the progress window is gone
        if (panel->list()->rowCount() != kRows || prompter.messages) state.SkipWithError("the list is not full");
    }
    state.counters["rows"] = panel->list()->rowCount();
}

void SessionFetch(benchmark::State& state) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    DatabaseSession session;
    const auto settings = bench::benchSettings();
    const EditorTable& table = monsterTypeTable();
    for (auto _ : state) {
        auto c = session.openConnection(settings, table.load.host, table.load.database);
        if (!DatabaseSession::execute(c, table.select)) state.SkipWithError("select failed");
        auto r = session.storeResult(c);
        const uint64_t n = DatabaseSession::rowCount(r);
        int64_t sum = 0;
        std::string text;
        for (uint64_t i = 0; i < n; ++i) {
            for (const auto& column : table.columns) {
                if (column.source.kind == CellKind::Text) {
                    DatabaseSession::readField(r, column.source.column, text);
                    sum += static_cast<int64_t>(text.size());
                } else {
                    int64_t v = 0;
                    DatabaseSession::readField(r, column.source.column, v);
                    sum += v;
                }
            }
            DatabaseSession::nextRow(r);
        }
        session.freeResult(r);
        benchmark::DoNotOptimize(sum);
        if (n != kRows) state.SkipWithError("not every row");
        state.counters["rows"] = static_cast<double>(n);
    }
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PanelRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    initDatabaseLibrary();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
