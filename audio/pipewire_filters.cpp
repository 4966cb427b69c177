/*
 * Builds the argument strings of PipeWire's filter-chain module for an equaliser sink and a
 * pitch-shifting voice source. It keeps each chain loaded into this process's context only while
 * the node that chain follows exists. A thread loop runs the connection, and a registry listener
 * keeps nodes_ up to date. When a followed name appears or goes away, the listener signals an
 * event whose handler calls Reconcile, which loads or unloads through Follow. Public calls take
 * the loop's lock around every use of the chains, gains_ and semitones_. Changes at run time find
 * a chain's node with a one-shot registry scan ended by a core sync, bind the node and set its
 * Props params.
 */
#include "audio/pipewire_filters.h"

#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "devices/eq_response.h"
#include "link/debug_trace.h"

namespace {

// A Sync gives up after one timed wait of this many seconds. SetControls retries the node lookup
// up to 50 times, 10 ms apart, which is about half a second plus the scans.
constexpr int kWaitSeconds = 2;
constexpr int kNodeTries = 50;
constexpr int kNodeRetryMs = 10;

std::string BandName(size_t band) {
    // Band names count from 1, so band 0 is "eq_band_1". The graph and the "eq_band_N:Gain"
    // control keys both use this function, so they always agree.
    return "eq_band_" + std::to_string(band + 1);
}

// State shared by FindNode and the static callbacks: `match` decides which node counts, `id` keeps
// the first hit, and `done` is set by the core's done reply that carries `syncSeq`.
struct NodeSearch {
    std::function<bool(const spa_dict*)> match;
    uint32_t id = SPA_ID_INVALID;
    std::string name;
    bool done = false;
    pw_thread_loop* loop = nullptr;
    int syncSeq = 0;
};

void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
              const spa_dict* props) {
    auto* f = static_cast<NodeSearch*>(data);
    // Skips globals that are not nodes and every node after the first match, so `id` keeps the
    // first one the registry reports.
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props || f->id != SPA_ID_INVALID)
        return;
    if (!f->match(props))
        return;
    f->id = id;
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    f->name = name ? name : "";
}

void OnCoreDone(void* data, uint32_t id, int seq) {
    auto* f = static_cast<NodeSearch*>(data);
    // Only the done reply to this search's own sync sequence ends the wait; replies to other syncs
    // are ignored.
    if (id == PW_ID_CORE && seq == f->syncSeq) {
        f->done = true;
        pw_thread_loop_signal(f->loop, false);
    }
}

// Waits (loop locked) until the server answered everything asked before.
void Sync(pw_core* core, pw_thread_loop* loop, NodeSearch& search) {
    // Cleared before the sync so that an earlier completion cannot end this wait at once.
    search.done = false;
    search.syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    // A nonzero return from the timed wait means it timed out. The loop then stops with `done`
    // still false, and the search keeps whatever it had found.
    while (!search.done)
        if (pw_thread_loop_timed_wait(loop, kWaitSeconds) != 0)
            break;
}

}  // namespace

std::string EqualiserChainArgs(const std::string& targetSink, const std::vector<int>& gains) {
    std::string nodes, links;
    for (size_t i = 0; i < kEqBandHz.size(); ++i) {
        // Missing gains are 0 dB and extra gains are ignored. Bands are chained in series, band
        // i's Out to band i+1's In, so N bands give N-1 links.
        const int gain = i < gains.size() ? gains[i] : 0;
        char node[256];
        std::snprintf(node, sizeof node,
                      "{ type = builtin name = %s label = bq_peaking control = { \"Freq\" = %g "
                      "\"Q\" = %g \"Gain\" = %d } } ",
                      BandName(i).c_str(), kEqBandHz[i], kEqBandQ, gain);
        nodes += node;
        if (i > 0)
            links +=
                "{ output = \"" + BandName(i - 1) + ":Out\" input = \"" + BandName(i) + ":In\" } ";
    }
    // The capture side is the sink that applications see (Audio/Sink, kEqualiserNodeName). The
    // passive "_out" playback side feeds the headset's sink.
    std::string args =
        "{ node.description = \"Headset equaliser\" media.name = \"Headset "
        "equaliser\" filter.graph = { nodes = [ " +
        nodes + "] links = [ " + links +
        "] } audio.channels = 2 audio.position = [ FL FR ] capture.props = { "
        "node.name = \"" +
        std::string(kEqualiserNodeName) +
        "\" media.class = Audio/Sink } playback.props = { node.name = \"" +
        std::string(kEqualiserNodeName) + "_out\" node.passive = true ";
    // With no target, target.object is left out, so the session manager links the chain to the
    // default sink.
    if (!targetSink.empty())
        args += "target.object = \"" + targetSink + "\" ";
    args += "} }";
    return args;
}

