// Persistent integer, flag and text settings under text keys, kept in one crash-safe file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/file_replace.h"

namespace engine {

// Integers and flags under text keys, persisted in one file of the data folder.
//
// Every write replaces the whole file through a temporary file, fsync and rename(), so the
// file on disk is always either the old or the new complete content, even if the process is
// killed. A Batch makes many changes one such write. Not thread-safe: one store per folder,
// used from one thread.
class SettingsStore {
public:
    enum class Kind { Int, Bool };
    struct Value {
        Kind kind;
        int value;  // Bool stores 0/1
        bool operator==(const Value&) const = default;
    };

    // The one size limit of the file, for reading and writing alike: far beyond any real
    // settings file, it keeps a garbage file from eating memory.
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    // What an attempt to read the file found.
    enum class FileState {
        Read,        // `text` holds the whole file
        Missing,     // no file (or no folder): a fresh store
        NotRegular,  // a FIFO, folder, device or socket; nothing was read from it
        TooLarge,    // more than kMaxFileBytes
        Unreadable,  // open, fstat or read failed with `error`
    };
    // Reads the whole file at `path` into `text`, setting `error` (an errno) when Unreadable.
    using FileReader = std::function<FileState(const std::string& path, std::string& text, int& error)>;
    // The reader the store uses unless given another. It opens without blocking and reads
    // only regular files, so a FIFO or a device cannot hold up the start.
    static FileState readFile(const std::string& path, std::string& text, int& error);

    // Opens the store file "settings.txt" in `folder` (created with its parents when missing).
    // The file's first line names the app ("# APPNAME settings 1"); a file of another app,
    // like one whose content does not parse (or is over the limit), is moved aside and the
    // store starts empty. A file that cannot be read, after a few tries, or that is no
    // regular file, is left exactly as it is: the store starts empty and keeps its values in
    // memory only, never writing over that file (see isPersistent).
    //
    // `writer` replaces the file with a new text (replaceFile unless given another); a
    // benchmark gives one that keeps the text, to time what a save costs the game without
    // the disk's time.
    using FileWriter = std::function<FileReplaceResult(const std::string& path, const std::string& text)>;
    SettingsStore(std::string folder, const std::string& appName, FileReader reader = readFile,
                  FileWriter writer = replaceFile);

    // A store with no file at all: values live in memory only (isPersistent is false), and
    // nothing is read or written. What an app gets that opened no data folder.
    static SettingsStore inMemory();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Never move a store while a Batch on it is alive.
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    // getBool on an Int key gives value != 0; getInt on a flag gives 0/1.
    int getInt(const std::string& key, int defaultValue) const;
    bool getBool(const std::string& key, bool defaultValue) const;

    // A text value (any bytes); `defaultValue` when the key holds no text.
    std::string getText(const std::string& key, const std::string& defaultValue = {}) const;

    // Outside a batch the new value is in the file when these return, unless the write failed
    // or would pass kMaxFileBytes: then a line is logged and the value lives on in memory
    // until a later write or flush() succeeds. Setting a key to its current kind and value
    // writes nothing.
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    // A key holds one value: a text replaces an integer or flag of that key, and they a text.
    void setText(const std::string& key, const std::string& value);

    // Keys that a caller writes together again and again (a saved game's cells), named once.
    // A store finds each key's entry on the group's first write and keeps it, so a later
    // write of the group compares values instead of looking keys up by name.
    class KeyGroup {
    public:
        explicit KeyGroup(std::vector<std::string> keys);
        size_t size() const { return keys_.size(); }
        const std::string& operator[](size_t i) const { return keys_[i]; }

    private:
        friend class SettingsStore;
        std::vector<std::string> keys_;
        uint64_t id_;  // names the group in each store's table of kept entries
    };
    // Sets group[i] to values[i] for every key, exactly as that many setInt calls inside one
    // Batch would: one replace of the file, none when no value changed. `values` holds one
    // value per key; a mismatch is a caller's fault and writes nothing.
    void setInts(const KeyGroup& group, std::span<const int> values);

    // Changes made while a Batch is alive stay in memory (getInt and getBool see them); when
    // the outermost batch ends they are written together in one replace of the file, so a
    // kill leaves all of them or none. A batch that changed nothing writes nothing. Batches
    // nest.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

