// Boards, random sources and event text for the model's tests.
#pragma once

#include <cctype>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Classes/rules/game.h"
#include "Classes/rules/preview_cell.h"

namespace model_test {

// Rows bottom first, one character a cell: 1-4 a block's width, a-d a break block of width
// 1-4, 0 empty. Blocks are listed bottom row first, left to right, colour 1 + column % 5.
inline rules::Game gameOf(const std::vector<std::string>& rows) {
    rules::Game g;
    g.roundCount = 10;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& text = rows[r];
        for (int c = 0; c < rules::kCols;) {
            const char ch = text[static_cast<size_t>(c)];
            if (ch == '0') {
                ++c;
                continue;
            }
            const bool mark = ch >= 'a' && ch <= 'd';
            const int w = mark ? ch - 'a' + 1 : ch - '0';
            for (int i = 0; i < w; ++i) g.grid[r][static_cast<size_t>(c + i)] = w;
            g.blocks.push_back({g.nextBlockId++, static_cast<int>(r), c, w, 1 + c % 5, mark});
            c += w;
        }
    }
    return g;
}

inline std::string rowText(const rules::Game& g, int r) {
    std::string s;
    for (int v : g.grid[static_cast<size_t>(r)]) s += static_cast<char>('0' + v);
    return s;
}

// The grid's rows up to its highest covered one, bottom first.
inline std::vector<std::string> gridRows(const rules::Game& g) {
    std::vector<std::string> rows;
    for (int r = 0; r < rules::maxRow(g.grid); ++r) rows.push_back(rowText(g, r));
    return rows;
}

// A preview row of plain blocks of colour 1 from its widths ("44000000").
inline rules::RowPattern previewOf(const std::string& widths) {
    rules::RowPattern p{};
    for (int c = 0; c < rules::kCols; ++c) p[static_cast<size_t>(c)] = rules::encodePreviewCell(widths[static_cast<size_t>(c)] - '0', 1, false);
    return p;
}

// Each draw the next value of a fixed cycle within its range; every range asked is kept.
class CyclingDraws : public rules::RandomSource {
public:
    int draw(int lo, int hi) override {
        asked.emplace_back(lo, hi);
        if (!scripted.empty()) {
            const int v = scripted.front();
            scripted.pop_front();
            return v;
        }
        const int span = hi - lo + 1;
        return lo + static_cast<int>(counter++ * 7919u % static_cast<unsigned>(span));
    }
    std::deque<int> scripted;  // returned first, whatever the range
    std::vector<std::pair<int, int>> asked;
    unsigned counter = 0;
};

// The events as short words, for tables: falls of one pass are counted together.
inline std::string eventText(const rules::Events& events) {
    std::string out;
    const auto add = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    int falls = 0;
    const auto flush = [&] {
        if (falls) add("fall " + std::to_string(falls));
        falls = 0;
    };
    for (const rules::Event& e : events) {
        if (std::holds_alternative<rules::BlockFell>(e)) {
            ++falls;
            continue;
        }
        flush();
        if (const auto* m = std::get_if<rules::Moved>(&e)) add("move " + std::to_string(m->fromCol) + ">" + std::to_string(m->toCol));
        else if (const auto* l = std::get_if<rules::BreakersLit>(&e)) add("lit " + std::to_string(l->blocks.size()));
        else if (const auto* x = std::get_if<rules::Exploded>(&e)) add("blast " + std::to_string(x->targets.size()));
        else if (const auto* w = std::get_if<rules::RowsCleared>(&e)) {
            std::string rows;
            for (int r : w->rows) rows += (rows.empty() ? "" : ",") + std::to_string(r);
            add("clear " + rows + " +" + std::to_string(w->points) + " x" + std::to_string(w->combo));
        } else if (std::holds_alternative<rules::BestReached>(e)) add("best");
        else if (const auto* lib = std::get_if<rules::LibraryChosen>(&e)) add(lib->hard ? "library hard" : "library normal");
        else if (const auto* f = std::get_if<rules::FixedRunStarted>(&e)) add("fixed " + std::to_string(f->group));
        else if (const auto* p = std::get_if<rules::RowPushed>(&e)) add(p->danger ? "push danger" : "push");
        else if (std::holds_alternative<rules::PreviewDealt>(e)) add("deal");
        else if (const auto* o = std::get_if<rules::GameOver>(&e)) add(o->continueAllowed ? "over, may continue" : "over");
        else if (const auto* c = std::get_if<rules::Continued>(&e)) add("continue " + std::to_string(c->rows));
        else if (std::holds_alternative<rules::Undone>(e)) add("undo");
        else if (std::holds_alternative<rules::NewGameStarted>(e)) add("new game");
    }
    flush();
    return out;
}

}  // namespace model_test
