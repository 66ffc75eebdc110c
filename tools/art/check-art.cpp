// check-art: reads back what make-art wrote, with the engine's own plist reader, and checks
// that every frame the game asks for is there, has its size and lies inside its texture, and
// that the promotion loops decode and run on from their last frame into their first.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/content/plist.h"

namespace {

// Checks the art on disk against names, sizes and budgets listed in main. Each check reports
// through one function that prints and raises this shared counter, and mostly carries on, so one
// run shows many problems at once. Atlases are checked for structure, bounds and expected frames;
// the promotion loops go through the same check first and are then decoded to compare neighbouring
// frames. Single pictures, particle descriptions and total sizes follow, and the counter decides
// the exit code.
int problems = 0;

// Returns nothing, which lets the void checks below write "return problem(...)" to report and
// leave in one statement.
void problem(const std::string& what) {
    std::fprintf(stderr, "check-art: %s\n", what.c_str());
    ++problems;
}

// A file that cannot be opened gives an empty string rather than a report of its own; what follows
// is up to the caller's parse.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads only the picture's header, not its pixels. Despite the name it serves JPEG textures too,
// since stb works out the format from the content.
bool pngSize(const std::string& path, int& w, int& h) {
    int comp;
    return stbi_info(path.c_str(), &w, &h, &comp) != 0;
}

// Collects the runs of digits and minus signs, so {{0,112},{110,110}} gives 0, 112, 110, 110. The
// result is always true; callers judge the text by how many numbers came out. It suits whole
// numbers only, as a decimal point would split one value in two.
bool numbers(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::string digits;
    // The added comma ends a number that stands last in the text, which would otherwise stay in
    // digits and be lost.
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') {
            digits += c;
        } else if (!digits.empty()) {
            out.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    return true;
}

// Frame name -> {w, h} the game expects; 0 means any size.
void checkAtlas(const std::string& plist, const std::map<std::string, std::pair<int, int>>& expected) {
    const engine::PlistParse parsed = engine::parsePlist(readAll(plist));
    if (!parsed.value) return problem(plist + ": " + parsed.error);
    const engine::PlistValue& root = *parsed.value;
    const engine::PlistValue* meta = root.find("metadata");
    const engine::PlistValue* frames = root.find("frames");
    if (!meta || !frames || !frames->isDict()) return problem(plist + ": no frames or metadata");
    // A wrong format is reported without leaving, so the frames are still checked and their
    // problems show in the same run.
    if (meta->find("format") == nullptr || meta->find("format")->asNumber().value_or(0) != 2) problem(plist + ": not format 2");
    const std::string texture = std::filesystem::path(plist).parent_path().string() + "/" + meta->find("textureFileName")->asString().value_or("");
    int tw, th;
    if (!pngSize(texture, tw, th)) return problem(plist + ": texture " + texture + " unreadable");
    for (const auto& [name, f] : frames->entries) {
        std::vector<int> r, s;
        numbers(f.find("frame")->asString().value_or(""), r);
        numbers(f.find("sourceSize")->asString().value_or(""), s);
        if (r.size() != 4 || s.size() != 2) {
            problem(plist + ": " + name + ": bad frame or sourceSize");
            continue;
        }
        // The far edges may equal the texture's size, because x + width is one past the last
        // pixel: a frame at 402 of width 110 just fits a 512-wide texture.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > tw || r[1] + r[3] > th)
            problem(plist + ": " + name + " outside the " + std::to_string(tw) + " x " + std::to_string(th) + " texture");
        // The two sizes agree only when nothing was trimmed off the frame, which is how the atlas
        // writer stores them.
        if (s[0] != r[2] || s[1] != r[3]) problem(plist + ": " + name + ": source size differs from the frame");
        // A value that does not read as a boolean counts as rotated, so it is reported rather than
        // passed over.
        if (f.find("rotated")->asBool().value_or(true)) problem(plist + ": " + name + " rotated");
    }
    for (const auto& [name, size] : expected) {
        const engine::PlistValue* f = frames->find(name);
        if (!f) {
            problem(plist + ": missing " + name);
            continue;
        }
        std::vector<int> r;
        numbers(f->find("frame")->asString().value_or(""), r);
        // A first size of 0 skips the comparison, so such a frame only has to exist and pass the
        // checks above.
        if (size.first && (r.size() != 4 || r[2] != size.first || r[3] != size.second))
            problem(plist + ": " + name + " is not " + std::to_string(size.first) + " x " + std::to_string(size.second));
    }
    std::printf("%-30s %3zu frames, %d x %d, all inside\n", plist.c_str(), frames->entries.size(), tw, th);
}

// A promotion loop: frames `name_000.png` on with no number missing (the game looks up
// 0..120 and skips the missing ones, so a hole would end the loop early), 110 x 110, in an
// opaque JPEG of a power-of-two width. The step from the last frame back to the first must be
// like the steps between frames, and no step may be nil, so the loop neither jumps nor stalls.
void checkPromotion(const std::string& name) {
    const std::string plist = "res/images/" + name + ".plist", jpg = "res/images/" + name + ".jpg";
    checkAtlas(plist, {});
    const engine::PlistParse parsed = engine::parsePlist(readAll(plist));
    // Leaves without a message because checkAtlas, called just before on the same plist, has
    // already reported each of these cases.
    if (!parsed.value || !parsed.value->find("frames") || !parsed.value->find("metadata")) return;
    const engine::PlistValue& meta = *parsed.value->find("metadata");
    if (!meta.find("textureFileName") || meta.find("textureFileName")->asString().value_or("") != name + ".jpg")
        problem(plist + ": textureFileName is not " + name + ".jpg");
    int w, h, comp;
    // Asks for three channels whatever the file holds, so the pixel index in step can count on
    // three bytes a pixel.
    uint8_t* pixels = stbi_load(jpg.c_str(), &w, &h, &comp, 3);
    if (!pixels) return problem(jpg + " does not decode");
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 600 & 599 is
    // 592. The multiple of four matches the rounding the atlas writer applies to heights.
    if ((w & (w - 1)) != 0 || h % 4 != 0) problem(jpg + " is " + std::to_string(w) + " x " + std::to_string(h) + ": width not a power of two or height not a multiple of 4");
    std::vector<std::vector<int>> rects;
    const engine::PlistValue& frames = *parsed.value->find("frames");
    for (int i = 0;; ++i) {
        char frameName[96];
        std::snprintf(frameName, sizeof frameName, "%s_%03d.png", name.c_str(), i);
        const engine::PlistValue* f = frames.find(frameName);
        if (!f) break;
        std::vector<int> r;
        numbers(f->find("frame") ? f->find("frame")->asString().value_or("") : "", r);
        // Only rectangles of the right size whose far edges lie within the decoded picture are
        // kept, because step reads the pixels at those positions without a test of its own.
        if (r.size() != 4 || r[2] != 110 || r[3] != 110) problem(plist + ": " + frameName + " is not 110 x 110");
        else if (r[0] + r[2] <= w && r[1] + r[3] <= h) rects.push_back(r);
    }
    // With 23 entries and number 007 missing, the loop above stops after seven rectangles, and 7
    // against 23 shows the hole. A frame left out for its size or place makes the counts differ
    // too.
    if (rects.size() != frames.entries.size())
        problem(plist + ": " + std::to_string(frames.entries.size()) + " frames, but only " + std::to_string(rects.size()) + " numbered on from 000");
    if (rects.size() < 16 || rects.size() > 30) problem(plist + ": " + std::to_string(rects.size()) + " frames, not 16..30");
    // Mean difference of two frames, 0..255 a channel.
    auto step = [&](const std::vector<int>& a, const std::vector<int>& b) {
        long sum = 0;
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 110; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(pixels[(static_cast<size_t>(a[1] + y) * static_cast<size_t>(w) + static_cast<size_t>(a[0] + x)) * 3 + static_cast<size_t>(c)] -
                                    pixels[(static_cast<size_t>(b[1] + y) * static_cast<size_t>(w) + static_cast<size_t>(b[0] + x)) * 3 + static_cast<size_t>(c)]);
        // Divides by the 36300 values compared, so a change of one level in every channel gives
        // 1.0. The largest possible sum, 9256500, fits a long.
        return static_cast<double>(sum) / (110.0 * 110.0 * 3.0);
    };
    if (rects.size() >= 2) {
        double least = 1e9, most = 0;
        for (size_t i = 0; i + 1 < rects.size(); ++i) {
            const double d = step(rects[i], rects[i + 1]);
            least = std::min(least, d);
            most = std::max(most, d);
        }
        const double seam = step(rects.back(), rects.front());
        // A mean of 0.05 is a total difference of 1815 levels over the frame; a step below that is
        // taken as no motion.
        if (least < 0.05 || seam < 0.05) problem(plist + ": two frames in a row are the same");
        // The step back to the start is held against the largest ordinary step: if that is 4.0,
        // the seam may reach 6.0.
        if (seam > most * 1.5) problem(plist + ": the loop jumps from its last frame to its first");
        std::printf("%-30s loop steps %.2f..%.2f, last to first %.2f\n", plist.c_str(), least, most, seam);
    }
    stbi_image_free(pixels);
}

void checkPicture(const std::string& path, int w, int h) {
    int pw, ph;
    if (!pngSize(path, pw, ph)) return problem(path + " unreadable");
    if (pw != w || ph != h) problem(path + " is " + std::to_string(pw) + " x " + std::to_string(ph));
}

void checkParticle(const std::string& path) {
    const engine::PlistParse parsed = engine::parsePlist(readAll(path));
    if (!parsed.value) return problem(path + ": " + parsed.error);
    for (const char* key : {"emitterType", "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "angle", "angleVariance", "speed",
                            "speedVariance", "gravityx", "gravityy", "radialAcceleration", "tangentialAcceleration", "sourcePositionVariancex",
                            "sourcePositionVariancey", "startColorRed", "startColorAlpha", "finishColorRed", "finishColorAlpha", "startParticleSize",
                            "finishParticleSize", "blendFuncSource", "blendFuncDestination", "textureFileName"})
        if (!parsed.value->find(key)) problem(path + ": no " + key);
    // The texture is looked for in the fixed particle folder, not beside the path passed in, so
    // descriptions elsewhere would need this changed.
    const std::string texture = "res/particle/" + parsed.value->find("textureFileName")->asString().value_or("");
    int w, h;
    if (!pngSize(texture, w, h)) problem(path + ": texture " + texture + " missing");
}

}  // namespace

