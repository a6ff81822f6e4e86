#pragma once
// Creating, changing and removing tracking notch filters and transverters on the radio, and finding
// a transverter by key or by frequency. Commands are sent at once on the calling thread; the
// records change only when the radio's status comes back.
#include "radio/RadioState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vm {

class RadioCommandChannel;
class TNF;
class Xvtr;

class RadioXvtrTnfCommands {
public:
    // The widths saveTNF sends, MHz (5 Hz to 6 kHz, both included).
    static constexpr double kTnfMinWidth = 0.000005;
    static constexpr double kTnfMaxWidth = 0.006;

    RadioXvtrTnfCommands(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

    void createTNF(double frequency);
    void removeTNF(std::int32_t tnfId);
    void saveTNF(const TNF& tnf);
    void cmdCreateXvtr();
    void cmdRemoveXvtr(const std::string& key);
    void cmdSetXvtr(const std::string& key, const std::string& param, const std::string& value);
    std::shared_ptr<Xvtr> xvtrForKey(const std::string& key) const;
    std::shared_ptr<Xvtr> xvtrForFrequency(double frequency) const;
    void xvtrChangeCallback(const std::string& response);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
};

}  // namespace vm
