#pragma once
// What the DoroLink login tells the operator on the Radio preferences: the signed-in identity
// (e-mail, name, and the picture its token names, fetched in bounds) and a warning alert in the
// windows' appearance. Main thread only.
#include "app/dorolink/DoroLinkAuthHost.h"
#include "app/shell/IdentityPicture.h"

#include <QPointer>

#include <memory>

namespace vm {

class RadioPrefsPage;
class WindowAppearance;

class DoroLinkIdentity : public DoroLinkAuthHost {
public:
    // The identity shows on `page`, which outlives it but for tasks queued at the end.
    DoroLinkIdentity(RadioPrefsPage& page, std::weak_ptr<const WindowAppearance> appearance);

    // Empty claims clear the identity; claims that are no JSON object show why. A picture still
    // on its way belongs to the identity before and is dropped.
    void displayIdToken(const std::string& claims) override;
    void showWarning(const QString& message, const QString& informative) override;

private:
    QPointer<RadioPrefsPage> page_;
    const std::weak_ptr<const WindowAppearance> appearance_;
    IdentityPicture picture_;
};

}  // namespace vm
