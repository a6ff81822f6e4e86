/*
 * A save dialog built from the panel's fields and run modally through runModalDialog. When a test
 * responder is set, it answers in place of the user: a name accepts the dialog with that file, and
 * nothing cancels it. The chosen path comes back with the first type's extension added when its
 * own is not one of the types.
 */
#include "platform/ui/SavePanel.h"

#include "platform/ui/ModalRun.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <utility>

namespace vm {

namespace {

SavePanel::TestResponder& savePanelResponder() {
    // There is one responder per process. setTestResponder returns the one before it, so a test
    // can put it back.
    static SavePanel::TestResponder current;
    return current;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SavePanel::TestResponder SavePanel::setTestResponder(TestResponder next) {
    return std::exchange(savePanelResponder(), std::move(next));
}

std::optional<std::filesystem::path> SavePanel::runModal() {
    // Qt's own dialog: a desktop's native one would drop the labels and the message.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(qs(title_));
    if (!prompt_.empty()) {
        dialog.setLabelText(QFileDialog::Accept, qs(prompt_));
    }
    if (!nameFieldLabel_.empty()) {
        dialog.setLabelText(QFileDialog::FileName, qs(nameFieldLabel_));
    }
    if (!types_.empty()) {
        // Types {"wav", "raw"} give the filter "*.wav *.raw" and the default suffix "wav".
        QStringList patterns;
        for (const std::string& type : types_) {
            patterns << QStringLiteral("*.") + qs(type);
        }
        dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
        dialog.setDefaultSuffix(qs(types_.front()));
    }
    if (!message_.empty()) {
        // The message is added as a word-wrapped row across every column below the dialog's grid.
        // With any other layout it is not shown.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(qs(message_));
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (!directory_.empty()) {
        dialog.setDirectory(QString::fromStdString(directory_.string()));
    }
    // The panel's name is filled in as the starting file name.
    dialog.selectFile(qs(name_));

    std::function<void()> answer;
    if (savePanelResponder()) {
        answer = [this, &dialog] {
            if (auto name = savePanelResponder()(*this)) {
                dialog.selectFile(qs(*name));
                static_cast<QDialog&>(dialog).accept();  // as the prompt button does
            } else {
                dialog.reject();
            }
        };
    }
    // Cancelled, or accepted with no file, gives nullopt.
    if (runModalDialog(dialog, answer) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }

    std::filesystem::path chosen(dialog.selectedFiles().front().toStdString());
    if (!types_.empty()) {
        // The extension without its dot, "take.WAV" giving "WAV", compared with each type
        // case-insensitively.
        const QString extension = QString::fromStdString(chosen.extension().string()).mid(1);
        bool allowed = false;
        for (const std::string& type : types_) {
            allowed = allowed || extension.compare(qs(type), Qt::CaseInsensitive) == 0;
        }
        if (!allowed) {
            // With types {"wav"}, "take.txt" becomes "take.txt.wav" and "take" becomes "take.wav".
            chosen += "." + types_.front();
        }
    }
    return chosen;
}

}  // namespace vm
