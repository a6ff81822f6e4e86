#pragma once
// What the DoroLink login tells the operator beyond its controls on the Radio preferences: the
// signed-in identity shown there, and a warning alert. The application's controller implements
// it; tests implement it in a few lines. Called on the main thread only.
#include <QString>

#include <string>

namespace vm {

class DoroLinkAuthHost {
public:
    virtual ~DoroLinkAuthHost() = default;

    // The claims (JSON text) of the signed-in identity; empty clears it.
    virtual void displayIdToken(const std::string& claims) = 0;
    // A warning alert with one "OK" button, run modally.
    virtual void showWarning(const QString& message, const QString& informative) = 0;
};

}  // namespace vm