int main() {
    std::map<std::string, std::pair<int, int>> cube, main, crack;
    for (int c : {0, 1, 2, 3, 4, 5, 8, 9})
        for (int w = 1; w <= 4; ++w) cube["cube_" + std::to_string(w) + "_" + std::to_string(c) + ".png"] = {w * 114, 114};
    for (int w = 1; w <= 4; ++w) main["next_" + std::to_string(w) + ".png"] = {w * 114, 114};
    for (const char* n : {"promp_tarrow.png", "btn_head_voice.png", "btn_head_voice_wo.png", "btn_head_bgm.png", "btn_head_bgm_wo.png", "btn_head_pause.png",
                          "btn_head_play.png", "btn_back.png", "btn_tips.png", "bat.png"})
        main[n] = {0, 0};
    for (int w = 1; w <= 4; ++w)
        for (int v = 1; v <= 2; ++v)
            for (int n = 5; n <= 20; ++n) {
                char name[64];
                std::snprintf(name, sizeof name, "crack0%d_%d_%05d.png", w, v, n);
                // The rounding has to agree with the size crackFrame draws: one to four cells give
                // 55, 109, 164 and 219 pixels across, and all are 55 high.
                crack[name] = {static_cast<int>(std::lround(w * 114 * 0.48)), static_cast<int>(std::lround(114 * 0.48))};
            }
    checkAtlas("res/csb/cube.plist", cube);
    checkAtlas("res/csb/main.plist", main);
    checkAtlas("res/csb/crack.plist", crack);
    // For the effect atlases only some of the frames are named here; the rest still get the bounds
    // check but may be renamed unnoticed.
    checkAtlas("res/image/effect_color0.plist", {{"effect_flash.png", {660, 90}}});
    checkAtlas("res/image/effect_color1.plist", {{"effect_star.png", {0, 0}}, {"effect_spark.png", {0, 0}}});
    checkAtlas("res/image/gray0.plist", {{"gray_dot.png", {0, 0}}});
    checkAtlas("res/image/gray1.plist", {});
    checkAtlas("res/csb/popup.plist", {{"popup_panel.png", {600, 700}}, {"btn_wide_green.png", {300, 110}}, {"btn_wide_blue.png", {300, 110}}, {"btn_close.png", {96, 96}}});
    checkAtlas("res/csb/res.plist", {{"star_on.png", {96, 96}}, {"star_off.png", {96, 96}}, {"combo_bg.png", {520, 140}}, {"new_best.png", {520, 140}}});
    checkPicture("res/csb/BG9/col_0.png", 100, 821);
    checkPicture("res/csb/finger.png", 120, 160);
    checkPicture("res/csb/bg.png", 720, 1560);
    checkPicture("res/csb/board.png", 680, 845);
    checkPicture("res/particle/spark.png", 32, 32);
    for (const char* n : {"1", "2", "3", "4", "5", "6", "9"}) checkParticle(std::string("res/particle/p_cube_") + n + ".plist");
    uintmax_t promotions = 0;
    for (const char* n : {"aniad_fenmoor99", "aniad_corvalin_108", "aniad_fenmoor99_cat", "aniad_ostrel_108"}) {
        checkPromotion(n);
        std::error_code error;
        // The overload with an error code keeps a missing file from throwing; it then adds nothing
        // to the sum.
        const uintmax_t size = std::filesystem::file_size(std::string("res/images/") + n + ".jpg", error);
        if (!error) promotions += size;
    }
    std::printf("promotion textures: %.0f KB\n", static_cast<double>(promotions) / 1024.0);
    if (promotions > 400u * 1024) problem("promotion textures over 400 KB");

    // Everything the generator owns, against the size budget.
    uintmax_t total = 0;
    // The two similar names are separate folders, so neither is counted twice. Everything with
    // these three extensions counts, whether or not the generator wrote it.
    for (const char* dir : {"res/csb", "res/image", "res/images", "res/particle"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file() && (e.path().extension() == ".png" || e.path().extension() == ".jpg" || e.path().extension() == ".plist"))
                total += e.file_size();
    std::printf("pictures and plists under res/: %.2f MB\n", static_cast<double>(total) / (1024.0 * 1024.0));
    if (total > 4u * 1024 * 1024) problem("over the 4 MB budget");
    if (problems) std::fprintf(stderr, "check-art: %d problem(s)\n", problems);
    else std::printf("check-art: all good\n");
    return problems ? 1 : 0;
}
