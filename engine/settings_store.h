// Persistent integer and flag settings under text keys, kept in one crash-safe file.
#pragma once

#include <map>
#include <string>

namespace engine {

// Integers and flags under text keys, persisted in one file of the data folder.
//
// Every set* rewrites the whole file through a temporary file and rename(), so the file on
// disk is always either the old or the new complete content, even if the process is killed.
// Not thread-safe: one store per folder, used from one thread.
class SettingsStore {
public:
    enum class Kind { Int, Bool };
    struct Value {
        Kind kind;
        int value;  // Bool stores 0/1
        bool operator==(const Value&) const = default;
    };

    // Opens the store file "settings.txt" in `folder` (created with its parents when missing).
    // A malformed or unreadable file is moved aside and the store starts empty.
    explicit SettingsStore(std::string folder);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    // getBool on an Int key gives value != 0; getInt on a flag gives 0/1.
    int getInt(const std::string& key, int defaultValue) const;
    bool getBool(const std::string& key, bool defaultValue) const;

    // The new value is in the file (not yet fsynced) when these return, unless the write
    // failed: then a line is logged and the value lives on in memory until a later write
    // or flush() succeeds. Setting a key to its current kind and value writes nothing.
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);

    // fsyncs file and folder (call on background and exit); retries a write that had failed.
    // Does nothing when nothing was written since the last flush.
    void flush();

    const std::map<std::string, Value>& all() const;  // every stored key, sorted
    const std::string& filePath() const;

private:
    void set(const std::string& key, Value value);
    bool save();
    void load();
    void setAside(const std::string& reason);
    void removeStaleTemporaries() const;

    std::string folder_;
    std::string path_;
    std::map<std::string, Value> values_;
    bool unsaved_ = false;   // memory holds values the file lacks (a write failed)
    bool unsynced_ = false;  // the file was replaced since the last fsync
};

// The data folder: cliDir if not empty, else $TESSARY_DATA_DIR, else $XDG_DATA_HOME/tessary,
// else $HOME/.local/share/tessary. Empty variables count as unset; a relative
// $XDG_DATA_HOME is ignored, as the XDG base directory rules require.
std::string resolveDataDir(const std::string& cliDir);

}  // namespace engine
