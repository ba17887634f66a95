/*
 * Turns the rows of a balance run into CSV text, a list of failed expectations and a picture with
 * two charts. The functions share no state: they read the same rows and return their result by
 * value. Plot draws on a Canvas, a plain RGBA buffer in memory, and moves its pixels into a
 * Picture, which WritePng checks and encodes. All drawing, text included, ends in Canvas::Blend,
 * which is where clipping happens.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

// The PNG encoder and the font rasteriser are compiled into this file only, with
// internal linkage, as the screenshot writer and the font metrics do with theirs.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace epoch {

namespace {

// Gives 1200 as "1200", 37.5 as "37.5" by way of "37.50", and 0.004 as "0" by way of "0.00".
std::string Number(double value) {
    char text[64];
    // Whole numbers print without decimals; the rest with up to two.
    if (std::abs(value - std::round(value)) < 1e-9)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    // Up to two decimals, without trailing zeros: 37.5, 83.8.
    std::string out = text;
    // The zeros may only be stripped when there is a decimal point, or 1200 would become 12. The
    // point also stops the loop, and is then removed if nothing follows it.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

struct Colour {
    std::uint8_t r, g, b;
};

constexpr Colour kBackground{250, 250, 247};
constexpr Colour kInk{40, 40, 48};
constexpr Colour kGrid{218, 218, 214};
constexpr Colour kBuyerNone{38, 110, 214};
constexpr Colour kBuyerGreedy{224, 104, 24};

// A CPU canvas: filled discs along lines for strokes, glyph coverage blended for text.
class Canvas {
public:
    // The font bytes must outlive the canvas, because stb_truetype keeps a pointer into them and
    // does not copy them.
    Canvas(int w, int h, const std::vector<unsigned char>& fontBytes) : width(w), height(h) {
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        Fill(0, 0, w, h, kBackground);
        if (!fontBytes.empty()) {
            // The offset is negative when the data holds no font at index 0. hasFont then stays
            // false and Text draws nothing, while the rest of the picture is unaffected.
            const int offset = stbtt_GetFontOffsetForIndex(fontBytes.data(), 0);
            hasFont = offset >= 0 && stbtt_InitFont(&font, fontBytes.data(), offset);
        }
    }

    // Mixes a colour into one pixel by coverage, from 0 (untouched) to 1 (replaced). Pixels
    // outside the canvas are ignored, so the shapes above this level need no clipping of their
    // own.
    void Blend(int x, int y, Colour c, float coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
        coverage = std::min(coverage, 1.0f);
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) *
                                  4];
        // The subtraction is done in int, so darkening works too: from 250 to 40 at coverage 0.5
        // gives 250 - 105 = 145.
        const auto mix = [coverage](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>(std::lround(from + (to - from) * coverage));
        };
        p[0] = mix(p[0], c.r);
        p[1] = mix(p[1], c.g);
        p[2] = mix(p[2], c.b);
        p[3] = 255;
    }
    void Fill(int x0, int y0, int w, int h, Colour c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Blend(x, y, c, 1);
    }
    // Scans a box one pixel larger than the disc on each side, so that the soft edge is not cut
    // off.
    void Disc(float cx, float cy, float radius, Colour c) {
        const int x0 = static_cast<int>(std::floor(cx - radius - 1));
        const int x1 = static_cast<int>(std::ceil(cx + radius + 1));
        const int y0 = static_cast<int>(std::floor(cy - radius - 1));
        const int y1 = static_cast<int>(std::ceil(cy + radius + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // The distance is measured from the pixel's centre, hence the half-pixel shift.
                const float d =
                    std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                // Coverage falls from 1 to 0 over one pixel around the radius. For radius 4.5, a
                // distance of 4 gives 1, 4.5 gives 0.5 and 5 gives 0; Blend clamps larger values
                // and drops negative ones.
                Blend(x, y, c, radius + 0.5f - d);
            }
    }
    // Stamps discs about half a pixel apart, so the stroke has no gaps and gets round ends. A
    // length of 10 takes 20 steps and 21 discs. Because neighbouring discs overlap, the soft edges
    // are blended several times and come out stronger than those of a single disc.
    void Line(float x0, float y0, float x1, float y1, float thickness, Colour c) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // At least one step, so that a line of zero length does not divide by zero below.
        const int steps = std::max(1, static_cast<int>(length * 2));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, c);
        }
    }
    // Text at a baseline; anchor 0 left, 0.5 centred, 1 right.
    void Text(float x, float baseline, const std::string& text, float size, Colour c, float anchor = 0) {
        if (!hasFont) return;
        const float scale = stbtt_ScaleForPixelHeight(&font, size);
        // The first pass only measures, since the anchor needs the full width before anything is
        // drawn: a text 80 pixels wide with anchor 0.5 starts 40 pixels left of x.
        float advanceTotal = 0;
        for (char ch : text) {
            int advance = 0;
            int bearing = 0;
            // Each byte is taken as one code point. The cast keeps bytes above 127 from turning
            // into negative codes.
            stbtt_GetCodepointHMetrics(&font, static_cast<unsigned char>(ch), &advance, &bearing);
            advanceTotal += static_cast<float>(advance) * scale;
        }
        float pen = x - advanceTotal * anchor;
        for (char ch : text) {
            const int code = static_cast<unsigned char>(ch);
            int w = 0;
            int h = 0;
            int xoff = 0;
            int yoff = 0;
            unsigned char* glyph = stbtt_GetCodepointBitmap(&font, scale, scale, code, &w, &h, &xoff, &yoff);
            // The offsets lead from the pen position on the baseline to the bitmap's top left
            // corner; yoff is negative for glyphs that rise above the baseline.
            const int left = static_cast<int>(std::lround(pen)) + xoff;
            const int top = static_cast<int>(std::lround(baseline)) + yoff;
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx)
                    Blend(left + gx, top + gy, c, static_cast<float>(glyph[gy * w + gx]) / 255.0f);
            // stb allocated the bitmap for this glyph, so it is released on every pass. A glyph
            // without ink, such as a space, has no pixels to blend but still moves the pen.
            stbtt_FreeBitmap(glyph, nullptr);
            int advance = 0;
            int bearing = 0;
            stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
            // The pen stays a float and is rounded only when a glyph is placed, so rounding errors
            // do not add up along the text.
            pen += static_cast<float>(advance) * scale;
        }
    }

    int width;
    int height;
    std::vector<std::uint8_t> pixels;

private:
    stbtt_fontinfo font{};
    bool hasFont = false;
};

// A "nice" step for about `ticks` divisions of [0, top].
double TickStep(double top, int ticks) {
    // An empty range has no logarithm to work with, so it gets a step of 1.
    if (top <= 0) return 1;
    const double raw = top / ticks;
    // The power of ten at or below the raw step. For top 1200 and 5 ticks, raw is 240 and
    // magnitude 100; the factors 1 and 2 are too small, so the step is 2.5 * 100 = 250.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= f * magnitude) return f * magnitude;
    // The raw step lies below ten magnitudes, so only floating-point rounding could lead here.
    return 10 * magnitude;
}

// The short label of a level on the x axis: "T" for the tutorial, the number of "levelNN".
std::string LevelLabel(const std::string& id, std::size_t index) {
    if (id == "tutorial") return "T";
    std::string digits;
    for (char c : id)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return std::to_string(index + 1);
    // The round trip through a number drops leading zeros: "level07" becomes "7".
    return std::to_string(std::stoi(digits));
}

}  // namespace

std::string BalanceReport::Csv(const std::vector<BalanceRow>& rows) {
    // The 18 column names must stay in the same order as the values appended below, since nothing
    // else ties the two together.
    std::string out =
        "level,name,buyer,completed,seconds,shots,hits,gates_power,gates_range,gates_firerate,pages,portals,"
        "purchases,age_start,age_end,money_earned,money_banked,high_score\n";
    for (const BalanceRow& r : rows) {
        // Names are authored text: keep the comma-separated columns whole.
        std::string name = r.name;
        std::replace(name.begin(), name.end(), ',', ' ');
        std::replace(name.begin(), name.end(), '\n', ' ');
        // The completed column has three values: "no" means played without reaching the end, "not
        // played" that the run never got to the level. Seconds are rounded to hundredths first, so
        // 12.3456 is written as 12.35.
        out += r.level + "," + name + "," + r.buyer + "," +
               (r.completed ? "yes" : (r.played ? "no" : "not played")) + "," +
               Number(std::round(r.seconds * 100) / 100) + "," + std::to_string(r.shots) + "," +
               std::to_string(r.hits) + "," + std::to_string(r.gatesPower) + "," +
               std::to_string(r.gatesRange) + "," + std::to_string(r.gatesFireRate) + "," +
               std::to_string(r.pages) + "," + std::to_string(r.portals) + "," + std::to_string(r.purchases) +
               "," + std::to_string(r.ageStart) + "," + std::to_string(r.ageEnd) + "," +
               Number(r.moneyEarned) + "," + Number(r.moneyBanked) + "," + Number(r.highScore) + "\n";
    }
    return out;
}

// One row can add more than one line, as completion and portals are judged separately. The portal
// minimum is skipped for a level that was not played, so such a row is not reported twice.
std::vector<std::string> BalanceReport::Check(const std::vector<BalanceRow>& rows,
                                              const std::map<std::string, ExpectedOutcome>& expected) {
    std::vector<std::string> failed;
    for (const BalanceRow& r : rows) {
        const auto found = expected.find(r.level);
        const ExpectedOutcome want = found == expected.end() ? ExpectedOutcome{} : found->second;
        const std::string who = r.level + " (" + r.buyer + ")";
        if (want.completed && !r.completed)
            failed.push_back(who + ": expected completed, but the level was " +
                             (r.played ? "not completed" : "not played"));
        if (!want.completed && r.completed) failed.push_back(who + ": expected not completed, but it was");
        if (r.played && r.portals < want.minPortals)
            failed.push_back(who + ": expected at least " + std::to_string(want.minPortals) + " portal" +
                             (want.minPortals == 1 ? "" : "s") + " passed, got " + std::to_string(r.portals));
    }
    return failed;
}

BalanceReport::Picture BalanceReport::Plot(const std::vector<BalanceRow>& rows,
                                           const std::vector<unsigned char>& font) {
    constexpr int kWidth = 1000;
    constexpr int kHeight = 640;
    Canvas canvas(kWidth, kHeight, font);

    // The levels in play order, and each buyer's rows by level.
    std::vector<std::string> levels;
    // Several buyers have rows for the same level; keeping just the first sighting gives one x
    // position per level, in the order of the rows.
    for (const BalanceRow& r : rows)
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    // The buyer strings must equal BalanceRow::buyer. Rows of another buyer would still stretch
    // the axes but get no line.
    const struct {
        const char* buyer;
        const char* label;
        Colour colour;
    } buyers[] = {{"none", "never buys", kBuyerNone}, {"greedy", "greedy buyer", kBuyerGreedy}};

    float topMoney = 0;
    std::int32_t topAge = 0;
    for (const BalanceRow& r : rows) {
        topMoney = std::max(topMoney, r.moneyBanked);
        topAge = std::max(topAge, r.ageEnd);
    }
    // Leaves one free step above the highest age, and at least 3 on the axis: a top age of 5 gives
    // 6.
    topAge = std::max<std::int32_t>(topAge + 1, 3);

    constexpr float kLeft = 90;
    constexpr float kRight = kWidth - 40;
    // The gap between neighbouring levels: 11 levels share 870 pixels in 10 gaps of 87. A single
    // level has no gap and is centred by levelX.
    const float xFor = [&] {
        return levels.size() > 1 ? (kRight - kLeft) / static_cast<float>(levels.size() - 1) : 0.0f;
    }();
    const auto levelX = [&](std::size_t i) {
        return levels.size() > 1 ? kLeft + xFor * static_cast<float>(i) : (kLeft + kRight) / 2;
    };

    canvas.Text(kWidth / 2.0f, 34, "Balance run: money banked and age at each level's end", 22, kInk, 0.5f);

    // One panel: its frame, grid, ticks and each buyer's line.
    const auto panel = [&](float top, float bottom, double maxValue, int ticks, const char* title,
                           const auto& valueOf) {
        const double step = TickStep(maxValue, ticks);
        // Rounds the axis up to a whole number of steps, so that the top grid line lies on the
        // panel's edge. A maximum of 1100 with step 250 gives 1250.
        const double axisTop = std::max(step, std::ceil(maxValue / step) * step);
        // Pixel rows count downwards, so 0 lands on bottom and axisTop on top.
        const auto yFor = [&](double v) { return bottom - static_cast<float>(v / axisTop) * (bottom - top); };
        // Adding the step repeatedly may overshoot axisTop by a rounding error; the extra half
        // step keeps the last grid line.
        for (double v = 0; v <= axisTop + step / 2; v += step) {
            const float y = yFor(v);
            canvas.Line(kLeft, y, kRight, y, 1, kGrid);
            canvas.Text(kLeft - 10, y + 5, Number(v), 14, kInk, 1);
        }
        canvas.Line(kLeft, top, kLeft, bottom, 2, kInk);
        canvas.Line(kLeft, bottom, kRight, bottom, 2, kInk);
        canvas.Text(kLeft, top - 10, title, 16, kInk);
        for (const auto& b : buyers) {
            float lastX = 0;
            float lastY = 0;
            bool has = false;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const auto found = std::find_if(rows.begin(), rows.end(), [&](const BalanceRow& r) {
                    return r.level == levels[i] && r.buyer == b.buyer;
                });
                // An unplayed level gets no point and does not reset has, so the line runs
                // straight from the last played level to the next one.
                if (found == rows.end() || !found->played) continue;
                const float x = levelX(i);
                const float y = yFor(valueOf(*found));
                if (has) canvas.Line(lastX, lastY, x, y, 3, b.colour);
                canvas.Disc(x, y, 4.5f, b.colour);
                lastX = x;
                lastY = y;
                has = true;
            }
        }
    };
    // At least 1, so the axis keeps a positive height when nothing was banked.
    panel(80, 330, std::max(1.0f, topMoney), 5, "Money banked after the level",
          [](const BalanceRow& r) { return static_cast<double>(r.moneyBanked); });
    // Passing the maximum as the tick count makes the raw step exactly 1, which gives one grid
    // line per age.
    panel(390, 560, topAge, topAge, "Age index at the level's end (5: guns)",
          [](const BalanceRow& r) { return static_cast<double>(r.ageEnd); });
    // Both panels share the same x positions, so one row of labels under the lower panel serves
    // the two of them.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        canvas.Line(levelX(i), 330, levelX(i), 336, 2, kInk);
        canvas.Line(levelX(i), 560, levelX(i), 566, 2, kInk);
        canvas.Text(levelX(i), 584, LevelLabel(levels[i], i), 14, kInk, 0.5f);
    }
    canvas.Text((kLeft + kRight) / 2, 612, "Level (T: tutorial)", 16, kInk, 0.5f);

    // The legend, top right.
    float legendY = 62;
    // Drawn after the panels because the second entry, at a baseline of 84, reaches into the upper
    // panel that starts at 80.
    for (const auto& b : buyers) {
        canvas.Line(kRight - 190, legendY - 5, kRight - 160, legendY - 5, 3, b.colour);
        canvas.Disc(kRight - 175, legendY - 5, 4.5f, b.colour);
        canvas.Text(kRight - 150, legendY, b.label, 15, kInk);
        legendY += 22;
    }

    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    // Moves the 1000 * 640 * 4 = 2,560,000 bytes out instead of copying them. The canvas must not
    // be drawn on after this.
    picture.rgba = std::move(canvas.pixels);
    return picture;
}

bool BalanceReport::WritePng(const Picture& picture, const std::string& path, std::string& problem) {
    // The encoder trusts the given size and would read past the end of a shorter buffer, so the
    // byte count must match exactly.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        problem = "nothing to write to " + path;
        return false;
    }
    // The last argument is the length of a row in bytes; rows follow each other without padding.
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                        picture.width * 4)) {
        problem = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace epoch
