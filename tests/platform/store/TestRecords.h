#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epoch::test {

// Records shaped like the game's saved data, covering every supported field type.

// Nested list element; only a non-const VisitFields, as most records will have.
struct Upgrade {
    std::string name;
    std::int32_t level = 0;

    bool operator==(const Upgrade&) const = default;

    template <class V>
    void VisitFields(V& v) {
        v.Field("name", name);
        v.Field("level", level);
    }
};

// Nested record with both overloads, so the const one is used when saving.
struct Stats {
    double distance = 0.0;
    std::int64_t shots = 0;

    bool operator==(const Stats&) const = default;

    template <class V>
    void VisitFields(V& v) {
        v.Field("distance", distance);
        v.Field("shots", shots);
    }
    template <class V>
    void VisitFields(V& v) const {
        v.Field("distance", distance);
        v.Field("shots", shots);
    }
};

struct Profile {
    float money = 0.0f;
    double best = 0.0;
    std::int32_t level = 1;
    std::int64_t playTime = 0;
    bool sound = true;
    std::string name = "runner";
    std::vector<std::string> owned;
    std::vector<float> lanes;
    std::vector<std::int32_t> scores;
    std::vector<Upgrade> upgrades;
    Stats stats;

    bool operator==(const Profile&) const = default;

    template <class V>
    void VisitFields(V& v) {
        v.Field("money", money);
        v.Field("best", best);
        v.Field("level", level);
        v.Field("playTime", playTime);
        v.Field("sound", sound);
        v.Field("name", name);
        v.Field("owned", owned);
        v.Field("lanes", lanes);
        v.Field("scores", scores);
        v.Field("upgrades", upgrades);
        v.Field("stats", stats);
    }
};

// A record with non-default values everywhere, so that "kept" and "defaulted" differ.
inline Profile SampleProfile() {
    Profile profile;
    profile.money = 12.5f;
    profile.best = 0.1;
    profile.level = 3;
    profile.playTime = 9'000'000'000LL;
    profile.sound = false;
    profile.name = "Ada";
    profile.owned = {"hat", "cape"};
    profile.lanes = {0.25f, -1.5f};
    profile.scores = {7, -8};
    profile.upgrades = {{"Gun", 2}, {"Range", 4}};
    profile.stats = {42.75, 17};
    return profile;
}

}  // namespace epoch::test
