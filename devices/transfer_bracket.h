// The transfer bracket of the longer exchanges (settings block, key table,
// macro block, the full read): OpenTransfer, the steps, CloseTransfer.
#pragma once

#include <functional>
#include <initializer_list>

#include "link/device_link.h"

// Runs `steps` inside a transfer bracket. `reachable` (empty: always) is asked
// before the bracket and before each step. Returns the first result that is
// not kResultOk, in the order OpenTransfer, the steps, CloseTransfer; a failed
// reachability check counts as kResultNoReply. A failure ends the steps; the
// bracket is closed in every case once it was opened. Nothing at all is sent
// when the device is not reachable at the start.
int RunTransfer(DeviceLink& link, const std::function<bool()>& reachable,
                std::initializer_list<std::function<int()>> steps);
