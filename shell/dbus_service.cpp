/*
 * Puts the application on the session bus: the three row structs are marshalled as D-Bus
 * structures and registered once with QtDBus, and AppBusService hands each exported slot to its
 * BusBackend. Register must succeed before the bus can reach the object, and the destructor
 * withdraws it only when registered_ is set. RunCommand defers its reply, so the answer (code,
 * output, errors) goes out later, when the backend calls its callback.
 */
#include "shell/dbus_service.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>

#include "devices/app_bus.h"
#include "link/debug_trace.h"

// The field order here must match operator>> below, since D-Bus structures are read by position;
// this row travels as (uuu).
QDBusArgument& operator<<(QDBusArgument& arg, const BusInterfaceRow& row) {
    arg.beginStructure();
    arg << row.vendorId << row.productId << row.deviceType;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, BusInterfaceRow& row) {
    arg.beginStructure();
    arg >> row.vendorId >> row.productId >> row.deviceType;
    arg.endStructure();
    return arg;
}
// Marshalled as (ssuui): kind, connection, vendor, product, then the battery as a signed int so
// that -1 survives.
QDBusArgument& operator<<(QDBusArgument& arg, const BusDeviceRow& row) {
    arg.beginStructure();
    arg << row.kind << row.connection << row.vendorId << row.productId << row.battery;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, BusDeviceRow& row) {
    arg.beginStructure();
    arg >> row.kind >> row.connection >> row.vendorId >> row.productId >> row.battery;
    arg.endStructure();
    return arg;
}
// Marshalled as (sss).
QDBusArgument& operator<<(QDBusArgument& arg, const BusUpdateRow& row) {
    arg.beginStructure();
    arg << row.target << row.version << row.information;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, BusUpdateRow& row) {
    arg.beginStructure();
    arg >> row.target >> row.version >> row.information;
    arg.endStructure();
    return arg;
}

// The static local runs its initialiser once, even from several threads, so each constructor may
// call this. The QList forms need their own registration to travel as arrays such as a(uuu).
void RegisterBusTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<BusInterfaceRow>();
        qDBusRegisterMetaType<QList<BusInterfaceRow>>();
        qDBusRegisterMetaType<BusDeviceRow>();
        qDBusRegisterMetaType<QList<BusDeviceRow>>();
        qDBusRegisterMetaType<BusUpdateRow>();
        qDBusRegisterMetaType<QList<BusUpdateRow>>();
        return true;
    }();
    (void)done;
}

// The isEmpty check keeps an unset runtime folder from testing "/bus" at the filesystem root; any
// file named bus counts, socket or not.
bool SessionBusConfigured() {
    if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

AppBusService::AppBusService(BusBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
    RegisterBusTypes();
}

AppBusService::~AppBusService() {
    if (!registered_)
        return;
    bus_.unregisterService(QString::fromLatin1(kAppBusName));
    bus_.unregisterObject(QString::fromLatin1(kAppBusPath));
}

// The object is offered before the name is taken; when the name fails the object is withdrawn
// again, so a failed Register leaves nothing on the bus and registered_ stays false.
bool AppBusService::Register(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        DebugTrace("no session bus: the D-Bus interface is off");
        return false;
    }
    bus_ = bus;
    // Only Q_SCRIPTABLE members are exported, so the updateInformation signal stays inside the
    // process.
    if (!bus_.registerObject(
            QString::fromLatin1(kAppBusPath), this,
            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
        DebugTrace("the D-Bus object could not be offered: " +
                   bus_.lastError().message().toStdString());
        return false;
    }
    if (!bus_.registerService(QString::fromLatin1(kAppBusName))) {
        DebugTrace(std::string("the D-Bus name ") + kAppBusName +
                   " is taken: the D-Bus interface is off");
        bus_.unregisterObject(QString::fromLatin1(kAppBusPath));
        return false;
    }
    registered_ = true;
    return true;
}

void AppBusService::GameEvent(const QString& name, int w, uint v) {
    // The backend is called either way; an error reply is sent only inside a D-Bus call, because
    // sendErrorReply needs the call's context.
    if (!backend_.GameEvent(name, w, v) && calledFromDBus())
        sendErrorReply(
            QDBusError::InvalidArgs,
            "unknown game event '" + name + "' (Game_Start, Game_End, Game_Kill, Game_Death)");
}

// The reference parameter becomes a second output argument, so the reply carries (au, a(uuu)).
QList<uint> AppBusService::Diagnostics(QList<BusInterfaceRow>& interfaces) {
    interfaces = backend_.InterfaceRows();
    return backend_.Counters();
}

QList<BusDeviceRow> AppBusService::Devices() {
    return backend_.DeviceRows();
}

QStringList AppBusService::MonitorLines() {
    return backend_.MonitorLines();
}

// Only in-process receivers, such as the settings window, see this signal.
void AppBusService::SetUpdateInformation(const QList<BusUpdateRow>& rows) {
    emit updateInformation(rows);
}

void AppBusService::SetAudioLevels(const QList<int>& values) {
    backend_.AudioLevels(values);
}

void AppBusService::SetAudioColour(const QList<int>& values) {
    backend_.AudioColour(values);
}

// A direct C++ call gets exit code 2 and the error text; out is left as it was.
int AppBusService::RunCommand(const QStringList& args, QString& out, QString& err) {
    if (!calledFromDBus()) {
        err = "r730cfg: commands come over the bus\n";
        return 2;
    }
    // The answer goes when the device's queue has carried the command out.
    setDelayedReply(true);
    // The message and connection are copied now, because the context is valid only during this
    // slot call and the reply is sent later from the callback.
    const QDBusMessage request = message();
    QDBusConnection bus = connection();
    backend_.RunCommand(
        args, [request, bus](int code, const QString& printed, const QString& said) mutable {
            // The reply's arguments follow the slot's outputs: the int, then out, then err.
            bus.send(request.createReply(QVariantList{code, printed, said}));
        });
    (void)out;
    // With a delayed reply QtDBus ignores this return value and out.
    return 0;
}
