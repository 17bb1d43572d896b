// Skinned button slices. Each height has a vertical colour profile; the body of the button is
// drawn row by row from that profile, and the rounded ends wrap the same profile around an
// ellipse, so their innermost column is the profile itself and the body continues them
// without a seam. The profiles are also written out as the button's row tables.

#include "art.h"
#include "parts.h"

#include <array>
#include <cmath>
#include <vector>

namespace art {

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0; // straight (not premultiplied), 0..255
};

// The 30-pixel body: a dark line, a bright highlight fading to red by row 14, then a red that
// grows brighter toward the bottom.
const int Body30[26][3] = {{18, 0, 0},      {132, 118, 118}, {222, 217, 217}, {208, 199, 199},
                           {196, 181, 181}, {185, 163, 163}, {175, 144, 144}, {167, 128, 128},
                           {160, 110, 110}, {153, 91, 91},   {149, 73, 73},   {145, 55, 55},
                           {143, 37, 37},   {136, 9, 9},     {140, 0, 0},     {149, 0, 0},
                           {158, 0, 0},     {167, 0, 0},     {176, 0, 0},     {184, 0, 0},
                           {193, 0, 0},     {202, 0, 0},     {211, 0, 0},     {220, 0, 0},
                           {229, 0, 0},     {237, 0, 0}};

const Rgba TopEdge{24, 0, 0, 150};      // "R29_Telo1": translucent, nearly black
const Rgba LitEdge{255, 196, 196, 150}; // "R29_TeloL1": translucent light pink
const Rgba BottomRed{196, 0, 0, 170};   // "R.._Telo2" first row: translucent red
const Rgba BottomShade{0, 0, 0, 56};    // "R.._Telo2" second row: faint shadow

using Row = std::array<int, 3>;

// Body rows 1..count: the dark line, then rows 2..26 of the 30-pixel body stretched.
std::vector<Row> BodyRows(int count) {
    std::vector<Row> rows;
    rows.push_back({Body30[0][0], Body30[0][1], Body30[0][2]});
    const int n = count - 1;
    for (int i = 0; i < n; ++i) {
        const double src = n == 1 ? 0.0 : double(i) * 24.0 / double(n - 1);
        const int k = std::min(23, int(std::floor(src)));
        const double t = src - k;
        Row row;
        for (int c = 0; c < 3; ++c)
            row[c] = int(std::lround(Body30[1 + k][c] * (1 - t) + Body30[2 + k][c] * t));
        rows.push_back(row);
    }
    return rows;
}

// The lit body: the same shape, brighter and warmer.
std::vector<Row> LitRows(int count) {
    std::vector<Row> rows = BodyRows(count);
    rows[0] = {96, 30, 30};
    for (size_t i = 1; i < rows.size(); ++i) {
        const int r = rows[i][0], g = rows[i][1];
        rows[i][0] = std::min(255, int(std::lround(r + (255 - r) * 0.45)));
        rows[i][1] = int(std::lround(g + (150 - std::min(g, 150)) * 0.28));
        rows[i][2] = rows[i][1];
    }
    return rows;
}

struct Family {
    int height;     // 30, 45, 60
    int sliceWidth; // 16, 26, 34
    QString prefix; // R29, R44, R59
};

const Family Families[3] = {{30, 16, "R29"}, {45, 26, "R44"}, {60, 34, "R59"}};

// Vertical profile of a whole slice column, rows 0..height-2.
std::vector<Rgba> ColumnProfile(const Family& f, bool lit) {
    std::vector<Rgba> profile;
    const int h = f.height;
    if (!lit) {
        profile.push_back(TopEdge);
        for (const Row& r : BodyRows(h - 4))
            profile.push_back({double(r[0]), double(r[1]), double(r[2]), 255});
        profile.push_back(BottomRed);
        profile.push_back(BottomShade);
    } else {
        profile.push_back(LitEdge);
        for (const Row& r : LitRows(h - 3))
            profile.push_back({double(r[0]), double(r[1]), double(r[2]), 255});
        profile.push_back(LitEdge);
    }
    return profile;
}

Rgba SampleProfile(const std::vector<Rgba>& profile, double y) {
    // y in pixel units (row centres at i + 0.5); interpolate premultiplied.
    const double pos = std::clamp(y - 0.5, 0.0, double(profile.size() - 1));
    const int i = std::min(int(profile.size()) - 2, int(std::floor(pos)));
    const double t = pos - i;
    const Rgba& a = profile[i];
    const Rgba& b = profile[i + 1];
    Rgba out;
    out.a = a.a * (1 - t) + b.a * t;
    if (out.a > 0) {
        out.r = (a.r * a.a * (1 - t) + b.r * b.a * t) / out.a;
        out.g = (a.g * a.a * (1 - t) + b.g * b.a * t) / out.a;
        out.b = (a.b * a.a * (1 - t) + b.b * b.a * t) / out.a;
    }
    return out;
}

