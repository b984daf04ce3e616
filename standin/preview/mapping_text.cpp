/*
 * Checks the text that maps grids to channels and words the first fault for the user, or returns
 * nothing when it finds none. `findMappingFault` comes first: it checks the form of the entries,
 * their channels and that no channel is given twice. `findTuvMappingFault` reads channels through
 * `channelOf`, which checks nothing, so it must get a text that has passed. Both rely on the names
 * that `GridChannels` gives, where an empty name marks a number without a channel.
 */
#include "standin/preview/mapping_text.h"

#include "grid/grid_channels.h"

#include <algorithm>
#include <charconv>
#include <ranges>
#include <vector>

namespace standin {
namespace {

// Gets any int that the user typed, so `importName` has to answer for numbers outside the table
// too.
bool exists(int channel) {
    return *GridChannels::importName(channel) != '\0';
}

/// Such as "1 to 10, 14 to 17 and 19 to 25".
std::string listChannels() {
    std::vector<std::string> rows;
    for (int channel = 0; channel < GridChannels::slotCount; ++channel) {
        if (!exists(channel)) continue;
        const int first = channel;
        while (exists(channel + 1)) ++channel;
        rows.push_back(std::to_string(first) + (channel > first ? " to " + std::to_string(channel) : ""));
    }
    std::string list;
    // The first row is tested before the last, so that a lone row gets no " and ". Two rows give
    // "1 to 10 and 14".
    for (size_t row = 0; row < rows.size(); ++row)
        list += (row == 0 ? "" : row + 1 == rows.size() ? " and " : ", ") + rows[row];
    return list;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view spaces = " \t\n\r\f\v";
    // In a blank text the search gives `npos`, which `min` turns into the whole length. The text
    // is then empty, the search from the end gives `npos` as well, and adding 1 wraps it to 0.
    text.remove_prefix(std::min(text.find_first_not_of(spaces), text.size()));
    return text.substr(0, text.find_last_not_of(spaces) + 1);
}

bool isWholeNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> findEntryFault(std::string_view entry) {
    if (entry.empty()) return "the mapping has an empty entry, between two \";\"";
    const std::string quoted = '"' + std::string(entry) + '"';
    const size_t comma = entry.find(',');
    // The import libraries skip the spaces before a channel, and stop reading it at the first that follows.
    const std::string_view channel = trimmed(entry.substr(0, comma));
    // " 2 ,density" passes, while "density", "2," and "2.5,density" are refused here.
    if (comma == entry.npos || comma + 1 == entry.size() || !isWholeNumber(channel))
        return "the mapping's entry " + quoted + " is not a channel and a grid's name, such as \"2,density\"";
    int number = 0;
    const auto [end, error] = std::from_chars(channel.data(), channel.data() + channel.size(), number);
    // A number too long for an int leaves `number` at 0, so the error has to be tested first, or
    // "99999999999,density" would be judged as channel 0.
    if (error != std::errc() || !exists(number))
        return "the mapping's entry " + quoted + " names no channel: the channels are " + listChannels();
    return std::nullopt;
}

bool isTuvGridName(std::string_view name) {
    for (int channel = 0; channel < GridChannels::storedCount; ++channel) {
        if (name == GridChannels::importName(channel)) return true;
    }
    return false;
}

/// The channel of an entry that `findEntryFault` takes.
int channelOf(std::string_view entry) {
    const std::string_view channel = trimmed(entry.substr(0, entry.find(',')));
    int number = 0;
    std::from_chars(channel.data(), channel.data() + channel.size(), number);
    return number;
}

} // namespace

std::optional<std::string> findTuvMappingFault(std::string_view text) {
    for (const auto piece : std::views::split(text, ';')) {
        const std::string_view entry(piece.begin(), piece.end());
        // The ";" that may end the text is still there, and leaves an empty last piece.
        if (entry.empty()) continue;
        const std::string_view name = entry.substr(entry.find(',') + 1);
        if (isTuvGridName(name)) continue;
        const int channel = channelOf(entry);
        return "the mapping's entry \"" + std::string(entry) +
               "\" names no grid that a .tuv file holds, such as \"" + std::to_string(channel) + ',' +
               GridChannels::importName(channel) + '"';
    }
    return std::nullopt;
}

std::optional<std::string> findMappingFault(std::string_view text) {
    // The last entry may end with a ";" or without one.
    if (text.ends_with(';')) text.remove_suffix(1);
    if (text.empty()) return "the mapping has no entry";
    std::vector<std::string_view> entries;
    for (const auto piece : std::views::split(text, ';')) {
        const std::string_view entry(piece.begin(), piece.end());
        if (auto fault = findEntryFault(entry)) return fault;
        // The import libraries would keep one of the two and drop the other without a word.
        const auto same = std::ranges::find(entries, channelOf(entry), channelOf);
        if (same != entries.end()) {
            return "the mapping's entries \"" + std::string(*same) + "\" and \"" + std::string(entry) +
                   "\" both name channel " + std::to_string(channelOf(entry)) + ", which takes one grid";
        }
        entries.push_back(entry);
    }
    return std::nullopt;
}

} // namespace standin
