// Makes the device object of a device-type row through the kind table (not
// yet set up: the device manager sets it up when it creates it).
#pragma once

#include <memory>

#include "devices/zentrel_usb_device.h"

std::unique_ptr<CZentrelUSBDevice> MakeDeviceObject(int typeRow);
