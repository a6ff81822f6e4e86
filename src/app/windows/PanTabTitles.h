#pragma once
// The titles of the panadapters' tabs in the preferences, as a pan's controller sets its own. The
// Panadapters preferences page owns the tabs and implements it. Main thread only.
#include <QString>

namespace vm {

class PanTabTitles {
public:
    virtual ~PanTabTitles() = default;

    // The label of pan 0 to 3's tab.
    virtual void setPanTabTitle(int pan, const QString& title) = 0;
};

}  // namespace vm
