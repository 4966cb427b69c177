/*
 * Opens a PipeWire input stream that captures the sink's output as 48 kHz stereo floats. Each
 * process callback goes through OnProcess into Process, which passes every dequeued buffer's valid
 * bytes to the samples callback. SetActive returns -ENODEV until Open has made the stream. The
 * destructor destroys the stream before freeing the listener, whose events table the stream was
 * given.
 */
#include "audio/companion/sink_monitor.h"

// PipeWire's and SPA's inline C headers do not build warning-free as C++.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

struct SinkMonitor::Listener {
    spa_hook hook{};
    pw_stream_events events{};
};

namespace {

void OnProcess(void* data) {
    static_cast<SinkMonitor*>(data)->Process();
}

}  // namespace

SinkMonitor::~SinkMonitor() {
    if (stream_ != nullptr)
        pw_stream_destroy(stream_);
    delete listener_;
}

int SinkMonitor::Open(bool active) {
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                          PW_KEY_MEDIA_ROLE, "Music", PW_KEY_STREAM_CAPTURE_SINK, "true",
                          PW_KEY_NODE_NAME, "r730-audio", PW_KEY_APP_NAME, "r730-audio", nullptr);
    if (props == nullptr) {
        error_ = "out of memory";
        return -ENOMEM;
    }
    // Allocated before the stream is made; if creation fails below, listener_ still owns it and
    // the destructor frees it.
    listener_ = new Listener;
    listener_->events.version = PW_VERSION_STREAM_EVENTS;
    listener_->events.process = &OnProcess;
    stream_ = pw_stream_new_simple(loop_, "r730-audio", props, &listener_->events, this);
    if (stream_ == nullptr) {
        // Falls back to EIO so the returned value is negative even when errno was left at zero.
        const int err = errno != 0 ? errno : EIO;
        error_ = std::string("cannot create the capture stream: ") + std::strerror(err);
        return -err;
    }
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kMonitorRate;
    info.channels = kMonitorChannels;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // Connecting inactive lets the stream link up without delivering buffers until
    // SetActive(true).
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                       (active ? 0 : PW_STREAM_FLAG_INACTIVE));
    const int r = pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1);
    if (r < 0) {
        error_ = std::string("cannot connect the capture stream: ") + std::strerror(-r);
        return r;
    }
    return 0;
}

int SinkMonitor::SetActive(bool active) {
    if (stream_ == nullptr)
        return -ENODEV;
    return pw_stream_set_active(stream_, active);
}

void SinkMonitor::Process() {
    // A buffer left queued here stalls the capture for good: take them all.
    while (pw_buffer* b = pw_stream_dequeue_buffer(stream_)) {
        spa_buffer* buf = b->buffer;
        if (buf->n_datas > 0 && buf->datas[0].data != nullptr && buf->datas[0].chunk != nullptr) {
            const spa_data& d = buf->datas[0];
            // Both bounds are clamped so the read stays within maxsize: offset 4096 with maxsize
            // 4000 becomes 4000, and the size becomes 0.
            const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
            const uint32_t size = std::min(d.chunk->size, d.maxsize - offset);
            const auto* samples =
                reinterpret_cast<const float*>(static_cast<const uint8_t*>(d.data) + offset);
            // Dividing by sizeof(float) drops any trailing partial sample; the span counts floats,
            // not frames.
            samples_({samples, size / sizeof(float)});
        }
        // Every buffer is queued back, including those skipped above for having no data.
        pw_stream_queue_buffer(stream_, b);
    }
}