std::string VoiceChainArgs(const std::string& targetSource, int semitones) {
    // The mirror of the equaliser, mono. The "_in" capture side reads the source, and the playback
    // side is offered as an Audio/Source named kVoiceNodeName, the name SetSemitones looks up. The
    // ladspa node's name "pitch" forms the control key "pitch:Semitones".
    std::string args =
        "{ node.description = \"Headset voice changer\" media.name = \"Headset "
        "voice changer\" filter.graph = { nodes = [ { type = ladspa name = pitch "
        "plugin = ladspa-rubberband label = rubberband-pitchshifter-mono control = { "
        "\"Semitones\" = " +
        std::to_string(semitones) +
        " } } ] } audio.channels = 1 audio.position = [ MONO ] capture.props = { "
        "node.name = \"" +
        std::string(kVoiceNodeName) + "_in\" node.passive = true ";
    if (!targetSource.empty())
        args += "target.object = \"" + targetSource + "\" ";
    args += "} playback.props = { node.name = \"" + std::string(kVoiceNodeName) +
            "\" media.class = Audio/Source } }";
    return args;
}

struct PipeWireFilters::Hook {
    // Kept on the heap at a fixed address because the registry holds a pointer to it until
    // spa_hook_remove runs in the destructor.
    spa_hook registry{};
    pw_registry_events events{};
};

PipeWireFilters::PipeWireFilters() {
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("r730-audio", nullptr);
    // After a failure the later members stay null. The destructor and the other methods test each
    // one before using it.
    if (!loop_)
        return;
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_ || pw_thread_loop_start(loop_) < 0) {
        DebugTrace("the sound server's loop could not be started");
        return;
    }
    // The loop thread is already running, so connecting and registering happen under its lock.
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_) {
        // The server's nodes, watched for the chains to follow theirs.
        reconcile_ = pw_loop_add_event(pw_thread_loop_get_loop(loop_), OnReconcile, this);
        watch_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
        if (watch_ && reconcile_) {
            watchHook_ = new Hook;
            watchHook_->events.version = PW_VERSION_REGISTRY_EVENTS;
            watchHook_->events.global = OnNode;
            watchHook_->events.global_remove = OnNodeRemoved;
            // The registry then reports each existing node to OnNode, filling nodes_ before any
            // chain is loaded.
            pw_registry_add_listener(watch_, &watchHook_->registry, &watchHook_->events, this);
        } else {
            DebugTrace("the sound server's nodes cannot be watched");
        }
    }
    pw_thread_loop_unlock(loop_);
    if (!core_)
        DebugTrace("no PipeWire sound server to connect to");
}

PipeWireFilters::~PipeWireFilters() {
    // Chains are unloaded first, while loop and context still exist. Listener and event source go
    // next, under the lock, so no callback runs during teardown. The loop stops before disconnect
    // and destruction.
    UnloadEqualiser();
    UnloadVoice();
    if (loop_)
        pw_thread_loop_lock(loop_);
    if (watchHook_)
        spa_hook_remove(&watchHook_->registry);
    if (watch_)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(watch_));
    if (reconcile_)
        pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), reconcile_);
    if (loop_)
        pw_thread_loop_unlock(loop_);
    // Deleted only after spa_hook_remove, so the registry no longer refers to it.
    delete watchHook_;
    if (loop_)
        pw_thread_loop_stop(loop_);
    if (core_)
        pw_core_disconnect(core_);
    if (context_)
        pw_context_destroy(context_);
    if (loop_)
        pw_thread_loop_destroy(loop_);
}

