// Web Audio through small pieces of JavaScript. The page's state lives in Module.engineAudio.
#include "engine/backends/web/web_audio.h"

#include <emscripten.h>

#include "engine/content/content_stages.h"
#include "engine/content/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {

// The AudioContext is made after the first frame (its making is a long piece of main-thread
// work a phone's first frame would wait for), or at a gesture before then. What is asked of
// it before it exists is kept, in order: decodes, effects (played once their decoding is
// done), the music.
EM_JS(void, engineAudioInit, (), {
    var A = Module.engineAudio = {
        context: null, silent: false, kept: [], buffers: {}, pending: {}, decodes: {}, sources: {}, music: null,
        musicPath: null, musicLoop: true, musicWanted: false, musicBuffers: {}, loadingAllowed: false, musicLoads: {}
    };
    var Ctor = window.AudioContext || window.webkitAudioContext;
    if (!Ctor) { A.silent = true; console.log('audio: this browser has no Web Audio; playing silently'); return; }
    var made;
    A.ready = new Promise(function(ok) { made = ok; });
    A.start = function() {
        // Not in a tab another one took the game from (index.html stops it).
        if (A.context || Module.engineStorageStopped) return;
        A.context = new Ctor();
        made(A.context);
        A.kept.splice(0).forEach(function(work) { work(); });
        A.startMusic();
    };
    // Browsers start sound only from a user's gesture: resume on the first one.
    var resume = function() {
        A.start();
        if (A.context && A.context.state !== 'running') A.context.resume().then(function() { A.startMusic(); });
    };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, {capture: true, passive: true});
    });
    A.startMusic = function() {
        if (!A.context || !A.musicWanted || A.music || A.context.state !== 'running') return;
        var buffer = A.musicBuffers[A.musicPath];
        if (!buffer) return;
        var source = A.context.createBufferSource();
        source.buffer = buffer;
        source.loop = A.musicLoop;
        source.connect(A.context.destination);
        source.start();
        A.music = source;
    };
    // The file is fetched at once; its decoding waits for the context.
    A.loadMusic = function(path) {
        if (!A.loadingAllowed || A.musicBuffers[path] || A.musicLoads[path]) return;
        A.musicLoads[path] = fetch(path).then(function(r) {
            if (!r.ok) throw new Error('status ' + r.status);
            return r.arrayBuffer();
        }).then(function(bytes) {
            return A.ready.then(function(context) {
                return new Promise(function(ok, fail) { context.decodeAudioData(bytes, ok, fail); });
            });
        }).then(function(buffer) {
            A.musicBuffers[path] = buffer;
            if (A.musicPath === path) A.startMusic();
        }).catch(function(e) { console.log('audio: music ' + path + ' could not be loaded: ' + e); });
    };
    A.decode = function(key, bytes) {
        A.decodes[key] = new Promise(function(done) {
            A.context.decodeAudioData(bytes, function(buffer) { A.buffers[key] = buffer; delete A.pending[key]; done(); },
                function() { delete A.pending[key]; console.log('audio: ' + key + ' could not be decoded'); done(); });
        });
    };
    A.play = function(key, id, loop, pitch, pan, gain) {
        if (A.context.state !== 'running') return 0;
        var buffer = A.buffers[key];
        if (!buffer) return 0;
        var source = A.context.createBufferSource();
        source.buffer = buffer;
        source.loop = !!loop;
        source.playbackRate.value = pitch > 0 ? pitch : 1;
        var node = source;
        if (gain !== 1) { var g = A.context.createGain(); g.gain.value = gain; node.connect(g); node = g; }
        if (pan !== 0 && A.context.createStereoPanner) {
            var p = A.context.createStereoPanner(); p.pan.value = Math.max(-1, Math.min(1, pan)); node.connect(p); node = p;
        }
        node.connect(A.context.destination);
        source.onended = function() { delete A.sources[id]; };
        A.sources[id] = source;
        source.start();
        return id;
    };
    // Effects asked for before the context existed, in the order asked, each once its
    // decoding is done; one stopped meanwhile is not played.
    A.keptPlays = {};
    A.lastKeptPlay = Promise.resolve();
    A.keepPlay = function(key, id, loop, pitch, pan, gain) {
        A.keptPlays[id] = true;
        A.kept.push(function() {
            A.lastKeptPlay = A.lastKeptPlay.then(function() { return A.decodes[key]; }).then(function() {
                if (A.keptPlays[id]) A.play(key, id, loop, pitch, pan, gain);
                delete A.keptPlays[id];
            });
        });
    };
});

