/*
 * Maps device-type rows, device types, roles and kind names to the words that r730ctl prints and
 * accepts. A row or type with no kind gives an empty string, and any role other than kRoleCommand
 * prints as "companion".
 */
#include "cli/device_kinds.h"

#include "devices/device_kind.h"
#include "devices/device_types.h"
#include "link/supported_devices.h"

const char* KindOfRow(int typeRow) {
    const DeviceKindRow* kind = KindOfTypeRow(typeRow);
    return kind ? kind->cliName : "";
}

const char* KindOfType(int deviceType) {
    const DeviceKindRow* kind = KindOfDeviceType(deviceType);
    return kind ? kind->cliName : "";
}

const char* ConnectionOfType(int deviceType) {
    return IsReceiverType(deviceType) ? "receiver" : "cable";
}

const char* RoleName(int role) {
    return role == kRoleCommand ? "command" : "companion";
}

bool IsKindName(const std::string& name) {
    return KindOfName(name) != nullptr;
}
