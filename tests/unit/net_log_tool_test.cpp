// The logging client against a recording HTTP server on 127.0.0.1: the requests at launch
// and their order, every record's keys and value formats, percent-encoded host texts, the
// settings that turn records and probes off, and a network that is down.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "engine/director.h"
#include "engine/net/curl_http_client.h"
#include "engine/recording_services.h"
#include "engine/wall_clock.h"
#include "game_scene_fixture.h"
#include "host/ScriptedHost.h"
#include "log_capture.h"

using namespace std::chrono_literals;

namespace {

// Drives NetLogTool with a controlled clock, host and HTTP client, and checks which requests it
// sends, in what order, and how it takes the answers. A request goes from the tool to the
// CountingHttp installed in the engine's services, on to the wrapped client and, with the real
// one, to a socket on this machine. Tests call settle to step the director until the answers are
// in, and only then read probe flags or server records. The environment settings, tool singleton,
// host and clock are shared by the whole process, so fixtures set them before a tool is made and
// clear them afterwards.
constexpr int64_t kStart = 1'767'225'600;  // the manual clock's start

// Answers 200 to every GET and remembers each request line's target (path and raw query)
// and the decoded values of the host texts, in arrival order.
class RecordingServer {
public:
    struct Seen {
        std::string target, deviceId, idfa, version;
    };
    RecordingServer() {
        // The handler runs on the server's own threads while the test thread reads seen_, hence
        // the mutex. A key absent from the query yields an empty string, so a probe's entry holds
        // three empty texts.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back({req.target, req.get_param_value("virtual_device_id"), req.get_param_value("idfa"),
                                 req.get_param_value("version")});
            }
            res.set_content("ok", "text/plain");
        });
        // Binding before the thread starts means port_ is known, and base() usable, as soon as the
        // constructor returns. The system picks a free port, so parallel test runs don't collide.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Polls with 1 ms sleeps, at most 5000 of them, until the accept loop runs, so that
        // neither a first request nor an early stop() races with the start of the thread.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~RecordingServer() {
        // stop() makes listen_after_bind return; without it the join would wait forever. The
        // thread uses server_, so it must end before the members are destroyed.
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, so a caller can walk it while further requests arrive.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const Seen& s : seen()) out.push_back(s.target);
        return out;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

// A port on 127.0.0.1: bound but not listening refuses at once (a closed port); listening
// but never accepting holds every request until its timeout (a server that hangs).
class LocalPort {
public:
    explicit LocalPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The address is zero-initialised, so its port is 0 and bind picks a free one; getsockname
        // then reads back which. The chain stops at the first call that fails. ADD_FAILURE is used
        // because a fatal assertion can't return from a constructor.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || (listening && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no socket on 127.0.0.1";
        port_ = ntohs(a.sin_port);
    }
    ~LocalPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Held open for the object's whole life, so the port can't be handed to another socket while a
    // test relies on it refusing or hanging. -1 means there is nothing to close.
    int fd_ = -1;
    int port_ = 0;
};

// Passes requests on and remembers them in the order they were handed over; counts the
// answers delivered. The counts outlive it, for answers that come after it is gone.
class CountingHttp : public engine::HttpClient {
public:
    struct Counts {
        std::vector<std::string> urls;
        size_t answered = 0;
    };
    explicit CountingHttp(std::shared_ptr<engine::HttpClient> inner) : inner_(std::move(inner)) {}
    void get(const std::string& url, Handler handler, double timeoutSeconds) override {
        counts->urls.push_back(url);
        inner_->get(url, [c = counts, handler](const engine::HttpResponse& r) {
            ++c->answered;
            if (handler) handler(r);
        }, timeoutSeconds);
    }
    void postForm(const std::string& url, const std::string& formBody, Handler handler, double timeoutSeconds) override {
        counts->urls.push_back(engine::RecordingHttp::postEntry(url, formBody));
        inner_->postForm(url, formBody, [c = counts, handler](const engine::HttpResponse& r) {
            ++c->answered;
            if (handler) handler(r);
        }, timeoutSeconds);
    }
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

private:
    std::shared_ptr<engine::HttpClient> inner_;
};

