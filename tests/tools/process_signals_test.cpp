// The real programs against what used to end them by a signal or leave secrets behind: a
// broker that closes the connection at once, a file-size limit, a kill during the connection
// test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "broker/tls_objects.h"
#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/mqtt_broker.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

extern char** environ;

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::shell_quoted;
using testing::TempDir;

// A project that connects to 127.0.0.1:port with TLS on.
void save_tls_project(const fs::path& folder, int port, const testing::Pem* client = nullptr) {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("MQTT_Server_URL", "127.0.0.1");
    s.set_text("MQTT_Server_Port", std::to_string(port));
    s.set_text("MQTT_Client_ID", "plant-gw");
    s.set_text("TLS_Enable", "1");
    if (client != nullptr) {
        s.set_text("TLS_En_Client_Auth", "1");
        s.set_text("TLS_Client_Auth_Certificate", client->certificate);
        s.set_text("TLS_Client_Auth_Key", client->key);
    }
    save_pargen_file(folder / "ParGen.xml", s);
}

// Waits for a condition, checking every 10 ms, for at most 20 s.
template <typename Condition>
bool wait_for(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ::poll(nullptr, 0, 10);
    }
    return true;
}

// Starts a program with extra environment entries, its output going to a file.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
            const fs::path& output) {
    std::vector<std::string> environment = extra_environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> env_pointers;
    for (std::string& e : environment) env_pointers.push_back(e.data());
    env_pointers.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, arg_pointers[0], &actions, nullptr, arg_pointers.data(), env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The signals a process ignores, from /proc/PID/status.
unsigned long long ignored_signals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

bool ignores(pid_t pid, int signal) { return (ignored_signals(pid) >> (signal - 1)) & 1u; }

std::vector<std::string> private_folders_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tessera-broker-", 0) == 0) found.push_back(name);
    }
    return found;
}

// With TLS on, a broker that accepts and closes at once made OpenSSL write into the dead
// connection: SIGPIPE ended the program without a word. Now the TLS step fails and says why.
TEST(BrokenConnection, BrokerTestReportsAClosedConnectionAsTheStepsFailure) {
    testing::ScriptedListener broker(testing::ScriptedListener::close_at_once);
    TempDir scratch;
    TempDir project;
    save_tls_project(project.path(), broker.port());
    for (int run = 0; run < 8; ++run) {
        const testing::SplitOutput result = testing::run_cfg2093(
            scratch.path(), "broker-test " + shell_quoted(project.path().string()) + " --timeout 10");
        ASSERT_EQ(result.exit_code, 1) << "run " << run << ": " << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("\nTLS handshake: failed: "), std::string::npos) << result.out;
    }
}

// The configurator ignores the signals of a broken connection and of the file-size limit from
// its first moment, so a Test Connection against such a broker cannot take the unsaved
// settings on screen with it.
TEST(BrokenConnection, TheConfiguratorSurvivesSigpipeAndSigxfsz) {
    if (!fs::exists(TESSERA_BIN_DIR "/tessera")) GTEST_SKIP() << "built without the configurator";
    TempDir home;
    TempDir scratch;
    const pid_t pid =
        spawn({TESSERA_BIN_DIR "/tessera"},
              {"QT_QPA_PLATFORM=offscreen", "TESSERA_HOME=" + home.path().string()}, scratch / "output.txt");
    ASSERT_GT(pid, 0);
    const bool ready = wait_for([&] { return ignores(pid, SIGPIPE) && ignores(pid, SIGXFSZ); });
    ::kill(pid, SIGPIPE);
    ::kill(pid, SIGXFSZ);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ready) << "SigIgn " << std::hex << ignored_signals(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << testing::read_bytes(scratch / "output.txt");
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << "ended by another signal than the last one";
}

// Past the file-size limit a write fails with EFBIG instead of ending cfg2093 by SIGXFSZ: the
// file written through the atomic writer and standard output are both reported.
TEST(FileSizeLimit, CommandsReportTheWriteErrorInsteadOfDying) {
    TempDir scratch;
    TempDir project;
    const std::string cfg2093 = shell_quoted(TESSERA_BIN_DIR "/cfg2093");
    const auto run_limited = [&](const std::string& command) {
        // ulimit -f counts blocks of 512 bytes: the banks (2048 bytes) and the language file do not fit.
        const std::string line = "ulimit -f 1; exec " + command + " >" +
                                 shell_quoted((scratch / "out.txt").string()) + " 2>" +
                                 shell_quoted((scratch / "err.txt").string());
        const int status = std::system(("sh -c " + shell_quoted(line)).c_str());
        return std::pair{status, testing::read_bytes(scratch / "err.txt")};
    };
    auto [status, err] = run_limited(cfg2093 + " build " + shell_quoted(project.path().string()));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(project / "bin" / "bank1.bin"));

    std::tie(status, err) = run_limited(cfg2093 + " lang export");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(err, "cfg2093 lang: the output could not be written: File too large\n");
}

// A server that completes the TLS handshake and then never answers, so the connection test
// waits for CONNACK with the library's TLS connection up.
void tls_then_silent(const testing::Pem& server, std::atomic<int>& handshakes, int fd,
                     const std::atomic<bool>& stopping) {
    broker::SslCtxPtr context(SSL_CTX_new(TLS_server_method()));
    broker::LoadedCertificates certificate = broker::load_certificates(server.certificate);
    broker::LoadedKey key = broker::load_private_key(server.key, "");
    SSL_CTX_use_certificate(context.get(), certificate.certificates.front().get());
    SSL_CTX_use_PrivateKey(context.get(), key.key.get());
    broker::SslPtr ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;
    ++handshakes;
    char buffer[256];
    while (testing::wait_readable(fd, stopping) || !stopping) {
        if (stopping) return;
        if (SSL_read(ssl.get(), buffer, sizeof buffer) <= 0) return;
    }
}

// The client key never lies in a file while the test runs, so a kill leaves nothing behind;
// folders that earlier versions left are removed when a test starts.
TEST(PrivateMaterial, NoKeyFileExistsDuringTheTestAndAKillLeavesNone) {
    const testing::TestPki pki = testing::make_test_pki();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        std::atomic<int> handshakes{0};
        testing::ScriptedListener broker([&](int fd, const std::atomic<bool>& stopping) {
            tls_then_silent(pki.server, handshakes, fd, stopping);
        });
        TempDir temporary;
        TempDir project;
        const fs::path stale = temporary / "tessera-broker-Old123";
        fs::create_directory(stale);
        ::chmod(stale.c_str(), 0700);
        testing::write_bytes(stale / "client.key", pki.client.key);
        save_tls_project(project.path(), broker.port(), &pki.client);

        const pid_t pid =
            spawn({TESSERA_BIN_DIR "/cfg2093", "broker-test", project.path().string(), "--timeout", "60"},
                  {"TMPDIR=" + temporary.path().string()}, project / "output.txt");
        ASSERT_GT(pid, 0);
        // The test's own handshake, then the MQTT client's: CONNECT is on its way.
        const bool connecting = wait_for([&] { return handshakes == 2; });
        EXPECT_TRUE(connecting) << testing::read_bytes(project / "output.txt");
        EXPECT_EQ(private_folders_in(temporary.path()), std::vector<std::string>{})
            << "while waiting for CONNACK";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(private_folders_in(temporary.path()), std::vector<std::string>{}) << "after the kill";
    }
}

}  // namespace
}  // namespace tessera