    // Syncs the folder, so the last rename survives a power cut (call on background and
    // exit); retries a write that had failed. Does nothing when nothing was written since
    // the last flush, and inside a batch writes nothing the batch has not finished.
    void flush();

    // Called after every write that failed (the folder, the disk, the size limit), with what
    // went wrong in a few words; the log names each distinct failure once per store, however
    // often it repeats. The app tells the player from here.
    using FailureListener = std::function<void(const std::string& detail)>;
    void setFailureListener(FailureListener listener);

    // False when the file could not be read at start (or was in the way and could not be
    // moved aside): the values then live in memory only, and the file is never written.
    bool isPersistent() const;

    const std::map<std::string, Value>& all() const;  // every integer and flag key, sorted
    const std::map<std::string, std::string>& texts() const;  // every text key, sorted
    const std::string& filePath() const;

private:
    SettingsStore() = default;
    void set(const std::string& key, Value value);
    bool save();
    void load(const FileReader& reader);
    void setAside(const std::string& reason);
    void removeStaleTemporaries() const;
    void reportFailure(const std::string& detail);

    std::string folder_;
    std::string path_;
    FileWriter writer_;
    std::string header_;
    std::map<std::string, Value> values_;
    std::map<std::string, std::string> texts_;
    int batchDepth_ = 0;
    bool persistent_ = true;
    bool unsaved_ = false;   // memory holds values the file lacks (a write failed or a batch is open)
    bool unsynced_ = false;  // the file was replaced since the last folder sync
    std::set<std::string> loggedFailures_;  // each failed step with its error, logged once
    FailureListener failureListener_;

    // Entries of values_ kept to spare lookups and walks of the map on every save. Entries
    // of a std::map stay where they are until erased; the store erases one after its load
    // only when its key becomes a text, and then forgets them all. A store moved from forgets
    // them, as its values went with the move.
    struct KeptEntries {
        // Per KeyGroup, its keys' entries (null until first written).
        std::unordered_map<uint64_t, std::vector<Value*>> byGroup;
        // Every entry in key order with its key as the file spells it, the value its line in
        // `text` shows and that line's length: a save copies the lines whose value is still
        // the one shown and writes only the others again.
        struct FileLine {
            const Value* value;
            std::string encodedKey;
            std::string start;  // "int KEY" or "bool KEY", for the kind shown
            Value shown{};
            size_t length = 0;
        };
        std::vector<FileLine> fileLines;
        size_t longestLines = 0;     // the longest text the header and these lines can make
        bool fileLinesStale = true;  // a key was added or erased since fileLines was made
        std::string text;            // the file's text as last made, from fileLines and texts_
        std::string next;            // where the next text is made; swapped with `text`
        bool textsChanged = true;    // a text value was set or erased since `text` was made
        KeptEntries() = default;
        KeptEntries(KeptEntries&& other) noexcept { *this = std::move(other); }
        KeptEntries& operator=(KeptEntries&& other) noexcept {
            byGroup = std::move(other.byGroup);
            fileLines = std::move(other.fileLines);
            fileLinesStale = other.fileLinesStale;
            longestLines = other.longestLines;
            text = std::move(other.text);
            next = std::move(other.next);
            textsChanged = other.textsChanged;
            other.byGroup.clear();
            other.fileLines.clear();
            other.fileLinesStale = true;
            other.text.clear();
            other.textsChanged = true;
            return *this;
        }
    };
    KeptEntries kept_;
    const std::string& fileText();
    static char* writeValueLine(char* out, KeptEntries::FileLine& line);
};

// How an app's data folder is found: its folder name under the per-user data home, and the
// environment variable that, when set, names the whole folder instead.
struct DataFolderNames {
    std::string appName;
    std::string overrideVariable;
};

// The data folder: cliDir if not empty, else $overrideVariable, else $XDG_DATA_HOME/appName,
// else $HOME/.local/share/appName. Empty variables count as unset; a relative
// $XDG_DATA_HOME is ignored, as the XDG base directory rules require.
std::string resolveDataDir(const std::string& cliDir, const DataFolderNames& names);

}  // namespace engine
