// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ActionOutputWindow.h"

#include "presentation/CleanupTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tallyvane {

void ShowActionOutput(QWidget* owner, const QString& name, const CommandOutcome& outcome)
{
    auto* window = new QDialog(owner);
    window->setObjectName(QStringLiteral("ActionOutput"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(name);
    auto* status = new QLabel(ActionEndText(name, outcome.exitStatus, outcome.signal, outcome.startError), window);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    auto* output = new QPlainTextEdit(window);
    output->setObjectName(QStringLiteral("output"));
    output->setReadOnly(true);
    output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text = QString::fromUtf8(outcome.output.data(), static_cast<qsizetype>(outcome.output.size()));
    if (outcome.outputCut)
        text += QStringLiteral("\n") + QString::fromUtf8(ActionOutputCut);
    output->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(status);
    layout->addWidget(output, 1);
    layout->addWidget(buttons);
    window->resize(560, 360);
    window->show();
}

} // namespace tallyvane
