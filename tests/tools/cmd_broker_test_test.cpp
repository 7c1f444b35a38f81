/*
 * Runs the cfg2093 broker-test and check commands as a child process against project folders
 * written into TempDirs. The fixture's save writes a ParGen file pointing at a local port, and run
 * calls broker-test on that project with extra options, returning exit code, stdout and stderr
 * separately. The tests pin the exit codes: 0 when connected, 1 when a connection step fails, 2
 * for an unreadable project or a bad option. For check, TLS warnings alone only fail the run under
 * --strict.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/project_files.h"
#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/broker_settings.h"
#include "support/mqtt_broker.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace tessera {
namespace {

using testing::TempDir;

class BrokerTestCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;

    // Each call rewrites the project's pargen file, so a second save in one test replaces the port
    // that the next run connects to.
    void save(int port, const std::string& client_id = "plant-gw") {
        TParGenSettings s = testing::local_broker_settings(port, client_id);
        s.set_text("MQTT_Keep_Alive", "30");
        save_pargen_file(project_files(project.path()).pargen, s);
    }
    testing::SplitOutput run(const std::string& options = "") {
        return testing::run_cfg2093(scratch.path(), "broker-test " + testing::shell_quoted(project.path().string()) + " " + options);
    }
};

TEST_F(BrokerTestCommand, ConnectedExitsZeroWithTheStepReport) {
    testing::TestBroker broker;
    save(broker.port());
    const testing::SplitOutput result = run();
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // Without --exact-client-id, the reported client ID has "-test" appended; the JSON run below
    // shows the plain ID with exact_client_id true.
    EXPECT_TRUE(result.out.starts_with("MQTT Connection Test: 127.0.0.1 port " + std::to_string(broker.port()) +
                                       ", client ID \"plant-gw-test\"\n1. Resolve server name"))
        << result.out;
    EXPECT_NE(result.out.find("\n5. Wait for CONNACK    passed"), std::string::npos) << result.out;
    EXPECT_TRUE(result.out.ends_with("\nConnected: the broker accepted the connection.\n")) << result.out;

    const testing::SplitOutput exact = run("--exact-client-id --json");
    EXPECT_EQ(exact.exit_code, 0) << exact.out << exact.err;
    EXPECT_NE(exact.out.find(R"("client_id": "plant-gw", "exact_client_id": true)"), std::string::npos) << exact.out;
    EXPECT_NE(exact.out.find(R"("connected": true, "passed": true)"), std::string::npos) << exact.out;
}

TEST_F(BrokerTestCommand, AFailedStepExitsOneAndNamesIt) {
    // The report reaches the CONNACK wait and times out after the 0.3 s given, so this listener
    // takes the TCP connection but never answers it.
    testing::SilentListener silent;
    save(silent.port());
    testing::SplitOutput result = run("--timeout 0.3");
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_TRUE(result.out.ends_with("\nWait for CONNACK: failed: timed out after 0.3 s waiting for CONNACK\n")) << result.out;

    // A port nothing listens on, so the TCP step itself fails with "connection refused".
    save(testing::free_loopback_port());
    result = run("--json");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find(R"({"step": "tcp", "outcome": "failed")"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(R"("detail": "connection refused"})"), std::string::npos) << result.out;
}

TEST_F(BrokerTestCommand, UnreadableProjectsAndBadOptionsExitTwo) {
    // The closing tag does not match, so the file cannot be parsed: exit 2, nothing on stdout, and
    // stderr names the file.
    testing::write_bytes(project / "ParGen.xml", "<Par_Gen><MQTT_Server_URL>x</Par_Gen>");
    testing::SplitOutput result = run();
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("ParGen.xml"), std::string::npos) << result.err;

    save(1883);
    // A valid project is saved first, so only the options are at fault. The cases are a missing
    // value, zero, a non-number, a unit suffix, an unknown flag and an extra folder. None may
    // start a connection, so stdout stays empty.
    for (const char* options : {"--timeout", "--timeout 0", "--timeout ten", "--timeout 5s", "--verbose", "second-folder"}) {
        result = run(options);
        EXPECT_EQ(result.exit_code, 2) << options;
        EXPECT_EQ(result.out, "") << options << ": nothing may be sent";
        EXPECT_FALSE(result.err.empty()) << options;
    }
    result = testing::run_cfg2093(scratch.path(), "broker-test " + testing::shell_quoted((project / "missing").string()));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("does not exist"), std::string::npos) << result.err;
}

TEST_F(BrokerTestCommand, CheckWarnsAboutTlsMaterialAndFailsOnlyWhenStrict) {
    const testing::Pem authority = testing::make_self_signed({"Plant CA", {}, {}, -1, 365, true});
    // Valid from 30 days ago to 2 days ago, so it is already expired; it is signed by the
    // authority above.
    const testing::Pem expired = testing::make_issued({"old broker", {}, {}, -30, -2, false}, authority);
    TParGenSettings s = TParGenSettings::new_project();
    // Given a value so that the dialog's own checks pass, leaving only the TLS warning.
    s.set_text("NTP_Poll_Time", "3600");
    s.set_text("TLS_Enable", "1");
    s.set_text("TLS_En_Server_Auth", "1");
    s.set_text("TLS_Server_Auth_Certificate", expired.certificate);
    save_pargen_file(project / "ParGen.xml", s);
    const std::string folder = testing::shell_quoted(project.path().string());

    testing::SplitOutput result = testing::run_cfg2093(scratch.path(), "check " + folder);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("warning: TLS server certificate \"CN=old broker\" expired on ")) << result.err;

    result = testing::run_cfg2093(scratch.path(), "check --strict " + folder);
    EXPECT_EQ(result.exit_code, 1);

    // The checks of the dialog come first; the warnings follow them.
    s.set_text("NTP_Poll_Time", "");
    // Once the poll time is empty, that error alone makes the exit code 1 without --strict, and
    // the TLS warning is still printed after it.
    save_pargen_file(project / "ParGen.xml", s);
    result = testing::run_cfg2093(scratch.path(), "check " + folder);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.err.starts_with("Error NTP!! Poll Time must be between 0 and 10000000 seconds\nwarning: TLS server"))
        << result.err;
}

}  // namespace
}  // namespace tessera
