/*
 * Puts a DoroLink identity token's claims on the Radio preferences page and shows DoroLink
 * warnings in the windows' appearance. displayIdToken first cancels any picture fetch and blanks
 * the picture. It then clears the identity for empty claims, shows the parse error for text that
 * is not a JSON object, or fills in the e-mail and name and starts fetching the picture the claims
 * name. The picture is applied whenever it arrives, and only if the page still exists.
 */
#include "app/shell/DoroLinkIdentity.h"

#include "app/shell/FailureAlerts.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/core/Log.h"
#include "platform/ui/WindowAppearance.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QUrl>

namespace vm {

DoroLinkIdentity::DoroLinkIdentity(RadioPrefsPage& page,
                                   std::weak_ptr<const WindowAppearance> appearance)
    : page_(&page), appearance_(std::move(appearance)) {}

void DoroLinkIdentity::displayIdToken(const std::string& json) {
    picture_.cancel();  // a picture still on its way belongs to the identity before
    // The page is held by a QPointer; once it is deleted only the cancel above still happens.
    if (!page_) {
        return;
    }
    RadioPrefsPage& page = *page_;
    // Blanked before the claims are looked at, so an earlier identity's picture never stays next
    // to a new or cleared one.
    page.setIdentityPicture({});
    if (json.empty()) {
        page.setIdentityEmail({});
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // A parse error wins over the non-object case, so JSON that parses but is, for example, an
        // array reads "not a JSON object".
        const std::string description = error.error != QJsonParseError::NoError
                                            ? error.errorString().toStdString()
                                            : "not a JSON object";
        log("displayIdToken:error: {}", description);
        // The reason goes in the e-mail field, so the operator sees it without reading the log.
        page.setIdentityEmail(QString::fromStdString(description));
        page.setIdentityStatus(QStringLiteral("DoroLink"));
        return;
    }
    const QJsonObject claims = document.object();
    page.setIdentityEmail(claims.value("email").toString());
    // Missing claims read as empty strings; given name "A" and family name "B" show as "DoroLink:
    // A B".
    page.setIdentityStatus(
        QStringLiteral("DoroLink: %1 %2")
            .arg(claims.value("given_name").toString(), claims.value("family_name").toString()));
    // The picture comes over the network: it is shown when it arrives, never waited for here.
    const QUrl picture(claims.value("picture").toString());
    // Without a picture claim the URL is empty and no fetch is started.
    if (!picture.isValid() || picture.isEmpty()) {
        return;
    }
    // The callback captures its own QPointer to the page, so a page deleted before the picture
    // arrives is skipped.
    picture_.fetch(picture, [target = page_](const QPixmap& image) {
        if (target) {
            target->setIdentityPicture(image);
        }
    });
}

void DoroLinkIdentity::showWarning(const QString& message, const QString& informative) {
    // Once the appearance provider is gone, the alert uses the default appearance.
    const auto appearance = appearance_.lock();
    warn(message.toStdString(), informative.toStdString(),
         appearance ? appearance->windowAppearance() : std::nullopt);
}

}  // namespace vm
