#pragma once
// A panadapter controller on its own: pan `kPan`'s window and views talking to a fake display
// controller, its settings page, and a host that keeps the tab labels it is given and names
// every transverter band after its key.
#include "app/panels/PanadapterController.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanTabTitles.h"
#include "session/PanNames.h"
#include "support/DebugSwitchStandIn.h"
#include "support/QueueBarrier.h"
#include "support/display/FakeDisplayController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace vm::test {

class FakePanadapterHost : public PanNames, public PanTabTitles {
public:
    std::string xvtrNameForXKey(const std::string& band) const override {
        return "xvtr " + band.substr(1);
    }
    std::string panNameForFrequency(double) const override { return ""; }
    void setPanTabTitle(int pan, const QString& label) override {
        tabLabels[pan] = label.toStdString();
    }
    PanadapterController::Around around() { return {debug, *this, *this}; }

    std::shared_ptr<DebugSwitchStandIn> debug = std::make_shared<DebugSwitchStandIn>();
    std::map<int, std::string> tabLabels;
};

class PanadapterFixture : public ::testing::Test {
protected:
    static constexpr int kPan = 2;

    void TearDown() override {
        controller.reset();
        mainQueueBarrier();
    }

    PanControls& controls() { return *controller->panControls; }

    FakePanadapterHost host;
    FakeDisplayController display;
    PanSettingsPage settings{kPan};
    std::shared_ptr<PanadapterController> controller =
        PanadapterController::create(kPan, host.around(), display, &settings);
};

}  // namespace vm::test
