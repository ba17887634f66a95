/*
 * Turns comma-separated remote text into number lists and writes them, with three scalar values,
 * into the shared tuning assets. Creation runs SetRemoteVariables, which reads each key from one
 * client; list text is split, then parsed piece by piece, and one bad piece rejects its whole
 * list. A rejected list arrives at the upgrade as an empty one, which
 * UpgradeVariable::SetRemoteValues ignores, so the authored data survives a faulty key.
 */
#include "core/RemoteVariables.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <type_traits>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/RemoteConfig.h"

namespace epoch {

namespace {

// The text a list key holds when the service sends nothing: too short to replace
// any authored list.
constexpr const char* kDefaultList = "1,2";

// Narrows the view without copying, so the result points into the caller's text and lives no
// longer than it. Text made only of blanks ends up empty.
std::string_view Trimmed(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    return piece;
}

// One piece as a T; the whole piece must be the number, written with a point
// whatever the device's language. Where the standard library parses floating
// point with from_chars it does; elsewhere (the browser build) a stream in the
// classic locale does the same without exceptions.
template <class T>
std::optional<T> Parse(std::string_view text) {
    // Trimming comes first because from_chars skips no leading blanks, and a trailing one would
    // fail the whole-piece check.
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
#if defined(__cpp_lib_to_chars)
    constexpr bool kFromChars = true;
#else
    constexpr bool kFromChars = std::is_integral_v<T>;
#endif
    if constexpr (kFromChars) {
        std::from_chars_result result{};
        if constexpr (std::is_floating_point_v<T>)
            result = std::from_chars(text.data(), end, value, std::chars_format::general);
        else
            result = std::from_chars(text.data(), end, value);
        // Stopping short counts as failure: "12abc" stops at the "a", and "3.5" read as a whole
        // number stops at the point. A value outside T's range is reported through ec.
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    } else {
        std::istringstream in{std::string(text)};
        in.imbue(std::locale::classic());
        in >> value;
        if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    }
    // Both "inf" and "nan" are valid input for from_chars, so they have to be turned away here.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// All or nothing: the first bad piece ends the work and no partial list gets out, so positions in
// a returned list match levels.
template <class T>
std::optional<std::vector<T>> ParseAll(const std::vector<std::string>& pieces, std::string* badPiece) {
    std::vector<T> values;
    values.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        std::optional<T> value = Parse<T>(piece);
        if (!value) {
            if (badPiece) *badPiece = piece;
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

}  // namespace

void RemoteVariables::OnCreate() {
    SetRemoteVariables();
}

std::vector<std::string> RemoteVariables::SplitToArray(std::string_view str) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = str.find(',', start);
        pieces.emplace_back(
            str.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return pieces;
        // After a trailing comma start equals the text's size, which substr accepts; "1,2,"
        // therefore ends with an empty piece, and Parse rejects that.
        start = comma + 1;
    }
}

std::optional<std::vector<float>> RemoteVariables::ConvertStringArrayToFloatArray(
    const std::vector<std::string>& tmpArray, std::string* badPiece) {
    return ParseAll<float>(tmpArray, badPiece);
}

std::optional<std::vector<std::int32_t>> RemoteVariables::ConvertStringArrayToIntArray(
    const std::vector<std::string>& tmpArray, std::string* badPiece) {
    return ParseAll<std::int32_t>(tmpArray, badPiece);
}

std::vector<float> RemoteVariables::ReadList(const RemoteConfig& remote, const std::string& key) {
    const std::string text = remote.GetString(key, kDefaultList);
    std::string bad;
    if (auto values = ConvertStringArrayToFloatArray(SplitToArray(text), &bad)) return *values;
    GetEngine().GetLog().Error("Remote config: key \"" + key + "\" has the piece \"" + bad +
                               "\", which is not a number; the authored list stays");
    // Like the two-entry default, an empty list is below the three entries SetRemoteValues asks
    // for.
    return {};
}

void RemoteVariables::SetRemoteVariables() {
    Engine& engine = GetEngine();
    const RemoteConfig* remote = engine.Services().Get<RemoteConfig>();
    // Without a client every read takes its default, which changes no upgrade.
    RemoteConfig none(engine.GetLog());
    const RemoteConfig& client = remote ? *remote : none;

    if (variables) {
        // Unlike the lists, these scalars are assigned on every run, so a fallback such as 120
        // replaces what the asset held.
        variables->interstitial_wait_time = client.GetInt("interstitial_wait_time", 120);
        variables->interstitial_start_level = client.GetInt("interstitial_start_level", 1);
        variables->show_economy_button = client.GetBool("show_economy_button", false);
    } else {
        engine.GetLog().Error(
            "RemoteVariables: no remote-variables asset; the scalar values are not applied");
    }

    struct Slot {
        const char* prefix;
        UpgradeVariable* upgrade;
    };
    const Slot slots[] = {{"upgrade_one", firstUpgrade.get()},
                          {"upgrade_two", secondUpgrade.get()},
                          {"upgrade_three", thirdUpgrade.get()},
                          {"upgrade_four", fourthUpgrade.get()}};
    for (const Slot& slot : slots) {
        const std::string prefix = slot.prefix;
        // Both lists are read before the slot is checked, so a malformed key is logged even when
        // no upgrade stands behind it.
        std::vector<float> values = ReadList(client, prefix + "_values");
        std::vector<float> prices = ReadList(client, prefix + "_prices");
        // The fallback -1 is the value SetRemoteValues takes as "keep the authored cap".
        const std::int32_t max = client.GetInt(prefix + "_max_value", -1);
        if (slot.upgrade)
            slot.upgrade->SetRemoteValues(values, prices, max);
        else
            engine.GetLog().Error("RemoteVariables: no upgrade in the slot \"" + prefix + "\"");
    }
}

}  // namespace epoch
