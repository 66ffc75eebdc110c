#include "tools/art/icon.h"

#include <cstdio>

namespace art {
namespace {

// The block colours of the game (make-art.cpp's palette) and the background's blue and teal.
const Col kBlue = hex(0x2F62E0), kGreen = hex(0x52D07A), kYellow = hex(0xFFDD4F), kOrange = hex(0xEA6A2C), kMagenta = hex(0x7E2479);
const Col kGroundTop = hex(0x1B3F8F), kGroundBottom = hex(0x0E6E72);

// A stack of blocks in a 4-wide well, as on the board: one block per entry, row 0 at the bottom.
struct Block {
    int row, col, width;
    Col colour;
};
const Block kBlocks[] = {
    {0, 0, 2, kBlue}, {0, 2, 1, kYellow}, {0, 3, 1, kGreen},
    {1, 1, 3, kOrange},
    {2, 0, 1, kMagenta}, {2, 3, 1, kGreen},
    {3, 1, 1, kYellow},
};

// The blocks in a square `left`, `top`, `side` (icon units), each with a lighter top band.
void addBlocks(std::vector<IconShape>& out, float left, float top, float side) {
    const float cell = side / 4, gap = cell * 0.08f, radius = cell * 0.18f;
    for (const Block& b : kBlocks) {
        const float x0 = left + static_cast<float>(b.col) * cell + gap, x1 = left + static_cast<float>(b.col + b.width) * cell - gap;
        const float y1 = top + side - static_cast<float>(b.row) * cell - gap, y0 = y1 - cell + 2 * gap;
        out.push_back({x0, y0, x1, y1, radius, mix(b.colour, kWhite, 0.18f), scaled(b.colour, 0.78f)});
        out.push_back({x0 + gap, y0 + gap, x1 - gap, y0 + (y1 - y0) * 0.42f, radius * 0.7f, withAlpha(kWhite, 0.30f), withAlpha(kWhite, 0.08f)});
    }
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

std::string rgb(Col c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                  static_cast<int>(c.b * 255 + 0.5f));
    return text;
}

}  // namespace

std::vector<IconShape> iconShapes(IconForm form) {
    std::vector<IconShape> shapes;
    if (form == IconForm::Tile) {
        shapes.push_back({0.04f, 0.04f, 0.96f, 0.96f, 0.20f, kGroundTop, kGroundBottom});
        addBlocks(shapes, 0.16f, 0.16f, 0.68f);
    } else {
        // The blocks' square has its corners on a circle just inside the safe one.
        const float side = 2 * (kMaskableSafeRadius - 0.02f) / 1.41421356f;
        shapes.push_back({0, 0, 1, 1, 0, kGroundTop, kGroundBottom});
        addBlocks(shapes, 0.5f - side / 2, 0.5f - side / 2, side);
    }
    return shapes;
}

Image8 iconPicture(IconForm form, int size) {
    Image im(size, size);
    const float k = static_cast<float>(size);
    for (const IconShape& s : iconShapes(form)) {
        const float x0 = s.x0 * k, y0 = s.y0 * k, x1 = s.x1 * k, y1 = s.y1 * k, r = s.radius * k;
        fill(im, [=](V2 p) { return sdRoundRect(p, x0, y0, x1, y1, r); }, vgrad(y0, s.top, y1, s.bottom));
    }
    return toImage8(im);
}

std::string iconSvg(IconForm form) {
    const std::vector<IconShape> shapes = iconShapes(form);
    std::string defs, body;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const IconShape& s = shapes[i];
        const std::string id = "g" + std::to_string(i);
        defs += "    <linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                "<stop offset=\"0\" stop-color=\"" + rgb(s.top) + "\" stop-opacity=\"" + number(s.top.a) + "\"/>"
                "<stop offset=\"1\" stop-color=\"" + rgb(s.bottom) + "\" stop-opacity=\"" + number(s.bottom.a) + "\"/></linearGradient>\n";
        body += "  <rect x=\"" + number(s.x0 * 512) + "\" y=\"" + number(s.y0 * 512) + "\" width=\"" + number((s.x1 - s.x0) * 512) +
                "\" height=\"" + number((s.y1 - s.y0) * 512) + "\" rx=\"" + number(s.radius * 512) + "\" fill=\"url(#" + id + ")\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
           "  <title>Tessary</title>\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

}  // namespace art
