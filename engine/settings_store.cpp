// Settings store: text file format, atomic replace on every write or batch, corrupt-file
// set-aside, and a file that cannot be read left alone.
#include "engine/settings_store.h"

#include "engine/file_replace.h"
#include "engine/log.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kFileName = "settings.txt";
constexpr const char* kCorruptMarker = ".corrupt-";
// Pauses between reads of a file that failed to read: a full descriptor table or a busy
// network file system often clears within a moment, and a start waits at most this long.
constexpr int kReadRetryMillis[] = {5, 25, 125};

std::string joinPath(const std::string& folder, const std::string& name) {
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) return name;
    if (base == "/") return base + name;
    return base + "/" + name;
}

// Bytes that could be confused with the line structure, or are not plain text, become %XX.
bool keyByteIsPlain(unsigned char c) { return c > 0x20 && c < 0x7f && c != '%' && c != '='; }

// Writes the key as the file spells it at `out`, at most three bytes a key byte; returns
// the end.
char* writeEncodedKey(char* out, const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : key) {
        if (keyByteIsPlain(c)) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '%';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xf];
        }
    }
    return out;
}

std::string encodeKey(const std::string& key) {
    std::string out(3 * key.size(), '\0');
    out.resize(static_cast<size_t>(writeEncodedKey(out.data(), key) - out.data()));
    return out;
}

char* writeBytes(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool decodeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            key.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (keyByteIsPlain(c)) {
            key.push_back(static_cast<char>(c));
        } else {
            return false;
        }
    }
    return true;
}

// Parses the whole file; on failure `why` says what and where, for the log line.
bool parse(const std::string& text, const std::string& header, std::map<std::string, SettingsStore::Value>& out,
           std::map<std::string, std::string>& texts, std::string& why) {
    // A file edited by hand may have blank lines and spaces at line ends: they are read past.
    const auto withoutTrailingBlanks = [](std::string_view line) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        return line;
    };
    const size_t headerEnd = text.find('\n');
    const std::string_view headerLine = std::string_view(header).substr(0, header.size() - 1);  // without its newline
    if (headerEnd == std::string::npos || withoutTrailingBlanks(std::string_view(text).substr(0, headerEnd)) != headerLine) {
        why = "missing or unknown header";
        return false;
    }
    size_t pos = headerEnd + 1;
    int lineNumber = 1;
    std::string key;
    while (pos < text.size()) {
        ++lineNumber;
        const size_t end = text.find('\n', pos);
        const std::string_view line = withoutTrailingBlanks(std::string_view(text).substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) {
            if (line.empty()) break;  // blanks after the last newline
            // The writer always ends with a newline, so this is a cut-off file.
            why = "line " + std::to_string(lineNumber) + " is cut off";
            return false;
        }
        pos = end + 1;
        if (line.empty()) continue;
        const auto bad = [&](const char* what) {
            why = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        // Keys never hold a raw space, so the line splits at its first and last space.
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        if (first == std::string_view::npos || first == last) {
            return bad("expected 'TYPE KEY VALUE'");
        }
        const std::string_view type = line.substr(0, first);
        const std::string_view encodedKey = line.substr(first + 1, last - first - 1);
        const std::string_view valueText = line.substr(last + 1);
        if (!decodeKey(encodedKey, key)) return bad("badly encoded key");
        SettingsStore::Value value{};
        if (type == "text") {
            // ':' then the text with the key's escapes, so an empty text still has a value.
            std::string decoded;
            if (valueText.empty() || valueText[0] != ':' || !decodeKey(valueText.substr(1), decoded)) return bad("badly encoded text");
            if (out.count(key) || !texts.emplace(key, std::move(decoded)).second) return bad("repeated key");
            continue;
        }
        if (type == "int") {
            int number = 0;
            const char* begin = valueText.data();
            const char* stop = begin + valueText.size();
            const auto [ptr, ec] = std::from_chars(begin, stop, number);
            if (ec == std::errc::result_out_of_range) return bad("number out of range");
            if (ec != std::errc() || ptr != stop || valueText.empty()) return bad("not a number");
            value = {SettingsStore::Kind::Int, number};
        } else if (type == "bool") {
            if (valueText == "true") {
                value = {SettingsStore::Kind::Bool, 1};
            } else if (valueText == "false") {
                value = {SettingsStore::Kind::Bool, 0};
            } else {
                return bad("flag is neither true nor false");
            }
        } else {
            return bad("unknown type");
        }
        // The writer never repeats a key; a repeat means the file was not written by us.
        if (texts.count(key) || !out.emplace(key, value).second) return bad("repeated key");
    }
    return true;
}

// rename() that fails with EEXIST instead of replacing, so no earlier set-aside file is lost.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Hard links refuse to replace too; not every file system or file type has them.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