class TextHost : public ScriptedHost {
public:
    std::string deviceId = "dev-1", idfa = "idfa-1", version = "2.3.1";
    std::string getDeviceID() override { return deviceId; }
    std::string getIdfa() override { return idfa; }
    std::string getAppVersionName() override { return version; }
};

// The last argument makes setenv overwrite, so a later case replaces the values of an earlier one.
// An empty string leaves the variable set but empty, whereas clearSettings removes it.
void setSettings(const std::string& server, const std::string& probe1, const std::string& probe2) {
    setenv("TESSARY_LOG_SERVER", server.c_str(), 1);
    setenv("TESSARY_PROBE_URL1", probe1.c_str(), 1);
    setenv("TESSARY_PROBE_URL2", probe2.c_str(), 1);
}

void clearSettings() {
    unsetenv("TESSARY_LOG_SERVER");
    unsetenv("TESSARY_PROBE_URL1");
    unsetenv("TESSARY_PROBE_URL2");
}

// Frames until every request handed over is answered, within a wall-clock bound.
bool settle(const CountingHttp::Counts& counts) {
    // The bound uses the steady clock because the tests replace the engine's wall clock with a
    // manual one that stands still.
    const auto end = std::chrono::steady_clock::now() + 15s;
    // Both numbers are read anew each turn, so a request sent from an answer's handler is waited
    // for too. With nothing sent the loop is skipped and the result is true.
    while (counts.answered < counts.urls.size()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Director::instance().step(1.0 / 60);
        // Stepping advances only game time; the sleep gives the network threads real time to work.
        std::this_thread::sleep_for(2ms);
    }
    engine::Director::instance().step(1.0 / 60);
    return true;
}

class NetLogToolTest : public ::testing::Test {
protected:
    // The resets come first, so the frame size and HTTP client are put into fresh engine state. No
    // tool is created here: each test makes its own once its settings are in place.
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Services::instance().reset();
        engine::Director::instance().view().setFrameSize(engine::Size(1080, 1920));
        clock = std::make_shared<engine::ManualWallClock>(kStart);
        engine::setWallClock(clock);
        host = std::make_shared<TextHost>();
        setHost(host);
        // One worker: requests reach the server in the order they were handed over.
        useHttp(std::make_shared<engine::CurlHttpClient>(engine::CurlHttpOptions{.workers = 1}));
        setSettings(server.base(), server.base() + "/probe/one", server.base() + "/probe/two");
    }
    void TearDown() override {
        engine::Services::instance().reset();
        engine::Director::instance().reset();
        clearSettings();
        NetLogTool::resetInstance();
        setHost(nullptr);
        engine::setWallClock(nullptr);
    }
    // Each call installs a new wrapper with empty counts, so a loop over cases can start again
    // from zero.
    void useHttp(std::shared_ptr<engine::HttpClient> inner) {
        http = std::make_shared<CountingHttp>(std::move(inner));
        engine::Services::instance().setHttp(http);
    }
    // A tool takes its open time from the clock when it is created, and keeps it unless init()
    // runs. A test that wants open_time and update_time to differ therefore advances the clock
    // after this call.
    NetLogTool* freshTool() {
        NetLogTool::resetInstance();
        return NetLogTool::getInstance();
    }
    // The URLs handed to the HTTP client, with the server's base taken off.
    std::vector<std::string> sentPaths() const {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the URL. An address outside the
        // server is kept whole behind "OTHER ", so it fails the comparison and shows up in the
        // message.
        for (const std::string& url : http->counts->urls)
            out.push_back(url.rfind(server.base(), 0) == 0 ? url.substr(server.base().size()) : "OTHER " + url);
        return out;
    }
    size_t linesContaining(const std::string& text) const {
        return static_cast<size_t>(logs.count({text}));
    }

    // Declared first and so destroyed last: the HTTP client goes away before the server it may
    // still be talking to.
    RecordingServer server;
    std::shared_ptr<engine::ManualWallClock> clock;
    std::shared_ptr<TextHost> host;
    std::shared_ptr<CountingHttp> http;
    LogCapture logs;
};

}  // namespace

