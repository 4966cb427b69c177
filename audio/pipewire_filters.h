// The headset's equaliser as a PipeWire filter-chain sink in front of the
// headset's sink: ten builtin peaking biquads (31 Hz-16 kHz, see
// devices/eq_response.h) whose gains change at run time through the node's
// Props, without rebuilding the chain. The chain lives as long as this object
// (it is loaded into this process's PipeWire context) and is removed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_impl_module;

inline constexpr const char* kEqualiserNodeName = "r730_headset_eq";

// The filter-chain module's arguments for the equaliser in front of the sink
// named `targetSink` ("" for the default sink), with these band gains.
std::string EqualiserChainArgs(const std::string& targetSink, const std::vector<int>& gains);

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
    // The node name of the sink of ALSA card `card` ("" when the server has none).
    std::string SinkOfCard(int card);

  private:
    // The global id of the first node for which `match(props)` holds, its
    // name into *name; SPA_ID_INVALID when none (loop locked by the caller).
    template <typename Match>
    uint32_t FindNode(Match match, std::string* name);

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_impl_module* equaliser_ = nullptr;
};
