// The headset's equaliser as a PipeWire filter-chain sink in front of the
// headset's sink: ten builtin peaking biquads (31 Hz-16 kHz, see
// devices/eq_response.h) whose gains change at run time through the node's
// Props, without rebuilding the chain. The chain lives as long as this object
// (it is loaded into this process's PipeWire context) and is removed with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_impl_module;

inline constexpr const char* kEqualiserNodeName = "r730_headset_eq";
inline constexpr const char* kVoiceNodeName = "r730_headset_voice";

// The filter-chain module's arguments for the equaliser in front of the sink
// named `targetSink` ("" for the default sink), with these band gains.
std::string EqualiserChainArgs(const std::string& targetSink, const std::vector<int>& gains);

// The filter-chain module's arguments for the voice changer behind the
// source named `targetSource`: the rubberband pitch shifter at `semitones`,
// offered as a virtual source.
std::string VoiceChainArgs(const std::string& targetSource, int semitones);

class PipeWireFilters {
  public:
    PipeWireFilters();
    ~PipeWireFilters();
    PipeWireFilters(const PipeWireFilters&) = delete;
    PipeWireFilters& operator=(const PipeWireFilters&) = delete;

    // Connected to a running PipeWire daemon.
    bool Connected() const { return core_ != nullptr; }
    // Loads the equaliser (once); false when it could not be loaded.
    bool LoadEqualiser(const std::string& targetSink, const std::vector<int>& gains);
    bool EqualiserLoaded() const { return equaliser_ != nullptr; }
    // Sets the gains of the running equaliser's bands; false when it is not
    // running or its node cannot be reached.
    bool SetGains(const std::vector<int>& gains);
    void UnloadEqualiser();
    // The voice changer: loaded once, its pitch changed at run time.
    bool LoadVoice(const std::string& targetSource, int semitones);
    bool VoiceLoaded() const { return voice_ != nullptr; }
    bool SetSemitones(int semitones);
    void UnloadVoice();
    // The node name of the sink (source) of ALSA card `card` ("" when the server has none).
    std::string SinkOfCard(int card) { return NodeOfCard(card, "Audio/Sink"); }
    std::string SourceOfCard(int card) { return NodeOfCard(card, "Audio/Source"); }

  private:
    // The global id of the first node for which `match(props)` holds, its
    // name into *name; SPA_ID_INVALID when none (loop locked by the caller).
    template <typename Match>
    uint32_t FindNode(Match match, std::string* name);
    std::string NodeOfCard(int card, const char* mediaClass);
    // Sets float controls ("node:Port" = value) of the running chain's node.
    bool SetControls(const char* nodeName,
                     const std::vector<std::pair<std::string, float>>& controls);
    pw_impl_module* Load(const std::string& args);
    void Unload(pw_impl_module*& module);

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_impl_module* equaliser_ = nullptr;
    pw_impl_module* voice_ = nullptr;
};
