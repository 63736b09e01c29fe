// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tallyvane {

// One of the user's own actions of the pop-up menu, as the settings file names it.
struct UserAction {
    QString name;
    QString command;
};

// The argument vector of an action's command for one entry. The command is split into words
// as a shell would split them (blanks part words; '…' keeps everything; "…" keeps all but \" and
// \\, which stand for " and \; a \ outside quotes keeps the next character), and nothing else a
// shell does happens. In each word %p becomes the entry's path, %n its name, %d its folder and
// %% a percent sign, with the bytes of the file system kept: a path with blanks, quotes or a
// leading "-" stays inside its one argument. None when the command names no program or leaves
// a quote open.
std::optional<std::vector<std::string>> ActionArguments(const QString& command, const std::string& path,
                                                        const std::string& name, const std::string& folder);

} // namespace tallyvane
