#include "devices/profile_follow.h"

#include "devices/device_kind.h"
#include "devices/profile_apply.h"
#include "devices/zentrel_usb_device.h"
#include "profiles/basic_profile_data.h"
#include "profiles/folder_lock.h"
#include "profiles/json_file_util.h"
#include "profiles/profile_list.h"

bool FollowProfileFiles(CZentrelUSBDevice& device) {
    CBasicProfiledata* data = device.ProfileData();
    if (!data || data->GetProfilePath().empty())
        return false;
    const FolderLock lock(device.ProfileFolder());
    const DeviceKindRow& kind = KindOf(device);
    bool reload = false;
    if (kind.takeProfileId) {
        ProfileList list;
        OpenDeviceProfileList(device, list);
        const std::string id = list.ProfileId(list.CurrentIndex());
        if (!id.empty() && device.ProfileFolder() + id + ".Json" != data->GetProfilePath()) {
            kind.takeProfileId(device, id);
            reload = true;
        }
    }
    if (!reload) {
        // Our own saves write what the device holds: only another writer's
        // change makes the file differ.
        const Json::Value file = CJsonFileUtil::ReadJsonFile(data->GetProfilePath());
        const Json::Value& onDisk =
            file["Device"][static_cast<Json::ArrayIndex>(data->GetDeviceIndex())];
        // Compared as text: a number read back may differ from the one held in
        // type (signed, unsigned) but not in value.
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        reload = onDisk.isObject() && Json::writeString(writer, onDisk) !=
                                          Json::writeString(writer, data->GetDocument());
    }
    if (!reload)
        return false;
    device.LoadSelectedProfile();
    device.ApplyToPage();
    return true;
}
