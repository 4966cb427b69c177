// The application's side of its D-Bus interface: what the methods read and
// do, with the hub's devices. r730ctl's commands run on the queue of the
// device they name, with the application's device objects lent to the
// command code r730ctl runs itself, so the output and exit codes are the same.
#pragma once

#include <QMap>
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

#include "audio/audio_beat.h"
#include "audio/audio_frame_processor.h"
#include "shell/dbus_service.h"

class CZentrelKeyboardDevice;
class CZentrelUSBDevice;
class DeviceActions;
class DeviceHub;

class AppBusBackend : public QObject, public BusBackend {
    Q_OBJECT
  public:
    AppBusBackend(DeviceHub& hub, DeviceActions& actions, QObject* parent = nullptr);

    // Told the band levels after each companion frame (may be empty).
    using BandLevelsShown = std::function<void(const std::array<uint32_t, kAudioBands>&)>;
    void SetBandLevelsShown(BandLevelsShown shown) { bandLevelsShown_ = std::move(shown); }

    // The service told when the devices present change (may be null).
    void SetService(AppBusService* service) { service_ = service; }

    bool GameEvent(const QString& name, int w, uint v) override;
    QList<uint> Counters() override;
    QList<BusInterfaceRow> InterfaceRows() override;
    QList<BusDeviceRow> DeviceRows() override;
    void AudioLevels(const QList<int>& values) override;
    void AudioColour(const QList<int>& values) override;
    void RunCommand(const QStringList& args, CommandDone done) override;
    QStringList MonitorLines() override;

  signals:
    // A routed command finished on the device's queue (tests).
    void commandDone(int code);

  protected:
    bool event(QEvent* event) override;

  private:
    // What is shown changed: tell the bus when the rows differ.
    void CheckDevices();
    // The first keyboard of the device list (null when there is none).
    CZentrelKeyboardDevice* FirstKeyboard() const;

    DeviceHub& hub_;
    DeviceActions& actions_;
    AppBusService* service_ = nullptr;
    QMap<CZentrelUSBDevice*, bool> shown_;
    QMap<CZentrelUSBDevice*, int> battery_;
    QList<BusDeviceRow> lastRows_;
    AudioFrameProcessor audioFrames_;
    AudioBeat audioBeat_;
    BandLevelsShown bandLevelsShown_;
};
