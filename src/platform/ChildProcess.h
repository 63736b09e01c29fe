// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace tallyvane {

// How a command ran: it could not start (startError), was stopped, or ended with an exit
// status or a signal; what it wrote to its output and error streams, in the order written.
struct CommandOutcome {
    int startError = 0; // errno when it could not be started
    int exitStatus = -1;
    int signal = 0;     // the signal that ended it, 0 when it exited
    bool stopped = false;
    bool outputCut = false; // more than OutputLimit bytes were written; the rest was dropped
    std::string output;
};

// Runs argv (argv[0] looked up on PATH) in folder, without a shell: each argument reaches the
// program as the bytes given. Its input is empty; the calling thread waits for it, reading
// what it writes. When stop turns true, the command is sent SIGTERM.
CommandOutcome RunCommand(const std::vector<std::string>& argv, const std::string& folder,
                          const std::atomic_bool& stop);
inline constexpr std::size_t OutputLimit = 1 << 20;

// Starts argv (argv[0] looked up on PATH) in folder, in a session of its own, and lets it go;
// it is waited for out of sight so that it leaves no zombie. 0, or the errno why it could not
// start.
int StartDetached(const std::vector<std::string>& argv, const std::string& folder);

} // namespace tallyvane
