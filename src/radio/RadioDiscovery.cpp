// Parsing of discovery datagrams into radio records.
#include "radio/RadioDiscovery.h"

#include "platform/core/DispatchClock.h"
#include "platform/core/Log.h"
#include "platform/core/TextValues.h"
#include "radio/RadioVersion.h"
#include "radio/VITA.h"
#include "util/TextUnits.h"
#include "util/Utf16.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace vm::discovery {

namespace {

// Tokens are numbered from 1, 27 in all, matching parserTokens one for one; applyField switches on
// these values.
enum Token : int {
    kIp = 1,
    kPort,
    kModel,
    kSerial,
    kCallsign,
    kNickname,
    kDiscoveryProtocolVersion,
    kVersion,
    kStatus,
    kInUseIp,
    kInUseHost,
    kMaxLicensedVersion,
    kRadioLicenseId,
    kRequiresAdditionalLicense,
    kFpcMac,
    kWanConnected,
    kLicensedClients,
    kAvailableClients,
    kMaxPanadapters,
    kAvailablePanadapters,
    kMaxSlices,
    kAvailableSlices,
    kGuiClientIps,
    kGuiClientHosts,
    kGuiClientPrograms,
    kGuiClientStations,
    kGuiClientHandles,
};

// Legacy layout: text slots of the model and the serial number; the name runs to the end.
constexpr std::size_t kMarkerOffset = 4;
// The slots are [16,52) for the model, [52,88) for the serial number, and [88,end) for the name,
// each 36 bytes apart from the open-ended name.
constexpr std::size_t kModelOffset = 16;
constexpr std::size_t kSerialOffset = 52;
constexpr std::size_t kNameOffset = 88;

bool isLegacy(const Bytes& data) {
    // Six bytes are needed to read the two marker bytes at offsets 4 and 5.
    if (data.size() < kMarkerOffset + 2) {
        return false;
    }
    const auto lo = static_cast<unsigned char>(data[kMarkerOffset]);
    const auto hi = static_cast<unsigned char>(data[kMarkerOffset + 1]);
    // The marker is little-endian: byte 4 is the low half and byte 5 the high half, so 0x13
    // followed by 0x80 reads as 0x8013.
    return (hi << 8 | lo) == kLegacyMarker;
}

// The NUL-terminated text in [from, to), cut at the end of the datagram; empty when it is not
// UTF-8.
std::string slotText(const Bytes& data, std::size_t from, std::size_t to) {
    // A slot that starts at or past the end of the datagram is empty.
    if (from >= data.size()) {
        return {};
    }
    // The end is clamped to the datagram's size. A 70-byte datagram gives the serial slot [52,70),
    // 18 bytes.
    std::string_view slot(data.data() + from, std::min(to, data.size()) - from);
    // With no NUL, find returns npos and substr keeps the whole slot.
    slot = slot.substr(0, slot.find('\0'));
    return utf16::isValidUtf8(slot) ? std::string(slot) : std::string();
}

RadioInstance legacyRecord(const Bytes& data, const std::string& senderHost) {
    const std::string model = slotText(data, kModelOffset, kSerialOffset);
    const std::string serial = slotText(data, kSerialOffset, kNameOffset);
    std::string name = slotText(data, kNameOffset, data.size());
    // An empty or non-UTF-8 name falls back to the name derived from the serial number.
    if (name.empty()) {
        name = doroRadioNameFromSerialNumber(serial);
    }
    // A legacy record always uses the sender's host and the fixed legacy port; every other field
    // is left empty.
    return RadioInstance(senderHost, kLegacyPort, model, serial, name, {}, {}, {}, {}, {}, {}, {});
}

std::vector<std::string> list(const std::string& value) {
    return strings::units::split(value, ',');
}

// The key=value text of a VITA announcement; nothing for any other packet.
std::optional<std::string> announcementText(const Bytes& data) {
    // Anything that is not a VITA packet with a class id, the discovery class code and a payload
    // yields nothing.
    const VITA packet{std::string_view(data)};
    if (!packet.classIdPresent || packet.packetClassCode != kDiscoveryClassCode ||
        !packet.payload) {
        return std::nullopt;
    }
    // The text ends at the payload's end or at a NUL (radios pad the payload to whole words).
    std::string_view text(packet.payload, packet.payloadLength);
    text = text.substr(0, text.find('\0'));
    // Text that is not UTF-8 gives an empty string, not nothing, so vitaRecord still returns a
    // record, just without fields.
    return utf16::isValidUtf8(text) ? std::string(text) : std::string();
}

// Each key=value token of the text, in order; tokens without a value are skipped, and what
// follows a second "=" is dropped.
template <class Apply>
void forEachField(const std::string& text, Apply apply) {
    for (const std::string& token : strings::units::split(text, ' ')) {
        // "a=b=c" splits into three parts and applies a=b. A bare "flag" has one part and is
        // skipped.
        const auto parts = strings::units::split(token, '=');
        if (parts.size() >= 2) {
            apply(parts[0], parts[1]);
        }
    }
}

std::optional<RadioInstance> vitaRecord(const Bytes& data) {
    const auto text = announcementText(data);
    if (!text) {
        return std::nullopt;
    }
    RadioInstance record;
    forEachField(*text, [&](const std::string& key, const std::string& value) {
        applyField(record, key, value);
    });
    // Only VITA records are stamped here.
    record.lastSeen = DispatchClock::now();
    return record;
}

}  // namespace