QImage LeftSlice(const Family& f, bool lit) {
    const int w = f.sliceWidth, h = f.height - 1;
    const std::vector<Rgba> profile = ColumnProfile(f, lit);
    QImage image(w, h, QImage::Format_ARGB32);
    const double cx = w, cy = h / 2.0, a = w - 0.5, b = h / 2.0;
    constexpr int ss = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x == w - 1) {
                const Rgba& p = profile[y];
                image.setPixel(x, y,
                               qRgba(int(std::lround(p.r)), int(std::lround(p.g)),
                                     int(std::lround(p.b)), int(std::lround(p.a))));
                continue;
            }
            double pr = 0, pg = 0, pb = 0, pa = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double px = x + (sx + 0.5) / ss, py = y + (sy + 0.5) / ss;
                    const double dx = (px - cx) / a, dy = (py - cy) / b;
                    const double e = dx * dx + dy * dy;
                    if (e > 1.0)
                        continue;
                    const double ry = std::sqrt(1.0 - dx * dx);
                    Rgba c = SampleProfile(profile, cy + (py - cy) / ry);
                    // A darker rim around the rounded end.
                    const double rim = std::pow(std::abs(dx), 3) * Smooth(0.72, 1.0, std::sqrt(e));
                    if (c.a > 200) {
                        c.r = c.r + (18 - c.r) * rim * 0.85;
                        c.g = c.g * (1 - rim * 0.85);
                        c.b = c.b * (1 - rim * 0.85);
                    }
                    pr += c.r * c.a;
                    pg += c.g * c.a;
                    pb += c.b * c.a;
                    pa += c.a;
                }
            const double n = ss * ss;
            const int alpha = int(std::lround(pa / n));
            if (pa <= 0) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            image.setPixel(x, y,
                           qRgba(int(std::lround(pr / pa)), int(std::lround(pg / pa)),
                                 int(std::lround(pb / pa)), alpha));
        }
    return image;
}

QImage Tile(const std::vector<Rgba>& rows) {
    QImage image(2, int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixel(x, y,
                           qRgba(int(rows[y].r), int(rows[y].g), int(rows[y].b), int(rows[y].a)));
    return image;
}

QByteArray Table(const QString& name, const std::vector<Row>& rows, int height, bool lit) {
    QByteArray out;
    out += QString("// %1 px %2: rows 1..%3.\n")
               .arg(height)
               .arg(lit ? "lit" : "normal")
               .arg(rows.size())
               .toUtf8();
    out += QString("inline constexpr std::array<ButtonRowColor, %1> %2{{\n")
               .arg(rows.size())
               .arg(name)
               .toUtf8();
    for (size_t i = 0; i < rows.size(); ++i) {
        out +=
            QString("    {%1, %2, %3},\n").arg(rows[i][0]).arg(rows[i][1]).arg(rows[i][2]).toUtf8();
    }
    out += "}};\n";
    return out;
}

void WriteHeader() {
    QByteArray h =
        "#pragma once\n"
        "// Generated by tools/artwork (do not edit): the colour of each body row of the skinned\n"
        "// button, equal to the innermost column of the matching left end slice, so the body\n"
        "// continues the ends seamlessly. Element i is pixel row i + 1; the normal tables cover\n"
        "// rows 1..H-4, the lit ones rows 1..H-3 (H = 30, 45, 60).\n\n"
        "#include <array>\n#include <cstdint>\n\n"
        "struct ButtonRowColor {\n"
        "    std::uint8_t r;\n    std::uint8_t g;\n    std::uint8_t b;\n};\n\n"
        "// One row a line, as the slices are read.\n"
        "// clang-format off\n";
    for (const Family& f : Families) {
        const QString base = QString("RowColors%1").arg(f.height);
        h += Table(base, BodyRows(f.height - 4), f.height, false);
        h += "\n";
        h += Table(base + "Lit", LitRows(f.height - 3), f.height, true);
        if (f.height != 60)
            h += "\n";
    }
    h += "// clang-format on\n";
    WriteTextFile("src/ui/button_row_colors.h", h);
}

} // namespace

std::vector<std::array<int, 3>> ButtonRowTable(int height, bool lit) {
    return lit ? LitRows(height - 3) : BodyRows(height - 4);
}

void MakeButtons() {
    for (const Family& f : Families) {
        for (int lit = 0; lit < 2; ++lit) {
            const QImage left = LeftSlice(f, lit != 0);
            const QString suffix = lit ? "L" : "";
            SavePng(f.prefix + "_Left" + suffix, left);
            SavePng(f.prefix + "_Right" + suffix, left.mirrored(true, false));
        }
        SavePng(f.prefix + "_Telo2", Tile({BottomRed, BottomShade}));
    }
    SavePng("R29_Telo1", Tile({TopEdge}));
    SavePng("R29_TeloL1", Tile({LitEdge}));
    WriteHeader();
}

} // namespace art
