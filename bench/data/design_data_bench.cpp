// Loading the design data: what a player waits for at every start and after every full reload.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <sstream>

#include "data/level_data.h"
#include "data/loader.h"
#include "data/static_database.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

const std::string& packedDocument() {
    // Read on first use and kept for the life of the process. The load and build benchmarks take
    // the reference before their timed loops, so reading the resource is not part of their
    // figures.
    static const std::string text = *platform().resources().readText("Data/data");
    return text;
}

// Empty items and commas stay where they were: "a,,b" with the suffix "_c1" gives "a_c1,,b_c1",
// and an empty list comes back empty, so a row that refers to nothing still refers to nothing.
std::string suffixList(const std::string& list, const std::string& suffix) {
    if (list.empty()) return list;
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) item += suffix;
        out += item;
        if (comma == std::string::npos) break;
        out += ',';
        start = comma + 1;
    }
    return out;
}

// The packed document with every row of the large tables repeated `copies` times under new ids,
// each copy linked within itself, so the copies load and derive exactly like the original.
std::string syntheticDocument(int copies) {
    pugi::xml_document doc;
    doc.load_string(packedDocument().c_str());
    const pugi::xml_node root = doc.document_element();
    // Beside each table stand the attributes that hold ids of other rows. They take the same
    // suffix as the row's own id, so in the first copy a goal whose level is "level2" points to
    // "level2_c1".
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {"building", {}},           {"level", {"rewards"}},
        {"goal", {"level"}},        {"research", {"buildings", "prev"}},
        {"upgrade", {"buildings"}}, {"store", {}},
        {"tutorial", {}},           {"station_cost", {}},
    };
    for (const auto& [name, refs] : tables) {
        const std::string_view table = name;  // a structured binding cannot be captured before clang 16
        pugi::xml_node container =
            root.find_node([&](const pugi::xml_node& n) { return std::string_view(n.name()) == table; });
        // The rows are gathered before anything is appended, because the copies land in the same
        // container: a walk over its live children would meet the new rows and copy them again.
        std::vector<pugi::xml_node> rows;
        for (pugi::xml_node row : container.children())
            if (row.type() == pugi::node_element) rows.push_back(row);
        // The original rows count as the first copy, so 10 adds nine more, with the suffixes "_c1"
        // to "_c9".
        for (int k = 1; k < copies; ++k) {
            const std::string suffix = "_c" + std::to_string(k);
            for (const pugi::xml_node& row : rows) {
                pugi::xml_node copy = container.append_copy(row);
                copy.attribute("id").set_value((std::string(row.attribute("id").value()) + suffix).c_str());
                // A row without one of these attributes stays without it, since pugixml's
                // set_value does nothing on a null attribute.
                for (const char* ref : refs)
                    copy.attribute(ref).set_value(suffixList(copy.attribute(ref).value(), suffix).c_str());
            }
        }
    }
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

std::shared_ptr<const BuildingsDB> catalogue() {
    // Init runs once per process, on the first call; later calls only copy the shared pointer, so
    // every build is given the same read-only catalogue.
    static const std::shared_ptr<const BuildingsDB> db = [] {
        auto d = std::make_shared<BuildingsDB>();
        d->Init();
        return d;
    }();
    return db;
}

void runLoad(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // A new loader for each pass, so no pass starts with the data of the one before; its
        // construction and destruction count in the time.
        GLoader loader;
        loader.load(text);
        benchmark::DoNotOptimize(loader.data());
    }
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}

void runBuild(benchmark::State& state, const std::string& text) {
    // Keeps whatever the build logs off the console, so the figure is the build alone.
    LogCapture quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StaticDatabase::build(text, false, catalogue()));
        // Emptied after each pass, so captured lines do not pile up over the run.
        quiet.clear();
    }
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}

void BM_LoadPacked(benchmark::State& state) {
    runLoad(state, packedDocument());
}
void BM_BuildPacked(benchmark::State& state) {
    runBuild(state, packedDocument());
}
void BM_LoadSynthetic10x(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the enlarged text is then made only once, outside the timed loop.
    static const std::string text = syntheticDocument(10);
    runLoad(state, text);
}
void BM_BuildSynthetic10x(benchmark::State& state) {
    static const std::string text = syntheticDocument(10);
    runBuild(state, text);
}

void BM_LevelFromMap(benchmark::State& state) {
    // Built and published once before the loop, so the figure holds only the making of the level.
    DesignData::publish(StaticDatabase::build(packedDocument(), false, catalogue()));
    for (auto _ : state) benchmark::DoNotOptimize(LevelData::fromMap("level2"));
}

BENCHMARK(BM_LoadPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSynthetic10x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSynthetic10x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFromMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
