/*
 * Wraps device steps in OpenTransfer and CloseTransfer, checking reachability before each step,
 * and reports the first failure, else the close result.
 */
#include "devices/transfer_bracket.h"

#include "devices/lock_order.h"
#include "link/device_commands.h"
#include "link/result_codes.h"

int RunTransfer(DeviceLink& link, const std::function<bool()>& reachable,
                std::initializer_list<std::function<int()>> steps) {
    CheckNoDeviceLocks("a transfer");
    // An empty function counts as reachable.
    auto stillReachable = [&] { return !reachable || reachable(); };
    if (!stillReachable())
        return kResultNoReply;
    int result = OpenTransfer(link);
    if (result == kResultOk) {
        for (const std::function<int()>& step : steps) {
            result = stillReachable() ? step() : kResultNoReply;
            if (result != kResultOk)
                break;
        }
    }
    const int closed = CloseTransfer(link);
    // A failure from the open or a step outranks the close result.
    return result != kResultOk ? result : closed;
}
