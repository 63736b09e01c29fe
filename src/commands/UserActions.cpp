// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/UserActions.h"

namespace tallyvane {
namespace {

// The words of command, each still holding its placeholders; none for an open quote.
std::optional<std::vector<std::string>> splitWords(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = command.find('\'', i + 1);
            if (end == std::string::npos)
                return std::nullopt;
            word += command.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= command.size())
                    return std::nullopt;
                if (command[i] == '"')
                    break;
                if (command[i] == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                    ++i;
                word += command[i];
            }
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace

std::optional<std::vector<std::string>> ActionArguments(const QString& command, const std::string& path,
                                                        const std::string& name, const std::string& folder)
{
    std::optional<std::vector<std::string>> words = splitWords(command.toStdString());
    if (!words || words->empty() || words->front().empty())
        return std::nullopt;
    for (std::string& word : *words) {
        std::string expanded;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            switch (word[++i]) {
            case 'p':
                expanded += path;
                break;
            case 'n':
                expanded += name;
                break;
            case 'd':
                expanded += folder;
                break;
            case '%':
                expanded += '%';
                break;
            default:
                expanded += '%';
                expanded += word[i];
            }
        }
        word = std::move(expanded);
    }
    return words;
}

} // namespace tallyvane
