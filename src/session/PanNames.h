#pragma once
// The names the panels show for a band: a transverter band's name from the open radio's
// transverters, and the band of the panadapter that shows a frequency. The client session
// answers them; tests answer in a line. Main thread only.
#include <string>

namespace vm {

class PanNames {
public:
    virtual ~PanNames() = default;

    // The name of the open radio's transverter of a band "X<key>"; "?" without one.
    virtual std::string xvtrNameForXKey(const std::string& band) const = 0;
    // The band name of the panadapter that shows a frequency ("20M", or the transverter's name);
    // "" when none shows it.
    virtual std::string panNameForFrequency(double mhz) const = 0;
};

}  // namespace vm
