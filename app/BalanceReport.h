#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/ExpectedOutcome.h"

namespace epoch {

// What the balance run measured of one level played by one buyer.
struct BalanceRow {
    std::string level;  // the level file's id ("tutorial", "level01")
    std::string name;   // the layout's name ("Level 01")
    std::string buyer;  // "none" or "greedy"
    bool played = false;
    bool completed = false;
    double seconds = 0;  // game seconds from the start press to the level-completed screen
    long long shots = 0;
    long long hits = 0;  // projectile contacts with a target
    int gatesPower = 0;
    int gatesRange = 0;
    int gatesFireRate = 0;
    int pages = 0;      // calendar pages torn
    int portals = 0;    // open portals passed
    int purchases = 0;  // shop purchases made on this level's start screen
    std::int32_t ageStart = 0;
    std::int32_t ageEnd = 0;
    float moneyEarned = 0;
    float moneyBanked = 0;  // banked money after the level was banked
    float highScore = 0;    // the record's high-score position after the level
};

// The balance run's figures: the table, the checks and the plot.
class BalanceReport {
public:
    // One header line, then one line per row, comma-separated, numbers without locale.
    static std::string Csv(const std::vector<BalanceRow>& rows);
    // One line per failed expectation, naming level, buyer and what differs. Rows of
    // levels without an expectation are expected to be completed.
    static std::vector<std::string> Check(const std::vector<BalanceRow>& rows,
                                          const std::map<std::string, ExpectedOutcome>& expected);

    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;  // four bytes a pixel, the top row first
    };
    // Money banked (top) and age at the level's end (bottom) over the levels, one line
    // per buyer, with axes, ticks and a legend; text in the font's bytes (none: no text).
    static Picture Plot(const std::vector<BalanceRow>& rows, const std::vector<unsigned char>& font);
    // False with a reason when the file cannot be written.
    static bool WritePng(const Picture& picture, const std::string& path, std::string& problem);
};

}  // namespace epoch