TEST_F(NetLogToolTest, LaunchSendsProbesThenDeviceThenGameTime) {
    NetLogTool* tool = freshTool();
    clock->advance(5);  // init starts the run anew: open_time is this moment, not construction's
    tool->init();
    ASSERT_TRUE(settle(*http->counts));
    // The manual clock moves only when told to, so both times read 1767225600 + 5 = 1767225605.
    const std::vector<std::string> expected = {
        "/probe/one",
        "/probe/two",
        "/Device.php?virtual_device_id=dev-1&system_type=1&frame_width=1080&frame_height=1920&idfa=idfa-1&app_type=22",
        "/GameTimeLog.php?virtual_device_id=dev-1&app_type=22&open_time=1767225605&update_time=1767225605"
        "&version=2.3.1",
    };
    // The first check covers the order in which requests were handed over, the second the order in
    // which they arrived. The two can be compared with one list only because the client has a
    // single worker.
    EXPECT_EQ(sentPaths(), expected);
    EXPECT_EQ(server.targets(), expected);
    EXPECT_EQ(tool->openTime, kStart + 5);
    EXPECT_TRUE(tool->firstProbeOk);
    EXPECT_TRUE(tool->secondProbeOk);
    EXPECT_TRUE(tool->isNetOpen());
    EXPECT_EQ(linesContaining("probe 1 " + server.base() + "/probe/one reachable (status 200)"), 1u);
    EXPECT_EQ(linesContaining("probe 2 " + server.base() + "/probe/two reachable (status 200)"), 1u);
}

TEST_F(NetLogToolTest, BothProbesLeaveBeforeEitherAnswer) {
    NetLogTool* tool = freshTool();
    tool->checkNetWork();
    // No frame has been stepped since checkNetWork, so no answer has been delivered yet; finding
    // both URLs here proves that the second probe doesn't wait for the first.
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"/probe/one", "/probe/two"}));
    EXPECT_EQ(http->counts->answered, 0u);
    ASSERT_TRUE(settle(*http->counts));
    EXPECT_TRUE(tool->firstProbeOk && tool->secondProbeOk);
}

TEST_F(NetLogToolTest, RecordsAfterLaunchInOrderWithTheirKeysAndValues) {
    NetLogTool* tool = freshTool();
    // init() is not called, so open_time stays at the tool's creation, 1767225600, while
    // update_time is 90 seconds later, 1767225690.
    clock->advance(90);
    tool->updateLogGameTime(false);
    // The ad callbacks arrive through the host bridge, as from the host.
    interstitialShowed();
    interstitialClicked();
    rewardedShowed();
    rewardedClicked();
    // A frame runs before logDie, so that anything the bridge leaves for the next frame goes out
    // ahead of the die record.
    engine::Director::instance().step(1.0 / 60);
    tool->logDie(1234, 95);
    ASSERT_TRUE(settle(*http->counts));
    // ad_type is 1 for interstitials and 2 for rewarded ads. The die record carries the two
    // arguments of logDie as die_score and round_time.
    const std::vector<std::string> expected = {
        "/GameTimeLog.php?virtual_device_id=dev-1&app_type=22&open_time=1767225600&update_time=1767225690"
        "&version=2.3.1",
        "/app/AdShow.php?app_type=22&virtual_device_id=dev-1&version=2.3.1&ad_type=1",
        "/app/AdClick.php?app_type=22&virtual_device_id=dev-1&version=2.3.1&ad_type=1",
        "/app/AdShow.php?app_type=22&virtual_device_id=dev-1&version=2.3.1&ad_type=2",
        "/app/AdClick.php?app_type=22&virtual_device_id=dev-1&version=2.3.1&ad_type=2",
        "/DieLog.php?virtual_device_id=dev-1&app_type=22&die_score=1234&open_time=1767225600&version=2.3.1"
        "&round_time=95",
    };
    EXPECT_EQ(server.targets(), expected);
    const std::vector<std::string> adLines = {
        "NetLogTool::interstitialShowed()...",
        "NetLogTool::interstitialClicked()...",
        "NetLogTool::rewardedShowed()...",
        "NetLogTool::rewardedClicked()...",
    };
    std::vector<std::string> seenAdLines;
    // Only lines that start with the tool's prefix are kept, so other logging can't upset the
    // comparison, while a repeated or misplaced ad line still does.
    for (const std::string& l : logs.lines)
        if (l.rfind("NetLogTool::", 0) == 0) seenAdLines.push_back(l);
    EXPECT_EQ(seenAdLines, adLines);
}