void PipeWireFilters::OnNode(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                             const spa_dict* props) {
    // Runs on the loop thread for every new global. A node that carries a followed name only
    // queues the reconcile event here.
    auto* self = static_cast<PipeWireFilters*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props)
        return;
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    // Nameless nodes are stored as "" so their removal still finds the id.
    self->nodes_[id] = name ? name : "";
    if (name && (self->equaliser_.target == name || self->voice_.target == name))
        pw_loop_signal_event(pw_thread_loop_get_loop(self->loop_), self->reconcile_);
}

void PipeWireFilters::OnNodeRemoved(void* data, uint32_t id) {
    auto* self = static_cast<PipeWireFilters*>(data);
    const auto it = self->nodes_.find(id);
    // Removed globals that OnNode never recorded, such as non-node objects, end here.
    if (it == self->nodes_.end())
        return;
    // Copied before erase, because erase invalidates `it`.
    const std::string name = it->second;
    self->nodes_.erase(it);
    if (!name.empty() && (self->equaliser_.target == name || self->voice_.target == name))
        pw_loop_signal_event(pw_thread_loop_get_loop(self->loop_), self->reconcile_);
}

// Runs on the loop's thread outside the registry's dispatch (a chain may be
// loaded or unloaded here).
void PipeWireFilters::OnReconcile(void* data, uint64_t) {
    static_cast<PipeWireFilters*>(data)->Reconcile();
}

bool PipeWireFilters::TargetPresent(const Chain& chain) const {
    // An empty target means the default device and always counts as present, so Follow never
    // unloads such a chain. Matching by name rather than id lets a chain follow a device that
    // returns with a new id.
    if (chain.target.empty())
        return true;
    for (const auto& [id, name] : nodes_)
        if (name == chain.target)
            return true;
    return false;
}

std::string PipeWireFilters::ArgsOf(const Chain& chain) const {
    // Chains are told apart by address. equaliser_ gets the equaliser arguments and any other
    // chain gets the voice arguments, both with the settings current at that moment, so values set
    // while waiting apply on reload.
    return &chain == &equaliser_ ? EqualiserChainArgs(chain.target, gains_)
                                 : VoiceChainArgs(chain.target, semitones_);
}

void PipeWireFilters::Follow(Chain& chain) {
    // Only two transitions: loaded with its target gone means unload, and wanted, unloaded, with
    // its target present means load. A failed load leaves `module` null, so the next node event
    // for that name tries again.
    const bool present = TargetPresent(chain);
    if (chain.module && !present) {
        DebugTrace("the sound filter's device went away: " + chain.target);
        Unload(chain.module);
    } else if (chain.wanted && !chain.module && present) {
        chain.module = Load(ArgsOf(chain));
    }
}

void PipeWireFilters::Reconcile() {
    // The thread loop's lock is recursive, so Load and Unload can lock it again inside this
    // section.
    pw_thread_loop_lock(loop_);
    Follow(equaliser_);
    Follow(voice_);
    pw_thread_loop_unlock(loop_);
}

pw_impl_module* PipeWireFilters::Load(const std::string& args) {
    pw_thread_loop_lock(loop_);
    // Loaded into this process's context, so the chain ends with that context. Returns null on
    // failure.
    pw_impl_module* module =
        pw_context_load_module(context_, "libpipewire-module-filter-chain", args.c_str(), nullptr);
    pw_thread_loop_unlock(loop_);
    if (!module)
        DebugTrace("a sound filter could not be loaded");
    return module;
}

// Takes the chain's pointer by reference and nulls it, so a second call does nothing.
void PipeWireFilters::Unload(pw_impl_module*& module) {
    if (!module)
        return;
    pw_thread_loop_lock(loop_);
    pw_impl_module_destroy(module);
    pw_thread_loop_unlock(loop_);
    module = nullptr;
}

bool PipeWireFilters::LoadEqualiser(const std::string& targetSink, const std::vector<int>& gains) {
    if (!core_)
        return false;
    pw_thread_loop_lock(loop_);
    // A call while the chain is wanted only updates the gains and keeps the old target.
    // LoadEqualiser("A", g1) then LoadEqualiser("B", g2) keeps following "A" with g2.
    const bool running = equaliser_.wanted;
    pw_thread_loop_unlock(loop_);
    if (running)
        return SetGains(gains);
    pw_thread_loop_lock(loop_);
    equaliser_.wanted = true;
    equaliser_.target = targetSink;
    gains_ = gains;
    Follow(equaliser_);
    // True when the chain loaded, or when its target is absent and the chain now waits. Only a
    // present target whose load failed gives false, and the chain is then switched off again.
    const bool ok = equaliser_.module || !TargetPresent(equaliser_);
    if (!ok)
        equaliser_.wanted = false;
    pw_thread_loop_unlock(loop_);
    return ok;
}

