// The headset's equaliser as a PipeWire filter-chain sink in front of the
// headset's sink: ten builtin peaking biquads (31 Hz-16 kHz, see
// devices/eq_response.h) whose gains change at run time through the node's
// Props, without rebuilding the chain. The chain lives as long as this object
// (it is loaded into this process's PipeWire context) and is removed with it.
//
// Each chain follows the node it goes with (the headset's sink or source,
// named when loaded): while that node is gone the chain is unloaded (its
// sound never goes to another device), and when a node of that name appears
// again the chain is loaded again with its current settings, so the session
// manager links it to the new node. The server's nodes are watched through
// the registry on the loop's thread; nothing polls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_impl_module;
struct pw_registry;
struct spa_source;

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
    // Switches the equaliser on in front of the sink named `targetSink` ("":
    // the default sink); false when it could not be loaded. While that sink
    // is absent the equaliser waits for it (true).
    bool LoadEqualiser(const std::string& targetSink, const std::vector<int>& gains);
    // The equaliser is on (running, or waiting for its sink).
    bool EqualiserWanted() const;
    // The equaliser's chain is loaded now.
    bool EqualiserLoaded() const;
    // Sets the gains of the equaliser's bands (kept for a waiting one); false
    // when it is off or its running node cannot be reached.
    bool SetGains(const std::vector<int>& gains);
    void UnloadEqualiser();
    // The voice changer behind the source named `targetSource`, likewise:
    // loaded once, its pitch changed at run time.
    bool LoadVoice(const std::string& targetSource, int semitones);
    bool VoiceWanted() const;
    bool VoiceLoaded() const;
    bool SetSemitones(int semitones);
    void UnloadVoice();
    // The node name of the sink (source) of ALSA card `card` ("" when the server has none).
    std::string SinkOfCard(int card) { return NodeOfCard(card, "Audio/Sink"); }
    std::string SourceOfCard(int card) { return NodeOfCard(card, "Audio/Source"); }

  private:
    // One filter chain and the node it follows.
    struct Chain {
        pw_impl_module* module = nullptr;
        bool wanted = false;
        std::string target;  // node name ("" the default: always there)
    };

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
    // Loads or unloads the chains as their nodes are there or not (loop locked).
    void Reconcile();
    bool TargetPresent(const Chain& chain) const;
    std::string ArgsOf(const Chain& chain) const;
    void Follow(Chain& chain);
    static void OnNode(void* data, uint32_t id, uint32_t permissions, const char* type,
                       uint32_t version, const struct spa_dict* props);
    static void OnNodeRemoved(void* data, uint32_t id);
    static void OnReconcile(void* data, uint64_t count);

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* watch_ = nullptr;
    struct Hook;
    Hook* watchHook_ = nullptr;
    spa_source* reconcile_ = nullptr;
    std::map<uint32_t, std::string> nodes_;  // the server's nodes by id: their names
    Chain equaliser_, voice_;                // guarded by the loop's lock
    std::vector<int> gains_;
    int semitones_ = 0;
};
