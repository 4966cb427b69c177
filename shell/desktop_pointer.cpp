// GSettings only; no Qt header here (GLib's and Qt's keywords collide).
#include "shell/desktop_pointer.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKeys[] = {"speed", "double-click", "accel-profile"};

// dconf hands its writes to a service on the session bus; without a bus they
// are lost while every set still answers TRUE.
bool SessionBusReachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime != nullptr && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

DesktopPointer FindSupport() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return DesktopPointer::kNoSchema;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (schema == nullptr)
        return DesktopPointer::kNoSchema;
    bool complete = true;
    for (const char* key : kKeys)
        complete = complete && g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    if (!complete)
        return DesktopPointer::kNoSchema;
    // Without dconf (or a keyfile chosen with GSETTINGS_BACKEND) GSettings
    // falls back to memory: a write would be lost with this process.
    GSettingsBackend* backend = g_settings_backend_get_default();
    const char* type = G_OBJECT_TYPE_NAME(backend);
    const bool inMemory = std::strcmp(type, "GMemorySettingsBackend") == 0 ||
                          std::strcmp(type, "GNullSettingsBackend") == 0;
    const bool dconf = std::strcmp(type, "DConfSettingsBackend") == 0;
    g_object_unref(backend);
    if (dconf && !SessionBusReachable())
        return DesktopPointer::kNoBackend;
    return inMemory ? DesktopPointer::kNoBackend : DesktopPointer::kApplied;
}

}  // namespace

DesktopPointer DesktopPointerSupport() {
    static const DesktopPointer support = FindSupport();
    return support;
}

double DesktopPointerSpeed(int speed) {
    return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

DesktopPointer ApplyDesktopPointer(const PointerValues& values) {
    const DesktopPointer support = DesktopPointerSupport();
    if (support != DesktopPointer::kApplied)
        return support;
    GSettings* settings = g_settings_new(kSchema);
    // Each set is checked against the key's range by GSettings; a refused
    // value leaves the desktop's one.
    bool written = g_settings_set_double(settings, "speed", DesktopPointerSpeed(values.speed));
    written = g_settings_set_int(settings, "double-click", values.doubleClickMs) && written;
    written =
        g_settings_set_string(settings, "accel-profile", values.precision ? "adaptive" : "flat") &&
        written;
    // No g_settings_sync(): the UI thread does not wait for dconf; the
    // writes are on their way when the call returns.
    g_object_unref(settings);
    return written ? DesktopPointer::kApplied : DesktopPointer::kRefused;
}