// The context is made once the frame now being drawn is on screen.
EM_JS(void, engineAudioStartAfterThisFrame, (), {
    var A = Module.engineAudio;
    if (A.start) setTimeout(A.start, 0);
});

EM_JS(void, engineAudioDecode, (const char* path, const unsigned char* bytes, int size), {
    var A = Module.engineAudio;
    if (A.silent) return;
    var key = UTF8ToString(path);
    var copy = HEAPU8.slice(bytes, bytes + size).buffer;
    A.pending[key] = true;
    if (A.context) A.decode(key, copy);
    else A.kept.push(function() { A.decode(key, copy); });
});

EM_JS(int, engineAudioPlay, (const char* path, int id, int loop, float pitch, float pan, float gain), {
    var A = Module.engineAudio;
    if (A.silent) return 0;
    var key = UTF8ToString(path);
    if (A.context) return A.play(key, id, loop, pitch, pan, gain);
    A.keepPlay(key, id, loop, pitch, pan, gain);
    return id;
});

EM_JS(void, engineAudioStop, (int id), {
    var A = Module.engineAudio;
    if (A.silent) return;
    var stop = function(key) { try { A.sources[key].stop(); } catch (e) {} delete A.sources[key]; };
    if (id === 0) {
        for (var key in A.sources) stop(key);
        A.keptPlays = {};
    } else {
        if (A.sources[id]) stop(id);
        delete A.keptPlays[id];
    }
});

EM_JS(void, engineMusicPlay, (const char* path, int loop), {
    var A = Module.engineAudio;
    if (A.silent) return;
    var key = UTF8ToString(path);
    if (A.music) { try { A.music.stop(); } catch (e) {} A.music = null; }
    A.musicPath = key;
    A.musicLoop = !!loop;
    A.musicWanted = true;
    A.loadMusic(key);
    A.startMusic();
});

EM_JS(void, engineMusicStop, (), {
    var A = Module.engineAudio;
    if (A.silent) return;
    A.musicWanted = false;
    if (A.music) { try { A.music.stop(); } catch (e) {} A.music = null; }
});

EM_JS(void, engineMusicPreload, (const char* path), {
    var A = Module.engineAudio;
    if (A.silent) return;
    var key = UTF8ToString(path);
    (A.preloadWanted = A.preloadWanted || {})[key] = true;
    A.loadMusic(key);
});

EM_JS(void, engineMusicAllowLoading, (), {
    var A = Module.engineAudio;
    if (A.silent) return;
    A.loadingAllowed = true;
    if (A.musicPath) A.loadMusic(A.musicPath);
    for (var path in A.preloadWanted || {}) A.loadMusic(path);
});

}  // namespace

WebAudio::WebAudio() { engineAudioInit(); }

bool WebAudio::decodeEffect(const std::string& path) {
    if (decoded_.count(path)) return true;
    if (missing_.count(path)) return false;
    // Still on its way (a later content stage): not played now, preloaded when it arrives.
    if (ContentStages::instance().isPending(path)) return false;
    const std::optional<std::string> bytes = FileUtils::instance().readFile(path);
    if (!bytes) {
        missing_.insert(path);
        log("audio: no sound file %s", path.c_str());
        return false;
    }
    engineAudioDecode(path.c_str(), reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
    decoded_.insert(path);
    return true;
}

// An id is used up even when the play gives 0, so ids in the page's source table are not shared by
// two plays.
unsigned WebAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!decodeEffect(path)) return 0;
    const unsigned id = nextId_++;
    return static_cast<unsigned>(engineAudioPlay(path.c_str(), static_cast<int>(id), loop ? 1 : 0, pitch, pan, gain));
}

void WebAudio::stopEffect(unsigned id) {
    // A failed play gives id 0, which engineAudioStop takes as "stop all"; the check keeps it from
    // silencing everything.
    if (id != 0) engineAudioStop(static_cast<int>(id));
}

void WebAudio::stopAllEffects() { engineAudioStop(0); }

void WebAudio::preloadEffect(const std::string& path) { decodeEffect(path); }

void WebAudio::playMusic(const std::string& path, bool loop) {
    musicPlaying_ = true;
    engineMusicPlay(path.c_str(), loop ? 1 : 0);
}

// The keepLoaded argument is ignored: the decoded buffer stays cached either way.
void WebAudio::stopMusic(bool) {
    musicPlaying_ = false;
    engineMusicStop();
}

void WebAudio::preloadMusic(const std::string& path) { engineMusicPreload(path.c_str()); }

void WebAudio::allowMusicLoading() { engineMusicAllowLoading(); }

void WebAudio::startAfterThisFrame() { engineAudioStartAfterThisFrame(); }

}  // namespace engine