const char* fileTypeName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

void pause(int millis) {
    timespec wait{millis / 1000, (millis % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

int syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

SettingsStore::FileState SettingsStore::readFile(const std::string& path, std::string& text,
                                                 int& error) {
    // O_NONBLOCK: opening a FIFO without a writer (or some devices) would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    }
    // Judged on the opened file itself, so nothing can be swapped in after the check.
    FileState state = FileState::Read;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        state = FileState::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        error = 0;
        state = FileState::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
        state = FileState::TooLarge;
    } else {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                state = FileState::Unreadable;
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<size_t>(n));
            // The file may grow while it is read.
            if (text.size() > kMaxFileBytes) {
                state = FileState::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    return state;
}

SettingsStore::SettingsStore(std::string folder, const std::string& appName, FileReader reader, FileWriter writer)
    : folder_(folder.empty() ? "." : std::move(folder)),
      path_(joinPath(folder_, kFileName)),
      writer_(writer ? std::move(writer) : FileWriter(replaceFile)),
      header_("# " + appName + " settings 1\n") {
    if (const int err = makeFolders(folder_); err != 0) {
        log("settings: cannot create folder %s: %s", folder_.c_str(), std::strerror(err));
    }
    removeStaleTemporaries();
    load(reader ? reader : FileReader(readFile));
}

SettingsStore SettingsStore::inMemory() {
    SettingsStore store;
    store.persistent_ = false;
    return store;
}

void SettingsStore::load(const FileReader& reader) {
    std::string text;
    int err = 0;
    int lastFailure = 0;
    FileState state = FileState::Unreadable;
    int attempts = 0;
    for (;;) {
        text.clear();
        err = 0;
        state = reader(path_, text, err);
        ++attempts;
        if (state != FileState::Unreadable) break;
        lastFailure = err;
        if (attempts > static_cast<int>(std::size(kReadRetryMillis))) break;
        pause(kReadRetryMillis[attempts - 1]);
    }
    switch (state) {
        case FileState::Missing:  // a fresh store (a missing folder is already logged)
            return;
        case FileState::Unreadable:
            // The file may well hold the player's whole progress; a failed read says nothing
            // about its content, so it is neither moved nor ever written over.
            persistent_ = false;
            log("settings: cannot read %s (%s, %d tries); playing on defaults kept in memory "
                "only, the file is left as it is",
                path_.c_str(), std::strerror(err), attempts);
            return;
        case FileState::NotRegular: {
            persistent_ = false;
            struct stat st {};
            const char* what = ::stat(path_.c_str(), &st) == 0 ? fileTypeName(st.st_mode) : "no regular file";
            log("settings: %s is %s; playing on defaults kept in memory only, it is left as it is",
                path_.c_str(), what);
            return;
        }
        case FileState::TooLarge:
            // No writer of ours makes such a file, so this is no settings file.
            setAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
            return;
        case FileState::Read:
            break;
    }
    if (attempts > 1) {
        log("settings: reading %s failed at first (%s); it read on try %d", path_.c_str(),
            std::strerror(lastFailure), attempts);
    }
    std::string why;
    kept_.fileLinesStale = true;
    if (!parse(text, header_, values_, texts_, why)) {
        values_.clear();
        texts_.clear();
        setAside("malformed, " + why);
    }
}

void SettingsStore::setAside(const std::string& reason) {
    const std::string stem =
        path_ + kCorruptMarker + std::to_string(static_cast<long long>(std::time(nullptr)));
    int err = EEXIST;
    std::string target;
    for (int attempt = 0; attempt < 1000 && err == EEXIST; ++attempt) {
        target = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
        err = renameNoReplace(path_, target);
    }
    if (err == 0) {
        log("settings: %s is %s; moved it to %s and starting from defaults", path_.c_str(),
            reason.c_str(), target.c_str());
    } else {
        // Writing now would replace the only copy of what was there.
        persistent_ = false;
        log("settings: %s is %s and could not be moved aside (%s); playing on defaults kept in "
            "memory only, the file is left as it is",
            path_.c_str(), reason.c_str(), std::strerror(err));
    }
}

// A killed process may leave its temporary file behind. Temporaries carry the writer's pid;
// those of a live other process are still in use and stay.
void SettingsStore::removeStaleTemporaries() const {
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    const std::string prefix = temporaryPrefixFor(kFileName);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string pidText = name.substr(prefix.size());
        long pid = 0;
        const char* end = pidText.data() + pidText.size();
        const auto [ptr, ec] = std::from_chars(pidText.data(), end, pid);
        const bool parsed = ec == std::errc() && ptr == end && pid > 0;
        // Our own pid can only be a leftover: containers often restart the game under the same pid.
        const bool stale = !parsed || pid == ::getpid() ||
                           (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (stale) ::unlink(joinPath(folder_, name).c_str());
    }
    ::closedir(dir);
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.value;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.value != 0;
}

void SettingsStore::setInt(const std::string& key, int value) { set(key, {Kind::Int, value}); }

void SettingsStore::setBool(const std::string& key, bool value) {
    set(key, {Kind::Bool, value ? 1 : 0});
}

std::string SettingsStore::getText(const std::string& key, const std::string& defaultValue) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? defaultValue : it->second;
}

void SettingsStore::setText(const std::string& key, const std::string& value) {
    const auto it = texts_.find(key);
    if (it != texts_.end() && it->second == value && !unsaved_) return;
    if (values_.erase(key) != 0) {
        // The kept entries may point at the erased one: they are found again when next needed.
        kept_.byGroup.clear();
        kept_.fileLinesStale = true;
    }
    texts_[key] = value;
    kept_.textsChanged = true;
    unsaved_ = true;
    if (batchDepth_ == 0) save();
}

void SettingsStore::set(const std::string& key, Value value) {
    const auto it = values_.find(key);
    // While a failed write is outstanding even an unchanged value is worth another try.
    if (it != values_.end() && it->second == value && !unsaved_) return;
    if (texts_.erase(key) != 0) kept_.textsChanged = true;
    if (it == values_.end()) {
        values_.emplace(key, value);
        kept_.fileLinesStale = true;
    } else {
        it->second = value;
    }
    unsaved_ = true;
    if (batchDepth_ == 0) save();
}

SettingsStore::KeyGroup::KeyGroup(std::vector<std::string> keys) : keys_(std::move(keys)) {
    static std::atomic<uint64_t> nextId{1};
    id_ = nextId.fetch_add(1, std::memory_order_relaxed);
}

void SettingsStore::setInts(const KeyGroup& group, std::span<const int> values) {
    if (values.size() != group.size()) {
        log("settings: a group of %zu keys was given %zu values; nothing written", group.size(), values.size());
        return;
    }
    Batch batch(*this);
    std::vector<Value*>& entries = kept_.byGroup[group.id_];
    entries.resize(group.size(), nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        const Value value{Kind::Int, values[i]};
        Value*& entry = entries[i];
        if (entry == nullptr) {
            const auto [it, inserted] = values_.try_emplace(group.keys_[i], value);
            entry = &it->second;
            if (inserted) {
                kept_.fileLinesStale = true;
                unsaved_ = true;
                continue;
            }
        }
        // As set(): an unchanged value changes nothing (a failed write is retried by the batch).
        if (*entry == value) continue;
        *entry = value;
        unsaved_ = true;
    }
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) { ++store_.batchDepth_; }

SettingsStore::Batch::~Batch() {
    if (--store_.batchDepth_ == 0 && store_.unsaved_) store_.save();
}

namespace {
// Appends the bytes as a key is spelled in the file (encodeKey), plain stretches at once.
void appendEncoded(std::string& out, std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    size_t plainFrom = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (keyByteIsPlain(c)) continue;
        out.append(bytes, plainFrom, i - plainFrom);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 0xf]};
        out.append(escaped, 3);
        plainFrom = i + 1;
    }
    out.append(bytes, plainFrom, std::string_view::npos);
}

}  // namespace

