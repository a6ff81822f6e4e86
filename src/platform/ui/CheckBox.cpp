/*
 * Calls sendAction on each clicked signal, which setChecked does not emit.
 */
#include "platform/ui/CheckBox.h"

namespace vm {

CheckBox::CheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
    connect(this, &QCheckBox::clicked, this, &CheckBox::sendAction);
}

}  // namespace vm

#include "moc_CheckBox.cpp"
