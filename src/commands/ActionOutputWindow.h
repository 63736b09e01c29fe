// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ChildProcess.h"

#include <QString>

class QWidget;

namespace tallyvane {

// A small window, owned by owner and not modal, with how the user's action name ended and
// what it wrote; it goes when closed.
void ShowActionOutput(QWidget* owner, const QString& name, const CommandOutcome& outcome);

} // namespace tallyvane