bool PipeWireFilters::EqualiserWanted() const {
    // The constructor may have returned before a loop existed.
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool wanted = equaliser_.wanted;
    pw_thread_loop_unlock(loop_);
    return wanted;
}

bool PipeWireFilters::EqualiserLoaded() const {
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool loaded = equaliser_.module != nullptr;
    pw_thread_loop_unlock(loop_);
    return loaded;
}

void PipeWireFilters::UnloadEqualiser() {
    if (!loop_)
        return;
    pw_thread_loop_lock(loop_);
    equaliser_.wanted = false;
    // Clearing the target also stops OnNode from signalling for it.
    equaliser_.target.clear();
    Unload(equaliser_.module);
    pw_thread_loop_unlock(loop_);
}

bool PipeWireFilters::LoadVoice(const std::string& targetSource, int semitones) {
    if (!core_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool running = voice_.wanted;
    pw_thread_loop_unlock(loop_);
    if (running)
        return SetSemitones(semitones);
    pw_thread_loop_lock(loop_);
    voice_.wanted = true;
    voice_.target = targetSource;
    semitones_ = semitones;
    Follow(voice_);
    const bool ok = voice_.module || !TargetPresent(voice_);
    if (!ok)
        voice_.wanted = false;
    pw_thread_loop_unlock(loop_);
    return ok;
}

bool PipeWireFilters::VoiceWanted() const {
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool wanted = voice_.wanted;
    pw_thread_loop_unlock(loop_);
    return wanted;
}

bool PipeWireFilters::VoiceLoaded() const {
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool loaded = voice_.module != nullptr;
    pw_thread_loop_unlock(loop_);
    return loaded;
}

void PipeWireFilters::UnloadVoice() {
    if (!loop_)
        return;
    pw_thread_loop_lock(loop_);
    voice_.wanted = false;
    voice_.target.clear();
    Unload(voice_.module);
    pw_thread_loop_unlock(loop_);
}

bool PipeWireFilters::SetSemitones(int semitones) {
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    // `loaded` is read in the same lock section as `wanted`. Off gives false. A waiting chain
    // stores the value for its reload and gives true.
    const bool wanted = voice_.wanted, loaded = voice_.module != nullptr;
    if (wanted)
        semitones_ = semitones;
    pw_thread_loop_unlock(loop_);
    if (!wanted)
        return false;
    if (!loaded)
        return true;  // the chain takes it when its source comes back
    return SetControls(kVoiceNodeName, {{"pitch:Semitones", static_cast<float>(semitones)}});
}

bool PipeWireFilters::SetGains(const std::vector<int>& gains) {
    if (!loop_)
        return false;
    pw_thread_loop_lock(loop_);
    const bool wanted = equaliser_.wanted, loaded = equaliser_.module != nullptr;
    if (wanted)
        gains_ = gains;
    pw_thread_loop_unlock(loop_);
    if (!wanted)
        return false;
    if (!loaded)
        return true;  // the chain takes them when its sink comes back
    std::vector<std::pair<std::string, float>> controls;
    // Only bands present in both kEqBandHz and `gains` are set. On a running chain the other bands
    // keep their previous gains, while a later reload gives them 0.
    for (size_t i = 0; i < kEqBandHz.size() && i < gains.size(); ++i)
        controls.emplace_back(BandName(i) + ":Gain", static_cast<float>(gains[i]));
    return SetControls(kEqualiserNodeName, controls);
}

template <typename Match>
uint32_t PipeWireFilters::FindNode(Match match, std::string* name) {
    // Lives on the stack; the callbacks refer to it only until the hooks are removed below.
    NodeSearch search;
    search.match = match;
    search.loop = loop_;
    // A fresh registry is bound for each search, so the server announces every existing node to
    // OnGlobal again. The sync then marks the end of that list.
    pw_registry* registry = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (!registry)
        return SPA_ID_INVALID;
    spa_hook registryHook{}, coreHook{};
    pw_registry_events registryEvents{};
    registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents.global = OnGlobal;
    pw_core_events coreEvents{};
    coreEvents.version = PW_VERSION_CORE_EVENTS;
    coreEvents.done = OnCoreDone;
    pw_registry_add_listener(registry, &registryHook, &registryEvents, &search);
    pw_core_add_listener(core_, &coreHook, &coreEvents, &search);
    Sync(core_, loop_, search);
    spa_hook_remove(&coreHook);
    spa_hook_remove(&registryHook);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (name)
        *name = search.name;
    return search.id;
}

std::string PipeWireFilters::NodeOfCard(int card, const char* mediaClass) {
    // Matches the node whose api.alsa.card property equals the card number in decimal and whose
    // media class matches exactly. The result is "" with no core, a negative card, or no match.
    if (!core_ || card < 0)
        return {};
    const std::string number = std::to_string(card);
    std::string name;
    pw_thread_loop_lock(loop_);
    FindNode(
        [&number, mediaClass](const spa_dict* props) {
            const char* c = spa_dict_lookup(props, "api.alsa.card");
            const char* cls = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
            return c && cls && number == c && std::strcmp(cls, mediaClass) == 0;
        },
        &name);
    pw_thread_loop_unlock(loop_);
    return name;
}

bool PipeWireFilters::SetControls(const char* nodeName,
                                  const std::vector<std::pair<std::string, float>>& controls) {
    if (!core_)
        return false;
    bool ok = false;
    pw_thread_loop_lock(loop_);
    auto named = [nodeName](const spa_dict* props) {
        const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
        return name && std::strcmp(name, nodeName) == 0;
    };
    // False with no core, with no node found after the retries, or when the bind or the set fails.
    uint32_t id = FindNode(named, nullptr);
    // A chain loaded a moment ago shows its node when the server has made it.
    for (int tries = 0; id == SPA_ID_INVALID && tries < kNodeTries; ++tries) {
        // The lock is released while sleeping so the loop thread can process the new node's
        // announcement.
        pw_thread_loop_unlock(loop_);
        std::this_thread::sleep_for(std::chrono::milliseconds(kNodeRetryMs));
        pw_thread_loop_lock(loop_);
        id = FindNode(named, nullptr);
    }
    pw_registry* registry =
        id == SPA_ID_INVALID ? nullptr : pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    auto* node = registry ? static_cast<pw_node*>(pw_registry_bind(
                                registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0))
                          : nullptr;
    if (node) {
        uint8_t buffer[2048];
        spa_pod_builder b{};
        spa_pod_builder_init(&b, buffer, sizeof buffer);
        spa_pod_frame object{}, list{};
        // A Props object whose params property is a struct of key and value pairs, such as
        // "eq_band_1", "Gain" as "eq_band_1:Gain", then 3.0, then "eq_band_2:Gain", then -2.0.
        spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
        spa_pod_builder_prop(&b, SPA_PROP_params, 0);
        spa_pod_builder_push_struct(&b, &list);
        for (const auto& [key, value] : controls) {
            spa_pod_builder_string(&b, key.c_str());
            spa_pod_builder_float(&b, value);
        }
        spa_pod_builder_pop(&b, &list);
        auto* pod = static_cast<spa_pod*>(spa_pod_builder_pop(&b, &object));
        // Success here means the builder produced a pod and the proxy accepted the set_param
        // request.
        ok = pod && pw_node_set_param(node, SPA_PARAM_Props, 0, pod) >= 0;
        // The set reaches the server before the proxy goes.
        NodeSearch sync;
        // Only loop, done and syncSeq are used; this search never matches nodes.
        sync.loop = loop_;
        spa_hook coreHook{};
        pw_core_events coreEvents{};
        coreEvents.version = PW_VERSION_CORE_EVENTS;
        coreEvents.done = OnCoreDone;
        pw_core_add_listener(core_, &coreHook, &coreEvents, &sync);
        Sync(core_, loop_, sync);
        spa_hook_remove(&coreHook);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(node));
    }
    if (registry)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    pw_thread_loop_unlock(loop_);
    if (!ok)
        DebugTrace(std::string("the controls of ") + nodeName + " could not be set");
    return ok;
}
