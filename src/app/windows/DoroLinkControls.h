#pragma once
// The DoroLink controls of the Radio preferences, as the DoroLink login and its tables drive
// them: the server light (its image and tool tip), the DoroLink check box, the network test's
// button, the progress indicator while a request is out, and the row chosen in the DoroLink radio
// table. The page owns them and answers; tests answer in a few lines. Main thread only.
#include <QImage>
#include <QString>

namespace vm {

class DoroLinkControls {
public:
    virtual ~DoroLinkControls() = default;

    virtual void setDoroLinkServerImage(const QImage& image) = 0;
    virtual void setDoroLinkServerToolTip(const QString& text) = 0;
    // The DoroLink check box goes off.
    virtual void uncheckDoroLinkButton() = 0;
    virtual void setNetworkTestEnabled(bool enabled) = 0;
    virtual void setDoroLinkBusy(bool busy) = 0;
    // The selected row of the DoroLink radio table, -1 without a selection.
    virtual int selectedRemoteRow() const = 0;
};

}  // namespace vm
