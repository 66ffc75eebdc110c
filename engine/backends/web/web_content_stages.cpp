// The page's content stages, mirrored into engine::ContentStages.
#include "engine/backends/web/web_content_stages.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_stages.h"

namespace engine {
namespace {

// "STAGE\tFILE\n" for every file of every stage, or "" without a staged page (the node runner).
EM_JS(char*, engineStagesList, (), {
    var site = typeof tessarySite !== "undefined" ? tessarySite : null;
    var text = "";
    if (site && site.stages)
        site.stages.forEach(function (stage) {
            stage.files.forEach(function (entry) { text += stage.name + "\t" + entry[0] + "\n"; });
        });
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// "STAGE\tPROGRESS\n" for each stage with progress, then "arrived\tSTAGE\n" for each arrival
// since the last call, and "all\t1\n" once every stage is in.
EM_JS(char*, engineStagesTake, (), {
    var state = Module.tessaryStages;
    var text = "";
    if (state) {
        for (var name in state.progress) text += name + "\t" + state.progress[name] + "\n";
        state.arrived.splice(0).forEach(function (name) { text += "arrived\t" + name + "\n"; });
        if (state.all) text += "all\t1\n";
    }
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

std::string take(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Each "KEY\tVALUE\n" line of the page's text; a line without its tab or its newline is
// not taken. (No streams: the web build links no iostreams.)
template <typename Take>
void forEachLine(const std::string& text, Take take) {
    std::string_view rest = text;
    for (;;) {
        const size_t tab = rest.find('\t');
        if (tab == std::string_view::npos) return;
        const size_t end = rest.find('\n', tab + 1);
        if (end == std::string_view::npos) return;
        take(std::string(rest.substr(0, tab)), std::string(rest.substr(tab + 1, end - tab - 1)));
        rest.remove_prefix(end + 1);
    }
}

}  // namespace

void expectStagesOfPage() {
    std::vector<std::pair<std::string, std::vector<std::string>>> stages;
    forEachLine(take(engineStagesList()), [&](const std::string& stage, const std::string& file) {
        if (stages.empty() || stages.back().first != stage) stages.push_back({stage, {}});
        stages.back().second.push_back(file);
    });
    for (auto& [name, files] : stages) ContentStages::instance().expect(name, files);
}

bool takeStageArrivals() {
    bool all = false;
    forEachLine(take(engineStagesTake()), [&](const std::string& key, const std::string& value) {
        if (key == "arrived") ContentStages::instance().arrive(value);
        else if (key == "all") all = true;
        else ContentStages::instance().setProgress(key, std::atof(value.c_str()));
    });
    return all;
}

}  // namespace engine
