// Arbitrary bytes as discovery datagrams: the legacy fixed layout and the VITA-49 key=value
// announcement into radio records, and the identity read before the budget.
#include "FuzzHarnesses.h"
#include "radio/RadioDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int vm::fuzz::discovery(const std::uint8_t* data, std::size_t size) {
    const vm::Bytes bytes(reinterpret_cast<const char*>(data), size);
    const auto record = vm::discovery::recordFromDatagram(bytes, "127.0.0.1");
    // Texts come from inside the datagram only.
    if (record && record->serialNum && record->serialNum->size() > size) {
        std::abort();
    }
    // What the budget reads first says what the record says.
    const auto identity = vm::discovery::announcedIdentity(bytes, "127.0.0.1");
    if (identity.has_value() != record.has_value() ||
        (identity && (identity->radio.serial != record->serialNum.value_or("") ||
                      identity->port != record->port.value_or(0)))) {
        std::abort();
    }
    return 0;
}
