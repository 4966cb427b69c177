/*
 * Opens a device kind's profile list the way the application does at start-up, and reads a mouse
 * with its selected profile for command-line use. OpenProfileList looks up the kind, then finds
 * the kind's folder, or creates it when the list asks for that. It points the list at the folder
 * and at the shipped default document, then loads the list. SelectedProfileFileName runs it on a
 * list of its own. ReadMouseWithSelectedProfile returns ReadMouse's code, and
 * ReportMouseReadFailure turns such a code into a message.
 */
#include "cli/profile_folder.h"
#include "cli/discovery_session.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/zentrel_mouse_device.h"
#include "link/supported_devices.h"
#include "profiles/data_folders.h"
#include "profiles/profile_list.h"

bool OpenProfileList(const std::string& kind, ProfileList& list, std::string& error) {
    const DeviceKindRow* row = KindOfName(kind);
    if (!row) {
        error = "unknown device kind '" + kind + "'";
        return false;
    }
    // made stays 0 when the folder is only looked up, so only a failed creation, which leaves an
    // errno value here, stops the open.
    int made = 0;
    const std::string folder = list.CreatesMissing() ? DeviceFolder(row->FolderName(), &made)
                                                     : DeviceFolderPath(row->FolderName());
    if (made != 0) {
        error = "cannot create the folder " + folder + ": " + std::strerror(made);
        return false;
    }
    list.SetDeviceKind(row->profileListKind);
    list.SetProfilePaths(folder, DefaultDataFolder() + row->FolderName() + ".Json");
    // Cleared before the load so that a write error left from an earlier use of the same list
    // object is not reported for this one.
    list.ClearWriteError();
    list.LoadProfileList();
    // A negative index means no profile could be taken; without a recorded write error the message
    // falls back to EIO's text.
    if (list.CurrentIndex() < 0 || list.WriteError() != 0) {
        error =
            list.WriteError() != 0
                ? "cannot write " + list.WriteErrorPath() + ": " + WriteErrorText(list.WriteError())
                : "cannot write the profile list in " + folder + ": " + std::strerror(EIO);
        return false;
    }
    return true;
}

std::string SelectedProfileFileName(const std::string& kind, std::string& error) {
    ProfileList list;
    if (!OpenProfileList(kind, list, error))
        return "";
    return list.SelectedProfileId();
}

int ReadMouseWithSelectedProfile(CZentrelMouseDevice& mouse) {
    PrepareDevice(mouse);
    const int read = mouse.ReadMouse();
    // r730ctl's own device object draws no preview; the application's keeps its.
    if (!DevicesLentToThisThread())
        mouse.StopLightingThread();
    return read;
}

void ReportMouseReadFailure(CZentrelMouseDevice& mouse, int result, const std::string& command,
                            std::FILE* err) {
    std::fprintf(err, "r730ctl: %s: %s: %s (result %d)\n", command.c_str(),
                 mouse.SettingsReadFailed() ? "could not read the mouse's settings"
                                            : "cannot read the mouse",
                 ResultText(result, "mouse").c_str(), result);
}
