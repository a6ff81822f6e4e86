/*
 * Reads one line of the protocol into a CatRequest. A leading "+", ";", "|" or "," selects the
 * extended answer form, with "+" stored as a line feed. The rest of the line is split on blanks,
 * and the first word is looked up in a fixed command table, by short letter or by long name after
 * a backslash. The remaining words become the arguments. A first word that matches no entry yields
 * `unknown` with no arguments, but any separator already read is kept.
 */
#include "cat/CatRequest.h"

#include <algorithm>
#include <array>

namespace vm::cat {

namespace {

struct Command {
    CatVerb verb;
    char shortForm;  // 0: the long form only
    std::string_view longForm;
    // The exact number of arguments the command takes; readRequest only records whether the count
    // matches and never rejects a line for it.
    std::size_t arguments;
};

// Searched front to back, so the first match wins; 'q' and 'Q' both read as quit, and the 'Q'
// entry has no long form, so "\\" followed by nothing never reaches it.
constexpr std::array<Command, 30> kCommands{{
    {CatVerb::getFreq, 'f', "get_freq", 0},
    {CatVerb::setFreq, 'F', "set_freq", 1},
    {CatVerb::getMode, 'm', "get_mode", 0},
    {CatVerb::setMode, 'M', "set_mode", 2},
    {CatVerb::getVfo, 'v', "get_vfo", 0},
    {CatVerb::setVfo, 'V', "set_vfo", 1},
    {CatVerb::getPtt, 't', "get_ptt", 0},
    {CatVerb::setPtt, 'T', "set_ptt", 1},
    {CatVerb::getSplitVfo, 's', "get_split_vfo", 0},
    {CatVerb::setSplitVfo, 'S', "set_split_vfo", 2},
    {CatVerb::getSplitFreq, 'i', "get_split_freq", 0},
    {CatVerb::setSplitFreq, 'I', "set_split_freq", 1},
    {CatVerb::getSplitMode, 'x', "get_split_mode", 0},
    {CatVerb::setSplitMode, 'X', "set_split_mode", 2},
    {CatVerb::getLevel, 'l', "get_level", 1},
    {CatVerb::setLevel, 'L', "set_level", 2},
    {CatVerb::checkVfo, 0, "chk_vfo", 0},
    {CatVerb::dumpState, 0, "dump_state", 0},
    {CatVerb::getPowerStat, 0, "get_powerstat", 0},
    {CatVerb::getLockMode, 0, "get_lock_mode", 0},
    {CatVerb::getVfoInfo, 0, "get_vfo_info", 1},
    {CatVerb::getRigInfo, 0, "get_rig_info", 0},
    {CatVerb::getVfoList, 0, "get_vfo_list", 0},
    {CatVerb::getModes, 0, "get_modes", 0},
    {CatVerb::getClock, 0, "get_clock", 0},
    {CatVerb::getRit, 'j', "get_rit", 0},
    {CatVerb::getFunc, 'u', "get_func", 1},
    {CatVerb::getAnt, 'y', "get_ant", 1},
    {CatVerb::quit, 'q', "quit", 0},
    {CatVerb::quit, 'Q', "", 0},
}};

bool isSeparator(char c) { return c == '+' || c == ';' || c == '|' || c == ','; }

// The words of a text between blanks.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // Runs of spaces yield no empty words: "  F  14074000 " gives "F" and "14074000". Only the
    // space character separates words; any other character stays part of a word.
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        // find returns npos for the last word; min turns that into the text's end.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        out.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

const Command* commandNamed(std::string_view word) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(), [&](const Command& c) {
        // words never yields an empty word, so word[0] always exists; a one-character word is
        // matched by short form only, and entries with shortForm 0 are skipped.
        if (word.size() == 1) {
            return c.shortForm != 0 && c.shortForm == word[0];
        }
        // A long name needs its backslash: "set_freq" alone matches nothing, "\set_freq" matches.
        return word[0] == '\\' && !c.longForm.empty() && word.substr(1) == c.longForm;
    });
    return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace

CatRequest readRequest(std::string_view line) {
    CatRequest request;
    if (!line.empty() && isSeparator(line.front())) {
        request.separator = line.front() == '+' ? '\n' : line.front();
        line.remove_prefix(1);
    }
    std::vector<std::string> parts = words(line);
    const Command* command = parts.empty() ? nullptr : commandNamed(parts.front());
    if (!command) {
        return request;
    }
    request.verb = command->verb;
    // Points into the table's string literal, so the view outlives the request.
    request.name = command->longForm;
    request.args.assign(std::make_move_iterator(parts.begin() + 1),
                        std::make_move_iterator(parts.end()));
    // "F" with no value still reads as setFreq, with argumentsFit false, because the table wants 1
    // argument.
    request.argumentsFit = request.args.size() == command->arguments;
    return request;
}

}  // namespace vm::cat