// Writes the line of `line`'s value at `out` and returns its end: "int " or "bool ", the key
// as the file spells it, the value, the newline. The line's start is kept for its kind.
char* SettingsStore::writeValueLine(char* out, KeptEntries::FileLine& line) {
    const Value& value = *line.value;
    if (line.start.empty() || value.kind != line.shown.kind)
        line.start = (value.kind == Kind::Int ? "int " : "bool ") + line.encodedKey;
    std::memcpy(out, line.start.data(), line.start.size());
    out += line.start.size();
    if (value.kind == Kind::Int) {
        *out++ = ' ';
        out = std::to_chars(out, out + 11, value.value).ptr;
    } else {
        const std::string_view word = value.value ? " true" : " false";
        std::memcpy(out, word.data(), word.size());
        out += word.size();
    }
    *out++ = '\n';
    line.shown = value;
    return out;
}

// The whole file's text. A save at rest makes it every turn, changing some of its values,
// so the text last made is kept beside its lines: stretches of lines whose values are the
// ones they show are copied from it as they stand, and only changed lines are written
// again. The lines are made anew, whole, when a key was added or erased since. Numbers and
// flags are written into a buffer sized for their longest text ("int " or "bool ", the key,
// a value of at most 12 characters with its space, the newline).
const std::string& SettingsStore::fileText() {
    std::string& made = kept_.next;
    const std::string& last = kept_.text;
    if (kept_.fileLinesStale) {
        kept_.fileLines.clear();
        kept_.fileLines.reserve(values_.size());
        kept_.longestLines = header_.size();
        for (auto& [key, value] : values_) {
            kept_.fileLines.push_back({&value, encodeKey(key), {}, value, 0});
            kept_.longestLines += kept_.fileLines.back().encodedKey.size() + 20;
        }
        made.resize(kept_.longestLines);
        char* out = writeBytes(made.data(), header_);
        for (KeptEntries::FileLine& line : kept_.fileLines) {
            char* const begin = out;
            out = writeValueLine(out, line);
            line.length = static_cast<size_t>(out - begin);
        }
        made.resize(static_cast<size_t>(out - made.data()));
        kept_.fileLinesStale = false;
        kept_.textsChanged = true;
    } else {
        made.resize(kept_.longestLines);
        char* out = made.data();
        size_t copyFrom = 0;                // the start of the stretch of `last` not yet copied
        size_t lineStart = header_.size();  // where the current line begins in `last`
        for (KeptEntries::FileLine& line : kept_.fileLines) {
            const size_t lineEnd = lineStart + line.length;
            if (*line.value != line.shown) {
                out = writeBytes(out, std::string_view(last).substr(copyFrom, lineStart - copyFrom));
                char* const begin = out;
                out = writeValueLine(out, line);
                line.length = static_cast<size_t>(out - begin);
                copyFrom = lineEnd;
            }
            lineStart = lineEnd;
        }
        out = writeBytes(out, std::string_view(last).substr(copyFrom, lineStart - copyFrom));
        made.resize(static_cast<size_t>(out - made.data()));
        if (!kept_.textsChanged) made.append(last, lineStart, std::string::npos);
    }
    if (kept_.textsChanged) {
        // Texts follow the numbers and flags: ':' then the text with the key's escapes.
        for (const auto& [key, value] : texts_) {
            made += "text ";
            appendEncoded(made, key);
            made += " :";
            appendEncoded(made, value);
            made += '\n';
        }
        kept_.textsChanged = false;
    }
    std::swap(kept_.text, kept_.next);
    return kept_.text;
}