const TokenTable& parserTokens() {
    // A function-local static is built once, on first use, and C++ makes that first initialisation
    // thread-safe.
    static const TokenTable table{
        {"ip", kIp},
        {"port", kPort},
        {"model", kModel},
        {"serial", kSerial},
        {"callsign", kCallsign},
        {"nickname", kNickname},
        {"discovery_protocol_version", kDiscoveryProtocolVersion},
        {"version", kVersion},
        {"status", kStatus},
        {"inuse_ip", kInUseIp},
        {"inuse_host", kInUseHost},
        {"max_licensed_version", kMaxLicensedVersion},
        {"radio_license_id", kRadioLicenseId},
        {"requires_additional_license", kRequiresAdditionalLicense},
        {"fpc_mac", kFpcMac},
        {"wan_connected", kWanConnected},
        {"licensed_clients", kLicensedClients},
        {"available_clients", kAvailableClients},
        {"max_panadapters", kMaxPanadapters},
        {"available_panadapters", kAvailablePanadapters},
        {"max_slices", kMaxSlices},
        {"available_slices", kAvailableSlices},
        {"gui_client_ips", kGuiClientIps},
        {"gui_client_hosts", kGuiClientHosts},
        {"gui_client_programs", kGuiClientPrograms},
        {"gui_client_stations", kGuiClientStations},
        {"gui_client_handles", kGuiClientHandles},
    };
    return table;
}

void applyField(RadioInstance& r, const std::string& key, const std::string& value) {
    const int token = parserTokens().lookup(key);
    switch (token) {
        case kIp: r.ipAddress = value; break;
        case kPort: r.port = textIntValue(value); break;
        case kModel: r.model = value; break;
        case kSerial: r.serialNum = value; break;
        case kCallsign: r.callsign = value; break;
        // The fallback uses the serial number read so far. If "nickname" comes before "serial", it
        // is derived from an empty serial.
        case kNickname:
            r.name =
                value.empty() ? doroRadioNameFromSerialNumber(r.serialNum.value_or("")) : value;
            break;
        case kDiscoveryProtocolVersion: {
            r.dpVersion = value;
            // The protocol version defaults to 2.0 and is replaced only when the text parses to a
            // number above 0.
            r.pversion = 2.0;
            const double version = versionStringToDouble(value);
            if (version > 0) {
                r.pversion = version;
            }
            break;
        }
        case kVersion: applyFirmwareVersion(r, value); break;
        case kStatus: r.status = value; break;
        case kInUseIp: r.inUseIp = value; break;
        case kInUseHost: r.inUseHost = value; break;
        case kMaxLicensedVersion: r.max_licensed_version = value; break;
        case kRadioLicenseId: r.radio_license_id = value; break;
        case kRequiresAdditionalLicense: r.requires_additional_license = textIntValue(value); break;
        // These keys are known but deliberately ignored: they change nothing and are not logged as
        // unrecognised.
        case kFpcMac:
        case kWanConnected: break;
        case kLicensedClients: r.licensedClients = textIntValue(value); break;
        case kAvailableClients: r.availableClients = textIntValue(value); break;
        case kMaxPanadapters: r.maxPanadapters = textIntValue(value); break;
        case kAvailablePanadapters: r.availablePanadapters = textIntValue(value); break;
        case kMaxSlices: r.maxSlices = textIntValue(value); break;
        case kAvailableSlices: r.availableSlices = textIntValue(value); break;
        case kGuiClientIps: r.guiClientIps = list(value); break;
        case kGuiClientHosts: r.guiClientHosts = list(value); break;
        case kGuiClientPrograms: r.guiClientPrograms = list(value); break;
        case kGuiClientStations: r.guiClientStations = list(value); break;
        case kGuiClientHandles: r.guiClientHandles = list(value); break;
        default:
            // Any key not in the table ends up here and is logged with the token lookup returned.
            log("udpSocket:didReceiveData Unrecognized token:[{}] k:[{}] value:[{}]", token, key,
                value);
    }
}

std::optional<RadioInstance> recordFromDatagram(const Bytes& datagram,
                                                const std::string& senderHost) {
    // The legacy marker is tested first; a datagram that is neither legacy nor a VITA announcement
    // yields nothing.
    if (isLegacy(datagram)) {
        return legacyRecord(datagram, senderHost);
    }
    return vitaRecord(datagram);
}

std::optional<AnnouncedRadio> announcedIdentity(const Bytes& datagram,
                                                const std::string& senderHost) {
    if (isLegacy(datagram)) {
        return AnnouncedRadio{RadioIdentity::of(legacyRecord(datagram, senderHost)), kLegacyPort};
    }
    const auto text = announcementText(datagram);
    if (!text) {
        return std::nullopt;
    }
    // Only the keys of the identity and the port, so that nothing of the rest is logged.
    RadioInstance record;
    forEachField(*text, [&](const std::string& key, const std::string& value) {
        const int token = parserTokens().lookup(key);
        // Only ip, port, model, serial and nickname reach applyField, so no other field is stored
        // and no unknown key is logged.
        if (token == kIp || token == kPort || token == kModel || token == kSerial ||
            token == kNickname) {
            applyField(record, key, value);
        }
    });
    // A VITA announcement without a "port" key names port 0.
    return AnnouncedRadio{RadioIdentity::of(record), record.port.value_or(0)};
}

}  // namespace vm::discovery
