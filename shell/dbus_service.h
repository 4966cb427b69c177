// The application's interface on the session bus (one well-known name,
// introspectable): game events for the lighting, the diagnostics answer, the
// update information for the settings window, the audio companion's levels
// and colour for the keyboards, the devices present with a change signal, and
// r730ctl's commands, carried out with the application's own devices.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QDBusArgument;

// An interface table row: (vendor id, product id, device type).
struct BusInterfaceRow {
    uint vendorId = 0;
    uint productId = 0;
    uint deviceType = 0;
    bool operator==(const BusInterfaceRow&) const = default;
};
// A device present: (kind, connection, vendor id, product id, battery percent
// or -1 when it reports none).
struct BusDeviceRow {
    QString kind;
    QString connection;  // "cable", "receiver", "both"
    uint vendorId = 0;
    uint productId = 0;
    int battery = -1;
    bool operator==(const BusDeviceRow&) const = default;
};
// A row of the update information: (target name, version text, information text).
struct BusUpdateRow {
    QString target;
    QString version;
    QString information;
    bool operator==(const BusUpdateRow&) const = default;
};
Q_DECLARE_METATYPE(BusInterfaceRow)
Q_DECLARE_METATYPE(BusDeviceRow)
Q_DECLARE_METATYPE(BusUpdateRow)

QDBusArgument& operator<<(QDBusArgument& arg, const BusInterfaceRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, BusInterfaceRow& row);
QDBusArgument& operator<<(QDBusArgument& arg, const BusDeviceRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, BusDeviceRow& row);
QDBusArgument& operator<<(QDBusArgument& arg, const BusUpdateRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, BusUpdateRow& row);
// Registers the row types with QtDBus (once; before the first call).
void RegisterBusTypes();
// Whether a session bus is there to connect to (its address is set, or the
// session's runtime folder has its socket). Without one nothing is started
// to make one.
bool SessionBusConfigured();

// What the interface's methods do: the application's side.
class BusBackend {
  public:
    virtual ~BusBackend() = default;
    // False when `name` is none of the four game events.
    virtual bool GameEvent(const QString& name, int w, uint v) = 0;
    virtual QList<uint> Counters() = 0;
    virtual QList<BusInterfaceRow> InterfaceRows() = 0;
    virtual QList<BusDeviceRow> DeviceRows() = 0;
    virtual void AudioLevels(const QList<int>& values) = 0;
    virtual void AudioColour(const QList<int>& values) = 0;
    // Carries out r730ctl's command `args` and calls `done` on the UI thread.
    using CommandDone = std::function<void(int code, const QString& out, const QString& err)>;
    virtual void RunCommand(const QStringList& args, CommandDone done) = 0;
    // r730ctl monitor's lines of the interfaces present.
    virtual QStringList MonitorLines() { return {}; }
};

class AppBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.r730cfg.Control")
  public:
    explicit AppBusService(BusBackend& backend, QObject* parent = nullptr);
    ~AppBusService() override;

    // Takes the name and offers the object on `bus`. False, with one trace
    // line, when the bus is not there or the name is taken.
    bool Register(const QDBusConnection& bus);
    bool Registered() const { return registered_; }
    // Tells the bus that the devices present changed.
    void NotifyDevicesChanged() { emit DevicesChanged(); }
    // Tells the bus an event r730ctl monitor prints.
    void NotifyMonitorLine(const QString& line) { emit MonitorLine(line); }

  public slots:
    // "Game_Start", "Game_End", "Game_Kill" or "Game_Death" with w and v.
    Q_SCRIPTABLE void GameEvent(const QString& name, int w, uint v);
    // The program's four counters and the interface table's rows.
    Q_SCRIPTABLE QList<uint> Diagnostics(QList<BusInterfaceRow>& interfaces);
    Q_SCRIPTABLE QList<BusDeviceRow> Devices();
    // The update tool's rows for the settings window.
    Q_SCRIPTABLE void SetUpdateInformation(const QList<BusUpdateRow>& rows);
    // The audio companion's band values and colour block, for the keyboards.
    Q_SCRIPTABLE void SetAudioLevels(const QList<int>& values);
    Q_SCRIPTABLE void SetAudioColour(const QList<int>& values);
    // An r730ctl command line (without "r730ctl"): its exit code, output and errors.
    Q_SCRIPTABLE int RunCommand(const QStringList& args, QString& out, QString& err);
    // r730ctl monitor's lines of the interfaces present now.
    Q_SCRIPTABLE QStringList MonitorLines();

  signals:
    Q_SCRIPTABLE void DevicesChanged();
    // An interface came or went, or a device switched its connection (one
    // line as r730ctl monitor prints it).
    Q_SCRIPTABLE void MonitorLine(const QString& line);
    // The update information arrived (the settings window shows it).
    void updateInformation(const QList<BusUpdateRow>& rows);

  private:
    BusBackend& backend_;
    QDBusConnection bus_{QString()};
    bool registered_ = false;
};