TEST_F(NetLogToolTest, FrameSizesAreWrittenAsPrintfG) {
    struct Case {
        float width, height;
        const char* query;
    };
    // %g keeps six significant digits and drops trailing zeros: 720.5 stays as it is, while
    // 1234567 has seven digits and becomes 1.23457e+06.
    const Case cases[] = {
        {1080, 1920, "frame_width=1080&frame_height=1920"},
        {720.5f, 1280.25f, "frame_width=720.5&frame_height=1280.25"},
        {1234567, 0.5f, "frame_width=1.23457e+06&frame_height=0.5"},
    };
    for (const Case& c : cases) {
        engine::Director::instance().view().setFrameSize(engine::Size(c.width, c.height));
        freshTool()->logVirtualDevidceID();
        // The URL is recorded as it is handed over, so the newest entry can be read without
        // settling. The search includes the neighbouring keys, so extra digits on either side of a
        // size would fail it.
        const std::string sent = http->counts->urls.back();
        EXPECT_NE(sent.find(std::string("&system_type=1&") + c.query + "&idfa="), std::string::npos) << sent;
    }
    EXPECT_TRUE(settle(*http->counts));
}

TEST_F(NetLogToolTest, HostTextsArePercentEncodedAndDecodeBackExactly) {
    // These characters would damage a raw query: & and = would split or forge keys, # would end
    // the query, and + could be read back as a space. The last two bytes are one UTF-8 letter,
    // encoded byte by byte as %C3%A9.
    host->deviceId = "my phone&x=1/\xC3\xA9";
    host->idfa = "a+b?c#d";
    host->version = "1.0 beta=2~_-.";
    NetLogTool* tool = freshTool();
    tool->logVirtualDevidceID();
    tool->updateLogGameTime(false);
    tool->rewardedShowed();
    tool->logDie(7, 3);
    ASSERT_TRUE(settle(*http->counts));
    const std::string id = "my%20phone%26x%3D1%2F%C3%A9";
    const std::string version = "1.0%20beta%3D2~_-.";
    const std::vector<std::string> expected = {
        "/Device.php?virtual_device_id=" + id +
            "&system_type=1&frame_width=1080&frame_height=1920&idfa=a%2Bb%3Fc%23d&app_type=22",
        "/GameTimeLog.php?virtual_device_id=" + id +
            "&app_type=22&open_time=1767225600&update_time=1767225600&version=" + version,
        "/app/AdShow.php?app_type=22&virtual_device_id=" + id + "&version=" + version + "&ad_type=2",
        "/DieLog.php?virtual_device_id=" + id + "&app_type=22&die_score=7&open_time=1767225600&version=" + version +
            "&round_time=3",
    };
    EXPECT_EQ(server.targets(), expected);
    // The server reads back exactly what the host gave, and no key was split or merged.
    for (const RecordingServer::Seen& s : server.seen()) {
        EXPECT_EQ(s.deviceId, host->deviceId) << s.target;
        // The device record carries idfa but no version, and the other records the reverse, so
        // each is checked for the text it has.
        if (s.target.rfind("/Device.php", 0) == 0) EXPECT_EQ(s.idfa, host->idfa);
        else EXPECT_EQ(s.version, host->version) << s.target;
    }
}