bool SettingsStore::save() {
    if (!persistent_) return false;
    const std::string& text = fileText();
    // A file the reader would refuse is never written: the old one stays readable.
    if (text.size() > kMaxFileBytes) {
        if (loggedFailures_.insert("limit").second)
            log("settings: not saving %s: its %zu bytes would pass the limit of %zu; the file "
                "stays as it was and the values are kept in memory",
                path_.c_str(), text.size(), kMaxFileBytes);
        reportFailure("the settings would pass their size limit");
        return false;
    }
    const FileReplaceResult written = writer_(path_, text);
    if (!written) {
        const std::string failure = std::string(written.step) + ": " + std::strerror(written.error);
        if (loggedFailures_.insert(failure).second) {
            log("settings: could not save %s (%s of %s failed): %s; keeping the values in memory",
                path_.c_str(), written.step, written.temporaryPath.c_str(), std::strerror(written.error));
        }
        reportFailure(std::strerror(written.error));
        return false;
    }
    unsaved_ = false;
    unsynced_ = true;
    return true;
}

void SettingsStore::flush() {
    if (!persistent_) return;
    // Inside a batch the pending values are half a change; they go with the batch's end.
    if (unsaved_ && batchDepth_ == 0 && !save()) return;
    if (!unsynced_) return;
    // Each file was synced before its rename; the rename lives in the folder. Some file
    // systems cannot sync folders, which is fine.
    if (const int err = syncPath(folder_, O_RDONLY | O_DIRECTORY); err != 0 && err != EINVAL) {
        log("settings: could not sync folder %s: %s", folder_.c_str(), std::strerror(err));
        return;
    }
    unsynced_ = false;
}

void SettingsStore::setFailureListener(FailureListener listener) { failureListener_ = std::move(listener); }

void SettingsStore::reportFailure(const std::string& detail) {
    if (failureListener_) failureListener_(detail);
}

bool SettingsStore::isPersistent() const { return persistent_; }

const std::map<std::string, SettingsStore::Value>& SettingsStore::all() const { return values_; }
const std::map<std::string, std::string>& SettingsStore::texts() const { return texts_; }

const std::string& SettingsStore::filePath() const { return path_; }

std::string resolveDataDir(const std::string& cliDir, const DataFolderNames& names) {
    if (!cliDir.empty()) return cliDir;
    const auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (std::string dir = env(names.overrideVariable.c_str()); !dir.empty()) return dir;
    if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return joinPath(xdg, names.appName);
    }
    std::string home = env("HOME");
    if (home.empty()) {
        // Services and some launchers start without HOME; the account database still knows it.
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    const std::string underHome = joinPath(".local/share", names.appName);
    if (home.empty()) return joinPath(".", underHome);
    return joinPath(home, underHome);
}

}  // namespace engine
