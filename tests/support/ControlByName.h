#pragma once
// A control found by its outlet name (its objectName) inside a window or panel, as tests reach
// the controls that their windows keep to their controllers. A name the window does not carry
// fails the test at once.
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace vm::test {

template <class Control>
Control* controlNamed(const QWidget& within, const QString& name) {
    auto* found = within.findChild<Control*>(name);
    if (!found) {
        throw std::runtime_error("no control " + name.toStdString());
    }
    return found;
}
template <class Control>
Control* controlNamed(const QWidget& within, const char* name) {
    return controlNamed<Control>(within, QString::fromLatin1(name));
}

}  // namespace vm::test
