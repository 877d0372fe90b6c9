// The frame in which a design-data download completes: the trial load of the body and, when it
// loads, its store in the settings file for the next start. It runs on the main thread, so its
// time is a frame the player sees held; measured for the packed document and for one at the size
// cap.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <sstream>

#include "app/remote_content.h"
#include "data/static_database.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

const std::string& packedDocument() {
    static const std::string text = *platform().resources().readText("Data/data");
    return text;
}

// Every item of a comma-separated list of ids with the suffix added.
std::string suffixList(const std::string& list, const std::string& suffix) {
    std::string out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        if (!out.empty()) out += ',';
        if (!item.empty()) item += suffix;
        out += item;
    }
    return out;
}

// The packed document with the rows of its large tables repeated under new ids (each copy linked
// within itself, so every copy loads like the original) until it is just under maxBytes.
std::string documentNear(size_t maxBytes) {
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {"building", {}},           {"level", {"rewards"}},
        {"goal", {"level"}},        {"research", {"buildings", "prev"}},
        {"upgrade", {"buildings"}}, {"store", {}},
        {"tutorial", {}},           {"station_cost", {}},
    };
    pugi::xml_document doc;
    // With its comments: the version marker is one.
    doc.load_string(packedDocument().c_str(), pugi::parse_default | pugi::parse_comments);
    const pugi::xml_node root = doc.document_element();
    std::vector<std::pair<pugi::xml_node, std::vector<pugi::xml_node>>> originals;
    for (const auto& [name, refs] : tables) {
        const std::string_view table = name;
        pugi::xml_node container =
            root.find_node([&](const pugi::xml_node& n) { return std::string_view(n.name()) == table; });
        std::vector<pugi::xml_node> rows;
        for (pugi::xml_node row : container.children())
            if (row.type() == pugi::node_element) rows.push_back(row);
        originals.emplace_back(container, rows);
    }
    auto text = [&] {
        std::ostringstream out;
        doc.save(out);
        return out.str();
    };
    std::string last = text();
    for (int k = 1;; ++k) {
        const std::string suffix = "_c" + std::to_string(k);
        size_t t = 0;
        for (const auto& [name, refs] : tables) {
            auto& [container, rows] = originals[t++];
            for (const pugi::xml_node& row : rows) {
                pugi::xml_node copy = container.append_copy(row);
                copy.attribute("id").set_value((std::string(row.attribute("id").value()) + suffix).c_str());
                for (const char* ref : refs)
                    copy.attribute(ref).set_value(suffixList(copy.attribute(ref).value(), suffix).c_str());
            }
        }
        std::string next = text();
        if (next.size() > maxBytes) return last;
        last = std::move(next);
    }
}

// A settings file in a scratch folder, as the game writes it; the database initialised as at
// any time after the splash.
class Setup {
  public:
    Setup() : dir_(makeTempFolder("varnholt-bench-")) {
        platform().app().version = "1.0.0";
        platform().setSettings(std::make_shared<SettingsStore>(dir_ / "settings.json", realFileOps()));
        StaticDatabase::init();
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

  private:
    std::filesystem::path dir_;
};

void runStore(benchmark::State& state, const std::string& body) {
    static Setup setup;
    LogCapture quiet;
    for (auto _ : state) {
        const auto result = RemoteContent::storeRemoteData(body);
        if (result.outcome != StaticDatabase::ReplaceOutcome::Stored)
            state.SkipWithError(("not stored: " + result.error).c_str());
        quiet.clear();
    }
    state.counters["KB"] = static_cast<double>(body.size()) / 1024.0;
}

void BM_CompletionFramePacked(benchmark::State& state) {
    runStore(state, packedDocument());
}
void BM_CompletionFrameAtCap(benchmark::State& state) {
    static const std::string body = documentNear(StaticDatabase::kMaxDocumentBytes);
    runStore(state, body);
}

BENCHMARK(BM_CompletionFramePacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionFrameAtCap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