TEST_F(NetLogToolTest, WithoutAHostTheTextsAreEmpty) {
    setHost(nullptr);
    NetLogTool* tool = freshTool();
    tool->logVirtualDevidceID();
    tool->interstitialShowed();
    ASSERT_TRUE(settle(*http->counts));
    EXPECT_EQ(tool->virtualDeviceId, "");
    // The keys stay in the query with nothing after the equals sign, so the set and order of
    // parameters don't depend on a host being present.
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{
                               "/Device.php?virtual_device_id=&system_type=1&frame_width=1080&frame_height=1920"
                               "&idfa=&app_type=22",
                               "/app/AdShow.php?app_type=22&virtual_device_id=&version=&ad_type=1",
                           }));
}

TEST_F(NetLogToolTest, EmptySettingsTurnRecordsOrProbesOff) {
    struct Case {
        bool server, probe1, probe2;
        std::vector<std::string> sent;
        bool firstOk, secondOk;
    };
    const std::string device =
        "/Device.php?virtual_device_id=dev-1&system_type=1&frame_width=1080&frame_height=1920&idfa=idfa-1&app_type=22";
    // The server setting governs the records and each probe address its own probe. A probe that is
    // off sends nothing and its flag stays false.
    const Case cases[] = {
        {false, true, true, {"/probe/one", "/probe/two"}, true, true},
        {true, false, true, {"/probe/two", device}, false, true},
        {true, true, false, {"/probe/one", device}, true, false},
        {false, false, false, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "server " << c.server << " probe1 " << c.probe1 << " probe2 " << c.probe2);
        // The server address is given a trailing slash here, yet the expected path is
        // "/Device.php" with one slash, so the tool must join the two without doubling it.
        setSettings(c.server ? server.base() + "/" : "", c.probe1 ? server.base() + "/probe/one" : "",
                    c.probe2 ? server.base() + "/probe/two" : "");
        useHttp(std::make_shared<engine::CurlHttpClient>(engine::CurlHttpOptions{.workers = 1}));
        logs.lines.clear();
        NetLogTool* tool = freshTool();
        tool->checkNetWork();
        tool->logVirtualDevidceID();
        tool->interstitialShowed();
        tool->rewardedClicked();
        tool->logDie(1, 2);
        ASSERT_TRUE(settle(*http->counts));
        std::vector<std::string> sent = sentPaths();
        // With the server on, the order is probe, device, two ad records, die record; the first
        // two are kept. The min stops resize from padding a short list with empty strings. With
        // the server off nothing is cut, so a stray record would fail the test.
        if (c.server) sent.resize(std::min<size_t>(sent.size(), 2));  // the ad and die records are checked elsewhere
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(tool->firstProbeOk, c.firstOk);
        EXPECT_EQ(tool->secondProbeOk, c.secondOk);
        // Four records are attempted in each case, but the notice that they are off must appear
        // just once per tool.
        EXPECT_EQ(linesContaining("usage records are off"), c.server ? 0u : 1u);
        // Each negation adds one for a probe without an address, so the last case expects two
        // lines.
        EXPECT_EQ(linesContaining("skipped: no address set"), static_cast<size_t>(!c.probe1 + !c.probe2));
    }
}

