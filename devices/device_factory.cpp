/*
 * Returns the row's device object, not yet set up, or null for a row outside the kind table.
 */
#include "devices/device_factory.h"

#include "devices/device_kind.h"

std::unique_ptr<CZentrelUSBDevice> MakeDeviceObject(int typeRow) {
    const DeviceKindRow* kind = KindOfTypeRow(typeRow);
    return kind ? kind->make() : nullptr;
}