TEST_F(NetLogToolTest, AProbeGivenAsAPathIsThatPageOfTheLoggingServer) {
    struct Case {
        std::string server, probe, expected;
    };
    const Case cases[] = {
        {"http://log.test:81", "/", "http://log.test:81/"},
        {"http://log.test:81/", "/ping", "http://log.test:81/ping"},  // the base loses its slash first
        {"", "/", ""},                                                // no logging server: off
        {"http://log.test:81", "https://probe.test/", "https://probe.test/"},
        {"http://log.test:81", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + " " + c.probe);
        setSettings(c.server, c.probe, c.probe);
        NetLogTool* tool = freshTool();
        EXPECT_EQ(tool->probeUrl1(), c.expected);
        EXPECT_EQ(tool->probeUrl2(), c.expected);
    }
}

// A player who configured nothing must reach no host but the build's logging server, which
// by default listens on the loopback: no third-party probe.
TEST_F(NetLogToolTest, ALaunchWithNothingConfiguredAsksOnlyTheLoggingServer) {
    EXPECT_EQ(std::string(DEFAULT_LOG_SERVER_BASE).rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(std::string(DEFAULT_PROBE_URL1), "/");
    EXPECT_EQ(std::string(DEFAULT_PROBE_URL2), "/");
    clearSettings();
    auto recording = std::make_shared<engine::RecordingHttp>();
    useHttp(recording);
    NetLogTool* tool = freshTool();
    tool->init();
    tool->interstitialShowed();
    tool->rewardedClicked();
    tool->logDie(10, 20);
    ASSERT_TRUE(settle(*http->counts));
    const std::string base = std::string(BUILT_LOG_SERVER_BASE) + "/";
    ASSERT_EQ(recording->urls.size(), 7u);
    EXPECT_EQ(recording->urls[0], base);  // both probes, then the records, in their order
    EXPECT_EQ(recording->urls[1], base);
    for (const std::string& url : recording->urls) EXPECT_EQ(url.rfind(base, 0), 0u) << url;
}

TEST_F(NetLogToolTest, NetworkDownLeavesBothProbeFlagsFalse) {
    LocalPort closed(false);
    struct Case {
        const char* name;
        std::shared_ptr<engine::HttpClient> client;
    };
    // The real client meets a refused connection and the double uses no network, but both must
    // reach the tool as an answer with status 0.
    const Case cases[] = {
        {"closed port", std::make_shared<engine::CurlHttpClient>()},
        {"recording double", std::make_shared<engine::RecordingHttp>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSettings(closed.base(), closed.base() + "/probe/one", closed.base() + "/probe/two");
        useHttp(c.client);
        logs.lines.clear();
        NetLogTool* tool = freshTool();
        // Set, so that only the failed answers can clear them.
        tool->firstProbeOk = tool->secondProbeOk = true;
        tool->init();
        ASSERT_TRUE(settle(*http->counts));
        // All four requests go out: failed probes hold back neither the device record nor the game
        // time record.
        EXPECT_EQ(http->counts->urls.size(), 4u);
        EXPECT_FALSE(tool->firstProbeOk);
        EXPECT_FALSE(tool->secondProbeOk);
        EXPECT_FALSE(tool->isNetOpen());
        EXPECT_EQ(linesContaining("not reachable (status 0: "), 2u);
    }
    EXPECT_TRUE(server.targets().empty());
}

// The whole launch on a network that hangs and then fails, against the same launch on a
// network that is down from the start: the game starts and plays on while every request
// is still out, and ends in the same state.
class NetLogLaunchTest : public GameSceneTest {
protected:
    // The extra folders are removed last, after the base fixture has taken the game down, because
    // the settings store of the latest run lives in one of them.
    void TearDown() override {
        clearSettings();
        NetLogTool::resetInstance();
        engine::setWallClock(nullptr);
        GameSceneTest::TearDown();
        for (const std::string& f : extraFolders) std::filesystem::remove_all(f);
    }
    // The defaults are values the test rejects: no requests where four are expected, and probe
    // flags true where false is. A launch that returns early therefore can't pass as a good one.
    struct Outcome {
        rules::Grid board{};
        int state = -1;
        size_t requests = 0, answered = 0, answeredWhileHanging = 0;
        bool firstProbeOk = true, secondProbeOk = true;
    };
    // Launches in a fresh data folder with the same seed and clock, plays 180 frames; with
    // a hanging client, drops it (the network fails) after 120 of them.
    Outcome launchAndPlay(std::shared_ptr<engine::HttpClient> client, bool hangsFirst) {
        engine::Director::instance().reset();
        // mkdtemp writes the generated name over the X characters, so it needs a writable array,
        // not a string literal.
        char pattern[] = "/tmp/tessary-netlog-XXXXXX";
        extraFolders.push_back(mkdtemp(pattern));
        auto runStore = std::make_shared<engine::SettingsStore>(extraFolders.back(), GameIdentity::kAppName);
        runStore->setInt(rules::keys::roundCount, 4);
        engine::Services::instance().setSettings(runStore);
        engine::seedRandom(20261223);
        engine::setWallClock(std::make_shared<engine::ManualWallClock>(kStart));
        // The client is moved in, leaving the wrapper with the reference. A copy kept in this
        // function would hold the hanging client alive past the point where it should be dropped.
        auto http = std::make_shared<CountingHttp>(std::move(client));
        engine::Services::instance().setHttp(http);
        // Done after the new clock and HTTP client are installed, so the launch creates its tool
        // under this run's conditions.
        NetLogTool::resetInstance();

        Outcome out;
        EXPECT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(engine::Size(1080, 1920)));
        frames(120);  // the loading screen's 21 frames among them
        if (!pGameScene) return out;
        // Read before the client is replaced, so it shows whether anything was answered while the
        // server was still hanging.
        out.answeredWhileHanging = http->counts->answered;
        if (hangsFirst) engine::Services::instance().setHttp(std::make_shared<engine::RecordingHttp>());
        // The counts are saved first because the next line gives up the wrapper. In the hanging
        // run the services have already let go of it, so that reset destroys the client, and its
        // open requests must be answered as failures in the 60 frames that follow.
        const auto counts = http->counts;
        http.reset();
        frames(60);
        EXPECT_EQ(engine::Director::instance().getRunningScene(), pGameScene);
        out.board = pGameScene->map;
        out.state = pGameScene->gameState;
        out.requests = counts->urls.size();
        out.answered = counts->answered;
        out.firstProbeOk = NetLogTool::getInstance()->firstProbeOk;
        out.secondProbeOk = NetLogTool::getInstance()->secondProbeOk;
        return out;
    }
    std::vector<std::string> extraFolders;
};

TEST_F(NetLogLaunchTest, PlayIsTheSameWhetherTheNetworkHangsOrIsDown) {
    // The system completes connections into the backlog of 16 although nobody accepts them, so the
    // four requests connect and then wait for a reply.
    LocalPort hanging(true);
    setSettings(hanging.base(), hanging.base() + "/probe/one", hanging.base() + "/probe/two");
    const Outcome down = launchAndPlay(std::make_shared<engine::RecordingHttp>(), false);
    const Outcome hung = launchAndPlay(std::make_shared<engine::CurlHttpClient>(), true);

    // Guards the comparison below: had an answer come early, the first 120 frames would not have
    // been played with every request still out.
    EXPECT_EQ(hung.answeredWhileHanging, 0u) << "the hanging server answered";
    for (const Outcome* o : {&down, &hung}) {
        EXPECT_EQ(o->requests, 4u);
        // As many answers as requests means that dropping the client loses none of its handlers.
        EXPECT_EQ(o->answered, 4u);
        EXPECT_FALSE(o->firstProbeOk);
        EXPECT_FALSE(o->secondProbeOk);
    }
    EXPECT_EQ(hung.board, down.board);
    EXPECT_EQ(hung.state, down.state);
}
